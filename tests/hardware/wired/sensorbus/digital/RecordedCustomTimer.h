#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "hardware/api/ICustomTimer.h"
#include "hardware/sensors/MacroRig.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

namespace DigitalTestSupport {

// A new custom timer of the service with the given events (channel, kind),
// handing each value to its measurement at once and recording them there.
class RecordedCustomTimer {
public:
    using Event = std::pair<Drosk::IInterfaceChannel*, int>;

    RecordedCustomTimer(QuarvoDigitalInterface& service, const std::vector<Event>& events)
    {
        Drosk::ICustomTimer* timer = service.CreateCustomTimer(QStringLiteral("Recorded"));
        if (timer == nullptr)
            return;
        for (const Event& event : events)
            timer->AddTest(event.first, event.second);
        measurement = static_cast<QuarvoMeasurement*>(timer->GetMeasurement());
        measurement->GetMacro()->SetDeliveryBuffer(16, true);
        samples = std::make_unique<TestSupport::DeliveryRecorder>(*measurement);
    }

    // Null when the service could make no custom timer.
    QuarvoMeasurement* measurement = nullptr;
    std::unique_ptr<TestSupport::DeliveryRecorder> samples;
};

}  // namespace DigitalTestSupport
