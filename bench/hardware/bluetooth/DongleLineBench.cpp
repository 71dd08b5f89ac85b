// The BLE dongle over a real serial port: the simulated dongle sits at the
// far end of a pseudo-terminal and the scanner opens the line as it would
// the dongle's. Measured: one command's round trip (written, answered, the
// response read by the receive thread and the waiting command woken), and
// how often the scanner's threads wake up per second while nothing comes
// (its receive thread polls the line with time-out 0 and a 1 ms sleep).

#include "hardware/bluetooth/transport/BLEDScanner.h"
#include "hardware/bluetooth/transport/BgLibPacket.h"
#include "hardware/wired/serial/SerialPort.h"
#include "sim/devices/radio/BgLibDongle.h"
#include "sim/devices/serial/TerminalCarriedDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/ThreadWakeUps.h"

namespace DongleLineBenchmarks {

namespace {

constexpr int kIdleSeconds = 2;

struct DongleOnTerminal {
    SimDevices::BgLibDongle dongle;
    SimDevices::TerminalCarriedDevice carrier{dongle};
    BLEDScanner scanner{BLEDScanner::DongleLine{[this] { return carrier.LinePath(); },
                                                [] { return std::make_unique<SerialPort>(); }}};
};

void BM_DongleCommandRoundTrip(benchmark::State& state)
{
    DongleOnTerminal rig;
    if (!rig.carrier.IsValid() || !rig.scanner.StartScan()) {
        state.SkipWithError("no pseudo-terminal or the scanner did not start");
        return;
    }
    const QByteArray parameters = BgLib::PayloadWriter().U16(75).U16(50).U8(0).Bytes();
    for (auto _ : state)
        rig.scanner.SendCommand(BgLib::Ids::GapClass, BgLib::Ids::SetScanParameters, parameters);
}
BENCHMARK(BM_DongleCommandRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DongleIdleWakeUps(benchmark::State& state)
{
    DongleOnTerminal rig;
    if (!rig.carrier.IsValid() || !rig.scanner.StartScan()) {
        state.SkipWithError("no pseudo-terminal or the scanner did not start");
        return;
    }
    for (auto _ : state) {
        const long long before = VoluntaryWakeUps(SimDevices::TerminalCarriedDevice::kThreadName);
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        const long long after = VoluntaryWakeUps(SimDevices::TerminalCarriedDevice::kThreadName);
        // The measuring thread's own sleep is one of them.
        state.counters["wakeups_per_s"] = double(after - before - 1) / kIdleSeconds;
    }
}
BENCHMARK(BM_DongleIdleWakeUps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

}  // namespace DongleLineBenchmarks
