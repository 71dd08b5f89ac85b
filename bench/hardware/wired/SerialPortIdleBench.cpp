// An open serial port on a quiet line: how often its receive thread wakes up
// per second (its reads wait 100 ms for bytes), and, without a receive
// thread, an owner polling with time-out 0 (1 ms sleep per empty read).

#include "hardware/wired/ISerialPort.h"
#include "hardware/wired/serial/SerialPort.h"
#include "sim/devices/serial/PseudoTerminal.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/ThreadWakeUps.h"

namespace SerialPortIdleBenchmarks {

namespace {

constexpr int kIdleSeconds = 2;

class SerialIdleBenchSink final : public ISerialPortEvents {
public:
    void OnDataReceived(const char*, int) override {}
    void OnError(int) override {}
};

void BM_IdleReceiveThreadWakeUps(benchmark::State& state)
{
    PseudoTerminal terminal;
    SerialPort port;
    SerialIdleBenchSink sink;
    if (!terminal.IsValid() || !port.OpenPort(terminal.LinePath()) || !port.Configure(9600, 0, 8, 1)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    port.StartReceiveThread(&sink);
    for (auto _ : state) {
        const long long before = VoluntaryWakeUps();
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        const long long after = VoluntaryWakeUps();
        // The measuring thread's own sleep is one of them.
        state.counters["wakeups_per_s"] = double(after - before - 1) / kIdleSeconds;
    }
    port.WaitReceiveThread();
}
BENCHMARK(BM_IdleReceiveThreadWakeUps)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_IdlePollingReads(benchmark::State& state)
{
    PseudoTerminal terminal;
    SerialPort port;
    if (!terminal.IsValid() || !port.OpenPort(terminal.LinePath()) || !port.Configure(115200, 0, 8, 1)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kIdleSeconds);
        long long reads = 0;
        char byte = 0;
        while (std::chrono::steady_clock::now() < end) {
            port.ReadData(&byte, 1, nullptr, 0);
            ++reads;
        }
        state.counters["reads_per_s"] = double(reads) / kIdleSeconds;
    }
}
BENCHMARK(BM_IdlePollingReads)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

}  // namespace SerialPortIdleBenchmarks
