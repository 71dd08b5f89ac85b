/*
 * Keeps run parameter values in memory, keyed by run number, and raises ZRunParameterValueChanged
 * whenever one is set. Readers get the stored variant back with 0, or kUnknownRun when no such run
 * was added.
 */
#include "data/parameters/FakeParameterManager.h"

namespace TestSupport {

namespace {
constexpr int kRunGroup = 1;
constexpr int kUnknownRun = 5;
}  // namespace

QUuid FakeParameterManager::AddRun(unsigned runNumber)
{
    // The subscript creates a missing run. Adding a number twice keeps its values but gives the
    // run a new id, so the earlier id no longer finds it.
    Run& run = m_runs[runNumber];
    run.id = QUuid::createUuid();
    return run.id;
}

int FakeParameterManager::SetRunParameterValueByRunNumber(unsigned runNumber, const QUuid& parameterID,
                                                          const QVariant& value)
{
    auto run = m_runs.find(runNumber);
    if (run == m_runs.end())
        return kUnknownRun;
    // Built before the store changes, because it carries the old value; raised after, so a handler
    // that reads back sees the new one.
    ZData::ZDataParameterValueChangedEventArgs changed(kRunGroup, parameterID, run->id, run->values.value(parameterID),
                                                       value);
    changed.rowNumber = static_cast<int>(runNumber);
    run->values[parameterID] = value;
    ZRunParameterValueChanged.Raise(*this, changed);
    return 0;
}

int FakeParameterManager::GetRunParameterDisplayText(QVariant& value, unsigned runNumber, const QUuid& parameterID)
{
    auto run = m_runs.constFind(runNumber);
    if (run == m_runs.constEnd())
        return kUnknownRun;
    // A parameter never set for this run yields an invalid QVariant, still with result 0.
    value = run->values.value(parameterID);
    return 0;
}

bool FakeParameterManager::RunNumberExists(unsigned runNumber) const
{
    return m_runs.contains(runNumber);
}

int FakeParameterManager::GetRunParameterValue(QVariant& value, const QUuid& runID, const QUuid& parameterID) const
{
    // Runs are keyed by number, so finding one by id takes a linear search.
    for (const Run& run : m_runs) {
        if (run.id == runID) {
            value = run.values.value(parameterID);
            return 0;
        }
    }
    return kUnknownRun;
}

}  // namespace TestSupport
