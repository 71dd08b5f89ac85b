/*
 * Checks the table of standard sampling rates and the functions that move a rate along a list of
 * options. The table tests pin its order, the choice of rates between two periods and the way a
 * period is written as a rate. The step tests run one table of cases through six functions, each
 * of which changes the rate in place and returns whether it moved.
 */
#include "data/values/UnitIds.h"
#include "experiment/RateHelpers.h"
#include "experiment/StandardSamplingRates.h"

#include <gtest/gtest.h>

using ExperimentControls::StandardSamplingRates;
using ExperimentTestSupport::Hz;

namespace {

QVector<SamplingRate> OneToTwentyHertz()
{
    return {Hz(1), Hz(2), Hz(5), Hz(10), Hz(20)};
}

// A rate as "<value> <unit>" for comparing.
std::string RateText(const SamplingRate& rate)
{
    // The text keeps the unit, so 0.1 s and 10 Hz differ here although the rates themselves count
    // as equal.
    return QStringLiteral("%1 %2").arg(rate.ToDouble()).arg(rate.GetUnit()).toStdString();
}

}  // namespace

TEST(StandardSamplingRateTable, HoldsTheSixtyRatesSlowestFirst)
{
    const QVector<SamplingRate>& table = StandardSamplingRates();
    ASSERT_EQ(table.size(), 60);
    EXPECT_EQ(RateText(table.first()), "24 260");
    EXPECT_EQ(RateText(table[6]), "30 259");
    EXPECT_EQ(RateText(table[12]), "30 256");
    EXPECT_EQ(RateText(table[17]), "1 7936");
    EXPECT_EQ(RateText(table[29]), "1 7937");
    EXPECT_EQ(RateText(table[31]), "2.5 7937");
    EXPECT_EQ(RateText(table[44]), "1 7938");
    EXPECT_EQ(RateText(table.last()), "1 7939");
    // Rates compare by their period, so greater means slower. The strict comparison also rules out
    // duplicates.
    for (int i = 1; i < table.size(); ++i)
        EXPECT_TRUE(table[i - 1] > table[i]) << i;
}

TEST(StandardSamplingRateTable, OptionsBetweenTwoPeriodsKeepTheTableOrder)
{
    QVector<SamplingRate> options;
    // The bounds are periods in seconds and both ends belong to the range: 1/50 s lets in 50 Hz
    // and 1 s lets in 1 Hz.
    ExperimentControls::CollectStandardRatesBetween(1.0 / 50, 1.0, options);
    QVector<SamplingRate> expected = {Hz(1), Hz(2), Hz(5), Hz(10), Hz(20), Hz(25), Hz(40), Hz(50)};
    ASSERT_EQ(options.size(), expected.size());
    for (int i = 0; i < options.size(); ++i)
        EXPECT_TRUE(options[i] == expected[i]) << i;
    // The list still holds the eight options from above, so a NaN bound must empty it and not just
    // add nothing.
    ExperimentControls::CollectStandardRatesBetween(std::nan(""), 1.0, options);
    EXPECT_TRUE(options.isEmpty());
}

TEST(StandardSamplingRateTable, APeriodOfOneSecondIsWrittenAsOneHertz)
{
    EXPECT_EQ(RateText(ExperimentControls::RateOfPeriod(1.0)), "1 7936");
    // A period of 0.05 s stays in seconds and is not turned into 20 Hz.
    EXPECT_EQ(RateText(ExperimentControls::RateOfPeriod(0.05)), "0.05 256");
}

TEST(RateOptionListSteps, StepAndSnapWithinTheOptions)
{
    enum Kind { Faster, Slower, SnapFaster, SnapSlower, NextFaster, NextSlower };
    // For a rate that does not move, the expected result repeats the start value, so an unwanted
    // change is caught too.
    const struct {
        Kind kind;
        SamplingRate from;
        bool moved;
        SamplingRate to;
    } cases[] = {
        {Faster, Hz(10), true, Hz(20)},
        {Faster, Hz(20), false, Hz(20)},
        {Faster, Hz(7), true, Hz(10)},
        {Faster, SamplingRate(10, UnitIds::Seconds), true, Hz(1)},
        {Faster, Hz(100), false, Hz(100)},
        {Slower, Hz(7), true, Hz(5)},
        {Slower, Hz(2), true, Hz(1)},
        {Slower, Hz(1), false, Hz(1)},
        {Slower, Hz(100), true, Hz(20)},
        {Slower, SamplingRate(10, UnitIds::Seconds), false, SamplingRate(10, UnitIds::Seconds)},
        // The slower end of the pair takes the rate's own unit.
        {SnapSlower, SamplingRate(0.15, UnitIds::Seconds), true, SamplingRate(0.2, UnitIds::Seconds)},
        {SnapFaster, Hz(3), true, Hz(5)},
        {SnapFaster, Hz(50), false, Hz(50)},
        {NextFaster, Hz(5), true, Hz(10)},
        {NextFaster, Hz(3), true, Hz(5)},
        {NextFaster, Hz(20), false, Hz(20)},
        {NextSlower, Hz(5), true, Hz(2)},
        {NextSlower, Hz(3), true, Hz(2)},
        // The first pair holds 1 Hz as its slower end: it stays, reported as a step.
        {NextSlower, Hz(1), true, Hz(1)},
    };
    // A rate between two options goes to the neighbour on the asked side: 7 Hz becomes 10 faster
    // and 5 slower. Beyond an end, only the step back towards the list moves: 100 Hz goes slower
    // to 20 but no faster. A period of 0.15 s lies between 10 and 5 Hz, and its slower neighbour,
    // 5 Hz, is given as 0.2 s.
    for (const auto& entry : cases) {
        SamplingRate rate = entry.from;
        const QVector<SamplingRate> list = OneToTwentyHertz();
        bool moved = false;
        switch (entry.kind) {
        case Faster: moved = RateOptionList::StepFaster(list, rate); break;
        case Slower: moved = RateOptionList::StepSlower(list, rate); break;
        case SnapFaster: moved = RateOptionList::SnapFaster(list, rate); break;
        case SnapSlower: moved = RateOptionList::SnapSlower(list, rate); break;
        case NextFaster: moved = RateList::NextFaster(list, rate); break;
        case NextSlower: moved = RateList::NextSlower(list, rate); break;
        }
        EXPECT_EQ(moved, entry.moved) << entry.kind << " " << RateText(entry.from);
        EXPECT_EQ(RateText(rate), RateText(entry.to)) << entry.kind << " " << RateText(entry.from);
    }
}

TEST(RateOptionListSteps, EmptyAndShortListsMoveNothing)
{
    SamplingRate rate = Hz(10);
    EXPECT_FALSE(RateOptionList::StepFaster({}, rate));
    EXPECT_FALSE(RateOptionList::StepSlower({}, rate));
    // These two work on pairs of neighbouring options, and a single option makes no pair.
    EXPECT_FALSE(RateList::NextFaster({Hz(1)}, rate));
    EXPECT_FALSE(RateList::NextSlower({Hz(1)}, rate));
    // The list is in hertz, yet 0.1 s is found as 10 Hz: the search compares rates whatever their
    // unit.
    EXPECT_TRUE(RateOptionList::Contains(OneToTwentyHertz(), SamplingRate(0.1, UnitIds::Seconds)));
    EXPECT_FALSE(RateOptionList::Contains(OneToTwentyHertz(), Hz(3)));
}
