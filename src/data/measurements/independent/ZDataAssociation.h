#pragma once

#include "core/events/ZEventHandlerHost.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

class ZDataAssociationContainer;
class ZDataMeasurement;
class ZDataSet;

namespace ZData {
class IDataMeasurement;
class IDataRead;
class IDataSource;
class ITrialMeasurement;
class TrialEventArgs;
class ZDataChangedEventArgs;
class ZDataSetAddedEventArgs;
class ZDataSetDeletedEventArgs;
class ZDataSetSingletonValueChangedEventArgs;
class ZDataSetsTrackRunsChangedEventArgs;
class ZDataSetUndeletedEventArgs;
class ZDataSourceDeletedEventArgs;
class ZDataSourceUndeletedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// Ties a column that derives its rows from other columns to one source
// column: to one of its data sets (bound) or to all of them (unbound). It
// keeps the binding right as data sets come, go and are re-recorded, and
// hands every event of the source and of the followed data sets to its
// owner. It computes nothing and takes no lock: events reach it on the
// thread that changes the source, the data-engine thread.
//
// Calling order: set the driver flag; then attach the source and set the
// data-set id, or set the id (and the followed group number) first.
class ZDataAssociation : public ZEventHandlerHost {
public:
    explicit ZDataAssociation(ZDataAssociationContainer* owner);
    // Detaches from the source; the owner is never deleted.
    ~ZDataAssociation() override;
    ZDataAssociation(const ZDataAssociation&) = delete;
    ZDataAssociation& operator=(const ZDataAssociation&) = delete;

    // Nothing for a null source or while a source is attached.
    void AttachDataSource(ZData::IDataMeasurement* source);
    void DetachDataSource();
    // Rebinds; the null id follows every data set of the source.
    void SetDataSetID(const QUuid& dataSetId);
    // A new data set of the source with this group number takes over the
    // binding; 0 for none.
    void SetFollowedGroupNumber(int groupNumber) { m_followedGroupNumber = groupNumber; }

    // The followed data set's read face; null when unbound or not found.
    ZData::IDataRead* GetDataRead() const;
    ZDataSet* GetSourceDataSetByID(const QUuid& dataSetId) const;
    QList<QUuid> GetSourceDataSetIDs(int filter) const;

    // False from the start of a followed data set's refill to its end.
    bool IsRefilled() const { return m_refilled; }
    bool IsDriver() const { return m_driver; }
    void SetDriver(bool driver) { m_driver = driver; }
    ZData::IDataMeasurement* GetDataSource() const { return m_source; }
    ZDataMeasurement* GetSourceObject() const { return m_sourceObject; }
    const QUuid& GetDataSetID() const { return m_dataSetId; }
    int GetFollowedGroupNumber() const { return m_followedGroupNumber; }

private:
    bool IsUnbound() const { return m_dataSetId.isNull(); }
    bool Follows(const ZDataSet& dataSet) const;
    ZData::ITrialMeasurement* TrialFace() const;

    void AttachDataSet(const QUuid& dataSetId);
    void AttachAllDataSets();
    void DetachDataSet(ZDataSet* dataSet);
    void DetachAllDataSets();
    void SubscribeSource(bool subscribe);

    void OnSourceDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs& args);
    void OnSourceUndeleted(ZData::IDataSource&, ZData::ZDataSourceUndeletedEventArgs& args);
    void OnDefaultUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args);
    void OnBaseUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args);
    void OnDataSetAdded(ZData::IDataMeasurement&, ZData::ZDataSetAddedEventArgs& args);
    void OnDataSetDeleted(ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs& args);
    void OnDataSetUndeleted(ZData::IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs& args);
    void OnTracksRunsChanged(ZData::IDataMeasurement&, ZData::ZDataSetsTrackRunsChangedEventArgs& args);
    void OnSingletonValueChanged(ZData::IDataMeasurement&, ZData::ZDataSetSingletonValueChangedEventArgs& args);
    void OnTrialAdded(ZData::ITrialMeasurement& source, ZData::TrialEventArgs& args);
    void OnTrialDeleted(ZData::ITrialMeasurement& source, ZData::TrialEventArgs& args);
    void OnTrialUndeleted(ZData::ITrialMeasurement& source, ZData::TrialEventArgs& args);
    void OnDataChanged(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args);
    void OnDataCleared(ZDataSet& dataSet, ZData::ZDataChangedEventArgs& args);
    void OnFillStarted(ZDataSet& dataSet);
    void OnFillCompleted(ZDataSet& dataSet);

    ZData::IDataMeasurement* m_source = nullptr;
    ZDataMeasurement* m_sourceObject = nullptr;
    // Found once on attaching: a source that is being destroyed can no
    // longer answer its type when it tells of its deletion.
    ZData::ITrialMeasurement* m_trialFace = nullptr;
    QUuid m_dataSetId;
    int m_followedGroupNumber = 0;
    ZDataAssociationContainer* m_owner;
    bool m_driver = false;
    bool m_refilled = true;
};
