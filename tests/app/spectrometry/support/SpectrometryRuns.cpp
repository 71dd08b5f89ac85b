/*
 * Builds runs and their data directly in the parameter manager and the repository, without a
 * recording. A run is first given an id and a number, and from then on its parameters are
 * addressed by that number. Data sets are created on a column's measurement through a pair of
 * storages and then filled with points. Run data ties both sides together by using the run's
 * number and id for the data set.
 */
#include "app/spectrometry/support/SpectrometryRuns.h"

#include "app/spectrometry/controller/SpectrometerController.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <QtCore/QVector>

namespace SpectrometryTestSupport {

// The parameter manager is fetched once here, so the repository must exist before this object is
// made and must outlive its use.
SpectrometryRuns::SpectrometryRuns(SpectrometerController& controller)
    : m_controller(controller), m_parameters(ZData::IRepository::GetDataParameterManager())
{
}

unsigned SpectrometryRuns::AddRun(const QString& name)
{
    const QUuid id = QUuid::createUuid();
    // Numbers start at 1 and count only the runs made by this object.
    const unsigned number = ++m_lastRun;
    m_parameters->EnsureRun(id);
    // The number has to be written before the name, because the next call finds the run by that
    // number.
    m_parameters->SetRunParameterValue(id, RunNumberParameterID, QVariant(number), true, false);
    m_parameters->SetRunParameterValueByRunNumber(number, RunNameParameterID,
                                                  name.isEmpty() ? QStringLiteral("Run %1").arg(number) : name);
    EXPECT_EQ(m_parameters->GetRunNumber(id), number);
    return number;
}

QUuid SpectrometryRuns::RunId(unsigned run) const
{
    return m_parameters->GetRunIDForRunNumber(run);
}

void SpectrometryRuns::Write(unsigned run, Parameter parameter, const QVariant& value)
{
    // The enumerator is used as an index into the controller's list, so the enum must keep that
    // list's order. A failed assertion leaves only this function; AddRunOfKind still goes on and
    // returns its run.
    ASSERT_EQ(m_parameters->SetRunParameterValueByRunNumber(run, m_controller.GetRunParameterIds()[parameter], value),
              0)
        << parameter;
}

unsigned SpectrometryRuns::AddRunOfKind(int measType, int runType, const QString& name)
{
    const unsigned run = AddRun(name);
    Write(run, MeasType, measType);
    Write(run, RunType, runType);
    return run;
}

QUuid SpectrometryRuns::AddDataSet(const QUuid& column, int groupType, int number, const QUuid& id,
                                   const QString& name, int independentType, const std::vector<double>& independent,
                                   const std::vector<double>& values)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    auto* measurement = dynamic_cast<ZDataMeasurement*>(repository->GetSourceWithDataSets(column));
    // A column whose source is not a ZDataMeasurement gives null here, and the caller receives a
    // null id instead of a test failure.
    if (measurement == nullptr)
        return QUuid();
    IDataStorage* independentStorage = nullptr;
    IDataStorage* dependentStorage = nullptr;
    // Fills in both storage pointers, which the creation call below needs for the new data set.
    measurement->CreateStorages(independentType, 1, independentStorage, dependentStorage, 0.0, false);
    QUuid made;
    measurement->CreateDataSetWithStorages(made, groupType, number, id, name, independentType, false,
                                           independentStorage, dependentStorage, QString());
    ZDataSet* dataSet = made.isNull() ? nullptr : measurement->GetDataSetByID(made);
    if (dataSet == nullptr)
        return QUuid();
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    // Stops at the shorter list: three independent values with two dependent ones append two
    // points.
    for (std::size_t i = 0; i < independent.size() && i < values.size(); ++i) {
        xs.append(ZDataValue(independent[i]));
        ys.append(ZDataValue(values[i]));
    }
    dataSet->AppendPoints(xs, ys, true);
    return made;
}

QUuid SpectrometryRuns::AddRunData(const QUuid& column, unsigned run, int independentType,
                                   const std::vector<double>& independent, const std::vector<double>& values)
{
    QVariant name;
    // Reads the name back from the run, so the data set carries the same name, for example "Run 2"
    // for an unnamed second run.
    m_parameters->GetRunParameterDisplayText(name, run, RunNameParameterID);
    return AddDataSet(column, 1, static_cast<int>(run), RunId(run), name.toString(), independentType, independent,
                      values);
}

}  // namespace SpectrometryTestSupport
