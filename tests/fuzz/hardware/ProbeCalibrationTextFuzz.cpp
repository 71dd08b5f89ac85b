// Calibration texts typed on the page and a probe's answers are outside
// input: the first byte picks what the rest is for, and whatever it holds,
// the probe is touched only by a write that reports success.
//
// Input: one selector byte, then
//   0  an ozone calibration text for sensor 2084,
//   1  the cap coefficients of the wireless dissolved-oxygen probe (2049),
//   2  the cap coefficients of a wired dissolved-oxygen probe (236),
//   3+ the answers of a wired probe to one command exchange that reads.
#include "hardware/sensors/FakeBLEDriver.h"
#include "hardware/sensors/FakeInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdlib>

namespace {

constexpr int ProbeSensorIds[] = {2084, 2049, 236};

void CheckTheProbeWasTouchedOnlyOnSuccess(bool written, const HardwareTestSupport::FakeInterface& interface,
                                          const HardwareTestSupport::FakeBLEDriver& driver, int error)
{
    const bool touched = !interface.written.empty() || driver.writes > 0 || !driver.capCoefficients.empty();
    if (!written && touched && error != -1)
        std::abort();
    if (written && (!touched || error != 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    if (size == 0)
        return 0;
    const int selector = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), int(size - 1));

    HardwareTestSupport::FakeInterface interface;
    HardwareTestSupport::FakeBLEDriver driver;
    interface.bleDriverObject = &driver;
    QuarvoInterfaceChannel channel(1);
    QuarvoSensor sensor(selector < 3 ? ProbeSensorIds[selector] : 236);
    sensor.AttachToInterface(&interface);
    sensor.SetChannels({&channel});

    if (selector >= 3) {
        for (int at = 0; at < rest.size();) {
            const int length = std::min<int>(quint8(rest[at]) % 40, int(rest.size()) - at - 1);
            const char* answer = rest.constData() + at + 1;
            interface.scriptedReads.emplace_back(answer, answer + length);
            at += 1 + length;
        }
        quint8 buffer[32] = {};
        int outLength = -1;
        if (sensor.ExecuteODOWriteCmd(48, buffer, int(sizeof buffer), &outLength) &&
            (outLength < 0 || outLength > int(sizeof buffer)))
            std::abort();
        return 0;
    }
    int error = 0;
    const bool written = selector == 0 ? sensor.WriteO3Calibration(QString::fromUtf8(rest), &error)
                                       : sensor.WriteCapCoefficients(rest, &error);
    CheckTheProbeWasTouchedOnlyOnSuccess(written, interface, driver, error);
    return 0;
}
