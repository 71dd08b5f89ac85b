// The handheld logger's writers: its extended boot loader in RAM, and the
// staged copies that boot loader carries out for the power manager, the
// programmable logic's configuration and the main firmware.
#include "updates/programmer/QuadrinProgrammer.h"

#include <algorithm>
#include <cstdint>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "updates/programmer/FirmwarePause.h"

namespace {

constexpr int kQvxChunk = 4096;
constexpr quint32 kQvxBootLoaderBase = 0x20000000;
constexpr int kQvxBootLoaderLimit = 0x1000000;
constexpr quint32 kQvxStage = 0x20040000;

// The status word of a copy the logger has not started yet.
constexpr qint32 kQvxCopyNotStarted = 0x7FFFFFFF;
constexpr int kQvxPollMs = 1000;

}  // namespace

// One staged copy: its limits and request, and how its progress spreads
// over writing, reading back and copying (weights in expected durations).
struct QuadrinProgrammer::StagedCopyPlan {
    int maxLength;
    bool (QuadrinDriver::*copyRequest)(std::uint32_t, std::uint32_t, std::uint32_t);
    quint32 destination;
    bool readBackStage;
    bool verifyDestination;
    // The main firmware's progress shares and its end wait, which fails
    // when it runs out.
    bool mainFirmware;
    int startPolls;
    int endPolls;
    // Filled by Weigh from the image length.
    int length = 0;
    int writeShare = 0;
    int copyShare = 0;
    int waitStep = 0;

    void Weigh(int imageLength, int weight, int copyUnits, int waitSpan)
    {
        length = imageLength;
        writeShare = (imageLength / 64000) * 100 / weight;
        copyShare = copyUnits * 100 / weight;
        waitStep = waitSpan / weight;
    }
    // Where progress stands once the stage is written (and read back).
    int AfterStage() const { return mainFirmware ? writeShare : 2 * writeShare; }
};

bool QuadrinProgrammer::RunQvxExtendedBootLoader()
{
    if (!m_link)
        return Fail(ProgrammerNoLink);
    const int length = m_image.size();
    if (length < 1 || length > kQvxBootLoaderLimit)
        return Fail(ProgrammerBadImage);
    for (int offset = 0; offset < length; offset += kQvxChunk) {
        const int count = std::min(kQvxChunk, length - offset);
        if (!m_link->WriteMemory(count, kQvxBootLoaderBase + quint32(offset), ImageAt(offset)))
            return Fail(ProgrammerWriteFailed);
    }
    if (!m_link->SetProgrammingControl(kQvxBootLoaderBase))
        return Fail(ProgrammerLoadFailed);
    m_error = ProgrammerNoError;
    return true;
}

bool QuadrinProgrammer::WriteQvxFpgaConfig()
{
    StagedCopyPlan plan{0x7FFFF, &QuadrinDriver::SetLogicTransferWindow, 0, true, false, false, 15, 40};
    const int length = m_image.size();
    plan.Weigh(length, 3 * (length / 64000) + length / 50000 + 5, length / 50000, 500);
    return RunStagedCopy(plan);
}

bool QuadrinProgrammer::WriteQvxPowerManager()
{
    StagedCopyPlan plan{0x7FFF, &QuadrinDriver::SetPowerManagerTransferWindow, 0x8000, true, false, false, 15, 40};
    const int length = m_image.size();
    plan.Weigh(length, 3 * (length / 64000) + length / 50000 + 2, length / 50000, 200);
    return RunStagedCopy(plan);
}

bool QuadrinProgrammer::WriteQvxMainFirmware(bool verify)
{
    StagedCopyPlan plan{0x7FFFFF, &QuadrinDriver::SetTransferWindow, 0x10000000, verify, verify, true, 180, 200};
    const int length = m_image.size();
    plan.Weigh(length, length / 64000 + length / 100000 + 120, length / 100000, 12000);
    return RunStagedCopy(plan);
}

bool QuadrinProgrammer::RunStagedCopy(const StagedCopyPlan& plan)
{
    if (!m_link)
        return Fail(ProgrammerNoLink);
    if (plan.length < 1 || plan.length > plan.maxLength)
        return Fail(ProgrammerBadImage);
    RaiseProgress(0);
    if (!WriteStage(plan))
        return false;
    if (plan.readBackStage && !ReadBackStaged(plan, kQvxStage, plan.mainFirmware ? 0 : plan.writeShare))
        return false;
    if (!(m_link->*plan.copyRequest)(plan.destination, kQvxStage, quint32(plan.length) + 4))
        return Fail(ProgrammerCommandFailed);
    qint32 status = 0;
    if (!WaitForCopyStart(plan, status) || !WaitForCopyEnd(plan, status))
        return false;
    const int verifyBase = plan.waitStep + 2 * plan.writeShare + plan.copyShare;
    if (plan.verifyDestination && !ReadBackStaged(plan, plan.destination, verifyBase))
        return false;
    RaiseProgress(100);
    return true;
}

bool QuadrinProgrammer::WriteStage(const StagedCopyPlan& plan)
{
    for (int offset = 0; offset < plan.length; offset += kQvxChunk) {
        const int count = std::min(kQvxChunk, plan.length - offset);
        if (!m_link->WriteMemory(count, kQvxStage + quint32(offset), ImageAt(offset)))
            return Fail(ProgrammerStagedWriteFailed);
        RaiseProgress(int(qint64(offset) * plan.writeShare / plan.length));
    }
    return true;
}

bool QuadrinProgrammer::ReadBackStaged(const StagedCopyPlan& plan, quint32 base, int progressBase)
{
    for (int offset = 0; offset < plan.length; offset += kQvxChunk) {
        const int count = std::min(kQvxChunk, plan.length - offset);
        if (!m_link->ReadMemory(count, base + quint32(offset), ReadBuffer(count, 0x00)))
            return Fail(ProgrammerStagedReadFailed);
        if (!MatchesImage(offset, count))
            return Fail(ProgrammerVerifyFailed);
        RaiseProgress(progressBase + int(qint64(offset) * plan.writeShare / plan.length));
    }
    return true;
}

// Leaves in `status` the first word that is not "not started".
bool QuadrinProgrammer::WaitForCopyStart(const StagedCopyPlan& plan, qint32& status)
{
    const int divisor = plan.mainFirmware ? 120 : 5;
    int waited = 0;
    for (int poll = 0;; ++poll) {
        if (!m_link->ReadStatusWord(status) || status < 0)
            return Fail(ProgrammerCommandFailed);
        if (status != kQvxCopyNotStarted)
            return true;
        waited += plan.waitStep;
        RaiseProgress(plan.AfterStage() + waited / divisor);
        m_pause.Pause(kQvxPollMs);
        if (poll + 1 == plan.startPolls)
            return Fail(ProgrammerTimedOut);
    }
}

// The first poll takes the word that ended the start wait.
bool QuadrinProgrammer::WaitForCopyEnd(const StagedCopyPlan& plan, qint32 status)
{
    for (int poll = 0; poll < plan.endPolls; ++poll) {
        if (poll > 0 && !m_link->ReadStatusWord(status))
            return Fail(ProgrammerReadFailed);
        if (status < 0)
            return Fail(ProgrammerReadFailed);
        if (status == 0)
            return true;
        // A count above the image (a confused logger) shows as no progress.
        const qint64 copied = plan.length - std::min<qint64>(status, plan.length);
        RaiseProgress(plan.waitStep + plan.AfterStage() + int(copied * plan.copyShare / plan.length));
        m_pause.Pause(kQvxPollMs);
    }
    return plan.mainFirmware ? Fail(ProgrammerTimedOut) : true;
}
