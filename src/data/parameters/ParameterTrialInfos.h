#pragma once

#include "core/events/ZEvent.h"
#include "data/measurements/base/ITrialMeasurement.h"
#include "data/measurements/base/TrialEventArgs.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

class ZDataParameterMeasurementTrialNumberToInfoMap;
class ZTrialParameterTrialInfo;

namespace ZData {
class IDataInfo;
class IDataParameterReferenceMeasurementAccess;
class ZDataParameterRowChangedEventArgs;
class ITrialInfo;
}  // namespace ZData

// How the trial-kind parameter columns keep their trial infos in step with
// the repository's trials and tell their own listeners about it.
namespace ParameterTrialInfos {

using TrialEvent = ZEvent<ZData::ITrialMeasurement&, ZData::TrialEventArgs&>;

// Nothing is made when the event has no handlers.
void Raise(ZData::ITrialMeasurement& column, TrialEvent& event, const QUuid& trialID, int trialNumber,
           ZData::IDataInfo* info, bool flag);

// A new trial gets an info and the created event; a trial that has one
// already gets neither.
void AddTrial(ZData::ITrialMeasurement& column, ZData::IDataParameterReferenceMeasurementAccess& owner,
              ZDataParameterMeasurementTrialNumberToInfoMap& infos, const ZData::TrialEventArgs& args);

// The deleting event with the trial's info; none for a trial without one.
void AnnounceDeleting(ZData::ITrialMeasurement& column, const ZDataParameterMeasurementTrialNumberToInfoMap& infos,
                      const ZData::TrialEventArgs& args);

// The trial's info leaves the live infos (kept for undelete when the record
// says so) and goes with the deleted event; an info not kept is deleted once
// the listeners have seen it.
void RemoveTrial(ZData::ITrialMeasurement& column, ZDataParameterMeasurementTrialNumberToInfoMap& infos,
                 const ZData::TrialEventArgs& args);

// The live info of the trial, made and kept when it has none.
ZTrialParameterTrialInfo* FindOrMakeInfo(ZData::IDataParameterReferenceMeasurementAccess& owner,
                                         ZDataParameterMeasurementTrialNumberToInfoMap& infos, const QUuid& trialID,
                                         uint trialNumber);

// The trial a run row names in its "!TrialID!" (its id in trialID) and that
// trial's number; 0 when the row cannot be read or names no known trial.
// The row says it also while it is being taken out of the run list.
uint TrialOfRunRow(const ZData::ZDataParameterRowChangedEventArgs& args, QUuid& trialID);

// Appended in ascending trial number.
void AppendLiveInfos(const ZDataParameterMeasurementTrialNumberToInfoMap& infos, QList<ZData::ITrialInfo*>& out);

}  // namespace ParameterTrialInfos
