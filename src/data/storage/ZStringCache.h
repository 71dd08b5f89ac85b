#pragma once

#include <QtCore/QList>

#include "core/text/NumberTextSymbols.h"
#include "data/storage/ZStorageCacheBase.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

// The storage of a column of texts. The values in memory are the truth; the
// mapped file is a write-through copy that every change rewrites from the
// first value it touched, so the file and the saved count are always ready to
// go with the workbook while an append writes only its own records. Loading
// reads the values back from the file once. Each text is read as a number
// once, when it changes, so that reads of a keyed-in column of numbers cost
// what a column of numbers costs; after the process's number texts changed
// (a language change) reads parse the texts again, as they are.
//
// File format: the values in index order, each as a record of its attribute
// word (u32), its byte count L = 2 × UTF-16 code units (i32) and the L bytes of
// code units, all little-endian, back to back from byte 0, no header.
//
// A change that needs a larger file first makes the file large enough; when it
// cannot grow, the change is refused with FileSystemError and neither the
// values nor the file change.
class ZStringCache : public ZStorageCacheBase {
public:
    explicit ZStringCache(int keepTrailingEmpty);
    ZStringCache();

    // Saves the base's attributes only. Loading reads the records the count names. A record whose byte count is
    // negative, odd or reaches past the mapped file ends the reading: the
    // count is cut there and the cut is logged.
    bool LoadFromXml(const QDomElement& element) override;

    int GetStorageType() const override;
    bool IsImplicit() const override;
    bool IsTextStorage() const override;
    bool HasFixedInterval() const override;
    double GetInterval() const override;
    bool IsAscending() const override;

    // Texts are never pending: both do nothing and leave first and last alone.
    void CommitPending(unsigned& first, unsigned& last) override;
    void RemovePending(unsigned& first, unsigned& last) override;

    // Null when the clone's file cannot be made large enough.
    std::unique_ptr<IDataStorage> Clone() const override;
    // Empties the values; the file is not rewritten.
    void Clear() override;
    void SetCount(unsigned count) override;
    unsigned GetCount() const override;
    unsigned GetCommittedCount() const override;

    ZDataResultCode GetStringValue(unsigned index, ZStringDataValue& out) const override;
    // The text read as a number; out stays as it was for an index outside.
    ZDataResultCode GetValue(unsigned index, ZDataValue& out) const override;
    ZDataResultCode GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const override;
    ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override;

    // The first index whose text is exactly equal (case-sensitive; the
    // attributes are not compared).
    unsigned FindString(const ZStringDataValue& value) const override;
    unsigned FindValue(const ZDataValue& value) const override;
    unsigned FindStringUnbounded(const ZStringDataValue& value) const override;
    unsigned FindValueUnbounded(const ZDataValue& value) const override;
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    unsigned BinarySearch(const ZDataValue& value, bool& found) const override;

    // Numbers are stored as their text.
    ZDataResultCode AppendString(const ZStringDataValue& value) override;
    ZDataResultCode AppendValue(const ZDataValue& value) override;
    ZDataResultCode AppendStrings(const QVector<ZStringDataValue>& values) override;
    ZDataResultCode AppendValues(const QVector<ZDataValue>& values) override;
    // The doubles at first, first + stride, ... below last, as texts with
    // attributes OR-ed into their attribute words. A stride below 1 over a
    // non-empty range is InvalidOperation.
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override;

    ZDataResultCode InsertString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode InsertValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode InsertStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode InsertValues(unsigned index, const QVector<ZDataValue>& values) override;
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) override;

    // Replacing a text by an empty value trims trailing empty values.
    ZDataResultCode SetString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode SetValue(unsigned index, const ZDataValue& value) override;
    // Overwrites from index and appends the rest, padding with empty values
    // when index lies beyond the values; then trims.
    ZDataResultCode SetStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& values) override;

    void SetDataOffset(double offset) override;
    bool SupportsDataOffset() const override;
    double GetDataOffset() const override;

    // An index beyond the values changes nothing and answers NoError.
    ZDataResultCode RemoveValue(unsigned index) override;
    ZDataResultCode RemoveRange(unsigned first, unsigned last) override;
    ZDataResultCode Reserved() override;

    // A first index beyond the values changes nothing and answers NoError.
    ZDataResultCode ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    ZDataResultCode IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    bool HasExcludedValues() const override;
    bool HasExcludedInRange(unsigned first, unsigned last) const override;
    bool HasIncludedInRange(unsigned first, unsigned last) const override;

    bool HasFixedElementSize() const override;
    // The bytes of the records, as last written.
    quint64 StoredFileBytes() const override;
    std::unique_ptr<ZStorageCacheBase> CreateEmpty() const override;
    void TrimTrailingEmptyValues() override;

    // Writes every value to the file from its first byte; false when the file
    // cannot grow, and the file then keeps its previous contents.
    bool SyncToFile();

private:
    // Makes the file hold totalBytes of records; FileSystemError when it
    // cannot grow.
    ZDataResultCode MakeRoomFor(quint64 totalBytes);
    // Inserts n values at index, padding with empty values up to index.
    ZDataResultCode InsertTexts(unsigned index, const ZStringDataValue* values, qint64 n);
    // Overwrites from index, padding up to index and appending the rest.
    ZDataResultCode OverwriteTexts(unsigned index, const ZStringDataValue* values, qint64 n);
    ZDataResultCode Exclusion(unsigned first, unsigned count, bool exclude, QVector<ZExclusionRecord>& changes);
    void PadTo(unsigned index);
    // Trims, takes the count from the values and rewrites the file from the
    // first value that changed; the values before it must be as last written.
    void Changed(bool trim, unsigned firstChanged);
    // Writes the records of the values from first on behind those before it,
    // which the file already holds; false when the file cannot grow.
    bool WriteFrom(unsigned first);
    // Record bytes of the values first..end-1.
    quint64 BytesOf(unsigned first, unsigned end) const;

    static QVector<ZStringDataValue> AsTexts(const QVector<ZDataValue>& values);
    static quint64 RecordBytes(const ZStringDataValue& value);
    // Reads the texts from first on as numbers again, into m_numbers.
    void ParseFrom(unsigned first);
    // Whether m_numbers were read with the process's current number texts.
    bool NumbersAreCurrent() const;

    QList<ZStringDataValue> m_values;
    // m_values read as numbers, index for index, with m_parsedWith.
    QVector<ZDataValue> m_numbers;
    NumberTextSymbols m_parsedWith;
    // The file holds the records of the first m_fileValueCount values in
    // m_fileBytes bytes from its start, as last written.
    quint64 m_fileBytes = 0;
    unsigned m_fileValueCount = 0;
    bool m_trimming = false;
};
