#pragma once

#include "core/events/ZEvent.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QVector>

namespace ZData {

class IDataInfo;
class ZDataStatsEventArgs;

// Reads one column: its values and texts one at a time, in blocks and by
// search. Implemented by data sets and by every adapter of a chain, so a
// read asked at the bottom of a chain travels up to the data set. Indices
// and counts are unsigned; a search that finds nothing answers NoIndex.
class IDataRead {
public:
    static constexpr unsigned NoIndex = ~0u;

    // Deletes the reader.
    virtual ~IDataRead() = default;

    virtual IDataInfo* GetDataInfo() = 0;
    // The values a reader may see, and those of them that are no longer pending.
    virtual unsigned GetSampleCount() const = 0;
    virtual unsigned GetCommittedSampleCount() const = 0;
    // Both counts at one moment.
    virtual void GetSampleCounts(unsigned& visible, unsigned& committed) const = 0;
    virtual ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const = 0;
    virtual ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const = 0;
    // Up to count values from first; count comes back as the number read.
    virtual ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                                   QVector<ZStringDataValue>& texts) const = 0;
    virtual ZDataResultCode GetDependentValues(unsigned first, unsigned& count,
                                               QVector<ZDataValue>& values) const = 0;
    // Whether every value of the block is empty; count comes back as the
    // number examined.
    virtual ZDataResultCode IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const = 0;
    // The index of an independent value and the dependent value there.
    virtual ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                                  ZStringDataValue& dependent) const = 0;
    virtual ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                              ZDataValue& dependent) const = 0;
    virtual ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const = 0;
    virtual ZDataResultCode GetLastDependentValue(ZDataValue& value) const = 0;
    // The last value stored, pending or kept, whatever the reader may see.
    virtual ZDataResultCode GetLastStoredValueText(ZStringDataValue& text) const = 0;
    virtual ZDataResultCode GetLastStoredValue(ZDataValue& value) const = 0;
    // The latest reading of a live source.
    virtual ZDataResultCode GetDataExtent(ZDataValue& value) const = 0;
    // The value a look-up table gives for a key.
    virtual ZDataResultCode LookUpValue(const ZDataValue& key, ZDataValue& value) const = 0;
    virtual ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const = 0;
    virtual ZDataResultCode GetIndependentValues(unsigned first, unsigned& count,
                                                 QVector<ZDataValue>& values) const = 0;
    // The index of an independent value, or of its neighbour above (roundUp)
    // or below; NoIndex when mustBeInside and it lies outside the values.
    virtual unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const = 0;
    // The first index of an equal independent value.
    virtual unsigned FindValue(const ZDataValue& value) const = 0;
    // Applies what the reader does to its values to a value from elsewhere.
    virtual void TransformValue(ZDataValue& value) const = 0;
    // A time value without the collection's time offset.
    virtual ZDataResultCode GetOffsetTimeValue(unsigned index, ZDataValue& value) const = 0;

    ZEvent<IDataRead&, ZDataChangedEventArgs&> DataChanged;
    ZEvent<IDataRead&, ZDataStartTimeChangedEventArgs&> DataStartTimeChanged;
    ZEvent<IDataRead&, ZNullTypelist> FillStarted;
    ZEvent<IDataRead&, ZNullTypelist> FillCompleted;
    // ---- Statistics: raised for a bundle input when its statistics change;
    // adapters pass it on like the other events. ----
    ZEvent<IDataRead&, ZDataStatsEventArgs&> DataStats;
};

}  // namespace ZData
