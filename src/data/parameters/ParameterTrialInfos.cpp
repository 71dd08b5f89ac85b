/*
 * Creates, finds and drops the trial infos a column keeps by trial number, and raises the column's
 * trial events around these steps. AddTrial and FindOrMakeInfo both put new infos into the map,
 * but only AddTrial raises an event. Deletion takes two steps: AnnounceDeleting looks the info up
 * while it is still in the map, and RemoveTrial then takes it out.
 */
#include "data/parameters/ParameterTrialInfos.h"

#include "data/parameters/ZDataParameterDataInfo.h"
#include "data/parameters/ZDataParameterEventArgs.h"
#include "data/parameters/ZDataParameterInfoMaps.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QVariant>

#include <memory>

namespace ParameterTrialInfos {

void Raise(ZData::ITrialMeasurement& column, TrialEvent& event, const QUuid& trialID, int trialNumber,
           ZData::IDataInfo* info, bool flag)
{
    if (event.HandlerCount() == 0)
        return;
    ZData::TrialEventArgs args(trialID, trialNumber, info, flag);
    event.Raise(column, args);
}

void AddTrial(ZData::ITrialMeasurement& column, ZData::IDataParameterReferenceMeasurementAccess& owner,
              ZDataParameterMeasurementTrialNumberToInfoMap& infos, const ZData::TrialEventArgs& args)
{
    const uint number = static_cast<uint>(args.trialNumber);
    if (infos.HasRow(number))
        return;
    auto* info = new ZTrialParameterTrialInfo(&owner, args.trialId, number);
    // The info enters the map before the event is raised, so a handler that looks the trial up
    // finds it.
    infos.InsertInfo(number, info);
    Raise(column, column.TrialCreatedEvent, args.trialId, args.trialNumber, info, args.flag);
}

ZTrialParameterTrialInfo* FindOrMakeInfo(ZData::IDataParameterReferenceMeasurementAccess& owner,
                                         ZDataParameterMeasurementTrialNumberToInfoMap& infos, const QUuid& trialID,
                                         uint trialNumber)
{
    ZTrialParameterTrialInfo* info = infos.GetLiveInfo(trialNumber);
    if (info == nullptr) {
        info = new ZTrialParameterTrialInfo(&owner, trialID, trialNumber);
        infos.InsertInfo(trialNumber, info);
    }
    return info;
}

uint TrialOfRunRow(const ZData::ZDataParameterRowChangedEventArgs& args, QUuid& trialID)
{
    QVariant value;
    const ZData::IDataParameterControl* manager = ZDataParameterManager::Current();
    // On this exit trialID keeps what the caller passed in; it is assigned only after the row has
    // given a value.
    if (args.accessor == nullptr || manager == nullptr || args.accessor->GetValue(TrialIDParameterID, value) != 0)
        return 0;
    trialID = QUuid(value.toString());
    return manager->GetTrialNumber(trialID);
}

void AnnounceDeleting(ZData::ITrialMeasurement& column, const ZDataParameterMeasurementTrialNumberToInfoMap& infos,
                      const ZData::TrialEventArgs& args)
{
    if (ZTrialParameterTrialInfo* info = infos.FindByTrialID(args.trialId))
        Raise(column, column.TrialDeleteChangingEvent, args.trialId, args.trialNumber, info, args.flag);
}

void RemoveTrial(ZData::ITrialMeasurement& column, ZDataParameterMeasurementTrialNumberToInfoMap& infos,
                 const ZData::TrialEventArgs& args)
{
    ZTrialParameterTrialInfo* info = infos.RemoveInfo(args.trialId, args.flag);
    if (info == nullptr)
        return;
    // The flag decides who owns the info. When set, nothing is deleted here; when clear, dropped
    // deletes the info on return, after Raise, so a handler must not hold on to the pointer.
    std::unique_ptr<ZTrialParameterTrialInfo> dropped(args.flag ? nullptr : info);
    Raise(column, column.TrialDeleteChangedEvent, args.trialId, args.trialNumber, info, args.flag);
}

void AppendLiveInfos(const ZDataParameterMeasurementTrialNumberToInfoMap& infos, QList<ZData::ITrialInfo*>& out)
{
    for (ZTrialParameterTrialInfo* info : infos.LiveInfos())
        out.append(info);
}

}  // namespace ParameterTrialInfos
