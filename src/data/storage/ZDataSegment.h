#pragma once

#include <QtCore/QVector>

#include <memory>

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/support/ISavable.h"
#include "data/storage/IDataStorage.h"
#include "data/values/ZDataResultCode.h"

class ZDataSegment;
class ZDataValue;
class ZStringDataValue;

// How a segment reaches the data set that holds it.
class ZDataSegmentOwner {
public:
    // Asks the data set to drop the segment.
    virtual void RemoveSegment(ZDataSegment& segment) = 0;

protected:
    ~ZDataSegmentOwner() = default;
};

// One contiguous block of a data set's points: a dependent (y) and an
// independent (x) storage of equal length, and the absolute index of the
// block's first point. Indices below are absolute unless stated; the storage
// index of a is a - start index.
//
// Every change of both storages changes the dependent storage first and takes
// that change back when the independent storage refuses, answering the
// independent storage's code. Results are the storages' codes (NoError,
// InvalidIndex, FileSystemError, InvalidOperation, ...); a segment that lacks
// a storage an operation needs (a workbook named a storage type it cannot
// make) answers UnitializedStorage.
//
// No lock: the owning data set holds its lock around every call.
class ZDataSegment : public ISavable, public ZEventHandlerHost {
public:
    // Takes both storages; no place yet (start index NoIndex).
    ZDataSegment(std::unique_ptr<IDataStorage> dependent, std::unique_ptr<IDataStorage> independent,
                 ZDataSegmentOwner* owner);
    // Raises Destroyed, then deletes the dependent and the independent storage.
    ~ZDataSegment() override;
    ZDataSegment(const ZDataSegment&) = delete;
    ZDataSegment& operator=(const ZDataSegment&) = delete;

    // Appends "DependentStorageElement" and then "IndependentStorageElement",
    // each with "StorageType" and the storage's own attributes.
    void SaveToXml(QDomElement& parent) const override;
    // Makes each side's storage from its element by "StorageType" (0 numeric,
    // or text with "DataCacheStorageType" -1; 1 interval; 2 model range; 4
    // index; 7 text; 8 parameter references, or run references when marked
    // "RunDataReference") and lets it load itself. A side
    // without an element keeps its storage; another type code, or one that is
    // no number, leaves the side without storage and is logged. Answers false
    // when a side ends without storage or a storage refused its element.
    bool LoadFromXml(const QDomElement& parent) override;

    ZEvent<ZDataSegment&, ZNullTypelist> Destroyed;

    unsigned GetStartIndex() const { return m_startIndex; }
    void SetStartIndex(unsigned startIndex) { m_startIndex = startIndex; }
    ZDataSegmentOwner* GetOwner() const { return m_owner; }
    IDataStorage* GetDependentStorage() const { return m_dependent.get(); }
    IDataStorage* GetIndependentStorage() const { return m_independent.get(); }
    // Deletes that side's storage and takes the given one.
    void SetDependentStorage(std::unique_ptr<IDataStorage> storage);
    void SetIndependentStorage(std::unique_ptr<IDataStorage> storage);

    // start index + dependent count - 1; NoIndex without a place, without
    // values or without a dependent storage (logged), so that every index
    // check then fails.
    unsigned GetEndIndex() const;

    // InvalidIndex unless a lies inside; counts are cut to what exists.
    ZDataResultCode GetDependentValue(unsigned a, ZDataValue& out) const;
    ZDataResultCode GetDependentText(unsigned a, ZStringDataValue& out) const;
    ZDataResultCode GetDependentValues(unsigned a, unsigned& count, QVector<ZDataValue>& out) const;
    ZDataResultCode GetDependentTexts(unsigned a, unsigned& count, QVector<ZStringDataValue>& out) const;
    ZDataResultCode GetIndependentValue(unsigned a, ZDataValue& out) const;
    ZDataResultCode GetIndependentValues(unsigned a, unsigned& count, QVector<ZDataValue>& out) const;
    // Reads count dependent values from a; allEmpty tells whether all of
    // them are empty when the read succeeds.
    ZDataResultCode AreDependentValuesEmpty(unsigned a, unsigned& count, bool& allEmpty) const;

    // At the segment's end.
    ZDataResultCode AppendDataPoint(const ZDataValue& independent, const ZDataValue& dependent);
    ZDataResultCode AppendTextPoint(const ZDataValue& independent, const ZStringDataValue& dependent);
    ZDataResultCode AppendValues(const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent);
    // Interleaved pairs: the independent values at first, first + stride, ...,
    // each dependent value one double later.
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes);
    ZDataResultCode ExtendToValue(const ZDataValue& value, bool markPending);

    // InvalidIndex without a place or below it; beyond the end the storages
    // pad with empty values.
    ZDataResultCode InsertDataPoint(unsigned a, const ZDataValue& independent, const ZDataValue& dependent);
    ZDataResultCode InsertTextPoint(unsigned a, const ZDataValue& independent, const ZStringDataValue& dependent);
    ZDataResultCode InsertValues(unsigned a, const QVector<ZDataValue>& independent,
                                 const QVector<ZDataValue>& dependent);

    // Point writes need a inside, block writes a place at or after the start.
    // Afterwards the independent count follows the dependent count (which
    // only implicit storages take).
    ZDataResultCode SetDataPoint(unsigned a, const ZDataValue& independent, const ZDataValue& dependent);
    ZDataResultCode SetTextPoint(unsigned a, const ZDataValue& independent, const ZStringDataValue& dependent);
    ZDataResultCode SetValues(unsigned a, const QVector<ZDataValue>& independent, const QVector<ZDataValue>& dependent);
    ZDataResultCode SetTextValues(unsigned a, const QVector<ZDataValue>& independent,
                                  const QVector<ZStringDataValue>& dependent);
    // The dependent side alone; InvalidOperation when the two counts then
    // differ.
    ZDataResultCode SetDependentValues(unsigned a, const QVector<ZDataValue>& dependent);

    ZDataResultCode RemovePoint(unsigned a);
    // first..last must lie inside.
    ZDataResultCode RemoveRange(unsigned first, unsigned last);

    // The independent storage's, then the dependent storage's, into the same
    // outputs; the dependent's report is what remains.
    void CommitPending(unsigned& first, unsigned& last);
    void RemovePending(unsigned& first, unsigned& last);
    void ClearStorages();
    void SetDependentDataOffset(double offset);
    void SetIndependentDataOffset(double offset);

    // The dependent storage's, with storage indices.
    ZDataResultCode ExcludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes);
    ZDataResultCode IncludeRange(unsigned first, unsigned count, QVector<ZExclusionRecord>& changes);
    bool HasExcludedValues() const;
    bool HasExcludedInRange(unsigned first, unsigned last) const;
    bool HasIncludedInRange(unsigned first, unsigned last) const;

private:
    bool HasBothStorages() const { return m_dependent && m_independent; }
    bool IsInside(unsigned a) const;
    // Whether a block may start at a: the segment has a place and a is not
    // below it.
    bool MayStartAt(unsigned a) const;
    // Removes the dependent values from count on, taking back a growth.
    void CutDependentBackTo(unsigned count);
    void MatchIndependentCount();
    // Changes the dependent storage and then the independent one at their
    // end; when either refuses, the dependent storage is cut back to its
    // count before.
    template <typename DependentChange, typename IndependentChange>
    ZDataResultCode ChangeBothAtEnd(DependentChange&& dependentChange, IndependentChange&& independentChange);
    // The number and the text forms of the point and block changes.
    template <typename Dependent>
    ZDataResultCode InsertPointAt(unsigned a, const ZDataValue& independent, const Dependent& dependent);
    template <typename Dependent>
    ZDataResultCode SetPointAt(unsigned a, const ZDataValue& independent, const Dependent& dependent);
    template <typename Dependent>
    ZDataResultCode SetBlockAt(unsigned a, const QVector<ZDataValue>& independent, const QVector<Dependent>& dependent);

    std::unique_ptr<IDataStorage> m_dependent;
    std::unique_ptr<IDataStorage> m_independent;
    unsigned m_startIndex = IDataStorage::NoIndex;
    ZDataSegmentOwner* m_owner;
};
