// Manual sampling: the stored target a new run starts with, the active
// targets that receive each kept sample, and the kept sample itself.
#include "experiment/ZExperimentControl.h"

#include "data/repository/IRepositoryRunControl.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/IExperimentSettings.h"

using namespace ExperimentControls;

namespace {

// Lists are the same when, position by position, they name the same data
// source at the same index; the data set, type and unit do not count.
bool SameManualTargets(const QVector<ZDataToken>& a, const QVector<ZDataToken>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].GetEUID() != b[i].GetEUID() || a[i].GetRow() != b[i].GetRow())
            return false;
    return true;
}

}  // namespace

int ZExperimentControl::SetManualTarget(const ZDataToken& target)
{
    m_manualTarget = target;
    return m_manualTarget.GetRow();
}

void ZExperimentControl::SetActiveManualTarget(const ZDataToken& target)
{
    SetActiveManualTargets({target});
}

void ZExperimentControl::SetActiveManualTargets(const QVector<ZDataToken>& targets)
{
    if (SameManualTargets(targets, m_activeManualTargets))
        return;
    QVector<ZDataToken> old = m_activeManualTargets;
    m_activeManualTargets = targets;
    if (ActiveManualTargetsChanged.HandlerCount() > 0) {
        ZActiveManualTargetsEventArgs args;
        args.targets = m_activeManualTargets;
        args.oldTargets = std::move(old);
        ActiveManualTargetsChanged.Raise(*this, args);
    }
    if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
        runControl->SetManualSamplingTargets(m_activeManualTargets);
}

int ZExperimentControl::RecordManualSample()
{
    if (GetActiveExperimentSettings().GetRecordingMode() != RecordingModeManual) {
        REPORT_EXPERIMENT_CONTROL_ERROR(ValidInManualRecordingModeOnly);
        return ValidInManualRecordingModeOnly;
    }
    if (m_activeManualTargets.isEmpty())
        return Ok;
    const ZPhysicalQuantity time = GetExperimentTime();
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    bool allRecorded = true;
    QVector<ZDataToken> next;
    next.reserve(m_activeManualTargets.size());
    for (ZDataToken target : std::as_const(m_activeManualTargets)) {
        const int result = runControl != nullptr ? runControl->WriteManualSample(target, time) : HardwareError;
        // Once a target failed, the later ones keep their index so that the
        // targets stay in step with each other.
        if (result != 0)
            allRecorded = false;
        else if (allRecorded)
            target.SetRow(target.GetRow() + 1);
        next.append(target);
    }
    SetActiveManualTargets(next);
    return allRecorded ? Ok : HardwareError;
}
