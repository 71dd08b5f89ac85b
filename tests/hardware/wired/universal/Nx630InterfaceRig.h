#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "hardware/wired/universal/Nx630Interface.h"
#include "hardware/wired/universal/Nx630Rig.h"

#include <QtCore/QStringList>

#include <memory>

namespace UniversalTestSupport {

// Channels of both models as their datasheets lay them out, a double-valued
// analog sensor, a smart sensor that can trigger, a counter and an output.
QByteArray UniversalDatasheets();

// Scripts the device so that an interface attaching to it calibrates
// cleanly: mid-scale status, a valid reference reading and a calibration
// record of its header alone.
void ScriptCleanCalibration(SimulatedDevices::SimulatedNx630Device& device);

// The events of the manager the interface raises, by name, in order.
class UniversalEventLog final : public ZEventHandlerHost {
public:
    explicit UniversalEventLog(Drosk::IDrosk& hardware);
    QStringList events;

private:
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args);
    void OnExpansion(Drosk::IDrosk&, Drosk::ExpansionPortActivatedEventArgs& args);
    void OnChannelConnected(Drosk::IDrosk&, Drosk::ChannelEventArgs& args);
    void OnChannelDisconnected(Drosk::IDrosk&, Drosk::ChannelEventArgs& args);
    void OnDigital(Drosk::IDrosk&, Drosk::DigitalEventArgs& args);
};

// A universal interface of either model on the simulated bus, with the
// manager it reports to.
struct InterfaceRig {
    explicit InterfaceRig(int type = Nx630Interface::LargerType);
    ~InterfaceRig();

    // Attaches and calibrates; the device is scripted to calibrate cleanly.
    bool Attach();
    QuarvoSensor* AddSensor(int channel, int sensorId);
    // Queues the bytes on the pipe and waits until the reader has them.
    void Stream(const QByteArray& bytes);

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    std::unique_ptr<InterfaceTestSupport::FakeManager> manager;
    std::unique_ptr<UniversalEventLog> events;
    ClockPause pause;
    Platform::SimulatedUsbBus bus;
    SimulatedDevices::SimulatedNx630Device device;
    WinUsbDriver usb;
    std::unique_ptr<Nx630Interface> interface;
};

}  // namespace UniversalTestSupport
