// Logged-data harvesting: the data a data-logging sensor kept while it was
// disconnected, downloaded into a run of its own.
#include "experiment/ZExperimentControl.h"

#include "data/repository/IRepositoryRunControl.h"
#include "experiment/ExperimentRepository.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"

#include <QtCore/QDebug>

using namespace ExperimentControls;

namespace {

// metadataOnly reads only the devices' record of their sessions: the
// periods the data were logged at and the start.
bool ExportHarvestList(const QVector<Drosk::ISensor*>& sensors, bool metadataOnly = false)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    return hardware != nullptr && hardware->ExportLoggedDataForSensors(sensors, metadataOnly);
}

void SetNewDataSuppressed(bool suppressed)
{
    if (Drosk::IDrosk* hardware = Drosk::IDrosk::Current())
        hardware->SetAuxiliaryFlag(suppressed);
}

}  // namespace

bool ZExperimentControl::StartHarvestingData(const QVector<Drosk::ISensor*>& sensors, ZNumberedObjectID& runId,
                                             bool createOnly)
{
    if (!createOnly && !CanStartRecording())
        return false;
    SetSelectedRun(ZNumberedObjectID());
    m_conditionInitiated = false;
    m_harvestList = sensors;
    runId = NewRunId();
    const QString name = MakeRunName(runId);
    const auto number = static_cast<unsigned>(runId.GetNumber());
    bool success = true;
    ZData::IRepositoryRunControl* runControl = CurrentRunControl();
    if (runControl != nullptr && createOnly) {
        runControl->StartHarvestIntoRun(m_harvestList, number, name);
        runControl->StopHarvestIntoRun();
    } else if (runControl != nullptr) {
        // The run's columns take their sensors' periods when the run starts:
        // those must already be the logged ones. A record that cannot be
        // read leaves the periods, and the download reports the failure.
        ExportHarvestList(m_harvestList, true);
        runControl->StartHarvest(m_harvestList, number, name);
        SetNewDataSuppressed(false);
        success = ExportHarvestList(m_harvestList);
        if (!success)
            DeleteRun(runId, false, 4, QUuid());
        SetNewDataSuppressed(true);
        runControl->StopHarvest();
        qDebug().noquote() << "ZExperimentControl::StartHarvestingData" << " Harvesting complete.";
    }
    m_harvestList.clear();
    if (success) {
        ZRunEventArgs created(runId.GetNumber(), 0);
        RunCreated.Raise(*this, created);
        SelectRun(runId);
    }
    return GetCurrentRunId() != ZNumberedObjectID();
}

int ZExperimentControl::StartHarvesting()
{
    m_lastHardwareError = 0;
    if (!ExportHarvestList(m_harvestList))
        m_lastHardwareError = FailedToStartSamplingHardwareError;
    EndCollection();
    qDebug().noquote() << "ZExperimentControl::StartHarvesting" << " Harvesting complete.";
    m_harvestList.clear();
    Stop();
    return m_lastHardwareError;
}

void ZExperimentControl::OnDownloadLoggedDataQuery(Drosk::IDrosk&, Drosk::DownloadLoggedDataQueryArgs& args)
{
    // The answer is read as soon as the event returns: a query from another
    // thread keeps the manager's preset.
    if (m_harvestList.isEmpty() || !IsOnHomeThread())
        return;
    args.accept = true;
    qDebug().noquote() << "ZExperimentControl::OnDownloadLoggedDataQuery"
                       << " Harvesting started event, e.mDownloadData = true";
}
