/*
 * Carries a ZDataAssociation's events to the object that owns it. The association passes itself
 * with each call, so an owner holding several can tell which one speaks and can ask it for its
 * source, data-set id or refill state. The calls run inside the source's own change, on the
 * data-engine thread, so a slow handler holds up that change. The destructor is protected and not
 * virtual, so nobody can delete an owner through a pointer to this type.
 */
#pragma once

class ZDataAssociation;
class ZDataSet;

namespace ZData {
class IDataMeasurement;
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

// What an owner of data associations hears from them: every event of the
// followed source and data sets, with the association first. An owner
// implements each; one that does not care does nothing.
class ZDataAssociationContainer {
public:
    virtual void OnAssociatedBaseUnitChanged(ZDataAssociation& association, ZData::IDataMeasurement& source,
                                             ZData::ZUnitChangedEventArgs& args) = 0;
    virtual void OnAssociatedDefaultUnitChanged(ZDataAssociation& association, ZData::IDataMeasurement& source,
                                                ZData::ZUnitChangedEventArgs& args) = 0;
    // The callbacks for added, deleted, undeleted and replaced data sets carry no source; an owner
    // that needs it asks the association through GetDataSource().
    virtual void OnAssociatedDataSetAdded(ZDataAssociation& association, ZData::ZDataSetAddedEventArgs& args) = 0;
    virtual void OnAssociatedDataSetDeleted(ZDataAssociation& association,
                                            ZData::ZDataSetDeletedEventArgs& args) = 0;
    virtual void OnAssociatedDataSetUndeleted(ZDataAssociation& association,
                                              ZData::ZDataSetUndeletedEventArgs& args) = 0;
    // The binding moved to a new data set of the followed group number.
    virtual void OnAssociatedDataSetReplaced(ZDataAssociation& association, ZData::ZDataSetAddedEventArgs& args) = 0;
    virtual void OnAssociatedDataSetsTrackRunsChanged(ZDataAssociation& association, ZData::IDataMeasurement& source,
                                                      ZData::ZDataSetsTrackRunsChangedEventArgs& args) = 0;
    virtual void OnAssociatedSingletonValueChanged(ZDataAssociation& association, ZData::IDataMeasurement& source,
                                                   ZData::ZDataSetSingletonValueChangedEventArgs& args) = 0;
    // The trial callbacks hand over the source as its trial face, not as the
    // ZData::IDataMeasurement that the unit callbacks pass.
    virtual void OnAssociatedTrialAdded(ZDataAssociation& association, ZData::ITrialMeasurement& source,
                                        ZData::TrialEventArgs& args) = 0;
    virtual void OnAssociatedTrialDeleted(ZDataAssociation& association, ZData::ITrialMeasurement& source,
                                          ZData::TrialEventArgs& args) = 0;
    virtual void OnAssociatedTrialUndeleted(ZDataAssociation& association, ZData::ITrialMeasurement& source,
                                            ZData::TrialEventArgs& args) = 0;
    // The source was deleted; the association stays attached and the owner decides.
    virtual void OnAssociationReleased(ZDataAssociation& association, ZData::IDataMeasurement& source,
                                       ZData::ZDataSourceDeletedEventArgs& args) = 0;
    // Counterpart of OnAssociationReleased. It arrives only if the owner kept the association at
    // that point, since destroying an association detaches it from the source.
    virtual void OnAssociatedSourceUndeleted(ZDataAssociation& association, ZData::IDataMeasurement& source,
                                             ZData::ZDataSourceUndeletedEventArgs& args) = 0;
    virtual void OnAssociatedDataChanged(ZDataAssociation& association, ZDataSet& dataSet,
                                         ZData::ZDataChangedEventArgs& args) = 0;
    virtual void OnAssociatedDataResync(ZDataAssociation& association, ZDataSet& dataSet,
                                        ZData::ZDataChangedEventArgs& args) = 0;
    // From here until OnAssociatedRefillEnded the association's IsRefilled() is false, and the
    // data set may be only partly filled.
    virtual void OnAssociatedRefillBegun(ZDataAssociation& association, ZDataSet& dataSet) = 0;
    // Ends the refill of this one association. An owner with several has to test the others too
    // before it relies on all of them.
    virtual void OnAssociatedRefillEnded(ZDataAssociation& association, ZDataSet& dataSet) = 0;

protected:
    // Owners delete their associations, never the other way.
    ~ZDataAssociationContainer() = default;
};
