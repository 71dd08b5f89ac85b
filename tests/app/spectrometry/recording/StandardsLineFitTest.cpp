// The line of a solution run fitted as the page fits it: the data library's
// straight-line fit of the standards' keyed-in concentrations and absorbances
// on a graph's pair of columns, sent to the module as a fitted line, or not
// sent when the fit failed, and the standards' concentrations the module
// computes through what it stored.
#include "app/spectrometry/support/ConcentrationRig.h"

#include "app/spectrometry/controller/SpectrometerController.h"
#include "core/events/ZDelegate.h"
#include "data/analysis/IDataCurveFitFunction.h"
#include "data/analysis/ZCurveFitFunctions.h"
#include "data/analysis/ZCurveFitParameter.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/kinds/IDataBundleCurveFit.h"
#include "data/datasets/IDataEdit.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "support/EventLoop.h"

#include <QtCore/QVector>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace SpectrometryTestSupport;

constexpr int kFitSucceeded = 0;
constexpr int kFitFailed = 10;

// The graph the page plots the standards on, as the holder of its bundles.
class StandardsGraph final : public ZData::IDataBundleOwner {
public:
    QString GetOwnerName() override { return QStringLiteral("StandardsGraph"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return false; }
};

// Whether the fit reported its end; reports may come from the fit's thread.
class FitEndWatcher final : public ZEventHandlerHost {
public:
    using Delegate = ZTwoArgDelegate<FitEndWatcher, FitEndWatcher, ZData::IDataBundleCurveFit&,
                                     ZData::ZCurveFitBundleProgressEventArgs&>;

    explicit FitEndWatcher(ZData::IDataBundleCurveFit& fit) : m_fit(fit)
    {
        fit.FitProgress.AddHandler(Delegate(this, &FitEndWatcher::OnProgress));
    }
    ~FitEndWatcher() override { m_fit.FitProgress.RemoveHandler(Delegate(this, &FitEndWatcher::OnProgress)); }
    void OnProgress(ZData::IDataBundleCurveFit&, ZData::ZCurveFitBundleProgressEventArgs&)
    {
        std::scoped_lock lock(m_mutex);
        m_reported = true;
    }
    bool Ended()
    {
        std::scoped_lock lock(m_mutex);
        return m_reported && !m_fit.IsFitRunning();
    }

private:
    ZData::IDataBundleCurveFit& m_fit;
    std::mutex m_mutex;
    bool m_reported = false;
};

struct FittedLine {
    int status = -1;
    double slope = 0;
    double intercept = 0;
};

class StandardsLineFitTest : public ConcentrationRig {
protected:
    // A table column whose rows the user typed in, one value a row.
    static ZDataToken KeyedInColumn(const QString& name, const std::vector<double>& values)
    {
        ZData::IRepository* repository = ZData::IRepository::Instance();
        const ZDataToken column = repository->CreateUserEnteredMeasurementWithNewId(name, 1, false);
        auto* measurement = repository->GetSourceWithDataSets(column.GetEUID());
        auto* userColumn = dynamic_cast<ZData::IUserEnteredDataMeasurement*>(measurement);
        EXPECT_NE(userColumn, nullptr) << name.toStdString();
        if (userColumn == nullptr)
            return ZDataToken();
        QUuid dataSet;
        userColumn->CreateDataSetForNumber(dataSet, name, 1);
        ZData::IDataEdit* edit = measurement->GetDataEdit(dataSet);
        EXPECT_NE(edit, nullptr) << name.toStdString();
        for (std::size_t row = 0; edit != nullptr && row < values.size(); ++row)
            EXPECT_EQ(edit->WritePoint(static_cast<unsigned>(row), ZDataValue(row + 1.0), ZDataValue(values[row])),
                      ZDataResultCode::NoError);
        return ZDataToken(column.GetEUID(), dataSet, column.GetDataSourceType(), -1);
    }

    // The straight line through the standards, absorbance against
    // concentration, fitted on a graph's pair of the two columns.
    FittedLine FitStandards(const std::vector<double>& concentrations, const std::vector<double>& absorbances)
    {
        ZData::IRepository* repository = ZData::IRepository::Instance();
        ZData::IDataBundle2D* pair = repository->CreateBundle2D(&m_graph);
        pair->SetInputSource(0, KeyedInColumn(QStringLiteral("Standard concentrations"), concentrations));
        pair->SetInputSource(1, KeyedInColumn(QStringLiteral("Standard absorbances"), absorbances));
        // The fit reads the rows the pair has aligned, which trail its
        // columns' committed points by a tick of its change timer.
        const int rows = static_cast<int>(concentrations.size());
        EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return pair->GetAlignedCount() >= rows; }));

        std::unique_ptr<ZData::IDataCurveFitFunction> line = CreateCurveFitFunction(ZCurveFitType::Polynomial);
        line->SetOrder(2);
        ZData::IDataBundleCurveFit* fit = repository->CreateBundleCurveFit(&m_graph);
        fit->SetSourceBundle(pair);
        fit->SetFitFunction(line.get());
        ZCurveFitParameter guess;
        guess.guess = true;
        fit->SetParameters(QVector<ZCurveFitParameter>(2, guess));
        FittedLine fitted;
        {
            FitEndWatcher watcher(*fit);
            fit->StartFit();
            EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] { return watcher.Ended(); }));
            fitted.status = fit->GetFitStatus();
            const QVector<ZCurveFitParameter> parameters = fit->GetParameters();
            EXPECT_EQ(parameters.size(), 2);
            if (parameters.size() == 2) {
                fitted.intercept = parameters[0].value;
                fitted.slope = parameters[1].value;
            }
        }
        repository->DeleteBundle(fit);
        repository->DeleteBundle(pair);
        return fitted;
    }

    // What the page sends for a fitted line: the fit's numbers as they are.
    JsonValue SendFittedLine(int solution, const FittedLine& line)
    {
        return Ask(R"("Function":49,"solutionRunNumber":)" + std::to_string(solution) +
                   R"(,"slope":)" + JsonText(JsonValue(line.slope)) + R"(,"intercept":)" +
                   JsonText(JsonValue(line.intercept)) + R"(,"fromFit":true)");
    }

    StandardsGraph m_graph;
};

TEST_F(StandardsLineFitTest, TheStandardsFitIsStoredOnlyWhenItSucceedsAndTheConcentrationsFollowIt)
{
    struct Case {
        const char* name;
        std::vector<double> concentrations;
        std::vector<double> absorbances;
        int status;
        // Of a succeeded fit; a failed one sends no line and the module
        // keeps its default 1, 0.
        double slope, intercept;
        std::string slopeString, interceptString;
        int source;
        // The formula of a standard run at 0.255 (%1 its absorbances) and
        // the concentration it reads.
        const char* formula;
        double concentration;
    };
    const Case cases[] = {
        // By hand: mean c 0.5, mean A 0.255, Sxx 0.2, Sxy 0.098.
        {"four standards", {0.2, 0.4, 0.6, 0.8}, {0.11, 0.20, 0.31, 0.40}, kFitSucceeded, 0.49, 0.01,
         "\"0.49\"", "\"0.01\"", 0, "(%1-0.01)/0.49", 0.5},
        {"one standard", {0.4}, {0.20}, kFitFailed, 1, 0, "\"1\"", "\"0\"", -1, "%1/1", 0.255},
        {"equal concentrations", {0.4, 0.4, 0.4}, {0.19, 0.20, 0.21}, kFitFailed, 1, 0, "\"1\"", "\"0\"", -1,
         "%1/1", 0.255},
        // A flat line: its slope, or the rounding left of it, divides as
        // 0.0001, never by zero.
        {"equal absorbances", {0.2, 0.4, 0.6}, {0.3, 0.3, 0.3}, kFitSucceeded, 0, 0.3, "\"0\"", "\"0.3\"", 0,
         "(%1-0.3)/0.0001", (0.255 - 0.3) / 0.0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FittedLine fitted = FitStandards(c.concentrations, c.absorbances);
        ASSERT_EQ(fitted.status, c.status);
        const int solution = MakeRun({1, 2, 0});
        const std::string s = std::to_string(solution);
        if (fitted.status == kFitSucceeded) {
            EXPECT_NEAR(fitted.slope, c.slope, 1e-12);
            EXPECT_NEAR(fitted.intercept, c.intercept, 1e-12);
            EXPECT_EQ(MemberText(SendFittedLine(solution, fitted), "success"), "true");
        }

        const JsonValue stored = Ask(R"("Function":48,"solutionRunNumber":)" + s);
        EXPECT_EQ(MemberText(stored, "success"), "true");
        EXPECT_EQ(MemberText(stored, "slopeString"), c.slopeString);
        EXPECT_EQ(MemberText(stored, "interceptString"), c.interceptString);
        EXPECT_EQ(MemberText(stored, "slopeIntSource"), std::to_string(c.source));
        ASSERT_TRUE(stored.IsObject());
        EXPECT_NEAR(stored.AsObject().at("slope").AsNumber(), c.slope, 1e-12);
        EXPECT_NEAR(stored.AsObject().at("intercept").AsNumber(), c.intercept, 1e-12);

        const int standard = MakeRun({6, 0, solution});
        WriteRunValues(standard, {0.255});
        const QUuid calculation = m_controller->CreateConcentrationCalculation(solution, standard);
        ASSERT_FALSE(calculation.isNull());
        const QString absorbances = QStringLiteral("[Absorbance, Run %1]").arg(standard);
        const QString formula = QStringLiteral("ConcCalcForSoln%1Run%2=").arg(solution).arg(standard) +
                                QString::fromLatin1(c.formula).arg(absorbances);
        EXPECT_EQ(FormulaOf(calculation).toStdString(), formula.toStdString());
        const std::vector<double> values = SettledValues(calculation, 1);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_NEAR(values[0], c.concentration, 1e-9);
        const ZData::IDataSource* column = ZData::IRepository::Instance()->GetDataSource(calculation);
        EXPECT_EQ(column->GetNumberFormatter().GetText(values[0]).toStdString(),
                  QString::number(c.concentration, 'f', 3).toStdString());
    }
}

}  // namespace
