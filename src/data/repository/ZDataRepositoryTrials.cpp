/*
 * Creates, deletes, restores and selects trials by turning each request into calls on the
 * parameter manager, then telling listeners through an event. The trial rows live in the manager;
 * what these methods set in the repository itself is the current trial's id and a flag that marks
 * a trial as half made. Without a manager, nothing is changed and no event goes out.
 */
#include "data/repository/ZDataRepository.h"

#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QVariant>

void ZDataRepository::RaiseTrialEvent(ZEvent<ZData::IRepository&, ZData::TrialEventArgs&>& event, const QUuid& trialId,
                                      int number, bool keep)
{
    if (event.HandlerCount() == 0)
        return;
    // The arguments live on the stack just for this Raise, so a handler must not keep a reference
    // to them.
    ZData::TrialEventArgs args(trialId, number, nullptr, keep);
    event.Raise(*this, args);
}

QUuid ZDataRepository::CreateTrial(unsigned trialNumber, const QString& name)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    // A number already in use gives a null id and no event, so callers must check the result.
    if (manager == nullptr || TrialNumberExists(trialNumber))
        return QUuid();
    const QUuid trialId = QUuid::createUuid();
    // Read before EnsureTrial adds the row, so that the new trial cannot count as the last one.
    const uint last = manager->GetLastTrialNumber();
    // The new row's values are part of the trial's creation, not changes of
    // a row anybody has heard of yet.
    m_creatingTrial = true;
    manager->EnsureTrial(trialId);
    // The number has to be set before the copy below, which finds its trials by number.
    manager->SetDataParameterValue(trialId, TrialNumberParameterID, QVariant(trialNumber), true, false);
    manager->SetDataParameterValue(trialId, TrialNameParameterID, QVariant(name), true, false);
    if (trialNumber != last)
        manager->CopyTrialParameterValues(trialNumber, last);
    // Cleared before the event, because OnTrialRowValueChanged drops changes while the flag is set
    // and would miss an edit made by a TrialAdded handler.
    m_creatingTrial = false;
    RaiseTrialEvent(TrialAdded, trialId, static_cast<int>(trialNumber), false);
    return trialId;
}

void ZDataRepository::DeleteTrial(unsigned trialNumber, bool keepForUndo)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    const QUuid trialId = manager != nullptr ? manager->GetTrialIDForTrialNumber(trialNumber) : QUuid();
    if (trialId.isNull())
        return;
    // Raised while the row is still undeleted, so handlers can read its values; TrialDeleted
    // follows once it is gone.
    RaiseTrialEvent(TrialDeleting, trialId, static_cast<int>(trialNumber), keepForUndo);
    manager->SetTrialDeleted(trialId, keepForUndo);
    RaiseTrialEvent(TrialDeleted, trialId, static_cast<int>(trialNumber), keepForUndo);
}

void ZDataRepository::RestoreTrial(const QUuid& trialId)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr || trialId.isNull())
        return;
    manager->UndeleteTrial(trialId);
    QVariant number;
    // A result of 0 means the value was read. On any other result the event still goes out, with
    // trial number 0.
    const int trialNumber =
        manager->GetDataParameterValue(number, trialId, TrialNumberParameterID) == 0 ? number.toInt() : 0;
    RaiseTrialEvent(TrialRestored, trialId, trialNumber, false);
}

void ZDataRepository::DeleteTrialForGood(const QUuid& trialId)
{
    // Unlike DeleteTrial, this raises no event.
    ZDataParameterManager* manager = GetDataParameterManager();
    if (manager != nullptr && !trialId.isNull())
        manager->SetTrialDeleted(trialId, false);
}

bool ZDataRepository::TrialNumberExists(unsigned trialNumber) const
{
    const ZDataParameterManager* manager = GetDataParameterManager();
    return manager != nullptr && !manager->GetTrialIDForTrialNumber(trialNumber).isNull();
}

void ZDataRepository::SetCurrentTrial(unsigned trialNumber)
{
    const ZDataParameterManager* manager = GetDataParameterManager();
    const QUuid trialId = manager != nullptr ? manager->GetTrialIDForTrialNumber(trialNumber) : QUuid();
    if (trialId.isNull())
        return;
    // Stored before the event, so handlers already see the new trial. An unknown number leaves the
    // old one in place.
    m_currentTrialId = trialId;
    RaiseTrialEvent(CurrentTrialChanged, trialId, static_cast<int>(trialNumber), false);
}

void ZDataRepository::MoveRunToTrial(int runNumber, int trialNumber)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    // Negative numbers must stop here: cast to uint, -1 would become 4294967295.
    if (manager == nullptr || runNumber < 0 || trialNumber < 0)
        return;
    int previousTrial = 0;
    if (manager->MoveRunToTrial(static_cast<uint>(runNumber), static_cast<uint>(trialNumber), previousTrial) != 0)
        return;
    if (RunMovedToTrial.HandlerCount() > 0) {
        ZData::ZRunMovedToTrialEventArgs args(runNumber, previousTrial, trialNumber);
        RunMovedToTrial.Raise(*this, args);
    }
}
