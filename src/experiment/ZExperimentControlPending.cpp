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

ZPhysicalQuantity ZExperimentControl::GetExperimentTime()
{
    REPORT_PENDING();
    return ZPhysicalQuantity(0.0, UnitIds::Seconds);
}

// ---- Runs ----

int ZExperimentControl::CreateRun()
{
    const ZNumberedObjectID id = ZNumberedObjectID::Create(RunNamespaceName);
    const QString name = Namespaces::ZNamespaceFactory::HasInstance()
                             ? Namespaces::ZNamespaceFactory::Instance()->MakeName(id)
                             : QString();
    if (ZData::IRepositoryRunControl* runControl = CurrentRunControl())
        runControl->CreateEmptyRun(m_runDataGroup, static_cast<unsigned>(id.GetNumber()), name);
    SelectRun(id);
    ZRunEventArgs args(id.GetNumber(), 0);
    RunCreated.Raise(*this, args);
    return id.GetNumber();
}

QString ZExperimentControl::GetRunName(int runNumber) const
{
    return GetRunName(ZNumberedObjectID(RunNamespaceName, runNumber));
}

QString ZExperimentControl::GetRunName(ZNumberedObjectID) const
{
    REPORT_PENDING();
    return {};
}

QUuid ZExperimentControl::GetRunIdentifier(ZNumberedObjectID) const
{
    REPORT_PENDING();
    return {};
}

int ZExperimentControl::DeleteRun(QUuid, bool, int, QUuid)
{
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::DeleteAllRuns(bool keep, int kind)
{
    while (!GetRunNumbers().isEmpty())
        DeleteLastRun(keep, kind);
    return Ok;
}

int ZExperimentControl::UndeleteRun(int, QUuid, QUuid)
{
    REPORT_PENDING();
    return NotImplemented;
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

// ---- Manual sampling ----

int ZExperimentControl::RecordManualSample()
{
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::SetManualTarget(const ZDataToken& target)
{
    m_manualTarget = target;
    return m_manualTarget.GetRow();
}

void ZExperimentControl::SetActiveManualTarget(const ZDataToken& target)
{
    SetActiveManualTargets({target});
}

void ZExperimentControl::SetActiveManualTargets(const QVector<ZDataToken>&)
{
    REPORT_PENDING();
}

// ---- Hardware presence ----

bool ZExperimentControl::HasConnectedSensors()
{
    REPORT_PENDING();
    return false;
}

bool ZExperimentControl::HasSensors()
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return false;
    for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors())
        if (sensor != nullptr && sensor->IsConnected())
            return true;
    return false;
}

bool ZExperimentControl::HasExtraDevices()
{
    // The hardware manager's list of secondary devices is always empty.
    return false;
}

bool ZExperimentControl::HasConnectedInterfaces()
{
    for (bool connected : std::as_const(m_interfaceFlags))
        if (connected)
            return true;
    return false;
}

bool ZExperimentControl::HasUnattachedSensors()
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr && !hardware->GetUnconnectedSensors().isEmpty();
}

// ---- Sampling rates ----

QVector<SamplingRate> ZExperimentControl::GetSamplingRateOptions(Drosk::ISensor* sensor, bool capAtOneHour,
                                                                 bool considerFastMonitor)
{
    QVector<SamplingRate> options;
    if (sensor == nullptr)
        return options;
    double slowest = sensor->GetMinSampleRate();
    if (capAtOneHour && slowest > 3600.0)
        slowest = 3600.0;
    const bool fastMonitor =
        considerFastMonitor && GetActiveExperimentSettings().GetRecordingMode() == RecordingModeFastMonitor;
    CollectStandardRatesBetween(sensor->GetMaxSampleRate(true, fastMonitor), slowest, options);
    return options;
}

SamplingRate ZExperimentControl::GetMeasurementSamplingRate(const QUuid&)
{
    REPORT_PENDING();
    return SamplingRate::MaxHertz;
}

SamplingRate ZExperimentControl::GetFastestSensorRate()
{
    double fastest = std::numeric_limits<double>::max();
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        for (Drosk::ISensor* sensor : hardware->GetInterfaceSensors())
            if (sensor != nullptr && sensor->IsConnected() && sensor->GetSampleRate(true) < fastest)
                fastest = sensor->GetSampleRate(true);
    return SamplingRate(fastest, UnitIds::Seconds);
}

int ZExperimentControl::SetAllSensorsSamplingRate(SamplingRate, bool)
{
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::SetMeasurementSamplingRate(const QUuid&, SamplingRate, bool)
{
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::GetRateSensorSamplingRate(SamplingRate& rate)
{
    rate = m_rateSensorRate;
    return Ok;
}

int ZExperimentControl::GetNextFasterSamplingRate(SamplingRate&)
{
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::GetNextSlowerSamplingRate(SamplingRate&)
{
    REPORT_PENDING();
    return NotImplemented;
}

#undef REPORT_PENDING
