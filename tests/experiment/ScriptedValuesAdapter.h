#pragma once

#include "data/adapters/ZDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataChangedEventArgs.h"

#include <QtCore/QVector>

#include <algorithm>
#include <cmath>

namespace ExperimentTestSupport {

// The top of a chain holding the values the test gives it, with times every
// Interval from 0; Append raises the change down the chain as a data set does.
class ScriptedValuesAdapter final : public ZDataAdapter {
public:
    ScriptedValuesAdapter() : ZDataAdapter(0) {}

    qint32 GetAdapterType() const override { return ZDataAdapterType::DataSet; }
    unsigned GetSampleCount() const override { return static_cast<unsigned>(values.size()); }
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override
    {
        return ReadBlock(values, first, count, out);
    }
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override
    {
        return ReadAt(values, index, value);
    }
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override
    {
        return ReadAt(times, index, value);
    }
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override
    {
        return ReadBlock(times, first, count, out);
    }
    // As a column whose times are generated every Interval: the index of a
    // time may lie beyond the samples received so far.
    unsigned FindNearestIndex(const ZDataValue& time, bool roundUp, bool) const override
    {
        const double steps = time.ToDouble() / Interval;
        if (steps < 0.0)
            return roundUp ? 0 : NoIndex;
        return static_cast<unsigned>(roundUp ? std::ceil(steps) : std::floor(steps));
    }
    // The sample nearest the time among those received.
    ZDataResultCode FindIndexForValue(const ZDataValue& time, unsigned& index, ZDataValue& value) const override
    {
        const double steps = std::round(time.ToDouble() / Interval);
        if (!(steps >= 0.0 && steps < values.size()))
            return ZDataResultCode::ValueNotFound;
        index = static_cast<unsigned>(steps);
        value = values[static_cast<int>(index)];
        return ZDataResultCode::NoError;
    }

    // Adds the values (with times from the next index on) and tells the
    // chain, as a change of the kind.
    void Append(const QVector<ZDataValue>& added, int kind = 1)
    {
        const int first = values.size();
        for (const ZDataValue& value : added) {
            times.append(ZDataValue(Interval * times.size()));
            values.append(value);
        }
        Announce(first, values.size() - 1, kind);
    }
    // Tells the chain that the values first to last changed in the kind.
    void Announce(int first, int last, int kind = 1)
    {
        ZData::ZDataChangedEventArgs args(first, last, kind, true, false, false, false);
        RaiseDataChanged(args);
    }

    static constexpr double Interval = 0.5;

    QVector<ZDataValue> values;
    QVector<ZDataValue> times;

private:
    static ZDataResultCode ReadAt(const QVector<ZDataValue>& column, unsigned index, ZDataValue& value)
    {
        if (index >= static_cast<unsigned>(column.size()))
            return ZDataResultCode::InvalidIndex;
        value = column[static_cast<int>(index)];
        return ZDataResultCode::NoError;
    }
    static ZDataResultCode ReadBlock(const QVector<ZDataValue>& column, unsigned first, unsigned& count,
                                     QVector<ZDataValue>& out)
    {
        const unsigned size = static_cast<unsigned>(column.size());
        count = std::min(count, first < size ? size - first : 0);
        out.resize(static_cast<int>(count));
        std::copy_n(column.constData() + first, count, out.data());
        return ZDataResultCode::NoError;
    }
};

}  // namespace ExperimentTestSupport
