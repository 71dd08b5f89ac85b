#include "data/datasets/ZDataSet.h"

#include "data/datasets/ZDataSetEditSteps.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/DataCodeNames.h"
#include "data/values/ZDataResultCode.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <memory>

namespace {
constexpr unsigned RecoveryKeptChunk = 1000000;

// One side of a segment, looked up when used: an undo step may run after
// the storage it first saw was replaced.
class SegmentSide {
public:
    SegmentSide(ZDataSegment& segment, bool dependent) : m_segment(&segment), m_dependent(dependent) {}

    IDataStorage* Storage() const
    {
        return m_dependent ? m_segment->GetDependentStorage() : m_segment->GetIndependentStorage();
    }
    void Replace(std::unique_ptr<IDataStorage> storage) const
    {
        if (m_dependent)
            m_segment->SetDependentStorage(std::move(storage));
        else
            m_segment->SetIndependentStorage(std::move(storage));
    }

private:
    ZDataSegment* m_segment;
    bool m_dependent;
};

// Inserts the kept values at position and adds the step that takes them out
// again; a chunk that fails takes the earlier chunks out at once.
template <class Value>
ZDataResultCode InsertKept(const SegmentSide& side, const IDataStorage& kept, unsigned position,
                           ZDataSetUndoSteps& undo)
{
    unsigned inserted = 0;
    const ZDataResultCode result = ZDataSetEditSteps::CopyInChunks<Value>(
        kept, 0, kept.GetCount(), RecoveryKeptChunk, [&](const QVector<Value>& values, unsigned done) {
            const ZDataResultCode step = ZDataSetEditSteps::InsertValues(*side.Storage(), position + done, values);
            if (step == ZDataResultCode::NoError)
                inserted += static_cast<unsigned>(values.size());
            return step;
        });
    if (inserted > 0) {
        undo.Add([side, position, inserted] { side.Storage()->RemoveRange(position, position + inserted - 1); });
    }
    return result;
}

// Lets a storage computed from a rule extend itself (to its count before the
// deletion for row numbers, to the value 0 when nothing was kept); the
// stored kinds refuse. The undo step sets the count back, which only those
// storages take.
ZDataResultCode ExtendKept(const SegmentSide& side, const ZDataValue& value, ZDataSetUndoSteps& undo)
{
    IDataStorage& storage = *side.Storage();
    const unsigned before = storage.GetCount();
    const ZDataResultCode result = storage.ExtendToValue(value, false);
    if (storage.GetCount() != before)
        undo.Add([side, before] { side.Storage()->SetCount(before); });
    return result;
}

// A copy of a storage with its data offset and epsilon, which a clone does
// not take over; null when it cannot be made.
std::unique_ptr<IDataStorage> FaithfulCopy(const IDataStorage& storage)
{
    std::unique_ptr<IDataStorage> copy = storage.Clone();
    if (copy) {
        copy->SetEpsilon(storage.GetEpsilon());
        if (storage.SupportsDataOffset())
            copy->SetDataOffset(storage.GetDataOffset());
    }
    return copy;
}

// Puts the kept interval storage back in place of the side's storage. The
// record keeps its copy until the whole recovery succeeded, so the side gets
// a copy of it, counting the points it now holds again; the undo step puts a
// copy of the replaced storage back.
ZDataResultCode ReplaceByKept(const SegmentSide& side, const IDataStorage& kept, unsigned count,
                              ZDataSetUndoSteps& undo)
{
    std::unique_ptr<IDataStorage> restored = kept.Clone();
    auto replaced = std::make_shared<std::unique_ptr<IDataStorage>>(FaithfulCopy(*side.Storage()));
    if (!restored || !*replaced)
        return ZDataResultCode::FileSystemError;
    restored->SetCount(side.Storage()->GetCount() + count);
    side.Replace(std::move(restored));
    undo.Add([side, replaced] { side.Replace(std::move(*replaced)); });
    return ZDataResultCode::NoError;
}

ZDataResultCode RestoreCopy(const SegmentSide& side, const ZDataSetStorageCopy& copy, unsigned position,
                            unsigned count, ZDataSetUndoSteps& undo)
{
    if (side.Storage() == nullptr)
        return ZDataResultCode::UnitializedStorage;
    switch (copy.kind) {
    case ZDataSetStorageCopy::StoredValues:
        return InsertKept<ZDataValue>(side, *copy.storage, position, undo);
    case ZDataSetStorageCopy::StoredTexts:
        return InsertKept<ZStringDataValue>(side, *copy.storage, position, undo);
    case ZDataSetStorageCopy::IntervalClone:
        return ReplaceByKept(side, *copy.storage, count, undo);
    case ZDataSetStorageCopy::IndexCount:
        // The rows come back at the end of the row numbers, whatever the
        // storage went through since.
        return ExtendKept(side, ZDataValue(double(side.Storage()->GetCount()) + count - 1), undo);
    default:
        return ExtendKept(side, ZDataValue(0.0), undo);
    }
}

// An empty storage that a kept copy can be restored into, made like the
// neighbouring segment's storage of that side where it is of the same kind,
// so that the segment keeps the column's settings and data offset; null
// when nothing was kept.
std::unique_ptr<IDataStorage> BlankFor(const ZDataSetStorageCopy& copy, const IDataStorage* neighbour)
{
    const auto* model = neighbour != nullptr && neighbour->GetStorageType() == copy.kind
                            ? dynamic_cast<const ZStorageCacheBase*>(neighbour)
                            : nullptr;
    std::unique_ptr<IDataStorage> blank;
    switch (copy.kind) {
    case ZDataSetStorageCopy::StoredValues:
        blank = model != nullptr ? model->CreateEmpty() : std::make_unique<ZDataCache>(0);
        break;
    case ZDataSetStorageCopy::StoredTexts:
        blank = model != nullptr ? model->CreateEmpty() : std::make_unique<ZStringCache>(0);
        break;
    case ZDataSetStorageCopy::IndexCount:
        return std::make_unique<ZIndexCache>();
    case ZDataSetStorageCopy::IntervalClone:
        blank = copy.storage->Clone();
        if (blank)
            blank->Clear();
        return blank;
    default:
        return nullptr;
    }
    if (model != nullptr) {
        blank->SetEpsilon(model->GetEpsilon());
        blank->SetDataOffset(model->GetDataOffset());
    }
    return blank;
}

bool IsComplete(const ZDataSetStorageCopy& copy)
{
    const bool needsStorage = copy.kind == ZDataSetStorageCopy::StoredValues
                              || copy.kind == ZDataSetStorageCopy::StoredTexts
                              || copy.kind == ZDataSetStorageCopy::IntervalClone;
    return !needsStorage || copy.storage != nullptr;
}
}  // namespace

ZDataSetTransaction* ZDataSet::NewestTransaction(qint32 type, const QUuid& id) const
{
    if (m_transactions.empty())
        return nullptr;
    ZDataSetTransaction* newest = m_transactions.back().get();
    return newest->GetType() == type && newest->GetID() == id ? newest : nullptr;
}

ZDataResultCode ZDataSet::RecoverDeletedBlock(const QUuid& transactionId)
{
    ZDataSetWriteLocker locker(m_lock);
    ZDataSetTransaction* transaction = NewestTransaction(ZDataSetTransaction::Deletion, transactionId);
    const ZDataSetDeletionRecord* deletion = transaction != nullptr ? transaction->GetDeletion() : nullptr;
    if (deletion == nullptr)
        return ZDataResultCode::TransactionIDNotFound;
    // A record that kept no block has nothing to put back.
    ZDataResultCode result =
        deletion->ranges.empty() ? ZDataResultCode::StorageBufferError : ZDataResultCode::NoError;
    {
        ZDataSetUndoSteps undo;
        for (std::size_t k = 0; k < deletion->ranges.size() && result == ZDataResultCode::NoError; ++k)
            result = RestoreRange(deletion->ranges[k], undo);
        if (result == ZDataResultCode::NoError)
            undo.Commit();
        // A failure takes every block back out and leaves the record in place.
    }
    RenumberSegments();
    if (result != ZDataResultCode::NoError) {
        qDebug().noquote() << QStringLiteral("ZDataSet: Error recovering deleted data block, %1")
                                  .arg(FormatErrorNameCode(result));
        locker.Unlock();
        return FinishEdit(result, std::nullopt, false);
    }
    const unsigned first = static_cast<unsigned>(deletion->restoreIndex);
    const unsigned last = first + static_cast<unsigned>(deletion->restoreCount) - 1;
    std::unique_ptr<ZDataSetTransaction> recovered = std::move(m_transactions.back());
    m_transactions.pop_back();
    locker.Unlock();
    return FinishEdit(result, EditChange(first, last, ZDataChangeKind::Inserted), true);
}

ZDataResultCode ZDataSet::RestoreRange(const ZDataSetDeletedRange& range, ZDataSetUndoSteps& undo)
{
    if (range.restoreCount == 0)
        return ZDataResultCode::NoError;
    if (!IsComplete(range.independentCopy) || !IsComplete(range.dependentCopy))
        return ZDataResultCode::StorageBufferError;
    const RecoveryTarget target = FindRecoveryTarget(range);
    if (target.segment < 0)
        return ZDataResultCode::InvalidIndex;
    if (target.newSegment) {
        const ZDataResultCode result = InsertRecoveredSegment(target.segment, range, undo);
        if (result != ZDataResultCode::NoError)
            return result;
    }
    ZDataSegment& segment = *m_segments[target.segment];
    ZDataResultCode result =
        RestoreCopy(SegmentSide(segment, false), range.independentCopy, target.position, range.restoreCount, undo);
    if (result == ZDataResultCode::NoError)
        result =
            RestoreCopy(SegmentSide(segment, true), range.dependentCopy, target.position, range.restoreCount, undo);
    // The next range finds its place by the indices as they now are.
    RenumberSegments();
    return result;
}

ZDataSet::RecoveryTarget ZDataSet::FindRecoveryTarget(const ZDataSetDeletedRange& range) const
{
    RecoveryTarget target;
    const unsigned index = range.restoreIndex;
    const unsigned count = StoredCount();
    if (index > count)
        return target;
    if (count == 0) {
        // Only empty segments are left: the block goes into the last one.
        target.newSegment = m_segments.empty();
        target.segment = target.newSegment ? 0 : static_cast<int>(m_segments.size()) - 1;
        return target;
    }
    const int holding = SegmentPositionOf(index);
    if (holding >= 0 && m_segments[holding]->GetStartIndex() < index) {
        target.segment = holding;
        target.position = index - m_segments[holding]->GetStartIndex();
        return target;
    }
    // The index lies between two segments (or at the end): the block goes to
    // the side it came from.
    const int before = index > 0 ? SegmentPositionOf(index - 1) : -1;
    const int after = holding;
    if (range.startedSegment && range.endedSegment) {
        target.segment = before + 1;
        target.newSegment = true;
        return target;
    }
    const bool toBefore = before >= 0 && (!range.startedSegment || after < 0);
    target.segment = toBefore ? before : after;
    target.position = toBefore ? m_segments[before]->GetDependentStorage()->GetCount() : 0;
    return target;
}

ZDataResultCode ZDataSet::InsertRecoveredSegment(int place, const ZDataSetDeletedRange& range, ZDataSetUndoSteps& undo)
{
    const ZDataSegment* neighbour = nullptr;
    if (!m_segments.empty())
        neighbour = m_segments[place > 0 ? place - 1 : 0].get();
    std::unique_ptr<IDataStorage> independent =
        BlankFor(range.independentCopy, neighbour != nullptr ? neighbour->GetIndependentStorage() : nullptr);
    std::unique_ptr<IDataStorage> dependent =
        BlankFor(range.dependentCopy, neighbour != nullptr ? neighbour->GetDependentStorage() : nullptr);
    if (!independent || !dependent)
        return ZDataResultCode::InvalidOperation;
    auto segment = std::make_unique<ZDataSegment>(std::move(dependent), std::move(independent), this);
    segment->SetStartIndex(range.restoreIndex);
    ZDataSegment* inserted = segment.get();
    m_segments.insert(m_segments.begin() + place, std::move(segment));
    const bool last = inserted == m_segments.back().get();
    if (last)
        TakeOverFromLast(nullptr);
    undo.Add([this, inserted, last] {
        auto found = std::find_if(m_segments.begin(), m_segments.end(),
                                  [inserted](const auto& held) { return held.get() == inserted; });
        if (found == m_segments.end())
            return;
        std::unique_ptr<ZDataSegment> removed = std::move(*found);
        m_segments.erase(found);
        if (last)
            TakeOverFromLast(removed.get());
        RenumberSegments();
    });
    return ZDataResultCode::NoError;
}
