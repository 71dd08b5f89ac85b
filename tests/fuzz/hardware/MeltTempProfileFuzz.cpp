// A melt-temperature profile text run over a series of data polls, with
// the apparatus reporting its operations done and time passing, without a
// crash, an overflow or a step past the list.
//
// Input: the profile text (UTF-8).
#include "hardware/bluetooth/interface/MeltTempProfile.h"

#include <QtCore/QString>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr int ProfileFuzzPolls = 64;
constexpr quint32 ProfileFuzzPollSpacingMs = 60'000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MeltTempProfile profile;
    profile.SetText(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    profile.Restart();
    quint32 now = 0xFFFF0000u;
    int steps = 0;
    for (int poll = 0; poll < ProfileFuzzPolls; ++poll) {
        if (poll % 3 == 2)
            profile.Advance();
        const auto step = profile.Poll(poll % 2 == 0 ? MeltTempProfile::OperationDone : 0, now);
        now += ProfileFuzzPollSpacingMs;
        if (!step)
            continue;
        ++steps;
        // Every step is reported once, and the end once after them.
        if (step->code != MeltTempProfile::AllDone && step->index != profile.StepIndex() - 1)
            std::abort();
    }
    if (steps > ProfileFuzzPolls)
        std::abort();
    return 0;
}
