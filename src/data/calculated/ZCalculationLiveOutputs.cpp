/*
 * Handles the parts of a calculation that are tied to timing: the sample period of live outputs,
 * the bracketing of refills, and create-and-compute requests that wait as pending events.
 * Associations being refilled share the list m_refillingInputs, and the output's refill is ended
 * only when that list is empty. Requests are packed by QueueCreateAndCompute, compared by
 * IsSamePendingEvent and finally carried out by OnOtherPendingEvent.
 */
#include "data/calculated/ZCalculationMeasurement.h"

#include "data/calculated/ZPendingCreateAndComputeDataSetAction.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/repository/BundleTimeSyncs.h"

#include <algorithm>

// ---- Sample period of live outputs ----

bool ZCalculationMeasurement::GetUsableSamplePeriod(const QUuid& dataSetId, double& interval)
{
    const auto found = m_dataSetCalculations.find(dataSetId);
    if (found == m_dataSetCalculations.end() || !m_liveSensorCalculation || !found->second.bundle)
        return false;
    const BundleTimeSync* sync = BundleTimeSyncs::Find(found->second.bundle.get());
    if (sync == nullptr)
        return false;
    // Both values are written before the verdict, so an accumulating formula still updates the
    // stored sample period although the result is false. An interval of 0.0 is also reported as
    // not usable.
    interval = sync->interval;
    found->second.samplePeriod = sync->samplePeriod;
    bool running = false;
    bool sequence = false;
    const bool accumulating = m_expression != nullptr && m_expression->GetAccumulationForm(running, sequence);
    return !accumulating && interval != 0.0;
}

// ---- Refills of input data sets ----

void ZCalculationMeasurement::OnInputRefillBegun(ZDataAssociation& association, const QUuid& dataSetId)
{
    if (!m_refillingInputs.contains(&association))
        m_refillingInputs.append(&association);
    ZDataSet* output = GetDataSetByID(dataSetId);
    if (output != nullptr && !output->IsCalculationBusy())
        output->BeginRefill();
}

void ZCalculationMeasurement::OnInputRefillEnded(ZDataAssociation& association, const QUuid& dataSetId)
{
    // If inputs A and B are both refilling, the end of A leaves B in the list and the output's
    // refill open; only the end of B closes it.
    m_refillingInputs.removeAll(&association);
    if (!m_refillingInputs.isEmpty())
        return;
    if (ZDataSet* output = GetDataSetByID(dataSetId))
        output->EndRefill();
}

// ---- Deferred create-and-compute requests ----

void ZCalculationMeasurement::QueueCreateAndCompute(int kind, const QUuid& dataSetId, int groupType, int groupNumber,
                                                    bool reanalyze, bool refill)
{
    QueueEvent(kind, std::make_unique<ZPendingCreateAndComputeDataSetAction>(dataSetId, groupType, groupNumber,
                                                                               reanalyze, refill));
}

bool ZCalculationMeasurement::IsSamePendingEvent(const PendingEvent& a, const PendingEvent& b) const
{
    if (!a.args || !b.args || a.kind != b.kind)
        return false;
    if (a.kind == ZPendingCreateAndComputeDataSetAction::InputDataSetAvailable ||
        a.kind == ZPendingCreateAndComputeDataSetAction::RecordingBegun) {
        const auto& first = static_cast<const ZPendingCreateAndComputeDataSetAction&>(*a.args);
        const auto& second = static_cast<const ZPendingCreateAndComputeDataSetAction&>(*b.args);
        // Two requests count as the same when data set and firstFlag agree; group and refill are
        // not compared.
        return first.dataSetId == second.dataSetId && first.firstFlag == second.firstFlag;
    }
    return ZDataMeasurement::IsSamePendingEvent(a, b);
}

void ZCalculationMeasurement::OnOtherPendingEvent(PendingEvent& pending)
{
    if (!pending.args)
        return;
    // QueueCreateAndCompute packs this type under whatever kind it is given; only the two kinds
    // below are acted on, and others pass without effect.
    const auto& action = static_cast<const ZPendingCreateAndComputeDataSetAction&>(*pending.args);
    if (pending.kind == ZPendingCreateAndComputeDataSetAction::InputDataSetAvailable) {
        if (action.reanalyze)
            Reanalyze();
        else
            OnInputDataSetAvailable(action.dataSetId, action.dataGroupType, action.dataGroupNumber);
    } else if (pending.kind == ZPendingCreateAndComputeDataSetAction::RecordingBegun) {
        CreateAndComputeDataSet(action.dataSetId, action.dataGroupType, action.dataGroupNumber, action.refill);
        OnDataSetEventRaised(ZPendingCreateAndComputeDataSetAction::RecordingBegun);
    }
}

void ZCalculationMeasurement::UpdateRecordingState(int state)
{
    if (GetRecordingState() == 4)
        SetRecordingStateValue(state);
}

// ---- Deletion and teardown ----

void ZCalculationMeasurement::RaiseDataSetDeleted(ZData::ZDataSetDeletedEventArgs& args)
{
    // The calculation goes first, so handlers of the deletion event no longer find a bundle or
    // thread for the data set.
    RemoveDataSetCalculation(args.dataSetId);
    ZDataMeasurementFace<ZDataMeasurement, ZData::ICalculationMeasurement>::RaiseDataSetDeleted(args);
}
