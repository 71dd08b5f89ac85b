#pragma once

#include <memory>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"

namespace OlderTestSupport {

// Sensor ids of the rig's datasheets.
enum RigSensor {
    kVoltSensor = 100,
    kCounterSensor = 300,
    kTwoInputCounter = 301,
    kEdgeSensor = 302,
    // Counts with 16-bit samples.
    kTallySensor = 303,
    kHighVoltage = 20129,
    kTwoSignal = 20302,
    kPairedTimer = 21130,
    kRotary = 1131,
};

// The datasheets of both older interfaces (types 9 and 10) and of the
// sensors whose ids change how they sample, in a resource folder; the
// interface under test is built over the recording manager.
class OlderInterfaceRig {
public:
    OlderInterfaceRig();

    template <class Interface>
    std::unique_ptr<Interface> Make()
    {
        return std::make_unique<Interface>(InterfaceEnvironment{&manager, &database});
    }
    static QuarvoSensor* Attach(QuarvoInterface& interface, int channel, int sensorId)
    {
        return interface.AddSensorToChannel(interface.GetChannel(channel), sensorId, false);
    }

    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    InterfaceTestSupport::FakeManager manager{database};
};

}  // namespace OlderTestSupport
