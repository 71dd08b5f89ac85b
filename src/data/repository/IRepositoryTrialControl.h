#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {

// Trials group runs; each is a row of the parameter manager's trial group.
class IRepositoryTrialControl {
public:
    // The null id when the number is taken. A new trial takes over the
    // parameter values of the last trial (those not flagged 0x100).
    virtual QUuid CreateTrial(unsigned trialNumber, const QString& name) = 0;
    // TrialDeleting, the row goes (kept for restoring with keepForUndo),
    // TrialDeleted.
    virtual void DeleteTrial(unsigned trialNumber, bool keepForUndo) = 0;
    virtual void RestoreTrial(const QUuid& trialId) = 0;
    // No event.
    virtual void DeleteTrialForGood(const QUuid& trialId) = 0;
    virtual bool TrialNumberExists(unsigned trialNumber) const = 0;
    virtual void SetCurrentTrial(unsigned trialNumber) = 0;
    virtual unsigned GetCurrentTrialNumber() const = 0;
    // RunMovedToTrial only when the parameter manager moved the run.
    virtual void MoveRunToTrial(int runNumber, int trialNumber) = 0;
    virtual ~IRepositoryTrialControl() = default;
};

}  // namespace ZData
