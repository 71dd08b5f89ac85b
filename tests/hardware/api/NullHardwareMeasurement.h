/*
 * Provides a base for measurement fakes, with fixed answers and no stored state. Most getters
 * return {}, which the return type turns into false, 0, null or an empty value. A setter therefore
 * never shows in its getter, and a fake that needs the two to agree overrides both. GetCalibration
 * is left to the derived class, as FakeHardwareMeasurement does.
 */
#pragma once

#include "hardware/api/IMeasurement.h"

namespace TestSupport {

// A hardware measurement with no sensor: enabled and editable, every other
// operation gives its empty answer (null, false, 0, -1 for the codes, no
// colour, an empty text or list) and every setter does nothing. Tests give
// the calibration and what else they need.
class NullHardwareMeasurement : public Drosk::IMeasurement {
public:
    QString GetName() const override { return {}; }
    QString GetShortName() const override { return {}; }
    QString GetSymbol() const override { return {}; }
    QString GetChannelIdName() const override { return {}; }
    QString GetDescription() const override { return {}; }
    // Goes through the virtual GetName, so a fake that overrides only the name gets a matching
    // display name: FakeHardwareMeasurement answers "Temperature" here by default.
    QString GetDisplayName() const override { return GetName(); }
    bool IsChannelQualified() const override { return {}; }
    int GetId() const override { return {}; }
    int GetGenericType() const override { return {}; }
    QString GetGenericTypeName() const override { return {}; }
    QUuid GetUuid() const override { return {}; }
    Drosk::IDataStreamProvider* GetDataStreamProvider() const override { return {}; }
    void Rename(const QString&) override {}
    Drosk::ISensor* GetSensor() const override { return {}; }
    int GetUnitType() const override { return -1; }
    int GetIndependentUnitType() const override { return -1; }
    int GetDefaultUnit() const override { return -1; }
    bool GetCompatibleUnits(QVector<int>& units) const override
    {
        // Succeeds with no units: the list is emptied first, so units from an earlier query do not
        // remain, and callers must cope with true and an empty list together.
        units.clear();
        return true;
    }
    bool IsVisible() const override { return {}; }
    bool IsAvailable() const override { return {}; }
    // Not an empty answer: the code is 1, as in FakeHardwareMeasurement.
    int GetIndependentVariableType() const override { return 1; }
    bool IsLive() const override { return {}; }
    // Zero, so code that divides by the period needs an override with a real value.
    double GetSamplePeriod() const override { return {}; }
    bool IsDataSetLive() const override { return {}; }
    double GetSamplePeriodHundredth() const override { return {}; }
    double GetMinimum() const override { return {}; }
    // Equal to the minimum, both 0, so the range has no width until a fake overrides the two.
    double GetMaximum() const override { return {}; }
    double GetTypicalMinimum() const override { return {}; }
    double GetTypicalMaximum() const override { return {}; }
    double GetResolution() const override { return {}; }
    double GetPrecision() const override { return {}; }
    double GetAccuracy() const override { return {}; }
    int GetOutputFormatMode() const override { return {}; }
    void SetCurrentValue(double) override {}
    double GetCurrentValue() const override { return {}; }
    double GetDefaultValue() const override { return {}; }
    int GetConstantType() const override { return {}; }
    void ResetToDefaultValue() override {}
    // Returns false and leaves both lists and the flag as they came, unlike GetCompatibleUnits,
    // which clears its list.
    bool GetValueList(QStringList&, QVector<double>&, bool&) const override { return {}; }
    bool IsRange() const override { return {}; }
    bool IsValueEditable() const override { return true; }
    bool SetAveraging(int) override { return {}; }
    // Has no effect on IsEnabled, which stays true.
    void SetDisabled(bool) override {}
    bool IsEnabled() const override { return true; }
    bool IsInternal() const override { return {}; }
    bool IsISE() const override { return {}; }
    bool IsDefault() const override { return {}; }
    bool IsPreferred() const override { return {}; }
    bool HasPreferredColor() const override { return {}; }
    // kNoColor agrees with the false of HasPreferredColor; a fake that gives a colour overrides
    // both.
    ColorValue GetPreferredColor() const override { return kNoColor; }
    double GetZeroOffset() const override { return {}; }
    bool SetZeroOffset(double) override { return {}; }
    int GetMeasType() const override { return -1; }
    double GetCurrentReading() override { return {}; }
    Drosk::ICalibrationInfo* GetCalibrationInfo() override { return {}; }
    Drosk::IMeasurement* GetPrimaryInputMeasurement() const override { return {}; }
    bool CanTrigger(bool* fastRate) override
    {
        // The pointer is optional. When given, it is set to false, so the caller does not read an
        // unset flag after the refusal.
        if (fastRate != nullptr)
            *fastRate = false;
        return false;
    }
    bool SupportsTrigger() const override { return {}; }
};

}  // namespace TestSupport
