#pragma once

#include "core/events/ZEventArgs.h"

#include <QtCore/QUuid>

namespace ZData {

class IDataInfo;

// A trial of a trial-kind column: created, its deleted state or its row
// changed.
class TrialEventArgs : public ZEventArgs {
public:
    TrialEventArgs(const QUuid& id, int number, IDataInfo* info, bool flag)
        : trialId(id), trialNumber(number), trialInfo(info), flag(flag)
    {
    }

    QUuid trialId;
    int trialNumber;
    IDataInfo* trialInfo;
    bool flag;
};

}  // namespace ZData
