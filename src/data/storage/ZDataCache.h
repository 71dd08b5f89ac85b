#pragma once

#include <atomic>

#include "data/storage/ZStorageCacheBase.h"

// The storage of recorded and entered numbers. Its file is an array of 12-byte
// value records (attribute word, then the double as stored, little-endian), read
// and written in place through the mapping; record i starts at byte 12 × i.
//
// On top of the interface it keeps a committed count (values without the
// pending bit), an additive data offset applied to every number read out (the
// file keeps the numbers as stored), and a sort order computed on the first
// search after a change, so that searches on monotonic data (time columns) are
// binary searches.
class ZDataCache : public ZStorageCacheBase {
public:
    explicit ZDataCache(int keepTrailingEmpty);
    // Element size 0 until LoadFromXml.
    ZDataCache();

    // The base's attributes and "DataOffsetValue".
    void SaveToXml(QDomElement& element) const override;
    // The committed count is that of the loaded records without the pending
    // bit, so it never exceeds the count.
    bool LoadFromXml(const QDomElement& element) override;

    int GetStorageType() const override;
    bool IsImplicit() const override;
    bool IsTextStorage() const override;
    bool HasFixedInterval() const override;
    double GetInterval() const override;
    bool IsAscending() const override;

    void CommitPending(unsigned& first, unsigned& last) override;
    void RemovePending(unsigned& first, unsigned& last) override;

    // The same records and count; the clone's offset, epsilon and file flags
    // are its own defaults.
    std::unique_ptr<IDataStorage> Clone() const override;
    void Clear() override;
    void SetCount(unsigned count) override;
    unsigned GetCount() const override;
    unsigned GetCommittedCount() const override;

    ZDataResultCode GetStringValue(unsigned index, ZStringDataValue& out) const override;
    ZDataResultCode GetValue(unsigned index, ZDataValue& out) const override;
    ZDataResultCode GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const override;
    ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override;

    unsigned FindString(const ZStringDataValue& value) const override;
    // Imaginary values take part as NaN and never match.
    unsigned FindValue(const ZDataValue& value) const override;
    unsigned FindStringUnbounded(const ZStringDataValue& value) const override;
    unsigned FindValueUnbounded(const ZDataValue& value) const override;
    // NoIndex unless the values are ascending.
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    // Unordered or descending values answer NoIndex and leave found alone.
    unsigned BinarySearch(const ZDataValue& value, bool& found) const override;

    // Texts are read as numbers.
    ZDataResultCode AppendString(const ZStringDataValue& value) override;
    ZDataResultCode AppendValue(const ZDataValue& value) override;
    ZDataResultCode AppendStrings(const QVector<ZStringDataValue>& values) override;
    ZDataResultCode AppendValues(const QVector<ZDataValue>& values) override;
    // The pointers decide how many doubles are appended: those at first,
    // first + stride, ... below last, each a number carrying attributes. A
    // stride below 1 over a non-empty range is InvalidOperation.
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override;

    ZDataResultCode InsertString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode InsertValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode InsertStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode InsertValues(unsigned index, const QVector<ZDataValue>& values) override;
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) override;

    ZDataResultCode SetString(unsigned index, const ZStringDataValue& value) override;
    // Writes the value as given (no offset is taken off); overwriting a
    // number with an empty value trims trailing empty values.
    ZDataResultCode SetValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode SetStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    // Pads with empty values when index lies beyond the count.
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) override;

    void SetDataOffset(double offset) override;
    bool SupportsDataOffset() const override;
    double GetDataOffset() const override;

    ZDataResultCode RemoveValue(unsigned index) override;
    ZDataResultCode RemoveRange(unsigned first, unsigned last) override;
    ZDataResultCode Reserved() override;

    ZDataResultCode ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    ZDataResultCode IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    bool HasExcludedValues() const override;
    bool HasExcludedInRange(unsigned first, unsigned last) const override;
    bool HasIncludedInRange(unsigned first, unsigned last) const override;

    bool CloseFile(bool remove) override;
    std::unique_ptr<ZStorageCacheBase> CreateEmpty() const override;
    // Removes empty values at the end, unless the keep flag is set.
    void TrimTrailingEmptyValues() override;

    // For block writes straight into the mapping: the storage takes the first
    // n records (cut to what the mapping holds) as its values and recounts.
    void ResetCountsToPrefix(unsigned n);
    // For block writes straight into the mapping: counts the whole records
    // written from the write position up to to (cut to the mapping), which
    // must be where from points.
    void CountWrittenRange(const uchar* from, const uchar* to);

private:
    enum class SortState { Unclassified = 0, Unordered = 1, Ascending = 2, Descending = 3 };

    uchar* RecordAt(unsigned index) const;
    // The record with the data offset added.
    ZDataValue ValueAt(unsigned index) const;
    // The record's number as stored, NaN for an imaginary value.
    double StoredNumberAt(unsigned index) const;
    quint32 AttributesAt(unsigned index) const;
    void SetAttributesAt(unsigned index, quint32 attributes);

    SortState ClassifiedSortState() const;
    // Lower bound of value on ascending records: found, or the insertion point.
    unsigned SearchAscending(double value, bool& found) const;
    // Inserts n values at index, padding with empty values beyond the end.
    ZDataResultCode InsertRecords(unsigned index, const ZDataValue* values, qint64 n);
    ZDataResultCode Exclusion(unsigned first, unsigned count, bool exclude, QVector<ZExclusionRecord>& changes);
    // Writes values at the write position and counts them.
    void WriteAtEnd(const ZDataValue* values, qint64 n);
    void WriteEmptyUpTo(unsigned index);
    // Moves the records from index on by shift records (up or down).
    void MoveTail(unsigned index, qint64 shift);
    unsigned CountCommitted(unsigned first, unsigned end) const;
    // Keeps the committed count when a record's attributes change.
    void CountOverwrite(quint32 before, quint32 after);
    void ValuesChanged();
    // After records were appended from index first on: keeps a known order
    // by checking only the new records, so searches stay logarithmic while
    // a run grows instead of reclassifying the whole cache on every query.
    void ExtendSortState(unsigned first);

    double m_dataOffset = 0.0;
    // Classified lazily by const searches, which readers run side by side.
    mutable std::atomic<SortState> m_sortState{SortState::Unclassified};
    bool m_trimming = false;
    unsigned m_committedCount = 0;
};
