#include "data/datasets/ZDataSet.h"

#include "data/measurements/base/IDataSetContainer.h"
#include "data/storage/IDataStorage.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/DataCodeNames.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace {

unsigned DependentCount(const ZDataSegment& segment)
{
    const IDataStorage* storage = segment.GetDependentStorage();
    return storage != nullptr ? storage->GetCount() : 0;
}

bool Holds(const ZDataSegment& segment, unsigned index)
{
    const unsigned start = segment.GetStartIndex();
    return start != ZData::IDataRead::NoIndex && start <= index && index - start < DependentCount(segment);
}

bool IsEmpty(const ZDataSegment& segment)
{
    return DependentCount(segment) == 0;
}

// The start index that follows a segment: after its last value, or 0 when
// it holds none.
unsigned NextStartAfter(const ZDataSegment& segment)
{
    const unsigned end = segment.GetEndIndex();
    return end == ZData::IDataRead::NoIndex ? 0 : end + 1;
}
}  // namespace

std::unique_ptr<ZDataSegment> ZDataSet::MakeSegment(IDataStorage* dependent, IDataStorage* independent)
{
    auto segment = std::make_unique<ZDataSegment>(std::unique_ptr<IDataStorage>(dependent),
                                                  std::unique_ptr<IDataStorage>(independent), this);
    segment->SetStartIndex(m_segments.empty() ? 0 : NextStartAfter(*m_segments.back()));
    return segment;
}

void ZDataSet::AddSegment(IDataStorage* dependent, IDataStorage* independent)
{
    // Readers on worker threads may be walking the list.
    ZDataSetWriteLocker locker(m_lock);
    m_segments.push_back(MakeSegment(dependent, independent));
    m_liveSegment = m_completedSegment = m_segments.back().get();
}

int ZDataSet::SegmentPositionOf(unsigned index) const
{
    if (index == NoIndex)
        return -1;
    for (std::size_t position = 0; position < m_segments.size(); ++position) {
        if (Holds(*m_segments[position], index))
            return static_cast<int>(position);
    }
    return -1;
}

ZDataSegment* ZDataSet::FindSegment(unsigned index) const
{
    const int position = SegmentPositionOf(index);
    return position < 0 ? nullptr : m_segments[position].get();
}

ZDataSet::SegmentSpan ZDataSet::CoveringSegments(unsigned first, unsigned last) const
{
    SegmentSpan span;
    if (last < first || last == NoIndex)
        return span;
    span.first = SegmentPositionOf(first);
    if (span.first < 0)
        return span;
    span.last = span.first;
    const int lastPosition = static_cast<int>(m_segments.size()) - 1;
    while (span.last < lastPosition && !Holds(*m_segments[span.last], last))
        ++span.last;
    return span;
}

void ZDataSet::CollectSegments(unsigned first, unsigned last, QList<ZDataSegment*>& segments) const
{
    segments.clear();
    const SegmentSpan span = CoveringSegments(first, last);
    if (span.IsEmpty())
        return;
    for (int position = span.first; position <= span.last; ++position)
        segments.append(m_segments[position].get());
}

ZDataSegment* ZDataSet::FirstSegment() const
{
    return m_segments.empty() ? nullptr : m_segments.front().get();
}

void ZDataSet::RenumberSegments()
{
    unsigned start = 0;
    for (auto& segment : m_segments) {
        segment->SetStartIndex(start);
        start = NextStartAfter(*segment);
    }
}

void ZDataSet::TakeOverFromLast(ZDataSegment* removed)
{
    // The completed segment follows the live one unless a frame keeps it apart.
    ZDataSegment* last = m_segments.empty() ? nullptr : m_segments.back().get();
    if (m_completedSegment == removed || m_completedSegment == m_liveSegment)
        m_completedSegment = last;
    m_liveSegment = last;
}

void ZDataSet::RemoveSegment(ZDataSegment& segment)
{
    ZDataSetWriteLocker locker(m_lock);
    auto found = std::find_if(m_segments.begin(), m_segments.end(),
                              [&segment](const auto& held) { return held.get() == &segment; });
    if (found != m_segments.end()) {
        std::unique_ptr<ZDataSegment> removed = std::move(*found);
        m_segments.erase(found);
        if (m_liveSegment == removed.get())
            TakeOverFromLast(removed.get());
    }
    RenumberSegments();
}

void ZDataSet::PruneEmptySegments()
{
    bool liveRemoved = false;
    for (auto position = m_segments.begin(); position != m_segments.end() && m_segments.size() > 1;) {
        if (!IsEmpty(**position)) {
            ++position;
            continue;
        }
        liveRemoved = liveRemoved || position->get() == m_liveSegment;
        position = m_segments.erase(position);
    }
    if (liveRemoved)
        TakeOverFromLast(nullptr);
    RenumberSegments();
}

void ZDataSet::DeleteDetachedCompletedSegment()
{
    if (m_completedSegment != m_liveSegment)
        delete m_completedSegment;
    m_completedSegment = m_liveSegment;
}

void ZDataSet::ResetSegments()
{
    DeleteDetachedCompletedSegment();
    while (m_segments.size() > 1)
        m_segments.pop_back();
    ZDataSegment* remaining = FirstSegment();
    if (remaining != nullptr) {
        remaining->ClearStorages();
        remaining->SetStartIndex(0);
    }
    m_liveSegment = m_completedSegment = remaining;
    m_dataHasBeenDeleted = false;
}

void ZDataSet::RemoveTrailingEmptySegments()
{
    const bool completedFollowsLive = m_completedSegment == m_liveSegment;
    while (m_segments.size() > 1 && IsEmpty(*m_segments.back()))
        m_segments.pop_back();
    m_liveSegment = FirstSegment() == nullptr ? nullptr : m_segments.back().get();
    if (completedFollowsLive)
        m_completedSegment = m_liveSegment;
}

void ZDataSet::RemoveEmptySegments()
{
    ZDataSetWriteLocker locker(m_lock);
    RemoveTrailingEmptySegments();
}

int ZDataSet::ConvertIntervalStorages()
{
    // Readers on worker threads must not see a storage being replaced.
    ZDataSetWriteLocker locker(m_lock);
    for (auto& segment : m_segments) {
        // A copy that cannot be made leaves the interval storage in place.
        if (auto* interval = dynamic_cast<const ZIntervalCache*>(segment->GetIndependentStorage())) {
            if (std::unique_ptr<ZDataCache> stored = ZIntervalCache::ToDataCache(*interval))
                segment->SetIndependentStorage(std::move(stored));
        }
        if (auto* interval = dynamic_cast<const ZIntervalCache*>(segment->GetDependentStorage())) {
            if (std::unique_ptr<ZDataCache> stored = ZIntervalCache::ToDataCache(*interval))
                segment->SetDependentStorage(std::move(stored));
        }
    }
    return static_cast<int>(m_segments.size());
}

ZDataResultCode ZDataSet::DeleteAll()
{
    ZDataSetWriteLocker locker(m_lock);
    const unsigned stored = StoredCount();
    ResetSegments();
    locker.Unlock();
    if (stored > 0)
        Notify(ZData::ZDataChangedEventArgs(0, static_cast<qint32>(stored - 1), ZDataChangeKind::Deleted, false,
                                            false, false, false),
               NoticeEvents::Cleared);
    return ZDataResultCode::NoError;
}

void ZDataSet::CopyFrom(const ZDataSet& source, const QUuid& newId, bool copySymbol, bool copyGroupNumber,
                        bool copyName)
{
    m_dataSetId = newId;
    m_dataGroupType = source.m_dataGroupType;
    m_independentVariableType = source.m_independentVariableType;
    m_readOnly = source.m_readOnly;
    if (copyGroupNumber)
        m_dataGroupNumber = source.m_dataGroupNumber;
    if (copyName)
        m_name = source.m_name;
    m_isLive = false;
    m_isMonitoring = false;
    DetachStreamProvider();
    if (copySymbol && source.m_symbol) {
        if (!m_symbol)
            m_symbol = std::make_unique<ZDataSymbol>();
        *m_symbol = *source.m_symbol;
    }
    // Copying onto itself would delete the values it is to copy.
    if (&source == this || source.m_segments.empty())
        return;

    std::unique_ptr<ZDataSegment> keptAside;
    if (!m_segments.empty()) {
        DeleteAll();
        ZDataSetWriteLocker locker(m_lock);
        keptAside = std::move(m_segments.back());
        m_segments.pop_back();
    }

    ZDataSetWriteLocker locker(m_lock);
    ZDataSetReadLocker sourceLocker(source.m_lock);
    for (const auto& sourceSegment : source.m_segments) {
        const IDataStorage* sourceDependent = sourceSegment->GetDependentStorage();
        const IDataStorage* sourceIndependent = sourceSegment->GetIndependentStorage();
        std::unique_ptr<IDataStorage> dependent = sourceDependent ? sourceDependent->Clone() : nullptr;
        std::unique_ptr<IDataStorage> independent = sourceIndependent ? sourceIndependent->Clone() : nullptr;
        if (!dependent || !independent) {
            qDebug() << "ZDataSet::CopyFrom: a storage could not be copied; the copy ends before it";
            break;
        }
        m_segments.push_back(MakeSegment(dependent.release(), independent.release()));
    }
    sourceLocker.Unlock();
    if (m_segments.empty() && keptAside)
        m_segments.push_back(std::move(keptAside));
    m_liveSegment = m_completedSegment = FirstSegment() == nullptr ? nullptr : m_segments.back().get();
    const unsigned count = StoredCount();
    locker.Unlock();
    if (count > 0)
        Notify(ZData::ZDataChangedEventArgs(0, static_cast<qint32>(count - 1), ZDataChangeKind::Appended,
                                            source.GetRunMode() != 0, OwnerIsChangingRecording(), false, false),
               NoticeEvents::DataSetOnly);
}
