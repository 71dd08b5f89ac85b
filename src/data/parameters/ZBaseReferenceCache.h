#pragma once

#include <QtCore/QUuid>

#include "data/storage/ZDataCache.h"

class QDomElement;

// A storage whose elements refer to run or trial rows instead of holding
// values: a 12-byte element marked 0x200 names a row by its number (0x1000 in
// addition: a trial by trial number), and reading it gives the referenced
// value of that row at the time of reading. The references live in a numeric
// cache file; appends, inserts, block sets and removals store them as given,
// while single writes and text writes go through to the referenced row.
//
// The two kinds share storage type 8. A run cache marks its saved element
// with "RunDataReference" "TRUE"; CreateForElement makes the kind an element
// names, so older files (without the mark) keep loading as parameter caches.
class ZBaseReferenceCache : public ZDataCache {
public:
    // The parameter or measurement the references resolve through.
    virtual QUuid GetReferencedID() const = 0;
    // Single-value reads give the stored element itself.
    virtual bool ReadsStoredReferences() const = 0;
    virtual bool IsRunDataReference() const = 0;
    // Resolution of one reference; results as the storage operations answer.
    virtual ZDataResultCode GetValueForNumber(int number, ZDataValue& out) const = 0;
    virtual ZDataResultCode GetTextForNumber(int number, ZStringDataValue& out) const = 0;
    virtual ZDataResultCode GetValueForTrial(int trialNumber, ZDataValue& out) const = 0;
    virtual ZDataResultCode GetTextForTrial(int trialNumber, ZStringDataValue& out) const = 0;
    virtual ZDataResultCode SetValueForNumber(int number, const ZDataValue& value) = 0;
    virtual ZDataResultCode SetTextForNumber(int number, const ZStringDataValue& text) = 0;
    virtual ZDataResultCode SetValueForTrial(int trialNumber, const ZDataValue& value) = 0;
    virtual ZDataResultCode SetTextForTrial(int trialNumber, const ZStringDataValue& text) = 0;

    // The empty cache of the kind a saved type-8 element names.
    static std::unique_ptr<ZBaseReferenceCache> CreateForElement(const QDomElement& element);

    // The number an element refers to: 0 for an imaginary element, else its
    // value truncated towards zero (0 when that is not a finite int).
    static int ReferencedNumber(const ZDataValue& element);

    // The data cache's load without its "DataOffsetValue": an offset would
    // shift every stored reference, and the save writes none.
    bool LoadFromXml(const QDomElement& element) override;

    int GetStorageType() const override;
    // References cannot be copied: null.
    std::unique_ptr<IDataStorage> Clone() const override;
    void SetCount(unsigned count) override;
    void TrimTrailingEmptyValues() override;
    void SetDataOffset(double offset) override;
    bool SupportsDataOffset() const override;
    double GetDataOffset() const override;

    // Resolved reads.
    ZDataResultCode GetValue(unsigned index, ZDataValue& out) const override;
    ZDataResultCode GetStringValue(unsigned index, ZStringDataValue& out) const override;
    // n is cut to the elements left; an element without the reference mark
    // ends the block with ValueNotFound; a trial reference never ends it;
    // a run-kind reference that is not a number reads as empty. The result
    // is that of the last element handled. Always resolves.
    ZDataResultCode GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& out) const override;
    // The output is made at least count long before anything is written.
    ZDataResultCode GetStringValues(unsigned first, unsigned& count, QVector<ZStringDataValue>& out) const override;

    // Not offered: NoIndex (BinarySearch with found false).
    unsigned FindString(const ZStringDataValue& value) const override;
    unsigned FindValue(const ZDataValue& value) const override;
    unsigned FindStringUnbounded(const ZStringDataValue& value) const override;
    unsigned FindValueUnbounded(const ZDataValue& value) const override;
    unsigned FindNearestIndex(const ZDataValue& value, bool roundUp, bool mustBeInside) const override;
    unsigned BinarySearch(const ZDataValue& value, bool& found) const override;

    // Texts are not stored, nor other forms of values: InvalidOperation.
    ZDataResultCode AppendString(const ZStringDataValue& value) override;
    ZDataResultCode AppendStrings(const QVector<ZStringDataValue>& values) override;
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override;
    ZDataResultCode InsertString(unsigned index, const ZStringDataValue& value) override;
    ZDataResultCode InsertStrings(unsigned index, const QVector<ZStringDataValue>& values) override;
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending) override;

    // Written through to the referenced row (the parameter cache of cache
    // type 0 replaces the stored element after reading it).
    ZDataResultCode SetValue(unsigned index, const ZDataValue& value) override;
    ZDataResultCode SetString(unsigned index, const ZStringDataValue& value) override;
    // From row index on, each referencing row takes the next text; rows
    // without a reference are passed over (UndefinedResult). The result is
    // the last row's; InvalidOperation when no row was handled.
    ZDataResultCode SetStrings(unsigned index, const QVector<ZStringDataValue>& values) override;

    ZDataResultCode ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    ZDataResultCode IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes) override;
    bool HasExcludedValues() const override;
    bool HasExcludedInRange(unsigned first, unsigned last) const override;
    bool HasIncludedInRange(unsigned first, unsigned last) const override;

protected:
    // Keep flag clear, epsilon 1e-9, room for the storage cache's minimum.
    ZBaseReferenceCache();

    // The write of a single value once the stored element is known to refer.
    virtual ZDataResultCode WriteThroughValue(unsigned index, const ZDataValue& value);
    // The stored element as written, without resolution.
    ZDataValue StoredElement(unsigned index) const;

private:
    // InvalidIndex past the count, UndefinedResult for an element without
    // the reference mark; otherwise onTrial or onNumber with its number.
    template <typename OnTrial, typename OnNumber>
    ZDataResultCode WithReference(unsigned index, OnTrial onTrial, OnNumber onNumber) const;
};
