#pragma once

#include "core/events/ZEvent.h"
#include "data/measurements/base/TrialEventArgs.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

namespace ZData {

class IDataMeasurement;
class ITrialInfo;

// The trial face of the trial-kind parameter columns (type codes 1015 and
// 1017): their trials come and go with the repository's. Only what the
// associations that follow such a column need is declared so far.
class ITrialMeasurement {
public:
    virtual ~ITrialMeasurement() = default;

    ZEvent<ITrialMeasurement&, TrialEventArgs&> TrialCreatedEvent;
    ZEvent<ITrialMeasurement&, TrialEventArgs&> TrialDeleteChangingEvent;
    ZEvent<ITrialMeasurement&, TrialEventArgs&> TrialDeleteChangedEvent;
    ZEvent<ITrialMeasurement&, TrialEventArgs&> TrialRowChangedEvent;
    ZEvent<ITrialMeasurement&, TrialEventArgs&> TrialRunsChangedEvent;
    ZEvent<ITrialMeasurement&, TrialEventArgs&> TrialRunDeleteChangedEvent;

    virtual IDataMeasurement* GetMeasurement() = 0;
    // The info of that trial, or null.
    virtual ITrialInfo* GetTrialInfo(const QUuid& trialID) = 0;
    // Appended in ascending trial number.
    virtual void GetTrialInfos(QList<ITrialInfo*>& infos) = 0;
};

}  // namespace ZData
