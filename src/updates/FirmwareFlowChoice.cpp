#include "updates/FirmwareFlowChoice.h"

namespace {

constexpr int kVorrelLinkFirstGeneration = 11;
constexpr int kVorrelLinkSecondGeneration = 25;
constexpr quint32 kTrevaxoBootController = 0x2131;
constexpr quint32 kFirstWirelessSensor = 1024;
constexpr quint32 kLastWirelessSensor = 1279;

FirmwareFlowChoice Run(FirmwareUpdateFlow flow)
{
    return {FirmwareFlowChoice::RunFlow, flow};
}

}  // namespace

FirmwareFlowChoice ChooseFirmwareFlow(quint32 key, int firstType, int firstGeneration, bool hasBleDriver)
{
    using Flow = FirmwareUpdateFlow;
    switch (key) {
    case 2:
        return Run(Flow::Cablet);
    case 3:
    case kTrevaxoBootController:
        return Run(Flow::Trevaxo);
    case 5:
        return Run(Flow::Ampbay);
    case 6:
        return Run(Flow::QvxLogger);
    case 9:
        if (firstType == kVorrelLinkFirstGeneration)
            return Run(Flow::ByBootLoader);
        if (firstType == kVorrelLinkSecondGeneration)
            return Run(Flow::CypressDevice);
        return {FirmwareFlowChoice::InvalidVorrelLink, Flow::Cablet};
    case 10:
    case 11:
    case 256:
        return Run(Flow::ByBootLoader);
    case 12:
    case 14:
        return Run(Flow::NxInterface);
    case 13:
    case 15:
    case 16:
    case 33:
        return Run(Flow::CypressDevice);
    case 17:
        return Run(Flow::BleBridgeDevice);
    case 32:
        return Run(firstGeneration == 2 ? Flow::BleBridgeDevice : Flow::CypressDevice);
    default:
        if (key >= kFirstWirelessSensor && key <= kLastWirelessSensor && hasBleDriver)
            return Run(Flow::WirelessSensor);
        return {};
    }
}
