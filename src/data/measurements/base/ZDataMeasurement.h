#pragma once

#include "core/support/ColorValue.h"
#include "data/measurements/base/IDataSetContainer.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/sources/ZDataSource.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataSymbol.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtXml/QDomElement>

#include <memory>
#include <vector>

class IDataStorage;
class ZDataSet;
class ZDataAdapter;
class ZEventArgs;

namespace ZData {
class IRepository;
class IAggregateDataSetOwner;
class IDataControl;
class IDataEdit;
class IDataInfo;
class IDataMeasurement;
class IDataRead;
class IDataReplayControl;
class ZDataReplayTimeUpdatedEventArgs;
class ZDataSetDeletedEventArgs;
class ZDataSetUndeletedEventArgs;
class ZRunMovedToTrialEventArgs;
}  // namespace ZData

// The implementation base of every measurement column: a data source that
// owns one data set per data group, keeps deleted data sets for undelete,
// announces data sets coming and going (held back in a batch when asked),
// binds the recording data set during collection, hands out snapshot
// numbers, colours its data sets and writes and reads its XML element.
//
// A column class derives from it and from its measurement face (see
// ZDataMeasurementFace), which forwards the face's operations here and
// raises the face's events when this base asks through the Raise
// operations. Data sets are made with this object as their container.
//
// Within one data-group type the data set with the highest number is the
// current one. Used on the data-engine thread; no lock: recorded values
// reach the data sets without passing through the measurement.
class ZDataMeasurement : public ZDataSource, public IDataSetContainer {
public:
    // The across-runs data set of parameter columns.
    static constexpr QUuid AllRunsDataSetID{0xf88ead6d, 0x7984, 0x4edf, 0x9f, 0x34, 0x67, 0xfc, 0xfb, 0x3d, 0xfd, 0x1f};

    // Data-set filters.
    static constexpr int NotMonitorFilter = 0x1;
    static constexpr int MonitorFilter = 0x8;
    // With NotMonitorFilter: leaves out the group (RunGroupType, MonitorRunNumber).
    static constexpr int SkipMonitorRunFilter = 0x1000;
    static constexpr int AllDataSetsFilter = 13;

    // Data-group types and numbers the base itself uses.
    static constexpr int RunGroupType = 1;
    static constexpr int MonitorRunNumber = -4;
    static constexpr int FftSnapshotGroupType = 8;
    static constexpr int ScopeSnapshotGroupType = 9;
    static constexpr int CreatedGroupType = 12;
    static constexpr int CrossRunGroupType = 14;
    static constexpr int CrossRunStdDevGroupType = 15;
    static constexpr int UnsavedGroupType = 1536;
    static constexpr int CrossRunGroupNumber = 10000000;
    static constexpr int CrossRunStdDevGroupNumber = 10000001;

    // Kinds of the queued data-set events; subclasses use kinds above these.
    static constexpr int AddedEvent = 0;
    static constexpr int DeletedEvent = 1;
    static constexpr int UndeletedEvent = 2;

    ZDataMeasurement(const ZDataMeasurement&) = delete;
    ZDataMeasurement& operator=(const ZDataMeasurement&) = delete;
    // Frees the queued records and the data sets that only a queued deletion
    // still held, then every data set left, raising nothing: the deletions
    // are heard when the owner announces them first (AnnounceDeletion).
    ~ZDataMeasurement() override;
    // Deferral off, every data set deleted with its event heard, then
    // DataSourceDeleted.
    void AnnounceDeletion() override;

    // The measurement's own data-group type, which its recorded data sets carry.
    int GetDefaultDataGroupType() const override { return m_dataGroup; }
    void SetDataGroup(int dataGroup) { m_dataGroup = dataGroup; }

    // ---- The measurement face's operations ----
    virtual bool HasData() const;
    virtual ZData::IDataEdit* GetDataEdit(const QUuid&) { return nullptr; }
    virtual ZData::IDataRead* GetDataRead(const QUuid& dataSetId);
    virtual ZData::IDataRead* GetDataReadForDataGroup(int dataGroupType);
    virtual QUuid GetDataSetIDForDataGroup(int dataGroupType) const;
    virtual QUuid GetCurrentDataSetID() const;
    virtual ZData::IDataInfo* GetDataSet(const QUuid& dataSetId);
    virtual ZData::IDataInfo* FindDataSetByGroup(int dataGroupType, int dataGroupNumber);
    // 13: every data set; otherwise those selected by 0x1 or 0x8.
    virtual int GetDataSetCount(int filter) const;
    virtual ZDataAdapter* CreateDataSetAdapter(const QUuid& dataSetId);
    virtual int GetNaturalIndependentVariableType(int) const { return 0; }
    // UndefinedResult with both values cleared.
    virtual ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const;
    virtual int GetIndependentVariableType() const { return 0; }
    virtual bool IsLive() const { return false; }
    double GetSamplePeriod() const override { return 0.0; }
    virtual int GetDataSetIndependentVariable(const QUuid&, QUuid&) const { return 0; }
    virtual int GetIndependentVariable(QUuid&) const { return 0; }
    virtual void SetIndependentVariableType(int) {}
    virtual void SetIndependentVariableSource(const QUuid&) {}
    virtual double GetSamplePeriodForRate() const { return 0.0; }
    bool IsDataSetLive(const QUuid&) const override { return false; }
    bool UsesRecordedSampleRates() const override { return false; }
    double GetDataSetSampleRate(const QUuid&) const override { return 0.0; }
    virtual void SetNeverPreviews(bool never) { m_neverPreviews = never; }
    virtual void SetExpectsFramedData(bool expects) { m_expectsFramedData = expects; }
    virtual void CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                               int independentVariableType);
    // The data set of a parameter view (a null id names the across-runs
    // one), made when it does not exist: over the column's parameter for the
    // parameter kinds, else over this column's run values; from then on the
    // column follows runs moving between trials.
    virtual void GetOrCreateDataSet(int dataGroupType, int dataGroupNumber, const QUuid& dataSetId);
    virtual bool KeepsOwnIndependentValues() const { return m_keepsOwnIndependentValues; }

    // The face of this measurement; null for a null object.
    virtual ZData::IDataMeasurement* GetDataMeasurementInterface() = 0;
    virtual const ZData::IDataMeasurement* GetDataMeasurementInterface() const = 0;
    virtual ZData::IDataControl* GetDataControl() { return nullptr; }

    // ---- Collection, driven by the repository ----
    virtual void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                                   double startValue, bool startFlag, double endLimit, bool collecting);
    // The recording data set becomes that data set (null when absent).
    virtual void SetRecordingDataSet(const QUuid& dataSetId, int state);
    virtual void BeginTimedFill(double start, double step, int state, double endLimit);
    virtual int SetRecordingValue(int index, const ZDataValue& value);
    // Recording state 0, both end-limit flags cleared.
    virtual void StopRecordingAt(double endLimit);
    // The repository's recording state became state: the trigger of a
    // pre-start began the recording, or the recording stopped. Told before
    // the kind's own start or stop call; the base keeps its state.
    virtual void UpdateRecordingState(int) {}
    virtual void BeginRecordingUnbound(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state);
    virtual void StopRecording();
    // The sampling rate changed; kinds that keep fixed-interval recordings
    // mark them.
    virtual void NotifySampleRateChanged() {}

    // ---- Deleted data sets ----
    // Newest first.
    virtual ZData::IDataInfo* FindDeletedDataSetByGroup(int dataGroupType, int dataGroupNumber);
    virtual ZDataSet* GetDeletedDataSet(const QUuid& dataSetId);
    // Kept: the set waits in the deleted list; not kept: it is destroyed once
    // its deletion was announced. An id only in the deleted list is purged.
    virtual void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete);
    // Gives back the same data set object; inside a batch a queued kept
    // deletion of it is withdrawn unheard.
    virtual void UndeleteDataSet(const QUuid& dataSetId);
    virtual ZData::IDataInfo* FindDataSetByGroupDirect(int dataGroupType, int dataGroupNumber);
    virtual ZDataSet* GetDataSetByID(const QUuid& dataSetId) const;
    virtual ZDataSet* FindDataSetByName(const QString& name) const;

    // ---- Replay ----
    // Binds a time data set (not of group type 12) to the clock.
    virtual void AttachReplayTimer(const QUuid& dataSetId, ZData::IDataReplayControl* timer);
    virtual void DetachReplayTimer();
    virtual void OnClockTick(ZData::ZDataReplayTimeUpdatedEventArgs&) {}
    virtual bool IsRecordingRestartPending() const { return false; }
    virtual void SetRecordingRestartPending(bool) {}

    // ---- Colours ----
    virtual void SetDataSetSymbols(const QMap<QUuid, ZDataSymbol>& symbols);
    virtual void ApplyPreferredColor(ColorValue color);
    // A change repaints every data set: the preferred colour, or the next
    // palette colour each when the flag is cleared.
    void SetUsePreferredColor(bool use) override;
    void SetPreferredColor(ColorValue color) override;
    // Tells the repository's DataSourceColorChanged when the colour changed.
    void SetDataSetColor(const QUuid& dataSetId, ColorValue color) override;
    // Stores the settings without raising NumberFormatterChanged.
    int SetNumberFormatter(const ZNumberFormatter& formatter) override;

    // ---- Adding data sets and batches ----
    // The out id is null when no data set could be made.
    virtual void CreateDataSetWithStorages(QUuid& outId, int dataGroupType, int dataGroupNumber, const QUuid& dataSetId,
                                           const QString& name, int independentVariableType, bool flag,
                                           IDataStorage* independentStorage, IDataStorage* dependentStorage,
                                           const QString& ownerData);
    virtual void BeginDeferredEvents() { m_deferEvents = true; }
    // Raises the queued events oldest first.
    virtual void FlushDeferredEvents();
    virtual ZData::IAggregateDataSetOwner* GetAggregateDataSetOwner() { return nullptr; }
    virtual bool QueryKindOption() const { return false; }
    virtual void SetKindOption(bool) {}
    virtual void SetCrossRunGroups(const QVector<int>& groupNumbers);
    virtual void UpdateCrossRunOptions(int value, bool flag);
    virtual void AddDataSet(ZDataSet* dataSet);
    virtual void EnsureSpecialDataSets();
    virtual bool SavesDataSets() const { return true; }

    // ---- Storages ----
    // Both storages null when the repository makes none (or the value kind
    // is neither 1 nor -1); otherwise the caller owns them.
    virtual void CreateStorages(int independentVariableType, int valueKind, IDataStorage*& independent,
                                IDataStorage*& dependent, double samplePeriod, bool useInterval);
    virtual void CreateStoragesForKind(int independentVariableType, IDataStorage*& independent,
                                       IDataStorage*& dependent, double samplePeriod, bool useInterval);

    // ---- Raising the face's data-set events ----
    virtual void RaiseDataSetAdded(ZData::ZDataSetAddedEventArgs& args) = 0;
    virtual void RaiseDataSetDeleted(ZData::ZDataSetDeletedEventArgs& args) = 0;
    virtual void RaiseDataSetUndeleted(ZData::ZDataSetUndeletedEventArgs& args) = 0;
    virtual void RaiseDataSetsTrackRunsChanged(ZData::ZDataSetsTrackRunsChangedEventArgs& args) = 0;

    // ---- IDataSetContainer ----
    ZDataToken GetDataToken() const override { return ZDataSource::GetDataToken(); }
    QUuid GetEUID() const override { return ZDataSource::GetEUID(); }
    ZNumberFormatter GetNumberFormatter() const override { return ZDataSource::GetNumberFormatter(); }
    int GetDataGroup() const override { return m_dataGroup; }
    void StartRepositoryTimer() override;
    void RefreshDataSetFromParameters(const QUuid&) override {}
    bool IsReplaying() const override;
    bool IsChangingRecording() const override { return m_changingRecording; }
    void NotifyEndLimitReached() override;
    bool GetUsePreferredColor() const override { return ZDataSource::GetUsePreferredColor(); }
    ColorValue GetNewDataSetColor() const override;
    bool HasUniformInterval(const QUuid&) const override { return false; }
    // Only kinds that write values of their own on other threads get busy.
    bool IsBusy() const override { return false; }
    // Data sets that follow no other column need no resync.
    void ResyncDataSets() override {}

    // ---- XML ----
    // The source's attributes, "DataGroup", the two flags, one "DataSet" per
    // saveable data set and the snapshot maps.
    void SaveToXml(QDomElement& element) const override;
    // Replaces every data set by the element's; a missing "DataGroup" reads as 0.
    bool LoadFromXml(const QDomElement& element) override;
    void SaveSnapshotMaps(QDomElement& element) const;
    void LoadSnapshotMaps(const QDomElement& element);

    // ---- Non-virtual ----
    // Takes ownership. A data set already held under the same id is replaced
    // and destroyed, unless it is the same object.
    void AddDataSetInternal(ZDataSet* dataSet);
    // Purges the deleted list, then deletes every live data set for good.
    void DeleteAllDataSets();
    ZDataSet* TakeDeletedDataSet(const QUuid& dataSetId);
    // Group number -> id of the data sets of exactly that type passing the
    // filter; of two with the same number the later key wins.
    void BuildGroupNumberMap(QMap<int, QUuid>& numbers, int dataGroupType, int filter) const;
    void GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const;
    void GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& dataSets, int filter);
    // Appends the run numbers (group type 1) not yet in the vector.
    void GetDataSetsForGroups(QVector<int>& numbers, int filter) const;
    // The data-group types of the data sets, as keys; with
    // WithoutMonitorDataSet the data set under MonitorDataSetID is left out.
    static constexpr int WithoutMonitorDataSet = 1;
    void GetDataGroupTypes(QMap<int, bool>& types, int flag) const;
    // Kind 9 scope, 8 FFT snapshots: the next number for that source group;
    // any other kind answers 1.
    int NextSnapshotNumber(int dataGroupType, int dataGroupNumber, int kind);
    bool IsNeverPreviews() const { return m_neverPreviews; }
    bool IsExpectingFramedData() const { return m_expectsFramedData; }
    int GetRecordingState() const { return m_recordingState; }
    ZDataSet* GetRecordingDataSet() const { return m_recordingDataSet; }
    bool HasEndLimit() const { return m_hasEndLimit; }
    bool IsEndLimitReached() const { return m_endLimitReached; }
    // The replay binding: the replayed run and its clock.
    QUuid GetReplayDataSetID() const { return m_replayDataSetId; }
    ZData::IDataReplayControl* GetReplayTimer() const { return m_replayTimer; }

protected:
    // A queued data-set event with its owned record.
    struct PendingEvent {
        int kind;
        std::unique_ptr<ZEventArgs> args;
    };

    explicit ZDataMeasurement(const QUuid& euid);

    // Same kind (0 to 2) and the same data set; subclasses add their kinds.
    virtual bool IsSamePendingEvent(const PendingEvent& a, const PendingEvent& b) const;
    virtual void OnOtherPendingEvent(PendingEvent&) {}
    // After a data-set event was raised: kinds 0 to 2 refill the across-runs
    // parameter view, when there is one.
    virtual void OnDataSetEventRaised(int kind);

    // Queues the record unless an equal one is queued already.
    void QueueEvent(int kind, std::unique_ptr<ZEventArgs> args);
    bool AreEventsDeferred() const { return m_deferEvents; }
    void SetChangingRecording(bool changing) { m_changingRecording = changing; }
    void SetKeepsOwnIndependentValues(bool keeps) { m_keepsOwnIndependentValues = keeps; }
    void SetRecordingStateValue(int state) { m_recordingState = state; }
    void SetEndLimit(bool hasEndLimit) { m_hasEndLimit = hasEndLimit; }
    // A recording starts afresh: no end limit, none reached.
    void ClearEndLimitFlags()
    {
        m_hasEndLimit = false;
        m_endLimitReached = false;
    }
    // Data-set events are raised at once again; those queued stay queued.
    void StopDeferringEvents() { m_deferEvents = false; }
    void ResetRecordingState();
    const QMap<QUuid, ZDataSet*>& DataSets() const { return m_dataSets; }
    bool IsReplayTimerAttached() const { return m_replayTimerAttached; }
    // Collection has ended: no data set records any more.
    void ClearRecordingDataSet() { m_recordingDataSet = nullptr; }
    // Clock columns follow a replay without binding a timer to a data set.
    void SetReplayTimerAttached(bool attached) { m_replayTimerAttached = attached; }
    // Whether the data set belongs in a saved workbook.
    static bool IsPersistentDataSet(const ZDataSet& dataSet) { return IsSaveable(dataSet); }

private:
    using GroupKey = QPair<int, int>;

    // Into the map; a different data set held under the same id is deleted
    // for good first.
    void StoreDataSet(ZDataSet* dataSet);
    static bool PassesFilter(const ZDataSet& dataSet, const QUuid& key, int filter);
    static bool IsSaveable(const ZDataSet& dataSet);
    // Announces the deletion (queued or raised) and destroys a set that was
    // not kept once it was heard.
    void AnnounceDeletion(const QUuid& dataSetId, ZDataSet* dataSet, bool kept);
    void AnnounceAdded(ZDataSet* dataSet);
    ZDataSet* MakeDataSet(const QUuid& id, int dataGroupType, int dataGroupNumber, int independentVariableType,
                          bool readOnly, IDataStorage* independent, IDataStorage* dependent);
    void MakeCrossRunDataSet(int dataGroupType, int dataGroupNumber, const QString& name);
    static void SaveSnapshotMap(QDomElement& parent, const QString& tag, const QMap<GroupKey, int>& map);
    static void LoadSnapshotMap(const QDomElement& parent, const QString& tag, QMap<GroupKey, int>& map);
    void OnRunMovedToTrial(ZData::IRepository&, ZData::ZRunMovedToTrialEventArgs&);
    void RefillAcrossRunsView();

    int m_dataGroup = NoDataGroupType;
    QMap<QUuid, ZDataSet*> m_dataSets;
    QVector<ZDataSet*> m_deletedDataSets;
    ZDataSet* m_recordingDataSet = nullptr;
    int m_recordingState = 0;
    bool m_changingRecording = false;
    bool m_neverPreviews = false;
    bool m_expectsFramedData = false;
    bool m_replayTimerAttached = false;
    QUuid m_replayDataSetId;
    ZData::IDataReplayControl* m_replayTimer = nullptr;
    bool m_deferEvents = false;
    std::vector<PendingEvent> m_pendingEvents;
    bool m_keepsOwnIndependentValues = false;
    QMap<GroupKey, int> m_nextScopeSnapshotNumbers;
    QMap<GroupKey, int> m_nextFftSnapshotNumbers;
    bool m_hasEndLimit = false;
    bool m_endLimitReached = false;
    bool m_subscribedToRunMoves = false;
};
