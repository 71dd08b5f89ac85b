/*
 * Passes a custom timer's calls on to its test set, narrowing the general channel interface to the
 * library's own channel class on the way. Adding a test also runs one refresh callback shared by
 * all timers, while clearing tests or changing a source does not.
 */
#include "hardware/sensors/QuarvoMacroCustomTimer.h"

#include "hardware/sensors/CustomTimerTestSet.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"

std::function<void()>& QuarvoMacroCustomTimer::DigitalChannelsRefresh()
{
    // Built on the first call, so installing a callback does not depend on the order of static
    // initialisation.
    static std::function<void()> refresh;
    return refresh;
}

void QuarvoMacroCustomTimer::SetDigitalChannelsRefresh(std::function<void()> refresh)
{
    DigitalChannelsRefresh() = std::move(refresh);
}

QuarvoMacroCustomTimer::QuarvoMacroCustomTimer()
{
    // The methods below use the test set without a null check, so it has to exist from
    // construction on.
    SetTestSet(std::make_unique<CustomTimerTestSet>());
}

int QuarvoMacroCustomTimer::GetTestCount() const
{
    return GetTestSet()->GetTestCount();
}

bool QuarvoMacroCustomTimer::GetTest(int n, Drosk::IInterfaceChannel** source, int* kind) const
{
    QuarvoInterfaceChannel* channel = nullptr;
    // On failure the caller's source is left unwritten.
    if (!GetTestSet()->GetTest(n, kind, &channel))
        return false;
    if (source)
        *source = channel;
    return true;
}

bool QuarvoMacroCustomTimer::AddTest(Drosk::IInterfaceChannel* channel, int kind)
{
    GetTestSet()->AddTest(kind, dynamic_cast<QuarvoInterfaceChannel*>(channel));
    // Calling an empty std::function throws, hence the test before the call.
    if (DigitalChannelsRefresh())
        DigitalChannelsRefresh()();
    return true;
}

bool QuarvoMacroCustomTimer::ClearTests()
{
    GetTestSet()->ClearTests();
    return true;
}

void QuarvoMacroCustomTimer::SetTestSource(int n, Drosk::IInterfaceChannel* channel)
{
    GetTestSet()->SetTestSource(n, dynamic_cast<QuarvoInterfaceChannel*>(channel));
}

bool QuarvoMacroCustomTimer::ForwardToMeasurement() const
{
    return GetMeasurement() && GetMeasurement()->IsAvailable();
}

void QuarvoMacroCustomTimer::ForgetChannel(const QuarvoInterfaceChannel* channel)
{
    GetTestSet()->ForgetSource(channel);
}
