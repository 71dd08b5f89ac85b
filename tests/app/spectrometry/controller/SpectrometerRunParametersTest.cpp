// The controller's run parameters on the real parameter
// manager: runs made in its run group, their values written and read back
// through the controller's IDataParameterHelper face.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/support/SpectrometryRig.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/manager/ZHWResourceInfo.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// These values are positions in the list that GetRunParameterIds() returns, and Write subscripts
// that list with them. The gaps at 2 and 5 are positions these tests do not use, so the explicit
// numbers must stay as they are.
enum Parameter : std::size_t {
    MeasType,
    RunType,
    SolnRun = 3,
    ConcRun = 4,
    Wavelength = 6,
    WavelengthText = 7,
    IntegrationTime = 8,
};

// Each test gets its own fixture object, so the run counter starts at 0 again and the runs of a
// test are numbered from 1.
class SpectrometerRunParametersTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    void SetUp() override
    {
        // The rig is set up before the repository is asked for its parameter manager. A null
        // manager ends the set-up here, and the test body is then skipped.
        SpectrometryRig::SetUp();
        m_parameters = ZData::IRepository::GetDataParameterManager();
        ASSERT_NE(m_parameters, nullptr);
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
        m_controller->InitializeNewModule();
    }

    void TearDown() override
    {
        // The controller goes before the rig it was working on, the reverse of the order in SetUp.
        m_controller.reset();
        SpectrometryRig::TearDown();
    }

    // A new run row of the parameter manager, numbered as the repository
    // numbers a recorded run.
    unsigned AddRun()
    {
        const QUuid id = QUuid::createUuid();
        // The counter is raised before use, so no run is ever numbered 0. AddRunOfKind relies on
        // that when it takes 0 for "no solution run".
        const unsigned number = ++m_lastRun;
        m_parameters->EnsureRun(id);
        // The row is created under its id alone. Only this write ties the number to it, and the
        // tests address runs by number from here on, so it has to come before any call to Write.
        m_parameters->SetRunParameterValue(id, RunNumberParameterID, QVariant(number), true, false);
        EXPECT_EQ(m_parameters->GetRunNumber(id), number);
        return number;
    }

    // A return value of 0 means the parameter was stored. The assertion leaves only this helper
    // when it fails, so the calling test still runs on and may report follow-up failures.
    void Write(unsigned run, std::size_t parameter, const QVariant& value)
    {
        ASSERT_EQ(m_parameters->SetRunParameterValueByRunNumber(run, m_controller->GetRunParameterIds()[parameter],
                                                                value),
                  0)
            << parameter;
    }

    // The two types together decide what a run is to the controller: here 1 and 2 make a solution
    // run of measurement type 1, 1 and 0 a standard run. The name "Run n" is what the name lookups
    // are compared with.
    unsigned AddRunOfKind(int measType, int runType, unsigned solutionRun = 0)
    {
        const unsigned run = AddRun();
        Write(run, MeasType, measType);
        Write(run, RunType, runType);
        if (solutionRun != 0)
            Write(run, SolnRun, solutionRun);
        m_parameters->SetRunParameterValueByRunNumber(run, RunNameParameterID, QStringLiteral("Run %1").arg(run));
        return run;
    }

    // Borrowed from the repository and never deleted here.
    ZData::IDataParameterControl* m_parameters = nullptr;
    unsigned m_lastRun = 0;
    std::unique_ptr<SpectrometerController> m_controller;
};

TEST_F(SpectrometerRunParametersTest, TheSpectrometerSettingsOfARunAreReadOneByOne)
{
    const unsigned onlyWavelength = AddRun();
    Write(onlyWavelength, Wavelength, 500.0);
    double wavelength = 0;
    int time = 0, scans = 0, amount = 0, sg = 0;
    // One readable setting is enough for true. Those that are missing come back as -1, except the
    // smoothing, which comes back as 35.
    EXPECT_TRUE(m_controller->GetRunSpectrometerSettings(onlyWavelength, wavelength, time, scans, amount, sg));
    EXPECT_EQ(wavelength, 500.0);
    EXPECT_EQ(time, -1);
    EXPECT_EQ(scans, -1);
    EXPECT_EQ(amount, -1);
    EXPECT_EQ(sg, 35);

    const unsigned empty = AddRun();
    // With nothing recorded the answer is false and all five outputs are overwritten with -1. The
    // smoothing is -1 here too, so 35 stands in only when another setting was found.
    EXPECT_FALSE(m_controller->GetRunSpectrometerSettings(empty, wavelength, time, scans, amount, sg));
    EXPECT_EQ(wavelength, -1);
    EXPECT_EQ(time, -1);
    EXPECT_EQ(scans, -1);
    EXPECT_EQ(amount, -1);
    EXPECT_EQ(sg, -1);
    // A run without a lock still answers true.
    int lock = 0;
    EXPECT_TRUE(m_controller->GetRunSGSmoothLock(empty, lock));
    EXPECT_EQ(lock, -1);

    // Microseconds come back as whole milliseconds.
    Write(empty, IntegrationTime, 10500);
    EXPECT_TRUE(m_controller->GetRunSpectrometerSettings(empty, wavelength, time, scans, amount, sg));
    // 10500 gives 10: the half millisecond is dropped, not rounded up.
    EXPECT_EQ(time, 10);
}

TEST_F(SpectrometerRunParametersTest, RunSettingsAreWrittenByTheirSettingTypes)
{
    const unsigned run = AddRun();
    struct Case {
        int settingType;
        int value;
    };
    // Types 2 to 6 are integration time, scans, amount, smoothing and smoothing lock, in that
    // order. The time is handed over in microseconds, so 12000 reads back as 12.
    for (const Case& setting : {Case{2, 12000}, Case{3, 8}, Case{4, 2}, Case{5, 21}, Case{6, 1}})
        m_controller->SetRunSetting(setting.settingType, setting.value, run);
    double wavelength = 0;
    int time = 0, scans = 0, amount = 0, sg = 0, lock = 0;
    EXPECT_TRUE(m_controller->GetRunSpectrometerSettings(run, wavelength, time, scans, amount, sg));
    EXPECT_EQ(time, 12);
    EXPECT_EQ(scans, 8);
    EXPECT_EQ(amount, 2);
    EXPECT_EQ(sg, 21);
    EXPECT_TRUE(m_controller->GetRunSGSmoothLock(run, lock));
    EXPECT_EQ(lock, 1);

    // Type 7 names nothing; outside a recording a setting change goes
    // nowhere.
    const unsigned other = AddRun();
    m_controller->SetRunSetting(7, 5, other);
    m_controller->RecordSettingChange(3, 4);
    // Both calls above must leave no trace. Had either one stored a setting in this run, the read
    // would answer true.
    EXPECT_FALSE(m_controller->GetRunSpectrometerSettings(other, wavelength, time, scans, amount, sg));
    // The bandwidth only as setting type 8 and into a run other than 0.
    double bandwidth = 0;
    m_controller->SetRunBandwidthSetting(2, 3.5, other);
    EXPECT_FALSE(m_controller->GetRunBandwidth(other, bandwidth));
    EXPECT_EQ(bandwidth, -1);
    m_controller->SetRunBandwidthSetting(8, 3.5, other);
    EXPECT_TRUE(m_controller->GetRunBandwidth(other, bandwidth));
    EXPECT_EQ(bandwidth, 3.5);
}

TEST_F(SpectrometerRunParametersTest, RunsAreFoundByKindSolutionRunAndWavelength)
{
    const unsigned solution = AddRunOfKind(1, 2);
    const unsigned standard = AddRunOfKind(1, 0, solution);
    const unsigned withWavelength = AddRunOfKind(1, 0, solution);
    Write(withWavelength, Wavelength, 430.0);
    const unsigned elsewhere = AddRunOfKind(1, 0, 999);
    // This run shares the solution run but has measurement type 3, so the searches for type 1 must
    // pass it over.
    AddRunOfKind(3, 0, solution);

    QList<int> runs;
    QList<QString> names;
    // With the third argument false neither the solution run nor the wavelength matters, so even
    // the run that points to 999 is listed. The runs come in ascending order with the names in
    // step.
    EXPECT_TRUE(m_controller->FindRuns(1, 0, false, 0, runs, names));
    EXPECT_EQ(runs, (QList<int>{int(standard), int(withWavelength), int(elsewhere)}));
    EXPECT_EQ(names, (QList<QString>{QStringLiteral("Run %1").arg(standard), QStringLiteral("Run %1").arg(withWavelength),
                                     QStringLiteral("Run %1").arg(elsewhere)}));
    // The lists are emptied before each search, so the expectations hold whether or not the search
    // clears them itself.
    runs.clear();
    names.clear();
    // With the third argument true a run needs both the given solution run and a wavelength. The
    // first standard run lacks the wavelength and the last one has another solution run, which
    // leaves one.
    EXPECT_TRUE(m_controller->FindRuns(1, 0, true, solution, runs, names));
    EXPECT_EQ(runs, QList<int>{int(withWavelength)});
    EXPECT_EQ(names, QList<QString>{QStringLiteral("Run %1").arg(withWavelength)});
    runs.clear();
    names.clear();
    EXPECT_FALSE(m_controller->FindRuns(2, 0, false, 0, runs, names));

    int first = 0;
    EXPECT_TRUE(m_controller->FindFirstSolutionRun(1, first));
    EXPECT_EQ(first, int(solution));
    // The same solution run is found without the wavelength condition, but it has no wavelength
    // recorded.
    EXPECT_FALSE(m_controller->FindFirstSolutionRunWithWavelength(1, first));
    EXPECT_FALSE(m_controller->FindFirstSolutionRun(4, first));

    QUuid id;
    EXPECT_TRUE(m_controller->GetMatchingRunId(solution, 1, 2, id));
    EXPECT_EQ(id, m_parameters->GetRunIDForRunNumber(solution));
    // Both types must match: run 1 has measurement type 1, but its run type is 2 and not 0.
    EXPECT_FALSE(m_controller->GetMatchingRunId(solution, 1, 0, id));
    QString name;
    EXPECT_TRUE(m_controller->GetMatchingRunName(standard, 1, 0, name));
    EXPECT_EQ(name, QStringLiteral("Run %1").arg(standard));
    EXPECT_FALSE(m_controller->GetMatchingRunName(standard, 2, 0, name));
}

TEST_F(SpectrometerRunParametersTest, ARunsMeasurementTypeNamesItsTab)
{
    struct Case {
        int measType;
        int tab;  // -1: no tab
    };
    const std::vector<Case> cases = {{0, -1}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {3, 1},
                                     {8, 1},  {4, 2}, {9, 2}, {5, -1}, {10, -1}, {-1, -1}};
    for (const Case& type : cases) {
        const unsigned run = AddRun();
        Write(run, MeasType, type.measType);
        // Tab -1 is asked as well. For type 5, whose tab is -1, the two would compare equal, so
        // the expectation first rules out -1: no run belongs to a tab that does not exist.
        for (const int tab : {0, 1, 2, -1})
            EXPECT_EQ(m_controller->RunBelongsToTab(run, tab), type.tab != -1 && tab == type.tab)
                << type.measType << " tab " << tab;
    }
    EXPECT_FALSE(m_controller->RunBelongsToTab(AddRun(), 0));
}

TEST_F(SpectrometerRunParametersTest, PartialRunsAnswerWhatCanBeRead)
{
    // The run type is written even when the measurement type is missing.
    const unsigned typed = AddRun();
    Write(typed, RunType, 2);
    // The odd starting values show which outputs a failed call leaves alone.
    int measType = 7;
    int runType = 7;
    EXPECT_FALSE(m_controller->GetRunTypes(typed, measType, runType));
    EXPECT_EQ(runType, 2);
    EXPECT_EQ(measType, 7);
    int concRun = 5;
    // Unlike the call before, this one resets both outputs to 0 when the measurement type is
    // missing.
    EXPECT_FALSE(m_controller->GetRunMeasTypeAndConcRun(typed, concRun, measType));
    EXPECT_EQ(concRun, 0);
    EXPECT_EQ(measType, 0);

    Write(typed, MeasType, 3);
    // A missing concentration run is no failure; it is reported as 0.
    EXPECT_TRUE(m_controller->GetRunMeasTypeAndConcRun(typed, concRun, measType));
    EXPECT_EQ(measType, 3);
    EXPECT_EQ(concRun, 0);
    Write(typed, ConcRun, 4);
    EXPECT_TRUE(m_controller->GetRunMeasTypeAndConcRun(typed, concRun, measType));
    EXPECT_EQ(concRun, 4);
    int group = 11;
    EXPECT_FALSE(m_controller->GetRunConcGroup(typed, group));
    EXPECT_EQ(group, 11);

    // An empty wavelength text counts as none; writing one marks the module
    // changed.
    QString text;
    Write(typed, WavelengthText, QString());
    EXPECT_FALSE(m_controller->GetRunWavelengthString(typed, text));
    // Write goes straight to the parameter manager and past the controller, so none of the values
    // written so far count as a change to the module.
    EXPECT_FALSE(m_controller->IsModified());
    EXPECT_TRUE(m_controller->SetRunWavelengthString(typed, QStringLiteral("430 nm")));
    EXPECT_TRUE(m_controller->GetRunWavelengthString(typed, text));
    EXPECT_EQ(text, QStringLiteral("430 nm"));
    EXPECT_TRUE(m_controller->IsModified());
    // A run's integration time needs a spectrometer to go to.
    Write(typed, IntegrationTime, 10000);
    EXPECT_FALSE(m_controller->ApplyRunIntegrationTime(typed));
}

TEST_F(SpectrometerRunParametersTest, TheSmoothingLocksBelongToTheFirstTwoPagesOnly)
{
    EXPECT_TRUE(m_controller->SetSmoothingLocked(1, true));
    // Page indices start at 0, so 2 is the third page: the call is refused and nothing is stored.
    // Locking page 1 leaves page 0 unlocked.
    EXPECT_FALSE(m_controller->SetSmoothingLocked(2, true));
    EXPECT_FALSE(m_controller->IsSmoothingLocked(2));
    EXPECT_TRUE(m_controller->IsSmoothingLocked(1));
    EXPECT_FALSE(m_controller->IsSmoothingLocked(0));
}

TEST_F(SpectrometerRunParametersTest, ASamplePeriodIsShownInTheUnitThatFitsIt)
{
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    struct Case {
        double period;
        int value;
        int unit;  // -1: no unit
    };
    // Periods below 1 are shown as a rate: 0.25 gives 4, 0.3 gives 3 after cutting 3.33, and 1e-12
    // is held at the largest int. From 1 on the value is a whole count, cut and not rounded, so
    // 59.9 gives 59; 60 moves to the next unit as 1. Zero, negative, infinite and undefined
    // periods give 0 without a unit.
    const std::vector<Case> cases = {
        {0.25, 4, 7936},
        {1, 1, 256},
        {59.9, 59, 256},
        {60, 1, 259},
        {7200, 2, 260},
        {0.3, 3, 7936},
        {1e-12, 2147483647, 7936},
        {0, 0, -1},
        {-1, 0, -1},
        {std::numeric_limits<double>::quiet_NaN(), 0, -1},
        {std::numeric_limits<double>::infinity(), 0, -1},
    };
    for (const Case& period : cases) {
        // Both outputs start with values no case expects, so a call that left one untouched would
        // fail. The call answers true even for periods that have no unit.
        int value = 99;
        QString unit = QStringLiteral("kept");
        EXPECT_TRUE(m_controller->FormatSamplePeriod(period.period, value, unit));
        EXPECT_EQ(value, period.value) << period.period;
        EXPECT_EQ(unit, period.unit == -1 ? QString() : resources.GetUnitName(period.unit)) << period.period;
    }
}

}  // namespace
