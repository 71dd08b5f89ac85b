// The controller's concentration analysis over the real repository,
// parameter manager, experiment control and calculator with its threads: the
// line of a solution run, the calculated concentration column of each of
// its standard runs and their values, the rewrite when the line changes, the
// removal of deleted runs and the graph limits of a solution run.
#include "app/spectrometry/support/ConcentrationRig.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/controller/SpectrometryRunParameter.h"
#include "core/support/ColorValue.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <cmath>
#include <limits>

namespace {

using namespace SpectrometryTestSupport;

// The first two values are measurement types a solution run is made with, the next three say which
// kind of run it is. Standard and concentration runs do not use the two types here; they are made
// with the literal types 6 and 8.
constexpr int kAbsorbanceSpectrum = 1;
constexpr int kIntensitySpectrum = 3;
constexpr int kSolutionRun = 2;
constexpr int kStandardRun = 0;
constexpr int kConcentrationRun = 3;

// Looks the source up afresh on every call, so a test can ask again after a removal and get null.
// A pointer obtained before a removal must not be used for that check.
ZData::IDataSource* SourceOf(const QUuid& euid)
{
    return ZData::IRepository::Instance()->GetDataSource(euid);
}

class SpectrometerConcentrationTest : public ConcentrationRig {
protected:
    // The third value passed to MakeRun is the solution run the new run belongs to. A solution run
    // belongs to none, hence the 0.
    int MakeSolutionRun(int measType = kAbsorbanceSpectrum) { return MakeRun({measType, kSolutionRun, 0}); }
    // The flag picks the measurement type, 6 or 8, and also the column the values are written to,
    // so the two cannot disagree. The values are in place when the number is returned, which lets
    // a calculation be created right after.
    int MakeStandardRun(int solutionRun, const std::vector<double>& values, bool absorbance = true)
    {
        const int run = MakeRun({absorbance ? 6 : 8, kStandardRun, solutionRun});
        WriteRunValues(run, values, absorbance);
        return run;
    }
    // The reference the calculator reads for one column's data in one run.
    QString Reference(const QUuid& column, int run) const
    {
        // The layout is a bracket, 0x1A, the column id, 0x1D, the run id, 0x1A and the closing
        // bracket. The control characters are part of the text the formulas are compared with, so
        // a change to them breaks each expected formula built from this helper.
        return QStringLiteral("[") + QChar(0x1A) + column.toString() + QChar(0x1D) + RunIdOf(run).toString() +
               QChar(0x1A) + QStringLiteral("]");
    }
    // The size is asserted first so the loop cannot read past a shorter result. ASSERT_EQ leaves
    // only this helper, so the calling test goes on after a mismatch. The tolerance is there
    // because the values are results of floating-point division.
    static void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t row = 0; row < expected.size(); ++row)
            EXPECT_NEAR(actual[row], expected[row], 1e-9) << row;
    }
};

TEST_F(SpectrometerConcentrationTest, ALineIsStoredOnceAndTheSameLineKeepsItsSource)
{
    double slope = 0;
    double intercept = 0;
    int source = 0;
    // Run 3 was neither made nor given a line, so there is nothing to report and the call returns
    // false.
    EXPECT_FALSE(m_controller->GetSolutionRunInfo(3, slope, intercept, source));
    // A calculation made before any line gives the solution the default one.
    const int solution = MakeSolutionRun();
    const int standard = MakeStandardRun(solution, {0.5});
    ASSERT_FALSE(m_controller->CreateConcentrationCalculation(solution, standard).isNull());
    ASSERT_TRUE(m_controller->GetSolutionRunInfo(solution, slope, intercept, source));
    EXPECT_EQ(slope, 1.0);
    EXPECT_EQ(intercept, 0.0);
    // The source -1 sets the default line apart from lines set explicitly, which carry 0 or 1 in
    // these tests.
    EXPECT_EQ(source, -1);

    struct Step {
        double slope, intercept;
        int source;
        double expectedSlope, expectedIntercept;
        int expectedSource;
    };
    // The rows build on each other: each one starts from the line the row before it left, so their
    // order matters. The second row shows that a new source alone is ignored, the third changes
    // only the intercept and the fourth only the slope, and in both of these the new source is
    // taken along.
    const Step steps[] = {
        {0.5, 0.05, 0, 0.5, 0.05, 0},
        // The same line from another source changes nothing.
        {0.5, 0.05, 1, 0.5, 0.05, 0},
        {0.5, 0.06, 1, 0.5, 0.06, 1},
        {0.4, 0.06, 0, 0.4, 0.06, 0},
    };
    for (const Step& step : steps) {
        m_controller->SetSolutionRunInfo(solution, step.slope, step.intercept, step.source);
        ASSERT_TRUE(m_controller->GetSolutionRunInfo(solution, slope, intercept, source));
        // Exact comparison is right here because the doubles are stored and handed back without
        // any arithmetic.
        EXPECT_EQ(slope, step.expectedSlope) << step.slope << " " << step.intercept;
        EXPECT_EQ(intercept, step.expectedIntercept) << step.slope << " " << step.intercept;
        EXPECT_EQ(source, step.expectedSource) << step.slope << " " << step.intercept;
    }
    // A new solution run's line starts without entries.
    m_controller->SetSolutionRunInfo(9, 2.0, 0.0, 1);
    // No run 9 was made, so a line can be set for a bare number. The lookup with at() throws when
    // the key is missing, so this also checks that the line was recorded.
    EXPECT_TRUE(m_controller->GetSolutionRunInfos().at(9).entries.empty());
}

TEST_F(SpectrometerConcentrationTest, TheFormulaDividesTheRunsReferenceLessTheInterceptByTheSlope)
{
    // The run is needed only because its id appears in the reference. Slope and intercept are
    // passed as arguments below, so no line has to be set for the solution.
    const int run = MakeStandardRun(MakeSolutionRun(), {0.1});
    const QString absorbance = Reference(AbsorbanceColumn(), run);
    const QString intensity = Reference(IntensityColumn(), run);
    struct Case {
        double slope, intercept;
        bool absorbance;
        QString expected;
    };
    // An intercept of 0 drops the subtraction and the parentheses, while a negative one keeps its
    // sign after the minus. The slope is written with at most twelve decimals and no trailing
    // zeros: 1.0 becomes 1 and a third becomes 0.333333333333. The limit for the replacement
    // divisor lies in that rounding: 4e-13 rounds to 0 and gives 0.0001, but 6e-13 rounds up to
    // 0.000000000001 and is kept.
    const Case cases[] = {
        {0.49, 0.01, true, "(" + absorbance + " - 0.01) / 0.49"},
        {1.0, 0.0, true, absorbance + " / 1"},
        {2.5, 0.0, false, intensity + " / 2.5"},
        {1.0 / 3.0, -0.05, true, "(" + absorbance + " - -0.05) / 0.333333333333"},
        // A slope of 0, or one whose twelve decimals read 0, divides by
        // 0.0001 instead of by zero.
        {0.0, 0.2, true, "(" + absorbance + " - 0.2) / 0.0001"},
        {4e-13, 0.0, true, absorbance + " / 0.0001"},
        {-4e-13, 0.0, true, absorbance + " / 0.0001"},
        {6e-13, 0.0, true, absorbance + " / 0.000000000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_controller->BuildConcentrationFormula(c.slope, c.intercept, run, c.absorbance), c.expected)
            << c.slope << " " << c.intercept;
}

TEST_F(SpectrometerConcentrationTest, AStandardRunGetsAConcentrationColumnComputedThroughTheLine)
{
    const int solution = MakeSolutionRun();
    // The line is set before the calculation is created; otherwise the solution would get the
    // default slope 1 and intercept 0, and the column would repeat the absorbances.
    m_controller->SetSolutionRunInfo(solution, 0.5, 0.05, 0);
    const int standard = MakeStandardRun(solution, {0.15, 0.30, 0.55});
    const QUuid calculation = m_controller->CreateConcentrationCalculation(solution, standard);
    ASSERT_FALSE(calculation.isNull());

    ZData::IDataSource* column = SourceOf(calculation);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetLongName(), QStringLiteral("ConcCalcForSoln%1Run%2").arg(solution).arg(standard));
    EXPECT_EQ(column->GetShortName(), QStringLiteral("Concentration"));
    EXPECT_EQ(column->GetNumberFormatter().GetFixedDecimals(), 3);
    EXPECT_EQ(column->GetUnitName(), m_controller->GetConcentrationUnitText(true));
    // With slope 0.5 and intercept 0.05 the three absorbances 0.15, 0.30 and 0.55 become 0.2, 0.5
    // and 1.0. The calculator works on threads, so the values are read through SettledValues with
    // the expected row count and not straight from the column.
    ExpectValues(SettledValues(calculation, 3), {(0.15 - 0.05) / 0.5, (0.30 - 0.05) / 0.5, (0.55 - 0.05) / 0.5});

    // The solution's entries map a standard run's number to the id of its calculated column. Later
    // rewrites and removals are checked against this same map.
    EXPECT_EQ(m_controller->GetSolutionRunInfos().at(solution).entries,
              (std::map<unsigned, QUuid>{{static_cast<unsigned>(standard), calculation}}));
    // The calculated column is a source of its own, so its data set needs the run number in its
    // name to show which run it was computed from.
    ZData::IDataMeasurement* measurement = ZData::IRepository::Instance()->GetSourceWithDataSets(calculation);
    EXPECT_EQ(measurement->GetDataSet(measurement->GetCurrentDataSetID())->GetName(),
              QStringLiteral("Run %1").arg(standard));
    // One creation must announce itself exactly once, with the controller's own listener id as the
    // sender. The body carries the id of the new column and the number of the standard run, not
    // that of the solution.
    const auto added = Events("SpectrometerConcCalcAdded");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].sender, HandlerParams::EuidText(m_controller->GetListenerId()));
    EXPECT_EQ(JsonText(added[0].body), JsonText(JsonObject{{"concMeasID", HandlerParams::EuidText(calculation)},
                                                           {"runNumber", standard}}));

    // The reverse lookups go from a calculated column back to its run number and run id, and from
    // a standard run to the solution that owns it.
    unsigned foundRun = 0;
    QUuid foundRunId;
    ASSERT_TRUE(m_controller->FindConcentrationCalcRun(calculation, foundRun, foundRunId));
    EXPECT_EQ(foundRun, static_cast<unsigned>(standard));
    EXPECT_EQ(foundRunId, RunIdOf(standard));
    unsigned owner = 0;
    ASSERT_TRUE(m_controller->FindSolutionRunOfRun(standard, owner));
    EXPECT_EQ(owner, static_cast<unsigned>(solution));
    // A number 50 above the standard run belongs to no run made here, so the search has to report
    // failure instead of some default owner.
    EXPECT_FALSE(m_controller->FindSolutionRunOfRun(standard + 50, owner));
}

TEST_F(SpectrometerConcentrationTest, AFluorescenceSolutionReadsTheIntensityAndUnreadableNumbersAreNegated)
{
    // The solution's measurement type decides which column the formula reads. The standard run is
    // therefore made with the flag off, so that its values are in the intensity column.
    const int solution = MakeSolutionRun(kIntensitySpectrum);
    const int standard = MakeStandardRun(solution, {3.0, 5.0}, false);
    // The parameter now holds text that is no number. The column name then carries the solution's
    // number with a minus sign: solution 5 with run 6 would give ConcCalcForSoln-5Run6. The
    // calculation itself is still made.
    SetRunParameter(solution, Spectrometry::SpecRunNum, QStringLiteral("none"));
    m_controller->SetSolutionRunInfo(solution, 2.0, 1.0, 1);
    const QUuid calculation = m_controller->CreateConcentrationCalculation(solution, standard);
    ASSERT_FALSE(calculation.isNull());
    EXPECT_EQ(SourceOf(calculation)->GetLongName(),
              QStringLiteral("ConcCalcForSoln-%1Run%2").arg(solution).arg(standard));
    // The line has slope 2 and intercept 1, so 3 gives (3 - 1) / 2 = 1 and 5 gives (5 - 1) / 2 =
    // 2.
    ExpectValues(SettledValues(calculation, 2), {1.0, 2.0});
}

TEST_F(SpectrometerConcentrationTest, ANewLineRewritesEveryFormulaInPlaceInRunOrder)
{
    const int solution = MakeSolutionRun();
    m_controller->SetSolutionRunInfo(solution, 1.0, 0.0, 1);
    const int first = MakeStandardRun(solution, {0.2, 0.4});
    const int second = MakeStandardRun(solution, {0.6});
    // Made in the other order: the rewrite still goes by run.
    const QUuid secondCalculation = m_controller->CreateConcentrationCalculation(solution, second);
    const QUuid firstCalculation = m_controller->CreateConcentrationCalculation(solution, first);
    // The first result is awaited under the old line, so that what is read later can be told apart
    // from a calculation that had not finished yet.
    ExpectValues(SettledValues(firstCalculation, 2), {0.2, 0.4});

    m_controller->SetSolutionRunInfo(solution, 0.5, 0.1, 0);
    // Both runs keep the ids they had before the change. A rewrite that removed and recreated the
    // columns would yield new ids and break whatever refers to the old ones.
    EXPECT_EQ(m_controller->GetSolutionRunInfos().at(solution).entries,
              (std::map<unsigned, QUuid>{{static_cast<unsigned>(first), firstCalculation},
                                         {static_cast<unsigned>(second), secondCalculation}}));
    EXPECT_NE(SourceOf(firstCalculation), nullptr);
    EXPECT_NE(SourceOf(secondCalculation), nullptr);
    // The rewrite does not change the number of rows, so a row count cannot tell new values from
    // old ones. Events are processed for a while first to let the recalculation arrive.
    TestSupport::ProcessEventsFor(100);
    // The value 0.2 happens to map to 0.2 under both lines, so it proves nothing about the
    // rewrite. The second row does: 0.4 was 0.4 and becomes 0.6. In the other run 0.6 becomes 1.0.
    ExpectValues(SettledValues(firstCalculation, 2), {(0.2 - 0.1) / 0.5, (0.4 - 0.1) / 0.5});
    ExpectValues(SettledValues(secondCalculation, 1), {(0.6 - 0.1) / 0.5});
    EXPECT_TRUE(FormulaOf(firstCalculation).contains(QStringLiteral("0.5")));

    std::vector<int> runs;
    QList<QUuid> calculations;
    // The two lists run in parallel: the calculation at an index belongs to the run at the same
    // index. Both are in ascending run order, although the calculations were created the other way
    // round.
    ASSERT_TRUE(m_controller->GetSolutionRunEntries(solution, runs, calculations));
    EXPECT_EQ(runs, (std::vector<int>{first, second}));
    EXPECT_EQ(calculations, (QList<QUuid>{firstCalculation, secondCalculation}));
    QList<QUuid> runIds;
    ASSERT_TRUE(m_controller->GetSolutionRunRunIds(solution, runs, runIds));
    EXPECT_EQ(runIds, (QList<QUuid>{RunIdOf(first), RunIdOf(second)}));
}

TEST_F(SpectrometerConcentrationTest, ARewriteTheCalculatorRefusesIsLoggedAndLeavesTheFormula)
{
    const int solution = MakeSolutionRun();
    m_controller->SetSolutionRunInfo(solution, 1.0, 0.0, 1);
    const int standard = MakeStandardRun(solution, {0.3});
    const QUuid calculation = m_controller->CreateConcentrationCalculation(solution, standard);
    ExpectValues(SettledValues(calculation, 1), {0.3});
    // A name that is no formula's target makes the rewrite unparsable.
    SourceOf(calculation)->SetLongName(QStringLiteral("c=d"));
    // Read after the renaming, so that the comparison below shows only what the refused rewrite
    // did to the formula.
    const QString before = FormulaOf(calculation);
    ASSERT_FALSE(before.isEmpty());
    // The capture has to exist before the line is changed, because the message is logged during
    // that call.
    TestSupport::LogCapture log;
    m_controller->SetSolutionRunInfo(solution, 0.5, 0.0, 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("SpectrometerController::UpdateConcentrationCalculations: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("run %1").arg(standard)));
    EXPECT_EQ(FormulaOf(calculation), before);
    // Had the new slope of 0.5 been applied, the value would be 0.6. The solution has its new
    // line, but this column still shows the result of the old one.
    ExpectValues(SettledValues(calculation, 1), {0.3});
}

TEST_F(SpectrometerConcentrationTest, TheListsOfASolutionAnswerByWhatItHolds)
{
    // The lists are filled beforehand with recognisable content, so that a call which clears or
    // overwrites them shows up.
    std::vector<int> runs{7};
    QList<QUuid> ids{QUuid::createUuid()};
    const QList<QUuid> kept = ids;
    // No line at all.
    EXPECT_FALSE(m_controller->GetSolutionRunEntries(4, runs, ids));
    EXPECT_FALSE(m_controller->GetSolutionRunRunIds(4, runs, ids));
    // A line without runs: the entries are empty and the caller's lists stay.
    m_controller->SetSolutionRunInfo(4, 1.0, 0.0, 1);
    EXPECT_TRUE(m_controller->GetSolutionRunEntries(4, runs, ids));
    EXPECT_EQ(runs, std::vector<int>{7});
    EXPECT_EQ(ids, kept);
    // The two calls differ for a line without runs: the entries are answered with success, the run
    // ids with failure. A caller cannot treat the results as interchangeable.
    EXPECT_FALSE(m_controller->GetSolutionRunRunIds(4, runs, ids));
    ZDataToken token;
    // Solution 4 has a line but no entry for run 7, so there is no token to hand out.
    EXPECT_FALSE(m_controller->GetConcentrationCalcToken(4, 7, token));
}

TEST_F(SpectrometerConcentrationTest, ADeletedSolutionRunIsKeptUntilItsDeletionIsFinalThenEverythingOfItGoes)
{
    ZExperimentControl& control = *ZExperimentControl::Instance();
    const int solution = MakeSolutionRun();
    const int concentration = MakeRun({6, kConcentrationRun, solution});
    const unsigned group = static_cast<unsigned>(solution) + 10000;
    // The concentration run and the group are stored as parameters of the solution run. The
    // deletion record checked below must hold these same two numbers, which is why they are set
    // before anything is deleted.
    SetRunParameter(solution, Spectrometry::ConcRunNum, concentration);
    SetRunParameter(solution, Spectrometry::ConcGroupNum, group);
    const QUuid standards = m_controller->CreateStandardsTable(group).first;
    const QUuid unknowns = m_controller->CreateUnknownsTable(group);
    ASSERT_FALSE(standards.isNull());
    ASSERT_FALSE(unknowns.isNull());
    m_controller->SetSolutionRunInfo(solution, 0.5, 0.0, 0);
    const int first = MakeStandardRun(solution, {0.1});
    const int second = MakeStandardRun(solution, {0.2});
    const QUuid firstCalculation = m_controller->CreateConcentrationCalculation(solution, first);
    const QUuid secondCalculation = m_controller->CreateConcentrationCalculation(solution, second);
    ASSERT_FALSE(secondCalculation.isNull());

    // Nothing was deleted yet: a final deletion finds nothing to remove.
    EXPECT_EQ(AskText(R"("Function":22,"solutionRunNumber":)" + std::to_string(solution)), R"({"success":false})");
    EXPECT_NE(SourceOf(firstCalculation), nullptr);

    // The page deletes the solution run and tells the module.
    QUuid absorbanceSpectrum;
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(1, false, absorbanceSpectrum));
    // Function 9 is sent for the same page and tab that the deletion request names, because a
    // deletion request for another page is refused.
    ASSERT_EQ(AskText(R"("Function":9,"pageType":1,"tabType":0)"), R"({"success":true})");
    // The module is told first: once the run is gone its parameters are too.
    const QUuid solutionRunId = RunIdOf(solution);
    EXPECT_EQ(AskText(R"("Function":21,"pageType":1,"tabType":0,"runNumber":)" + std::to_string(solution)),
              R"({"success":true})");
    control.DeleteRun(solutionRunId, true, 1, QUuid());
    double slope = 0;
    double intercept = 0;
    int source = 0;
    // The line leaves the live solutions as soon as the module is told, and what is needed for the
    // later cleanup moves to the deleted ones.
    EXPECT_FALSE(m_controller->GetSolutionRunInfo(solution, slope, intercept, source));
    // This reference points into the controller's own map. It may be used only until the final
    // deletion below, which empties that map.
    const Spectrometry::DeletedSolutionRun& record = m_controller->GetDeletedSolutionRuns().at(solution);
    EXPECT_EQ(record.concRun, concentration);
    EXPECT_EQ(record.concGroup, static_cast<int>(group));
    EXPECT_EQ(record.runs, (std::vector<int>{first, second}));
    EXPECT_EQ(record.calculations, (QList<QUuid>{firstCalculation, secondCalculation}));
    // Nothing is removed while the deletion can be undone, and undoing it
    // does not bring the line back.
    EXPECT_NE(SourceOf(firstCalculation), nullptr);
    // The run comes back in the experiment while the record stays. The standard runs were not
    // touched by the deletion, so the first one is still in the list.
    control.UndeleteRun(solution, solutionRunId, QUuid());
    EXPECT_FALSE(m_controller->GetSolutionRunInfo(solution, slope, intercept, source));
    EXPECT_TRUE(control.GetRunNumbers().contains(first));

    // The final deletion succeeds although the run was undeleted just before. It depends on the
    // stored record and not on whether the solution run is currently deleted.
    EXPECT_EQ(AskText(R"("Function":22,"solutionRunNumber":)" + std::to_string(solution)), R"({"success":true})");
    EXPECT_EQ(SourceOf(firstCalculation), nullptr);
    EXPECT_EQ(SourceOf(secondCalculation), nullptr);
    const QList<int> live = control.GetRunNumbers();
    EXPECT_FALSE(live.contains(first));
    EXPECT_FALSE(live.contains(second));
    EXPECT_FALSE(live.contains(concentration));
    // A null data set id in the token means the group no longer has its table. Both the standards
    // and the unknowns table created above must be gone.
    EXPECT_TRUE(m_controller->GetConcentrationToken(static_cast<int>(group)).GetDataSetID().isNull());
    EXPECT_TRUE(m_controller->GetUnknownConcentrationToken(static_cast<int>(group)).GetDataSetID().isNull());
    EXPECT_TRUE(m_controller->GetDeletedSolutionRuns().empty());
    // Only once.
    EXPECT_EQ(AskText(R"("Function":22,"solutionRunNumber":)" + std::to_string(solution)), R"({"success":false})");
}

TEST_F(SpectrometerConcentrationTest, ADeletedStandardRunLosesItsCalculationAndOthersStay)
{
    const int solution = MakeSolutionRun();
    m_controller->SetSolutionRunInfo(solution, 1.0, 0.0, 0);
    const int first = MakeStandardRun(solution, {0.1});
    const int second = MakeStandardRun(solution, {0.2});
    const QUuid firstCalculation = m_controller->CreateConcentrationCalculation(solution, first);
    const QUuid secondCalculation = m_controller->CreateConcentrationCalculation(solution, second);
    ASSERT_EQ(AskText(R"("Function":9,"pageType":3,"tabType":0)"), R"({"success":true})");

    EXPECT_EQ(AskText(R"("Function":21,"pageType":3,"tabType":0,"runNumber":)" + std::to_string(first)),
              R"({"success":true})");
    // Unlike a solution run, a standard run loses its calculated column at once, with no Function
    // 22 request needed. Its entry disappears too, so a later change of the line does not try to
    // rewrite a removed column.
    EXPECT_EQ(SourceOf(firstCalculation), nullptr);
    EXPECT_NE(SourceOf(secondCalculation), nullptr);
    EXPECT_EQ(m_controller->GetSolutionRunInfos().at(solution).entries,
              (std::map<unsigned, QUuid>{{static_cast<unsigned>(second), secondCalculation}}));
    // A standard run of no solution is no error and changes nothing.
    const int lone = MakeStandardRun(0, {0.3});
    EXPECT_EQ(AskText(R"("Function":21,"pageType":3,"tabType":0,"runNumber":)" + std::to_string(lone)),
              R"({"success":true})");
    // Another page, or a run of another kind, is refused.
    EXPECT_EQ(AskText(R"("Function":21,"pageType":2,"tabType":0,"runNumber":)" + std::to_string(second)),
              R"({"success":false})");
    EXPECT_EQ(AskText(R"("Function":21,"pageType":1,"tabType":0,"runNumber":)" + std::to_string(second)),
              R"({"success":false})");
    EXPECT_NE(SourceOf(secondCalculation), nullptr);
}

TEST_F(SpectrometerConcentrationTest, AxisLimitsAreKeptForTwoSourcesOfASolutionRun)
{
    const int solution = MakeSolutionRun();
    const int standard = MakeStandardRun(solution, {0.1});
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    struct Case {
        unsigned run;
        QUuid source;
        double xMin;
        bool stored;
    };
    // The order matters, since the rows fill the two places one after the other. The first three
    // are turned away for run 0, a null source and a run that is not a solution run. Then the two
    // sources take the places, the repeated first source overwrites its own limits instead of
    // taking another place, and the last one finds both taken.
    const Case cases[] = {
        {0, first, 1, false},
        {static_cast<unsigned>(solution), QUuid(), 1, false},
        {static_cast<unsigned>(standard), first, 1, false},
        {static_cast<unsigned>(solution), first, 1, true},
        {static_cast<unsigned>(solution), second, 2, true},
        {static_cast<unsigned>(solution), first, 3, true},
        // A third source has no place.
        {static_cast<unsigned>(solution), QUuid::createUuid(), 4, false},
    };
    // Only xMin differs in a telling way between the stored rows, so it also identifies the
    // failing row and shows below which write was kept.
    for (const Case& c : cases)
        EXPECT_EQ(m_controller->SetGraphAxisScales(c.run, c.source, c.xMin, 10, 0, 1), c.stored) << c.xMin;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    ASSERT_TRUE(m_controller->GetGraphAxisScales(solution, first, xMin, xMax, yMin, yMax));
    // The first source was written with 1 and then with 3, and the later write counts. The second
    // source keeps its 2, so the overwrite did not spill over.
    EXPECT_EQ(xMin, 3);
    ASSERT_TRUE(m_controller->GetGraphAxisScales(solution, second, xMin, xMax, yMin, yMax));
    EXPECT_EQ(xMin, 2);
    EXPECT_FALSE(m_controller->GetGraphAxisScales(solution, QUuid::createUuid(), xMin, xMax, yMin, yMax));
    // A standard run is refused on reading as well as on writing, even with a source that is known
    // for the solution.
    EXPECT_FALSE(m_controller->GetGraphAxisScales(standard, first, xMin, xMax, yMin, yMax));
}

TEST_F(SpectrometerConcentrationTest, AnAbsorbanceSolutionsSecondGraphIsCompletedOnItsFirstRead)
{
    QUuid absorbanceSpectrum;
    QUuid transmittanceSpectrum;
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(1, false, absorbanceSpectrum));
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(2, false, transmittanceSpectrum));
    struct Case {
        int measType;
        QUuid firstSource;
        QUuid expectedSecond;
        double yMin2, yMax2;
    };
    // The completed graph takes its x range from the first one, here 400 to 800. Its y range is
    // fixed by the kind of spectrum, -1 to 101 or -0.1 to 4.2, and does not follow the 0 to 2 set
    // for the first graph. The relation works both ways, so either spectrum may come first.
    const Case cases[] = {
        {kAbsorbanceSpectrum, absorbanceSpectrum, transmittanceSpectrum, -1.0, 101.0},
        {kAbsorbanceSpectrum, transmittanceSpectrum, absorbanceSpectrum, -0.1, 4.2},
        // Only an absorbance solution gets a second graph of its own.
        {kIntensitySpectrum, absorbanceSpectrum, QUuid(), 0, 0},
    };
    // Each row gets a solution run of its own, so limits stored by one row cannot stand in for a
    // second graph in the next.
    for (const Case& c : cases) {
        const int solution = MakeSolutionRun(c.measType);
        ASSERT_TRUE(m_controller->SetGraphAxisScales(solution, c.firstSource, 400, 800, 0, 2));
        QUuid source;
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        ASSERT_TRUE(m_controller->GetRunGraphAxisScales(solution, true, source, xMin, xMax, yMin, yMax));
        EXPECT_EQ(source, c.firstSource);
        EXPECT_EQ(xMax, 800);
        // The flag selects the graph, true for the first and false for the second. Only one set of
        // limits was stored, so success here means that the second was filled in by the
        // controller.
        const bool hasSecond = m_controller->GetRunGraphAxisScales(solution, false, source, xMin, xMax, yMin, yMax);
        EXPECT_EQ(hasSecond, !c.expectedSecond.isNull()) << solution;
        if (hasSecond) {
            EXPECT_EQ(source, c.expectedSecond);
            EXPECT_EQ(xMin, 400);
            EXPECT_EQ(xMax, 800);
            EXPECT_EQ(yMin, c.yMin2);
            EXPECT_EQ(yMax, c.yMax2);
        }
    }
    QUuid source;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // No run 77 exists here, so even its first graph has nothing to give.
    EXPECT_FALSE(m_controller->GetRunGraphAxisScales(77, true, source, xMin, xMax, yMin, yMax));
}

TEST_F(SpectrometerConcentrationTest, EachSpectrometryColumnHasItsMeasurementKind)
{
    // Types 5, 6 and 7 appear with the flag off and on, as they have a column for each. The way
    // back from id to type gives the same type for both and loses the flag.
    const std::pair<int, bool> columns[] = {{0, false}, {1, false}, {2, false}, {5, false}, {6, false},
                                            {7, false}, {5, true},  {6, true},  {7, true}};
    for (const auto& [type, unknown] : columns) {
        QUuid id;
        ASSERT_TRUE(m_controller->GetMeasurementSourceId(type, unknown, id)) << type;
        EXPECT_EQ(m_controller->GetMeasurementTypeOfSource(id), type) << type << unknown;
    }
    // Ids without a kind of their own, even a random or null one, answer 1. A result of 1
    // therefore does not prove that the id is the column of type 1.
    EXPECT_EQ(m_controller->GetMeasurementTypeOfSource(m_controller->GetConcentrationId()), 1);
    EXPECT_EQ(m_controller->GetMeasurementTypeOfSource(QUuid::createUuid()), 1);
    EXPECT_EQ(m_controller->GetMeasurementTypeOfSource(QUuid()), 1);
}

TEST_F(SpectrometerConcentrationTest, AColourPassesAmongARunsColumnsAndBetweenThemAndItsConcentrationColumn)
{
    const int solution = MakeSolutionRun();
    m_controller->SetSolutionRunInfo(solution, 0.5, 0.05, 0);
    const int standard = MakeStandardRun(solution, {0.15, 0.30});
    const QUuid calculation = m_controller->CreateConcentrationCalculation(solution, standard);
    ASSERT_FALSE(calculation.isNull());
    ZData::IRepository* repository = ZData::IRepository::Instance();
    QUuid transmittanceId;
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(7, false, transmittanceId));
    ZData::IDataMeasurement* absorbance = repository->GetSourceWithDataSets(AbsorbanceColumn());
    ZData::IDataMeasurement* transmittance = repository->GetSourceWithDataSets(transmittanceId);
    ZData::IDataMeasurement* concentration = repository->GetSourceWithDataSets(calculation);
    ASSERT_NE(transmittance, nullptr);
    ASSERT_NE(concentration, nullptr);
    // The absorbance and transmittance columns share one data set id for the run, so the id found
    // here serves for both. The concentration column has a data set of its own and is asked for
    // its current one.
    ZData::IDataInfo* absorbanceRun = absorbance->FindDataSetByGroup(1, standard);
    ASSERT_NE(absorbanceRun, nullptr);
    // A missing data set gives kNoColor instead of a null access, so the comparison fails with a
    // readable value.
    const auto colorOf = [](ZData::IDataMeasurement* column, const QUuid& dataSet) {
        ZData::IDataInfo* found = column->GetDataSet(dataSet);
        return found != nullptr ? found->GetSymbolColor() : kNoColor;
    };

    // The run's absorbance turns red: its transmittance and the run's
    // concentration column follow, and no page event tells.
    constexpr ColorValue red = 0xFFB00000u;
    absorbance->SetDataSetColor(absorbanceRun->GetDataSetID(), red);
    EXPECT_EQ(colorOf(transmittance, absorbanceRun->GetDataSetID()), red);
    EXPECT_EQ(colorOf(concentration, concentration->GetCurrentDataSetID()), red);
    // Checked before the second change, so that the single event counted below can only come from
    // the concentration column.
    EXPECT_TRUE(Events("SpectrometerConcColorChanged").empty());

    // The concentration column turns blue: the run's measured columns follow
    // and the page hears of it.
    constexpr ColorValue blue = 0xFF0055FFu;
    concentration->SetDataSetColor(concentration->GetCurrentDataSetID(), blue);
    EXPECT_EQ(colorOf(absorbance, absorbanceRun->GetDataSetID()), blue);
    EXPECT_EQ(colorOf(transmittance, absorbanceRun->GetDataSetID()), blue);
    const auto told = Events("SpectrometerConcColorChanged");
    // One event in all: passing blue on to the measured columns must not come back as a further
    // change of the concentration column.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(JsonText(told[0].body), JsonText(JsonObject{{"color", ColorToHexString(blue).toStdString()},
                                                          {"concentrationEUID", HandlerParams::EuidText(calculation)},
                                                          {"runNumber", standard}}));
}

TEST_F(SpectrometerConcentrationTest, TheConcentrationColumnsShowTheUnitOfTheConcentrationColumn)
{
    const int solution = MakeSolutionRun();
    m_controller->SetSolutionRunInfo(solution, 0.5, 0.05, 0);
    // The calculation is made before the unit is changed, so the checks below show that existing
    // columns follow the change and not merely that new ones copy the unit.
    const QUuid calculation = m_controller->CreateConcentrationCalculation(solution, MakeStandardRun(solution, {0.2}));
    ASSERT_FALSE(calculation.isNull());
    ZData::IDataSource* column = SourceOf(m_controller->GetConcentrationId());
    ASSERT_NE(column, nullptr);
    column->SetCustomUnitString(QStringLiteral("mol/L"), 0);
    EXPECT_EQ(SourceOf(calculation)->GetUnitName(), QStringLiteral("mol/L"));
    EXPECT_EQ(SourceOf(m_controller->GetUnknownConcentrationId())->GetUnitName(), QStringLiteral("mol/L"));
}

}  // namespace
