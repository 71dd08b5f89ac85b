#include "data/repository/ZDataRepository.h"

#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QDebug>
#include <QtCore/QVariant>

void ZDataRepository::UpdateCrossRunDataSource(const QUuid& sourceId, const QVector<int>& runNumbers)
{
    qDebug() << "ZDataRepository::UpdateCrossRunDataSource" << sourceId << runNumbers;
}

void ZDataRepository::UpdateCrossRunSourceForRun(const QUuid& sourceId, int runNumber, bool include)
{
    qDebug() << "ZDataRepository::UpdateCrossRunSourceForRun" << sourceId << runNumber << include;
}

void ZDataRepository::RegisterRun(const QUuid& runId, unsigned runNumber, const QString& name)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr || runId.isNull())
        return;
    // Another run keeps its number: taking it over would delete that run's
    // parameters for good.
    if (manager->RunNumberExists(runNumber) && manager->GetRunIDForRunNumber(runNumber) != runId) {
        qWarning() << "ZDataRepository::RegisterRun: run number" << runNumber << "belongs to another run";
        return;
    }
    const QString runName = name.isEmpty() ? QStringLiteral("!Run %1!").arg(runNumber) : name;
    manager->EnsureRun(runId);
    manager->SetRunParameterValue(runId, RunNumberParameterID, QVariant(runNumber), true, false);
    manager->SetRunParameterValue(runId, RunNameParameterID, QVariant(runName), true, false);
    manager->SetRunParameterValue(runId, ModeParameterID, QVariant(1), true, false);
}

unsigned ZDataRepository::GetCurrentTrialNumber() const
{
    const ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr || m_currentTrialId.isNull())
        return 0;
    return manager->GetTrialNumber(m_currentTrialId);
}
