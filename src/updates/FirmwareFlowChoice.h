#pragma once

#include <QtCore/QtGlobal>

#include "updates/IFirmwareUpdateFlows.h"

// Which flow updates a device, by its dispatch key (the USB product id, or
// the BLE device type id without USB) and its first component.
struct FirmwareFlowChoice {
    enum Kind {
        // No flow updates such a device; it is done.
        NoFlow,
        RunFlow,
        // A VorrelLink whose first component is neither kind it can run.
        InvalidVorrelLink,
    };
    Kind kind = NoFlow;
    FirmwareUpdateFlow flow = FirmwareUpdateFlow::Cablet;
};

FirmwareFlowChoice ChooseFirmwareFlow(quint32 key, int firstType, int firstGeneration, bool hasBleDriver);
