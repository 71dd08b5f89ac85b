// Cost of a boot-loader write per byte: WriteByBootLoader of 128 KB and 1 MB
// images to the simulated device over the simulated bus. The programmer
// stamps the image once in place and hands every page straight from it, so
// eight times the bytes should cost about eight times the time.
#include <benchmark/benchmark.h>

#include "updates/programmer/QuadrinProgrammer.h"
#include "updates/support/FirmwareLinkRig.h"

namespace {

void BM_WriteByBootLoader(benchmark::State& state)
{
    FirmwareLinkRig rig(16);
    rig.device.SetRecording(false);
    QByteArray image(int(state.range(0)), '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13 + i / 4096);
    for (auto _ : state) {
        QuadrinProgrammer programmer(rig.pause);
        programmer.SetLink(rig.link.get());
        programmer.SetImageBytes(image);
        if (!programmer.WriteByBootLoader())
            state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_WriteByBootLoader)->Arg(128 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
