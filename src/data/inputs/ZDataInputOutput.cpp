/*
 * Passes edits of an input on to the adapter it builds on, and manages the rows that alignment
 * writes as its output. Edits other than UndoExclusion go through RunEdit, which checks them first
 * and logs a failure of the edit itself. Output rows wait in m_writeCache, are flushed into the
 * cache m_backCache points at and, with double buffering, reach the front through
 * SwapOutputBuffers. _FlushWriteCache, _AppendToOutput and DeleteOutput take no lock themselves,
 * so their callers here hold m_lock for writing.
 */
#include "data/inputs/ZDataInput.h"

#include "data/datasets/IDataInfo.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/storage/ZReferenceCache.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace {

using Code = ZDataResultCode;

// Both ends belong to the range: 5 to 5 is one row and passes, 5 to 4 does not. NoIndex is refused
// at either end.
bool IsRange(unsigned first, unsigned last)
{
    return first != ZData::IDataRead::NoIndex && last != ZData::IDataRead::NoIndex && last >= first;
}

}  // namespace

// ---- Edits ----

ZDataResultCode ZDataInput::CheckEdit(bool argumentsValid) const
{
    // Arguments come first: a bad index answers InvalidIndex even when no data set is connected.
    if (!argumentsValid)
        return Code::InvalidIndex;
    if (!HasDataSetSource())
        return Code::NoDataConnection;
    // Time and row-index columns are computed, not stored.
    if (m_source != nullptr && (m_source->GetDataSourceType() == ZDataSourceType::Time ||
                                m_source->GetDataSourceType() == ZDataSourceType::Index))
        return Code::InvalidOperation;
    return Code::NoError;
}

// The edit is a callable that runs only after CheckEdit lets it through. The callables here name
// ZDataAdapter explicitly, so the adapter's version runs and not a method of the same name in this
// class, which would come back here.
template <class Edit>
ZDataResultCode ZDataInput::RunEdit(bool argumentsValid, Edit edit, const QString& failure, const QStringList& details)
{
    Code code = CheckEdit(argumentsValid);
    // A refused edit returns before the log, so a message means that the edit was tried.
    if (code != Code::NoError)
        return code;
    code = edit();
    if (code != Code::NoError) {
        // QString::arg fills the lowest numbered marker left: the code takes %1 and the details
        // follow in list order, so rows 3 to 7 put 3 in %2 and 7 in %3. A caller's list must match
        // its markers in number and order.
        QString message = failure.arg(FormatErrorCodeName(code));
        for (const QString& detail : details)
            message = message.arg(detail);
        qDebug().noquote() << message;
    }
    return code;
}

namespace {

QStringList Indices(unsigned first, unsigned last)
{
    return {QString::number(first), QString::number(last)};
}

}  // namespace

ZDataResultCode ZDataInput::WriteStringPoint(unsigned index, const ZDataValue& independent,
                                             const ZStringDataValue& text)
{
    return RunEdit(
        index != NoIndex, [&] { return ZDataAdapter::WriteStringPoint(index, independent, text); },
        QStringLiteral("ZDataInput::SetDataAtIndex: Error adding/modifying string data, %1, index = %2"),
        {QString::number(index)});
}

ZDataResultCode ZDataInput::WritePoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent)
{
    return RunEdit(
        index != NoIndex, [&] { return ZDataAdapter::WritePoint(index, independent, dependent); },
        QStringLiteral("ZDataInput::SetDataAtIndex: Error adding/modifying data, %1, index = %2"),
        {QString::number(index)});
}

ZDataResultCode ZDataInput::InsertStringPoint(unsigned index, const ZDataValue& independent,
                                              const ZStringDataValue& text)
{
    return RunEdit(
        index != NoIndex, [&] { return ZDataAdapter::InsertStringPoint(index, independent, text); },
        QStringLiteral("ZDataInput::InsertDataAtIndex: Error adding/modifying string data, %1, beforeIndex = %2"),
        {QString::number(index)});
}

ZDataResultCode ZDataInput::InsertPoint(unsigned index, const ZDataValue& independent, const ZDataValue& dependent)
{
    return RunEdit(
        index != NoIndex, [&] { return ZDataAdapter::InsertPoint(index, independent, dependent); },
        QStringLiteral("ZDataInput::InsertDataAtIndex: Error inserting data, %1, beforeIndex = %2"),
        {QString::number(index)});
}

ZDataResultCode ZDataInput::ClearRange(unsigned first, unsigned last)
{
    return RunEdit(
        IsRange(first, last), [&] { return ZDataAdapter::ClearRange(first, last); },
        QStringLiteral("ZDataInput::ClearDataRangeAtIndex: Error clearing data range, %1, begin index = %2, "
                       "end index = %3"),
        Indices(first, last));
}

// When the checks refuse the edit, transactionId stays as the caller passed it, since the adapter
// is not called.
ZDataResultCode ZDataInput::DeleteBlock(QUuid& transactionId, unsigned first, unsigned last, bool keepForRecovery)
{
    return RunEdit(
        IsRange(first, last), [&] { return ZDataAdapter::DeleteBlock(transactionId, first, last, keepForRecovery); },
        QStringLiteral("ZDataInput::DeleteDataRangeAtIndex: Error deleting data range, %1, begin index = %2, "
                       "end index = %3"),
        Indices(first, last));
}

ZDataResultCode ZDataInput::RecoverDeletedBlock(const QUuid& transactionId)
{
    // There is no index to check, so the arguments count as valid; the connection and the kind of
    // column are still tested.
    return RunEdit(
        true, [&] { return ZDataAdapter::RecoverDeletedBlock(transactionId); },
        QStringLiteral("ZDataInput::RecoverDeletedDataBlock: Error deleting data range, %1, transaction ID = %2"),
        {transactionId.toString()});
}

ZDataResultCode ZDataInput::UndoExclusion(const QUuid& transactionId)
{
    // Only the connection is checked here, and a failure goes back to the caller without a log
    // message.
    if (!HasDataSetSource())
        return Code::NoDataConnection;
    return ZDataAdapter::UndoExclusion(transactionId);
}

ZDataResultCode ZDataInput::ExludeData(QUuid& transactionId, unsigned first, unsigned last)
{
    return RunEdit(
        IsRange(first, last), [&] { return ZDataAdapter::ExcludeRange(transactionId, first, last); },
        QStringLiteral("ZDataInput::ExludeData: Error excluding data range, %1, begin index = %2, end index = %3"),
        Indices(first, last));
}

ZDataResultCode ZDataInput::IncludeData(QUuid& transactionId, unsigned first, unsigned last)
{
    return RunEdit(
        IsRange(first, last), [&] { return ZDataAdapter::IncludeRange(transactionId, first, last); },
        QStringLiteral("ZDataInput::ExludeData: Error including data range, %1, begin index = %2, end index = %3"),
        Indices(first, last));
}

bool ZDataInput::HasExcludedData() const
{
    return HasDataSetSource() && m_dataSet != nullptr && m_dataSet->HasExcludedValues();
}

bool ZDataInput::HasExcludedInRange(unsigned first, unsigned last) const
{
    return HasDataSetSource() && m_dataSet != nullptr && m_dataSet->HasExcludedInRange(first, last);
}

bool ZDataInput::HasIncludedInRange(unsigned first, unsigned last) const
{
    // Without a data set both this and HasExcludedInRange answer false, so neither can stand for
    // the negation of the other.
    return HasDataSetSource() && m_dataSet != nullptr && m_dataSet->HasIncludedInRange(first, last);
}

// ---- Output ----

void ZDataInput::EnsureReferenceCache(bool doubleBuffered)
{
    ZDataSetWriteLocker locker(m_lock);
    const unsigned upstreamCount = ZDataAdapter::GetSampleCount();
    if (m_frontCache == nullptr) {
        m_frontCache = std::make_unique<ZReferenceCache>(GetUpstream());
        const ZData::IRepository* repository = ZData::IRepository::Instance();
        const int initial = repository != nullptr ? repository->GetInitialCapacity(GetSamplePeriod(), doubleBuffered) : 0;
        // A negative capacity counts as 0, since the cast to unsigned would make it huge. With
        // 1000 from the repository and 250 upstream rows, room is reserved for 1000 and the first
        // 250 are prefaulted.
        m_frontCache->Reserve(std::max(static_cast<unsigned>(std::max(initial, 0)), upstreamCount));
        // Alignment writes a row for each upstream row next; the room ahead
        // of a live input fills slowly and faults in as it does.
        m_frontCache->PrefaultUpTo(upstreamCount);
        m_backCache = m_frontCache.get();
        // The rows alignment queues, room for once: queueing allocates
        // nothing per row.
        m_writeCache.reserve(WriteCacheLimit);
        // Stored after the cache is set up, with release order: a thread that reads true with
        // acquire order also sees the finished cache.
        m_hasFrontCache.store(true, std::memory_order_release);
    }
    // A later call may change the buffering: the front cache stays, and the separate back cache is
    // made or dropped. m_backCache owns nothing, so it has to be moved along each time or it would
    // point at a freed cache.
    if (doubleBuffered && m_separateBackCache == nullptr) {
        m_separateBackCache = std::make_unique<ZReferenceCache>(GetUpstream());
        m_separateBackCache->Reserve(upstreamCount);
        m_separateBackCache->PrefaultUpTo(upstreamCount);
        m_backCache = m_separateBackCache.get();
    } else if (!doubleBuffered && m_separateBackCache != nullptr) {
        m_separateBackCache.reset();
        m_backCache = m_frontCache.get();
    }
    // Runs on each call, also when the caches were there already.
    _ClearOutput();
}

void ZDataInput::ReleaseReferenceCache()
{
    ZDataSetWriteLocker locker(m_lock);
    _ClearOutput();
    DeleteOutput();
}

void ZDataInput::DeleteOutput()
{
    // The plain pointer goes first, as it may point at either cache freed below. The flag is
    // lowered before the front cache goes, the reverse of the order in EnsureReferenceCache.
    m_backCache = nullptr;
    m_separateBackCache.reset();
    m_hasFrontCache.store(false, std::memory_order_release);
    m_frontCache.reset();
}

void ZDataInput::EndDoubleBuffering()
{
    ZDataSetWriteLocker locker(m_lock);
    m_separateBackCache.reset();
    // Rows held by the separate cache are gone; writing goes on in the front cache. The pointer
    // becomes null when there is no front cache.
    m_backCache = m_frontCache.get();
}

void ZDataInput::FlushWriteCache()
{
    ZDataSetWriteLocker locker(m_lock);
    _FlushWriteCache();
}

// Queued rows come before the given ones, so they are flushed first to keep the order; this
// happens even when count is 0.
void ZDataInput::AppendOutputRows(const ZDataValue* rows, unsigned count)
{
    ZDataSetWriteLocker locker(m_lock);
    _FlushWriteCache();
    if (m_backCache != nullptr && count > 0)
        _AppendToOutput(rows, count);
}

void ZDataInput::_FlushWriteCache()
{
    if (m_backCache == nullptr || m_writeCache.empty())
        return;
    _AppendToOutput(m_writeCache.data(), static_cast<qint64>(m_writeCache.size()));
    // The queue is emptied whether or not the append succeeded, so a row is never appended twice.
    m_writeCache.clear();
}

void ZDataInput::_AppendToOutput(const ZDataValue* rows, qint64 count)
{
    const Code code = m_backCache->AppendRows(rows, count);
    // Callers get no code back. The flag keeps a failure that repeats at each flush from filling
    // the log.
    if (code != Code::NoError && !m_flushErrorLogged) {
        qDebug().noquote() << QStringLiteral("ZDataInput::_FlushWriteCache failed to write to storage buffer: %1")
                                  .arg(FormatErrorNameCode(code));
        m_flushErrorLogged = true;
    }
}

void ZDataInput::SwapOutputBuffers()
{
    ZDataSetWriteLocker locker(m_lock);
    if (m_frontCache == nullptr || m_separateBackCache == nullptr)
        return;
    // Flushed before the swap, so that the queued rows land in the buffer that is about to become
    // the front.
    _FlushWriteCache();
    std::swap(m_frontCache, m_separateBackCache);
    // The swap exchanges the owners, not the objects: until this line m_backCache still points at
    // the cache that is now the front.
    m_backCache = m_separateBackCache.get();
    _ClearOutput();
}

// keepThrough is the last row to keep: 4 of 10 rows removes rows 5 to 9. -1 removes all rows, -2
// none, and a value at or past the last row none either.
ZDataResultCode ZDataInput::TruncateOutput(int keepThrough)
{
    ZDataSetWriteLocker locker(m_lock);
    if (m_backCache == nullptr)
        return Code::NoError;
    m_interpolationHint = -1;
    // Queued rows follow the stored ones: flushed first, they are cut with
    // them, so that none lands after the rows kept.
    _FlushWriteCache();
    const qint64 rows = m_backCache->GetCount();
    if (rows == 0 || keepThrough == -2 || keepThrough >= rows - 1)
        return Code::NoError;
    // Widened before adding 1, so the largest int cannot overflow. A keepThrough below -2 gives a
    // negative start and cuts nothing.
    const qint64 start = keepThrough == -1 ? 0 : qint64(keepThrough) + 1;
    if (start < 0)
        return Code::NoError;
    const Code code = m_backCache->RemoveRange(static_cast<unsigned>(start), static_cast<unsigned>(rows - 1));
    // Taken from the count after the removal, so it matches what the cache really holds; an empty
    // cache gives -1.
    m_lastOutputIndex = static_cast<qint32>(m_backCache->GetCount()) - 1;
    return code;
}

unsigned ZDataInput::GetOutputRowCount() const
{
    {
        // Counts stored rows of the back cache, not those still queued. The inner scope releases
        // the lock before GetSampleCount is called below.
        ZDataSetReadLocker locker(m_lock);
        if (m_backCache != nullptr)
            return m_backCache->GetCount();
    }
    return GetSampleCount();
}

int ZDataInput::FindOutputIndexForReference(int upstreamIndex) const
{
    ZDataSetReadLocker locker(m_lock);
    // Without an output cache, output rows and upstream rows are the same, so the index maps to
    // itself. An output that exists but is empty answers -1 instead.
    if (m_backCache == nullptr)
        return upstreamIndex;
    if (m_backCache->GetCount() == 0)
        return -1;
    return m_backCache->FindLastReferenceTo(ZDataValue(upstreamIndex));
}

int ZDataInput::GetNearestReferenceIndex(int row, bool forward) const
{
    ZDataSetReadLocker locker(m_lock);
    // The same identity mapping as in FindOutputIndexForReference: without a cache each row is its
    // own reference.
    if (m_backCache == nullptr)
        return row;
    return m_backCache->GetNearestReference(static_cast<unsigned>(row), forward);
}
