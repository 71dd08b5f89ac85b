#pragma once

#include <QtCore/QUuid>
#include <QtCore/QVector>

// The columns one calculation had in each kind family: as a number
// (immediate calculation), as a measurement (calculated column) and as a
// range (model range). A calculation that changes its family and back finds
// its earlier column again here.
class KindEuidTable {
public:
    enum Family { NoFamily = -1, NumberFamily = 0, MeasurementFamily = 1, RangeFamily = 2 };

    struct Record {
        QUuid number;
        QUuid measurement;
        QUuid range;
    };

    // Kinds 1/4 number, 2/5 measurement, 3/6 range; anything else none.
    static Family FamilyOf(int kind);
    // Whether going from kind a to kind b changes the family; b 0 (with a
    // not 0) counts as unchanged and sets mustCreate.
    static bool FamilyChanged(int a, int b, bool& mustCreate);

    // Fills the other slots of the first record that holds one of the EUIDs
    // in its own slot (false), or appends a record (true).
    bool RecordKindEuids(const QUuid& number, const QUuid& measurement, const QUuid& range);
    // The EUID of toKind's family in the first record whose fromKind slot is
    // euid; false when none is known.
    bool Find(int fromKind, int toKind, const QUuid& euid, QUuid& result) const;
    void Clear() { m_records.clear(); }
    const QVector<Record>& Records() const { return m_records; }

private:
    QVector<Record> m_records;
};
