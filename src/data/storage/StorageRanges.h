#pragma once

#include <QtCore/QVector>

#include <algorithm>

#include "data/storage/IDataStorage.h"
#include "data/values/ZDataValue.h"

// The walks over index ranges that the stored kinds share.
namespace StorageRanges {

// Up to count values from first of the size stored ones, valueAt(i) giving
// value i: count is cut to what exists and out resized to it; InvalidIndex
// when first is outside.
template <typename Value, typename ValueAt>
ZDataResultCode ReadBlock(unsigned first, unsigned& count, unsigned size, QVector<Value>& out, ValueAt&& valueAt)
{
    if (first >= size)
        return ZDataResultCode::InvalidIndex;
    count = std::min(count, size - first);
    out.resize(static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i)
        out[static_cast<int>(i)] = valueAt(first + i);
    return ZDataResultCode::NoError;
}

// In the exclusion walks get(i) answers the attribute word of index i and
// set(i, word) replaces it.

// Sets (exclude) or clears the excluded bit on first..last and appends one
// record for each maximal run of indices whose state changed; an index that
// already has the requested state ends a run.
template <typename Get, typename Set>
void Mark(unsigned first, unsigned last, bool exclude, QVector<ZExclusionRecord>& changes, Get&& get, Set&& set)
{
    const ZExclusionRecord::Action action = exclude ? ZExclusionRecord::Excluded : ZExclusionRecord::Included;
    bool runOpen = false;
    ZExclusionRecord run{action, 0, 0};
    for (quint64 index = first; index <= last; ++index) {
        const unsigned at = static_cast<unsigned>(index);
        const quint32 word = get(at);
        const bool changesState = ((word & ZDataValue::Excluded) != 0) != exclude;
        if (changesState && !runOpen) {
            runOpen = true;
            run.firstIndex = static_cast<qint32>(at);
        } else if (!changesState && runOpen) {
            runOpen = false;
            run.lastIndex = static_cast<qint32>(at) - 1;
            changes.append(run);
        }
        if (changesState)
            set(at, word ^ ZDataValue::Excluded);
    }
    if (runOpen) {
        run.lastIndex = static_cast<qint32>(last);
        changes.append(run);
    }
}

// Whether some index in first..last (cut to count) is excluded (excluded
// true) or included (excluded false); false when last < first or last is
// NoIndex.
template <typename Get>
bool AnyInRange(unsigned first, unsigned last, unsigned count, bool excluded, Get&& get)
{
    if (last < first || last == IDataStorage::NoIndex || count == 0)
        return false;
    const unsigned end = std::min(last, count - 1);
    for (quint64 index = first; index <= end; ++index) {
        if (((get(static_cast<unsigned>(index)) & ZDataValue::Excluded) != 0) == excluded)
            return true;
    }
    return false;
}

}  // namespace StorageRanges
