#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/support/ColorValue.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace Drosk {

class ICalibration;
class ICalibrationInfo;
class IDataStreamProvider;
class IMeasurement;
class ISensor;

// The preferred colour of a hardware measurement was set (raised even when
// nothing changed).
class MeasurementPreferredColorChangedEventArgs : public ZEventArgs {
public:
    MeasurementPreferredColorChangedEventArgs(IMeasurement* changed, bool hadColor, bool hasColor, ColorValue oldValue,
                                              ColorValue newValue)
        : measurement(changed), oldHasColor(hadColor), newHasColor(hasColor), oldColor(oldValue), newColor(newValue)
    {
    }

    IMeasurement* measurement;
    bool oldHasColor;
    bool newHasColor;
    ColorValue oldColor;
    ColorValue newColor;
};

// The digit count a hardware measurement shows changed with its range.
class MeasurementNumFmtDigitsCountChangedEventArgs : public ZEventArgs {
public:
    MeasurementNumFmtDigitsCountChangedEventArgs(IMeasurement* changed, int mode, int digits)
        : measurement(changed), outputFormatMode(mode), digitsCount(digits)
    {
    }

    IMeasurement* measurement;
    int outputFormatMode;
    int digitsCount;
};

// The read side of a hardware measurement: one quantity a sensor delivers,
// its names, units, ranges, current and constant values, flags, colour and
// macro settings. "Sensor" is the owning sensor; "macro" the part that
// computes the values.
class IMeasurementInfo {
public:
    // The long name.
    virtual QString GetName() const = 0;
    virtual QString GetShortName() const = 0;
    virtual QString GetSymbol() const = 0;
    // The sensor's channel text for this measurement; empty without sensor.
    virtual QString GetChannelIdName() const = 0;
    virtual QString GetDescription() const = 0;
    // The custom name when there is one, else the name.
    virtual QString GetDisplayName() const = 0;
    // Whether the channel's name came from its qualifier: the names then
    // join the channel text with a comma.
    virtual bool IsChannelQualified() const = 0;
    // The datasheet id; unique within the sensor.
    virtual int GetId() const = 0;
    // The generic measurement id; 1000 a custom generic type.
    virtual int GetGenericType() const = 0;
    // The custom text of a custom generic type, else the generic
    // measurement's display name.
    virtual QString GetGenericTypeName() const = 0;
    virtual QUuid GetUuid() const = 0;
    // Never null: the part that raises the new-data event.
    virtual IDataStreamProvider* GetDataStreamProvider() const = 0;
    // A new name is stored and announced as MeasurementSettingChanged; the
    // same name changes nothing.
    virtual void Rename(const QString& name) = 0;
    // Null without sensor.
    virtual ISensor* GetSensor() const = 0;
    // Unit ids: group * 256 + unit, -1 none, 0x8000 the custom unit.
    virtual int GetUnitType() const = 0;
    // The unit of the independent variable.
    virtual int GetIndependentUnitType() const = 0;
    virtual int GetDefaultUnit() const = 0;
    // Copies the units the user may choose into units; true.
    virtual bool GetCompatibleUnits(QVector<int>& units) const = 0;
    virtual bool IsVisible() const = 0;
    // Whether the measurement is switched on by its sensor's measurement mask.
    virtual bool IsAvailable() const = 0;
    // 1 time; 6 for an independent generic type 91.
    virtual int GetIndependentVariableType() const = 0;
    // Whether the macro computes live values; false without macro.
    virtual bool IsLive() const = 0;
    // Seconds; 0.0 without sensor or when not live.
    virtual double GetSamplePeriod() const = 0;
    virtual bool IsDataSetLive() const = 0;
    // One hundredth of the sensor's actual sample period.
    virtual double GetSamplePeriodHundredth() const = 0;
    // The valid range.
    virtual double GetMinimum() const = 0;
    virtual double GetMaximum() const = 0;
    // The typical display range.
    virtual double GetTypicalMinimum() const = 0;
    virtual double GetTypicalMaximum() const = 0;
    virtual double GetResolution() const = 0;
    // Digits after the decimal point.
    virtual double GetPrecision() const = 0;
    virtual double GetAccuracy() const = 0;
    // The number-format output mode.
    virtual int GetOutputFormatMode() const = 0;
    // Sets the current value (clamped into the valid range when it is not
    // empty) with its follow-ups on the sensor; nothing without sensor or
    // macro.
    virtual void SetCurrentValue(double value) = 0;
    // The current value, kept by the macro or by the sensor; 0.0 without
    // sensor or macro.
    virtual double GetCurrentValue() const = 0;
    // A constant's datasheet value; otherwise the current value.
    virtual double GetDefaultValue() const = 0;
    // 0 none, 1 SpeedOfSound, 2 Declination, 3 RMSLinear, 4 RMSResolution,
    // 5 TDSConst, 6 Salinity.
    virtual int GetConstantType() const = 0;
    // The constant takes its datasheet value again.
    virtual void ResetToDefaultValue() = 0;
    // Labels, values and whether a custom entry is allowed; true when there
    // are values.
    virtual bool GetValueList(QStringList& labels, QVector<double>& values, bool& hasCustom) const = 0;
    // The value selects a range of the sensor.
    virtual bool IsRange() const = 0;
    // Whether the user may type in the current value; a photogate spacing
    // read from its timer's port is not.
    virtual bool IsValueEditable() const = 0;
    // Averages n samples; false without macro.
    virtual bool SetAveraging(int n) = 0;
    virtual void SetDisabled(bool disabled) = 0;
    virtual bool IsEnabled() const = 0;
    // Hidden from the user.
    virtual bool IsInternal() const = 0;
    virtual bool IsISE() const = 0;
    // The sensor's default measurement.
    virtual bool IsDefault() const = 0;
    // The sensor's preferred measurement.
    virtual bool IsPreferred() const = 0;
    virtual bool HasPreferredColor() const = 0;
    virtual ColorValue GetPreferredColor() const = 0;
    // The offset of a measurement zeroed by one; 0.0 otherwise.
    virtual double GetZeroOffset() const = 0;
    // Sets that offset; answers false even then: callers read it back.
    virtual bool SetZeroOffset(double offset) = 0;
    // The macro's class code; -1 without macro.
    virtual int GetMeasType() const = 0;
    // While the hardware samples the latest value, otherwise one reading
    // taken by the interface.
    virtual double GetCurrentReading() = 0;
    virtual ICalibrationInfo* GetCalibrationInfo() = 0;
    // The measurement of the macro's first input; null when there is none.
    virtual IMeasurement* GetPrimaryInputMeasurement() const = 0;
    // Whether the interface can trigger on this measurement at its rate;
    // fastRate, when given, tells whether that rate counts as fast.
    virtual bool CanTrigger(bool* fastRate) = 0;
    // The measurement can trigger sampling.
    virtual bool SupportsTrigger() const = 0;
    virtual ~IMeasurementInfo() = default;

protected:
    IMeasurementInfo() = default;
};

// A hardware measurement with its change events and its calibration.
class IMeasurement : public IMeasurementInfo {
public:
    ZEvent<IMeasurement&, MeasurementPreferredColorChangedEventArgs&> PreferredColorChanged;
    ZEvent<IMeasurement&, MeasurementNumFmtDigitsCountChangedEventArgs&> NumFmtDigitsCountChanged;

    // Never null.
    virtual ICalibration* GetCalibration() = 0;

protected:
    IMeasurement() = default;
};

}  // namespace Drosk
