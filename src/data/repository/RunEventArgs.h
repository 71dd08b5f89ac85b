/*
 * Carries the details of three kinds of change to listeners: a collection's state, a run's trial
 * and the manual sampling targets. Each object holds the value before and after the change, copied
 * in at construction, so a listener can compare them without keeping its own history.
 */
#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/ZDataToken.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace ZData {

// A collection started or stopped.
class DataCollectionEventArgs : public ZEventArgs {
public:
    // The new state comes before the previous one, the reverse of the two classes below; both are
    // ints, so swapped arguments still compile.
    DataCollectionEventArgs(int newState, int previous, double value, bool option, const QUuid& run, bool isContinued)
        : state(newState), previousState(previous), collectionValue(value), collectionOption(option), runId(run),
          continued(isContinued)
    {
    }

    int state;
    int previousState;
    double collectionValue;
    bool collectionOption;
    QUuid runId;
    // Only a collection that goes on with an existing run.
    bool continued;
};

class ZRunMovedToTrialEventArgs : public ZEventArgs {
public:
    // Run 5 moving from trial 1 to trial 2 is passed as (5, 1, 2).
    ZRunMovedToTrialEventArgs(int run, int previousTrial, int trial)
        : runNumber(run), previousTrialNumber(previousTrial), trialNumber(trial)
    {
    }

    int runNumber;
    int previousTrialNumber;
    int trialNumber;
};

class ManualSamplingTargetsChangedEventArgs : public ZEventArgs {
public:
    ManualSamplingTargetsChangedEventArgs(const QVector<ZDataToken>& previous, const QVector<ZDataToken>& targets)
        : previousTargets(previous), newTargets(targets)
    {
    }

    // Held by value, so later edits to the sender's list do not show here.
    QVector<ZDataToken> previousTargets;
    QVector<ZDataToken> newTargets;
};

}  // namespace ZData
