/*
 * Builds calculated columns and gives access to cross-run columns through a small interface. The
 * factories name a new column and return it without adding it to the source index themselves.
 * Calculation and data-parameter columns also pass through JoinReplay, while immediate
 * calculations and model ranges do not. MakeComputedSource picks between the factories by source
 * type.
 */
#include "data/repository/ZDataRepository.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZCrossRunMeasurement.h"
#include "data/calculated/ZDataParameterCalculationMeasurement.h"
#include "data/calculated/ZModelRangeMeasurement.h"
#include "data/measurements/single/ZImmediateCalculation.h"
#include "data/repository/CrossRunColumnKind.h"
#include "data/repository/ICrossRunColumns.h"
#include "data/values/DataSourceTypes.h"

// ---- Calculated columns ----

ZData::IDataMeasurement* ZDataRepository::CreateCalculationMeasurementWithId(const QString& name, const QUuid& id)
{
    auto* column = new ZCalculationMeasurement(id);
    column->SetLongName(name);
    JoinReplay(column);
    return column;
}

ZData::IDataMeasurement* ZDataRepository::CreateCalculationMeasurement(const QString& name)
{
    return CreateCalculationMeasurementWithId(name, ZExperimentUIDManager::Instance().CreateUID());
}

ZData::IDataSource* ZDataRepository::CreateImmediateCalculationWithId(const QString& name, const QUuid& id)
{
    auto* calculation = new ZImmediateCalculation(id);
    calculation->SetLongName(name);
    return calculation->GetDataSourceInterface();
}

ZData::IDataSource* ZDataRepository::CreateImmediateCalculation(const QString& name)
{
    return CreateImmediateCalculationWithId(name, ZExperimentUIDManager::Instance().CreateUID());
}

// A null id asks for a fresh one, while a given id is kept as it is. Types other than a plain
// calculation or a data-parameter calculation give null, so callers must check the result.
ZData::IDataMeasurement* ZDataRepository::CreateCalculationMeasurementOfType(const QString& name, int type,
                                                                           const QUuid& id)
{
    const QUuid euid = id.isNull() ? ZExperimentUIDManager::Instance().CreateUID() : id;
    ZDataMeasurement* column = nullptr;
    if (type == ZDataSourceType::Calculation)
        column = new ZCalculationMeasurement(euid);
    else if (IsDataParameterCalculationType(static_cast<quint32>(type)))
        column = new ZDataParameterCalculationMeasurement(euid, type);
    else
        return nullptr;
    column->SetLongName(name);
    JoinReplay(column);
    return dynamic_cast<ZData::IDataMeasurement*>(column->GetDataSourceInterface());
}

ZData::IDataMeasurement* ZDataRepository::CreateModelRangeMeasurement(const QString& name, double begin, double end,
                                                                     int steps)
{
    auto* column = new ZModelRangeMeasurement(ZExperimentUIDManager::Instance().CreateUID());
    column->SetLongName(name);
    // With zero or negative steps the range stays as constructed. The test also guards the cast:
    // -1 as a 32-bit unsigned would become 4294967295 steps.
    if (steps > 0)
        column->SetRangeByCount(begin, end, static_cast<unsigned>(steps));
    return column;
}

// Works on the current repository instance and returns null when there is none. Zero steps for a
// model range make the factory skip setting a range; any other type gets a new id through the null
// QUuid.
ZData::IDataSource* ZDataRepository::MakeComputedSource(int sourceType, const QString& name)
{
    ZDataRepository* repository = Instance();
    if (repository == nullptr)
        return nullptr;
    // The formula brings the range when it is attached.
    if (sourceType == ZDataSourceType::ModelRange)
        return repository->CreateModelRangeMeasurement(name, 0.0, 0.0, 0);
    return repository->CreateCalculationMeasurementOfType(name, sourceType, QUuid());
}

// Attaches the replay timer only in data mode 4 with a current run; otherwise the column is left
// as it is. The mode is read at the moment of the call, so a later change does not reach the
// column from here.
void ZDataRepository::JoinReplay(ZDataMeasurement* column)
{
    if (m_dataMode == 4 && !m_currentRunId.isNull())
        column->AttachReplayTimer(m_currentRunId, GetReplayControl());
}

// ---- Cross-run columns ----

namespace {

// Holds no state of its own: each call works on the column passed in. A null column or one of
// another class is accepted, as the cast then yields null: getters answer with a null id, 0 or an
// empty list, and setters do nothing.
class CrossRunKind final : public ICrossRunColumns {
public:
    // Only constructs the column; registering it is left to the caller.
    ZDataSource* MakeCrossRunColumn(const QUuid& euid, const QUuid& sourceId, int kind) override
    {
        return new ZCrossRunMeasurement(euid, sourceId, kind);
    }

    QUuid GetSourceEuid(const ZDataSource* column) const override
    {
        const ZCrossRunMeasurement* crossRun = Of(column);
        return crossRun != nullptr ? crossRun->GetSourceId() : QUuid();
    }

    int GetKind(const ZDataSource* column) const override
    {
        const ZCrossRunMeasurement* crossRun = Of(column);
        return crossRun != nullptr ? crossRun->GetDataGroup() : 0;
    }

    QVector<int> GetRunGroups(const ZDataSource* column) const override
    {
        const ZCrossRunMeasurement* crossRun = Of(column);
        return crossRun != nullptr ? crossRun->GetRunGroups() : QVector<int>();
    }

    void SetRunGroups(ZDataSource* column, const QVector<int>& runNumbers) override
    {
        if (auto* crossRun = Of(column))
            crossRun->SetRunGroups(runNumbers);
    }

    void SetRunGroupIncluded(ZDataSource* column, int runNumber, bool include) override
    {
        if (auto* crossRun = Of(column))
            crossRun->SetRunGroupIncluded(runNumber, include);
    }

private:
    static ZCrossRunMeasurement* Of(ZDataSource* column) { return dynamic_cast<ZCrossRunMeasurement*>(column); }
    static const ZCrossRunMeasurement* Of(const ZDataSource* column)
    {
        return dynamic_cast<const ZCrossRunMeasurement*>(column);
    }
};

}  // namespace

ICrossRunColumns& CrossRunColumnKind()
{
    // Built on the first call and kept until the program exits, so the returned reference can be
    // held and every caller shares the same object.
    static CrossRunKind kind;
    return kind;
}
