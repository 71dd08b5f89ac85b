#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSetEventArgs.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace ZData {

class ITrialMeasurement;

class ZTrialNameChangedEventArgs : public ZEventArgs {
public:
    explicit ZTrialNameChangedEventArgs(const QString& newName) : name(newName) {}

    QString name;
};

// A trial of a trial-kind parameter column, described like a data set. The
// trial events carry it through its IDataInfo face.
class ITrialInfo : public IDataInfo {
public:
    ZEvent<ITrialInfo&, ZTrialNameChangedEventArgs&> ZTrialInfoNameChanged;
    ZEvent<ITrialInfo&, ZDataSymbolChangedEventArgs&> ZTrialSymbolChanged;

    // The owning column's trial face; null when it has none.
    virtual ITrialMeasurement* GetTrialMeasurement() = 0;
    // The run belongs to this trial.
    virtual bool ContainsRun(uint runNumber) const = 0;
    // The trial has a value of the column's parameter that is not empty.
    virtual bool HasValue() const = 0;
};

}  // namespace ZData
