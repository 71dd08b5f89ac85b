/*
 * Remembers for each calculation up to three column EUIDs, one per kind family, so that an EUID
 * known in one family leads to the one held in another. RecordKindEuids merges its arguments into
 * the first record that shares an EUID with them, and Find reads a record across from one family's
 * slot to another's. A null EUID stands for an empty slot: while recording it neither matches a
 * record nor overwrites a filled slot.
 */
#include "data/calculator/scopes/KindEuidTable.h"

namespace {

QUuid Slot(const KindEuidTable::Record& record, KindEuidTable::Family family)
{
    switch (family) {
    case KindEuidTable::NumberFamily: return record.number;
    case KindEuidTable::MeasurementFamily: return record.measurement;
    case KindEuidTable::RangeFamily: return record.range;
    default: return QUuid();
    }
}

void FillIfGiven(QUuid& slot, const QUuid& value)
{
    if (!value.isNull())
        slot = value;
}

}  // namespace

KindEuidTable::Family KindEuidTable::FamilyOf(int kind)
{
    switch (kind) {
    case 1:
    case 4: return NumberFamily;
    case 2:
    case 5: return MeasurementFamily;
    case 3:
    case 6: return RangeFamily;
    default: return NoFamily;
    }
}

bool KindEuidTable::FamilyChanged(int a, int b, bool& mustCreate)
{
    mustCreate = false;
    if (a == b)
        return false;
    if (b == 0) {
        mustCreate = true;
        return false;
    }
    const Family from = FamilyOf(a);
    // From a kind without a family every change counts: 0 to 1 is a change, as is 1 to 5, while 1
    // to 4 stays among the numbers.
    return from == NoFamily || from != FamilyOf(b);
}

bool KindEuidTable::RecordKindEuids(const QUuid& number, const QUuid& measurement, const QUuid& range)
{
    for (Record& record : m_records) {
        const bool hit = (!record.number.isNull() && record.number == number) ||
                         (!record.measurement.isNull() && record.measurement == measurement) ||
                         (!record.range.isNull() && record.range == range);
        if (!hit)
            continue;
        // The slot that matched holds the same EUID already.
        FillIfGiven(record.number, number);
        FillIfGiven(record.measurement, measurement);
        FillIfGiven(record.range, range);
        return false;
    }
    m_records.append(Record{number, measurement, range});
    return true;
}

bool KindEuidTable::Find(int fromKind, int toKind, const QUuid& euid, QUuid& result) const
{
    const Family from = FamilyOf(fromKind);
    if (from == NoFamily)
        return false;
    Family to = NoFamily;
    switch (from) {
    // A toKind that names no other family still gets a fixed one: from kind 1, toKind 4 reads the
    // range slot.
    case NumberFamily: to = FamilyOf(toKind) == MeasurementFamily ? MeasurementFamily : RangeFamily; break;
    case MeasurementFamily: to = FamilyOf(toKind) == NumberFamily ? NumberFamily : RangeFamily; break;
    default: to = FamilyOf(toKind) == NumberFamily ? NumberFamily : MeasurementFamily; break;
    }
    for (const Record& record : m_records)
        if (Slot(record, from) == euid) {
            // The first match decides: result is written even when that slot is null, and no later
            // record is tried.
            result = Slot(record, to);
            return !result.isNull();
        }
    return false;
}
