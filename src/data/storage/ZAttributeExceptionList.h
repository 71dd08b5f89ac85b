#pragma once

#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include "core/support/ISavable.h"
#include "data/storage/IDataStorage.h"

class ZDataValue;

// One index of a rule-based storage whose attribute word differs from the
// rule's plain values.
struct AttributeExceptionRecord {
    quint32 index = 0;
    // The flag bits; operations that take words from values strip the kind.
    quint32 attributes = 0;

    friend bool operator==(const AttributeExceptionRecord&, const AttributeExceptionRecord&) = default;
};

// The attribute flags (pending, excluded, ...) of the few indices of a
// rule-based storage that carry any. The storage computes its values and
// merges these flags in; an index without a record has no flags.
//
// Records ascend strictly by index. The list is sized by the exceptional
// indices, not by the values: lookups bisect, block operations walk the
// records once. All ranges include both ends.
class ZAttributeExceptionList : public ISavable {
public:
    // What index answers stand for when there is none: the storages' own.
    static constexpr unsigned NoIndex = IDataStorage::NoIndex;
    // Every recorded index lies below the storages' element cap, so that
    // shifts never wrap and every index fits the signed fields reporting it.
    static constexpr quint64 IndexCap = IDataStorage::MaxElementCount;

    ZAttributeExceptionList() = default;

    // One "AttributeExceptionRecord" child per record, in order, with
    // "AttributeExceptionIndex" and "AttributeExceptionAttributes" (unsigned
    // decimal). An empty list writes nothing.
    void SaveToXml(QDomElement& element) const override;
    // Reads the first "AttributeExceptionRecord" child and every following
    // sibling element as a record (0 for a missing or unreadable number) and
    // adds them to those held. When an index is read more than once the last
    // record read for it wins, so the list keeps one record per index. A
    // record whose index is not below IndexCap is refused and logged; the
    // answer is then false, and the other records are kept.
    bool LoadFromXml(const QDomElement& element) override;

    void Clear();

    bool IsEmpty() const { return m_records.isEmpty(); }
    const QVector<AttributeExceptionRecord>& GetRecords() const { return m_records; }
    // The smallest and largest recorded index, -1 when the list is empty.
    qint32 GetFirstIndex() const;
    qint32 GetLastIndex() const;
    // Records whose word carries the pending bit.
    int GetPendingCount() const { return m_pendingCount; }

    // ORs the recorded flags of index into value's attribute word.
    void MergeAttributesAtIndex(unsigned index, ZDataValue& value) const;
    // The same for values[i] at index start + i; never writes outside values.
    void MergeAttributesIntoValues(unsigned start, QVector<ZDataValue>& values) const;

    // Records the flags of the value (its word without the kind); a value
    // without flags drops the index's record.
    void SetAttributesAtIndex(unsigned index, const ZDataValue& value);
    // The same for values[i] at index start + i.
    void SetAttributesFromValues(unsigned start, const QVector<ZDataValue>& values);
    // Every index of first..last gets the word unchanged; word 0 drops them.
    void SetAttributesForRange(unsigned first, unsigned last, quint32 word);

    // Adds delta to the index of every record at or after from. The records
    // stay in ascending order: moving up drops the records that would reach
    // IndexCap (logged); moving down drops the records on the delta indices
    // before from, which the move covers, and those that would fall below 0.
    void ShiftIndices(unsigned from, int delta);
    // Drops the records of first..last and closes the gap; nothing when
    // last < first.
    void RemoveRange(unsigned first, unsigned last);
    // Drops the records whose word is 0.
    void RemoveEmptyRecords();
    // Commits the first run of pending records: first is the index of the
    // first record with the pending bit, last that of the last record of the
    // unbroken sequence of pending records after it (gaps between indices do
    // not end it). Their bits are cleared and records left empty dropped.
    // NoIndex twice when no record is pending.
    void TakePendingRange(unsigned& first, unsigned& last);

    // Sets the excluded bit on every index of first..last, creating records
    // where needed, and appends {Excluded, begin, end} for every maximal run
    // of indices that were not excluded before. Nothing when last < first or
    // either is NoIndex.
    void ExcludeRange(unsigned first, unsigned last, QVector<ZExclusionRecord>& changes);
    // Clears the excluded bit in the records of first..last, appends
    // {Included, begin, end} for every maximal run of consecutive indices
    // whose records carried it (an index without a record ends a run), then
    // drops records left empty.
    void IncludeRange(unsigned first, unsigned last, QVector<ZExclusionRecord>& changes);

    bool HasExcludedInRange(unsigned first, unsigned last) const;
    // True when some index of first..last has no record or one without the
    // excluded bit.
    bool HasIncludedInRange(unsigned first, unsigned last) const;

private:
    using Records = QVector<AttributeExceptionRecord>;

    // Position of the first record whose index is not below index.
    int LowerBound(quint64 index) const;
    bool Overlaps(unsigned first, unsigned last) const;
    // Replaces the records of first..last by count new records that fill
    // writes in ascending order from the iterator it is given.
    template <typename Fill>
    void ReplaceRange(unsigned first, unsigned last, int count, Fill&& fill);
    void RecountPending();
    // Records ascend strictly and lie below IndexCap; checked in debug builds.
    void CheckOrder() const;

    Records m_records;
    int m_pendingCount = 0;
};
