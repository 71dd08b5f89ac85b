/*
 * Writes the edit records of a data set as XML elements and reads them back, so that edits can
 * still be undone after a reload. Each record element carries a type, an id and one child element
 * whose form depends on the type. On loading, the type picks the child to read, and a payload that
 * comes back null makes LoadTransactions drop the record. Deletions nest deepest: each range holds
 * two storage descriptors, which SaveStorageDescriptor and LoadStorageDescriptor handle. Loading
 * restores records only; it replays no edit.
 */
#include "data/datasets/ZDataSet.h"

#include "core/support/XmlAttributes.h"
#include "data/storage/CacheXmlAttributes.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZStringCache.h"

#include <limits>

namespace {
const QString kRecordTag = QStringLiteral("TransactionRecord");
const QString kTypeAttribute = QStringLiteral("TransactionRecordType");
const QString kIdAttribute = QStringLiteral("TransactionRecordID");

const QString kDeletionTag = QStringLiteral("DeletionTransaction");
// One segment's part of a deletion over several segments; a deletion of one
// part keeps the single form with the storage elements on the deletion.
const QString kDeletedRangeTag = QStringLiteral("DeletedRange");
const QString kRestoreIndexAttribute = QStringLiteral("RestoreIndex");
const QString kRestoreCountAttribute = QStringLiteral("RestoreCount");
const QString kIndependentTag = QStringLiteral("IndependentStorageElement");
const QString kDependentTag = QStringLiteral("DependentStorageElement");
const QString kStorageTypeAttribute = QStringLiteral("StorageType");

const QString kExclusionTag = QStringLiteral("ExclusionTransaction");
const QString kRunTag = QStringLiteral("ExclusionRecoveryRecord");
const QString kActionAttribute = QStringLiteral("RecoveryAction");
const QString kBeginAttribute = QStringLiteral("RecoveryBeginIndex");
const QString kEndAttribute = QStringLiteral("RecoveryEndIndex");

const QString kOffsetTag = QStringLiteral("OffsetTransaction");
const QString kDependentOffsetAttribute = QStringLiteral("CurrentDependentDataOffset");
const QString kIndependentOffsetAttribute = QStringLiteral("CurrentIndependentDataOffset");

// The records hold their indices as qint32, so a larger number would turn negative in the casts
// that LoadDeletion and LoadExclusion make.
constexpr quint32 kLargestIndex = std::numeric_limits<qint32>::max();

// An unsigned decimal attribute, the default text when it is missing. False
// for text that is no such number or lies past the signed 32-bit indices.
bool ReadIndex(const QDomElement& element, const QString& name, const QString& missing, quint32& out)
{
    bool isNumber = false;
    out = (element.hasAttribute(name) ? element.attribute(name) : missing).toUInt(&isNumber);
    // "2147483647" passes and "2147483648" does not; "-1" already fails the unsigned conversion.
    // An attribute that is present but unreadable is refused rather than replaced by the default.
    return isNumber && out <= kLargestIndex;
}

// The qint64 parameter takes the whole quint32 range without a change of sign.
void WriteIndex(QDomElement& element, const QString& name, qint64 value)
{
    element.setAttribute(name, QString::number(value));
}

void SaveRange(QDomElement& element, quint32 restoreIndex, quint32 restoreCount)
{
    WriteIndex(element, kRestoreIndexAttribute, restoreIndex);
    WriteIndex(element, kRestoreCountAttribute, restoreCount);
}

void SaveExclusion(QDomElement& element, const ZDataSetExclusionRecord& exclusion)
{
    for (const ZExclusionRecord& run : exclusion.runs) {
        QDomElement runElement = AppendChildElement(element, kRunTag);
        runElement.setAttribute(kActionAttribute, QString::number(run.action));
        // A negative index would be written as its unsigned value, -1 as 4294967295, which
        // ReadIndex refuses on loading.
        WriteIndex(runElement, kBeginAttribute, static_cast<quint32>(run.firstIndex));
        WriteIndex(runElement, kEndAttribute, static_cast<quint32>(run.lastIndex));
    }
}

void SaveOffset(QDomElement& element, const ZDataSetOffsetRecord& offset)
{
    // The attribute name alone tells the side; no separate flag is saved, and LoadOffset gets the
    // side back from whichever name it finds.
    WriteDoubleAttribute(element, offset.dependent ? kDependentOffsetAttribute : kIndependentOffsetAttribute,
                         offset.offset);
}

// The runs of an exclusion; runs with another action or unusable indices are
// dropped, and a record without runs is still kept.
std::unique_ptr<ZDataSetExclusionRecord> LoadExclusion(const QDomElement& element)
{
    auto exclusion = std::make_unique<ZDataSetExclusionRecord>();
    for (QDomElement runElement = element.firstChildElement(kRunTag); !runElement.isNull();
         runElement = runElement.nextSiblingElement(kRunTag)) {
        const qint32 action = runElement.attribute(kActionAttribute, QStringLiteral("0")).toInt();
        quint32 begin = 0;
        quint32 end = 0;
        // Both ends are inclusive, so begin equal to end is a valid run of one point. A bad run is
        // skipped alone and the other runs of the record stay.
        if ((action != ZExclusionRecord::Excluded && action != ZExclusionRecord::Included) ||
            !ReadIndex(runElement, kBeginAttribute, QStringLiteral("0"), begin) ||
            !ReadIndex(runElement, kEndAttribute, QStringLiteral("0"), end) || end < begin)
            continue;
        exclusion->runs.append(
            ZExclusionRecord{action, static_cast<qint32>(begin), static_cast<qint32>(end)});
    }
    return exclusion;
}

std::unique_ptr<ZDataSetOffsetRecord> LoadOffset(const QDomElement& element)
{
    double offset = 0.0;
    // The dependent attribute is looked for first and wins if both are present. With neither, the
    // null result drops the whole record.
    if (element.hasAttribute(kDependentOffsetAttribute)) {
        ReadDoubleAttribute(element, kDependentOffsetAttribute, offset);
        return std::make_unique<ZDataSetOffsetRecord>(true, offset);
    }
    if (element.hasAttribute(kIndependentOffsetAttribute)) {
        ReadDoubleAttribute(element, kIndependentOffsetAttribute, offset);
        return std::make_unique<ZDataSetOffsetRecord>(false, offset);
    }
    return nullptr;
}
// One segment's part of a deletion: the range and both kept storages. False
// when a storage element is missing or its copy cannot be had back.
bool LoadDeletedRange(const QDomElement& element, quint32 restoreIndex, quint32 restoreCount,
                      ZDataSetDeletedRange& range)
{
    const QDomElement independent = element.firstChildElement(kIndependentTag);
    const QDomElement dependent = element.firstChildElement(kDependentTag);
    // Both descriptors must be there even if nothing was kept of a side; that case is saved as an
    // element with kind -1, not left out.
    if (independent.isNull() || dependent.isNull())
        return false;
    range.restoreIndex = restoreIndex;
    range.restoreCount = restoreCount;
    // The range's count goes along so that a stored block of another length is refused.
    return ZDataSet::LoadStorageDescriptor(independent, restoreCount, range.independentCopy) &&
           ZDataSet::LoadStorageDescriptor(dependent, restoreCount, range.dependentCopy);
}

bool ReadRange(const QDomElement& element, quint32& restoreIndex, quint32& restoreCount)
{
    // A missing index counts as 0 and a missing count as 1, so an element with neither attribute
    // means the single point at index 0.
    return ReadIndex(element, kRestoreIndexAttribute, QStringLiteral("0"), restoreIndex) &&
           ReadIndex(element, kRestoreCountAttribute, QStringLiteral("1"), restoreCount);
}

// A deletion in the single form (the storage elements on the deletion) or
// with one "DeletedRange" per segment; null when it cannot be undone as
// saved.
std::unique_ptr<ZDataSetDeletionRecord> LoadDeletion(const QDomElement& element)
{
    auto deletion = std::make_unique<ZDataSetDeletionRecord>();
    quint32 restoreIndex = 0;
    quint32 restoreCount = 0;
    if (!ReadRange(element, restoreIndex, restoreCount))
        return nullptr;
    // The block's own numbers are stored now, because the loop over the ranges reuses both
    // variables.
    deletion->restoreIndex = static_cast<qint32>(restoreIndex);
    deletion->restoreCount = static_cast<qint32>(restoreCount);
    QDomElement rangeElement = element.firstChildElement(kDeletedRangeTag);
    // Without range elements the deletion is its own only range: it lends its index and count, and
    // its storage elements are direct children.
    if (rangeElement.isNull()) {
        deletion->ranges.emplace_back();
        // The load runs before the move, so the reference into the ranges is still valid while it
        // is filled. The move is explicit because a conditional expression does not move a local
        // by itself.
        return LoadDeletedRange(element, restoreIndex, restoreCount, deletion->ranges.back()) ? std::move(deletion)
                                                                                             : nullptr;
    }
    // One unreadable range gives up the whole deletion, since the remaining ranges would no longer
    // cover the block that was removed.
    for (; !rangeElement.isNull(); rangeElement = rangeElement.nextSiblingElement(kDeletedRangeTag)) {
        deletion->ranges.emplace_back();
        if (!ReadRange(rangeElement, restoreIndex, restoreCount) ||
            !LoadDeletedRange(rangeElement, restoreIndex, restoreCount, deletion->ranges.back()))
            return nullptr;
    }
    return deletion;
}

// The record's payload by type; null for a record to skip.
std::unique_ptr<ZDataSetTransactionPayload> LoadPayload(qint32 type, const QDomElement& record)
{
    // Only the child that fits the type is looked at. A missing child gives null, while an
    // exclusion element that is present gives a payload even if no run in it was usable.
    switch (type) {
    case ZDataSetTransaction::Deletion: {
        const QDomElement element = record.firstChildElement(kDeletionTag);
        return element.isNull() ? nullptr : LoadDeletion(element);
    }
    case ZDataSetTransaction::Exclusion: {
        const QDomElement element = record.firstChildElement(kExclusionTag);
        return element.isNull() ? nullptr : LoadExclusion(element);
    }
    case ZDataSetTransaction::Offset: {
        const QDomElement element = record.firstChildElement(kOffsetTag);
        return element.isNull() ? nullptr : LoadOffset(element);
    }
    default:
        return nullptr;
    }
}
}  // namespace

void ZDataSet::SaveStorageDescriptor(QDomElement& element, const ZDataSetStorageCopy& copy)
{
    // The kind is written in every case, as LoadStorageDescriptor chooses the cache class by it
    // before it reads anything else.
    element.setAttribute(kStorageTypeAttribute, QString::number(copy.kind));
    switch (copy.kind) {
    case ZDataSetStorageCopy::StoredValues:
    case ZDataSetStorageCopy::IntervalClone:
    // Saved like the numbers, so that a deleted text block can be had back
    // after a reload.
    case ZDataSetStorageCopy::StoredTexts:
        // The storage writes itself into the same element that carries the kind, not into a child
        // of it.
        if (copy.storage)
            copy.storage->SaveToXml(element);
        break;
    case ZDataSetStorageCopy::IndexCount:
        // For a row-number storage the count is all there is to save; no values are written.
        WriteIndex(element, kCountAttribute, copy.count);
        break;
    default:
        break;
    }
}

bool ZDataSet::LoadStorageDescriptor(const QDomElement& element, quint32 expectedCount, ZDataSetStorageCopy& copy)
{
    // Starting from a fresh copy means that an early return leaves kind NothingKept and no storage
    // from an earlier use.
    copy = ZDataSetStorageCopy();
    const qint32 kind = element.attribute(kStorageTypeAttribute, QStringLiteral("-1")).toInt();
    switch (kind) {
    case ZDataSetStorageCopy::StoredValues:
        copy.storage = std::make_unique<ZDataCache>();
        break;
    case ZDataSetStorageCopy::StoredTexts:
        copy.storage = std::make_unique<ZStringCache>();
        break;
    case ZDataSetStorageCopy::IntervalClone:
        copy.storage = std::make_unique<ZIntervalCache>();
        break;
    case ZDataSetStorageCopy::IndexCount:
        copy.kind = kind;
        // This count is not compared with expectedCount: it is the size of the whole storage
        // before the deletion, not of the removed block.
        return ReadIndex(element, kCountAttribute, QStringLiteral("0"), copy.count);
    default:
        // A missing kind or one not listed above is accepted as NothingKept, so the deletion
        // record itself is still loaded.
        return true;
    }
    copy.kind = kind;
    // For a range of 5 points a number or text cache must come back with exactly 5 entries; with 4
    // the result is false and LoadDeletion drops the record.
    if (!copy.storage->LoadFromXml(element))
        return false;
    // A whole interval storage was kept; the stored kinds hold the block.
    return kind == ZDataSetStorageCopy::IntervalClone || copy.storage->GetCount() == expectedCount;
}

namespace {

void SaveTransactionRecord(QDomElement& element, const ZDataSetTransaction& transaction)
{
    QDomElement record = AppendChildElement(element, kRecordTag);
    record.setAttribute(kTypeAttribute, QString::number(transaction.GetType()));
    record.setAttribute(kIdAttribute, transaction.GetID().toString());
    if (const ZDataSetDeletionRecord* deletion = transaction.GetDeletion()) {
        QDomElement deletionElement = AppendChildElement(record, kDeletionTag);
        SaveRange(deletionElement, static_cast<quint32>(deletion->restoreIndex),
                  static_cast<quint32>(deletion->restoreCount));
        // With no ranges at all, neither form's storage elements are written, and LoadDeletion
        // then turns the record down.
        const bool single = deletion->ranges.size() == 1;
        for (const ZDataSetDeletedRange& range : deletion->ranges) {
            // A QDomElement is a handle to a shared node, so in the single form the descriptors
            // appended through this copy land on the deletion element itself.
            QDomElement rangeElement = single ? deletionElement : AppendChildElement(deletionElement, kDeletedRangeTag);
            if (!single)
                SaveRange(rangeElement, range.restoreIndex, range.restoreCount);
            QDomElement independent = AppendChildElement(rangeElement, kIndependentTag);
            ZDataSet::SaveStorageDescriptor(independent, range.independentCopy);
            QDomElement dependent = AppendChildElement(rangeElement, kDependentTag);
            ZDataSet::SaveStorageDescriptor(dependent, range.dependentCopy);
        }
    } else if (const ZDataSetExclusionRecord* exclusion = transaction.GetExclusion()) {
        QDomElement exclusionElement = AppendChildElement(record, kExclusionTag);
        SaveExclusion(exclusionElement, *exclusion);
    } else if (const ZDataSetOffsetRecord* offset = transaction.GetOffset()) {
        QDomElement offsetElement = AppendChildElement(record, kOffsetTag);
        SaveOffset(offsetElement, *offset);
    }
}

}  // namespace

void ZDataSet::SaveTransactions(QDomElement& element, const ZDataSetTransactions* held) const
{
    // Held records are older than those in m_transactions, so writing them first keeps the file
    // oldest first, the same order in which ApplyTransactions joins the two lists.
    if (held != nullptr) {
        for (const auto& transaction : held->GetTransactions())
            SaveTransactionRecord(element, *transaction);
    }
    for (const auto& transaction : m_transactions)
        SaveTransactionRecord(element, *transaction);
}

void ZDataSet::LoadTransactions(const QDomElement& element)
{
    for (QDomElement record = element.firstChildElement(kRecordTag); !record.isNull();
         record = record.nextSiblingElement(kRecordTag)) {
        const qint32 type = record.attribute(kTypeAttribute).toInt();
        // The saved id is kept instead of a new one, so that a handle noted before the save still
        // finds its record.
        const QUuid id(record.attribute(kIdAttribute));
        // A record that cannot be undone as saved is dropped, as an unknown
        // one is: an undo by its id then finds nothing.
        std::unique_ptr<ZDataSetTransactionPayload> payload = LoadPayload(type, record);
        if (!payload)
            continue;
        // The payload is parsed before the lock is taken, so the lock covers just the append, once
        // per record. Loaded records go behind those already in the list.
        ZDataSetWriteLocker locker(m_lock);
        m_transactions.push_back(std::make_unique<ZDataSetTransaction>(type, id, std::move(payload)));
    }
}
