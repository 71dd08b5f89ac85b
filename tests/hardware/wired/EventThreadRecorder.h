#pragma once

#include <QtCore/QString>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/IDataStreamProvider.h"
#include "hardware/api/IDrosk.h"

namespace WiredTestSupport {

// Notes the library events of the hardware, and of the measurements it is
// told to follow, with whether each was raised on the thread that made the
// recorder (the one that polls, standing for the data-engine thread). A
// driver's reader thread must raise none: it leaves its news to the next
// poll. Destroy it only once no reader runs.
class EventThreadRecorder : public ZEventHandlerHost {
public:
    explicit EventThreadRecorder(Drosk::IDrosk& hardware) : m_owner(std::this_thread::get_id())
    {
        using Self = EventThreadRecorder;
        hardware.HardwareError.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::ErrorEventArgs&>(this, &Self::OnError));
        hardware.SamplingStopped.AddHandler(
            ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, ZEventArgs&>(this, &Self::OnSamplingStopped));
        for (ZEvent<Drosk::IDrosk&, Drosk::SensorEventArgs&>* event :
             {&hardware.SensorAdded, &hardware.SensorRemoved, &hardware.SensorConnected, &hardware.SensorDisconnected})
            event->AddHandler(ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::SensorEventArgs&>(this, &Self::OnSensor));
        for (ZEvent<Drosk::IDrosk&, Drosk::InterfaceEventArgs&>* event :
             {&hardware.InterfaceAdded, &hardware.InterfaceConnected, &hardware.InterfaceDisconnected,
              &hardware.InterfaceUpdated})
            event->AddHandler(
                ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceEventArgs&>(this, &Self::OnInterface));
        hardware.InterfaceRemoved.AddHandler(ZTwoArgDelegate<Self, Self, Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs&>(
            this, &Self::OnInterfaceRemoved));
    }

    void Follow(Drosk::IDataStreamProvider& measurement)
    {
        using Self = EventThreadRecorder;
        for (ZEvent<Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&>* event :
             {&measurement.NewData, &measurement.CurrentValue})
            event->AddHandler(
                ZTwoArgDelegate<Self, Self, Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&>(this, &Self::OnData));
    }

    // How often each kind of event was raised, and the kinds raised on
    // another thread.
    std::map<QString, int> Counts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_counts;
    }
    std::vector<QString> RaisedElsewhere() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_elsewhere;
    }

private:
    void Note(const QString& kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts[kind];
        if (std::this_thread::get_id() != m_owner)
            m_elsewhere.push_back(kind);
    }
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs&) { Note(QStringLiteral("HardwareError")); }
    void OnSamplingStopped(Drosk::IDrosk&, ZEventArgs&) { Note(QStringLiteral("SamplingStopped")); }
    void OnSensor(Drosk::IDrosk&, Drosk::SensorEventArgs&) { Note(QStringLiteral("sensor event")); }
    void OnInterface(Drosk::IDrosk&, Drosk::InterfaceEventArgs&) { Note(QStringLiteral("interface event")); }
    void OnInterfaceRemoved(Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs&) { Note(QStringLiteral("InterfaceRemoved")); }
    void OnData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&) { Note(QStringLiteral("data")); }

    const std::thread::id m_owner;
    mutable std::mutex m_mutex;
    std::map<QString, int> m_counts;
    std::vector<QString> m_elsewhere;
};

}  // namespace WiredTestSupport
