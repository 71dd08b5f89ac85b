#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "hardware/api/IDigitalInterface.h"
#include "hardware/wired/sensorbus/digital/DigitalTransition.h"

namespace Drosk {
class IDrosk;
}  // namespace Drosk

class IDatasheetDatabase;
class QDomElement;
class QuarvoInterface;
class QuarvoMeasurement;
class QuarvoSensor;

// The hardware manager's digital timing service: it owns the custom-timer
// sensor (id 21000, whose measurements are custom timers), answers the
// questions about digital sensors, channels and timing probes over the
// manager's interfaces, keeps each custom timer's readiness in step with
// the plugs of its events' channels, and saves and restores the custom
// timers ("Interface" element of type 15). No lock of its own: the manager's
// thread and the application call it.
class QuarvoDigitalInterface final : public Drosk::IDigitalInterface, public IDigitalTimingService {
public:
    // What the service asks of the manager: a new sensor by id (null when
    // the datasheets do not know it; the caller owns it), and its
    // announcement.
    struct ManagerHooks {
        std::function<QuarvoSensor*(int sensorId)> createSensor;
        std::function<void(QuarvoSensor*)> announceSensor;
    };

    QuarvoDigitalInterface(Drosk::IDrosk& hardware, const IDatasheetDatabase* datasheets, ManagerHooks hooks);
    ~QuarvoDigitalInterface() override;

    static constexpr int kCustomTimerSensorId = 21000;
    static constexpr int kSettingsType = 15;

    QuarvoSensor* GetCustomTimerSensor() const { return m_customTimerSensor.get(); }

    // ---- Drosk::IDigitalInterface ----
    void GetDigitalSensors(std::vector<Drosk::ISensor*>& sensors) const override;
    void GetCustomTimers(std::vector<Drosk::ICustomTimer*>& timers) const override;
    Drosk::ICustomTimer* CreateCustomTimer(const QString& name) override;
    bool RemoveCustomTimer(Drosk::ICustomTimer* timer, bool keep) override;
    bool RestoreCustomTimer(Drosk::ICustomTimer* timer) override;
    bool HasNoDigitalConflict(const Drosk::IInterface*, const Drosk::ISensor*) const override { return true; }
    void GetDigitalChannels(std::vector<Drosk::IInterfaceChannel*>& channels) const override;
    bool CanUseDigitalTiming(const Drosk::IInterface* interface, const Drosk::ISensor* timer) const override;
    bool HasTimingProbe() const override;
    int CountTimingProbes() const override;
    int CountInterfaceTimingProbes(const Drosk::IInterface* interface, bool includeTimers) const override;

    // ---- IDigitalTimingService ----
    // The sensor on the transition's channel, then the custom-timer sensor,
    // process it; true.
    bool DispatchTransition(const DigitalTransition& transition) override;
    bool IsChannelInCustomTimer(const QuarvoInterfaceChannel* channel) const override;
    // Every custom timer's measurement is ready when each of its events'
    // channels is plugged (or detects no plugs) on a connected interface;
    // the manager's event of that state follows on every call.
    void UpdateDigitalChannels() override;

    // The interface is about to be deleted: the custom timers' events on
    // its channels lose them (they would point at freed channels).
    void ForgetInterfaceChannels(const QuarvoInterface& interface);

    // ---- Settings ----
    // A new custom-timer sensor from the element; false for a missing
    // Channel, an unknown sensor 21000, a missing EventList or an event
    // whose Index names no digital channel (the rest is still read).
    bool LoadSettings(const QDomElement& element);
    void SaveSettings(QDomElement& element) const;

private:
    std::vector<QuarvoInterface*> Interfaces() const;
    // The old sensor's measurements and the sensor are announced removed
    // before it is deleted.
    void ReplaceCustomTimerSensor(QuarvoSensor* sensor);
    // The timer leaves the user lists of the digital channels.
    void ForgetTimerUser(const Drosk::ICustomTimer* timer);
    // The custom-timer sensor's measurement driven by the timer; null when
    // there is none. The timer itself is only compared, never called, so a
    // stale one finds nothing.
    QuarvoMeasurement* FindMeasurementOfTimer(const Drosk::ICustomTimer* timer) const;
    bool LoadEventList(Drosk::ICustomTimer* timer, const QDomElement& measurement,
                       const std::vector<std::pair<int, QuarvoInterfaceChannel*>>& channels) const;

    Drosk::IDrosk& m_hardware;
    const IDatasheetDatabase* m_datasheets;
    ManagerHooks m_hooks;
    std::unique_ptr<QuarvoSensor> m_customTimerSensor;
};
