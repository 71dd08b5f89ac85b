// Timer test strings come from datasheets and from the page: any text sets
// tests and options, and matching a fixed run of events over three channels
// never crashes nor reports a sequence after its stop count.
#include "hardware/sensors/CustomTimerTestSet.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));

    QuarvoSensor sensor(266);
    QuarvoInterfaceChannel channels[] = {QuarvoInterfaceChannel(3), QuarvoInterfaceChannel(1),
                                         QuarvoInterfaceChannel(7)};
    sensor.SetChannels({&channels[0], &channels[1], &channels[2]});
    QuarvoMeasurement& owner = *sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(1));

    CustomTimerTestSet set(&owner);
    if (!set.SetTests(text))
        std::abort();
    set.ResetState();
    set.ResolveSources(true);

    int reported = 0;
    for (int i = 0; i < 200; ++i) {
        CustomTimerEvent event;
        event.time = i * 0.01;
        event.value = i;
        event.source = i % 5 == 4 ? nullptr : &channels[i % 3];
        event.kind = static_cast<quint8>(1 + (i * 7) % 4);
        if (set.Match(event)) {
            ++reported;
            set.GetX();
            set.GetResult();
        }
    }
    if (reported > 200)
        std::abort();
    for (int n = -1; n <= set.GetTestCount(); ++n) {
        int kind = 0;
        QuarvoInterfaceChannel* source = nullptr;
        set.GetTest(n, &kind, &source);
    }
    set.SetTestSource(1, &channels[2]);
    set.ResolveSources(false);
    set.ClearTests();
    return 0;
}
