#pragma once

#include "data/storage/IDataStorage.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QVector>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Steps the data set's edits share. Internal to the data set's edit files.

// The steps that take back what a multi-step edit did so far, run newest
// first when the edit fails part-way.
class ZDataSetUndoSteps {
public:
    ZDataSetUndoSteps() = default;
    ZDataSetUndoSteps(const ZDataSetUndoSteps&) = delete;
    ZDataSetUndoSteps& operator=(const ZDataSetUndoSteps&) = delete;
    // Takes back every step not yet committed.
    ~ZDataSetUndoSteps() { Undo(); }

    void Add(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    void Undo()
    {
        while (!m_steps.empty()) {
            std::function<void()> step = std::move(m_steps.back());
            m_steps.pop_back();
            step();
        }
    }
    // The edit succeeded: nothing is taken back.
    void Commit() { m_steps.clear(); }

private:
    std::vector<std::function<void()>> m_steps;
};

namespace ZDataSetEditSteps {

inline bool IsStorageFull(ZDataResultCode result)
{
    return result == ZDataResultCode::FileSystemError || result == ZDataResultCode::StorageBufferOverflow;
}

// One operation for numbers, its twin for texts.
inline ZDataResultCode ReadValues(const IDataStorage& storage, unsigned first, unsigned& count,
                                  QVector<ZDataValue>& values)
{
    return storage.GetValues(first, count, values);
}

inline ZDataResultCode ReadValues(const IDataStorage& storage, unsigned first, unsigned& count,
                                  QVector<ZStringDataValue>& values)
{
    return storage.GetStringValues(first, count, values);
}

inline ZDataResultCode AppendValues(IDataStorage& storage, const QVector<ZDataValue>& values)
{
    return storage.AppendValues(values);
}

inline ZDataResultCode AppendValues(IDataStorage& storage, const QVector<ZStringDataValue>& values)
{
    return storage.AppendStrings(values);
}

inline ZDataResultCode InsertValues(IDataStorage& storage, unsigned index, const QVector<ZDataValue>& values)
{
    return storage.InsertValues(index, values);
}

inline ZDataResultCode InsertValues(IDataStorage& storage, unsigned index, const QVector<ZStringDataValue>& values)
{
    return storage.InsertStrings(index, values);
}

// Copies count values from position first of one storage to another in
// chunks of at most chunk values, handing each chunk to put with the
// number of values already copied; stops at the first failure. Value is
// ZDataValue or ZStringDataValue.
template <class Value, class Put>
ZDataResultCode CopyInChunks(const IDataStorage& from, unsigned first, unsigned count, unsigned chunk, Put put)
{
    QVector<Value> values;
    for (unsigned done = 0; done < count;) {
        unsigned n = std::min(chunk, count - done);
        ZDataResultCode result = ReadValues(from, first + done, n, values);
        if (result == ZDataResultCode::NoError && n == 0)
            result = ZDataResultCode::InvalidIndex;
        if (result == ZDataResultCode::NoError)
            result = put(values, done);
        if (result != ZDataResultCode::NoError)
            return result;
        done += n;
    }
    return ZDataResultCode::NoError;
}

// Reads a numeric cache's records as stored, without its data offset, for as
// long as it lives (the caller holds the data set's write lock), so that
// kept copies put back the numbers that were there.
class RawReads {
public:
    explicit RawReads(IDataStorage& storage)
        : m_storage(storage.GetStorageType() == IDataStorage::DataCacheType ? &storage : nullptr),
          m_offset(m_storage != nullptr ? storage.GetDataOffset() : 0.0)
    {
        if (m_storage != nullptr && m_offset != 0.0)
            m_storage->SetDataOffset(0.0);
    }
    ~RawReads()
    {
        if (m_storage != nullptr && m_offset != 0.0)
            m_storage->SetDataOffset(m_offset);
    }
    RawReads(const RawReads&) = delete;
    RawReads& operator=(const RawReads&) = delete;

private:
    IDataStorage* m_storage;
    double m_offset;
};

}  // namespace ZDataSetEditSteps
