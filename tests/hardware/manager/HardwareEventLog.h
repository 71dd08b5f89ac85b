/*
 * Turns the hardware manager's events into a list of short texts that a test can compare or count.
 * The constructor attaches one handler to each event it follows; a handler builds its text and
 * passes it to Note, which appends it under the mutex. Tests read the list through Events or Count
 * and may empty it with Clear between steps. Events raised before the log is made are not
 * recorded, so it has to be built before the action under test.
 */
#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"

#include <QtCore/QStringList>

#include <mutex>

namespace HardwareTestSupport {

// Records the hardware manager's events by name, in order, from any
// thread: "InterfaceRemoved 1", "FrameComplete 0", "SensorNameChanged" ...
class HardwareEventLog final : public ZEventHandlerHost {
public:
    // The manager is used only during construction and no reference to it is kept. The delegates
    // hold this object's address, which is why the log must stay where it was made while events
    // can still arrive.
    explicit HardwareEventLog(Drosk::IDrosk& hardware)
    {
        using Self = HardwareEventLog;
        using Drosk::IDrosk;
        hardware.HardwareResetComplete.AddHandler(ZOneArgDelegate<Self, Self, IDrosk&>(this, &Self::OnResetComplete));
        hardware.IdleSuspendEnded.AddHandler(ZOneArgDelegate<Self, Self, IDrosk&>(this, &Self::OnSuspendEnded));
        hardware.SettingsLoaded.AddHandler(ZOneArgDelegate<Self, Self, IDrosk&>(this, &Self::OnSettingsLoaded));
        hardware.HardwareRestored.AddHandler(ZOneArgDelegate<Self, Self, IDrosk&>(this, &Self::OnRestored));
        hardware.SamplingStopped.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, ZEventArgs&>(this, &Self::OnSamplingStopped));
        // The frame events pass a bare int and no sender, hence the one-argument delegate.
        hardware.FrameComplete.AddHandler(ZOneArgDelegate<Self, Self, int>(this, &Self::OnFrameComplete));
        hardware.FrameSamplingStarted.AddHandler(ZOneArgDelegate<Self, Self, int>(this, &Self::OnFrameSampling));
        hardware.WirelessTimeSyncComplete.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::BLETimeSynceEventArgs&>(this, &Self::OnTimeSync));
        hardware.InterfaceIdentified.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::InterfaceEventArgs&>(this, &Self::OnIdentified));
        hardware.InterfaceAdded.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::InterfaceEventArgs&>(this, &Self::OnInterfaceAdded));
        hardware.InterfaceRemoved.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::InterfaceRemovedEventArgs&>(this, &Self::OnInterfaceRemoved));
        hardware.AccessoryModeAnnounced.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::AccessoryChangedEventArgs&>(this, &Self::OnModeAnnounced));
        hardware.MeasurementRemoved.AddHandler(ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::MeasurementRemovedEventArgs&>(
            this, &Self::OnMeasurementRemoved));
        hardware.MeasurementShown.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::MeasurementEventArgs&>(this, &Self::OnMeasurementShown));
        hardware.MeasurementAdded.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::MeasurementAddedEventArgs&>(this, &Self::OnMeasurementAdded));
        hardware.MeasurementMaskChanged.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::MeasurementEventArgs&>(this, &Self::OnMaskChanged));
        hardware.MeasurementAvailabilityChanged.AddHandler(
            ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::MeasurementEventArgs&>(this, &Self::OnAvailabilityChanged));
        // The sender of the output events is the output itself, not the manager, so the handler's
        // first parameter differs from that of the other two-argument events.
        hardware.OutputAttached.AddHandler(ZTwoArgDelegate<Self, Self, Drosk::IOutput&, Drosk::OutputChangedEventArgs&>(
            this, &Self::OnOutputAttached));
        hardware.OutputAnnounced.AddHandler(ZTwoArgDelegate<Self, Self, Drosk::IOutput&, Drosk::OutputChangedEventArgs&>(
            this, &Self::OnOutputAnnounced));
        // The sensor events share one signature, so a table and a single loop attach them. Here
        // name is a pointer to the handler method, not a text. The temporary vector lives until
        // the loop ends.
        for (auto& [event, name] : SensorEvents(hardware))
            event->AddHandler(ZTwoArgDelegate<Self, Self, IDrosk&, Drosk::SensorEventArgs&>(this, name));
    }

    // Returns a copy taken under the lock, so the caller can walk through it while other threads
    // go on adding events.
    QStringList Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Compares whole entries, number included: with "InterfaceRemoved 1" in the list,
    // Count("InterfaceRemoved") is 0 and Count("InterfaceRemoved 1") is 1.
    int Count(const QString& name) const { return Events().count(name); }
    // Empties the list but leaves the handlers attached, so the next event becomes the first
    // entry.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    using SensorHandler = void (HardwareEventLog::*)(Drosk::IDrosk&, Drosk::SensorEventArgs&);
    // Pairs each sensor event with its handler. The pointers lead into the manager passed in, so
    // the table is of use only while that manager exists. A new sensor event needs a row here as
    // well as a handler below.
    std::vector<std::pair<ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>*, SensorHandler>> SensorEvents(
        Drosk::IDrosk& hardware)
    {
        return {{&hardware.SensorAdded, &HardwareEventLog::OnSensorAdded},
                {&hardware.SensorRemoved, &HardwareEventLog::OnSensorRemoved},
                {&hardware.SensorReattached, &HardwareEventLog::OnSensorReattached},
                {&hardware.SensorConnected, &HardwareEventLog::OnSensorConnected},
                {&hardware.SensorDisconnected, &HardwareEventLog::OnSensorDisconnected},
                {&hardware.SensorNameChanged, &HardwareEventLog::OnSensorNameChanged},
                {&hardware.SensorMeasurementsAdding, &HardwareEventLog::OnMeasurementsAdding},
                {&hardware.SensorMeasurementsAdded, &HardwareEventLog::OnMeasurementsAdded},
                {&hardware.SensorConfigurationRequested, &HardwareEventLog::OnConfigurationRequested}};
    }
    // Every handler ends here. The lock covers just the append, so events raised at the same
    // moment on two threads are listed in the order in which they get the mutex.
    void Note(const QString& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.append(event);
    }
    void OnResetComplete(Drosk::IDrosk&) { Note(QStringLiteral("HardwareResetComplete")); }
    void OnSuspendEnded(Drosk::IDrosk&) { Note(QStringLiteral("IdleSuspendEnded")); }
    void OnSettingsLoaded(Drosk::IDrosk&) { Note(QStringLiteral("SettingsLoaded")); }
    void OnRestored(Drosk::IDrosk&) { Note(QStringLiteral("HardwareRestored")); }
    void OnSamplingStopped(Drosk::IDrosk&, ZEventArgs&) { Note(QStringLiteral("SamplingStopped")); }
    void OnFrameComplete(int value) { Note(QStringLiteral("FrameComplete %1").arg(value)); }
    void OnFrameSampling(int value) { Note(QStringLiteral("FrameSamplingStarted %1").arg(value)); }
    void OnTimeSync(Drosk::IDrosk&, Drosk::BLETimeSynceEventArgs&) { Note(QStringLiteral("WirelessTimeSyncComplete")); }
    void OnIdentified(Drosk::IDrosk&, Drosk::InterfaceEventArgs&) { Note(QStringLiteral("InterfaceIdentified")); }
    void OnInterfaceAdded(Drosk::IDrosk&, Drosk::InterfaceEventArgs&) { Note(QStringLiteral("InterfaceAdded")); }
    void OnInterfaceRemoved(Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs& args)
    {
        // The cast makes the flag a digit: true is noted as "InterfaceRemoved 1", false as
        // "InterfaceRemoved 0".
        Note(QStringLiteral("InterfaceRemoved %1").arg(int(args.duringOperation)));
    }
    void OnModeAnnounced(Drosk::IDrosk&, Drosk::AccessoryChangedEventArgs& args)
    {
        // The state goes in as it is, not reduced to 0 or 1 as the output flags are.
        Note(QStringLiteral("AccessoryModeAnnounced %1").arg(args.state));
    }
    // With the flag: "OutputAttached 0", "OutputAnnounced 1".
    void OnOutputAttached(Drosk::IOutput&, Drosk::OutputChangedEventArgs& args)
    {
        Note(QStringLiteral("OutputAttached %1").arg(args.flag ? 1 : 0));
    }
    void OnOutputAnnounced(Drosk::IOutput&, Drosk::OutputChangedEventArgs& args)
    {
        Note(QStringLiteral("OutputAnnounced %1").arg(args.flag ? 1 : 0));
    }
    void OnMeasurementRemoved(Drosk::IDrosk&, Drosk::MeasurementRemovedEventArgs& args)
    {
        // The number tells whether the measurement was kept: "MeasurementRemoved 1" if so,
        // "MeasurementRemoved 0" if not.
        Note(QStringLiteral("MeasurementRemoved %1").arg(args.kept ? 1 : 0));
    }
    // With the measurement's id: "MeasurementMaskChanged 2".
    void OnMaskChanged(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args)
    {
        // The id is read while the event is being raised and only the text is stored, so the entry
        // stays valid after the measurement is gone. The event must carry a measurement, as the
        // pointer is used unchecked.
        Note(QStringLiteral("MeasurementMaskChanged %1").arg(args.measurement->GetId()));
    }
    void OnAvailabilityChanged(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args)
    {
        Note(QStringLiteral("MeasurementAvailabilityChanged %1").arg(args.measurement->GetId()));
    }
    // Noted without an id, unlike the mask and availability events: a test can count these entries
    // but not tell from them which measurement was meant.
    void OnMeasurementShown(Drosk::IDrosk&, Drosk::MeasurementEventArgs&) { Note(QStringLiteral("MeasurementShown")); }
    void OnMeasurementAdded(Drosk::IDrosk&, Drosk::MeasurementAddedEventArgs&) { Note(QStringLiteral("MeasurementAdded")); }
    // The sensor handlers note the bare event name and never look at the arguments, so entries for
    // different sensors are alike.
    void OnSensorAdded(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("SensorAdded")); }
    void OnSensorRemoved(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("SensorRemoved")); }
    void OnSensorReattached(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("SensorReattached")); }
    void OnSensorConnected(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("SensorConnected")); }
    void OnSensorDisconnected(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("SensorDisconnected")); }
    void OnSensorNameChanged(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("SensorNameChanged")); }
    // The text follows the event's name, with "Sensor" in front, not the handler's; tests must
    // look for "SensorMeasurementsAdding".
    void OnMeasurementsAdding(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("SensorMeasurementsAdding")); }
    void OnMeasurementsAdded(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("SensorMeasurementsAdded")); }
    void OnConfigurationRequested(Drosk::IDrosk&, Drosk::SensorEventArgs&)
    {
        Note(QStringLiteral("SensorConfigurationRequested"));
    }

    // Mutable so that the const Events() can lock it.
    mutable std::mutex m_mutex;
    // Guarded by m_mutex; oldest entry first.
    QStringList m_events;
};

}  // namespace HardwareTestSupport
