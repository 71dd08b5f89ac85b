// The export of the current page's runs over the real repository, parameter
// manager and exporter, the module's columns those of a simulated
// spectrometer: which columns each page and tab hands to the exporter, with
// which flags and headings, the runs' metadata, the header lines and the file
// the exporter writes.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/support/SpectrometryRig.h"
#include "app/spectrometry/support/SpectrometerControllerProbe.h"
#include "app/spectrometry/support/SpectrometryRuns.h"
#include "support/LogCapture.h"
#include "data/repository/IRepository.h"
#include "hardware/api/IInterface.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <map>
#include <memory>

namespace SpectrometerExportTests {
namespace {

using SpectrometryTestSupport::SpectrometryRuns;

// The solution-run lines are the concentration analysis's; the export only
// reads them, so the tests give fixed ones.
class LinedController : public SpectrometerController {
public:
    LinedController() : SpectrometerController(nullptr, QString()) {}
    bool GetSolutionRunInfo(unsigned solutionRun, double& slope, double& intercept, int& source) override
    {
        // A solution run without an entry answers false and leaves the three outputs as they were.
        const auto line = lines.find(solutionRun);
        if (line == lines.end())
            return false;
        slope = line->second.first;
        intercept = line->second.second;
        source = 1;
        return true;
    }
    // Keyed by the solution run's number; slope first, intercept second. Tests fill it directly.
    std::map<unsigned, std::pair<double, double>> lines;
};

// The columns a case names.
enum Source {
    IntensitySpectrum,
    AbsorbanceSpectrum,
    TransmittanceSpectrum,
    Intensity,
    Absorbance,
    Transmittance,
    // The three unknown-sample columns must stay next to each other in this order, because the
    // page test picks them out by comparing against the first and the last.
    UnknownIntensity,
    UnknownAbsorbance,
    UnknownTransmittance,
    Concentration,
    UnknownConcentration,
    Calculation,
};

// Run 0 stands for a table that belongs to the solution group and not to one run. An empty heading
// means that none is handed over and the exporter writes its own.
struct ExpectedColumn {
    Source source;
    unsigned run;
    int flags;
    const char* heading;
};

// The position decides the use: intensity, absorbance, transmittance, the first and second
// excitation tab, and the concentration.
const QStringList kSixNames = {"I", "A", "T", "F1", "F2", "C"};
// The seventh name is a pattern that wraps the others for unknown samples: "A" becomes "Unknown
// A".
const QStringList kSevenNames = kSixNames + QStringList{"Unknown %1"};
// The first eight are row titles. The ninth is no title but the format that joins a value to its
// unit, so that 500 becomes "500.000" followed by the unit name.
const QStringList kMetadataTitles = {"Wavelength", "Integration", "Scans", "Smoothing", "Slope",
                                     "Intercept",  "Rate",        "Bandwidth", "%1 %2"};

// SetUp fills the maps of column ids and data sets while it creates the data, and Expected looks
// the same ids up again. The cases can therefore name columns by Source and run number although
// the ids differ from one test to the next.
class SpectrometerExportTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    // Runs 1-3 light spectra, 2 and 5 absorbance spectra, solution run 4 (of
    // absorbance spectra, at 512.5 nm), time runs 6 and 7 with their
    // concentration calculations recorded under solution run 4, standard run
    // 8 of solution run 4 with the standards' and unknowns' data sets.
    void SetUp() override
    {
        SpectrometryRig::SetUp();
        // The spectrometer has to be plugged in before the controller can select it, and the
        // measurement columns looked up below are those of the selected spectrometer.
        ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
        m_controller = std::make_unique<LinedController>();
        m_controller->InitializeNewModule();
        ASSERT_TRUE(m_controller->SelectSpectrometer(false));
        m_runs = std::make_unique<SpectrometryRuns>(*m_controller);
        // Each entry pairs a column with its measurement type and with whether it is the
        // unknown-sample variant. Types 0 to 2 are the spectra, 5 to 7 the values over time.
        const std::pair<Source, std::pair<int, bool>> columns[] = {
            {IntensitySpectrum, {0, false}}, {AbsorbanceSpectrum, {1, false}}, {TransmittanceSpectrum, {2, false}},
            {Intensity, {5, false}},         {Absorbance, {6, false}},         {Transmittance, {7, false}},
            {UnknownIntensity, {5, true}},   {UnknownAbsorbance, {6, true}},   {UnknownTransmittance, {7, true}},
        };
        for (const auto& [source, type] : columns)
            ASSERT_TRUE(m_controller->GetMeasurementSourceId(type.first, type.second, m_ids[source])) << source;
        m_ids[Concentration] = m_controller->GetConcentrationId();
        m_ids[UnknownConcentration] = m_controller->GetUnknownConcentrationId();

        const std::vector<double> wavelengths = {400.0, 400.25, 400.5};
        const std::vector<double> times = {0.0, 1.0};
        // All eight runs are made first, because the parameters and data below refer to them by
        // the fixed numbers 1 to 8.
        for (int i = 0; i < 8; ++i)
            m_runs->AddRun();
        // Measurement type 1 with run type 2 is what makes run 4 a solution run.
        m_runs->Write(4, SpectrometryRuns::MeasType, 1);
        m_runs->Write(4, SpectrometryRuns::RunType, 2);
        m_runs->Write(4, SpectrometryRuns::Wavelength, 512.5);
        // The gaps are deliberate: run 4 gets no light spectrum here, and runs 1 and 3 get no
        // absorbance spectrum below. The cases about runs being left out depend on both.
        for (const unsigned run : {1u, 2u, 3u, 5u})
            AddRunData(IntensitySpectrum, run, SpectrometryRuns::Wavelengths, wavelengths, {10.0, 20.0, 30.0});
        for (const unsigned run : {2u, 4u, 5u}) {
            AddRunData(AbsorbanceSpectrum, run, SpectrometryRuns::Wavelengths, wavelengths, {0.1, 0.2, 0.3});
            AddRunData(TransmittanceSpectrum, run, SpectrometryRuns::Wavelengths, wavelengths, {79.4, 63.1, 50.1});
        }
        for (const unsigned run : {6u, 7u}) {
            for (const Source source : {Absorbance, Transmittance, Intensity})
                AddRunData(source, run, SpectrometryRuns::TimeValues, times, {0.5, 0.25});
            // Each time run has a calculation column of its own, so these ids are kept per run,
            // while one id in m_ids serves every run of a measured column.
            const QUuid calculation =
                ZData::IRepository::Instance()
                    ->CreateUserEnteredMeasurement(QStringLiteral("Calc %1").arg(run), 1, false, QUuid())
                    .GetEUID();
            m_calculations[run] = calculation;
            m_dataSets[{Calculation, run}] = SpectrometryRuns::AddDataSet(
                calculation, 10, 1, QUuid::createUuid(), QStringLiteral("Calc"), 1, times, {1.0, 2.0});
            // This links the calculation to its run and to solution run 4. Run 8 gets no such
            // link, so it has no concentration on the time page.
            SpectrometerControllerProbe::RecordCalculation(*m_controller, 4, run, calculation);
        }
        // Run 8 belongs to the group of solution run 4 through this parameter alone; the
        // concentration page finds its tables by it.
        m_runs->Write(8, SpectrometryRuns::SolnRun, 4);
        for (const Source source : {Absorbance, Transmittance, Intensity, UnknownAbsorbance, UnknownTransmittance,
                                    UnknownIntensity})
            AddRunData(source, 8, SpectrometryRuns::TimeValues, times, {0.5, 0.25});
        // The tables are shared by the whole solution group, so they are filed under run 0, the
        // number the expected columns use for them.
        m_dataSets[{Concentration, 0}] = m_controller->CreateStandardsTable(10004).first;
        m_dataSets[{UnknownConcentration, 0}] = m_controller->CreateUnknownsTable(10004);
        // The selection is made for tab 0 only. The other tabs start without one, which the header
        // line test uses.
        SpectrometerControllerProbe::SelectSolutionRun(*m_controller, 0, 4);
        // Chosen to show the rounding in the metadata: with three decimals they print as 0.123 and
        // -0.001.
        m_controller->lines[4] = {0.1234, -0.0005};
    }

    void TearDown() override
    {
        // The run helper was built on the controller, so it is released first, and the rig goes
        // last.
        m_runs.reset();
        m_controller.reset();
        SpectrometryRig::TearDown();
    }

    void AddRunData(Source source, unsigned run, int independentType, const std::vector<double>& independent,
                    const std::vector<double>& values)
    {
        // A null id means that no data set was made. The new id is filed under column and run,
        // where Expected finds it.
        const QUuid made = m_runs->AddRunData(m_ids[source], run, independentType, independent, values);
        ASSERT_FALSE(made.isNull()) << source << " " << run;
        m_dataSets[{source, run}] = made;
    }

    // The page and tab are state of the controller and not arguments of the collecting calls, so
    // this has to come before each collection.
    void Show(int page, int tab) { SpectrometerControllerProbe::ShowPage(*m_controller, page, tab); }

    // The column a case expects; the concentration page's tables are the
    // standard run's solution group (run 0 in the case), the unknown-sample
    // columns share their measured run's data set.
    ExportColumnItem Expected(const ExpectedColumn& column)
    {
        // Calculations are looked up by run, all other columns by source. For an unknown-sample
        // column this returns the data set filed for that column itself; the page test then
        // replaces it with the measured one.
        QUuid source = column.source == Calculation ? m_calculations[column.run] : m_ids[column.source];
        QUuid dataSet = m_dataSets[{column.source, column.run}];
        return ExportColumnItem{source, dataSet, column.flags, QString::fromUtf8(column.heading)};
    }

    QString PathOf(const QString& name) const { return m_staging.PathOf(name); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as a marker text, so it cannot be mistaken for one
        // that is there but empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<LinedController> m_controller;
    std::unique_ptr<SpectrometryRuns> m_runs;
    // One column id for each source, except Calculation, which has a separate map.
    std::map<Source, QUuid> m_ids;
    std::map<unsigned, QUuid> m_calculations;
    // Keyed by column and run, with run 0 for the two tables of the solution group.
    std::map<std::pair<Source, unsigned>, QUuid> m_dataSets;
};

void ExpectColumns(const QList<ExportColumnItem>& found, const std::vector<ExportColumnItem>& expected,
                   const std::string& what)
{
    // The sizes are compared with an assertion because the loop indexes both lists by the expected
    // count. On a mismatch only this function is left, and the caller goes on with its next case.
    ASSERT_EQ(found.size(), static_cast<int>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ExportColumnItem& column = found[static_cast<int>(i)];
        EXPECT_EQ(column.SourceId, expected[i].SourceId) << what << " column " << i;
        EXPECT_EQ(column.DataSetId, expected[i].DataSetId) << what << " column " << i;
        // The flags are printed in hexadecimal to match the way the cases spell them.
        EXPECT_EQ(column.Flags, expected[i].Flags) << what << " column " << i << std::hex << " flags " << column.Flags;
        EXPECT_EQ(column.Text, expected[i].Text) << what << " column " << i;
    }
}

// The quick calculation is given by its kind, 0 for none, and by the measured column it works on.
// The last two fields are what the collection must report next to the columns: how many belong to
// one run, and the mode, which is 2 on the time page and 1 elsewhere.
struct PageCase {
    const char* what;
    int page;
    int tab;
    QVector<int> runs;
    QStringList names;
    int quickCalc;
    Source quickCalcSource;
    std::vector<ExpectedColumn> columns;
    int columnsPerRun;
    int mode;
};

TEST_F(SpectrometerExportTest, EachPageAndTabHandsItsColumnsWithTheirFlagsAndHeadings)
{
    // S is the base of the light and solution pages, T that of the time page. N is added exactly
    // when a column carries a heading, so a named spectrum column has 0x11b | 0x20 = 0x13b.
    constexpr int S = 0x11b;
    constexpr int T = 0x21b;
    constexpr int N = 0x20;
    // A quick calculation appends one more column per run, which repeats a shown column with an
    // extra flag: 0x20000 for kind 7, 0x10000 for kind 4. If the measurement asked for is not
    // shown on the tab, the calculation column is repeated instead. Names are dropped altogether
    // when the list is too short for the page: one is enough for the light page, five are too few
    // for the solution page and six for the concentration page. On tab 0 of the time page a quick
    // calculation drops them as well.
    const PageCase cases[] = {
        {"light page, runs 1 and 3", 0, 3, {1, 3}, kSixNames, 0, IntensitySpectrum,
         {{IntensitySpectrum, 1, S | N, "I"}, {IntensitySpectrum, 3, S | N, "I"}}, 1, 1},
        {"light page without names", 0, 3, {3}, {}, 0, IntensitySpectrum, {{IntensitySpectrum, 3, S, ""}}, 1, 1},
        {"light page, a run without a spectrum is left out", 0, 3, {4, 2}, {"I"}, 0, IntensitySpectrum,
         {{IntensitySpectrum, 2, S | N, "I"}}, 1, 1},
        {"solution page, tab 0, runs 2 and 5", 1, 0, {2, 5}, kSixNames, 0, IntensitySpectrum,
         {{AbsorbanceSpectrum, 2, S | N, "A"},
          {TransmittanceSpectrum, 2, S | N, "T"},
          {AbsorbanceSpectrum, 5, S | N, "A"},
          {TransmittanceSpectrum, 5, S | N, "T"}},
         2, 1},
        {"solution page with five names writes the exporter's own", 1, 0, {5}, kSixNames.mid(0, 5), 0,
         IntensitySpectrum, {{AbsorbanceSpectrum, 5, S, ""}, {TransmittanceSpectrum, 5, S, ""}}, 2, 1},
        {"solution page, second excitation tab", 1, 2, {5}, kSixNames, 0, IntensitySpectrum,
         {{IntensitySpectrum, 5, S | N, "F2"}}, 1, 1},
        {"solution page ignores a quick calculation", 1, 0, {5}, {"I"}, 7, AbsorbanceSpectrum,
         {{AbsorbanceSpectrum, 5, S, ""}, {TransmittanceSpectrum, 5, S, ""}}, 2, 1},
        {"time page, tab 0, natural logarithm of the absorbance", 3, 0, {6, 7}, kSixNames, 7, Absorbance,
         {{Absorbance, 6, T, ""},
          {Transmittance, 6, T, ""},
          {Calculation, 6, T, ""},
          {Absorbance, 6, T | 0x20000, ""},
          {Absorbance, 7, T, ""},
          {Transmittance, 7, T, ""},
          {Calculation, 7, T, ""},
          {Absorbance, 7, T | 0x20000, ""}},
         4, 2},
        {"time page, tab 0, inverse of the transmittance", 3, 0, {7}, {}, 4, Transmittance,
         {{Absorbance, 7, T, ""}, {Transmittance, 7, T, ""}, {Calculation, 7, T, ""}, {Transmittance, 7, T | 0x10000, ""}},
         4, 2},
        {"time page, tab 0, another measurement repeats the concentration", 3, 0, {7}, {}, 7, Intensity,
         {{Absorbance, 7, T, ""}, {Transmittance, 7, T, ""}, {Calculation, 7, T, ""}, {Calculation, 7, T | 0x20000, ""}},
         4, 2},
        {"time page, tab 0, headings without a quick calculation", 3, 0, {6}, kSixNames, 0, Absorbance,
         {{Absorbance, 6, T | N, "A"}, {Transmittance, 6, T | N, "T"}, {Calculation, 6, T | N, "C"}}, 3, 2},
        {"time page, a kind other than 4 and 7 adds nothing", 3, 0, {6}, kSixNames, 5, Absorbance,
         {{Absorbance, 6, T | N, "A"}, {Transmittance, 6, T | N, "T"}, {Calculation, 6, T | N, "C"}}, 3, 2},
        {"time page, first excitation tab names the shown column", 3, 1, {6}, kSixNames, 7, Intensity,
         {{Intensity, 6, T | N, "F1"}, {Calculation, 6, T, ""}, {Intensity, 6, T | N | 0x20000, "F1"}}, 3, 2},
        {"time page, first excitation tab repeats the second column", 3, 1, {6}, kSixNames, 4, Absorbance,
         {{Intensity, 6, T | N, "F1"}, {Calculation, 6, T, ""}, {Calculation, 6, T | 0x10000, ""}}, 3, 2},
        {"time page, runs of no solution run have no concentration", 3, 0, {8}, {}, 0, Absorbance,
         {{Absorbance, 8, T, ""}, {Transmittance, 8, T, ""}}, 2, 2},
        {"concentration page, tab 0", 2, 0, {8}, kSevenNames, 0, Absorbance,
         {{Concentration, 0, 0x15 | N, "C"},
          {Absorbance, 8, 0x15 | N, "A"},
          {Transmittance, 8, 0x15 | N, "T"},
          {UnknownConcentration, 0, 0x15 | N, "Unknown C"},
          {UnknownAbsorbance, 8, 0x5 | N, "Unknown A"},
          {UnknownTransmittance, 8, 0x5 | N, "Unknown T"}},
         2, 1},
        {"concentration page, second excitation tab with six names", 2, 2, {8, 6}, kSixNames, 0, Absorbance,
         {{Concentration, 0, 0x15, ""},
          {Intensity, 8, 0x15, ""},
          {UnknownConcentration, 0, 0x15, ""},
          {UnknownIntensity, 8, 0x5, ""}},
         1, 1},
    };
    for (const PageCase& c : cases) {
        Show(c.page, c.tab);
        SpectrometryExportColumns found;
        bool collected = false;
        const QUuid measurement = m_ids[c.quickCalcSource];
        // The light and concentration pages have collectors of their own, which take no quick
        // calculation. The solution and time pages share one that does, and on the solution page
        // it must have no effect.
        if (c.page == 0)
            collected = m_controller->CollectLightPageColumns(c.runs, c.names, found);
        else if (c.page == 2)
            collected = m_controller->CollectConcentrationPageColumns(c.runs, c.names, found);
        else
            collected = m_controller->CollectSpectrumColumns(c.runs, measurement, c.quickCalc, c.names, found);
        // The unknown-sample columns take the measured run's data set.
        std::vector<ExportColumnItem> expected;
        for (const ExpectedColumn& column : c.columns) {
            ExportColumnItem item = Expected(column);
            // All unknown-sample columns of a tab are expected with one data set: the absorbance's
            // on tab 0, even for the unknown transmittance, and the intensity's on an excitation
            // tab.
            if (column.source >= UnknownIntensity && column.source <= UnknownTransmittance)
                item.DataSetId = m_dataSets[{c.page == 2 && c.tab == 0 ? Absorbance : Intensity, column.run}];
            expected.push_back(item);
        }
        EXPECT_TRUE(collected) << c.what;
        ExpectColumns(found.columns, expected, c.what);
        // On the concentration page this counts the measured columns only: tab 0 lists six columns
        // but reports 2, because the tables belong to no run.
        EXPECT_EQ(found.columnsPerRun, c.columnsPerRun) << c.what;
        EXPECT_EQ(found.mode, c.mode) << c.what;
    }
}

TEST_F(SpectrometerExportTest, EachRunLeftOutIsLoggedWithWhatItLacks)
{
    struct Case {
        const char* what;
        int page;
        int tab;
        QVector<int> runs;
        QStringList warnings;
    };
    const QString prefix = QStringLiteral("SpectrometerController::CollectRunDataSets: run ");
    // Each run left out gives one warning, naming the first thing it lacks: runs 1 and 3 have
    // neither spectrum, but only the absorbance is named. Run 8 is accepted on the time page when
    // exported alone; here it is left out because run 6 beside it has a concentration column.
    const Case cases[] = {
        {"light page, run 4 has no light spectrum", 0, 3, {4, 2},
         {prefix + "4 left out: no data set of column " + m_ids[IntensitySpectrum].toString()}},
        {"solution page, runs 1 and 3 have no absorbance spectrum", 1, 0, {1, 2, 3},
         {prefix + "1 left out: no data set of column " + m_ids[AbsorbanceSpectrum].toString(),
          prefix + "3 left out: no data set of column " + m_ids[AbsorbanceSpectrum].toString()}},
        {"time page, run 8 has data but no concentration column", 3, 0, {6, 8}, {prefix + "8 left out: no concentration column"}},
        {"every run complete", 0, 3, {1, 2}, {}},
    };
    for (const Case& c : cases) {
        Show(c.page, c.tab);
        SpectrometryExportColumns found;
        // A new capture for each case, opened after the page is shown, keeps messages of other
        // cases and of the page change out of the comparison.
        TestSupport::LogCapture log;
        if (c.page == 0)
            m_controller->CollectLightPageColumns(c.runs, {}, found);
        else
            m_controller->CollectSpectrumColumns(c.runs, m_ids[Absorbance], 0, {}, found);
        // Only the collector's own warnings are compared, in the order of the runs. The last case
        // expects none at all.
        EXPECT_EQ(log.Messages(QtWarningMsg).filter("CollectRunDataSets"), c.warnings) << c.what;
    }
}

TEST_F(SpectrometerExportTest, TheConcentrationPageNeedsItsRunsSolutionGroupAndMeasuredData)
{
    Show(2, 0);
    SpectrometryExportColumns found;
    // Each of the four runs made here misses a single requirement and meets the others, so every
    // refusal can be traced to one cause.
    const unsigned noSolution = m_runs->AddRun();
    AddRunData(Absorbance, noSolution, SpectrometryRuns::TimeValues, {0.0}, {1.0});
    const unsigned otherGroup = m_runs->AddRun();
    m_runs->Write(otherGroup, SpectrometryRuns::SolnRun, 9);
    AddRunData(Absorbance, otherGroup, SpectrometryRuns::TimeValues, {0.0}, {1.0});
    // In the right solution group, but without any measured data.
    const unsigned noData = m_runs->AddRun();
    m_runs->Write(noData, SpectrometryRuns::SolnRun, 4);
    const unsigned textSolution = m_runs->AddRun();
    m_runs->Write(textSolution, SpectrometryRuns::SolnRun, QStringLiteral("four"));
    AddRunData(Absorbance, textSolution, SpectrometryRuns::TimeValues, {0.0}, {1.0});
    // The first run of the list decides about the group: with 0 in front, the valid run 8 behind
    // it does not help. The last case uses that same run 8 on tab 3, so there only the tab is
    // wrong.
    const struct {
        const char* what;
        QVector<int> runs;
        int tab;
    } cases[] = {
        {"no run", {}, 0},
        {"run 0 first", {0, 8}, 0},
        {"a run without a solution run", {static_cast<int>(noSolution)}, 0},
        {"a solution run whose group has no tables", {static_cast<int>(otherGroup)}, 0},
        {"a solution run that is no number", {static_cast<int>(textSolution)}, 0},
        {"no data of the measured column", {static_cast<int>(noData)}, 0},
        {"the light tab", {8}, 3},
    };
    for (const auto& c : cases) {
        Show(2, c.tab);
        // Seven names are passed, enough for this page, so a short list cannot be the reason for
        // the refusal.
        EXPECT_FALSE(m_controller->CollectConcentrationPageColumns(c.runs, kSevenNames, found)) << c.what;
        // A refused collection must not leave half of its columns behind, such as the tables
        // without the measured data.
        EXPECT_TRUE(found.columns.isEmpty()) << c.what;
    }
}

TEST_F(SpectrometerExportTest, TheRunMetadataFollowsThePage)
{
    // Run 2 gets all four settings and run 5 only the integration time, to show how gaps look in
    // the table.
    m_runs->Write(2, SpectrometryRuns::Wavelength, 500.0);
    m_runs->Write(2, SpectrometryRuns::IntegrationTime, 10500);
    m_runs->Write(2, SpectrometryRuns::ScansToAverage, 4);
    m_runs->Write(2, SpectrometryRuns::SGSmoothing, 7);
    m_runs->Write(5, SpectrometryRuns::IntegrationTime, 3000);
    m_runs->Write(6, SpectrometryRuns::Bandwidth, 2.5);
    // The unit names come from the same resources the controller can use, so the expected texts do
    // not fix their spelling.
    const QString nm = ZHWResourceInfo::Instance().GetUnitName(1288);
    const QString ms = ZHWResourceInfo::Instance().GetUnitName(257);
    // An empty unit name would make the comparisons below meaningless, so the test stops here in
    // that case.
    ASSERT_FALSE(nm.isEmpty());
    ASSERT_FALSE(ms.isEmpty());
    // In the first case 10500 shows as 10 and 3000 as 3, both cut to whole milliseconds. Run 5
    // shows 35 although no smoothing was written for it, while its wavelength and scans stay
    // empty. On the concentration page the one column is the selected solution run 4 and not the
    // exported run 8. On the time page the column is run 6, with wavelength, slope and intercept
    // taken from run 4, the bandwidth from run 6 itself and no rate.
    const struct {
        const char* what;
        int page;
        int tab;
        QVector<int> runs;
        QStringList titles;
        QStringList names;
        QList<QStringList> values;
    } cases[] = {
        {"solution page, runs 2 and 5", 1, 0, {2, 5}, {"Wavelength", "Integration", "Scans", "Smoothing"},
         {"Run 2", "Run 5"},
         {{"500.000 " + nm, "10 " + ms, "4", "7"}, {"", "3 " + ms, "", "35"}}},
        {"light page", 0, 3, {2}, {"Integration", "Scans", "Smoothing"}, {"Run 2"}, {{"10 " + ms, "4", "7"}}},
        {"concentration page, the selected solution run", 2, 0, {8}, {"Wavelength", "Slope", "Intercept"},
         {"Run 4"}, {{"512.500 " + nm, "0.123", "-0.001"}}},
        {"time page, the solution run's line and the run's bandwidth", 3, 0, {6},
         {"Wavelength", "Slope", "Intercept", "Rate", "Bandwidth"}, {"Run 6"},
         {{"512.500 " + nm, "0.123", "-0.001", "", "2.500 " + nm}}},
    };
    for (const auto& c : cases) {
        Show(c.page, c.tab);
        SpectrometryExportColumns found;
        if (c.page == 0)
            ASSERT_TRUE(m_controller->CollectLightPageColumns(c.runs, {}, found)) << c.what;
        else if (c.page == 2)
            ASSERT_TRUE(m_controller->CollectConcentrationPageColumns(c.runs, {}, found)) << c.what;
        else
            ASSERT_TRUE(m_controller->CollectSpectrumColumns(c.runs, QUuid(), 0, {}, found)) << c.what;
        ExportMetadataTable metadata;
        // The table is built from the collected columns, so the collection has to succeed first.
        // The count per run tells where the next run begins: four columns at two per run give the
        // two metadata columns of runs 2 and 5.
        ASSERT_TRUE(m_controller->BuildRunMetadata(found.columnsPerRun, found.columns, metadata, kMetadataTitles))
            << c.what;
        EXPECT_FALSE(metadata.NoMetadata) << c.what;
        EXPECT_EQ(metadata.RowLabels, c.titles) << c.what;
        EXPECT_EQ(metadata.ColumnNames, c.names) << c.what;
        EXPECT_EQ(metadata.Columns, c.values) << c.what;
    }
}

TEST_F(SpectrometerExportTest, MetadataToleratesShortTitleListsAndRefusesNoColumnsOrNoPage)
{
    Show(1, 0);
    m_runs->Write(2, SpectrometryRuns::ScansToAverage, 4);
    SpectrometryExportColumns found;
    ASSERT_TRUE(m_controller->CollectSpectrumColumns({2}, QUuid(), 0, {}, found));
    ExportMetadataTable metadata;
    ASSERT_TRUE(m_controller->BuildRunMetadata(found.columnsPerRun, found.columns, metadata, {"Wavelength"}));
    // The page fixes the number of rows. Titles that are missing from the list become empty
    // labels, and no row is dropped.
    EXPECT_EQ(metadata.RowLabels, (QStringList{"Wavelength", "", "", ""}));
    ASSERT_EQ(metadata.Columns.size(), 1);
    // Without the format every value is empty.
    EXPECT_EQ(metadata.Columns[0], (QStringList{"", "", "4", "35"}));

    ExportMetadataTable untouched;
    // Without columns there is no run to describe. The table must keep the state it was created
    // in, which is marked as having no metadata.
    EXPECT_FALSE(m_controller->BuildRunMetadata(2, {}, untouched, kMetadataTitles));
    EXPECT_TRUE(untouched.NoMetadata);
    Show(4, 0);
    // The columns are the valid ones from above, so page 4 alone is the reason for the refusal.
    EXPECT_FALSE(m_controller->BuildRunMetadata(found.columnsPerRun, found.columns, untouched, kMetadataTitles));
    EXPECT_TRUE(untouched.NoMetadata);
}

TEST_F(SpectrometerExportTest, TheSelectedSolutionRunNamesTheFourthLineOfTheAnalysisPages)
{
    const QStringList header = {"Title", "Third", "Base", "yyyy"};
    const QString year = QString::number(QDate::currentDate().year());
    // The fourth line gets the name of the selected solution run on the concentration and time
    // pages only. Run 6 is a time run, so selecting it adds no name, and tab 1 has no selection of
    // its own whatever tab 0 holds.
    const struct {
        const char* what;
        int page;
        int tab;
        int selected;
        QVector<int> runs;
        const char* fourthLine;
    } cases[] = {
        {"concentration page", 2, 0, 4, {8}, "Base Run 4"},
        {"time page", 3, 0, 4, {6}, "Base Run 4"},
        {"solution page names no solution run", 1, 0, 4, {2}, "Base"},
        {"a selection that is no solution run of the tab", 3, 0, 6, {6}, "Base"},
        {"a tab without a selection", 3, 1, 0, {6}, "Base"},
    };
    for (const auto& c : cases) {
        Show(c.page, c.tab);
        SpectrometerControllerProbe::SelectSolutionRun(*m_controller, 0, c.selected);
        const QString path = PathOf(QStringLiteral("export.csv"));
        // The file of the previous case is removed, so the lines read below can only come from
        // this export.
        QFile::remove(path);
        ASSERT_TRUE(m_controller->ExportData(path, c.runs, QUuid(), 0, {}, header, kMetadataTitles)) << c.what;
        const QList<QByteArray> lines = Read(path).split('\n');
        ASSERT_GE(lines.size(), 4) << c.what;
        EXPECT_TRUE(lines[0].contains(",Title")) << c.what << " " << lines[0].constData();
        EXPECT_TRUE(lines[1].contains(year.toUtf8())) << c.what << " " << lines[1].constData();
        EXPECT_TRUE(lines[2].contains(",Third")) << c.what << " " << lines[2].constData();
        // The text must fill its whole cell, up to the next comma or the end of the line.
        // Otherwise "Base Run 4" would also pass where plain "Base" is expected.
        EXPECT_TRUE(lines[3].contains(QByteArray(",") + c.fourthLine + ",") ||
                    lines[3].endsWith(QByteArray(",") + c.fourthLine))
            << c.what << " " << lines[3].constData();
    }
    // Looking the selection up enters the tab.
    EXPECT_TRUE(SpectrometerControllerProbe::SelectedSolutionRuns(*m_controller).contains(1));
}

TEST_F(SpectrometerExportTest, TheExportWritesTheColumnsHeadingsAndMetadataToTheFile)
{
    Show(1, 0);
    // Only run 2 gets a setting. Run 5 has none at all, so its metadata column stays empty in
    // every row.
    m_runs->Write(2, SpectrometryRuns::Wavelength, 500.0);
    const QByteArray nm = ZHWResourceInfo::Instance().GetUnitName(1288).toUtf8();
    const QString path = PathOf(QStringLiteral("solution.csv"));
    // The third header text is empty here, so the fourth line of the file has no header cell
    // filled.
    ASSERT_TRUE(m_controller->ExportData(path, {2, 5}, QUuid(), 0, kSixNames, {"Title", "Third", "", "yyyy"},
                                         kMetadataTitles));
    const QByteArray text = Read(path);
    // Both runs' absorbance and transmittance under their headings with the
    // run names, the header lines to the right, then the metadata table.
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 5) << text.constData();
    // Four data columns, an empty one, the header lines, another empty one, then the metadata
    // titles and one column for each run. A heading is the given name followed by the run's name.
    EXPECT_EQ(lines[0], "A Run 2,T Run 2,A Run 5,T Run 5,,Title,,,Run 2,Run 5,");
    // The first row of values shares its line with the date and the first metadata row. Values are
    // written with three decimals, so 79.4 becomes 79.400.
    EXPECT_EQ(lines[1], "0.100,79.400,0.100,79.400,,"  + QByteArray::number(QDate::currentDate().year()) +
                            ",,Wavelength,500.000 " + nm + ",,");
    EXPECT_EQ(lines[2], "0.200,63.100,0.200,63.100,,Third,,Integration,,,");
    EXPECT_EQ(lines[3], "0.300,50.100,0.300,50.100,,,,Scans,,,");
    // The data ends after three rows while the metadata has a fourth, so the data cells are left
    // empty. Run 2 shows 35 because another of its settings was written; run 5, without any, shows
    // nothing.
    EXPECT_EQ(lines[4], ",,,,,,,Smoothing,35,,");
}

TEST_F(SpectrometerExportTest, AnExportThatCannotBeMadeWritesNoFile)
{
    // A file that already exists is the target of most cases, which shows that a refused export
    // does not even empty it.
    const QString existing = PathOf(QStringLiteral("existing.csv"));
    ASSERT_TRUE(TestSupport::StagingFolder::Write(existing, "kept"));
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("folder.csv"))));
    // The first three cases fail on the target although run 2 has the page's data. The others name
    // a writable file and fail on the page or the runs: runs 1 and 3 have no absorbance spectrum,
    // and run 2 belongs to no solution run.
    const struct {
        const char* what;
        int page;
        QString fileName;
        QVector<int> runs;
    } cases[] = {
        {"an empty file name", 1, QString(), {2}},
        {"a folder", 1, PathOf(QStringLiteral("folder.csv")), {2}},
        {"a missing folder", 1, PathOf(QStringLiteral("missing/out.csv")), {2}},
        {"no page", -1, existing, {2}},
        {"a page outside 0-3", 4, existing, {2}},
        {"no run", 1, existing, {}},
        {"runs without the page's data", 1, existing, {1, 3}},
        {"a negative run", 1, existing, {-2}},
        {"the concentration page without a solution group", 2, existing, {2}},
    };
    for (const auto& c : cases) {
        Show(c.page, 0);
        EXPECT_FALSE(m_controller->ExportData(c.fileName, c.runs, QUuid(), 0, kSixNames, {"T", "", "", ""},
                                              kMetadataTitles))
            << c.what;
        // Checked after every case, also after those that name another target.
        EXPECT_EQ(Read(existing), QByteArray("kept")) << c.what;
    }
    // The export must not create the folder it was pointed at.
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace SpectrometerExportTests
