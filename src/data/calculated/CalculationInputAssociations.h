#pragma once

#include "data/measurements/ZDataAssociationContainer.h"

class ZCalculationMeasurement;

// Hands what the input associations of a calculated column hear to the
// column: new, deleted and restored input data sets, deleted inputs and
// inputs that start or stop following runs. The rest changes nothing the
// column computes from.
class CalculationInputAssociations final : public ZDataAssociationContainer {
public:
    explicit CalculationInputAssociations(ZCalculationMeasurement& column) : m_column(column) {}

    void OnAssociatedBaseUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&, ZData::ZUnitChangedEventArgs&) override
    {
    }
    void OnAssociatedDefaultUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                        ZData::ZUnitChangedEventArgs&) override
    {
    }
    void OnAssociatedDataSetAdded(ZDataAssociation& association, ZData::ZDataSetAddedEventArgs& args) override;
    void OnAssociatedDataSetDeleted(ZDataAssociation& association, ZData::ZDataSetDeletedEventArgs& args) override;
    void OnAssociatedDataSetUndeleted(ZDataAssociation& association, ZData::ZDataSetUndeletedEventArgs& args) override;
    void OnAssociatedDataSetReplaced(ZDataAssociation&, ZData::ZDataSetAddedEventArgs&) override {}
    void OnAssociatedDataSetsTrackRunsChanged(ZDataAssociation& association, ZData::IDataMeasurement& source,
                                              ZData::ZDataSetsTrackRunsChangedEventArgs& args) override;
    void OnAssociatedSingletonValueChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                           ZData::ZDataSetSingletonValueChangedEventArgs&) override
    {
    }
    void OnAssociatedTrialAdded(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociatedTrialDeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociatedTrialUndeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociationReleased(ZDataAssociation& association, ZData::IDataMeasurement& source,
                               ZData::ZDataSourceDeletedEventArgs& args) override;
    void OnAssociatedSourceUndeleted(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZDataSourceUndeletedEventArgs&) override
    {
    }
    void OnAssociatedDataChanged(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs&) override {}
    void OnAssociatedDataResync(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs&) override {}
    void OnAssociatedRefillBegun(ZDataAssociation&, ZDataSet&) override {}
    void OnAssociatedRefillEnded(ZDataAssociation&, ZDataSet&) override {}

private:
    class EventScope;

    ZCalculationMeasurement& m_column;
};
