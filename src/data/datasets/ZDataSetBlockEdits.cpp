#include "data/datasets/ZDataSet.h"

#include "core/support/NumberHelpers.h"
#include "data/datasets/ZDataSetEditSteps.h"
#include "data/measurements/base/IDataSetContainer.h"
#include "data/repository/IRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/values/DataCodeNames.h"

namespace {
// A range is emptied in slices of at most this many points.
constexpr unsigned ClearSlice = 100000;

// The values of the vector from offset on, count of them; the vector itself
// when that is all of it.
QVector<ZDataValue> Slice(const QVector<ZDataValue>& values, unsigned offset, unsigned count)
{
    if (values.isEmpty() || (offset == 0 && count == static_cast<unsigned>(values.size())))
        return values;
    return values.mid(static_cast<int>(offset), static_cast<int>(count));
}

// Fills a new storage with count values of the source from position.
ZDataResultCode CopyInto(const IDataStorage& source, unsigned position, unsigned count, IDataStorage& copy)
{
    switch (source.GetStorageType()) {
    case IDataStorage::DataCacheType: {
        QVector<ZDataValue> values;
        ZDataResultCode result = source.GetValues(position, count, values);
        return result == ZDataResultCode::NoError ? copy.AppendValues(values) : result;
    }
    case IDataStorage::StringCacheType: {
        // As texts: reading them as numbers would lose every word.
        QVector<ZStringDataValue> texts;
        ZDataResultCode result = source.GetStringValues(position, count, texts);
        return result == ZDataResultCode::NoError ? copy.AppendStrings(texts) : result;
    }
    case IDataStorage::IntervalCacheType: {
        ZDataValue start;
        ZDataResultCode result = source.GetValue(position, start);
        if (result == ZDataResultCode::NoError)
            result = copy.AppendValue(start);
        if (result == ZDataResultCode::NoError)
            copy.SetCount(count);
        return result;
    }
    case IDataStorage::IndexCacheType:
        copy.SetCount(count);
        return ZDataResultCode::NoError;
    default:
        return ZDataResultCode::InvalidOperation;
    }
}

// A new empty storage like the model, made by the repository and filled.
ZDataResultCode CopyStorage(IDataStorage* model, unsigned position, unsigned count,
                            std::unique_ptr<IDataStorage>& copy)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (model == nullptr || repository == nullptr)
        return ZDataResultCode::StorageBufferError;
    copy.reset(repository->CreateStorageCache(model));
    if (!copy)
        return ZDataResultCode::InvalidOperation;
    return CopyInto(*model, position, count, *copy);
}
}  // namespace

// --- Block writes

ZDataResultCode ZDataSet::SetPoints(unsigned start, const QVector<ZDataValue>& independent,
                                    const QVector<ZDataValue>& dependent, bool force)
{
    return WriteValues(start, independent, dependent, false, force);
}

ZDataResultCode ZDataSet::SetDependentValues(unsigned start, const QVector<ZDataValue>& dependent, bool force)
{
    return WriteValues(start, QVector<ZDataValue>(), dependent, false, force);
}

ZDataResultCode ZDataSet::WriteValues(unsigned start, const QVector<ZDataValue>& independent,
                                      const QVector<ZDataValue>& dependent, bool truncate, bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    if (dependent.isEmpty())
        return ZDataResultCode::NoError;
    const bool withIndependent = !independent.isEmpty();
    if ((truncate && !withIndependent) || (withIndependent && independent.size() != dependent.size()))
        return ZDataResultCode::InvalidOperation;
    const unsigned n = static_cast<unsigned>(dependent.size());
    if (quint64(start) + n > IDataStorage::MaxElementCount)
        return ZDataResultCode::InvalidIndex;
    const unsigned last = start + n - 1;

    ZDataSetWriteLocker locker(m_lock);
    const unsigned count = StoredCount();
    // Dependent values alone past the end would leave the two storages of a
    // segment with different counts.
    if (!withIndependent && last >= count)
        return ZDataResultCode::InvalidOperation;
    std::vector<ZDataSegment*> targets;
    qint32 kind = ZDataChangeKind::Appended;
    if (start < count) {
        const SegmentSpan span = CoveringSegments(start, last);
        for (int position = span.first; !span.IsEmpty() && position <= span.last; ++position)
            targets.push_back(m_segments[position].get());
        kind = ZDataChangeKind::Modified;
    } else if (ZDataSegment* segment = LastSegment()) {
        targets.push_back(segment);
    }
    if (targets.empty())
        return ZDataResultCode::StorageBufferError;

    ZDataResultCode result = ZDataResultCode::NoError;
    unsigned done = 0;
    for (std::size_t k = 0; k < targets.size() && result == ZDataResultCode::NoError; ++k) {
        ZDataSegment& segment = *targets[k];
        const unsigned position = start + done;
        unsigned length = n - done;
        if (k + 1 < targets.size()) {
            const unsigned end = segment.GetEndIndex();
            length = end == NoIndex || end < position ? 0 : std::min(length, end - position + 1);
        }
        if (length == 0)
            continue;
        const QVector<ZDataValue> values = Slice(dependent, done, length);
        result = withIndependent ? segment.SetValues(position, Slice(independent, done, length), values)
                                 : segment.SetDependentValues(position, values);
        done += length;
    }
    unsigned changedEnd = last;
    if (result == ZDataResultCode::NoError && truncate && count > 0 && count - 1 > last) {
        std::vector<SegmentShare> shares;
        if (CollectShares(last + 1, count - 1, shares) == ZDataResultCode::NoError)
            result = RemoveShares(shares);
        changedEnd = count - 1;
    }
    PruneEmptySegments();
    locker.Unlock();
    ZData::ZDataChangedEventArgs change = EditChange(start, changedEnd, kind);
    change.dependentOnly = !withIndependent;
    return FinishEdit(result, change, true);
}

ZDataResultCode ZDataSet::ClearRange(unsigned first, unsigned last, bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    if (last == NoIndex || last < first)
        return ZDataResultCode::InvalidIndex;
    ZDataSetWriteLocker locker(m_lock);
    const unsigned count = StoredCount();
    if (count == 0 || first > count - 1)
        return ZDataResultCode::InvalidIndex;
    const SegmentSpan span = CoveringSegments(first, last);
    const bool texts = m_segments[span.first]->GetDependentStorage()->IsTextStorage();
    // One set of empty values serves every slice.
    const unsigned largest = std::min(ClearSlice, last - first + 1);
    QVector<ZDataValue> emptyValues(static_cast<int>(largest));
    QVector<ZStringDataValue> emptyTexts(texts ? static_cast<int>(largest) : 0);

    ZDataResultCode result = ZDataResultCode::NoError;
    unsigned position = first;
    for (int k = span.first; k <= span.last && position <= last && result == ZDataResultCode::NoError;) {
        ZDataSegment& segment = *m_segments[k];
        const unsigned end = segment.GetEndIndex();
        if (end == NoIndex || position > end) {
            ++k;
            continue;
        }
        const unsigned sliceEnd = std::min({last, end, position + (ClearSlice - 1)});
        const int n = static_cast<int>(sliceEnd - position + 1);
        emptyValues.resize(n);
        if (texts) {
            emptyTexts.resize(n);
            result = segment.SetTextValues(position, emptyValues, emptyTexts);
        } else {
            result = segment.SetValues(position, emptyValues, emptyValues);
        }
        position = sliceEnd + 1;
    }
    PruneEmptySegments();
    const bool shrank = StoredCount() != count;
    locker.Unlock();
    const ZData::ZDataChangedEventArgs change(static_cast<qint32>(first), static_cast<qint32>(last),
                                              shrank ? ZDataChangeKind::Deleted : ZDataChangeKind::Modified, false,
                                              false, false, false);
    return FinishEdit(result, change, true);
}

ZDataResultCode ZDataSet::ReplaceAllValues(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent)
{
    // Deleting first would lose the values of a data set that then refuses them.
    if (m_readOnly)
        return ZDataResultCode::DataIsReadOnly;
    DeleteAll();
    return InsertPoints(0, independent, dependent, false);
}

// --- Storage replacement and block copies

void ZDataSet::ReplaceStorages(std::unique_ptr<IDataStorage> dependent, std::unique_ptr<IDataStorage> independent)
{
    if (!dependent || !independent)
        return;
    ZDataSetWriteLocker locker(m_lock);
    unsigned oldCount = 0;
    unsigned oldStart = NoIndex;
    unsigned oldLast = NoIndex;
    bool completedWasLast = m_segments.empty();
    if (ZDataSegment* last = LastSegment()) {
        oldCount = CountOf(last->GetDependentStorage());
        oldStart = last->GetStartIndex();
        oldLast = last->GetEndIndex();
        completedWasLast = m_completedSegment == last;
        m_segments.pop_back();
    }
    m_segments.push_back(MakeSegment(dependent.release(), independent.release()));
    ZDataSegment* segment = m_segments.back().get();
    m_liveSegment = segment;
    if (completedWasLast)
        m_completedSegment = segment;
    const unsigned newCount = CountOf(segment->GetDependentStorage());
    const unsigned newStart = segment->GetStartIndex();
    const unsigned newLast = segment->GetEndIndex();
    locker.Unlock();
    if (newCount == 0 && oldCount == 0)
        return;
    const qint32 kind = newCount > 0 ? (oldCount > 0 ? ZDataChangeKind::Modified : ZDataChangeKind::Appended)
                                     : ZDataChangeKind::Deleted;
    const unsigned first = std::min(oldStart, newStart);
    const unsigned last = newLast == NoIndex || (oldLast != NoIndex && oldLast > newLast) ? oldLast : newLast;
    Notify(ZData::ZDataChangedEventArgs(static_cast<qint32>(first), static_cast<qint32>(last), kind,
                                        GetRunMode() != 0, OwnerIsChangingRecording(), false, false));
}

ZDataResultCode ZDataSet::CopyBlockToNewStorages(unsigned first, unsigned count,
                                                 std::unique_ptr<IDataStorage>* independentOut,
                                                 std::unique_ptr<IDataStorage>* dependentOut,
                                                 bool fromCompletedSegment)
{
    if (independentOut == nullptr || dependentOut == nullptr)
        return ZDataResultCode::InvalidOperation;
    ZDataSetReadLocker locker(m_lock);
    const ZDataSegment* source = fromCompletedSegment ? m_completedSegment : m_liveSegment;
    if (source == nullptr)
        return ZDataResultCode::StorageBufferError;
    const unsigned end = source->GetEndIndex();
    if (end == NoIndex || first > end || first < source->GetStartIndex())
        return ZDataResultCode::InvalidIndex;
    // Both copies end where the source does, so that they stay pairs.
    const unsigned position = first - source->GetStartIndex();
    count = std::min(count, end - first + 1);
    std::unique_ptr<IDataStorage> independent;
    std::unique_ptr<IDataStorage> dependent;
    ZDataResultCode result = CopyStorage(source->GetIndependentStorage(), position, count, independent);
    if (result == ZDataResultCode::NoError)
        result = CopyStorage(source->GetDependentStorage(), position, count, dependent);
    if (result != ZDataResultCode::NoError)
        return result;
    *independentOut = std::move(independent);
    *dependentOut = std::move(dependent);
    return ZDataResultCode::NoError;
}

// --- Time-base fills

bool ZDataSet::ClampToEndLimit(double& value) const
{
    const double limit = m_endLimit.load();
    if (value < limit)
        return false;
    value = limit;
    return true;
}

void ZDataSet::ReportEndLimitReached()
{
    if (m_owner == nullptr || m_endLimitReported.exchange(true))
        return;
    m_notifier.Deliver([this] { m_owner->NotifyEndLimitReached(); });
}

ZDataResultCode ZDataSet::FillRange(double start, double end, bool markPending, bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    if (CompareWithTolerance(end, start, ZDataValue::Tolerance) < 0)
        return ZDataResultCode::InvalidOperation;
    ZDataSetWriteLocker locker(m_lock);
    qint32 kind = ZDataChangeKind::Appended;
    if (StoredCount() > 0) {
        ResetSegments();
        kind = ZDataChangeKind::Modified;
    }
    const bool reached = ClampToEndLimit(end);
    ZDataSegment* segment = LastSegment();
    if (segment == nullptr)
        return ZDataResultCode::StorageBufferError;
    ZDataResultCode result = segment->AppendDataPoint(ZDataValue(start), ZDataValue(start));
    if (result == ZDataResultCode::NoError)
        result = segment->ExtendToValue(ZDataValue(end), markPending);
    const unsigned last = segment->GetEndIndex();
    locker.Unlock();
    result = FinishEdit(result, EditChange(0, last, kind), false);
    if (result == ZDataResultCode::NoError && reached)
        ReportEndLimitReached();
    return result;
}

ZDataResultCode ZDataSet::ExtendToValue(double value, bool markPending, bool force)
{
    if (m_readOnly && !force)
        return ZDataResultCode::DataIsReadOnly;
    ZDataSetWriteLocker locker(m_lock);
    ZDataSegment* segment = LastSegment();
    const IDataStorage* storage = segment != nullptr ? segment->GetDependentStorage() : nullptr;
    if (storage == nullptr)
        return ZDataResultCode::StorageBufferError;
    ZDataValue lastValue;
    ZDataResultCode result = storage->GetValue(storage->GetCount() - 1, lastValue);
    if (result != ZDataResultCode::NoError)
        return result;
    const bool reached = ClampToEndLimit(value);
    const ZDataValue target(value);
    const unsigned before = StoredCount();
    std::optional<ZData::ZDataChangedEventArgs> change;
    if (target != lastValue) {
        result = segment->ExtendToValue(target, markPending);
        const unsigned after = StoredCount();
        if (after < before)
            change = EditChange(after, before - 1, ZDataChangeKind::Deleted);
        else if (after > before)
            change = EditChange(before, after - 1, ZDataChangeKind::Appended);
    }
    locker.Unlock();
    result = FinishEdit(result, change, false);
    if (reached)
        ReportEndLimitReached();
    return result;
}
