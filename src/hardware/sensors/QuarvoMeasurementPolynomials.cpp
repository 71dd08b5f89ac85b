#include "hardware/sensors/QuarvoMeasurement.h"

#include "hardware/api/IDrosk.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/SensorCalibrationBlock.h"

namespace {

enum PolynomialChangeKind { PolynomialAdded = 0, PolynomialDeleted = 1, PolynomialRenamed = 2,
                            PolynomialActivated = 3, PolynomialCopiedToSlot = 5 };

// The slots sit below the program's own ids.
constexpr int FirstProgramCalibrationId = SensorCalibrationBlock::SlotCount;

}  // namespace

PolynomialCalibrationSet* QuarvoMeasurement::Polynomial() const
{
    return m_macro ? m_macro->GetPolynomialCalibration() : nullptr;
}

void QuarvoMeasurement::RaisePolynomialChanged(int kind, int first, int second)
{
    Drosk::IDrosk* hardware = m_sensor ? m_sensor->GetHardware() : nullptr;
    if (!hardware || hardware->PolynomialCalibrationChanged.HandlerCount() == 0)
        return;
    Drosk::PolynomialCalibrationChangedEventArgs args(this, kind, first, second);
    hardware->PolynomialCalibrationChanged.Raise(*hardware, args);
}

int QuarvoMeasurement::GetActivePolynomialCalibrationId() const
{
    return Polynomial() ? Polynomial()->GetActiveId() : 0;
}

bool QuarvoMeasurement::UsesRawValues() const
{
    return Polynomial() && Polynomial()->IsUsingRawValues();
}

bool QuarvoMeasurement::EnableRawValues()
{
    if (!Polynomial())
        return false;
    Polynomial()->SetUseRawValues(true);
    return true;
}

bool QuarvoMeasurement::DisableRawValues()
{
    if (!Polynomial())
        return false;
    Polynomial()->SetUseRawValues(false);
    return true;
}

int QuarvoMeasurement::GetSlotCalibrationIds(QVector<int>& ids) const
{
    if (!Polynomial())
        return 0;
    ids = {0, 1, 2, 3};
    return ids.size();
}

int QuarvoMeasurement::GetProgramCalibrationIds(QVector<int>& ids) const
{
    if (!Polynomial())
        return 0;
    ids.clear();
    for (const int id : Polynomial()->GetEntries().keys())
        if (id >= FirstProgramCalibrationId)
            ids.append(id);
    return ids.size();
}

bool QuarvoMeasurement::GetPolynomialCalibrationName(int id, QString& name) const
{
    if (!Polynomial())
        return false;
    if (const PolynomialCalEntry* entry = Polynomial()->Find(id)) {
        name = entry->name;
        return true;
    }
    if (id >= FirstProgramCalibrationId)
        return false;
    const QString text = QuarvoHardware::GetLabelTextE();
    name = text.isEmpty() ? text : text.arg(id);
    return true;
}

bool QuarvoMeasurement::GetPolynomialCalibrationCoefficients(int id, QList<double>& coefficients) const
{
    const PolynomialCalEntry* entry = Polynomial() ? Polynomial()->Find(id) : nullptr;
    if (entry)
        coefficients = entry->coefficients;
    return entry != nullptr;
}

bool QuarvoMeasurement::GetPolynomialCalibrationUnits(int id, int& independentUnit, int& dependentUnit) const
{
    const PolynomialCalEntry* entry = Polynomial() ? Polynomial()->Find(id) : nullptr;
    if (!entry)
        return false;
    independentUnit = entry->independentUnit;
    dependentUnit = entry->dependentUnit;
    return true;
}

bool QuarvoMeasurement::GetPolynomialCalibrationDateTime(int id, QDateTime& dateTime) const
{
    const PolynomialCalEntry* entry = Polynomial() ? Polynomial()->Find(id) : nullptr;
    if (entry)
        dateTime = entry->dateTime;
    return entry != nullptr;
}

int QuarvoMeasurement::AddPolynomialCalibration(const QString& name, const QList<double>& coefficients,
                                                int independentUnit, int dependentUnit, const QDateTime& dateTime,
                                                bool activate, int id)
{
    PolynomialCalibrationSet* polynomial = Polynomial();
    if (!polynomial)
        return 0;
    const PolynomialCalEntry entry{name, dateTime, independentUnit, dependentUnit, coefficients};
    const int previouslyActive = polynomial->GetActiveId();
    int stored = id;
    if (id >= 0)
        polynomial->Set(id, entry);
    else
        stored = polynomial->Add(entry, -1);
    if (activate)
        polynomial->Activate(stored);
    RaisePolynomialChanged(PolynomialAdded, stored, previouslyActive);
    return stored;
}

bool QuarvoMeasurement::SetActivePolynomialCalibration(int id)
{
    PolynomialCalibrationSet* polynomial = Polynomial();
    if (!polynomial)
        return false;
    const int previouslyActive = polynomial->GetActiveId();
    const bool activated = polynomial->Activate(id);
    RaisePolynomialChanged(PolynomialActivated, id, previouslyActive);
    return activated;
}

bool QuarvoMeasurement::RenamePolynomialCalibration(int id, const QString& name)
{
    PolynomialCalibrationSet* polynomial = Polynomial();
    const PolynomialCalEntry* entry = polynomial ? polynomial->Find(id) : nullptr;
    if (!entry)
        return false;
    PolynomialCalEntry renamed = *entry;
    renamed.name = name;
    polynomial->Set(id, renamed);
    RaisePolynomialChanged(PolynomialRenamed, id, id);
    return true;
}

bool QuarvoMeasurement::DeletePolynomialCalibration(int id)
{
    PolynomialCalibrationSet* polynomial = Polynomial();
    if (!polynomial || id < FirstProgramCalibrationId)
        return false;
    polynomial->Remove(id);
    RaisePolynomialChanged(PolynomialDeleted, id, id);
    return true;
}

bool QuarvoMeasurement::CopyCalibrationToSensorSlot(int sourceId, int slot)
{
    PolynomialCalibrationSet* polynomial = Polynomial();
    if (!polynomial || !m_sensor || !m_sensor->GetQuarvoInterface() || slot < 0 ||
        slot >= SensorCalibrationBlock::SlotCount || (sourceId < FirstProgramCalibrationId && sourceId != -1))
        return false;
    // The sensor's slots are read before one of them changes, so that the
    // block written back keeps the others.
    if (!m_calibrationBlockRead && !ReadCalibrationBlock())
        return false;
    if (sourceId == -1) {
        polynomial->Remove(slot);
    } else {
        const PolynomialCalEntry* source = polynomial->Find(sourceId);
        if (!source)
            return false;
        polynomial->Set(slot, PolynomialCalEntry(*source));
    }
    RaisePolynomialChanged(PolynomialCopiedToSlot, sourceId, slot);
    return WriteCalibrationBlock();
}
