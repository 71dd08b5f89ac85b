/*
 * Builds the table of standard sampling rates and moves a rate along lists kept in the same order,
 * longest period first. CollectStandardRatesBetween cuts the table down to a period range; the
 * step and next functions walk such a list, where a higher index means a faster rate. The pair
 * searches work only while that order holds. A rate passed by reference changes only when the
 * function returns true.
 */
#include "experiment/StandardSamplingRates.h"

#include "core/support/NumberHelpers.h"
#include "data/values/UnitIds.h"

#include <limits>

namespace ExperimentControls {

namespace {

QVector<SamplingRate> BuildStandardRateTable()
{
    struct UnitValues {
        int unit;
        std::initializer_list<double> values;
    };
    // Each row goes on where the one above ends, so periods fall strictly through the table: 2 s
    // is followed by 1 Hz, 500 Hz by 1 kHz.
    const UnitValues rows[] = {
        {UnitIds::Hours, {24, 12, 4, 3, 2, 1}},
        {UnitIds::Minutes, {30, 15, 10, 5, 2, 1}},
        {UnitIds::Seconds, {30, 15, 10, 5, 2}},
        {UnitIds::Hertz, {1, 2, 5, 10, 20, 25, 40, 50, 100, 200, 250, 500}},
        {UnitIds::KiloHertz, {1, 2, 2.5, 4, 5, 10, 20, 25, 40, 50, 100, 200, 250, 400, 500}},
        {UnitIds::MegaHertz, {1, 2, 2.5, 4, 5, 10, 20, 25, 40, 50, 100, 200, 250, 400, 500}},
        {UnitIds::GigaHertz, {1}},
    };
    QVector<SamplingRate> table;
    table.reserve(60);
    for (const UnitValues& row : rows)
        for (double value : row.values)
            table.append(SamplingRate(value, row.unit));
    return table;
}

}  // namespace

const QVector<SamplingRate>& StandardSamplingRates()
{
    static const QVector<SamplingRate> table = BuildStandardRateTable();
    return table;
}

SamplingRate RateOfPeriod(double seconds)
{
    // Gives 1 s the spelling the table uses, which lists it as 1 Hz.
    if (CompareWithTolerance(seconds, 1.0, std::numeric_limits<double>::epsilon()) == 0)
        return SamplingRate(1.0, UnitIds::Hertz);
    return SamplingRate(seconds, UnitIds::Seconds);
}

double PeriodOf(const SamplingRate& rate)
{
    return rate.ToSeconds().ToDouble();
}

void CollectStandardRatesBetween(double fastestPeriod, double slowestPeriod, QVector<SamplingRate>& options)
{
    options.clear();
    options.reserve(StandardSamplingRates().size());
    for (const SamplingRate& rate : StandardSamplingRates()) {
        const double period = PeriodOf(rate);
        // Both ends count. Bounds 0.015 and 3 give the rates from 2 s to 50 Hz (0.02 s); 5 s and
        // 100 Hz (0.01 s) fall outside.
        if (fastestPeriod <= period && period <= slowestPeriod)
            options.append(rate);
    }
}

}  // namespace ExperimentControls

namespace RateOptionList {

using ExperimentControls::PeriodOf;

bool Contains(const QVector<SamplingRate>& list, const SamplingRate& rate)
{
    for (const SamplingRate& entry : list)
        if (entry == rate)
            return true;
    return false;
}

bool StepSlower(const QVector<SamplingRate>& list, SamplingRate& rate)
{
    if (list.isEmpty())
        return false;
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list[i] == rate) {
            if (i == 0)
                return false;
            rate = list[i - 1];
            return true;
        }
    }
    // No entry matched. With options 10 s, 5 s and 2 s, a rate of 20 s is refused here, 0.5 s
    // becomes 2 s below, and 3 s goes to SnapSlower and becomes 5 s.
    if (rate > list.first())
        return false;
    if (list.last() > rate) {
        rate = list.last();
        return true;
    }
    return SnapSlower(list, rate);
}

bool StepFaster(const QVector<SamplingRate>& list, SamplingRate& rate)
{
    if (list.isEmpty())
        return false;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i] == rate) {
            if (i >= list.size() - 1)
                return false;
            rate = list[i + 1];
            return true;
        }
    }
    // With options 10 s, 5 s and 2 s, a rate of 20 s becomes 10 s, 3 s becomes 2 s, and 0.5 s is
    // refused.
    if (rate > list.first()) {
        rate = list.first();
        return true;
    }
    if (!(list.last() > rate))
        return SnapFaster(list, rate);
    return false;
}

namespace {

// The index i of the first neighbouring pair (i - 1, i) with
// period(i - 1) >= period(rate) >= period(i); -1 when none encloses it.
int FindEnclosingPair(const QVector<SamplingRate>& list, const SamplingRate& rate)
{
    const double period = PeriodOf(rate);
    // Equality counts at both ends, so 5 s in 10 s, 5 s, 2 s gives i = 1: SnapSlower then moves to
    // 10 s, while SnapFaster stays at 5 s. A NaN period fails the comparisons and gives -1.
    for (int i = 1; i < list.size(); ++i)
        if (PeriodOf(list[i - 1]) >= period && period >= PeriodOf(list[i]))
            return i;
    return -1;
}

}  // namespace

bool SnapSlower(const QVector<SamplingRate>& list, SamplingRate& rate)
{
    const int i = FindEnclosingPair(list, rate);
    if (i < 0)
        return false;
    SamplingRate slower = list[i - 1];
    // The result keeps the caller's unit: 45 s between 1 min and 30 s becomes 60 s, not 1 min.
    slower.ConvertToUnit(rate.GetUnit());
    rate = slower;
    return true;
}

bool SnapFaster(const QVector<SamplingRate>& list, SamplingRate& rate)
{
    const int i = FindEnclosingPair(list, rate);
    if (i < 0)
        return false;
    rate = list[i];
    return true;
}

}  // namespace RateOptionList

namespace RateList {

using ExperimentControls::PeriodOf;

bool NextFaster(const QVector<SamplingRate>& list, SamplingRate& rate)
{
    if (list.size() < 2)
        return false;
    const double period = PeriodOf(rate);
    for (int i = 1; i < list.size(); ++i) {
        const SamplingRate& a = list[i - 1];
        const SamplingRate& b = list[i];
        if (a == rate || (PeriodOf(a) > period && period > PeriodOf(b))) {
            rate = b;
            return true;
        }
    }
    return false;
}

bool NextSlower(const QVector<SamplingRate>& list, SamplingRate& rate)
{
    if (list.size() < 2)
        return false;
    const double period = PeriodOf(rate);
    for (int i = 1; i < list.size(); ++i) {
        const SamplingRate& a = list[i - 1];
        const SamplingRate& b = list[i];
        // Testing b for equality catches an inner entry one pair before it would appear as a: 5 s
        // in 10 s, 5 s, 2 s becomes 10 s. A rate equal to the first entry passes the >= test and
        // stays there, with the answer true.
        if (b == rate || (PeriodOf(a) >= period && period > PeriodOf(b))) {
            rate = a;
            return true;
        }
    }
    return false;
}

}  // namespace RateList
