#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "core/support/ColorValue.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace Drosk {

class ICalibration;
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

// The read side of a hardware measurement: what the data library asks of
// one quantity a sensor delivers. The sensor model completes the face.
class IMeasurementInfo {
public:
    virtual QString GetName() const = 0;
    virtual QString GetShortName() const = 0;
    virtual QString GetSymbol() const = 0;
    // The sensor's channel text for this measurement; empty without sensor.
    virtual QString GetChannelIdName() const = 0;
    // Whether the channel's name came from its qualifier: the names then
    // join the channel text with a comma.
    virtual bool IsChannelQualified() const = 0;
    virtual int GetId() const = 0;
    virtual int GetGenericType() const = 0;
    virtual QUuid GetUuid() const = 0;
    // Never null: the part that raises the new-data event.
    virtual IDataStreamProvider* GetDataStreamProvider() const = 0;
    // Null without sensor.
    virtual ISensor* GetSensor() const = 0;
    // Unit ids: group * 256 + unit, -1 none, 0x8000 the custom unit.
    virtual int GetUnitType() const = 0;
    virtual int GetDefaultUnit() const = 0;
    virtual bool IsVisible() const = 0;
    // Whether the measurement is switched on by its sensor's measurement mask.
    virtual bool IsAvailable() const = 0;
    // 1 time; 6 for an independent generic type 91.
    virtual int GetIndependentVariableType() const = 0;
    virtual bool IsLive() const = 0;
    // Seconds; 0.0 without sensor or when not live.
    virtual double GetSamplePeriod() const = 0;
    virtual bool IsDataSetLive() const = 0;
    // One hundredth of the sensor's actual sample period.
    virtual double GetSamplePeriodHundredth() const = 0;
    virtual double GetMinimum() const = 0;
    virtual double GetMaximum() const = 0;
    virtual double GetTypicalMinimum() const = 0;
    virtual double GetTypicalMaximum() const = 0;
    virtual double GetResolution() const = 0;
    // Digits after the decimal point.
    virtual double GetPrecision() const = 0;
    virtual double GetAccuracy() const = 0;
    virtual int GetOutputFormatMode() const = 0;
    // Whether the user may type in the current value; a photogate spacing
    // read from its timer's port is not.
    virtual bool IsValueEditable() const { return true; }
    virtual bool IsEnabled() const = 0;
    virtual bool HasPreferredColor() const = 0;
    virtual ColorValue GetPreferredColor() const = 0;
    // The measurement's answer to an option query of the data library.
    virtual bool QueryOption() const = 0;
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
