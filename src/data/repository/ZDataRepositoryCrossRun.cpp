/*
 * Gives a source a pair of calculated columns, the mean and the standard deviation over chosen
 * runs, and passes changes of the run list on to both. The columns are made and read through
 * m_crossRunColumns; while that is null, the lookups find nothing and the updates have no effect.
 * Both update methods make the pair when it is missing and then work on what CrossRunColumnsOf
 * returns.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/repository/ICrossRunColumns.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QDebug>

namespace {

// The name the pair of a source gets when a caller first asks for it.
const QString PairName = QStringLiteral("CrossRun");
// Added to the name of the mean column, so the default pair is called CrossRun and CrossRunSD.
const QString DeviationSuffix = QStringLiteral("SD");

}  // namespace

bool ZDataRepository::HasCrossRunMeasurement(const QUuid& sourceId) const
{
    if (sourceId.isNull() || m_crossRunColumns == nullptr)
        return false;
    // Deleted columns count here, whereas CrossRunColumnsOf passes over them. Once a pair is
    // deleted but still listed, an update therefore neither makes a second pair nor changes the
    // first.
    for (const ZDataSource* source : m_dataSources)
        if (source->GetDataSourceType() == ZDataSourceType::CrossRunCalculation &&
            m_crossRunColumns->GetSourceEuid(source) == sourceId)
            return true;
    return false;
}

void ZDataRepository::CreateCrossRunMeasurements(const QUuid& sourceId, const QString& name)
{
    if (m_crossRunColumns == nullptr || GetSourceWithDataSets(sourceId) == nullptr)
        return;
    ZExperimentUIDManager& ids = ZExperimentUIDManager::Instance();
    RegisterNewMeasurement(name, m_crossRunColumns->MakeCrossRunColumn(ids.CreateUID(), sourceId,
                                                                       ICrossRunColumns::MeanKind));
    RegisterNewMeasurement(name + DeviationSuffix,
                           m_crossRunColumns->MakeCrossRunColumn(ids.CreateUID(), sourceId,
                                                                 ICrossRunColumns::StandardDeviationKind));
}

QList<ZDataSource*> ZDataRepository::CrossRunColumnsOf(const QUuid& sourceId) const
{
    QList<ZDataSource*> pair;
    if (m_crossRunColumns == nullptr)
        return pair;
    // Going by kind first puts the mean before the deviation, whatever their order in the
    // registry. The break ends only the inner loop, so the result has at most one column of each
    // kind.
    for (int kind : {ICrossRunColumns::MeanKind, ICrossRunColumns::StandardDeviationKind}) {
        for (ZDataSource* source : m_dataSources) {
            if (!source->IsDeleted() && source->GetDataSourceType() == ZDataSourceType::CrossRunCalculation &&
                m_crossRunColumns->GetKind(source) == kind && m_crossRunColumns->GetSourceEuid(source) == sourceId) {
                pair.append(source);
                break;
            }
        }
    }
    return pair;
}

void ZDataRepository::UpdateCrossRunDataSource(const QUuid& sourceId, const QVector<int>& runNumbers)
{
    qDebug().noquote() << QStringLiteral("ZDataRepository::UpdateCrossRunDataSource");
    if (sourceId.isNull())
        return;
    if (!HasCrossRunMeasurement(sourceId))
        CreateCrossRunMeasurements(sourceId, PairName);
    // With m_crossRunColumns null the list is empty, so the pointer is not used in the loop.
    for (ZDataSource* column : CrossRunColumnsOf(sourceId))
        m_crossRunColumns->SetRunGroups(column, runNumbers);
}

void ZDataRepository::UpdateCrossRunSourceForRun(const QUuid& sourceId, int runNumber, bool include)
{
    if (sourceId.isNull())
        return;
    if (!HasCrossRunMeasurement(sourceId))
        CreateCrossRunMeasurements(sourceId, PairName);
    for (ZDataSource* column : CrossRunColumnsOf(sourceId)) {
        m_crossRunColumns->SetRunGroupIncluded(column, runNumber, include);
        // Setting the changed list again gives the column a new expression,
        // so that mean and deviation follow the change.
        m_crossRunColumns->SetRunGroups(column, m_crossRunColumns->GetRunGroups(column));
    }
}
