#pragma once

#include "data/measurements/independent/ZDataAssociationContainer.h"

class ZCalculationMeasurement;

// Hands what the input associations of a calculated column hear to the
// column: new, deleted and restored input data sets, deleted inputs, inputs
// that start or stop following runs, trials of trial-parameter inputs,
// changed input values and input refills. The rest changes nothing the column computes from. Once
// the repository tears its sources down, nothing reaches the column any
// more: inputs deleted before it must not rebuild it.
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
    void OnAssociatedSingletonValueChanged(ZDataAssociation& association, ZData::IDataMeasurement& source,
                                           ZData::ZDataSetSingletonValueChangedEventArgs& args) override;
    void OnAssociatedTrialAdded(ZDataAssociation& association, ZData::ITrialMeasurement& source,
                                ZData::TrialEventArgs& args) override;
    void OnAssociatedTrialDeleted(ZDataAssociation& association, ZData::ITrialMeasurement& source,
                                  ZData::TrialEventArgs& args) override;
    void OnAssociatedTrialUndeleted(ZDataAssociation& association, ZData::ITrialMeasurement& source,
                                    ZData::TrialEventArgs& args) override;
    void OnAssociationReleased(ZDataAssociation& association, ZData::IDataMeasurement& source,
                               ZData::ZDataSourceDeletedEventArgs& args) override;
    void OnAssociatedSourceUndeleted(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZDataSourceUndeletedEventArgs&) override
    {
    }
    void OnAssociatedDataChanged(ZDataAssociation& association, ZDataSet& dataSet,
                                 ZData::ZDataChangedEventArgs& args) override;
    void OnAssociatedDataResync(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs&) override {}
    void OnAssociatedRefillBegun(ZDataAssociation& association, ZDataSet& dataSet) override;
    void OnAssociatedRefillEnded(ZDataAssociation& association, ZDataSet& dataSet) override;

private:
    class EventScope;

    ZCalculationMeasurement& m_column;
};
