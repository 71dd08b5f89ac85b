#pragma once

#include "core/events/ZEventArgs.h"
#include "data/measurements/independent/DataSetCache.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/measurements/independent/ZDataAssociationContainer.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <deque>
#include <vector>

// A recording start or an undelete held back while the data-set events are
// deferred; it runs when they are flushed.
class ZPendingCreateAndFillDataSetAction : public ZEventArgs {
public:
    ZPendingCreateAndFillDataSetAction(const QUuid& id, int groupType, int groupNumber, bool undeleteSet,
                                       bool collectingSet)
        : dataSetId(id), dataGroupType(groupType), dataGroupNumber(groupNumber), undelete(undeleteSet),
          collecting(collectingSet)
    {
    }

    QUuid dataSetId;
    int dataGroupType;
    int dataGroupNumber;
    bool undelete;
    bool collecting;
};

// The implementation base of the columns whose values are collected from
// other columns rather than measured: time, date-time and wavelength. It
// follows one data set, or every data set, of each associated column and
// keeps one data set of its own per data group those columns have: an
// interval storage when every associated data set is live at a compatible
// constant period, else the sorted union of all their independent values,
// merged in blocks of at most 100,000 values per input. It follows every
// change of the associated data sets incrementally, through a write window
// per data set (DataSetCache).
//
// A column with a master answers every naming, unit, accuracy and format
// question from it and is not saved. Abstract: the concrete kind adds its
// face and the event raising. Used on the data-engine thread; no lock.
class ZIndependentMeasurement : public ZDataMeasurement, public ZDataAssociationContainer {
public:
    // Kinds of the pending records this class queues besides the base's.
    static constexpr int UndeleteAndFillEvent = 3;
    static constexpr int RecordingStartEvent = 4;
    // Associated data are read and own data written in blocks of this size.
    static constexpr unsigned BlockSize = 100000;
    // The merge tolerance before the first synchronisation, and its ceiling.
    static constexpr double DefaultMergeTolerance = 1e-9;

    ~ZIndependentMeasurement() override;

    // ---- Associations ----
    // 1 time, 2 date-time, 4 wavelength.
    int GetIndependentKind() const { return m_independentKind; }
    // Follows the column the token names (its data set, or every data set for
    // a null data-set id); refused silently for column kinds that cannot
    // give this column its values.
    virtual void AddAssociation(const ZDataToken& token);
    // The first association with the token's EUID and data-set id.
    virtual void RemoveAssociation(const ZDataToken& token);
    virtual void RemoveAssociationAt(int index, bool final);
    // The first association with the token's EUID and data-set id follows
    // dataSetId from now on; nothing without one.
    virtual void UpdateAssociationDataSet(const ZDataToken& token, const QUuid& dataSetId);
    // Changes in between synchronise once, at the end; they do not nest.
    virtual void BeginBatchUpdate() { m_batchUpdate = true; }
    virtual void EndBatchUpdate();
    // Suspended: every own data set goes and associated changes are ignored.
    virtual void SuspendDataSets(bool suspend);
    virtual bool AreDataSetsSuspended() const { return m_suspended; }
    int GetAssociationCount() const { return static_cast<int>(m_associations.size()); }
    ZDataAssociation* GetAssociation(int index) const;
    // True when some association follows every data set or this one.
    virtual bool FollowsDataSet(const QUuid& id) const;
    // No association is inside a refill of its followed data set.
    virtual bool AllAssociationsRefilled() const;

    // ---- Building the data sets ----
    virtual void SyncDataSets();
    // Decides the storage kind from the associated data sets of the group and
    // makes or updates the data set; nothing without associations or without
    // a matching associated data set.
    virtual void CreateOrUpdateDataSet(const QUuid& id, int groupType, int groupNumber, const QString& name,
                                       bool keepStorages);
    virtual void RefillDataSet(const QUuid& id);
    // Brings the set up to date from fromValue on (everything for an empty
    // value).
    virtual void UpdateDataSet(ZDataSet* set, const ZDataValue& fromValue);
    // The larger period is a whole multiple of the smaller one (within 1e-9);
    // periods that are not finite and above 0 are never compatible.
    static bool ArePeriodsCompatible(double a, double b);
    // Places the associated independent values first..last into own. A read
    // or write that fails keeps what was placed, is logged, resynchronises
    // the write window from the data set and is answered.
    virtual ZDataResultCode MergeAssociatedRange(ZDataSet* own, ZDataSet* associated, unsigned first,
                                                 unsigned last);
    // The smallest constant interval of the own data sets; 1e-8 when one is
    // not evenly spaced or there is none.
    virtual double ComputeResolution() const;
    double GetMergeTolerance() const { return m_mergeTolerance; }

    // ---- Accuracy ----
    virtual void UpdateAccuracyFromAssociations();
    virtual void ApplyAssociatedAccuracy(double accuracy);

    // ---- Write windows ----
    virtual void ClearDataSetCaches();
    virtual void RemoveDataSetCache(const QUuid& id);
    DataSetCache* FindDataSetCache(const QUuid& id) const;

    ZIndependentMeasurement* GetMaster() const { return m_master; }
    ZDataSet* GetLiveDataSet() const { return GetDataSetByID(m_liveDataGroupId); }

    // ---- Overrides: with a master, the master answers ----
    QString GetName(int kind, uint flags) const override;
    QString GetGenericTypeName() const override;
    QString GetMeasurementName() const override;
    QString GetLongName() const override;
    bool HasLongName(const QString& text) const override;
    QString GetDefaultLongName() const override;
    void SetLongName(const QString& name) override;
    QString GetShortName() const override;
    QString GetDefaultShortName() const override;
    void SetShortName(const QString& name) override;
    QString GetSymbolName() const override;
    void SetSymbolName(const QString& name) override;
    void SetShowMeasurementSymbol(bool show) override;
    bool GetShowMeasurementSymbol() const override;
    QString GetUnitName() const override;
    int GetBaseUnit() const override;
    int GetDefaultUnit() const override;
    void SetDefaultUnit(int unit) override;
    QList<UnitWithName> GetCompatibleUnits() const override;
    int SetNumberFormatter(const ZNumberFormatter& formatter) override;
    ZNumberFormatter GetNumberFormatter() const override;
    double GetDefaultAccuracy() const override;
    // The accuracy is then the user's, not the associations'.
    void SetDefaultAccuracy(double accuracy) override;
    void ResetAccuracyDefaults() override;
    bool IsUsingGlobalDefaultAccuracy() const { return m_usingGlobalDefaultAccuracy; }

    // The data-source attributes and "UsingGlobalDefaultAccuracy"; nothing
    // with a master.
    void SaveToXml(QDomElement& element) const override;
    bool LoadFromXml(const QDomElement& element) override;

    bool IsLive() const override;
    double GetSamplePeriod() const override { return m_currentPeriod; }
    bool IsRecordingRestartPending() const override { return m_recreatePending; }
    void SetRecordingRestartPending(bool pending) override { m_recreatePending = pending; }

    // ---- Recording, replay and undelete ----
    void SetRecordingState(const QUuid& dataSetId, int dataGroupType, int dataGroupNumber, int state,
                           double startValue, bool startFlag, double endLimit, bool collecting) override;
    void SetRecordingDataSet(const QUuid& dataSetId, int state) override;
    void StopRecordingAt(double endLimit) override;
    void AttachReplayTimer(const QUuid& dataSetId, ZData::IDataReplayControl* timer) override;
    void DetachReplayTimer() override;
    void UndeleteDataSet(const QUuid& dataSetId) override;

    // ---- ZDataAssociationContainer ----
    void OnAssociatedBaseUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZUnitChangedEventArgs&) override
    {
    }
    void OnAssociatedDefaultUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                        ZData::ZUnitChangedEventArgs&) override
    {
    }
    void OnAssociatedDataSetAdded(ZDataAssociation& association, ZData::ZDataSetAddedEventArgs& args) override;
    void OnAssociatedDataSetDeleted(ZDataAssociation& association, ZData::ZDataSetDeletedEventArgs& args) override;
    void OnAssociatedDataSetUndeleted(ZDataAssociation&, ZData::ZDataSetUndeletedEventArgs&) override {}
    void OnAssociatedDataSetReplaced(ZDataAssociation&, ZData::ZDataSetAddedEventArgs&) override {}
    void OnAssociatedDataSetsTrackRunsChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                              ZData::ZDataSetsTrackRunsChangedEventArgs&) override
    {
    }
    void OnAssociatedSingletonValueChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                           ZData::ZDataSetSingletonValueChangedEventArgs&) override
    {
    }
    void OnAssociatedTrialAdded(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociatedTrialDeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociatedTrialUndeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override
    {
    }
    void OnAssociationReleased(ZDataAssociation& association, ZData::IDataMeasurement& source,
                               ZData::ZDataSourceDeletedEventArgs& args) override;
    void OnAssociatedSourceUndeleted(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZDataSourceUndeletedEventArgs&) override
    {
    }
    void OnAssociatedDataChanged(ZDataAssociation& association, ZDataSet& dataSet,
                                 ZData::ZDataChangedEventArgs& args) override;
    void OnAssociatedDataResync(ZDataAssociation& association, ZDataSet& dataSet,
                                ZData::ZDataChangedEventArgs& args) override;
    void OnAssociatedRefillBegun(ZDataAssociation& association, ZDataSet& dataSet) override;
    void OnAssociatedRefillEnded(ZDataAssociation& association, ZDataSet& dataSet) override;

protected:
    // The number formatter shows fixed decimals. A column with a master is
    // not saved with the repository.
    ZIndependentMeasurement(const QUuid& euid, int independentKind, bool defaultDriver,
                            ZIndependentMeasurement* master);

    // Called by the concrete kind's destructor: every data set, write window
    // and association goes.
    void Reset();

    // Hooks of the concrete kinds, empty here.
    virtual void OnAssociationAdding(ZDataAssociation&) {}
    virtual void OnAssociationRemoved(ZDataAssociation&, bool) {}
    virtual void OnDataSetCreated(ZDataSet&, int) {}

    bool IsSamePendingEvent(const PendingEvent& a, const PendingEvent& b) const override;
    void OnOtherPendingEvent(PendingEvent& pending) override;

    void SetLiveDataGroup(const QUuid& id, int number)
    {
        m_liveDataGroupId = id;
        m_liveDataGroupNumber = number;
    }
    const QUuid& GetLiveDataGroupId() const { return m_liveDataGroupId; }
    void SetCurrentPeriod(double period) { m_currentPeriod = period; }
    bool IsLiveDataSet(const ZDataSet* set) const;

private:
    // The storage kind chosen for one data set from its candidates.
    struct StorageChoice {
        enum Kind { None, Interval, Explicit } kind = None;
        double period = 0.0;
        bool eventRule = false;
        QDateTime startTime;
        // Largest value count and smallest usable interval of the candidates.
        unsigned largestCount = 0;
        double smallestInterval = 0.0;
    };

    // The data-set ids of an association that stand for id (the live data
    // group's: the followed one, for a column with a master).
    QList<QUuid> CandidateIds(const ZDataAssociation& association, const QUuid& id) const;
    StorageChoice ChooseStorage(const QUuid& id);
    void ApplyEventRule(const QUuid& id);
    bool MakeStorages(const StorageChoice& choice, ZDataSet* existing, bool keepStorages,
                      std::unique_ptr<IDataStorage>& independent, std::unique_ptr<IDataStorage>& dependent);
    int DataSetIndependentVariableType() const;

    // The associated data sets the set is built from.
    std::vector<ZDataSet*> WorkSets(const ZDataSet& set) const;
    void CopyDriver(ZDataSet& set) const;
    void UpdateIntervalSet(ZDataSet& set, const std::vector<ZDataSet*>& work) const;
    void CopySingleWorkSet(ZDataSet& set, ZDataSet& work, const ZDataValue& fromValue) const;
    void FillDataSet(ZDataSet& set, const std::vector<ZDataSet*>& work, ZDataValue fromValue) const;
    ZDataResultCode MergeIntoIntervalSet(ZDataSet& own, ZDataSet& associated, unsigned first, unsigned last);
    ZDataResultCode PlaceValues(DataSetCache& cache, ZDataSet& associated, unsigned first, unsigned last);
    ZDataResultCode AppendValues(DataSetCache& cache, ZDataSet& associated, unsigned first, unsigned last);
    using BlockPlacer = std::function<ZDataResultCode(const QVector<ZDataValue>& block)>;
    // Reads the associated independent values first..last block by block,
    // hands each to place, and writes the window back at the end.
    ZDataResultCode MergeBlocks(DataSetCache& cache, ZDataSet& associated, unsigned first, unsigned last,
                                const BlockPlacer& place);
    // Keeps what was placed, logs, and reads the count and last value again.
    ZDataResultCode AbandonMerge(DataSetCache& cache, ZDataResultCode result, const char* what);
    DataSetCache& CacheFor(ZDataSet& set);

    // At most two data sets, held in place: every change notice of a
    // followed data set asks for them, so finding them allocates nothing.
    class FollowingSets {
    public:
        void Add(ZDataSet* set) { m_sets[m_count++] = set; }
        bool empty() const { return m_count == 0; }
        ZDataSet* const* begin() const { return m_sets.data(); }
        ZDataSet* const* end() const { return m_sets.data() + m_count; }

    private:
        std::array<ZDataSet*, 2> m_sets{};
        std::size_t m_count = 0;
    };
    // The own data set with D's id, and the live data set when that follows
    // D too.
    FollowingSets SetsFollowing(const ZDataAssociation& association, const ZDataSet& dataSet) const;
    void HandleDataChange(ZDataSet& set, ZDataSet& associated, const ZData::ZDataChangedEventArgs& args);
    // The run becomes the recording data set, marked recording when it
    // collects and with its timer flag otherwise. The live data set is marked
    // recording, or, for a start that waited for deferred events, takes the
    // run's mark.
    void StartRecordingInto(const QUuid& id, int groupType, int groupNumber, bool collecting,
                            bool liveTakesRunMark);
    void RestoreAndFill(const QUuid& id, int groupType, int groupNumber, bool undelete);
    void SetMonitorRunMode(int mode) const;
    int IndexOfAssociation(const ZDataToken& token) const;

    int m_independentKind;
    bool m_defaultDriver;
    bool m_batchUpdate = false;
    bool m_suspended = false;
    ZIndependentMeasurement* m_master;
    QUuid m_liveDataGroupId;
    int m_liveDataGroupNumber = 0;
    // A deque: columns leave mostly in registry order, the order they were
    // associated in, so a release takes the front without moving the rest.
    std::deque<std::unique_ptr<ZDataAssociation>> m_associations;
    double m_currentPeriod = 0.0;
    bool m_recreatePending = false;
    double m_mergeTolerance = DefaultMergeTolerance;
    bool m_usingGlobalDefaultAccuracy = false;
    std::map<QUuid, std::unique_ptr<DataSetCache>> m_dataSetCaches;
    // The base keeps these private; the column re-attaches the timer to data
    // sets it rebuilds.
    QUuid m_replayDataSetId;
    ZData::IDataReplayControl* m_replayTimer = nullptr;
    // Own data sets inside a refill begun for an associated one.
    QSet<QUuid> m_refilling;
};
