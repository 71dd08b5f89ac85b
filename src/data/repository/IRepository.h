#pragma once

#include <QtCore/QString>

// For the data sources' block below.
#include <QtCore/QUuid>
#include "core/events/ZEvent.h"
#include "data/sources/ZDataSourceEventArgs.h"

// For the registry's and the measurements' blocks below.
#include <QtCore/QVector>
#include "data/measurements/base/TrialEventArgs.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/repository/RunEventArgs.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
class ZDataMeasurement;
// For the persistence block below.
#include <QtXml/QDomElement>
// For the bundles' block below.
class IBundleDetail;
// For the calculation services' block below.
namespace ZCalculationSupport {
class ICalculationServices;
}
// For the data summaries' block below.
#include <QtCore/QList>
class ISummaryItemCollection;
class ZDataSummary;
class ZDataSummaryDefinition;
// For the blocks of the columns' life, the factories and the transports below.
#include <QtCore/QMap>
class ZMultiMeasurementDataTransport;
// For the blocks of what the columns, data sets and bundles need below.
#include "data/repository/BuiltInNames.h"
class IDataStorage;
class ZDataBundle;
class ZDataSource;
class ZIndexCache;
class ZIntervalCache;
class ZModelRangeCache;
class ZSingleValueDataSource;
namespace Drosk {
class IVideoSensor;
}

namespace ZData {

class IDataBundle;
class IDataBundle1D;
class IDataBundle2D;
class IDataBundlenD;
class IDataBundleFFT;
class IDataBundleOwner;
class IDataBundleHistogram;
class IDataBundleCurveFit;

class IDataControl;
class IDataInfo;
class IDataMeasurement;
class IDataRead;
class IMultiMeasurementDataTransport;
class IDataParameterControl;
class IDataTimeSyncAndControl;
class IIndependentMeasurement;
class IRepositoryRunControl;
class ISensorMeasurement;
class IVideoDataSource;

// The repository's main face: everything a caller needs of the registry,
// the factories, the runs' data-set look-ups and the workbook's data, so
// that no caller needs the concrete repository.
class IRepository {
public:
    virtual ~IRepository() = default;

    // The process's repository, or null before it is made and after it is
    // destroyed; never makes one.
    static IRepository* Instance();
    // The process-wide parameter manager, or null.
    static IDataParameterControl* GetDataParameterManager();
    // The column behind a face, by its type code (100, 101, 200, 202, 1000 to
    // 1017); null for others and for null.
    static ZDataSource* GetDataSourceObject(IDataSource* face);
    // The single-value column behind a face of type 100 or 101.
    static ZSingleValueDataSource* GetSingleValueSourceObject(IDataSource* face);

    // The localisable name of calibration runs, "!CalibrationRun!" until
    // SetCalibrationRunName replaces it; %1 stands for the run number.
    virtual QString GetCalibrationRunName() const = 0;

    // What the data sources need of the repository.
    // Raised on a column's behalf when its generic type or base unit changed.
    ZEvent<IRepository&, ZDataSourceGenericTypeUnitChangedArgs&> DataSourceGenericTypeUnitChanged;
    // The live (not deleted) column with that EUID; null when none.
    virtual IDataSource* GetDataSource(const QUuid& euid) const = 0;

    // The registry: look-ups, names, use counts and the registry's events.
    // Look-ups skip deleted columns unless they say otherwise; where several
    // entries share an EUID, the first one in the registry decides.
    // What TokensMatch compares.
    enum TokenMatchFlag : int {
        MatchSameKind = 0x01,       // equal generic types
        MatchSameRunNumber = 0x02,  // data sets of runs with equal numbers
        MatchSameSource = 0x10,     // one column, or independents of one kind
        MatchSameDataSet = 0x20,
        MatchSameUnit = 0x40,
    };
    ZEvent<IRepository&, ZDataSourceEventArgs&> DataSourceAdded;
    ZEvent<IRepository&, ZDataSourceDeletedEventArgs&> DataSourceDeleted;
    ZEvent<IRepository&, ZDataSourceUndeletedEventArgs&> DataSourceUndeleted;
    // At most once per recording.
    ZEvent<IRepository&, RepositoryErrorEventArgs&> RepositoryError;
    // -1 leaves new sensor columns' units, 0 metric, 1 US defaults.
    virtual void SetDefaultUnitSystem(int system) = 0;
    virtual int GetDefaultUnitSystem() const = 0;
    // Live visible columns of that type.
    virtual int CountDataSourcesOfType(int type) const = 0;
    // The name the column's naming convention picks.
    virtual QString GetSourceNameForDisplay(IDataSource* source) const = 0;
    virtual IDataSource* GetDeletedDataSource(const QUuid& euid) const = 0;
    // Live columns of a type group, else null.
    virtual IDataSource* GetVideoDataSource(const QUuid& euid) const = 0;
    virtual IDataSource* GetSensorMeasurement(const QUuid& euid) const = 0;
    virtual IDataSource* GetSingleValueSource(const QUuid& euid) const = 0;
    virtual IDataSource* GetVideoAnalysisMeasurement(const QUuid& euid) const = 0;
    // Takes ownership of a column made outside the repository. A column of
    // no known type, or whose EUID a live column has, is refused and stays
    // the caller's.
    virtual void AddDataSource(IDataSource* source) = 0;
    virtual bool IsCollecting() const = 0;
    // The recording mode of the collection under way; 0 between collections.
    virtual int GetCollectionState() const = 0;
    virtual bool IsReplaySwitching() const = 0;
    // The built-in columns' tokens; empty while they do not exist.
    virtual ZDataToken GetMasterTimeToken() const = 0;
    virtual ZDataToken GetMasterDateTimeToken() const = 0;
    virtual ZDataToken GetMasterIndexToken() const = 0;
    virtual ZDataToken GetMasterWavelengthToken() const = 0;
    // Matches the token of every column.
    virtual ZDataToken GetAnySourceToken() const = 0;
    virtual bool TokensMatch(const ZDataToken& a, const ZDataToken& b, int flags) const = 0;
    virtual void RetainDataSource(const ZDataToken& token) = 0;
    virtual void ReleaseDataSource(const ZDataToken& token) = 0;
    // While set, every live sensor column holds one more use.
    virtual void SetRetainSensorMeasurements(bool retain) = 0;
    // Kind 0 the generic type name, 1 short, 3 symbol, any other the long name.
    virtual IDataSource* FindDataSourceByName(const QString& name, int kind) const = 0;
    virtual bool IsNameInUse(const QString& name, int kind) const = 0;
    // Whether the column id may not take the name.
    virtual bool IsNameInUseForSource(const QString& name, int kind, const QUuid& id) const = 0;
    // The token of a column's data set: the run-selector EUID keeps a data-set
    // id that names a run row; user-entered and sense-and-control columns
    // take any id; other columns with data sets give that data set's token,
    // or their own without it; empty for an unknown column.
    virtual ZDataToken GetDataSetToken(const QUuid& euid, const QUuid& dataSetId) const = 0;
    virtual ZDataToken GetDataSetTokenWithUnit(const QUuid& euid, const QUuid& dataSetId, int unitType) const = 0;
    // The data set of a live measurement column (1000 to 1017), else null.
    virtual IDataInfo* GetDataSetOfMeasurement(const QUuid& euid, const QUuid& dataSetId) const = 0;
    // The reader of the token's data set in a live measurement column.
    virtual IDataRead* GetDataReadByToken(const ZDataToken& token) const = 0;
    // Passes the time on to the replay clock while samples are taken by hand.
    virtual void RaiseReplayTimeUpdated(const ZDataValue& time) = 0;
    // Collections and replacements, for the bundles' live previews and
    // inputs.
    ZEvent<IRepository&, DataCollectionEventArgs&> DataCollectionStarted;
    ZEvent<IRepository&, DataCollectionEventArgs&> DataCollectionStopped;
    ZEvent<IRepository&, ZDataSourceReplacedEventArgs&> DataSourceReplaced;

    // ---- What the measurements and the run and trial parameters need ----
    // The live column with that EUID when its type keeps data sets (200, 202,
    // 1000 to 1017), else null.
    virtual IDataMeasurement* GetSourceWithDataSets(const QUuid& euid) const = 0;
    // The measurement object behind a face; null for other sources and for
    // the types 1006 and 1008.
    virtual ZDataMeasurement* GetDataMeasurementObject(IDataSource* source) const = 0;
    // The kind of the last collection: 0 none, 1 recording, 2 manual
    // sampling, 3 logged data, 4 replaying a run.
    virtual int GetDataMode() const = 0;
    // The localisable names of the across-runs data sets, "!CrossRun!" and
    // "!CrossRunStandardDeviation!" until their setters replace them.
    virtual QString GetCrossRunName() const = 0;
    virtual QString GetCrossRunStandardDeviationName() const = 0;
    // The cross-run columns of a source follow these runs.
    virtual void UpdateCrossRunDataSource(const QUuid& sourceId, const QVector<int>& runNumbers) = 0;
    virtual void UpdateCrossRunSourceForRun(const QUuid& sourceId, int runNumber, bool include) = 0;
    // Raised on a measurement's behalf when a data set's colour changed.
    ZEvent<IRepository&, ZDataSourceColorChangedEventArgs&> DataSourceColorChanged;
    // Starts the refresh (error) timer unless the repository switched it off.
    virtual void StartErrorTimer() = 0;
    // When every source with an end limit reached it, the replay clock is
    // told its end is reached.
    virtual void CheckEndLimits() = 0;
    // Registers a run with the parameter manager; an empty name becomes
    // "!Run %1!" with the run number.
    virtual void RegisterRun(const QUuid& runId, unsigned runNumber, const QString& name) = 0;
    // The current trial's number; 0 when there is none.
    virtual unsigned GetCurrentTrialNumber() const = 0;

    // ---- The bundles the repository keeps ----
    // The bundle's owner is cleared and the bundle deleted on the next tick
    // of the deferred-delete timer; nothing for null or a bundle not kept.
    // A curve fit stops at once and lets go of its fit function.
    virtual void DeleteBundle(IDataBundle* bundle) = 0;
    // The inside view of a kept bundle; null for null or a bundle not kept.
    virtual IBundleDetail* GetBundleDetail(IDataBundle* bundle) const = 0;
    // New bundles kept under their ids for the owner, which hands them back
    // with DeleteBundle.
    virtual IDataBundle1D* CreateBundle1D(IDataBundleOwner* owner) = 0;
    virtual IDataBundle2D* CreateBundle2D(IDataBundleOwner* owner) = 0;
    virtual IDataBundlenD* CreateBundlenD(IDataBundleOwner* owner) = 0;
    virtual IDataBundleFFT* CreateBundleFFT(IDataBundleOwner* owner) = 0;
    virtual IDataBundleHistogram* CreateBundleHistogram(IDataBundleOwner* owner) = 0;
    virtual IDataBundleCurveFit* CreateBundleCurveFit(IDataBundleOwner* owner) = 0;
    // ---- The workbook's data ----
    // Fills the "DataRepository" element the workbook container made.
    virtual void SaveToXml(QDomElement& element) = 0;
    // Reads such an element into the running repository, which the container
    // has reset before.
    virtual void LoadFromXml(const QDomElement& element) = 0;
    // Definitions of the constants every workbook gets (never checked for
    // duplicates); a custom unit text gives generic type 1000.
    virtual void AddConstantDefinitionWithUnitText(int id, const QString& name, const QString& symbol,
                                                   const ZDataValue& value, const QString& unitText) = 0;
    virtual void AddConstantDefinition(int id, const QString& name, const QString& symbol, const ZDataValue& value,
                                       int genericType, int unit) = 0;

    // ---- Calculated columns, returned unregistered: the caller adds them
    // with AddDataSource once it has set them up ----
    // A calculated column (1007) with that EUID, a null one kept as null.
    virtual IDataMeasurement* CreateCalculationMeasurementWithId(const QString& name, const QUuid& id) = 0;
    // The same with a new EUID.
    virtual IDataMeasurement* CreateCalculationMeasurement(const QString& name) = 0;
    // A model-range column (1005) with a new EUID; with steps above 0 its
    // range is set by count.
    virtual IDataMeasurement* CreateModelRangeMeasurement(const QString& name, double begin, double end,
                                                          int steps) = 0;
    // A calculated column (1007) or a data-parameter calculation by run
    // (1016) or by trial (1017), named; a null id takes a new EUID. Null for
    // any other type.
    virtual IDataMeasurement* CreateCalculationMeasurementOfType(const QString& name, int sourceType,
                                                                 const QUuid& id) = 0;

    // ---- Localisable names ----
    // Each replaces one reserved text of the repository or of a column kind;
    // names already given keep their text.
    virtual void SetIndexName(const QString& text) = 0;
    virtual void SetFrequencyName(const QString& text) = 0;
    virtual void SetClockName(const QString& text) = 0;
    virtual void SetUserEnteredDataName(const QString& text) = 0;
    virtual void SetSenseAndControlName(const QString& text) = 0;
    virtual void SetCalculationsName(const QString& text) = 0;
    virtual void SetExperimentConstantsName(const QString& text) = 0;
    virtual void SetVideoName(const QString& text) = 0;
    virtual void SetSpareName(const QString& text) = 0;
    virtual void SetPreviewDataSetName(const QString& text) = 0;
    virtual void SetCrossRunName(const QString& text) = 0;
    virtual void SetCrossRunStandardDeviationName(const QString& text) = 0;
    virtual void SetCalibrationRunName(const QString& text) = 0;
    virtual void SetVideoAnalysisName(const QString& text) = 0;
    virtual void SetBinsNameFormat(const QString& text) = 0;
    virtual void SetCountsNameFormat(const QString& text) = 0;
    virtual void SetFFTNameFormat(const QString& text) = 0;
    virtual void SetFrequencyNameFormat(const QString& text) = 0;
    virtual void SetUserClockTimeNameFormat(const QString& text) = 0;
    virtual void SetPredictionSetNameFormat(const QString& text) = 0;
    virtual void SetPreparingDataName(const QString& text) = 0;
    virtual void SetAutoName(const QString& text) = 0;
    virtual void SetRunNameFormat(const QString& text) = 0;
    virtual void SetTimeText1(const QString& text) = 0;
    virtual void SetTimeText2(const QString& text) = 0;
    virtual void SetTimeText3(const QString& text) = 0;
    virtual void SetTimeText4(const QString& text) = 0;
    virtual void SetTimeSymbolText(const QString& text) = 0;
    virtual void SetFrequencyText(const QString& text) = 0;
    virtual void SetModelName(const QString& text) = 0;
    virtual void SetSetName(const QString& text) = 0;
    virtual void SetRangeName(const QString& text) = 0;
    // The name of a by-trial data-parameter calculation's across-trials
    // aggregate.
    virtual void SetSecondAggregateName(const QString& text) = 0;

    // ---- Calculation services ----
    // Kept as given (not owned, not checked) until cleared; calculated
    // columns ask it about dependencies the repository does not hold.
    virtual void SetCalculationServices(ZCalculationSupport::ICalculationServices* services) = 0;
    virtual void ClearCalculationServices() = 0;

    // ---- Data summaries ----
    // Clears the summary and fills it from the definition's children: mode 0
    // lists visible sources, 1 invisible ones, 2 both, 3 and above hidden
    // ones too; a generic type or unit of -1 filters nothing; sources of the
    // excluded generic types are left out.
    virtual void ConstructDataSummary(ZDataSummary* summary, ZDataSummaryDefinition* definition, int mode,
                                      int dataGroupType, int genericType, int unit,
                                      const QList<int>& excludedGenericTypes) = 0;
    // Clears the definition and gives it the standard shape.
    virtual void FillStandardSummaryDefinition(ZDataSummaryDefinition* definition) = 0;
    // Has every element the collection counts for the value update itself,
    // in order; answers false.
    virtual bool RefreshSummaryItems(int value, const ISummaryItemCollection* collection) = 0;

    // ---- Deleting, restoring and replacing columns ----
    // Sensor columns, built-in independent columns, cross-run columns and
    // constants made from definitions are refused; columns following the
    // deleted one go with it. Without keepForUndo a deleted column is
    // destroyed.
    virtual bool DeleteDataSource(const QUuid& id, bool keepForUndo) = 0;
    virtual bool UndeleteDataSource(const QUuid& id) = 0;
    // The new column takes the old one's names and settings; both live only.
    virtual void ReplaceDataSource(const QUuid& oldId, const QUuid& newId, int flag) = 0;
    // Back to the state of a new workbook.
    virtual void Reset() = 0;

    // ---- Column factories that register what they make; each answers the
    // new column's token, the empty token when nothing was made ----
    // Constants join without the duplicate check; their value is set unless
    // it is not a number.
    virtual ZDataToken CreateExperimentalConstantWithUnitText(const QString& name, const ZDataValue& value,
                                                              bool userDefined, const QString& unitText) = 0;
    virtual ZDataToken CreateExperimentalConstant(const QString& name, const ZDataValue& value,
                                                  bool userDefined) = 0;
    // Keyed-in columns: text-stored, of the data type (3 decided from the
    // values), the row index as independent variable; a null id takes a new
    // one.
    virtual ZDataToken CreateUserEnteredMeasurement(const QString& name, int dataType, bool tracksRuns,
                                                    const QUuid& id) = 0;
    virtual ZDataToken CreateUserEnteredMeasurementWithNewId(const QString& name, int dataType,
                                                             bool tracksRuns) = 0;
    // Of a value kind (1 numbers, -1 texts, another kind: decided from the
    // values), with a new id.
    virtual ZDataToken CreateUserEnteredMeasurementOfKind(const QString& name, int valueKind, int independentType,
                                                          bool tracksRuns) = 0;
    virtual ZDataToken CreateSenseAndControlMeasurement(const QString& name, int dataType, int independentType,
                                                        int naturalIndependentType, const QUuid& id) = 0;
    // Named "!UserClockTime %1!" with a process-wide counter from 1.
    virtual ZDataToken CreateClockTimerMeasurement(bool tracksRuns, bool useFixedLengthDataSets) = 0;
    // The column of one analysed object of the camera; joins a replay under
    // way before it is registered.
    virtual ZDataToken CreateVideoAnalysisMeasurement(int genericType, const QString& name,
                                                      const QString& objectName, int independentType,
                                                      Drosk::IVideoSensor* sensor, void* context) = 0;
    // An editable column of the kind its maker fixes: value kind (1 numbers,
    // -1 texts), value type (1 numeric, 2 text), the data sets' independent
    // variable type and independent variable, one data set only, following
    // runs, saved with the workbook.
    virtual ZDataToken CreateConfigurableMeasurement(const QString& name, int genericType, int dataGroupType,
                                                     int valueKind, int valueType, int independentVariableType,
                                                     int independentVariable, bool singleDataSet, bool tracksRuns,
                                                     bool savedWithWorkbook) = 0;
    // A second column over the hardware measurement that feeds the given
    // sensor column, so both receive the same samples; the given column
    // records it as a follower, which deleting and restoring follow.
    virtual ZDataToken CreateVirtualSensorMeasurement(ISensorMeasurement* sensorMeasurement,
                                                      const QString& name) = 0;
    // The column of a parameter the manager knows (EUID = the parameter id);
    // one live column per parameter.
    virtual ZDataToken CreateDataParameterMeasurement(const QUuid& parameterId) = 0;
    // The mean column named name and the deviation column named name + "SD"
    // over a live source that keeps data sets; nothing otherwise.
    virtual void CreateCrossRunMeasurements(const QUuid& sourceId, const QString& name) = 0;
    // Whether a cross-run column, deleted or not, covers the source.
    virtual bool HasCrossRunMeasurement(const QUuid& sourceId) const = 0;
    // A snapshot-picture column (noSensor: pictures come without a camera),
    // named and registered.
    virtual IVideoDataSource* CreateVideoSnapshotDataSource(const QString& name, bool noSensor) = 0;

    // ---- Column factories returning unregistered columns: the caller adds
    // them with AddDataSource once it has set them up ----
    // A single-value calculation (101) with that EUID, a null one kept.
    virtual IDataSource* CreateImmediateCalculationWithId(const QString& name, const QUuid& id) = 0;
    virtual IDataSource* CreateImmediateCalculation(const QString& name) = 0;
    // A live-camera column, named.
    virtual IVideoDataSource* CreateVideoDataSource(const QString& name) = 0;

    // ---- Data sets and data groups of the columns ----
    // The token of a live measurement column's data set of that name, with
    // the unit type; empty otherwise and for the run selector.
    virtual ZDataToken GetDataSetTokenByName(const QUuid& euid, const QString& dataSetName, int unitType) const = 0;
    // The data set of a live measurement column with that data group; for a
    // live-camera column without one, its video sets are asked. Null id
    // otherwise.
    virtual QUuid GetDataSetIdForGroup(const QUuid& euid, int dataGroupType, int dataGroupNumber) const = 0;
    // 4095 and -1 unless the token's live column tells: a measurement its
    // data set's group (presets when it lacks the data set), another kind its
    // own data-group type.
    virtual void GetDataGroupOfToken(const ZDataToken& token, int& dataGroupType, int& dataGroupNumber) const = 0;
    // A live measurement column with a data set bound to a run lists the
    // distinct data-group types of its data sets, ascending; another live
    // column its own type unless it has none (4095); nothing for others.
    virtual void GetDataGroupsOfSource(const QUuid& euid, QList<int>& dataGroupTypes) const = 0;
    // The run's "!Name!", else the display name of the token's data set in
    // its live measurement column; false (and an empty name) without either.
    virtual bool GetRunNameForToken(QString& name, const ZDataToken& token) const = 0;
    // The run of the monitor (run number -4); null when there is none.
    virtual QUuid GetMonitorRunId() const = 0;
    // Whether a sensor column, deleted or not, holds a run data set with that
    // id.
    virtual bool IsSensorRunDataSet(const QUuid& dataSetId) const = 0;
    // Whether a live sensor column of a sensor of datasheet group 24 holds
    // recorded values.
    virtual bool HasRecordedGroup24SensorData() const = 0;
    // The data-control face of a live calculated column; null for others.
    virtual IDataControl* GetDataControl(const QUuid& euid) const = 0;

    // ---- The replay clock's time sources; null clients are ignored ----
    virtual void AddDataTimerClient(IDataTimeSyncAndControl* client) = 0;
    virtual void RemoveDataTimerClient(IDataTimeSyncAndControl* client) = 0;

    // ---- Data transports; the caller owns what these make ----
    // One block per sensor column with a data set of the run, from index 0
    // with the maximum count; noLimit lifts the 512-value block limit.
    virtual ZMultiMeasurementDataTransport* CreateSensorDataTransport(unsigned runNumber, bool noLimit,
                                                                      int maximumCount) = 0;
    // The same for data sets holding values, each from the index the map
    // records for its column (0 when none), without a maximum count.
    virtual ZMultiMeasurementDataTransport* CreateSensorDataTransportWithRates(
        unsigned runNumber, bool noLimit, const QMap<QUuid, int>& startIndices) = 0;
    // An empty transport for incoming blocks.
    virtual ZMultiMeasurementDataTransport* CreateDataTransport() = 0;
    // Writes every block of the transport into its data set, in order; a
    // block that is refused or finds no data set is skipped.
    virtual void ApplyDataTransport(IMultiMeasurementDataTransport& transport) = 0;

    // ---- Storage factories for the data sets and columns; the caller owns
    // what they make ----
    // Kind -1 a text cache, kind 1 a numeric cache, each with the
    // keep-trailing-empty flag, the delete-file flag, capacity reserved (at
    // least 1,000 elements) and the epsilon; other kinds make nothing.
    virtual IDataStorage* CreateDataCache(int kind, unsigned capacity, double epsilon, bool keepTrailingEmpty,
                                          bool deleteFileOnClose) = 0;
    // An empty storage of the model's kind and settings, numeric and text
    // caches reserving the model's count; null for kinds that cannot be made
    // empty (and for no model).
    virtual IDataStorage* CreateStorageCache(IDataStorage* model) = 0;
    virtual ZIntervalCache* CreateIntervalCache(double interval) = 0;
    virtual ZModelRangeCache* CreateModelRangeCache(double begin, double end, unsigned steps) = 0;
    virtual ZModelRangeCache* CreateModelRangeCache(double begin, double end, double increment) = 0;
    virtual ZIndexCache* CreateIndexCache() = 0;
    // The first reservation, in elements, of a new cache for a sample period
    // in seconds: 10 while collection state 2 runs, 1500 with the flag, else
    // 120, 60, 30 or 15 seconds of samples from the slowest band of periods
    // to the fastest (at most 1,000,000); 1000 for no usable period.
    virtual int GetInitialCapacity(double period, bool flag) const = 0;

    // ---- What the columns tell the registry and ask of it ----
    // After a column's long name changed (OnSourceRenamed).
    virtual void OnLongNameChanged(ZDataSource* source, const QString& oldName, const QString& newName) = 0;
    // After a column's symbol changed (UpdateSensorChannelSymbols).
    virtual void OnSymbolNameChanged() = 0;
    // After a column's names, channel texts or generic type changed: the
    // name index reads them again.
    virtual void OnSourceNamesChanged(const ZDataSource* source) = 0;
    // Called by a column that has set its ready flag: once no column is
    // still waiting for its first data, the data timer runs.
    virtual void OnSourceReady(ZDataSource* source) = 0;
    // Ascending numbers of the runs for which some live sensor column holds
    // a data set.
    virtual QVector<int> GetSensorRunNumbers() const = 0;
    // The registry in its order, deleted columns included.
    virtual const QList<ZDataSource*>& GetDataSources() const = 0;
    // The live column with that EUID when it is a measurement column (1000
    // to 1005, 1007, 1009 to 1017).
    virtual ZDataSource* FindDataMeasurement(const QUuid& euid) const = 0;
    // Takes the column out of the registry, without an event, and deletes it
    // on the next tick of the deferred-delete timer.
    virtual void ScheduleDataSourceDeletion(IDataSource* source) = 0;
    // The token of the built-in column of an independent kind (1 time, 2
    // date-time, 3 index, 4 wavelength); empty for others.
    virtual ZDataToken GetIndependentSourceToken(int kind) const = 0;
    virtual const BuiltInNames& GetBuiltInNames() const = 0;
    // The reserved texts the column kinds name their data sets with.
    virtual const ColumnTexts& GetColumnTexts() const = 0;
    // The data set's own offset setters of a live measurement column,
    // recorded for undo; InvalidValue (12) without such a column or data set.
    virtual int SetDependentDataOffset(const QUuid& euid, const QUuid& dataSetId, double offset) = 0;
    virtual int SetIndependentDataOffset(const QUuid& euid, const QUuid& dataSetId, double offset) = 0;
    // Null when none is set.
    virtual ZCalculationSupport::ICalculationServices* GetCalculationServices() const = 0;

    // ---- Runs, as the columns and bundles follow them ----
    virtual IRepositoryRunControl* GetRunControl() = 0;
    // A new column joins a replay under way as StartReplay tells the others.
    virtual void JoinReplay(ZDataMeasurement* column) = 0;
    virtual QUuid GetCurrentRunId() const = 0;
    ZEvent<IRepository&, ManualSamplingTargetsChangedEventArgs&> ManualSamplingTargetsChanged;
    ZEvent<IRepository&, TrialEventArgs&> TrialAdded;
    ZEvent<IRepository&, TrialEventArgs&> TrialDeleting;
    ZEvent<IRepository&, TrialEventArgs&> TrialDeleted;
    ZEvent<IRepository&, TrialEventArgs&> TrialRestored;
    ZEvent<IRepository&, TrialEventArgs&> CurrentTrialChanged;
    ZEvent<IRepository&, ZRunMovedToTrialEventArgs&> RunMovedToTrial;
    // A value of a trial's row changed in the parameter manager (trial id,
    // number, no info, false); the changes that make a new trial are part of
    // its TrialAdded.
    ZEvent<IRepository&, TrialEventArgs&> TrialRowChanged;

    // ---- What the bundles need ----
    // A private independent column for one bundle, following the built-in
    // one of its kind: 1 time, 2 date-time. It joins the registry without an
    // event or a use; null for other kinds and while the built-in column is
    // missing.
    virtual IIndependentMeasurement* CreateIndependentMeasurement(int kind, ZDataBundle* bundle) = 0;
    // The next group number of a prediction data set: a process-wide
    // counter from 1, never reset, like the clock-timer counter.
    virtual int NextPredictionSetNumber() = 0;
    // A snapshot column of the base source (type 1 histogram, 2 FFT), named
    // and registered; the empty token when none was made.
    virtual ZDataToken CreateSnapshotMeasurement(int genericType, const QString& name, const QUuid& baseSourceId,
                                                 int snapshotType) = 0;
};

}  // namespace ZData
