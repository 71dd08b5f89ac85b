// Heart Rate Measurement notifications from a belt in radio range: the
// decoding must read only the bytes that came and give a rate their form
// allows, and the whole road (radio, system-stack device, interface) must
// take any notification without harm.
//
// Input: the notification's bytes.
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/bluetooth/IBLEScanner.h"
#include "hardware/bluetooth/interfaces/HeartRateMeasurement.h"
#include "hardware/bluetooth/interfaces/StandardBLEInterface.h"
#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "hardware/bluetooth/transport/WinBLEScanner.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "sim/devices/radio/HeartRatePeripheral.h"

namespace {

constexpr std::uint64_t kFuzzedBeltAddress = 0xA0B1C2112233;

void CheckDecodedRate(const std::vector<std::uint8_t>& bytes)
{
    // An exact-sized copy, so a read past it shows under the sanitizers.
    const quint16 rate = DecodeHeartRateMeasurement(bytes.empty() ? nullptr : bytes.data(),
                                                    static_cast<int>(bytes.size()));
    if (bytes.size() < 2 && rate != 0)
        std::abort();
    const bool sixteenBit = !bytes.empty() && (bytes[0] & 1) != 0;
    if (sixteenBit && bytes.size() < 3 && rate != 0)
        std::abort();
    if (!sixteenBit && bytes.size() >= 2 && rate != bytes[1])
        std::abort();
    if (sixteenBit && bytes.size() >= 3 && rate != (bytes[1] | bytes[2] << 8))
        std::abort();
}

// A belt the interface is connected to over the simulated radio.
struct FuzzedBeltLink {
    FuzzedBeltLink()
    {
        BLEScanners::WindowsStandIn() = &systemScanner;
        BLEScanners::DongleStandIn() = &dongleScanner;
        systemScanner.StartScan();
        belt.Advertise(QStringLiteral("Polar Fuzz"));
        if (!interface.ConnectToHardware(QStringLiteral("Polar Fuzz")))
            std::abort();
    }

    Platform::SimulatedBleRadio radio;
    SimDevices::HeartRatePeripheral belt{radio, kFuzzedBeltAddress};
    WinBLEScanner systemScanner{&radio};
    BLEDScanner dongleScanner;
    StandardBLEInterface interface;
};

void CheckInterfaceTakesIt(const std::vector<std::uint8_t>& bytes)
{
    static FuzzedBeltLink* link = new FuzzedBeltLink;
    link->belt.Notify(bytes);
    if (link->belt.Flush() != 1)
        std::abort();
    link->interface.PollForData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 512)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const std::vector<std::uint8_t> bytes(data, data + size);
    CheckDecodedRate(bytes);
    CheckInterfaceTakesIt(bytes);
    return 0;
}
