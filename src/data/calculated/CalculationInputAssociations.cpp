/*
 * Passes input events on to the calculated column, reduced to the ids, numbers and flags the
 * column's methods take. Each handler first drops the event if the column is tearing down; all but
 * the two refill handlers then hold an EventScope across their single call into the column. The
 * nesting depth and the retired associations live in the column's input state, so nested events
 * share one count, and the retired list is emptied only when the outermost scope ends.
 */
#include "data/calculated/CalculationInputAssociations.h"

#include "data/calculated/ZCalculationMeasurement.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/independent/ZDataAssociation.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/base/TrialEventArgs.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"
#include "data/sources/ZDataSourceEventArgs.h"

// Counts the association events under way, so that the column deletes no
// association that is still raising one; the last one out deletes those the
// column let go of meanwhile.
class CalculationInputAssociations::EventScope {
public:
    // An event that sets off another one nests: the depth goes 1, 2, 1, 0, and only the last step
    // empties the retired list.
    explicit EventScope(CalculationInputState& state) : m_state(state) { ++m_state.associationEventDepth; }
    ~EventScope()
    {
        // The list owns its associations, so clearing it destroys them; pointers to a retired
        // association must not be used past this point.
        if (--m_state.associationEventDepth == 0)
            m_state.retiredAssociations.clear();
    }
    // A copy would lower the depth a second time for a single raise, and the list could be cleared
    // while an event is still under way.
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    // Refers to state inside the column, so the column must outlive every open scope.
    CalculationInputState& m_state;
};

void CalculationInputAssociations::OnAssociatedDataSetAdded(ZDataAssociation& association,
                                                            ZData::ZDataSetAddedEventArgs& args)
{
    // Tested before the scope opens, so an event during teardown touches neither the depth nor the
    // retired list.
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    m_column.OnInputDataSetAdded(association, args);
}

void CalculationInputAssociations::OnAssociatedDataSetDeleted(ZDataAssociation& association,
                                                              ZData::ZDataSetDeletedEventArgs& args)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    m_column.OnInputDataSetDeleted(association, args.dataSetId, args.keptForUndelete);
}

void CalculationInputAssociations::OnAssociatedDataSetUndeleted(ZDataAssociation& association,
                                                                ZData::ZDataSetUndeletedEventArgs& args)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    // The event may carry no data set; group type and number are then passed as 0, while the id
    // still reaches the column.
    const int groupType = args.dataSet != nullptr ? args.dataSet->GetDataGroupType() : 0;
    const int groupNumber = args.dataSet != nullptr ? args.dataSet->GetDataGroupNumber() : 0;
    m_column.OnInputDataSetUndeleted(association, args.dataSetId, groupType, groupNumber);
}

void CalculationInputAssociations::OnAssociatedDataSetsTrackRunsChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                                                        ZData::ZDataSetsTrackRunsChangedEventArgs&)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    // The rebuild tears the calculation down while an association is still in its event, so the
    // scope has to be open before this call.
    m_column.Rebuild(false);
}

void CalculationInputAssociations::OnAssociationReleased(ZDataAssociation& association, ZData::IDataMeasurement&,
                                                         ZData::ZDataSourceDeletedEventArgs& args)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    m_column.OnInputSourceDeleted(association, args.keptForUndelete);
}

void CalculationInputAssociations::OnAssociatedTrialAdded(ZDataAssociation&, ZData::ITrialMeasurement&,
                                                          ZData::TrialEventArgs& args)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    m_column.OnInputTrialChanged(args.trialId, args.trialNumber);
}

void CalculationInputAssociations::OnAssociatedTrialDeleted(ZDataAssociation&, ZData::ITrialMeasurement&,
                                                            ZData::TrialEventArgs& args)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    m_column.OnInputTrialRemoved(args.trialId);
}

void CalculationInputAssociations::OnAssociatedTrialUndeleted(ZDataAssociation&, ZData::ITrialMeasurement&,
                                                              ZData::TrialEventArgs& args)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    // A restored trial takes the same path as an added one: the column gets its id and number and
    // needs no separate undelete case.
    m_column.OnInputTrialChanged(args.trialId, args.trialNumber);
}

void CalculationInputAssociations::OnAssociatedRefillBegun(ZDataAssociation& association, ZDataSet& dataSet)
{
    if (m_column.IsTearingDown())
        return;
    // The refill pair opens no scope, so it leaves the depth as it is and does not empty the
    // retired list on return.
    m_column.OnInputRefillBegun(association, dataSet.GetDataSetID());
}

void CalculationInputAssociations::OnAssociatedRefillEnded(ZDataAssociation& association, ZDataSet& dataSet)
{
    if (m_column.IsTearingDown())
        return;
    m_column.OnInputRefillEnded(association, dataSet.GetDataSetID());
}

void CalculationInputAssociations::OnAssociatedSingletonValueChanged(ZDataAssociation& association,
                                                                     ZData::IDataMeasurement&,
                                                                     ZData::ZDataSetSingletonValueChangedEventArgs& args)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    m_column.OnInputSingleValueChanged(association, args.dataSetId);
}

void CalculationInputAssociations::OnAssociatedDataChanged(ZDataAssociation& association, ZDataSet& dataSet,
                                                           ZData::ZDataChangedEventArgs&)
{
    if (m_column.IsTearingDown())
        return;
    EventScope scope(m_column.m_inputs);
    // The event's own arguments are not passed on; the column learns which association and data
    // set changed, but not which rows.
    m_column.OnInputDataChanged(association, dataSet.GetDataSetID());
}
