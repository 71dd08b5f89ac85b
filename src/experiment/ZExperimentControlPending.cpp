// The controller's operations whose behaviour belongs to the recording,
// playback, run-history, manual-sampling, trigger and document parts of the
// controller. Those that are simple look-ups answer already; the others
// report NotImplemented (or answer false, nothing or an empty value) until
// their part arrives.
#include "experiment/ZExperimentControl.h"

#include "data/repository/IRepositoryRunControl.h"
#include "data/values/UnitIds.h"
#include "data/values/ZNamespaceFactory.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/StandardSamplingRates.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <limits>

using namespace ExperimentControls;

void ZExperimentControl::ReportNotImplemented(const char* file, int line)
{
    ReportExperimentControlError(NotImplemented, file, line);
}

#define REPORT_PENDING() ReportNotImplemented(__FILE__, __LINE__)

// ---- Document ----

void ZExperimentControl::SaveToXml(QDomElement&) const
{
    REPORT_PENDING();
}

bool ZExperimentControl::LoadFromXml(const QDomElement&)
{
    REPORT_PENDING();
    return false;
}

int ZExperimentControl::GetRecordingModeFromXml(const QDomNode&)
{
    REPORT_PENDING();
    return RecordingModeContinuous;
}

// ---- Trigger managers ----

int ZExperimentControl::CreateTriggerManager(ZTriggerManager*& manager, int)
{
    manager = nullptr;
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::DeleteTriggerManager(Conditions::ICondition*, bool)
{
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::RestoreTriggerManager(Conditions::ICondition*)
{
    REPORT_PENDING();
    return NotImplemented;
}

// ---- Recording and monitoring ----

int ZExperimentControl::OnStartRecording(int& state)
{
    state = Idle;
    return NotImplemented;
}

int ZExperimentControl::OnStartPlayback(int& state)
{
    state = Idle;
    return NotImplemented;
}

int ZExperimentControl::OnStartMonitoring(int& state)
{
    state = Idle;
    return NotImplemented;
}

bool ZExperimentControl::StartRecording(ZNumberedObjectID&)
{
    REPORT_PENDING();
    return false;
}

bool ZExperimentControl::StartRecordingIntoCurrentRun(ZNumberedObjectID)
{
    REPORT_PENDING();
    return false;
}

bool ZExperimentControl::StartHarvestingData(const QVector<Drosk::ISensor*>&, ZNumberedObjectID&, bool)
{
    REPORT_PENDING();
    return false;
}

bool ZExperimentControl::StartMonitoring()
{
    m_conditionInitiated = false;
    return ChangeState(Monitoring);
}

bool ZExperimentControl::CanStartRecording()
{
    REPORT_PENDING();
    return false;
}

bool ZExperimentControl::CanStartPlayback()
{
    REPORT_PENDING();
    return false;
}

bool ZExperimentControl::CanStartMonitoring()
{
    REPORT_PENDING();
    return false;
}

// ---- Playback ----

bool ZExperimentControl::StartPlayback()
{
    return ChangeState(PlayingBack);
}

void ZExperimentControl::StopPlayback()
{
    ChangeState(Idle);
}

void ZExperimentControl::PausePlayback()
{
    REPORT_PENDING();
}

void ZExperimentControl::ResumePlayback()
{
    REPORT_PENDING();
}

bool ZExperimentControl::IsPlaybackReady() const
{
    return false;
}

bool ZExperimentControl::IsPlaybackRunning() const
{
    return false;
}

void ZExperimentControl::SetPlaybackSpeed(int)
{
    REPORT_PENDING();
}

int ZExperimentControl::GetPlaybackSpeed() const
{
    return 0;
}

void ZExperimentControl::GetPlaybackSpeedRange(int& lowest, int& highest) const
{
    lowest = 0;
    highest = 0;
}

void ZExperimentControl::ReservedPlaybackOperation1()
{
    REPORT_EXPERIMENT_CONTROL_ERROR(NotImplemented);
}

void ZExperimentControl::ReservedPlaybackOperation2()
{
    REPORT_EXPERIMENT_CONTROL_ERROR(NotImplemented);
}

bool ZExperimentControl::CanPlaybackFaster() const
{
    return false;
}

bool ZExperimentControl::CanPlaybackSlower() const
{
    return false;
}

void ZExperimentControl::SetPlaybackTime(double)
{
    REPORT_PENDING();
}

double ZExperimentControl::GetPlaybackTime() const
{
    return std::numeric_limits<double>::quiet_NaN();
}

void ZExperimentControl::GetPlaybackTimeRange(double& first, double& last) const
{
    first = std::numeric_limits<double>::quiet_NaN();
    last = std::numeric_limits<double>::quiet_NaN();
}

void ZExperimentControl::StepPlayback(int)
{
    REPORT_PENDING();
}

void ZExperimentControl::SetPlaybackVolume(double)
{
    REPORT_PENDING();
}

void ZExperimentControl::SetPlaybackMuted(bool)
{
    REPORT_PENDING();
}

bool ZExperimentControl::IsPlaybackMuted() const
{
    return false;
}

bool ZExperimentControl::IsPlaybackAtStart() const
{
    return false;
}

bool ZExperimentControl::IsPlaybackAtEnd() const
{
    return false;
}

void ZExperimentControl::SetPlaybackLoop(bool)
{
    REPORT_PENDING();
}

#undef REPORT_PENDING
