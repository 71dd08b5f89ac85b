#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"

#include <QtCore/QUuid>

#include <atomic>

namespace Drosk {

class IDrosk;
class IFrameMode;
class IInterface;
class IMeasurement;
class ISensor;
class IVideoMeasurement;
class IVideoSensor;

// ---- Records of the events the data library follows ----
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

// The raiser presets the answer to true and uses what the last handler left.
class MeasurementQueryEventArgs : public ZEventArgs {
public:
    explicit MeasurementQueryEventArgs(IMeasurement* subject) : measurement(subject) {}
    IMeasurement* measurement;
    bool answer = true;
};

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

// As the other queries: preset true, the last handler's answer counts.
class VideoSensorQueryEventArgs : public ZEventArgs {
public:
    explicit VideoSensorQueryEventArgs(IVideoSensor* subject) : sensor(subject) {}
    IVideoSensor* sensor;
    bool answer = true;
};

class InterfaceSubtypeChangedEventArgs : public ZEventArgs {
public:
    InterfaceSubtypeChangedEventArgs(IInterface* subject, int previous, int current)
        : interface(subject), oldSubtype(previous), newSubtype(current)
    {
    }
    IInterface* interface;
    int oldSubtype;
    int newSubtype;
};

// The hardware root: the process-wide hardware manager's face. The hardware
// manager completes it.
class IDrosk {
public:
    // ---- What the data library looks up in the hardware ----
    // The hardware manager, or null before it exists (or after it is gone).
    static IDrosk* Current() { return CurrentSlot().load(); }
    // The first sensor of the manager's list with that id, or null.
    virtual ISensor* FindSensorByUuid(const QUuid& id) const = 0;
    // The frame mode; never null while the manager exists.
    virtual IFrameMode* GetFrameMode() const = 0;
    virtual ~IDrosk()
    {
        IDrosk* self = this;
        CurrentSlot().compare_exchange_strong(self, nullptr);
    }
    IDrosk(const IDrosk&) = delete;
    IDrosk& operator=(const IDrosk&) = delete;

protected:
    // A new hardware root is the current one until it is destroyed.
    IDrosk() { CurrentSlot().store(this); }

private:
    // Written on the data-engine thread, read by the data library's workers.
    static std::atomic<IDrosk*>& CurrentSlot()
    {
        static std::atomic<IDrosk*> current{nullptr};
        return current;
    }
    // ---- End of the data library's look-ups ----

public:
    // ---- Events the data library follows; raised on the thread that does
    // the work (the polling thread for detection) ----
    ZEvent<IDrosk&, SensorEventArgs&> SensorConnected;
    ZEvent<IDrosk&, SensorQueryEventArgs&> SensorQuery;
    ZEvent<IDrosk&, MeasurementAddedEventArgs&> MeasurementAdded;
    ZEvent<IDrosk&, MeasurementRemovedEventArgs&> MeasurementRemoved;
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementShown;
    // A measurement became available, or unavailable.
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementMaskChanged;
    ZEvent<IDrosk&, MeasurementEventArgs&> MeasurementAvailabilityChanged;
    ZEvent<IDrosk&, MeasurementQueryEventArgs&> MeasurementQuery;
    // Bracket the announcements of one sensor's measurements.
    ZEvent<IDrosk&, SensorEventArgs&> SensorMeasurementsAdding;
    ZEvent<IDrosk&, SensorEventArgs&> SensorMeasurementsAdded;
    // A second such bracket.
    ZEvent<IDrosk&, SensorEventArgs&> SensorNoticeA;
    ZEvent<IDrosk&, SensorEventArgs&> SensorNoticeB;
    // A detached sensor was put back.
    ZEvent<IDrosk&, SensorEventArgs&> SensorReattached;
    // A sensor's identifying name, and with it its channel text, changed.
    ZEvent<IDrosk&, SensorEventArgs&> SensorNameChanged;
    // Cameras' measurements: a new one, one taken away (kept or for good),
    // a kept one shown again.
    ZEvent<IDrosk&, VideoMeasurementEventArgs&> VideoMeasurementAdded;
    ZEvent<IDrosk&, VideoMeasurementRemovedEventArgs&> VideoMeasurementRemoved;
    ZEvent<IDrosk&, VideoMeasurementEventArgs&> VideoMeasurementShown;
    ZEvent<IDrosk&, VideoSensorQueryEventArgs&> VideoSensorQuery;
    ZEvent<IDrosk&, InterfaceSubtypeChangedEventArgs&> InterfaceSubtypeChanged;
    // ---- End of the events the data library follows ----
};

}  // namespace Drosk
