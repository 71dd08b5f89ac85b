#include "updates/flows/QuarvoFirmwareFlows.h"

#include "updates/QuarvoFirmwareDevice.h"
#include "updates/flows/FamilyFlows.h"
#include "updates/flows/FirmwareFlowRun.h"

bool QuarvoFirmwareFlows::Run(FirmwareUpdateFlow flow, QuarvoFirmwareDevice& device)
{
    using Flow = FirmwareUpdateFlow;
    FirmwareFlowRun run(device, m_services);
    switch (flow) {
    case Flow::Cablet:
        return FirmwareFlows::UpdateCablet(run);
    case Flow::Trevaxo:
        return FirmwareFlows::UpdateTrevaxo(run);
    case Flow::Ampbay:
        return FirmwareFlows::UpdateAmpbay(run);
    case Flow::QvxLogger:
        return FirmwareFlows::UpdateQvxLogger(run);
    case Flow::ByBootLoader:
        return FirmwareFlows::UpdateByBootLoader(run);
    case Flow::CypressDevice:
        return FirmwareFlows::UpdateCypressDevice(run);
    case Flow::NxInterface:
        return FirmwareFlows::UpdateNxInterface(run);
    case Flow::BleBridgeDevice:
        return FirmwareFlows::UpdateBleBridgeDevice(run);
    case Flow::WirelessSensor:
        return FirmwareFlows::UpdateWirelessSensor(run);
    }
    return run.Fail(QStringLiteral("QuarvoFirmwareFlows::Run: no update flow for %1").arg(device.GetKindName()));
}
