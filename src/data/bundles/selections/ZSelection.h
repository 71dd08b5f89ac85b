#pragma once

#include "core/support/ISavable.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

class ZDataBundle;

// One marked part of one data set: a range of values, a range of rows, or
// everything. A plain value type, copied into events, worker requests and
// lists; it has no lock of its own.
class ZSelection : public ISavable {
public:
    // Types.
    static constexpr qint32 None = 0;
    static constexpr qint32 ValueRange = 1;
    static constexpr qint32 IndexRange = 2;
    static constexpr qint32 Everything = 3;
    // The row of an unset index.
    static constexpr quint32 NoIndex = 0xFFFFFFFFu;

    // Null id, null token, inactive, type none.
    ZSelection() = default;
    // Type none, active.
    ZSelection(const QUuid& id, const ZDataToken& token);
    ZSelection(const ZSelection&) = default;
    ZSelection& operator=(const ZSelection&) = default;
    ~ZSelection() override = default;

    // Becomes a value range unless a value is unusable or the range is the
    // present one; the rows become unset.
    void SetValueRange(const ZDataValue& begin, const ZDataValue& end);
    // Becomes a row range in the caller's numbering (not mapped) unless the
    // rows are the present ones; the values become empty.
    void SetIndexRange(quint32 begin, quint32 end);
    // Every value from minus to plus infinity.
    void SelectAll();

    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    void SetInternal(bool internal) { m_internal = internal; }
    bool IsInternal() const { return m_internal; }
    void SetContainsExcluded(bool contains) { m_containsExcluded = contains; }
    bool ContainsExcluded() const { return m_containsExcluded; }
    // The rows are in the data source's own numbering.
    void SetIndexMapped(bool mapped) { m_indexMapped = mapped; }
    bool IsIndexMapped() const { return m_indexMapped; }

    const QUuid& GetId() const { return m_id; }
    void SetId(const QUuid& id) { m_id = id; }
    const ZDataToken& GetDataToken() const { return m_dataToken; }
    void SetDataToken(const ZDataToken& token) { m_dataToken = token; }
    const QUuid& GetParentId() const { return m_parentId; }
    void SetParentId(const QUuid& id) { m_parentId = id; }
    qint32 GetType() const { return m_type; }
    // The bundle that last applied the selection; never saved.
    ZDataBundle* GetOwnerBundle() const { return m_ownerBundle; }
    void SetOwnerBundle(ZDataBundle* bundle) { m_ownerBundle = bundle; }

    // Type none, a value range missing a value, or a row range missing a row.
    bool IsEmpty() const;
    // A value range holding the value, bounds included within the values'
    // tolerance.
    bool ContainsValue(const ZDataValue& value) const;

    void GetValueRange(ZDataValue& begin, ZDataValue& end) const;
    void GetSortedValueRange(ZDataValue& low, ZDataValue& high) const;
    void GetIndexRange(quint32& begin, quint32& end) const;
    void GetSortedIndexRange(quint32& low, quint32& high) const;
    quint32 GetLowIndex() const { return m_lowIndex; }
    quint32 GetHighIndex() const { return m_highIndex; }
    // Overwrites only the sorted rows: the span of rows a value box found.
    void SetSortedIndexRange(quint32 low, quint32 high);
    // Overwrites the four rows as given, type and values untouched: rows
    // mapped into another numbering keep their places.
    void SetIndexes(quint32 begin, quint32 end, quint32 low, quint32 high);

    // Different id or type, different sorted values of two value ranges, or
    // different sorted rows of two row ranges in the same numbering. Rows in
    // different numberings are not compared.
    bool operator!=(const ZSelection& other) const;

    // Attributes "SelectionID", "SelectionDataToken", "SelectionActive",
    // "SelectionInternal", "SelectionType", "SelectionBeginIndex",
    // "SelectionEndIndex" and the children "SelectionBeginValue" and
    // "SelectionEndValue".
    void SaveToXml(QDomElement& element) const override;
    // Reads what is there with the defaults of a missing item; the rows are
    // taken as mapped. False, unchanged, for a null element.
    bool LoadFromXml(const QDomElement& element) override;

private:
    void SortValues();
    void SortIndexes();
    void ClearIndexes();

    QUuid m_id;
    ZDataToken m_dataToken;
    bool m_active = false;
    bool m_internal = false;
    bool m_containsExcluded = false;
    bool m_indexMapped = false;
    QUuid m_parentId;
    qint32 m_type = None;
    ZDataValue m_beginValue;
    ZDataValue m_endValue;
    ZDataValue m_lowValue;
    ZDataValue m_highValue;
    quint32 m_beginIndex = NoIndex;
    quint32 m_endIndex = NoIndex;
    quint32 m_lowIndex = NoIndex;
    quint32 m_highIndex = NoIndex;
    ZDataBundle* m_ownerBundle = nullptr;
};
