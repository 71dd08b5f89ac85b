#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "data/measurements/base/TrialEventArgs.h"
#include "data/repository/BuiltInNames.h"
#include "data/repository/ConstantDefinition.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/IRepositoryTrialControl.h"
#include "data/repository/RunEventArgs.h"
#include "data/repository/UnrestoredElements.h"
#include "data/values/ZDataResultCode.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QMap>

#include <QtCore/QDateTime>
#include <QtCore/QMap>

#include <array>
#include <functional>
#include <limits>
#include <memory>

// Named by the data sources' block below.
class ZDataSource;
class ZDataSummary;
class ZDataSummaryDefinition;

class IDataStorage;
class SourceIndex;
class SurrogateTimeSync;
class ZDataParameterManager;
class ZDataSet;
class ZIndexCache;
class ZIntervalCache;
class ZDataTimer;
class ZMultiMeasurementDataTransport;
class ZModelRangeCache;
class ZSingleValueDataSource;
class ZTimer;
struct ZTimerElapsedEventArgs;

namespace ZData {
class IDataTimeSyncAndControl;
class IIndependentMeasurement;
class IDataBundle1D;
class IDataBundle2D;
class IDataBundlenD;
class IDataBundleFFT;
class IDataBundleHistogram;
class IDataBundleCurveFit;
class IDataBundleOwner;
class IDataReplayControl;
class ZDataReplayTimeUpdatedEventArgs;
class IDataParameterControl;
class ZDataParameterValueChangedEventArgs;
class IVideoDataSource;
}

// Named by the bundles' block below.
class ZDataBundle;

// Named by the persistence and cross-run blocks below.
class ICrossRunColumns;
class ISummaryHardware;
struct SummaryWalk;
class ZExperimentalConstant;

// Named by the runs' and the hardware's blocks below.
class ZDataMeasurement;
class IHardwareColumns;
class RepositoryThreadDispatch;
namespace Drosk {
class IDrosk;
class IMeasurement;
class IVideoSensor;
class MeasurementAddedEventArgs;
class MeasurementRemovedEventArgs;
class MeasurementEventArgs;
class MeasurementQueryEventArgs;
class SensorEventArgs;
class SensorQueryEventArgs;
class IInterface;
class IVideoMeasurement;
class VideoMeasurementEventArgs;
class VideoMeasurementRemovedEventArgs;
class VideoSensorQueryEventArgs;
class InterfaceSubtypeChangedEventArgs;
}  // namespace Drosk

// The process-wide owner of the workbook's data sources. Its registry is a
// plain list in the order the columns joined, deleted ones included (they
// keep their place so that they can be restored); look-ups by EUID and name
// go through its index and answer what a scan from the front would.
// Everything runs on the data-engine thread; only the index's look-ups may
// come from other threads. The repository's timers tick there too.
//
// Every storage made here is owned by the caller; the registry's columns
// are owned by the repository.
class ZDataRepository : public ZData::IRepository,
                        public ZEventHandlerHost,
                        public ZData::IRepositoryRunControl,
                        public ZData::IRepositoryTrialControl {
public:
    // The repository, or null before Create and after Destroy; never makes one.
    static ZDataRepository* Instance();
    // Makes the repository when there is none and brings it up; nothing while
    // an initialized one exists.
    static void Create();
    // Deletes the repository, clears the pointer, then deletes the parameter
    // manager.
    static void Destroy();
    // The process-wide parameter manager, or null.
    static ZDataParameterManager* GetDataParameterManager();

    // Binds the timers (1 ms each, stopped) and makes the built-in columns;
    // once.
    void Initialize();
    bool IsInitialized() const { return m_initialized; }
    // Makes the built-in independent columns (the master time, date-time and
    // row-index columns so far), each holding one use, at the front of the
    // registry, without DataSourceAdded.
    void CreateBuiltInSources();

    // ---- Storage factories ----
    // Kind -1 a text cache, kind 1 a numeric cache, each with the
    // keep-trailing-empty flag, the delete-file flag, capacity reserved (at
    // least 1,000 elements) and the epsilon; other kinds make nothing.
    IDataStorage* CreateDataCache(int kind, unsigned capacity, double epsilon, bool keepTrailingEmpty,
                                  bool deleteFileOnClose) override;
    // An empty storage of the model's kind and settings, numeric and text
    // caches reserving the model's count; null for kinds that cannot be made
    // empty (and for no model).
    IDataStorage* CreateStorageCache(IDataStorage* model) override;
    ZIntervalCache* CreateIntervalCache(double interval) override;
    ZModelRangeCache* CreateModelRangeCache(double begin, double end, unsigned steps) override;
    ZModelRangeCache* CreateModelRangeCache(double begin, double end, double increment) override;
    ZIndexCache* CreateIndexCache() override;
    // The first reservation, in elements, of a new cache for a sample period
    // in seconds: 10 while collection state 2 runs, 1500 with the flag, else
    // 120, 60, 30 or 15 seconds of samples from the slowest band of periods
    // to the fastest (at most 1,000,000); 1000 for no usable period.
    int GetInitialCapacity(double period, bool flag) const override;

    // ---- What the data sources tell the repository ----
    // After a column's long name changed (OnSourceRenamed).
    void OnLongNameChanged(ZDataSource* source, const QString& oldName, const QString& newName) override;
    // After a column's symbol changed (UpdateSensorChannelSymbols).
    void OnSymbolNameChanged() override;
    // After a column's names, channel texts or generic type changed: the
    // name index reads them again.
    void OnSourceNamesChanged(const ZDataSource* source) override;
    // Ascending numbers of the runs for which some live sensor column holds
    // a data set.
    QVector<int> GetSensorRunNumbers() const override;

    // ---- ZData::IRepository ----
    QString GetCalibrationRunName() const override { return m_names.calibrationRun; }
    ZData::IDataSource* GetDataSource(const QUuid& euid) const override;
    void SetDefaultUnitSystem(int system) override { m_defaultUnitSystem = system; }
    int GetDefaultUnitSystem() const override { return m_defaultUnitSystem; }
    int CountDataSourcesOfType(int type) const override;
    QString GetSourceNameForDisplay(ZData::IDataSource* source) const override;
    ZData::IDataSource* GetDeletedDataSource(const QUuid& euid) const override;
    ZData::IDataSource* GetVideoDataSource(const QUuid& euid) const override;
    ZData::IDataMeasurement* GetSourceWithDataSets(const QUuid& euid) const override;
    ZData::IDataSource* GetSensorMeasurement(const QUuid& euid) const override;
    ZData::IDataSource* GetSingleValueSource(const QUuid& euid) const override;
    ZData::IDataSource* GetVideoAnalysisMeasurement(const QUuid& euid) const override;
    void AddDataSource(ZData::IDataSource* source) override;
    bool IsCollecting() const override { return m_collectionState != 0; }
    int GetCollectionState() const override { return m_collectionState; }
    bool IsReplaySwitching() const override { return m_replaySwitching; }
    ZDataToken GetMasterTimeToken() const override;
    ZDataToken GetMasterDateTimeToken() const override;
    ZDataToken GetMasterIndexToken() const override;
    ZDataToken GetMasterWavelengthToken() const override;
    ZDataToken GetAnySourceToken() const override;
    bool TokensMatch(const ZDataToken& a, const ZDataToken& b, int flags) const override;
    void RetainDataSource(const ZDataToken& token) override;
    void ReleaseDataSource(const ZDataToken& token) override;
    void SetRetainSensorMeasurements(bool retain) override;
    ZData::IDataSource* FindDataSourceByName(const QString& name, int kind) const override;
    bool IsNameInUse(const QString& name, int kind) const override;
    bool IsNameInUseForSource(const QString& name, int kind, const QUuid& id) const override;
    void RaiseReplayTimeUpdated(const ZDataValue& time) override;
    ZDataToken GetDataSetToken(const QUuid& euid, const QUuid& dataSetId) const override;
    ZDataToken GetDataSetTokenWithUnit(const QUuid& euid, const QUuid& dataSetId, int unitType) const override;
    ZData::IDataInfo* GetDataSetOfMeasurement(const QUuid& euid, const QUuid& dataSetId) const override;
    ZData::IDataRead* GetDataReadByToken(const ZDataToken& token) const override;
    ZDataToken GetDataSetTokenByName(const QUuid& euid, const QString& dataSetName, int unitType) const override;
    bool GetRunNameForToken(QString& name, const ZDataToken& token) const override;
    QUuid GetMonitorRunId() const override;
    bool IsSensorRunDataSet(const QUuid& dataSetId) const override;
    bool HasRecordedGroup24SensorData() const override;
    ZData::IDataControl* GetDataControl(const QUuid& euid) const override;
    // The data set of a live measurement column with that data group; for a
    // live-camera column without one, its video sets are asked. Null id
    // otherwise.
    QUuid GetDataSetIdForGroup(const QUuid& euid, int dataGroupType, int dataGroupNumber) const override;
    // 4095 and -1 unless the token's live column tells: a measurement its
    // data set's group (presets when it lacks the data set), another kind its
    // own data-group type.
    void GetDataGroupOfToken(const ZDataToken& token, int& dataGroupType, int& dataGroupNumber) const override;
    // A live measurement column with a data set bound to a run lists the
    // distinct data-group types of its data sets, ascending; another live
    // column its own type unless it has none (4095); nothing for others.
    void GetDataGroupsOfSource(const QUuid& euid, QList<int>& dataGroupTypes) const override;
    ZDataMeasurement* GetDataMeasurementObject(ZData::IDataSource* source) const override;
    int GetDataMode() const override { return m_dataMode; }
    QString GetCrossRunName() const override { return m_names.crossRun; }
    QString GetCrossRunStandardDeviationName() const override { return m_names.crossRunStandardDeviation; }
    // Both make the source's pair ("CrossRun", "CrossRunSD") on first use;
    // a null source id does nothing. The first gives the pair the run list,
    // the second takes one run in or out; either way the pair recomputes.
    void UpdateCrossRunDataSource(const QUuid& sourceId, const QVector<int>& runNumbers) override;
    void UpdateCrossRunSourceForRun(const QUuid& sourceId, int runNumber, bool include) override;
    // Tells the data timer its end is reached once every column with an end
    // limit reached it.
    void CheckEndLimits() override;
    // Records the run's number and name with the parameter manager; an empty
    // name becomes "!Run %1!".
    void RegisterRun(const QUuid& runId, unsigned runNumber, const QString& name) override;
    // The trial "!Number!" of the current trial; 0 without one.
    unsigned GetCurrentTrialNumber() const override;

    // ---- The registry ----
    // The first entry with the EUID decides: null when it is deleted, and
    // for a null EUID.
    ZDataSource* FindDataSource(const QUuid& euid) const;
    // The first entry with the EUID when it is deleted.
    ZDataSource* FindDeletedDataSource(const QUuid& euid) const;
    // FindDataSource, for measurement columns only (1000 to 1005, 1007,
    // 1009 to 1017).
    ZDataSource* FindDataMeasurement(const QUuid& euid) const override;
    // The add path: null and a column whose EUID a live column has are
    // refused (answer false); otherwise the column joins at the end,
    // DataSourceAdded is raised and the built-in independent columns learn
    // of its token.
    bool AddDataSourceObject(ZDataSource* source);
    // Gives a new column's token to the built-in independent columns, in the
    // order time, date-time, index, wavelength.
    void NotifyIndependentSources(const ZDataToken& token);
    // The built-in time, date-time, index and wavelength columns (null once gone).
    std::array<ZDataSource*, 4> MasterColumns() const
    {
        return {m_masterTime, m_masterDateTime, m_masterIndex, m_masterWavelength};
    }
    // The registry in its order, deleted columns included.
    const QList<ZDataSource*>& GetDataSources() const override { return m_dataSources; }
    // Takes the column out of the registry, without an event, and deletes it
    // on the next tick of the deferred-delete timer.
    void ScheduleDataSourceDeletion(ZData::IDataSource* source) override;
    // Deletes what is queued, in order; also what is queued meanwhile.
    void OnDeferredDeleteTimer();
    // Raises RepositoryError once on the next tick, unless it was raised
    // already.
    void StartErrorTimer() override;
    // The token of the built-in column of an independent kind (1 time, 2
    // date-time, 3 index, 4 wavelength); empty for others.
    ZDataToken GetIndependentSourceToken(int kind) const override;
    const BuiltInNames& GetBuiltInNames() const override { return m_names; }
    // The data set's own offset setters of a live measurement column,
    // recorded for undo; InvalidValue (12) without such a column or data set.
    int SetDependentDataOffset(const QUuid& euid, const QUuid& dataSetId, double offset) override;
    int SetIndependentDataOffset(const QUuid& euid, const QUuid& dataSetId, double offset) override;

    // ---- Joining the registry from the column factories ----
    // Names the measurement and takes it through the add path. Answers its
    // token, or the empty token for null. A measurement the add path refuses
    // is deleted; its token then names the live column with its EUID.
    ZDataToken RegisterNewMeasurement(const QString& name, ZDataSource* measurement);
    // Names the constant (long and measurement name), gives it the value and
    // appends it without the duplicate check; DataSourceAdded follows.
    ZDataToken RegisterSingleValueSource(const QString& name, ZSingleValueDataSource* source,
                                         const ZDataValue& value);
    // The same for video sources, with the long name only and no value.
    ZDataToken RegisterVideoSource(const QString& name, ZDataSource* source);
    // The column of a parameter the manager knows (EUID = the parameter id,
    // named like the parameter), unless its attributes carry 0x200; the
    // empty token otherwise. A parameter has one live column at most: the
    // token of a second call names the first column.
    ZDataToken CreateDataParameterMeasurement(const QUuid& parameterID) override;

    // ---- Factories of the keyed-in columns (run-tracking ones follow the
    // runs at once); each answers the new column's token ----
    // Text-stored, of the data type (3 decided from the values), row index
    // as independent variable; a null id is replaced by a new one.
    ZDataToken CreateUserEnteredMeasurement(const QString& name, int dataType, bool tracksRuns, const QUuid& id) override;
    ZDataToken CreateUserEnteredMeasurementWithNewId(const QString& name, int dataType, bool tracksRuns) override;
    // Of a value kind (1 numbers, -1 texts, another kind: decided from the
    // values), with a new id.
    ZDataToken CreateUserEnteredMeasurementOfKind(const QString& name, int valueKind, int independentType,
                                                  bool tracksRuns) override;
    ZDataToken CreateSenseAndControlMeasurement(const QString& name, int dataType, int independentType,
                                                int naturalIndependentType, const QUuid& id) override;
    ZDataToken CreateConfigurableMeasurement(const QString& name, int genericType, int dataGroupType, int valueKind,
                                             int valueType, int independentVariableType, int independentVariable,
                                             bool singleDataSet, bool tracksRuns, bool savedWithWorkbook) override;
    // Over the hardware measurement of the given sensor column; without one
    // the virtual column still joins and receives samples once attached.
    ZDataToken CreateVirtualSensorMeasurement(ZData::ISensorMeasurement* sensorMeasurement,
                                              const QString& name) override;

    // ---- Video columns (ZDataRepositoryVideo.cpp) ----
    // A live-camera column, named, returned unregistered.
    ZData::IVideoDataSource* CreateVideoDataSource(const QString& name) override;
    // A snapshot-picture column (noSensor: pictures come without a camera),
    // named and registered.
    ZData::IVideoDataSource* CreateVideoSnapshotDataSource(const QString& name, bool noSensor) override;
    // The column of one analysed object: the camera and the caller's context
    // handed over, the object named; joins a replay under way before it is
    // registered. Answers its token.
    ZDataToken CreateVideoAnalysisMeasurement(int genericType, const QString& name, const QString& objectName,
                                              int independentType, Drosk::IVideoSensor* sensor, void* context) override;

    // ---- Channel texts of sensor columns ----
    // Sensor columns of one generic type that differ by channel show their
    // channel names; so does a sensor column whose long name a non-sensor
    // column has.
    void UpdateSensorChannelNames();
    // Sensor columns sharing a symbol across channels show the channel in
    // their symbols.
    void UpdateSensorChannelSymbols();
    // The passes for one non-sensor column that was deleted, restored or
    // renamed.
    void OnNamedSourceDeleted(ZDataSource* source);
    void OnNamedSourceRestored(ZDataSource* source);
    void OnSourceRenamed(ZDataSource* source, const QString& oldName, const QString& newName);

    // ---- Runs and trials ----
    ZData::IRepositoryRunControl* GetRunControl() override { return this; }
    ZData::IRepositoryTrialControl* GetTrialControl() { return this; }
    void DeleteRunByNumber(int dataGroupType, unsigned runNumber, bool keepForUndo, int option) override;
    void RestoreRun(const QUuid& runId) override;
    void DeleteRunForGood(const QUuid& runId, int option) override;
    bool HasDataSetForGroup(int dataGroupType, int dataGroupNumber) override;
    bool HasRecordedDataForGroup(int dataGroupType, int dataGroupNumber) override;
    void DeleteRun(const QUuid& runId, bool keepForUndo, int option) override;
    void UndeleteRun(const QUuid& runId, int ignored) override;
    bool DeleteGroupDataSet(int dataGroupType, const QUuid& dataSetId, bool keepForUndo) override;
    bool RestoreGroupDataSet(int dataGroupType, const QUuid& dataSetId) override;
    bool DeleteGroupDataSetForGood(int dataGroupType, const QUuid& dataSetId) override;
    void StartRecording(int runKind, unsigned runNumber, const QString& name, int mode, double value, bool option,
                        double limit) override;
    void ContinueRun(unsigned runNumber) override;
    void EndPreStart(double triggerValue, double second) override;
    int WriteManualSample(const ZDataToken& target, const ZPhysicalQuantity& value) override;
    void StopRecording() override;
    void StartHarvest(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber, const QString& name) override;
    void StopHarvest() override { StopRecording(); }
    void StartManualSampling(int runKind, unsigned runNumber, const QString& name, int mode) override;
    void StopManualSampling() override;
    void StartHarvestIntoRun(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber,
                             const QString& name) override;
    void StopHarvestIntoRun() override { StopRecording(); }
    void CreateEmptyRun(int runKind, unsigned runNumber, const QString& name) override;
    void SetManualSamplingTarget(const ZDataToken& target) override;
    void SetManualSamplingTargets(const QVector<ZDataToken>& targets) override;
    ZDataToken GetManualSamplingTarget() const override;
    QVector<ZDataToken> GetManualSamplingTargets() const override { return m_manualSamplingTargets; }
    void NotifySampleRateChanged() override;
    void SetCollectionLimit(double limit) override { m_collectionLimit = limit; }
    // The data timer's replay face; null until the data timer exists.
    ZData::IDataReplayControl* GetReplayControl() const override;
    void StartReplay(unsigned runNumber) override;
    void StopReplay() override;
    ZData::IDataTimer* GetDataTimer() const override;
    QUuid CreateTrial(unsigned trialNumber, const QString& name) override;
    void DeleteTrial(unsigned trialNumber, bool keepForUndo) override;
    void RestoreTrial(const QUuid& trialId) override;
    void DeleteTrialForGood(const QUuid& trialId) override;
    bool TrialNumberExists(unsigned trialNumber) const override;
    void SetCurrentTrial(unsigned trialNumber) override;
    void MoveRunToTrial(int runNumber, int trialNumber) override;
    // By DataMode: stops the recording, sampling, harvest or replay.
    void StopCollection();
    // A new column joins a replay under way as StartReplay tells the others.
    void JoinReplay(ZDataMeasurement* column) override;
    // The target EUID that WriteManualSample hands to every column.
    QUuid GetAllColumnsId() const { return m_allColumnsId; }
    QUuid GetCurrentRunId() const override { return m_currentRunId; }
    double GetCollectionLimit() const { return m_collectionLimit; }

    // ---- Removal, reset and shutdown ----
    // Sensor columns, built-in independent columns, cross-run columns and
    // constants made from definitions are refused. Sources depending on the
    // column (relationship type 2) follow it.
    bool DeleteDataSource(const QUuid& id, bool keepForUndo) override;
    bool UndeleteDataSource(const QUuid& id) override;
    // The new column takes the old one's names and settings; both live only.
    void ReplaceDataSource(const QUuid& oldId, const QUuid& newId, int flag) override;
    void MarkDataSourceDeleted(const QUuid& id, bool keepForUndo);
    // Destroys a deleted source; the source hears its own final deletion
    // first, so that those bound to it let go.
    bool RemoveDeletedDataSource(const QUuid& id);
    // Back to the state of a new workbook; the registry events keep their
    // handlers.
    void Reset() override;
    void Shutdown();

    // ---- Data summaries (ZDataRepositorySummaries.cpp) ----
    // Clears the summary and fills it from the definition's children: mode 0
    // lists visible sources, 1 invisible ones, 2 both, 3 and above hidden
    // ones too; a generic type or unit of -1 filters nothing; sources of the
    // excluded generic types are left out.
    void ConstructDataSummary(ZDataSummary* summary, ZDataSummaryDefinition* definition, int mode,
                              int dataGroupType, int genericType, int unit,
                              const QList<int>& excludedGenericTypes) override;
    // Appends to the entry what the definition's children make.
    void ConstructDataSummaryGroup(ZDataSummary* entry, const ZDataSummaryDefinition* definition, int mode,
                                   int dataGroupType, int genericType, int unit,
                                   const QList<int>& excludedGenericTypes);
    // Clears the definition and gives it the standard shape: free sensors,
    // the special sensor, video analysis, user-entered and sense-and-control
    // columns, calculations, histograms and time columns.
    void FillStandardSummaryDefinition(ZDataSummaryDefinition* definition) override;
    // The hardware manager's answers; without it no sensor is listed.
    void SetSummaryHardware(ISummaryHardware* hardware) { m_summaryHardware = hardware; }
    bool RefreshSummaryItems(int value, const ISummaryItemCollection* collection) override;

    // ---- Hardware events ----
    // Binds the hardware manager's events (once) and the columns the
    // handlers make; from any thread the handlers carry their work to the
    // repository's thread.
    void BindHardware(Drosk::IDrosk* hardware, IHardwareColumns* columns);
    void UnbindHardware();
    // How long a removal query from another thread waits for its answer.
    void SetQueryWaitMilliseconds(int milliseconds) { m_queryWaitMs = milliseconds; }
    void OnMeasurementAdded(Drosk::IDrosk& hardware, Drosk::MeasurementAddedEventArgs& args);
    void OnMeasurementRemoved(Drosk::IDrosk& hardware, Drosk::MeasurementRemovedEventArgs& args);
    void OnMeasurementShown(Drosk::IDrosk& hardware, Drosk::MeasurementEventArgs& args);
    void OnMeasurementChanged(Drosk::IDrosk& hardware, Drosk::MeasurementEventArgs& args);
    void OnMeasurementRemovalQuery(Drosk::IDrosk& hardware, Drosk::MeasurementQueryEventArgs& args);
    void OnSensorRemovalQuery(Drosk::IDrosk& hardware, Drosk::SensorQueryEventArgs& args);
    // A sensor connected or was put back: its live columns raise their
    // sensor-measurement events.
    void OnSensorConnected(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    // The sensor's live columns take their measurements' channel texts (or
    // the interface's), then the sensor names are passed over again.
    void OnSensorChanged(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    // Bracket a sensor's measurement announcements: the masters rebuild
    // their associations once, at the end.
    void OnSensorsChanging(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnSensorsChanged(Drosk::IDrosk& hardware, Drosk::SensorEventArgs& args);
    void OnVideoMeasurementAdded(Drosk::IDrosk& hardware, Drosk::VideoMeasurementEventArgs& args);
    void OnVideoMeasurementRemoved(Drosk::IDrosk& hardware, Drosk::VideoMeasurementRemovedEventArgs& args);
    void OnVideoMeasurementShown(Drosk::IDrosk& hardware, Drosk::VideoMeasurementEventArgs& args);
    void OnVideoSensorRemovalQuery(Drosk::IDrosk& hardware, Drosk::VideoSensorQueryEventArgs& args);
    void OnInterfaceSubtypeChanged(Drosk::IDrosk& hardware, Drosk::InterfaceSubtypeChangedEventArgs& args);

    // ---- Bundles ----
    // Keeps a bundle the factories made under its id, owned from now on; a
    // different bundle kept under an equal id is let go as DeleteBundle
    // does. Nothing for null.
    void RegisterBundle(ZDataBundle* bundle);
    const QMap<QUuid, ZDataBundle*>& GetBundles() const { return m_bundles; }
    void DeleteBundle(ZData::IDataBundle* bundle) override;
    IBundleDetail* GetBundleDetail(ZData::IDataBundle* bundle) const override;
    // A private independent column for one bundle, following the built-in
    // one of its kind: 1 time, 2 date-time. It joins the registry without an
    // event or a use; null for other kinds and while the built-in column is
    // missing.
    ZData::IIndependentMeasurement* CreateIndependentMeasurement(int kind, ZDataBundle* bundle) override;
    // The next group number of a prediction data set: a process-wide
    // counter from 1, never reset, like the clock-timer counter.
    int NextPredictionSetNumber() override;
    // New bundles of the three basic kinds, kept under their ids; the
    // repository deletes them when the owner hands them back.
    ZData::IDataBundle1D* CreateBundle1D(ZData::IDataBundleOwner* owner) override;
    ZData::IDataBundle2D* CreateBundle2D(ZData::IDataBundleOwner* owner) override;
    ZData::IDataBundlenD* CreateBundlenD(ZData::IDataBundleOwner* owner) override;
    ZData::IDataBundleFFT* CreateBundleFFT(ZData::IDataBundleOwner* owner) override;
    // A snapshot column of the base source (type 1 histogram, 2 FFT), named
    // and registered; the empty token when none was made.
    ZDataToken CreateSnapshotMeasurement(int genericType, const QString& name, const QUuid& baseSourceId,
                                         int snapshotType) override;
    ZData::IDataBundleHistogram* CreateBundleHistogram(ZData::IDataBundleOwner* owner) override;
    ZData::IDataBundleCurveFit* CreateBundleCurveFit(ZData::IDataBundleOwner* owner) override;

    // ---- Clocks and data transports (ZDataRepositoryClocks.cpp) ----
    // A clock-timer column named "!UserClockTime %1!" with a process-wide
    // counter from 1 (never reset), through the add path; answers its token.
    ZDataToken CreateClockTimerMeasurement(bool tracksRuns, bool useFixedLengthDataSets) override;
    // The replay clock's time sources; null clients are ignored.
    void AddDataTimerClient(ZData::IDataTimeSyncAndControl* client) override;
    void RemoveDataTimerClient(ZData::IDataTimeSyncAndControl* client) override;
    // The live data timer of the registry, or null.
    ZDataTimer* GetDataTimerObject() const;
    // Called by a column that has set its ready flag: once no column is
    // still waiting for its first data, the data timer runs.
    void OnSourceReady(ZDataSource* source) override;
    // One block per sensor column with a data set of the run, from index 0
    // with the maximum count; noLimit lifts the 512-value block limit. The
    // caller owns the transport.
    ZMultiMeasurementDataTransport* CreateSensorDataTransport(unsigned runNumber, bool noLimit, int maximumCount) override;
    // The same for data sets holding values, each from the index the map
    // records for its column (0 when none), without a maximum count.
    ZMultiMeasurementDataTransport* CreateSensorDataTransportWithRates(unsigned runNumber, bool noLimit,
                                                                        const QMap<QUuid, int>& startIndices) override;
    // An empty transport for incoming blocks.
    ZMultiMeasurementDataTransport* CreateDataTransport() override;
    void ApplyDataTransport(ZData::IMultiMeasurementDataTransport& transport) override;


    // ---- The workbook's data (ZDataRepositoryXml*.cpp) ----
    // Writes the selection manager, the master time, date-time and data-timer
    // columns, one "DataSource" per live persistent column, the elements the
    // last load could not restore (unchanged), the run parameters and
    // "CurrentTrialID".
    void SaveToXml(QDomElement& element) override;
    // Replaces the definitions' constants by the workbook's, reads the run
    // parameters and the built-in columns, recreates the saved columns with
    // the independent columns in batch mode, then the selection manager, the
    // missing definitions' constants and the current trial.
    void LoadFromXml(const QDomElement& element) override;
    // "DataSource" elements of the last load that made no column: sensor
    // columns whose hardware measurement is not there, and kinds this build
    // cannot make. The next save writes them back unchanged, so the
    // workbook keeps their data; the container can tell the user.
    int GetUnrestoredSourceCount() const { return m_unrestoredSourceElements.size(); }
    // The trial "CurrentTrialID" names.
    QUuid GetCurrentTrialId() const { return m_currentTrialId; }

    // ---- Constant definitions (ZDataRepositoryConstants.cpp) ----
    void AddConstantDefinitionWithUnitText(int id, const QString& name, const QString& symbol,
                                           const ZDataValue& value, const QString& unitText) override;
    void AddConstantDefinition(int id, const QString& name, const QString& symbol, const ZDataValue& value,
                               int genericType, int unit) override;
    const QList<ConstantDefinition>& GetConstantDefinitions() const { return m_constantDefinitions; }
    ZDataToken CreateExperimentalConstantWithUnitText(const QString& name, const ZDataValue& value, bool userDefined,
                                                      const QString& unitText) override;
    ZDataToken CreateExperimentalConstant(const QString& name, const ZDataValue& value, bool userDefined) override;
    // Made from a definition: a constant the user did not define. Such
    // constants are replaced by the workbook's on load, made anew from the
    // definitions, and cannot be deleted.
    static bool IsDefinitionConstant(const ZDataSource* source);
    // A constant for every definition whose id no constant that is not
    // user-defined carries (deleted ones count); running it twice makes none.
    void InstantiateConstantDefinitions();

    // ---- Calculated columns (ZDataRepositoryCalculations.cpp) ----
    // Named; while a run is replayed the column starts replaying it before
    // it is returned.
    ZData::IDataMeasurement* CreateCalculationMeasurementWithId(const QString& name, const QUuid& id) override;
    ZData::IDataMeasurement* CreateCalculationMeasurement(const QString& name) override;
    ZData::IDataSource* CreateImmediateCalculationWithId(const QString& name, const QUuid& id) override;
    ZData::IDataSource* CreateImmediateCalculation(const QString& name) override;
    // A calculated column of type 1007, 1016 or 1017 (null for another type)
    // under the id, a new one for null; named, joining a replay under way,
    // returned unregistered.
    ZData::IDataMeasurement* CreateCalculationMeasurementOfType(const QString& name, int type,
                                                                const QUuid& id) override;
    ZData::IDataMeasurement* CreateModelRangeMeasurement(const QString& name, double begin, double end,
                                                         int steps) override;
    // The maker the calculator's formulas get their computed columns from,
    // registered while a repository exists: 1005, 1007, 1016 and 1017
    // columns, null for other types.
    static ZData::IDataSource* MakeComputedSource(int sourceType, const QString& name);

    // ---- Localisable names (ZDataRepositoryLocalisableNames.cpp) ----
    void SetIndexName(const QString& text) override;
    void SetFrequencyName(const QString& text) override;
    void SetClockName(const QString& text) override;
    void SetUserEnteredDataName(const QString& text) override;
    void SetSenseAndControlName(const QString& text) override;
    void SetCalculationsName(const QString& text) override;
    void SetExperimentConstantsName(const QString& text) override;
    void SetVideoName(const QString& text) override;
    void SetSpareName(const QString& text) override;
    void SetPreviewDataSetName(const QString& text) override;
    void SetCrossRunName(const QString& text) override;
    void SetCrossRunStandardDeviationName(const QString& text) override;
    void SetCalibrationRunName(const QString& text) override;
    void SetVideoAnalysisName(const QString& text) override;
    void SetBinsNameFormat(const QString& text) override;
    void SetCountsNameFormat(const QString& text) override;
    void SetFFTNameFormat(const QString& text) override;
    void SetFrequencyNameFormat(const QString& text) override;
    void SetUserClockTimeNameFormat(const QString& text) override;
    void SetPredictionSetNameFormat(const QString& text) override;
    void SetPreparingDataName(const QString& text) override;
    void SetAutoName(const QString& text) override;
    void SetRunNameFormat(const QString& text) override;
    void SetTimeText1(const QString& text) override;
    void SetTimeText2(const QString& text) override;
    void SetTimeText3(const QString& text) override;
    void SetTimeText4(const QString& text) override;
    void SetTimeSymbolText(const QString& text) override;
    void SetFrequencyText(const QString& text) override;
    void SetModelName(const QString& text) override;
    void SetSetName(const QString& text) override;
    void SetRangeName(const QString& text) override;
    void SetSecondAggregateName(const QString& text) override;
    const ColumnTexts& GetColumnTexts() const override { return m_columnTexts; }

    // ---- Calculation services (ZDataRepositoryCalculationServices.cpp) ----
    void SetCalculationServices(ZCalculationSupport::ICalculationServices* services) override;
    void ClearCalculationServices() override;
    // Null when none is set.
    ZCalculationSupport::ICalculationServices* GetCalculationServices() const override;

    // ---- Cross-run columns (ZDataRepositoryCrossRun.cpp) ----
    // The cross-run column kind; the repository makes no pair without it.
    void SetCrossRunColumns(ICrossRunColumns* columns) { m_crossRunColumns = columns; }
    // Whether a cross-run column, deleted or not, covers the source.
    bool HasCrossRunMeasurement(const QUuid& sourceId) const override;
    // The mean column named name and the deviation column named name + "SD",
    // over a live source that keeps data sets; nothing otherwise.
    void CreateCrossRunMeasurements(const QUuid& sourceId, const QString& name) override;

protected:
    // A new repository is the process-wide one until it is destroyed.
    ZDataRepository();
    ~ZDataRepository() override;

private:
    // Sources that depend on another and go and come back with it.
    static constexpr int FollowsSourceRelationship = 2;
    // The run that monitoring (not recording) writes into.
    static constexpr int MonitorRunNumber = -4;
    // Measurement columns: 1000 to 1005, 1007, 1009 to 1017.
    static bool IsDataMeasurementType(quint32 type);
    ZData::IDataSource* FindFaceOfType(const QUuid& euid, bool (*typeTest)(quint32)) const;
    // Live columns that match the name as a long name.
    bool IsLongNameInUse(const QString& name, bool skipConstants) const;
    QList<ZDataSource*> LiveSensorColumns() const;
    // Shows the channel name on the live sensor columns matching the name:
    // when only is set, only where more than one of them matches it.
    void ShowChannelNamesMatching(const QString& name, bool onlyWhenShared);
    bool HaveSameIndependentKind(const QUuid& a, const QUuid& b) const;
    bool HaveSameRunNumber(const QUuid& runA, const QUuid& runB) const;
    bool HasRunRow(const QUuid& runId) const;
    // The data set of a live measurement column found by FindDataMeasurement.
    ZDataSet* FindMeasurementDataSet(const QUuid& euid, const QUuid& dataSetId) const;
    using OffsetSetter = ZDataResultCode (ZDataSet::*)(double offset, bool noRecord);
    int SetDataOffset(const QUuid& euid, const QUuid& dataSetId, double offset, OffsetSetter setter);
    void AppendAndAnnounce(ZDataSource* source);
    void OnDeferredDeleteElapsed(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void OnErrorTimer(ZTimer& timer, ZTimerElapsedEventArgs& args);
    void DeleteAllDataSources();

    // ---- Runs ----
    // Live measurement columns other than the index kinds, in registry
    // order; the two master time columns are left out when asked.
    QList<ZDataMeasurement*> LiveColumns(bool withoutMasters) const;
    QList<ZDataMeasurement*> MasterTimeColumns() const;
    QList<ZDataMeasurement*> AllMeasurementColumns() const;
    bool TracksRuns(ZDataMeasurement* column) const;
    QUuid RunIdForStart(int runKind, unsigned runNumber) const;
    void RecordRunParameters(const QVector<Drosk::ISensor*>& sensors, const QUuid& runId, unsigned runNumber,
                             const QString& name, int mode);
    // The sensors the hardware manager has connected now, whose rates a run
    // records; none without a bound manager.
    QVector<Drosk::ISensor*> ConnectedHardwareSensors() const;
    void StampRunTime(const QUuid& parameterId, const QDateTime& time);
    void BeginCollection(int runKind, int state, double value, bool option, double limit, int dataMode);
    // No collection, run or data mode: as a new workbook starts.
    void ResetCollectionFields();
    void StartHarvestRun(const QVector<Drosk::ISensor*>& sensors, unsigned runNumber, const QString& name,
                         bool intoRun);
    void StopCollectionFor(bool manualOnly);
    // Masters, then every other live column, deliver their held-back events.
    void FlushColumns();
    void RaiseCollectionEvent(ZEvent<IRepository&, ZData::DataCollectionEventArgs&>& event, int state,
                              int previous, double value, bool option, const QUuid& runId, bool continued);
    void RaiseTrialEvent(ZEvent<ZData::IRepository&, ZData::TrialEventArgs&>& event, const QUuid& trialId,
                         int number, bool keep);
    // Follows the parameter manager's trial-row value changes.
    void FollowTrialRows(bool follow);
    void OnTrialRowValueChanged(ZData::IDataParameterControl& manager,
                                ZData::ZDataParameterValueChangedEventArgs& args);
    void OnReplayTimeUpdated(ZData::IDataReplayControl& control, ZData::ZDataReplayTimeUpdatedEventArgs& args);
    // Ends a column's part in the running collection by DataMode.
    void EndColumnCollection(ZDataSource* source);
    // For a limit in [0, DBL_MAX): stops the data timer's clock and clears
    // its end-reached flag.
    void HoldDataTimerForLimit(double limit);

    // ---- Removal ----
    static bool IsDeletableType(ZDataSource* source);
    void UndeleteRunsOfColumn(ZDataMeasurement* column);
    void DeleteForGood(ZDataSource* source);

    // ---- Hardware ----
    bool IsRepositoryThread() const;
    // On the repository's thread at once, else posted there.
    void RunOnRepositoryThread(std::function<void()> work);
    // Posted and awaited within the bound; false on time-out.
    bool AskOnRepositoryThread(std::function<bool()> question);
    void AddSensorColumn(Drosk::IMeasurement* measurement, bool reconnected);
    void RemoveSensorColumn(Drosk::IMeasurement* measurement, bool keep);
    void ShowSensorColumn(Drosk::IMeasurement* measurement);
    // A live column of the measurement's EUID takes the measurement when it
    // was kept without one (its recorded runs stay, the next land there):
    // one live column per EUID, which every look-up by EUID relies on. True
    // when such a column exists, whether or not it could take it.
    bool RebindLiveSensorColumn(Drosk::IMeasurement* measurement);
    // The virtual twins of the real column read its hardware measurement,
    // which its owner frees once the real column lets go of it: they bind to
    // the measurement given, or let go of theirs when it is null.
    void BindVirtualTwins(const ZDataSource& real, Drosk::IMeasurement* measurement);
    // A sensor column lets go of its hardware measurement (and its virtual
    // twins of theirs); other kinds are left.
    void LetGoOfMeasurement(ZDataSource& column);
    // Whether any of the columns holds a recorded run.
    bool HoldsRecordedRun(const QList<QUuid>& ids) const;
    bool MayRemoveMeasurement(const QUuid& euid) const;
    bool MayRemoveMeasurements(const QList<QUuid>& euids) const;
    // A measurement column (not an index kind) with data sets.
    bool HoldsDataSets(ZDataSource* source) const;
    void BindHardwareEvents(bool bind);
    // Live sensor columns bound to a measurement of the sensor.
    QList<ZDataSource*> LiveSensorColumnsOf(const Drosk::ISensor* sensor) const;
    void RaiseSensorEventsOf(const Drosk::ISensor* sensor);
    void UpdateSensorChannelTexts(const Drosk::ISensor* sensor);

    // ---- Bundles ----
    void ReleaseBundle(ZDataBundle* bundle);
    // Deletes the queued bundles, also those queued meanwhile.
    void DeleteQueuedBundles();
    // Lets go of every kept bundle and deletes it at once.
    void DeleteAllBundles();

    bool m_initialized = false;
    bool m_resetting = false;
    QList<ZDataSource*> m_dataSources;
    int m_collectionState = 0;
    int m_dataMode = 0;
    QUuid m_currentTrialId;
    BuiltInNames m_names;
    int m_defaultUnitSystem = -1;
    // The built-in columns; also members of the registry.
    ZDataSource* m_masterWavelength = nullptr;
    ZDataSource* m_masterIndex = nullptr;
    ZDataSource* m_masterTime = nullptr;
    ZDataSource* m_masterDateTime = nullptr;
    // Their independent faces in MasterColumns' order, cast once when they
    // are made: every added source is announced to them.
    std::array<ZData::IIndependentMeasurement*, 4> m_masterFaces{};
    bool m_replaySwitching = false;
    std::unique_ptr<ZTimer> m_errorTimer;
    bool m_errorReported = false;
    std::unique_ptr<ZTimer> m_deferredDeleteTimer;
    QList<ZDataSource*> m_dataSourcesToDelete;
    std::unique_ptr<SurrogateTimeSync> m_replayTimeSync;
    bool m_retainSensorMeasurements = false;
    // Collection state of the run face.
    int m_previousCollectionState = 0;
    QUuid m_currentRunId;
    int m_currentRunKind = 0;
    double m_collectionValue = 0.0;
    bool m_collectionOption = false;
    QVector<ZDataToken> m_manualSamplingTargets;
    double m_collectionLimit = std::numeric_limits<double>::max();
    QUuid m_allColumnsId = QUuid::createUuid();
    ZData::IDataReplayControl* m_subscribedReplayControl = nullptr;
    // Hardware.
    Drosk::IDrosk* m_hardware = nullptr;
    IHardwareColumns* m_hardwareColumns = nullptr;
    std::unique_ptr<RepositoryThreadDispatch> m_dispatch;
    int m_queryWaitMs = 500;
    // Bundles, by id; owned.
    QMap<QUuid, ZDataBundle*> m_bundles;
    QList<ZDataBundle*> m_bundlesToDelete;
    // Persistence.
    // The built-in columns saved in elements of their own, by tag.
    QList<QPair<QString, ZDataSource*>> SavedBuiltInColumns() const;
    void SaveDataSources(QDomElement& element);
    bool HoldsLiveColumnOf(const QDomElement& unrestored) const;
    void LoadDataSources(const QDomElement& element);
    void RemoveDefinitionConstants();
    // Makes, loads and adds the column of a "DataSource" element, or keeps
    // a copy of an element it cannot restore; sensor columns' run numbers
    // join runNumbers.
    void LoadDataSourceElement(const QDomElement& element, QVector<int>& runNumbers);
    // False when the element's column could not be restored.
    bool LoadSensorElement(const QDomElement& element, QVector<int>& runNumbers);
    // A constant without a name takes its definition's, unless localised
    // names are in use.
    void NameFromDefinition(ZExperimentalConstant* constant) const;
    QList<ConstantDefinition> m_constantDefinitions;
    UnrestoredElements m_unrestoredSourceElements;
    ColumnTexts m_columnTexts;
    ICrossRunColumns* m_crossRunColumns = nullptr;
    // The live cross-run columns of the source: the mean, then the deviation.
    QList<ZDataSource*> CrossRunColumnsOf(const QUuid& sourceId) const;
    // Data summaries.
    void AddSensorEntries(ZDataSummary* entry, const ZDataSummaryDefinition* request, const SummaryWalk& walk,
                          bool onlyFreeSensors);
    void AddDataSourceEntries(ZDataSummary* entry, const ZDataSummaryDefinition* request, const SummaryWalk& walk);
    void AddDataSetEntries(ZDataSummary* entry, const SummaryWalk& walk) const;
    bool IsChosenForEntry(const ZDataSummary* entry, ZDataSource* source) const;
    void BuildCalculationsGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request, const SummaryWalk& walk);
    void BuildImmediateCalculationGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                        const SummaryWalk& walk);
    void BuildSingleValueGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request, const SummaryWalk& walk);
    void BuildParameterGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request) const;
    void BuildVideoAnalysisGroup(ZDataSummary* entry, const ZDataSummaryDefinition* request, const SummaryWalk& walk);
    // One kind-6 entry per analysed object whose columns pass the walk.
    void AddAnalysisObjectEntries(ZDataSummary* group, const ZDataSummaryDefinition* request, const SummaryWalk& walk);
    // The not-visible analysis columns of the object the hidden-sources
    // group was made under.
    void BuildHiddenVideoAnalysisEntries(ZDataSummary* entry, const ZDataSummaryDefinition* request,
                                         const SummaryWalk& walk);
    bool HasSingleValueForSummary(const ZDataSummary* entry, const SummaryWalk& walk, int which) const;
    bool SensorMatchesSummaryFilter(const Drosk::ISensor* sensor, int genericType, int unit) const;
    // A kind-11 entry for the source under the entry, filled from the request.
    void AddSourceEntry(ZDataSummary* entry, ZDataSource* source, const ZDataSummaryDefinition* request,
                        const SummaryWalk& walk);
    QString GroupTitle(int kind) const;
    ISummaryHardware* m_summaryHardware = nullptr;
    ZCalculationSupport::ICalculationServices* m_calculationServices = nullptr;
    // Trial rows: set while CreateTrial fills the new trial's row.
    bool m_creatingTrial = false;
    // Video sources (200, 202) in the run steps: they keep one set per run,
    // keyed by the run's id, but are no measurement columns.
    QList<ZDataSource*> LiveVideoSources(bool filesOnly) const;
    void StartVideoRecordings(int runKind, int runNumber, int mode);
    void ResumeVideoRecordings(double triggerValue, bool second, int state);
    void StopVideoRecordings();
    void StartVideoReplays(ZData::IDataReplayControl* control);
    void StopVideoReplays();
    void DeleteVideoRunSets(const QUuid& runId, bool keepForUndo);
    void RestoreVideoRunSets(const QUuid& runId);
    bool VideoHasSetForGroup(int dataGroupType, int dataGroupNumber) const;
    void EndVideoCollection(ZDataSource* source);
    // Runs: a column that goes with a deleted run, and the user-entered
    // column that keeps its data and names its set after the run instead.
    bool DeletesDataWithRun(ZDataMeasurement* column) const;
    bool KeepsDataOfDeletedRun(ZDataMeasurement* column) const;
    // Hardware work, on the repository's thread.
    void SetMastersBatched(bool batched);
    void AddVideoSource(Drosk::IVideoMeasurement* measurement);
    void RemoveVideoSource(Drosk::IVideoMeasurement* measurement, bool keep);
    void ShowVideoSource(Drosk::IVideoMeasurement* measurement);
    bool MayRemoveVideoSensor(const Drosk::IVideoSensor* sensor) const;
    void RecolourInterfaceColumns(const Drosk::IInterface* interface, int oldSubtype, int newSubtype);
    // The registry's indexes by EUID and by name, so look-ups need no scan.
    // It is the one writer of m_dataSources; every load that can change a
    // registered source's EUID invalidates it.
    std::unique_ptr<SourceIndex> m_sourceIndex;
};
