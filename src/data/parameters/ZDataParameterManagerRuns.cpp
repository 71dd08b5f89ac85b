/*
 * Keeps the run and trial rows and m_trialRuns, a map from trial number to run numbers, in step
 * with each other. Which trial a run belongs to is stored as a parameter value of the run, and the
 * map is derived from it, so a change of that value shows in the trial queries only after
 * RebuildTrialRunMap or NoteRunNumbered. Restoring a row, deleting a run and moving a run to
 * another trial rebuild the map. Until the groups exist, the methods that add, delete or restore
 * rows do nothing.
 */
#include "data/parameters/ZDataParameterManager.h"

#include "data/values/FixedIdentifiers.h"

namespace {
constexpr int kAlreadyThere = 3;
constexpr int kNoRun = 5;
constexpr int kNoTrial = 6;
// The rows the time column keeps under the monitor id and the one beside it
// belong to no trial.
constexpr uint kUntrackedRunLow = static_cast<uint>(-2);
}  // namespace

void ZDataParameterManager::EnsureRun(const QUuid& runID)
{
    if (m_runGroup)
        m_runGroup->AddRow(runID);
}

void ZDataParameterManager::EnsureTrial(const QUuid& trialID)
{
    if (m_trialGroup)
        m_trialGroup->AddRow(trialID);
}

bool ZDataParameterManager::HasRun(const QUuid& runID) const
{
    return m_runGroup && m_runGroup->HasRow(runID);
}

void ZDataParameterManager::RaiseRowEvent(
    ZEvent<ZData::IDataParameterControl&, ZData::ZDataParameterRowChangedEventArgs&>& event,
    ZData::ZDataParameterRowChangedEventArgs& args)
{
    event.Raise(*this, args);
}

void ZDataParameterManager::SetRunDeleted(const QUuid& runID, bool holdForUndo)
{
    if (!m_runGroup)
        return;
    // Number and accessor are taken before the delete, so that the event can report the run as it
    // was while live.
    const uint number = GetRunNumber(runID);
    std::unique_ptr<ZDataParameterRowAccessor> accessor = m_runGroup->CreateRowAccessor(runID);
    m_runGroup->DeleteRow(runID, holdForUndo);
    // Rebuilt before the event, so handlers that ask for a trial's runs get the new map.
    RebuildTrialRunMap();
    if (!accessor)
        return;
    ZData::ZDataParameterRowChangedEventArgs deleted(ZParameterGroup::RunGroupKind, runID, static_cast<int>(number),
                                                     accessor.get());
    RaiseRowEvent(ZRunDeleted, deleted);
}

void ZDataParameterManager::UndeleteRun(const QUuid& runID)
{
    if (!m_runGroup)
        return;
    std::unique_ptr<ZDataParameterRowAccessor> accessor = m_runGroup->CreateRowAccessor(runID);
    m_runGroup->UndeleteRow(runID);
    ZData::ZDataParameterRowChangedEventArgs restored(ZParameterGroup::RunGroupKind, runID,
                                                      static_cast<int>(GetRunNumber(runID)), accessor.get());
    RebuildTrialRunMap();
    RaiseRowEvent(ZRunUndeleted, restored);
}

void ZDataParameterManager::SetTrialDeleted(const QUuid& trialID, bool holdForUndo)
{
    if (!m_trialGroup)
        return;
    m_trialGroup->DeleteRow(trialID, holdForUndo);
    // Trial events carry number 0 and no accessor; handlers have to go by the row id.
    ZData::ZDataParameterRowChangedEventArgs deleted(ZParameterGroup::TrialGroupKind, trialID, 0, nullptr);
    RaiseRowEvent(ZTrialDeleted, deleted);
}

void ZDataParameterManager::UndeleteTrial(const QUuid& trialID)
{
    if (!m_trialGroup)
        return;
    m_trialGroup->UndeleteRow(trialID);
    RebuildTrialRunMap();
    ZData::ZDataParameterRowChangedEventArgs restored(ZParameterGroup::TrialGroupKind, trialID, 0, nullptr);
    RaiseRowEvent(ZTrialUndeleted, restored);
}

// Gives a null id when the value can't be read or its text is no UUID, so callers need only one
// test.
QUuid ZDataParameterManager::RunTrialID(const QUuid& runID) const
{
    QVariant trial;
    if (GetRunParameterValue(trial, runID, TrialIDParameterID) != 0)
        return QUuid();
    // Held as a QUuid or as its text; read back as text either way.
    return QUuid(trial.toString());
}

// With trials 1 and 2, and runs 1, 2, 3 holding trials 1, 2, 1, the map becomes 1: [1, 3] and 2:
// [2]. A trial without runs keeps an empty list.
void ZDataParameterManager::RebuildTrialRunMap()
{
    m_trialRuns.clear();
    for (int trial : GetTrialNumbers())
        m_trialRuns.insert(static_cast<uint>(trial), QVector<int>());
    for (int run : GetRunNumbers()) {
        // As unsigned numbers, -2 and -1 are the two largest values, so this one comparison skips
        // both.
        if (static_cast<uint>(run) >= kUntrackedRunLow)
            continue;
        const uint trial = GetTrialNumber(RunTrialID(GetRunIDForRunNumber(static_cast<uint>(run))));
        // 0 means the run's trial has no number; such a run stays out of the map, and
        // GetTrialNumberForRun answers 0 for it.
        if (trial != 0)
            m_trialRuns[trial].append(run);
    }
}

// Adds one run without a full rebuild. It doesn't look for an existing entry, so call it once per
// newly numbered run.
void ZDataParameterManager::NoteRunNumbered(const QUuid& runID)
{
    const QUuid trialID = RunTrialID(runID);
    if (trialID.isNull())
        return;
    const uint trial = GetTrialNumber(trialID);
    m_trialRuns[trial != 0 ? trial : 1u].append(static_cast<int>(GetRunNumber(runID)));
}

// Searches every trial's list, as the map has no reverse index.
uint ZDataParameterManager::GetTrialNumberForRun(int runNumber) const
{
    for (auto it = m_trialRuns.cbegin(); it != m_trialRuns.cend(); ++it) {
        if (it.value().contains(runNumber))
            return it.key();
    }
    return 0;
}

QVector<int> ZDataParameterManager::GetRunNumbersForTrial(uint trialNumber) const
{
    return m_trialRuns.value(trialNumber);
}

int ZDataParameterManager::GetRunCountForTrial(uint trialNumber) const
{
    return m_trialRuns.value(trialNumber).size();
}

// oldTrialNumber is left untouched when the trial doesn't exist; in the other cases it is set, to
// 0 if the map doesn't hold the run.
int ZDataParameterManager::MoveRunToTrial(uint runNumber, uint trialNumber, int& oldTrialNumber)
{
    const QUuid trialID = GetTrialIDForTrialNumber(trialNumber);
    if (trialID.isNull())
        return kNoTrial;
    oldTrialNumber = static_cast<int>(GetTrialNumberForRun(static_cast<int>(runNumber)));
    if (static_cast<uint>(oldTrialNumber) == trialNumber)
        return kAlreadyThere;
    const QUuid runID = GetRunIDForRunNumber(runNumber);
    if (runID.isNull())
        return kNoRun;
    const int result = SetRunParameterValue(runID, TrialIDParameterID, trialID.toString(), true, false);
    // A failed write leaves the run's trial as it was, so the map still fits.
    if (result == 0)
        RebuildTrialRunMap();
    return result;
}

void ZDataParameterManager::ApplyTrialPresets(uint runNumber, uint, const QUuid& trialID)
{
    // The count comes from the map, so the run must be entered there first. With a second run the
    // count is 2 and nothing is applied.
    if (GetRunCountForTrial(GetTrialNumber(trialID)) != 1)
        return;
    const QUuid runID = GetRunIDForRunNumber(runNumber);
    QList<QUuid> userParameters;
    if (runID.isNull() || !m_runGroup || !m_runGroup->GetUserParameterIDs(userParameters))
        return;
    for (const QUuid& id : std::as_const(userParameters)) {
        const ParameterDefinition* definition = m_runGroup->Definition(id);
        // Testing for the key, not the value, leaves the run's own value alone where the trial has
        // no preset.
        if (definition->presets.contains(trialID))
            m_runGroup->SetValue(runID, id, definition->presets.value(trialID), false);
    }
}

void ZDataParameterManager::CopyTrialParameterValues(uint targetTrialNumber, uint sourceTrialNumber)
{
    if (!m_trialGroup)
        return;
    const QUuid target = GetTrialIDForTrialNumber(targetTrialNumber);
    const QUuid source = GetTrialIDForTrialNumber(sourceTrialNumber);
    QList<QUuid> userParameters;
    if (target.isNull() || source.isNull() || !m_trialGroup->GetUserParameterIDs(userParameters))
        return;
    for (const QUuid& id : std::as_const(userParameters)) {
        int attributes = 0;
        if (GetDataParameterAttributes(id, attributes) != 0 || (attributes & ParameterDefinition::ReadOnly) != 0)
            continue;
        // Fresh for each parameter, so a failed read can't pass on the previous parameter's value.
        QVariant value;
        GetDataParameterValue(value, source, id);
        m_trialGroup->SetValue(target, id, value, false);
    }
}

// True means the number found is a run of the same trial; false comes with a fallback, runNumber -
// 1, or 0 for run 1. It looks only at the end of the list, so runNumber must be the trial's last
// run or not be listed yet. With runs [2, 5], run 5 gives 2 and a new run 6 gives 5; with [5]
// alone, run 5 gives 4 and false.
bool ZDataParameterManager::GetPreviousRunInTrial(int runNumber, const QUuid& trialID, int& previousRunNumber) const
{
    if (runNumber == 1) {
        previousRunNumber = 0;
        return false;
    }
    const QVector<int> runs = GetRunNumbersForTrial(GetTrialNumber(trialID));
    if (runs.isEmpty()) {
        previousRunNumber = runNumber - 1;
        return false;
    }
    previousRunNumber = runs.last();
    if (previousRunNumber != runNumber)
        return true;
    if (runs.size() < 2) {
        previousRunNumber = runNumber - 1;
        return false;
    }
    previousRunNumber = runs.at(runs.size() - 2);
    return true;
}
