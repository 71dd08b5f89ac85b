#pragma once

#include "data/adapters/ZDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataChangedEventArgs.h"

#include <QtCore/QVector>

#include <algorithm>

namespace ExperimentTestSupport {

// The top of a chain holding the values and times the test gives it;
// Append raises the change down the chain as a data set does.
class ScriptedValuesAdapter final : public ZDataAdapter {
public:
    ScriptedValuesAdapter() : ZDataAdapter(0) {}

    qint32 GetAdapterType() const override { return ZDataAdapterType::DataSet; }
    unsigned GetSampleCount() const override { return static_cast<unsigned>(values.size()); }
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override
    {
        const unsigned available = first < GetSampleCount() ? GetSampleCount() - first : 0;
        count = std::min(count, available);
        out.resize(static_cast<int>(count));
        std::copy_n(values.constData() + first, count, out.data());
        return ZDataResultCode::NoError;
    }
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override
    {
        if (index >= static_cast<unsigned>(times.size()))
            return ZDataResultCode::InvalidIndex;
        value = times[static_cast<int>(index)];
        return ZDataResultCode::NoError;
    }

    // Adds the values (with times from the next index on) and tells the
    // chain, as a change of the kind.
    void Append(const QVector<ZDataValue>& added, int kind = 1)
    {
        const int first = values.size();
        for (const ZDataValue& value : added) {
            times.append(ZDataValue(0.5 * times.size()));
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

    QVector<ZDataValue> values;
    QVector<ZDataValue> times;
};

}  // namespace ExperimentTestSupport
