#pragma once

class QuarvoFirmwareDevice;

// The update flow of each device family.
enum class FirmwareUpdateFlow {
    Cablet,
    Trevaxo,
    Ampbay,
    QvxLogger,
    ByBootLoader,
    CypressDevice,
    NxInterface,
    BleBridgeDevice,
    WirelessSensor,
};

// Runs the flows of the device families; the flows' library installs it on
// the manager. A flow returns true when the device is done for now, false
// when it switched the device into a boot loader and waits for its return.
class IFirmwareUpdateFlows {
public:
    virtual ~IFirmwareUpdateFlows() = default;
    virtual bool Run(FirmwareUpdateFlow flow, QuarvoFirmwareDevice& device) = 0;
};
