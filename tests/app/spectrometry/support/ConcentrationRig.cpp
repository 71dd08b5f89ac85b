/*
 * Gives concentration tests a started module with a simulated spectrometer and a running
 * calculator, along with helpers that build recorded runs and read back what is calculated from
 * them. SetUp must finish first, because the run and column helpers go through the controller it
 * stores. MakeRun creates the data sets that WriteRunValues then fills, so a run has to be made
 * before values are written to it. Calculated columns fill while events are processed, which is
 * why SettledValues waits before it reads. The repository, calculator and experiment control are
 * shared instances, used here and by the module alike.
 */
#include "app/spectrometry/support/ConcentrationRig.h"

#include "app/spectrometry/controller/SpectrometerController.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/datasets/ZDataSet.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/FixedIdentifiers.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "support/EventLoop.h"

#include <cmath>

namespace SpectrometryTestSupport {

namespace {

// The callers check the result for null before using it.
ZData::IDataMeasurement* ColumnOf(const QUuid& euid)
{
    return ZData::IRepository::Instance()->GetSourceWithDataSets(euid);
}

}  // namespace

void ConcentrationRig::SetUp()
{
    SpectrometryRig::SetUp();
    ZCalcManager::Create();
    // The manager is a shared instance, so it is reset before the module starts and adds its own
    // calculations.
    ZCalcManager::Instance()->Reset();
    ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
    ASSERT_EQ(MemberText(Ask(R"("Function":1)"), "started"), "true");
    m_controller = m_viewModel.GetController();
    ASSERT_NE(m_controller, nullptr);
    // The helpers find their columns through the controller, so a start that made no absorbance
    // column stops the test here.
    ASSERT_FALSE(AbsorbanceColumn().isNull());
}

void ConcentrationRig::TearDown()
{
    // The view model's controller goes with the fixture's view model; the
    // calculator's threads stop before the libraries they read.
    ZCalcManager::Destroy();
    SpectrometryRig::TearDown();
}

JsonValue ConcentrationRig::Ask(const std::string& members)
{
    JsonValue params;
    EXPECT_EQ(ReadJson("{" + members + "}", params), JsonReadError::None) << members;
    JSONRPCResponse reply;
    // Stays as the reply when the view model does not answer the request.
    reply.result = true;
    m_viewModel.HandleRequest(params.AsObject(), reply);
    return reply.result;
}

std::string ConcentrationRig::AskText(const std::string& members)
{
    return JsonText(Ask(members));
}

int ConcentrationRig::MakeRun(const RunMarks& marks)
{
    // A run of the experiment control, with a data set in every spectrometer
    // column as a recording leaves it.
    const int run = ZExperimentControl::Instance()->CreateRun();
    ZData::IRepositoryRunControl* runs = ZData::IRepository::Instance()->GetRunControl();
    // WriteRunValues later looks up the data set with the same 1 and this run number, so the two
    // must stay in step.
    runs->StartManualSampling(1, static_cast<unsigned>(run), QStringLiteral("Run %1").arg(run), 2);
    // Sampling stops at once: the data sets now exist but hold no points until WriteRunValues adds
    // them.
    runs->StopManualSampling();
    SetRunParameter(run, 0, marks.measType);
    SetRunParameter(run, 1, marks.runType);
    SetRunParameter(run, 2, run);
    // 0 means that the run has no solution run, and the parameter is then left unset instead of
    // being stored as 0.
    if (marks.solutionRun != 0)
        SetRunParameter(run, 3, marks.solutionRun);
    ZData::IRepository::GetDataParameterManager()->SetRunParameterValueByRunNumber(
        static_cast<unsigned>(run), RunNameParameterID, QStringLiteral("Run %1").arg(run));
    return run;
}

// The parameter is a position in the controller's list of run parameter ids, not an id itself. The
// repository's result of 0 means that the value was stored.
void ConcentrationRig::SetRunParameter(int run, std::size_t parameter, const QVariant& value)
{
    ASSERT_EQ(ZData::IRepository::GetDataParameterManager()->SetRunParameterValueByRunNumber(
                  static_cast<unsigned>(run), m_controller->GetRunParameterIds()[parameter], value),
              0)
        << parameter;
}

void ConcentrationRig::WriteRunValues(int run, const std::vector<double>& rowValues, bool absorbance)
{
    ZData::IDataMeasurement* column = ColumnOf(absorbance ? AbsorbanceColumn() : IntensityColumn());
    ASSERT_NE(column, nullptr);
    ZData::IDataInfo* dataSet = column->FindDataSetByGroup(1, run);
    ASSERT_NE(dataSet, nullptr) << run;
    // A sensor column takes values only from its recording: written here as
    // the recording writes them.
    auto* values = dynamic_cast<ZDataSet*>(dataSet);
    ASSERT_NE(values, nullptr);
    // The row number serves as the independent value, so {0.5, 0.25} is written as the points (0,
    // 0.5) and (1, 0.25).
    for (std::size_t row = 0; row < rowValues.size(); ++row)
        ASSERT_EQ(values->WritePoint(static_cast<unsigned>(row), ZDataValue(static_cast<double>(row)),
                                     ZDataValue(rowValues[row]), true),
                  ZDataResultCode::NoError);
}

// Returns the rows present once the column has settled. That can be more than count, or fewer if
// the wait ends early, so callers should check the size. An unknown column gives an empty vector.
std::vector<double> ConcentrationRig::SettledValues(const QUuid& euid, std::size_t count)
{
    ZData::IDataMeasurement* column = ColumnOf(euid);
    std::vector<double> values;
    if (column == nullptr)
        return values;
    ZData::IDataRead* read = nullptr;
    TestSupport::ProcessEventsUntil([&] {
        // The current data set is looked up again on every pass, since it may not exist yet when
        // the wait begins.
        read = column->GetDataRead(column->GetCurrentDataSetID());
        return read != nullptr && read->GetSampleCount() >= count;
    });
    TestSupport::ProcessEventsFor(50);
    // Read afresh because the events processed in between may have changed the current data set.
    read = column->GetDataRead(column->GetCurrentDataSetID());
    for (unsigned row = 0; read != nullptr && row < read->GetSampleCount(); ++row) {
        ZDataValue value;
        read->GetDependentValue(row, value);
        // An absent value becomes NaN instead of being dropped, so that positions in the result
        // still match the rows.
        values.push_back(value.IsPresent() ? value.ToDouble() : std::nan(""));
    }
    return values;
}

// Gives an empty string both when the calculation has no row in the workbook scope and when its
// row has no expression.
QString ConcentrationRig::FormulaOf(const QUuid& calculation) const
{
    ZCalcScopeContainer* scope = ZCalcManager::Instance()->GetScopeContainer(ZCalcManager::ScopeWorkbook);
    const int row = scope->FindRowByEuid(calculation);
    ZCalcParserLib::ICalculationExpressionAccess* expression = row >= 0 ? scope->GetExpressionAccess(row) : nullptr;
    // The EUID references, so that the text names the columns and runs.
    return expression != nullptr ? expression->GetText(0x10) : QString();
}

QUuid ConcentrationRig::AbsorbanceColumn() const
{
    // The lookup's result is not checked: if it stores nothing, the id stays null, and SetUp tests
    // for that.
    QUuid id;
    m_controller->GetMeasurementSourceId(6, false, id);
    return id;
}

QUuid ConcentrationRig::IntensityColumn() const
{
    QUuid id;
    m_controller->GetMeasurementSourceId(5, false, id);
    return id;
}

QUuid ConcentrationRig::RunIdOf(int run) const
{
    return ZData::IRepository::GetDataParameterManager()->GetRunIDForRunNumber(static_cast<unsigned>(run));
}

// Gives JSON text, so a string member comes back with its quotes, and "<missing>" stands for an
// absent member or a reply that is no object.
std::string MemberText(const JsonValue& reply, const std::string& key)
{
    if (!reply.IsObject() || reply.AsObject().count(key) == 0)
        return "<missing>";
    return JsonText(reply.AsObject().at(key));
}

}  // namespace SpectrometryTestSupport
