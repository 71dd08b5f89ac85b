#pragma once

#include "data/storage/ZStorageCacheBase.h"

#include <atomic>

namespace ZData {
class IDataRead;
}

// The output of a bundle input: one row per aligned row of the bundle, each
// either a value of its own or a reference to a sample of the input's column
// (a record with the Reference bit whose number is the sample's index). Rows
// are stored as raw 12-byte value records in the mapped file; references are
// resolved on every read through the reference source, so an aligned view of
// a long column costs no copy of its samples and a changed sample shows at
// once. The output is derived data: it is never saved with a workbook.
//
// A block whose rows are one run of references (each to the column index
// after the previous row's) is read as that range of the column, straight
// into the block; the output remembers how far its first rows are such a
// run, so that reading them again does not check them again.
//
// Only the operations an output needs work; every other write or search of
// the storage interface answers InvalidOperation (searches NoIndex).
class ZReferenceCache : public ZStorageCacheBase {
public:
    // The reader references point into (the input's upstream; not owned,
    // may be null). Keep flag clear, no file until the first append.
    explicit ZReferenceCache(ZData::IDataRead* referenceSource);
    ~ZReferenceCache() override;

    // The owning input changes it when its upstream changes.
    void SetReferenceSource(ZData::IDataRead* referenceSource) { m_referenceSource = referenceSource; }
    ZData::IDataRead* GetReferenceSource() const { return m_referenceSource; }

    // Nothing is written; nothing is read (true).
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

    int GetStorageType() const override;
    bool IsImplicit() const override;
    bool IsTextStorage() const override;
    bool HasFixedInterval() const override;
    double GetInterval() const override;
    bool IsAscending() const override;

    // Pending rows are the column's business: both do nothing and leave the
    // out values alone.
    void CommitPending(unsigned& first, unsigned& last) override;
    void RemovePending(unsigned& first, unsigned& last) override;

    // References cannot be copied apart from their input: null.
    std::unique_ptr<IDataStorage> Clone() const override;
    void SetCount(unsigned count) override;
    unsigned GetCount() const override;
    // 0 without a reference source or without a data set behind it; the
    // count unless that data set is live; else the rows before the first one
    // whose resolved value is pending.
    unsigned GetCommittedCount() const override;

    // The texts of a text column's output: a reference row as the column's
    // text read gives it (UnitializedStorage without a reference source); a
    // value row as the text of its number, empty for an empty row.
    ZDataResultCode GetStringValue(unsigned index, ZStringDataValue& out) const override;
    // A value row as stored; a reference row as the column gives it
    // (UnitializedStorage without a reference source).
    ZDataResultCode GetValue(unsigned index, ZDataValue& out) const override;
    // The block's texts as GetStringValue gives them, the references
    // resolved in one text read of the column and dropped or emptied as
    // GetValues does; references out of order are read one by one.
    ZDataResultCode GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const override;
    // The block with its references resolved in one block read of the
    // column. References the column no longer has are dropped from the end
    // of the block and emptied inside it; count follows. References out of
    // order (the last one below the first) leave the block as stored.
    // UnitializedStorage when there are references but no reference source;
    // a failing column read is answered with the rows as stored.
    ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override;

    unsigned FindString(const ZStringDataValue& value) const override;
    unsigned FindValue(const ZDataValue& value) const override;
    unsigned FindStringUnbounded(const ZStringDataValue& value) const override;
    unsigned FindValueUnbounded(const ZDataValue& value) const override;
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    // NoIndex with found false.
    unsigned BinarySearch(const ZDataValue& value, bool& found) const override;

    ZDataResultCode AppendString(const ZStringDataValue& value) override;
    // The record as given, value or reference.
    ZDataResultCode AppendValue(const ZDataValue& value) override;
    ZDataResultCode AppendStrings(const QVector<ZStringDataValue>& values) override;
    // All or nothing: FileSystemError writes none of them.
    ZDataResultCode AppendValues(const QVector<ZDataValue>& values) override;
    // AppendValues of n records in a row.
    ZDataResultCode AppendRows(const ZDataValue* rows, qint64 n);
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override;

    ZDataResultCode InsertString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode InsertValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode InsertStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode InsertValues(unsigned index, const QVector<ZDataValue>& values) override;
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) override;

    ZDataResultCode SetString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode SetValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode SetStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) override;

    // No offset: the column's values carry their own.
    void SetDataOffset(double offset) override;
    bool SupportsDataOffset() const override;
    double GetDataOffset() const override;

    ZDataResultCode RemoveValue(unsigned index) override;
    // Later rows move down; InvalidIndex when last < first or first is
    // outside, last cut to the end.
    ZDataResultCode RemoveRange(unsigned first, unsigned last) override;
    ZDataResultCode Reserved() override;

    ZDataResultCode ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    ZDataResultCode IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    bool HasExcludedValues() const override;
    bool HasExcludedInRange(unsigned first, unsigned last) const override;
    bool HasIncludedInRange(unsigned first, unsigned last) const override;

    // A new empty output over the same reference source.
    std::unique_ptr<ZStorageCacheBase> CreateEmpty() const override;
    // Empty rows are aligned rows too: nothing is trimmed.
    void TrimTrailingEmptyValues() override;
    // Both forget the leading run of references with the rows.
    void Clear() override;
    bool CloseFile(bool remove) override;

    // ---- For the owning input ----
    // Whether every row of first .. first + count - 1 (count cut to what
    // exists) is empty once resolved as GetValues resolves it; count becomes
    // the number of rows GetValues gave. InvalidIndex when first is outside,
    // and GetValues's failures, leave allEmpty unwritten.
    ZDataResultCode IsBlockEmpty(unsigned first, unsigned& count, bool& allEmpty) const;
    // The highest row that refers to the column index (within the storage's
    // epsilon); -1 when no row does.
    int FindLastReferenceTo(const ZDataValue& columnIndex) const;
    // The column index of the first reference met walking from row forward
    // to the last row, or backward to row 0 (from the last row when row is
    // past the end); -1 when the walk meets none, or when row is past the end
    // going forward.
    int GetNearestReference(unsigned row, bool forward) const;

private:
    ZDataValue RowAt(unsigned row) const;
    // The mapped records from the row on.
    const uchar* StoredRows(unsigned first) const;
    // Whether rows first .. first + count - 1 refer to the column indices
    // firstColumnIndex on, one after the other: known from the leading run,
    // or checked now and then added to it.
    bool IsReferenceRun(unsigned first, unsigned count, unsigned firstColumnIndex) const;
    // The rows from this one on are no longer known to continue the run.
    void CutLeadingRun(unsigned rows);

    ZData::IDataRead* m_referenceSource;
    // Rows 0 .. n - 1 that block reads found to be one run of references,
    // row r to column index base + r, as base << 32 | n. Readers sharing the
    // output extend it; whatever changes a stored row (a removal, a clear, a
    // close; appends change none) cuts it to the rows before that one, under
    // the owner's exclusive lock.
    mutable std::atomic<quint64> m_leadingRun{0};
};
