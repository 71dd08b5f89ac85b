#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

// The event-argument records of the hardware root's events, for the whole
// system. They live on the raiser's stack for the raise. Query records carry
// an answer the raiser presets; handlers may overwrite it and the raiser
// reads back what the last one left.
namespace Drosk {

class ICalibration;
class IInterface;
class IInterfaceChannel;
class IMeasurement;
class IOutput;
class IProbe;
class ISensor;
class IVideoMeasurement;
class IVideoSensor;

// Interface type of the sensors built into the computer: not supported
// unless a subscriber says so.
inline constexpr int BuiltInSensorInterfaceType = 23;

// ---- Interfaces ----
class InterfaceEventArgs : public ZEventArgs {
public:
    explicit InterfaceEventArgs(IInterface* subject) : interface(subject) {}
    IInterface* interface;
};

class InterfaceRemovedEventArgs : public ZEventArgs {
public:
    InterfaceRemovedEventArgs(IInterface* subject, bool removedInOperation)
        : interface(subject), duringOperation(removedInOperation ? 1 : 0)
    {
    }
    IInterface* interface;
    // 1 when one interface goes during operation, 0 when the whole set is
    // torn down.
    quint8 duringOperation;
};

class InterfaceSupportQueryEventArgs : public ZEventArgs {
public:
    explicit InterfaceSupportQueryEventArgs(int type)
        : interfaceType(type), supported(type != BuiltInSensorInterfaceType)
    {
    }
    int interfaceType;
    bool supported;
};

class SensorSupportQueryEventArgs : public ZEventArgs {
public:
    explicit SensorSupportQueryEventArgs(int id) : sensorId(id) {}
    int sensorId;
    bool supported = true;
};

class InterfaceSubtypeChangedEventArgs : public ZEventArgs {
public:
    InterfaceSubtypeChangedEventArgs(IInterface* subject, int previous, int current)
        : interface(subject), newSubtype(current), oldSubtype(previous)
    {
    }
    IInterface* interface;
    int newSubtype;
    int oldSubtype;
};

class InterfaceStateChangedEventArgs : public ZEventArgs {
public:
    InterfaceStateChangedEventArgs(IInterface* subject, bool newState) : interface(subject), state(newState) {}
    IInterface* interface;
    bool state;
};

// Whether an interface may stay (or be kept) registered; preset true.
class InterfaceQueryEventArgs : public ZEventArgs {
public:
    explicit InterfaceQueryEventArgs(IInterface* subject) : interface(subject) {}
    IInterface* interface;
    bool answer = true;
};

// Which disconnected interface a newly connected wireless device is: a
// subscriber writes the candidate's index, -1 (the preset) refuses.
class InterfaceMatchQueryEventArgs : public ZEventArgs {
public:
    InterfaceMatchQueryEventArgs(int type, int subtype, const QString& name, const QVector<IInterface*>& offered,
                                 bool matchMode)
        : interfaceType(type), interfaceSubtype(subtype), deviceName(name), candidates(offered), mode(matchMode)
    {
    }
    int interfaceType;
    int interfaceSubtype;
    QString deviceName;
    QVector<IInterface*> candidates;
    bool mode;
    int chosenIndex = -1;
};

class InterfaceMatchCompleteEventArgs : public ZEventArgs {
public:
    InterfaceMatchCompleteEventArgs(int type, int subtype, const QString& name, IInterface* found)
        : interfaceType(type), interfaceSubtype(subtype), deviceName(name), matched(found)
    {
    }
    int interfaceType;
    int interfaceSubtype;
    QString deviceName;
    IInterface* matched;
};

// Nothing raises it; the member keeps its place.
class InterfaceMatchFailedEventArgs : public ZEventArgs {};

class GlyphetStatusChangedEventArgs : public ZEventArgs {
public:
    GlyphetStatusChangedEventArgs(IInterface* subject, int newStatus) : interface(subject), status(newStatus) {}
    IInterface* interface;
    int status;
};

class BatteryStatusChangedEventArgs : public ZEventArgs {
public:
    BatteryStatusChangedEventArgs(IInterface* subject, bool low) : interface(subject), batteryLow(low) {}
    IInterface* interface;
    bool batteryLow;
};

// Nothing raises it; the member keeps its place.
class ComputerInterfaceRemovedEventArgs : public ZEventArgs {};

// ---- Sensors ----
class SensorEventArgs : public ZEventArgs {
public:
    explicit SensorEventArgs(ISensor* subject) : sensor(subject) {}
    ISensor* sensor;
};

class SensorQueryEventArgs : public ZEventArgs {
public:
    explicit SensorQueryEventArgs(ISensor* subject) : sensor(subject) {}
    ISensor* sensor;
    bool answer = true;
};

class SensorConstantEventArgs : public ZEventArgs {
public:
    SensorConstantEventArgs(ISensor* owner, IMeasurement* changed) : sensor(owner), measurement(changed) {}
    ISensor* sensor;
    IMeasurement* measurement;
};

class SensorClearedEventArgs : public ZEventArgs {};

// Sensors and interfaces report errors and overflows: 2 a hardware overflow,
// 3 a driver overflow; 1 and 7 to 10 a sensor's error by its interface type.
class ErrorEventArgs : public ZEventArgs {
public:
    ErrorEventArgs(int errorCode, int errorDetail, bool errorFlag = false)
        : code(errorCode), detail(errorDetail), flag(errorFlag)
    {
    }
    int code;
    int detail;
    bool flag;
};

// ---- Measurements ----
class MeasurementEventArgs : public ZEventArgs {
public:
    explicit MeasurementEventArgs(IMeasurement* subject) : measurement(subject) {}
    IMeasurement* measurement;
};

class MeasurementAddedEventArgs : public ZEventArgs {
public:
    MeasurementAddedEventArgs(IMeasurement* subject, bool wasReconnected)
        : measurement(subject), reconnected(wasReconnected)
    {
    }
    IMeasurement* measurement;
    // The measurement comes back after it was taken away with kept set.
    bool reconnected;
};

class MeasurementRemovedEventArgs : public ZEventArgs {
public:
    MeasurementRemovedEventArgs(IMeasurement* subject, bool wasKept) : measurement(subject), kept(wasKept) {}
    IMeasurement* measurement;
    // The measurement object survives and may come back.
    bool kept;
};

class MeasurementQueryEventArgs : public ZEventArgs {
public:
    explicit MeasurementQueryEventArgs(IMeasurement* subject) : measurement(subject) {}
    IMeasurement* measurement;
    bool answer = true;
};

class PolynomialCalibrationChangedEventArgs : public ZEventArgs {
public:
    PolynomialCalibrationChangedEventArgs(ICalibration* face, int changeKind, int firstValue, int secondValue)
        : calibration(face), kind(changeKind), first(firstValue), second(secondValue)
    {
    }
    ICalibration* calibration;
    int kind;
    int first;
    int second;
};

// ---- Cameras (no camera support exists; the members keep their places) ----
class VideoSensorEventArgs : public ZEventArgs {
public:
    explicit VideoSensorEventArgs(IVideoSensor* subject) : sensor(subject) {}
    IVideoSensor* sensor;
};

class VideoSensorRemovedEventArgs : public ZEventArgs {
public:
    VideoSensorRemovedEventArgs(IVideoSensor* subject, bool wasKept) : sensor(subject), kept(wasKept) {}
    IVideoSensor* sensor;
    bool kept;
};

class VideoSensorConnectionEventArgs : public ZEventArgs {
public:
    VideoSensorConnectionEventArgs(IVideoSensor* subject, bool isConnected) : sensor(subject), connected(isConnected)
    {
    }
    IVideoSensor* sensor;
    bool connected;
};

class VideoSensorQueryEventArgs : public ZEventArgs {
public:
    explicit VideoSensorQueryEventArgs(IVideoSensor* subject) : sensor(subject) {}
    IVideoSensor* sensor;
    bool answer = true;
};

class VideoMeasurementEventArgs : public ZEventArgs {
public:
    explicit VideoMeasurementEventArgs(IVideoMeasurement* subject) : measurement(subject) {}
    IVideoMeasurement* measurement;
};

class VideoMeasurementRemovedEventArgs : public ZEventArgs {
public:
    VideoMeasurementRemovedEventArgs(IVideoMeasurement* subject, bool wasKept) : measurement(subject), kept(wasKept)
    {
    }
    IVideoMeasurement* measurement;
    // The measurement object survives and may be shown again.
    bool kept;
};

// ---- Channels, probes and digital inputs ----
class ChannelEventArgs : public ZEventArgs {
public:
    explicit ChannelEventArgs(IInterfaceChannel* subject) : channel(subject) {}
    IInterfaceChannel* channel;
};

class ChannelSwappedEventArgs : public ZEventArgs {
public:
    ChannelSwappedEventArgs(IInterfaceChannel* one, IInterfaceChannel* other) : first(one), second(other) {}
    IInterfaceChannel* first;
    IInterfaceChannel* second;
};

// The channel's new probe id (0 when the probe went) and the probe.
class ProbeEventArgs : public ZEventArgs {
public:
    ProbeEventArgs(int id, IProbe* subject, IInterfaceChannel* on = nullptr) : probeId(id), probe(subject), channel(on)
    {
    }
    int probeId;
    IProbe* probe;
    // The channel whose probe changed.
    IInterfaceChannel* channel;
};

class DigitalEventArgs : public ZEventArgs {
public:
    DigitalEventArgs(IInterface* subject, int firstValue, int secondValue)
        : interface(subject), first(firstValue), second(secondValue)
    {
    }
    IInterface* interface;
    int first;
    int second;
};

// ---- Outputs and accessories ----
class OutputChangedEventArgs : public ZEventArgs {
public:
    OutputChangedEventArgs(IInterface* owner, bool state) : interface(owner), flag(state) {}
    IInterface* interface;
    bool flag;
};

class OutputNameChangedEventArgs : public ZEventArgs {
public:
    explicit OutputNameChangedEventArgs(IOutput* subject, const QString& renamed = {}, const QString& previous = {})
        : output(subject), newName(renamed), oldName(previous)
    {
    }
    IOutput* output;
    QString newName;
    QString oldName;
};

class AccessoryChangedEventArgs : public ZEventArgs {
public:
    AccessoryChangedEventArgs(IInterface* owner, int accessoryState) : interface(owner), state(accessoryState) {}
    // The interface, or the accessory itself.
    IInterface* interface;
    int state;
};

class OvercurrentChangedEventArgs : public ZEventArgs {
public:
    explicit OvercurrentChangedEventArgs(bool isOvercurrent) : overcurrent(isOvercurrent) {}
    bool overcurrent;
};

// Whether an output may go; preset true.
class OutputQueryEventArgs : public ZEventArgs {
public:
    OutputQueryEventArgs(IInterface* owner, bool queryFlag, IOutput* subject, IOutput* related = nullptr)
        : interface(owner), flag(queryFlag), output(subject), relatedOutput(related)
    {
    }
    IInterface* interface;
    bool flag;
    IOutput* output;
    IOutput* relatedOutput;
    bool answer = true;
};

// Whether an accessory may go; preset true.
class AccessoryQueryEventArgs : public ZEventArgs {
public:
    AccessoryQueryEventArgs(IInterface* owner, int type, IOutput* subject = nullptr)
        : interface(owner), accessoryType(type), accessory(subject)
    {
    }
    IInterface* interface;
    int accessoryType;
    bool answer = true;
    IOutput* accessory;
};

class ExpansionPortActivatedEventArgs : public ZEventArgs {
public:
    ExpansionPortActivatedEventArgs(IInterface* owner, bool isActive, bool portFlag)
        : interface(owner), active(isActive), flag(portFlag)
    {
    }
    IInterface* interface;
    bool active;
    bool flag;
};

// ---- Special devices ----
class MeltTempCommandEventArgs : public ZEventArgs {
public:
    MeltTempCommandEventArgs(IInterface* device, int commandCode, int step = -1, int commandValue = 0,
                             double second = 0.0)
        : interface(device), code(commandCode), stepIndex(step), value(commandValue), secondValue(second)
    {
    }
    IInterface* interface;
    int code;
    // -1 when no step is concerned.
    int stepIndex;
    int value;
    double secondValue;
};

class StressStrainUsageChangedEventArgs : public ZEventArgs {
public:
    StressStrainUsageChangedEventArgs(IInterface* device, bool forceSensorChanged, ISensor* chosen, ISensor* previous)
        : interface(device), forceSensor(forceSensorChanged), chosenSensor(chosen), previousSensor(previous)
    {
    }
    IInterface* interface;
    // True for the force sensor, false for the rotary-motion sensor.
    bool forceSensor;
    ISensor* chosenSensor;
    ISensor* previousSensor;
};

// ---- Logged data ----
// Presets false; a handler sets accept to have the logged data downloaded.
class DownloadLoggedDataQueryArgs : public ZEventArgs {
public:
    bool accept = false;
    // Passed on unchanged in every StartLoggedDataRunArgs.
    bool option = false;
    bool third = false;
};

class StartLoggedDataRunArgs : public ZEventArgs {
public:
    StartLoggedDataRunArgs(const QDateTime& runStart, const QDateTime& runEnd, bool runOption)
        : start(runStart), end(runEnd), option(runOption)
    {
    }
    QDateTime start;
    QDateTime end;
    bool option;
};

class EndLoggedDataRunArgs : public ZEventArgs {
public:
    // Empty when the logged run has no name.
    QString runName;
};

// Presets: connect true, harvest false.
class ConnectAndHarvestDataQueryEventArgs : public ZEventArgs {
public:
    explicit ConnectAndHarvestDataQueryEventArgs(IInterface* device) : interface(device) {}
    IInterface* interface;
    bool connect = true;
    bool harvest = false;
};

// A handler sets cancel (preset false) to stop the download.
class HarvestDataProgressEventArgs : public ZEventArgs {
public:
    HarvestDataProgressEventArgs(IInterface* device, int progress, bool isDone = false, bool hasFailed = false)
        : interface(device), percent(progress), done(isDone), failed(hasFailed)
    {
    }
    IInterface* interface;
    int percent;
    bool done;
    bool failed;
    bool cancel = false;
};

// ---- Wireless clocks and custom timers ----
class BLETimeSynceEventArgs : public ZEventArgs {};

// Nothing raises the custom-timer events; the members keep their places.
class CustomerTimerEventArgs : public ZEventArgs {};

}  // namespace Drosk
