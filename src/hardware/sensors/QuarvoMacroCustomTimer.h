#pragma once

#include "hardware/api/ICustomTimer.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include <functional>

class QuarvoInterfaceChannel;

// A custom timer the user builds test by test: a macro that always owns a
// test set and yields a value each time the set completes a sequence.
class QuarvoMacroCustomTimer final : public QuarvoMeasurementMacro, public Drosk::ICustomTimer {
public:
    // Called after a test was added, so the hardware manager's digital
    // interface refreshes its digital channels; installed by the manager.
    static void SetDigitalChannelsRefresh(std::function<void()> refresh);

    QuarvoMacroCustomTimer();

    int GetTestCount() const override;
    bool GetTest(int n, Drosk::IInterfaceChannel** source, int* kind) const override;
    // Only an interface channel of this library binds; anything else is
    // stored as no channel.
    bool AddTest(Drosk::IInterfaceChannel* channel, int kind) override;
    bool ClearTests() override;
    QuarvoMeasurement* GetMeasurement() const override { return QuarvoMeasurementMacro::GetMeasurement(); }
    void SetTestSource(int n, Drosk::IInterfaceChannel* channel) override;
    bool ForwardToMeasurement() const override;
    // The channel is going away; its events stop matching.
    void ForgetChannel(const QuarvoInterfaceChannel* channel);

private:
    static std::function<void()>& DigitalChannelsRefresh();
};
