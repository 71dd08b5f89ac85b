/*
 * Starts, continues and stops data collection, and deletes or restores the data of whole runs. A
 * start method fixes the run ID, records the run's parameters, stores the collection state and
 * then opens the columns. Columns are told to defer their events while they are changed, and
 * FlushColumns releases them before the repository raises its own event, so listeners meet columns
 * that are already up to date. The fields m_collectionState, m_dataMode and m_currentRunId tie
 * starts to stops: StopCollection picks the matching stop by the mode. Replay uses the mode and
 * run ID but leaves the collection state alone.
 */
#include "data/repository/ZDataRepository.h"

#include "core/events/ZDelegate.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataReplayControl.h"
#include "data/measurements/sensor/ISensorMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/SurrogateTimeSync.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataResultCode.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QDebug>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace {

// Stands for a recording without an end; it is the resting value of m_collectionLimit.
constexpr double NoLimit = std::numeric_limits<double>::max();
// The one kind of collection that reuses a numbered run, records run parameters and gets time
// stamps. Other kinds work under a fresh ID.
constexpr int RunKind = 1;
// A recording in this state waits for its trigger; EndPreStart moves it on to state 1.
constexpr int PreStartState = 4;

using ReplayDelegate = ZTwoArgDelegate<ZDataRepository, ZDataRepository, ZData::IDataReplayControl&,
                                       ZData::ZDataReplayTimeUpdatedEventArgs&>;

// Guards the group deletions and restores: 8, 9, 11 and 12 pass, while a type such as 10 is turned
// away before a column is touched.
bool IsGroupDataSetType(int type)
{
    return type == 8 || type == 9 || type == 11 || type == 12;
}

}  // namespace

void ZDataRepository::RegisterRun(const QUuid& runId, unsigned runNumber, const QString& name)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr || runId.isNull())
        return;
    // Another run keeps its number: taking it over would delete that run's
    // parameters for good.
    if (manager->RunNumberExists(runNumber) && manager->GetRunIDForRunNumber(runNumber) != runId) {
        qWarning() << "ZDataRepository::RegisterRun: run number" << runNumber << "belongs to another run";
        return;
    }
    // Registering the same ID and number again is allowed: RecordRunParameters then finds the run
    // known and refreshes only its mode and sampling rates.
    RecordRunParameters(ConnectedHardwareSensors(), runId, runNumber, name, 1);
}

// Gives 0 when there is no current trial or no parameter manager.
unsigned ZDataRepository::GetCurrentTrialNumber() const
{
    const ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr || m_currentTrialId.isNull())
        return 0;
    return manager->GetTrialNumber(m_currentTrialId);
}

// ---- Columns ----

QList<ZDataMeasurement*> ZDataRepository::AllMeasurementColumns() const
{
    QList<ZDataMeasurement*> columns;
    // Deleted columns that are still held are included here; LiveColumns is the variant that drops
    // them.
    for (ZDataSource* source : m_dataSources) {
        if (IsDataMeasurementType(source->GetDataSourceType()))
            if (auto* column = dynamic_cast<ZDataMeasurement*>(source))
                columns.append(column);
    }
    return columns;
}

// With withoutMasters set, the two master time columns are left out, because the callers handle
// them separately and before the others.
QList<ZDataMeasurement*> ZDataRepository::LiveColumns(bool withoutMasters) const
{
    QList<ZDataMeasurement*> columns;
    for (ZDataMeasurement* column : AllMeasurementColumns()) {
        if (column->IsDeleted())
            continue;
        if (withoutMasters && (column == m_masterTime || column == m_masterDateTime))
            continue;
        columns.append(column);
    }
    return columns;
}

QList<ZDataMeasurement*> ZDataRepository::MasterTimeColumns() const
{
    QList<ZDataMeasurement*> masters;
    // A master that does not exist is a null pointer; the cast passes null through, so the list
    // holds just the masters present.
    for (ZDataSource* master : {m_masterTime, m_masterDateTime}) {
        if (auto* column = dynamic_cast<ZDataMeasurement*>(master))
            masters.append(column);
    }
    return masters;
}

// A column without an interface counts as not tracking runs, and the starts then leave it out.
bool ZDataRepository::TracksRuns(ZDataMeasurement* column) const
{
    const ZData::IDataSource* face = column->GetDataSourceInterface();
    return face != nullptr && face->TracksRuns();
}

// Ends the deferral that callers began with BeginDeferredEvents. The masters are flushed first, so
// listeners of the other columns find the time columns already updated.
void ZDataRepository::FlushColumns()
{
    const QList<ZDataMeasurement*> masters = MasterTimeColumns();
    for (ZDataMeasurement* master : masters)
        master->FlushDeferredEvents();
    for (ZDataMeasurement* column : LiveColumns(true))
        column->FlushDeferredEvents();
}

void ZDataRepository::RaiseCollectionEvent(ZEvent<IRepository&, ZData::DataCollectionEventArgs&>& event, int state,
                                           int previous, double value, bool option, const QUuid& runId,
                                           bool continued)
{
    // Without handlers the arguments are not even built.
    if (event.HandlerCount() == 0)
        return;
    ZData::DataCollectionEventArgs args(state, previous, value, option, runId, continued);
    event.Raise(*this, args);
}

// ---- Run parameters ----

QUuid ZDataRepository::RunIdForStart(int runKind, unsigned runNumber) const
{
    // An existing run number keeps its ID, so recording again under number 3 goes into the run
    // that already has it. Another kind, or a number not in use, gets a new ID.
    const ZDataParameterManager* manager = GetDataParameterManager();
    if (runKind == RunKind && manager != nullptr && manager->RunNumberExists(runNumber))
        return manager->GetRunIDForRunNumber(runNumber);
    return QUuid::createUuid();
}

// Enters a run in the parameter manager, or refreshes it if the ID already holds that number.
// Trial, number and name are written only for a new run; mode and sampling rates are written each
// time.
void ZDataRepository::RecordRunParameters(const QVector<Drosk::ISensor*>& sensors, const QUuid& runId,
                                          unsigned runNumber, const QString& name, int mode)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr || runId.isNull())
        return;
    bool known = false;
    if (manager->RunNumberExists(runNumber)) {
        const QUuid holder = manager->GetRunIDForRunNumber(runNumber);
        // If number 5 belongs to run A and run B is to be recorded under it, A is deleted without
        // undo and B is entered as new. RegisterRun checks for this beforehand and refuses.
        known = holder == runId;
        if (!known)
            manager->SetRunDeleted(holder, false);
    }
    if (!known) {
        // The monitor run belongs to no trial, even while a trial is current.
        const QUuid trialId = static_cast<int>(runNumber) == MonitorRunNumber ? QUuid() : m_currentTrialId;
        int previous = 0;
        // The previous run is looked up before the new one is entered, so the answer describes the
        // trial as it was.
        const bool hasPrevious = manager->GetPreviousRunInTrial(static_cast<int>(runNumber), trialId, previous);
        // The run must exist before values can be stored under its ID.
        manager->EnsureRun(runId);
        manager->SetRunParameterValue(runId, TrialIDParameterID, QVariant(trialId), true, false);
        manager->SetRunParameterValue(runId, RunNumberParameterID, QVariant(runNumber), true, false);
        // Every run has a name the page can show: an empty one becomes the
        // numbered default.
        const QString runName = name.isEmpty() ? QStringLiteral("!Run %1!").arg(runNumber) : name;
        manager->SetRunParameterValue(runId, RunNameParameterID, QVariant(runName), true, false);
        // Presets come from the previous run of the trial, so the first run of a trial gets none.
        if (hasPrevious)
            manager->ApplyTrialPresets(runNumber, static_cast<uint>(previous), trialId);
    }
    manager->SetRunParameterValue(runId, ModeParameterID, QVariant(mode), true, false);
    // Photogate timers keep no sampling rate.
    QVariantMap rates;
    // The rates are keyed by the sensor's UUID as text. The list may hold null entries, which are
    // skipped.
    for (const Drosk::ISensor* sensor : sensors) {
        if (sensor != nullptr && !sensor->IsPhotogateTimer())
            rates.insert(sensor->GetUuid().toString(), sensor->GetSampleRate(true));
    }
    manager->SetRunParameterValue(runId, RatesParameterID, QVariant(rates), true, false);
}

QVector<Drosk::ISensor*> ZDataRepository::ConnectedHardwareSensors() const
{
    // Without hardware the list is empty, and the run is recorded with an empty map of rates.
    return m_hardware != nullptr ? m_hardware->GetSensors() : QVector<Drosk::ISensor*>();
}

// The stamp goes to the run in m_currentRunId, so callers must set that field before and clear it
// only afterwards.
void ZDataRepository::StampRunTime(const QUuid& parameterId, const QDateTime& time)
{
    if (ZDataParameterManager* manager = GetDataParameterManager())
        manager->SetRunParameterValue(m_currentRunId, parameterId, QVariant(time), true, false);
}

// Stores what the later steps of a collection rely on. It does not set m_currentRunId; each start
// does that beforehand.
void ZDataRepository::BeginCollection(int runKind, int state, double value, bool option, double limit, int dataMode)
{
    // The old state has to be saved before it is overwritten, since the start event reports both.
    m_previousCollectionState = m_collectionState;
    m_collectionState = state;
    m_collectionValue = value;
    m_currentRunKind = runKind;
    m_collectionOption = option;
    m_collectionLimit = limit;
    m_dataMode = dataMode;
}

void ZDataRepository::ResetCollectionFields()
{
    m_collectionState = 0;
    m_previousCollectionState = 0;
    m_currentRunId = QUuid();
    m_currentRunKind = 0;
    m_collectionValue = 0.0;
    m_collectionOption = false;
    m_manualSamplingTargets.clear();
    m_collectionLimit = NoLimit;
    m_dataMode = 0;
}

// ---- Starts ----

void ZDataRepository::StartRecording(int runKind, unsigned runNumber, const QString& name, int mode, double value,
                                     bool option, double limit)
{
    // A start during a running collection is ignored, so the current run's fields are not
    // overwritten.
    if (m_collectionState != 0)
        return;
    m_errorReported = false;
    // The ID is settled before the parameters are written. For an existing run it is the stored
    // one, which keeps RecordRunParameters from deleting that run as a foreign holder of the
    // number.
    m_currentRunId = RunIdForStart(runKind, runNumber);
    if (runKind == RunKind)
        RecordRunParameters(ConnectedHardwareSensors(), m_currentRunId, runNumber, name, mode);
    BeginCollection(runKind, mode, value, option, limit, 1);
    // Only a recording that begins at once passes its limit to the columns. With mode 4 and a
    // limit of 10 the columns start with no limit; the 10 waits in m_collectionLimit until
    // EndPreStart hands it over with the trigger.
    const double columnLimit = mode == 1 ? limit : NoLimit;
    const int number = static_cast<int>(runNumber);
    for (ZDataMeasurement* master : MasterTimeColumns()) {
        master->BeginDeferredEvents();
        master->SetRecordingState(m_currentRunId, runKind, number, mode, value, option, columnLimit, true);
    }
    for (ZDataMeasurement* column : LiveColumns(true)) {
        // Columns that do not track runs take no part in a recording.
        if (!TracksRuns(column))
            continue;
        column->BeginDeferredEvents();
        column->SetRecordingState(m_currentRunId, runKind, number, mode, value, option, columnLimit, true);
    }
    StartVideoRecordings(runKind, number, mode);
    if (ZDataTimer* dataTimer = GetDataTimerObject()) {
        dataTimer->BeginDeferredEvents();
        // The value counts as a start offset only when the option is set. Otherwise a start value
        // left from an earlier recording is cleared.
        if (option)
            dataTimer->SetStartOffset(value);
        else
            dataTimer->ClearStartValue();
        dataTimer->SetRecordingState(m_currentRunId, runKind, number, mode, value, option, columnLimit, true);
    }
    HoldDataTimerForLimit(limit);
    if (!m_currentRunId.isNull() && runKind == RunKind) {
        // Both stamps share one reading of the clock and so begin equal. After a pre-start,
        // EndPreStart overwrites the start time, and the recording start keeps the earlier moment.
        const QDateTime now = QDateTime::currentDateTime();
        StampRunTime(RecordingStartParameterID, now);
        StampRunTime(StartTimeParameterID, now);
    }
    FlushColumns();
    RaiseCollectionEvent(DataCollectionStarted, mode, m_previousCollectionState, value, option, m_currentRunId,
                         false);
}

// Differs from StartRecording in that the columns record unbound and without a limit, and a time
// sync object is registered with the data timer for as long as sampling lasts.
void ZDataRepository::StartManualSampling(int runKind, unsigned runNumber, const QString& name, int mode)
{
    if (m_collectionState != 0)
        return;
    m_errorReported = false;
    m_currentRunId = RunIdForStart(runKind, runNumber);
    if (runKind == RunKind)
        RecordRunParameters(ConnectedHardwareSensors(), m_currentRunId, runNumber, name, mode);
    BeginCollection(runKind, mode, 0.0, false, NoLimit, 2);
    // The data timer must not keep a client that is destroyed.
    RemoveDataTimerClient(m_replayTimeSync.get());
    m_replayTimeSync = std::make_unique<SurrogateTimeSync>();
    // The timer gets a raw pointer, while the repository owns the object. StopCollectionFor
    // therefore removes the client before it releases it.
    AddDataTimerClient(m_replayTimeSync.get());
    const int number = static_cast<int>(runNumber);
    for (ZDataMeasurement* master : MasterTimeColumns()) {
        master->BeginDeferredEvents();
        master->SetRecordingState(m_currentRunId, runKind, number, mode, 0.0, false, NoLimit, true);
    }
    for (ZDataMeasurement* column : LiveColumns(true)) {
        if (!TracksRuns(column))
            continue;
        column->BeginDeferredEvents();
        column->BeginRecordingUnbound(m_currentRunId, runKind, number, mode);
        // The recording data set exists only once recording has begun, so this has to follow
        // BeginRecordingUnbound; a column without one is passed over.
        if (ZDataSet* dataSet = column->GetRecordingDataSet())
            dataSet->SetKeepSampled(true);
    }
    if (!m_currentRunId.isNull() && runKind == RunKind) {
        const QDateTime now = QDateTime::currentDateTime();
        StampRunTime(RecordingStartParameterID, now);
        StampRunTime(StartTimeParameterID, now);
    }
    // The clock runs while samples are taken by hand; StopManualSampling
    // stops it again.
    if (ZDataTimer* dataTimer = GetDataTimerObject()) {
        dataTimer->BeginDeferredEvents();
        dataTimer->ClearStartValue();
        dataTimer->BeginRecordingUnbound(m_currentRunId, runKind, number, mode);
    }
    FlushColumns();
    RaiseCollectionEvent(DataCollectionStarted, mode, m_previousCollectionState, 0.0, false, m_currentRunId, false);
}

void ZDataRepository::StartHarvest(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber, const QString& name)
{
    StartHarvestRun(sensors, runNumber, name, false);
}

void ZDataRepository::StartHarvestIntoRun(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber,
                                          const QString& name)
{
    StartHarvestRun(sensors, runNumber, name, true);
}

// Opens the columns of the given sensors for data those sensors have logged. The intoRun argument
// chooses between unbound recording and a fresh recording state; neither path starts video or the
// data timer.
void ZDataRepository::StartHarvestRun(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber,
                                      const QString& name, bool intoRun)
{
    if (m_collectionState != 0)
        return;
    m_errorReported = false;
    m_currentRunId = RunIdForStart(RunKind, runNumber);
    RecordRunParameters(sensors, m_currentRunId, runNumber, name, 1);
    BeginCollection(RunKind, 1, 0.0, false, NoLimit, 3);
    const int number = static_cast<int>(runNumber);
    for (ZDataMeasurement* master : MasterTimeColumns()) {
        master->BeginDeferredEvents();
        master->SetRecordingState(m_currentRunId, RunKind, number, 1, 0.0, false, 0.0, false);
    }
    for (Drosk::ISensor* sensor : sensors) {
        for (ZDataMeasurement* column : LiveColumns(true)) {
            auto* face = dynamic_cast<ZData::ISensorMeasurement*>(column->GetDataSourceInterface());
            // A column belongs to a sensor only if it refers to the very same object. Null sensors
            // are ruled out explicitly, since a column without hardware would otherwise match
            // them.
            if (face == nullptr || sensor == nullptr || face->GetHardwareSensor() != sensor)
                continue;
            column->BeginDeferredEvents();
            if (intoRun)
                column->BeginRecordingUnbound(m_currentRunId, RunKind, number, 1);
            else
                column->SetRecordingState(m_currentRunId, RunKind, number, 1, 0.0, false, 0.0, false);
        }
    }
    // The logged start time needs the sensor model's logged-data query; the
    // run keeps no start stamp until then.
    FlushColumns();
    RaiseCollectionEvent(DataCollectionStarted, 1, m_previousCollectionState, 0.0, false, m_currentRunId, false);
}

// Turns a waiting recording into a running one when its trigger arrives. The run ID stays the
// same, so what was recorded before the trigger and what follows belong to one run.
void ZDataRepository::EndPreStart(double triggerValue, double second)
{
    // A trigger that comes in any other state is ignored, for example a second one after the state
    // has become 1.
    if (m_collectionState != PreStartState)
        return;
    m_previousCollectionState = PreStartState;
    m_collectionState = 1;
    for (ZDataMeasurement* master : MasterTimeColumns()) {
        master->BeginDeferredEvents();
        // The limit kept back by StartRecording reaches the columns here, together with the
        // trigger values.
        master->BeginTimedFill(triggerValue, second, m_collectionState, m_collectionLimit);
    }
    for (ZDataMeasurement* column : LiveColumns(true)) {
        if (!TracksRuns(column))
            continue;
        column->BeginDeferredEvents();
        // The column learns its new state before the timed fill begins.
        column->UpdateRecordingState(m_collectionState);
        column->BeginTimedFill(triggerValue, second, m_collectionState, m_collectionLimit);
    }
    ResumeVideoRecordings(triggerValue, second != 0.0, m_collectionState);
    // The data timer tracks no runs, yet its time line starts at the trigger
    // and must end at the recording's limit.
    if (ZDataTimer* dataTimer = GetDataTimerObject()) {
        dataTimer->BeginDeferredEvents();
        dataTimer->BeginTimedFill(triggerValue, second, m_collectionState, m_collectionLimit);
    }
    HoldDataTimerForLimit(m_collectionLimit);
    // Replaces the start time written when the wait began; the recording start stamp is left as it
    // was.
    if (m_currentRunKind == RunKind)
        StampRunTime(StartTimeParameterID, QDateTime::currentDateTime());
    FlushColumns();
    // The pre-start value and option have served their purpose and must not be taken for those of
    // the running collection.
    m_collectionValue = 0.0;
    m_collectionOption = false;
    // Listeners get a second start event for the same run. The previous state of 4 tells them that
    // it continues a pre-start.
    RaiseCollectionEvent(DataCollectionStarted, 1, PreStartState, 0.0, false, m_currentRunId, false);
}

// Takes up an existing run again, without new parameters or time stamps. The last event argument
// is true here, which sets it apart from a new start.
void ZDataRepository::ContinueRun(unsigned runNumber)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    const QUuid runId = manager != nullptr ? manager->GetRunIDForRunNumber(runNumber) : QUuid();
    QVariant mode;
    int state = 0;
    // The mode that RecordRunParameters stored with the run becomes the collection state again; a
    // result of 0 means that the value was read.
    if (manager != nullptr && manager->GetRunParameterValue(mode, runId, ModeParameterID) == 0)
        state = mode.toInt();
    m_previousCollectionState = m_collectionState;
    m_collectionState = state;
    m_currentRunId = runId;
    m_currentRunKind = RunKind;
    m_collectionValue = 0.0;
    m_collectionOption = false;
    m_collectionLimit = NoLimit;
    // Deleted columns that are still held are pointed at the run as well, unlike in the other
    // starts.
    for (ZDataMeasurement* column : AllMeasurementColumns())
        column->SetRecordingDataSet(runId, state);
    RaiseCollectionEvent(DataCollectionStarted, state, m_previousCollectionState, 0.0, false, runId, true);
}

// Makes a run that has parameters but no recording. The repository's collection fields stay
// untouched, and no start or stop event is raised.
void ZDataRepository::CreateEmptyRun(int runKind, unsigned runNumber, const QString& name)
{
    if (m_collectionState != 0)
        return;
    const QUuid runId = RunIdForStart(RunKind, runNumber);
    // An empty sensor list and mode 0 are recorded, so the run carries no sampling rates.
    RecordRunParameters({}, runId, runNumber, name, 0);
    for (ZDataMeasurement* column : LiveColumns(true)) {
        if (!IsDataParameterSourceType(column->GetDataSourceType()))
            continue;
        column->BeginDeferredEvents();
        column->SetRecordingState(runId, runKind, static_cast<int>(runNumber), 0, 0.0, false, 0.0, true);
        // The data set is opened and closed at time 0 in one go, which leaves each parameter
        // column with a finished set for the run.
        column->StopRecordingAt(0.0);
    }
    FlushColumns();
}

// ---- Stops ----

void ZDataRepository::StopRecording()
{
    StopCollectionFor(false);
}

void ZDataRepository::StopManualSampling()
{
    StopCollectionFor(true);
}

// Shared end of recording and manual sampling. With manualOnly, sensor columns and the data timer
// are stopped without a time; otherwise columns are stopped at the limit and video is ended too.
void ZDataRepository::StopCollectionFor(bool manualOnly)
{
    if (m_collectionState != 0) {
        m_previousCollectionState = m_collectionState;
        m_collectionState = 0;
        m_collectionValue = 0.0;
        m_collectionOption = false;
        m_manualSamplingTargets.clear();
        if (manualOnly) {
            // The order matters: once the object is released, the timer would be left with a
            // pointer to freed memory.
            RemoveDataTimerClient(m_replayTimeSync.get());
            m_replayTimeSync.reset();
        }
        const QList<ZDataMeasurement*> masters = MasterTimeColumns();
        QList<ZDataMeasurement*> columns = manualOnly ? QList<ZDataMeasurement*>() : masters;
        const ZDataMeasurement* dataTimer = GetDataTimerObject();
        for (ZDataMeasurement* column : LiveColumns(true)) {
            if (!manualOnly || IsSensorSourceType(column->GetDataSourceType()) || column == dataTimer)
                columns.append(column);
        }
        for (ZDataMeasurement* column : columns) {
            column->BeginDeferredEvents();
            column->UpdateRecordingState(m_collectionState);
            if (manualOnly)
                column->StopRecording();
            else
                column->StopRecordingAt(m_collectionLimit);
        }
        if (!manualOnly)
            StopVideoRecordings();
        m_collectionLimit = NoLimit;
        FlushColumns();
        // The run ID is cleared only at the end of the method, so the stop event and the time
        // stamp below can still name the run.
        RaiseCollectionEvent(DataCollectionStopped, 0, m_previousCollectionState, 0.0, false, m_currentRunId, false);
    }
    if (!m_currentRunId.isNull() && m_currentRunKind == RunKind)
        StampRunTime(StopTimeParameterID, QDateTime::currentDateTime());
    m_currentRunId = QUuid();
}

// Lets callers such as Reset and Shutdown end a collection without knowing its kind. The modes 1
// to 4 are those set by recording, manual sampling, harvest and replay; with any other mode
// nothing happens.
void ZDataRepository::StopCollection()
{
    switch (m_dataMode) {
    case 1:
        StopRecording();
        break;
    case 2:
        StopManualSampling();
        break;
    case 3:
        StopHarvest();
        break;
    case 4:
        StopReplay();
        break;
    default:
        break;
    }
}

// ---- Replay ----

void ZDataRepository::StartReplay(unsigned runNumber)
{
    // A replay that is already running is not restarted with another run; StopReplay has to come
    // first.
    if (m_dataMode == 4)
        return;
    // This flag covers the whole switch, up to the point where all columns are attached.
    m_replaySwitching = true;
    m_dataMode = 4;
    ZData::IDataReplayControl* control = GetReplayControl();
    if (control != nullptr) {
        control->ZDataReplayTimeUpdated.AddHandler(ReplayDelegate(this, &ZDataRepository::OnReplayTimeUpdated));
        // The control is remembered so that StopReplay unsubscribes from this same object,
        // whatever GetReplayControl returns by then.
        m_subscribedReplayControl = control;
    }
    const ZDataParameterManager* manager = GetDataParameterManager();
    m_currentRunId = manager != nullptr ? manager->GetRunIDForRunNumber(runNumber) : QUuid();
    // An unknown run number gives a null ID: replay mode is on, but no column or video is
    // attached.
    if (!m_currentRunId.isNull()) {
        for (ZDataMeasurement* column : LiveColumns(false))
            column->AttachReplayTimer(m_currentRunId, control);
        StartVideoReplays(control);
    }
    m_replaySwitching = false;
}

void ZDataRepository::StopReplay()
{
    m_replaySwitching = true;
    // Unsubscribing comes first, so no tick reaches the columns while they are being detached. The
    // delegate names the same object and method as in StartReplay, which is how the handler to
    // remove is matched.
    if (m_subscribedReplayControl != nullptr) {
        m_subscribedReplayControl->ZDataReplayTimeUpdated.RemoveHandler(
            ReplayDelegate(this, &ZDataRepository::OnReplayTimeUpdated));
        m_subscribedReplayControl = nullptr;
    }
    m_dataMode = 0;
    for (ZDataMeasurement* column : LiveColumns(false))
        column->DetachReplayTimer();
    StopVideoReplays();
    m_currentRunId = QUuid();
    m_replaySwitching = false;
}

// Passes each replay tick on to all live columns, the master time columns included.
void ZDataRepository::OnReplayTimeUpdated(ZData::IDataReplayControl&, ZData::ZDataReplayTimeUpdatedEventArgs& args)
{
    for (ZDataMeasurement* column : LiveColumns(false))
        column->OnClockTick(args);
}

// ---- Deleting and restoring runs ----

void ZDataRepository::DeleteRunByNumber(int, unsigned runNumber, bool keepForUndo, int option)
{
    // The first argument is not used. A number that belongs to no run gives a null ID, and nothing
    // is deleted.
    const ZDataParameterManager* manager = GetDataParameterManager();
    const QUuid runId = manager != nullptr ? manager->GetRunIDForRunNumber(runNumber) : QUuid();
    if (!runId.isNull())
        DeleteRun(runId, keepForUndo, option);
}

void ZDataRepository::DeleteRunForGood(const QUuid& runId, int option)
{
    DeleteRun(runId, false, option);
}

// User-entered columns decide by their own setting; for other columns, tracking runs is enough.
bool ZDataRepository::DeletesDataWithRun(ZDataMeasurement* column) const
{
    const auto* userEntered = column->GetDataSourceType() == ZDataSourceType::UserEnteredData
                                  ? dynamic_cast<const ZData::IUserEnteredDataMeasurement*>(column)
                                  : nullptr;
    return userEntered != nullptr ? userEntered->GetDataSetDeletionFollowsRuns() : TracksRuns(column);
}

// True for a user-entered column that tracks runs but is set to keep its data. A column of that
// kind that does not track runs matches neither this test nor DeletesDataWithRun, so DeleteRun
// leaves it alone.
bool ZDataRepository::KeepsDataOfDeletedRun(ZDataMeasurement* column) const
{
    return dynamic_cast<const ZData::IUserEnteredDataMeasurement*>(column) != nullptr && TracksRuns(column) &&
           !DeletesDataWithRun(column);
}

// Removes a run from the parameter manager, the columns and the video sets. The same keepForUndo
// value goes to all three, so that RestoreRun can bring them back together.
void ZDataRepository::DeleteRun(const QUuid& runId, bool keepForUndo, int option)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    QVariant runName;
    if (manager != nullptr) {
        // The name has to be read before the run is deleted; columns that keep their values still
        // need it below.
        manager->GetRunParameterDisplayText(runName, manager->GetRunNumber(runId), RunNameParameterID);
        manager->SetRunDeleted(runId, keepForUndo);
    }
    for (ZDataMeasurement* column : LiveColumns(false)) {
        if (DeletesDataWithRun(column)) {
            column->BeginDeferredEvents();
            // The option is the user-entered column's reason; the other
            // kinds read none.
            if (auto* userEntered = dynamic_cast<ZUserEnteredDataMeasurement*>(column))
                userEntered->DeleteDataSetForReason(runId, keepForUndo, option);
            else
                column->DeleteDataSet(runId, keepForUndo);
        } else if (KeepsDataOfDeletedRun(column)) {
            // The values stay as a plain data set that carries the run's name.
            if (ZDataSet* dataSet = column->GetDataSetByID(runId))
                dataSet->SetName(runName.toString());
        }
    }
    DeleteVideoRunSets(runId, keepForUndo);
    // During a collection the clock is in use, so deleting another run must not reset it.
    if (m_collectionState == 0) {
        if (ZDataTimer* dataTimer = GetDataTimerObject())
            dataTimer->ResetClock();
    }
    FlushColumns();
}

// Mirrors DeleteRun: the run's parameters return first, then the data sets of those columns that
// had deleted theirs, then video.
void ZDataRepository::RestoreRun(const QUuid& runId)
{
    if (ZDataParameterManager* manager = GetDataParameterManager())
        manager->UndeleteRun(runId);
    for (ZDataMeasurement* column : LiveColumns(false)) {
        if (!DeletesDataWithRun(column))
            continue;
        column->BeginDeferredEvents();
        column->UndeleteDataSet(runId);
    }
    RestoreVideoRunSets(runId);
    FlushColumns();
}

void ZDataRepository::UndeleteRun(const QUuid& runId, int)
{
    RestoreRun(runId);
}

// Deletes one data set by ID in all columns that hold it. The result tells whether the group type
// is accepted, so it is true even when no column had the set.
bool ZDataRepository::DeleteGroupDataSet(int dataGroupType, const QUuid& dataSetId, bool keepForUndo)
{
    if (!IsGroupDataSetType(dataGroupType))
        return false;
    for (ZDataMeasurement* column : LiveColumns(false)) {
        const ZData::IDataInfo* dataSet = column->GetDataSet(dataSetId);
        // The ID alone is not enough: a set with the same ID but another group type is left in
        // place.
        if (dataSet == nullptr || dataSet->GetDataGroupType() != dataGroupType)
            continue;
        column->BeginDeferredEvents();
        column->DeleteDataSet(dataSetId, keepForUndo);
    }
    FlushColumns();
    return true;
}

bool ZDataRepository::RestoreGroupDataSet(int dataGroupType, const QUuid& dataSetId)
{
    if (!IsGroupDataSetType(dataGroupType))
        return false;
    for (ZDataMeasurement* column : LiveColumns(false)) {
        // Only columns that hold the set as deleted are touched. As with the deletion, the result
        // is true even if there were none.
        if (column->GetDeletedDataSet(dataSetId) == nullptr)
            continue;
        column->BeginDeferredEvents();
        column->UndeleteDataSet(dataSetId);
    }
    FlushColumns();
    return true;
}

bool ZDataRepository::DeleteGroupDataSetForGood(int dataGroupType, const QUuid& dataSetId)
{
    return DeleteGroupDataSet(dataGroupType, dataSetId, false);
}

// The mere existence of a data set counts here, even an empty one. HasRecordedDataForGroup asks
// for values: a set without any makes this method return true, while that one moves on to the next
// column.
bool ZDataRepository::HasDataSetForGroup(int dataGroupType, int dataGroupNumber)
{
    for (ZDataMeasurement* column : LiveColumns(false)) {
        const quint32 type = column->GetDataSourceType();
        if ((type == ZDataSourceType::SensorMeasurement || type == ZDataSourceType::VideoAnalysis) &&
            column->FindDataSetByGroup(dataGroupType, dataGroupNumber) != nullptr)
            return true;
    }
    // Video is asked last, once no column has settled the answer.
    return VideoHasSetForGroup(dataGroupType, dataGroupNumber);
}

bool ZDataRepository::HasRecordedDataForGroup(int dataGroupType, int dataGroupNumber)
{
    for (ZDataMeasurement* column : LiveColumns(false)) {
        const quint32 type = column->GetDataSourceType();
        if (type != ZDataSourceType::SensorMeasurement && type != ZDataSourceType::VideoAnalysis &&
            type != ZDataSourceType::SenseAndControl)
            continue;
        // Holding values is what counts: the fill count only numbers the
        // frames refilled since the recording began.
        const ZData::IDataInfo* dataSet = column->FindDataSetByGroup(dataGroupType, dataGroupNumber);
        if (dataSet != nullptr && dataSet->HasData())
            return true;
    }
    return VideoHasSetForGroup(dataGroupType, dataGroupNumber);
}

// ---- Manual samples ----

int ZDataRepository::WriteManualSample(const ZDataToken& target, const ZPhysicalQuantity& value)
{
    // Row -1 marks a token without a row, so there is no place to write to.
    if (target.GetRow() == -1)
        return static_cast<int>(ZDataResultCode::InvalidIndex);
    if (target.GetEUID() == m_allColumnsId) {
        // The token for all columns writes the value to the same row everywhere. The single
        // results are dropped, so the call reports success even if a column refuses the value.
        for (ZDataMeasurement* column : LiveColumns(false))
            column->SetRecordingValue(target.GetRow(), value);
        return static_cast<int>(ZDataResultCode::NoError);
    }
    ZDataSource* source = FindDataMeasurement(target.GetEUID());
    auto* column = dynamic_cast<ZDataMeasurement*>(source);
    // An unknown ID and a source that is no measurement column both end here, since the cast
    // yields null for either.
    if (column == nullptr)
        return static_cast<int>(ZDataResultCode::InvalidValue);
    return column->SetRecordingValue(target.GetRow(), value);
}

void ZDataRepository::SetManualSamplingTarget(const ZDataToken& target)
{
    SetManualSamplingTargets({target});
}

// Raises the change event only if the list really differs. Setting row 2 of a column twice is
// silent the second time; moving on to row 3 is announced with the old and the new list.
void ZDataRepository::SetManualSamplingTargets(const QVector<ZDataToken>& targets)
{
    // Sizes are compared first, which keeps the index within both lists. The order counts too: the
    // same targets in another order are a change.
    bool same = targets.size() == m_manualSamplingTargets.size();
    for (int i = 0; same && i < targets.size(); ++i) {
        same = targets[i].GetEUID() == m_manualSamplingTargets[i].GetEUID() &&
               targets[i].GetRow() == m_manualSamplingTargets[i].GetRow();
    }
    if (same)
        return;
    // The old list is copied before it is overwritten, because the event reports both.
    const QVector<ZDataToken> previous = m_manualSamplingTargets;
    m_manualSamplingTargets = targets;
    if (ManualSamplingTargetsChanged.HandlerCount() > 0) {
        ZData::ManualSamplingTargetsChangedEventArgs args(previous, targets);
        ManualSamplingTargetsChanged.Raise(*this, args);
    }
}

ZDataToken ZDataRepository::GetManualSamplingTarget() const
{
    // With several targets the first one stands for all; with none the token is empty.
    return m_manualSamplingTargets.isEmpty() ? ZDataToken() : m_manualSamplingTargets.first();
}

void ZDataRepository::NotifySampleRateChanged()
{
    // Deleted columns that are still held are told as well, so they do not miss the change if they
    // are restored later.
    for (ZDataMeasurement* column : AllMeasurementColumns())
        column->NotifySampleRateChanged();
}
