// The spectrometry module's run, solution, concentration and information
// requests through the view model, over the real libraries with a simulated
// spectrometer and the calculator: replies compared whole, state checked on
// the controller, the spectrometer and the repository.
#include "app/spectrometry/support/ConcentrationRig.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/controller/SpectrometryRunParameter.h"
#include "app/spectrometry/controller/SpectrometryTypes.h"
#include "core/text/ZNumberFormatter.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "support/TestLocale.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

namespace {

using namespace SpectrometryTestSupport;

// Compared as part of whole reply texts, so the braces and dashes count; a reply carries exactly
// this where it has no identifier to give, as in request 13 without measured values.
const std::string kNullEuidText = "{00000000-0000-0000-0000-000000000000}";

std::string Num(int number)
{
    return std::to_string(number);
}

// Expected ids go through the same HandlerParams conversion that the null id comparisons rely on,
// so braces and letter case need not be repeated by hand in the expected replies.
std::string IdOf(const QUuid& id)
{
    return HandlerParams::EuidText(id);
}

// Adds direct access to the simulated spectrometer's settings; the controller, run creation and
// the request helpers come from the rig. GoogleTest builds a new fixture object for each test, so
// a test has to create the runs it needs itself.
class SpectrometryAnalysisRequestsTest : public ConcentrationRig {
protected:
    // Dereferences the controller's pointer without a check, so it may be called only while the
    // controller has a spectrometer. The settings are fetched anew on each call instead of being
    // kept in the fixture.
    Drosk::ISpectrometerSettings& Settings() { return *m_controller->GetSpectrometerSettings(); }

};

// Three runs carry different amounts of stored settings, because the replies tell apart a value
// that is present, a value missing beside others, and a run with nothing stored.
TEST_F(SpectrometryAnalysisRequestsTest, TheRunSettingRequestsReadWhatTheRunStores)
{
    const int full = MakeRun({1, 2, 0});
    // Stored 1000 times larger than it is reported: request 36 answers 250 for this 250000.
    SetRunParameter(full, Spectrometry::IntegrationTime, 250000);
    SetRunParameter(full, Spectrometry::NumScansAvg, 4);
    SetRunParameter(full, Spectrometry::SGSmoothing, 11);
    SetRunParameter(full, Spectrometry::SGSmoothLock, 1);
    SetRunParameter(full, Spectrometry::Bandwidth, 2.5);
    SetRunParameter(full, Spectrometry::Wavelength, 500.0);
    // Holds one setting, so the run counts as having settings while the other values are missing.
    // Request 36 then succeeds with -1, whereas it fails for the run that has none.
    const int scansOnly = MakeRun({1, 2, 0});
    SetRunParameter(scansOnly, Spectrometry::NumScansAvg, 3);
    // Gets no settings at all. The requests differ here: 36 and 38 answer a bare failure, 40
    // succeeds with -1 for both values, and 44 and 46 report failure but still name the run and
    // give -1.
    const int bare = MakeRun({1, 2, 0});
    const std::string f = Num(full), s = Num(scansOnly), b = Num(bare);
    // Requests are written as bare members without the outer braces. Replies are compared as text,
    // so an expected reply must list its members in the sorted order used here, capitals before
    // small letters, and write numbers exactly as the reply does: 2.5, but 500 without decimals.
    const std::pair<std::string, std::string> cases[] = {
        {R"("Function":36,"runNumber":)" + f, R"({"runNumber":)" + f + R"(,"runValue":250,"success":true})"},
        {R"("Function":38,"runNumber":)" + f, R"({"runNumber":)" + f + R"(,"runValue":4,"success":true})"},
        {R"("Function":40,"runNumber":)" + f, R"({"runNumber":)" + f + R"(,"runState":1,"runValue":11,"success":true})"},
        {R"("Function":46,"runNumber":)" + f, R"({"runNumber":)" + f + R"(,"runValue":2.5,"success":true})"},
        {R"("Function":44,"runNumber":)" + f, R"({"runName":"Run )" + f + R"(","runNumber":)" + f +
                                                   R"(,"success":true,"wavelengthString":"500","wavelengthValue":500})"},
        // A setting the run lacks reads -1, a missing smoothing 35.
        {R"("Function":36,"runNumber":)" + s, R"({"runNumber":)" + s + R"(,"runValue":-1,"success":true})"},
        {R"("Function":40,"runNumber":)" + s, R"({"runNumber":)" + s + R"(,"runState":-1,"runValue":35,"success":true})"},
        // A run without settings.
        {R"("Function":36,"runNumber":)" + b, R"({"success":false})"},
        {R"("Function":38,"runNumber":)" + b, R"({"success":false})"},
        {R"("Function":40,"runNumber":)" + b, R"({"runNumber":)" + b + R"(,"runState":-1,"runValue":-1,"success":true})"},
        {R"("Function":46,"runNumber":)" + b, R"({"runNumber":)" + b + R"(,"runValue":-1,"success":false})"},
        {R"("Function":44,"runNumber":)" + b, R"({"runName":"Run )" + b + R"(","runNumber":)" + b +
                                                   R"(,"success":false,"wavelengthString":"-1","wavelengthValue":-1})"},
        // Run 0 is no run, except for the live bandwidth.
        {R"("Function":36,"runNumber":0)", R"({"success":false})"},
        {R"("Function":40,"runNumber":0)", R"({"success":false})"},
        {R"("Function":44,"runNumber":0)", R"({"success":false})"},
        // Missing or mistyped keys, and numbers no run number can be.
        {R"("Function":36)", R"({"success":false})"},
        {R"("Function":38,"runNumber":"1")", R"({"success":false})"},
        {R"("Function":46,"runNumber":1e300)", R"({"success":false})"},
        {R"("Function":43)", R"({"success":false})"},
    };
    // The request is streamed into the message because the assertion is shared by the whole table;
    // without it a failure would not say which case broke.
    for (const auto& [request, reply] : cases)
        EXPECT_EQ(AskText(request), reply) << request;
    // Run 0 reads the device, not a stored run. The expected number is read back from the
    // settings, so the check does not depend on the device keeping exactly 3.0.
    Settings().SetBandwidth(3.0);
    EXPECT_EQ(AskText(R"("Function":46,"runNumber":0)"),
              R"({"runNumber":0,"runValue":)" + JsonText(Settings().GetBandwidth()) + R"(,"success":true})");
}

// Two runs with wavelengths differ only in whether an analysis run refers to them, which isolates
// hasAnalysisRuns. The request key is solutionRunNumber, but the reply gives the number back as
// runNumber.
TEST_F(SpectrometryAnalysisRequestsTest, ASolutionRunsAnalysisInfoNamesItUnderRunNumber)
{
    const int solution = MakeRun({1, 2, 0});
    const int lone = MakeRun({1, 2, 0});
    SetRunParameter(solution, Spectrometry::Wavelength, 512.26);
    SetRunParameter(lone, Spectrometry::Wavelength, 430.0);
    // The third number ties this run to the solution; that link turns hasAnalysisRuns true for it
    // while the lone run stays false.
    MakeRun({6, 0, solution});
    // The text is rounded to one decimal while the number keeps its full value: 512.26 gives
    // "512.3" beside 512.26. A whole number gets no decimal, so 430 reads "430".
    EXPECT_EQ(AskText(R"("Function":43,"solutionRunNumber":)" + Num(solution)),
              R"({"hasAnalysisRuns":true,"runNumber":)" + Num(solution) +
                  R"(,"success":true,"wavelengthString":"512.3","wavelengthValue":512.26})");
    EXPECT_EQ(AskText(R"("Function":43,"solutionRunNumber":)" + Num(lone)),
              R"({"hasAnalysisRuns":false,"runNumber":)" + Num(lone) +
                  R"(,"success":true,"wavelengthString":"430","wavelengthValue":430})");
    // A run that exists but has no stored wavelength is refused just like run 0, so the missing
    // wavelength alone is enough for a failure.
    EXPECT_EQ(AskText(R"("Function":43,"solutionRunNumber":)" + Num(MakeRun({1, 2, 0}))), R"({"success":false})");
    EXPECT_EQ(AskText(R"("Function":43,"solutionRunNumber":0)"), R"({"success":false})");
}

// Checks the free mapping functions directly, without any request. Forward and backward mapping
// are tested apart because they are not exact inverses: several types lead back to one tab.
TEST_F(SpectrometryAnalysisRequestsTest, TabsMapToMeasurementTypesAndSavedPagesAreChecked)
{
    struct TypeCase {
        int tab;
        bool timePage;
        bool mapped;
        int type;
    };
    // On the time page the type is the ordinary one plus 5: tab 0 goes from 1 to 6, tab 1 from 3
    // to 8 and tab 2 from 4 to 9. Tabs 3 and -1 lie just outside the mapped range.
    for (const TypeCase& c : {TypeCase{0, false, true, 1}, TypeCase{1, false, true, 3}, TypeCase{2, false, true, 4},
                              TypeCase{0, true, true, 6}, TypeCase{1, true, true, 8}, TypeCase{2, true, true, 9},
                              TypeCase{3, false, false, -7}, TypeCase{-1, true, false, -7}}) {
        // Starts at a value that no tab maps to. If the tab is refused, the output must still be
        // -7, which shows that a failed call leaves the caller's variable alone.
        int type = -7;
        EXPECT_EQ(Spectrometry::MeasurementTypeForTab(c.tab, c.timePage, type), c.mapped) << c.tab;
        EXPECT_EQ(type, c.type) << c.tab << c.timePage;
    }
    // Types 1, 2, 6 and 7 share tab 0, though the forward mapping yields just 1 and 6 for it.
    // Types 5 and 0 belong to no tab and give -1.
    const std::pair<int, int> tabs[] = {{7, 0}, {6, 0}, {2, 0}, {1, 0}, {3, 1}, {8, 1}, {4, 2}, {9, 2}, {5, -1}, {0, -1}};
    for (const auto& [type, tab] : tabs)
        EXPECT_EQ(Spectrometry::TabForMeasurementType(type), tab) << type;
    // Runs one step past both ends of the tabs 0 to 2, so -1 and 3 are shown to be no excitation
    // tabs rather than being left undefined.
    for (int tab = -1; tab <= 3; ++tab)
        EXPECT_EQ(Spectrometry::IsExcitationTab(tab), tab == 1 || tab == 2) << tab;
    struct PageCase {
        int page, tab;
        bool valid;
    };
    // Tab 3 is accepted with page 0 and refused with page 1, while tab 0 is accepted with page 1
    // and refused with page 0. Page and tab therefore have to be checked as a pair; two separate
    // range checks would let these through.
    for (const PageCase& c : {PageCase{0, 3, true}, PageCase{2, 1, true}, PageCase{1, 0, true}, PageCase{3, 2, true},
                              PageCase{0, 0, false}, PageCase{4, 0, false}, PageCase{1, 3, false},
                              PageCase{-1, 0, false}}) {
        EXPECT_EQ(Spectrometry::IsValidPageAndTab(c.page, c.tab), c.valid) << c.page << c.tab;
    }
}

// The same request has two outcomes. Without a selected solution run the page's defaults overwrite
// the spectrometer settings; with one selected the settings stay and the run's wavelength is
// applied. The first half must therefore run before any solution is selected.
TEST_F(SpectrometryAnalysisRequestsTest, APageChangeWithoutASelectedSolutionSetsThePagesDefaults)
{
    struct Case {
        int page, tab;
        int expectedPage;
        int smoothing;
    };
    // Smoothing is the default that differs by page: 35 on page 1 and 0 on page 0. The order
    // matters too, since the refused page change further down expects page 0 to be the one left
    // current.
    const Case cases[] = {{1, 0, 1, 35}, {0, 3, 0, 0}};
    for (const Case& c : cases) {
        // Each setting is first moved away from its default, otherwise the checks would pass even
        // if the request changed nothing: 250000 must become 10000, 9 must become 1, and 5 must
        // become the page's own smoothing.
        Settings().SetIntegrationTime(250000);
        Settings().SetScansToAverage(9);
        Settings().SetSmoothing(5);
        // The lock is kept by page, so it is set on the page about to be opened and must be
        // released by opening it.
        m_controller->SetSmoothingLocked(c.page, true);
        EXPECT_EQ(AskText(R"("Function":9,"pageType":)" + Num(c.page) + R"(,"tabType":)" + Num(c.tab)),
                  R"({"success":true})");
        EXPECT_EQ(m_controller->GetCurrentPage(), c.expectedPage);
        EXPECT_EQ(m_controller->GetCurrentTab(), c.tab);
        EXPECT_EQ(Settings().GetIntegrationTime(), 10000) << c.page;
        EXPECT_EQ(Settings().GetScansToAverage(), 1) << c.page;
        EXPECT_EQ(Settings().GetSmoothing(), c.smoothing) << c.page;
        EXPECT_FALSE(m_controller->IsSmoothingLocked(c.page)) << c.page;
    }
    // A pair no page has is not passed on, and still answers success.
    EXPECT_EQ(AskText(R"("Function":9,"pageType":2,"tabType":4)"), R"({"success":true})");
    // Still the page from the last loop case. Had the pair 2 and 4 reached the controller, this
    // would read 2.
    EXPECT_EQ(m_controller->GetCurrentPage(), 0);
    // Unlike a pair that merely does not exist, a missing key is answered with a failure.
    EXPECT_EQ(AskText(R"("Function":9,"pageType":2)"), R"({"success":false})");

    // With a selected solution run the page takes its wavelength instead.
    const int solution = MakeRun({1, 2, 0});
    SetRunParameter(solution, Spectrometry::Wavelength, 520.0);
    // A value that is not the default, so finding it unchanged after the page change proves that
    // the defaults were skipped.
    Settings().SetIntegrationTime(250000);
    // An ASSERT, because the checks below mean nothing unless the solution is really selected.
    ASSERT_EQ(AskText(R"("Function":29,"tabType":0,"solutionRunNumber":)" + Num(solution)), R"({"success":true})");
    // Set after the selection, so the 520 read at the end can only come from the page change and
    // not from selecting the run.
    Settings().SetWavelength(450.0);
    ASSERT_EQ(AskText(R"("Function":9,"pageType":1,"tabType":0)"), R"({"success":true})");
    EXPECT_EQ(Settings().GetIntegrationTime(), 250000);
    EXPECT_DOUBLE_EQ(Settings().GetWavelength(), 520.0);
}

// The steps build on each other: no runs, runs without a selection, a first selection by request
// 16, a changed one by request 29, and finally a run that uses the selected solution. Moving a
// step changes the ids expected after it.
TEST_F(SpectrometryAnalysisRequestsTest, SolutionRunsAreListedAndSelectedPerTab)
{
    // With no solution runs, both requests fail; request 11 still fills in hasRuns and a solnRunID
    // of 0.
    EXPECT_EQ(AskText(R"("Function":17,"tabType":0)"), R"({"success":false})");
    EXPECT_EQ(AskText(R"("Function":11,"pageType":1,"tabType":0)"), R"({"hasRuns":false,"solnRunID":0,"success":false})");
    const int first = MakeRun({1, 2, 0});
    const int second = MakeRun({1, 2, 0});
    SetRunParameter(second, Spectrometry::Wavelength, 610.0);
    // A run of another type, which must not show up in the solution list below.
    MakeRun({3, 2, 0});
    // The part of the reply that does not depend on the selection, starting with the comma after
    // the solnRunID value. It is reused after a run has been selected, which also shows that
    // selecting leaves order and content of the list alone.
    const std::string list = R"(,"solnRunList":[{"hasAnalysisWavelength":false,"solnRunID":)" + Num(first) +
                             R"(,"solnRunName":"Run )" + Num(first) + R"("},{"hasAnalysisWavelength":true,"solnRunID":)" +
                             Num(second) + R"(,"solnRunName":"Run )" + Num(second) + R"("}],"success":true})";
    // A solnRunID of 0 means that the tab has no selected run yet, although the list already holds
    // two.
    EXPECT_EQ(AskText(R"("Function":17,"tabType":0)"), R"({"solnRunID":0)" + list);
    EXPECT_EQ(AskText(R"("Function":17,"tabType":3)"), R"({"success":false})");
    EXPECT_EQ(AskText(R"("Function":11,"pageType":1,"tabType":0)"), R"({"hasRuns":true,"solnRunID":0,"success":true})");

    // Request 16 selects only for a tab without a selection.
    EXPECT_EQ(AskText(R"("Function":16,"tabType":0,"solutionRunNumber":0)"), R"({"success":false})");
    EXPECT_EQ(AskText(R"("Function":16,"tabType":3,"solutionRunNumber":)" + Num(first)), R"({"success":false})");
    EXPECT_EQ(AskText(R"("Function":16,"tabType":0,"solutionRunNumber":)" + Num(second)),
              R"({"analysisWavelength":610,"hasAnalysisWavelength":true,"solnRunID":)" + Num(second) +
                  R"(,"success":true})");
    // Asks for the first run but is answered with the second, the one already selected, and its
    // wavelength of 610. The request succeeds, so a caller has to read solnRunID to learn which
    // run is in use.
    EXPECT_EQ(AskText(R"("Function":16,"tabType":0,"solutionRunNumber":)" + Num(first)),
              R"({"analysisWavelength":610,"hasAnalysisWavelength":true,"solnRunID":)" + Num(second) +
                  R"(,"success":true})");
    // The controller gives run numbers as unsigned while the rig gives int; the cast keeps the
    // comparison between equal types.
    EXPECT_EQ(m_controller->GetSelectedSolutionRunForTab(0), static_cast<unsigned>(second));
    EXPECT_EQ(AskText(R"("Function":17,"tabType":0)"), R"({"solnRunID":)" + Num(second) + list);

    // Request 29 changes it, for tabs 0 to 2 only.
    EXPECT_EQ(AskText(R"("Function":29,"tabType":0,"solutionRunNumber":)" + Num(first)), R"({"success":true})");
    EXPECT_EQ(m_controller->GetSelectedSolutionRunForTab(0), static_cast<unsigned>(first));
    // -1 and 3 are the nearest values outside the accepted tabs. The run number is valid, so the
    // tab alone causes the refusal.
    EXPECT_EQ(AskText(R"("Function":29,"tabType":-1,"solutionRunNumber":)" + Num(first)), R"({"success":false})");
    EXPECT_EQ(AskText(R"("Function":29,"tabType":3,"solutionRunNumber":)" + Num(first)), R"({"success":false})");

    // The concentration and time pages report the selected solution's use.
    EXPECT_EQ(AskText(R"("Function":11,"pageType":3,"tabType":1)"), R"({"hasRuns":false,"solnRunID":0,"success":false})");
    EXPECT_EQ(AskText(R"("Function":11,"pageType":3,"tabType":0)"),
              R"({"hasAnalysisWavelength":false,"hasRuns":false,"solnRunID":)" + Num(first) + R"(,"success":false})");
    // Gives the selected solution a dependent run that page 3 counts, turning both hasRuns and
    // success true there.
    MakeRun({6, 0, first});
    EXPECT_EQ(AskText(R"("Function":11,"pageType":3,"tabType":0)"),
              R"({"hasAnalysisWavelength":false,"hasRuns":true,"solnRunID":)" + Num(first) + R"(,"success":true})");
    // Page 2 does not count that run. It also answers success without any runs, where page 3
    // reported a failure in the same situation.
    EXPECT_EQ(AskText(R"("Function":11,"pageType":2,"tabType":0)"),
              R"({"hasAnalysisWavelength":false,"hasRuns":false,"solnRunID":)" + Num(first) + R"(,"success":true})");
    EXPECT_EQ(AskText(R"("Function":11,"pageType":5,"tabType":0)"), R"({"hasRuns":false,"solnRunID":0,"success":false})");
}

// Each entry is a pair of run number and details, in the order the runs were made. The run of
// another type made between them and the time texts are the parts most easily broken by a change.
TEST_F(SpectrometryAnalysisRequestsTest, AllRunInfoListsNamedRunsAsPairsWithTheirTimes)
{
    const int first = MakeRun({1, 2, 0});
    const int third = MakeRun({1, 2, 0});
    MakeRun({3, 2, 0});
    const QDateTime start(QDate(2026, 3, 4), QTime(9, 15));
    const QDateTime stop(QDate(2026, 3, 4), QTime(9, 20));
    ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
    // Both runs get a start time but only the first a stop time; the other gets an empty QVariant,
    // which must come out as an empty StopTime text and not as a missing member.
    for (const int run : {first, third}) {
        parameters->SetRunParameterValue(RunIdOf(run), StartTimeParameterID, start, true, false);
        parameters->SetRunParameterValue(RunIdOf(run), StopTimeParameterID, run == first ? QVariant(stop) : QVariant(),
                                         true, false);
    }
    // Formatted with the system locale's short format, as the reply is, so the expected text
    // follows the machine's regional settings instead of assuming one notation.
    const std::string startText = QLocale::system().toString(start, QLocale::ShortFormat).toStdString();
    const std::string stopText = QLocale::system().toString(stop, QLocale::ShortFormat).toStdString();
    // lastKey is the index of the last entry: 1 for these two pairs and -1 for an empty list.
    const std::string expected = R"({"AllRunInfo":[[)" + Num(first) + R"(,{"RunName":"Run )" + Num(first) +
                                 R"(","RunNumber":)" + Num(first) + R"(,"StartTime":")" + startText +
                                 R"(","StopTime":")" + stopText + R"("}],[)" + Num(third) + R"(,{"RunName":"Run )" +
                                 Num(third) + R"(","RunNumber":)" + Num(third) + R"(,"StartTime":")" + startText +
                                 R"(","StopTime":""}]],"lastKey":1,"success":true})";
    EXPECT_EQ(AskText(R"("Function":12,"getGlyphInfo":false,"pageType":1,"tabType":0)"), expected);
    // With glyph information the colour and symbol are checked for presence and form, not for
    // value: the colour must be a # followed by six characters.
    const JsonValue glyphs = Ask(R"("Function":12,"getGlyphInfo":true,"pageType":1,"tabType":0)");
    const JsonObject& firstEntry = glyphs.AsObject().at("AllRunInfo").AsArray().at(0).AsArray().at(1).AsObject();
    // Must be an ASSERT placed before the reads below, because at() throws when the member is
    // absent.
    ASSERT_EQ(firstEntry.count("DataColor"), 1u);
    EXPECT_EQ(firstEntry.at("DataColor").AsString().size(), 7u);
    EXPECT_EQ(firstEntry.at("DataColor").AsString()[0], '#');
    EXPECT_EQ(firstEntry.count("DataSymbol"), 1u);

    // A refused request and an empty list both give a lastKey of -1, so success is what separates
    // them. getGlyphInfo has to be present and a real boolean; the number 1 is refused. The last
    // case is a valid pair that simply has no runs.
    const std::pair<std::string, std::string> cases[] = {
        {R"("Function":12,"pageType":1,"tabType":0)", R"({"lastKey":-1,"success":false})"},
        {R"("Function":12,"getGlyphInfo":1,"pageType":1,"tabType":0)", R"({"lastKey":-1,"success":false})"},
        {R"("Function":12,"getGlyphInfo":false,"pageType":1)", R"({"lastKey":-1,"success":false})"},
        {R"("Function":12,"getGlyphInfo":false,"pageType":1,"tabType":5)", R"({"lastKey":-1,"success":false})"},
        {R"("Function":12,"getGlyphInfo":false,"pageType":2,"tabType":0)", R"({"lastKey":-1,"success":false})"},
        {R"("Function":12,"getGlyphInfo":false,"pageType":0,"tabType":3)",
         R"({"AllRunInfo":[],"lastKey":-1,"success":true})"},
    };
    for (const auto& [request, reply] : cases)
        EXPECT_EQ(AskText(request), reply) << request;
}

// Requests 18, 19 and 20 describe a run from different sides. The steps go from plain settings,
// through a stored line, to a standard run with a calculation, and the earlier replies must be
// taken before the later data exists.
TEST_F(SpectrometryAnalysisRequestsTest, RunSettingsAndSolutionDetailsReportTheStoredValues)
{
    const int solution = MakeRun({1, 2, 0});
    SetRunParameter(solution, Spectrometry::IntegrationTime, 12000);
    SetRunParameter(solution, Spectrometry::Wavelength, 480.0);
    SetRunParameter(solution, Spectrometry::Bandwidth, 1.5);
    const std::string s = Num(solution);
    QUuid intensitySpectrum;
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(0, false, intensitySpectrum));
    // The run's own intensity data set, needed here because request 18 takes runName from it as
    // long as it exists.
    const ZData::IDataInfo* spectrum =
        ZData::IRepository::Instance()->GetSourceWithDataSets(intensitySpectrum)->FindDataSetByGroup(1, solution);
    ASSERT_NE(spectrum, nullptr);
    // The stored 12000 is reported as 12. Scans and smoothing were never stored, so they read -1,
    // -1 for the lock, and 35 for the smoothing value.
    EXPECT_EQ(AskText(R"("Function":18,"runNumber":)" + s),
              JsonText(JsonObject{{"integrationTime", 12},
                                  {"numberScansToAvg", -1},
                                  {"runName", HandlerParams::Utf8(spectrum->GetName())},
                                  {"runNumber", solution},
                                  {"smoothingLocked", -1},
                                  {"smoothingValue", 35}}));
    // A solution run records no intensity spectrum: the name is the run's.
    auto* spectra =
        dynamic_cast<ZDataMeasurement*>(ZData::IRepository::Instance()->GetSourceWithDataSets(intensitySpectrum));
    ASSERT_NE(spectra, nullptr);
    // Removes the source of the name, so that the same request has to fall back to the run's name.
    // The spectrum pointer must not be used after this line.
    spectra->DeleteDataSet(spectrum->GetDataSetID(), false);
    EXPECT_EQ(MemberText(Ask(R"("Function":18,"runNumber":)" + s), "runName"), "\"Run " + s + "\"");
    // A run without settings, run 0 and a missing key share one answer: runNumber 0 and no success
    // member, so callers have to test the number.
    EXPECT_EQ(AskText(R"("Function":18,"runNumber":)" + Num(MakeRun({1, 2, 0}))), R"({"runNumber":0})");
    EXPECT_EQ(AskText(R"("Function":18,"runNumber":0)"), R"({"runNumber":0})");
    EXPECT_EQ(AskText(R"("Function":18)"), R"({"runNumber":0})");
    // Taken before a line is stored. Slope, intercept source and run name are then left out of the
    // reply altogether instead of being filled with defaults, which MemberText shows as
    // "<missing>".
    const JsonValue withoutLine = Ask(R"("Function":19,"solutionRunNumber":)" + s);
    EXPECT_EQ(MemberText(withoutLine, "analysisWavelength"), "480");
    EXPECT_EQ(MemberText(withoutLine, "bandwidth"), "1.5");
    EXPECT_EQ(MemberText(withoutLine, "integrationTime"), "12");
    EXPECT_EQ(MemberText(withoutLine, "slope"), "<missing>");
    EXPECT_EQ(MemberText(withoutLine, "slopeIntSource"), "<missing>");
    EXPECT_EQ(MemberText(withoutLine, "runName"), "<missing>");
    // Stores the line that the next request 19 must include; fromFit true comes back as a
    // slopeIntSource of 0.
    Ask(R"("Function":49,"solutionRunNumber":)" + s + R"(,"slope":0.5,"intercept":0.25,"fromFit":true)");
    const JsonValue withLine = Ask(R"("Function":19,"solutionRunNumber":)" + s);
    EXPECT_EQ(MemberText(withLine, "slope"), "0.5");
    EXPECT_EQ(MemberText(withLine, "intercept"), "0.25");
    EXPECT_EQ(MemberText(withLine, "slopeIntSource"), "0");
    EXPECT_EQ(AskText(R"("Function":19)"), R"({"runNumber":0})");

    // Request 20 knows the solution of a standard run with a calculation.
    const int standard = MakeRun({6, 0, solution});
    WriteRunValues(standard, {0.3});
    // Request 20 finds the solution through this calculation, so it has to exist before the
    // request is sent.
    ASSERT_FALSE(m_controller->CreateConcentrationCalculation(solution, standard).isNull());
    const JsonValue info = Ask(R"("Function":20,"runNumber":)" + Num(standard));
    EXPECT_EQ(MemberText(info, "solnRunID"), s);
    EXPECT_EQ(MemberText(info, "runNumber"), Num(standard));
    // No bandwidth was stored for the standard run. The reply gives -1 and does not borrow the 1.5
    // of its solution.
    EXPECT_EQ(MemberText(info, "bandwidth"), "-1");
    // The solution run is not itself the subject of a calculation, so the reply shrinks to the run
    // number.
    EXPECT_EQ(AskText(R"("Function":20,"runNumber":)" + s), R"({"runNumber":)" + s + "}");
}

// The value is stored for whichever run is named, but the device follows only when that run is the
// selected one. Two runs are needed to see both halves.
TEST_F(SpectrometryAnalysisRequestsTest, TheAnalysisWavelengthIsStoredAndGivenToTheSpectrometerForTheSelectedRun)
{
    const int solution = MakeRun({1, 2, 0});
    const int other = MakeRun({1, 2, 0});
    ASSERT_EQ(AskText(R"("Function":29,"tabType":0,"solutionRunNumber":)" + Num(solution)), R"({"success":true})");
    // A known starting point, different from both requested wavelengths, so that an unwanted
    // change of the device is visible.
    Settings().SetWavelength(400.0);
    // The run is not selected: the reply confirms 450.5, without the trailing zero that was sent,
    // and the device stays at 400.
    EXPECT_EQ(AskText(R"("Function":45,"runNumber":)" + Num(other) + R"(,"runValue":450.50)"),
              R"({"runNumber":)" + Num(other) + R"(,"success":true,"wavelengthString":"450.5","wavelengthValue":450.5})");
    EXPECT_DOUBLE_EQ(Settings().GetWavelength(), 400.0);
    EXPECT_EQ(AskText(R"("Function":45,"runNumber":)" + Num(solution) + R"(,"runValue":530)"),
              R"({"runNumber":)" + Num(solution) + R"(,"success":true,"wavelengthString":"530","wavelengthValue":530})");
    EXPECT_DOUBLE_EQ(Settings().GetWavelength(), 530.0);
    EXPECT_EQ(AskText(R"("Function":45,"runNumber":0,"runValue":530)"), R"({"success":false})");
    EXPECT_EQ(AskText(R"("Function":45,"runNumber":)" + Num(other)), R"({"success":false})");
}

// Request 49 takes the line as numbers and request 50 as texts; each refuses the other's form.
// Both answer in the form of request 48, which reads the stored line back.
TEST_F(SpectrometryAnalysisRequestsTest, TheLineIsStoredFromNumbersOrTheUsersTextAndReadBack)
{
    const int solution = MakeRun({1, 2, 0});
    const std::string s = Num(solution);
    // A run without a stored line reads as slope 1 and intercept 0, and the source of -1 is what
    // marks these as defaults. A fitted line has source 0 and an entered one source 1.
    EXPECT_EQ(AskText(R"("Function":48,"solutionRunNumber":)" + s),
              R"({"intercept":0,"interceptString":"0","slope":1,"slopeIntSource":-1,"slopeString":"1","solutionRunNumber":)" +
                  s + R"(,"success":true})");
    struct Case {
        std::string request;
        std::string reply;
    };
    // Order matters: the second case is the last one accepted, and its slope of 0.25 must survive
    // the refusals. "1e999" is too large for a double, and fromFit must be a boolean, so "yes" and
    // 1 are refused even with readable numbers.
    const Case cases[] = {
        {R"("Function":49,"slope":0.5,"intercept":0.05,"fromFit":true)",
         R"({"intercept":0.05,"interceptString":"0.05","slope":0.5,"slopeIntSource":0,"slopeString":"0.5","solutionRunNumber":)" +
             s + R"(,"success":true})"},
        {R"("Function":49,"slope":0.25,"intercept":0,"fromFit":false)",
         R"({"intercept":0,"interceptString":"0","slope":0.25,"slopeIntSource":1,"slopeString":"0.25","solutionRunNumber":)" +
             s + R"(,"success":true})"},
        {R"("Function":49,"slope":0.125,"intercept":0,"fromFit":"yes")", R"({"success":false})"},
        {R"("Function":49,"slope":"0.125","intercept":0,"fromFit":true)", R"({"success":false})"},
        {R"("Function":50,"slope":"1e999","intercept":"0","fromFit":true)", R"({"success":false})"},
        {R"("Function":50,"slope":"0,125","intercept":"0","fromFit":1)", R"({"success":false})"},
        {R"("Function":50,"slope":0.125,"intercept":"0","fromFit":true)", R"({"success":false})"},
    };
    // The run number is appended here, which is why the requests in the table lack it.
    for (const Case& c : cases)
        EXPECT_EQ(AskText(c.request + R"(,"solutionRunNumber":)" + s), c.reply) << c.request;
    // The refused ones stored nothing.
    EXPECT_EQ(MemberText(Ask(R"("Function":48,"solutionRunNumber":)" + s), "slope"), "0.25");
    EXPECT_EQ(AskText(R"("Function":48,"solutionRunNumber":0)"), R"({"success":false})");

    // Texts are read in the user's notation whichever mark the page used.
    for (const auto kind : {TestSupport::LocaleKind::German, TestSupport::LocaleKind::Neutral}) {
        // Declared inside the loop so that it covers one pass: the request, the reply and the
        // expected text below must all be made under the same locale.
        TestSupport::TestLocale locale(kind);
        // Comma and point must both be read as 1.25 under each locale; taking the comma for a
        // thousands mark would give 125.
        for (const char* text : {"1,25", "1.25"}) {
            const JsonValue reply =
                Ask(R"("Function":50,"slope":")" + std::string(text) + R"(","intercept":"-0.5","fromFit":false,"solutionRunNumber":)" + s);
            EXPECT_EQ(MemberText(reply, "slope"), "1.25") << text;
            EXPECT_EQ(MemberText(reply, "intercept"), "-0.5") << text;
            // Built with the formatter while the test locale is still in force, because the text
            // follows the user's notation although the number in the reply does not.
            EXPECT_EQ(MemberText(reply, "slopeString"), "\"" + ZNumberFormatter::FormatDouble(1.25, true, 6, false, true).toStdString() + "\"");
        }
    }
}

TEST_F(SpectrometryAnalysisRequestsTest, TheFittedLineOfTwoStandardsTurnsATimeRunIntoConcentrations)
{
    // Standards 0.2 and 0.4 at absorbances 0.25 and 0.45 give the line
    // A = 1.0 c + 0.05; a time run at 0.35 reads (0.35 - 0.05) / 1.0.
    const int solution = MakeRun({1, 2, 0});
    // The line is stored directly as numbers through request 49. Only the success member is looked
    // at, and the ASSERT stops the test if there is no line to calculate with.
    ASSERT_EQ(JsonText(Ask(R"("Function":49,"slope":1.0,"intercept":0.05,"fromFit":true,"solutionRunNumber":)" +
                           Num(solution))
                           .AsObject()
                           .at("success")),
              "true");
    const int standard = MakeRun({6, 0, solution});
    WriteRunValues(standard, {0.35, 0.35});
    // Links the solution, which holds the line, with the run that holds the measured values. The
    // returned id is the data source of the results and the concMeasID of requests 33 and 34.
    const QUuid calculation = m_controller->CreateConcentrationCalculation(solution, standard);
    ASSERT_FALSE(calculation.isNull());
    const std::vector<double> values = SettledValues(calculation, 2);
    // Guards the index below: with fewer values than the two written, values[0] might not exist.
    ASSERT_EQ(values.size(), 2u);
    // Compared with a tolerance because 0.35, 0.05 and 0.3 have no exact binary form, so the
    // subtraction need not give the very same double as 0.3.
    EXPECT_NEAR(values[0], 0.3, 1e-12);
    ZData::IDataSource* column = ZData::IRepository::Instance()->GetDataSource(calculation);
    // The column's own formatter shows three decimals, so the calculated 0.3 appears as 0.300.
    EXPECT_EQ(column->GetNumberFormatter().GetText(values[0]), QStringLiteral("0.300"));

    EXPECT_EQ(AskText(R"("Function":33,"solutionRunNumber":)" + Num(solution)),
              R"({"concRunMap":[{"concMeasID":")" + IdOf(calculation) + R"(","runNumber":)" + Num(standard) +
                  R"(}],"success":true})");
    EXPECT_EQ(AskText(R"("Function":34,"solutionRunNumber":)" + Num(solution) + R"(,"runNumber":)" + Num(standard)),
              R"({"concMeasID":")" + IdOf(calculation) + R"(","runNumber":)" + Num(standard) +
                  R"(,"solutionRunNumber":)" + Num(solution) + R"(,"success":true})");
    // No calculation joins the solution with the next run number, so the request fails; knowing
    // the solution alone is not enough.
    EXPECT_EQ(AskText(R"("Function":34,"solutionRunNumber":)" + Num(solution) + R"(,"runNumber":)" + Num(standard + 1)),
              R"({"success":false})");
    // A solution number far beyond the runs made here is answered with a failure and not with an
    // empty concRunMap.
    EXPECT_EQ(AskText(R"("Function":33,"solutionRunNumber":)" + Num(solution + 40)), R"({"success":false})");
}

// The reply joins two sources: the concentration table found through the run's group number, and
// the measured values found through the spectrum named in the request. The second can be missing
// while the request still succeeds.
TEST_F(SpectrometryAnalysisRequestsTest, TheConcentrationSourcesOfARunAreItsTablesAndItsMeasuredValues)
{
    const int solution = MakeRun({1, 2, 0});
    const int concentration = MakeRun({1, 3, solution});
    // Offset well away from the run numbers, so a reply that mixed up concGroupNumber and
    // measRunNumber would not match.
    const int group = solution + 10000;
    SetRunParameter(concentration, Spectrometry::ConcGroupNum, group);
    SetRunParameter(concentration, Spectrometry::ConcRunNum, concentration);
    // The table has to exist before its token is asked for; the group number stored on the run
    // must be the same one.
    m_controller->CreateStandardsTable(static_cast<unsigned>(group));
    QUuid transmittanceSpectrum;
    // The request names the spectrum of type 2, but the reply must name the measurement of type 7.
    // Fetching both ids shows that the one is translated into the other and not echoed.
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(2, false, transmittanceSpectrum));
    QUuid transmittance;
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(7, false, transmittance));
    const ZDataToken standards = m_controller->GetConcentrationToken(group);
    // A token without a data set id would mean that the group has no table, and the long
    // comparison below would then fail for a reason hard to see.
    ASSERT_FALSE(standards.GetDataSetID().isNull());
    const ZDataToken measured = m_controller->GetSourceRunToken(transmittance, static_cast<unsigned>(concentration));
    ASSERT_FALSE(measured.GetDataSetID().isNull());
    ZData::IDataSource* column = ZData::IRepository::Instance()->GetDataSource(standards.GetEUID());
    // getUnitInfo true adds concUnitName and concUnitType, taken from the table's column; the
    // later request with false must leave both out.
    EXPECT_EQ(AskText(R"("Function":13,"runNumber":)" + Num(concentration) +
                      R"(,"showsKnowns":true,"getUnitInfo":true,"measurementEUID":")" + IdOf(transmittanceSpectrum) + R"(")"),
              R"({"concGroupNumber":)" + Num(group) + R"(,"concMeasID":")" + IdOf(standards.GetEUID()) +
                  R"(","concSetID":")" + IdOf(standards.GetDataSetID()) + R"(","concUnitName":")" +
                  column->GetUnitName().toStdString() + R"(","concUnitType":)" + Num(column->GetBaseUnit()) +
                  R"(,"measID":")" + IdOf(transmittance) + R"(","measRunID":")" + IdOf(measured.GetDataSetID()) +
                  R"(","measRunNumber":)" + Num(concentration) + R"(,"success":true})");
    // An unreadable measurement type leaves the measured values out.
    SetRunParameter(concentration, Spectrometry::SpecMeasType, QStringLiteral("unknown"));
    // The measurement ids turn into null ids and the run number into 0, while the table's ids stay
    // as before and success remains true.
    EXPECT_EQ(AskText(R"("Function":13,"runNumber":)" + Num(concentration) +
                      R"(,"showsKnowns":true,"getUnitInfo":false,"measurementEUID":")" + kNullEuidText + R"(")"),
              R"({"concGroupNumber":)" + Num(group) + R"(,"concMeasID":")" + IdOf(standards.GetEUID()) +
                  R"(","concSetID":")" + IdOf(standards.GetDataSetID()) + R"(","measID":")" + kNullEuidText +
                  R"(","measRunID":")" + kNullEuidText + R"(","measRunNumber":0,"success":true})");
    // The solution run was given no concentration group, so there is no table to start from and
    // the whole request fails.
    EXPECT_EQ(AskText(R"("Function":13,"runNumber":)" + Num(solution) +
                      R"(,"showsKnowns":true,"getUnitInfo":false,"measurementEUID":")" + kNullEuidText + R"(")"),
              R"({"success":false})");
    // The id must be a text; a number is refused outright, whereas a null id written as text was
    // accepted above.
    EXPECT_EQ(AskText(R"("Function":13,"runNumber":)" + Num(concentration) +
                      R"(,"showsKnowns":true,"getUnitInfo":false,"measurementEUID":5)"),
              R"({"success":false})");
}

// Three independent groups of requests. The limits come last and are checked by reading them back
// with request 31 after request 32 has set them.
TEST_F(SpectrometryAnalysisRequestsTest, TargetsUnitsAndGraphLimitsGoToTheController)
{
    EXPECT_EQ(AskText(R"("Function":14,"targetIndex":2,"knownData":true)"), R"({"value":-1})");
    // A number too large for an int gets the same -1 as an index without a target.
    EXPECT_EQ(AskText(R"("Function":14,"targetIndex":1e300,"knownData":true)"), R"({"value":-1})");
    EXPECT_EQ(AskText(R"("Function":15,"unitName":"mol/L")"), R"({"success":true})");
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // One request sets the unit of both the known and the unknown concentrations, so both columns
    // are checked.
    EXPECT_EQ(repository->GetDataSource(m_controller->GetConcentrationId())->GetUnitName(), QStringLiteral("mol/L"));
    EXPECT_EQ(repository->GetDataSource(m_controller->GetUnknownConcentrationId())->GetUnitName(),
              QStringLiteral("mol/L"));
    EXPECT_EQ(AskText(R"("Function":15,"unitName":3)"), R"({"success":false})");

    const int solution = MakeRun({1, 2, 0});
    QUuid absorbanceSpectrum;
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(1, false, absorbanceSpectrum));
    // Before limits are stored the list is empty and the request reports failure.
    EXPECT_EQ(AskText(R"("Function":31,"solutionRunNumber":)" + Num(solution)), R"({"bounds":[],"success":false})");
    EXPECT_EQ(AskText(R"("Function":32,"solutionRunNumber":)" + Num(solution) + R"(,"measurementEUID":")" +
                      IdOf(absorbanceSpectrum) + R"(","xMin":400,"xMax":700,"yMin":0,"yMax":2.5)"),
              R"({"success":true})");
    // Lacks yMax. All four limits are needed, and a partial set is refused.
    EXPECT_EQ(AskText(R"("Function":32,"solutionRunNumber":)" + Num(solution) + R"(,"measurementEUID":")" +
                      IdOf(absorbanceSpectrum) + R"(","xMin":400,"xMax":700,"yMin":0)"),
              R"({"success":false})");
    QUuid transmittanceSpectrum;
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(2, false, transmittanceSpectrum));
    // Limits were set for the absorbance spectrum alone, yet the transmittance spectrum is listed
    // too. It shares the x range of 400 to 700 but has its own y range of -1 to 101 in place of
    // the 0 to 2.5 that was sent.
    EXPECT_EQ(AskText(R"("Function":31,"solutionRunNumber":)" + Num(solution)),
              R"({"bounds":[{"measurementEUID":")" + IdOf(absorbanceSpectrum) +
                  R"(","xMax":700,"xMin":400,"yMax":2.5,"yMin":0},{"measurementEUID":")" + IdOf(transmittanceSpectrum) +
                  R"(","xMax":700,"xMin":400,"yMax":101,"yMin":-1}],"success":true})");
}

TEST_F(SpectrometryAnalysisRequestsTest, TheModuleTellsWhatItIsAndWhatItIsConnectedTo)
{
    // Clears the id first, so the one in the reply must have been made by request 4 itself. The
    // second call has to return the same id and not a new one.
    m_controller->SetListenerId(QUuid());
    const JsonValue first = Ask(R"("Function":4)");
    EXPECT_NE(MemberText(first, "listenerID"), "\"" + kNullEuidText + "\"");
    EXPECT_EQ(JsonText(Ask(R"("Function":4)")), JsonText(first));

    Drosk::IInterface* interface = m_controller->GetSpectrometerInterface();
    // The interface is dereferenced throughout the rest of the test, so a null pointer has to end
    // it here.
    ASSERT_NE(interface, nullptr);
    // details has three outcomes: missing or not a boolean gives the connection state alone, false
    // adds kind and id, and true adds the names and the firmware version.
    EXPECT_EQ(AskText(R"("Function":5)"), R"({"connected":true})");
    EXPECT_EQ(AskText(R"("Function":5,"details":"yes")"), R"({"connected":true})");
    const std::string named = R"("connType":)" + Num(interface->GetConnectionKind()) + R"(,"connected":true,"specEUID":")" +
                              IdOf(interface->GetUuid()) + R"(")";
    EXPECT_EQ(AskText(R"("Function":5,"details":false)"), "{" + named + "}");
    const JsonValue details = Ask(R"("Function":5,"details":true)");
    EXPECT_EQ(MemberText(details, "specName"),
              JsonText(HandlerParams::Utf8(SpectrometerController::GetInterfaceDisplayName(interface))));
    EXPECT_EQ(MemberText(details, "specType"),
              JsonText(HandlerParams::Utf8(ZHWResourceInfo::Instance().GetInterfaceName(interface->GetType()))));
    EXPECT_EQ(MemberText(details, "fwVersion"), JsonText(HandlerParams::Utf8(interface->GetFirmwareVersion())));

    QList<QUuid> ids;
    // Filled by the controller, and the reply must keep this order, since an array is compared
    // element by element.
    m_controller->GetDataSourceIds(ids);
    JsonArray list;
    for (const QUuid& id : ids)
        list.emplace_back(IdOf(id));
    // The text "true" is not a boolean: the request still succeeds but is treated as if no unit
    // name was wanted.
    EXPECT_EQ(AskText(R"("Function":6,"getUnitNames":"true")"),
              JsonText(JsonObject{{"started", true}, {"measEUIDList", list}}));
    EXPECT_EQ(AskText(R"("Function":6,"getUnitNames":true)"),
              JsonText(JsonObject{{"started", true},
                                  {"measEUIDList", list},
                                  {"concUnitName", HandlerParams::Utf8(m_controller->GetConcentrationUnitText(true))}}));
    EXPECT_EQ(AskText(R"("Function":8)"), R"({"success":true})");
}

TEST_F(SpectrometryAnalysisRequestsTest, AMeasurementIsDescribedAndTheConcentrationOverTimeToo)
{
    const QUuid concVsTime = m_controller->GetConcentrationVsTimeId();
    // The same id without braces and in small letters. The reply must return it in just this form,
    // so a caller can match the answer to the text it sent.
    const std::string bare = concVsTime.toString(QUuid::WithoutBraces).toLower().toStdString();
    EXPECT_EQ(AskText(R"("Function":7,"measurementEUID":")" + bare + R"(")"),
              JsonText(JsonObject{{"IndependentType", 0},
                                  {"defaultUnitId", 32768},
                                  {"enabled", true},
                                  {"measurementEUID", bare},
                                  {"measurementHasRuns", false},
                                  {"measurementName", "Concentration"},
                                  {"measurementType", 1007},
                                  {"unitName", HandlerParams::Utf8(m_controller->GetConcentrationUnitText(true))},
                                  {"unitType", 32768}}));
    // The description given when no measurement is found. Its id is the null one and not the one
    // asked for, so the two cases cannot be confused by a caller that compares ids.
    const std::string empty = JsonText(JsonObject{{"IndependentType", 0},
                                                  {"defaultUnitId", 0},
                                                  {"enabled", false},
                                                  {"measurementEUID", kNullEuidText},
                                                  {"measurementHasRuns", false},
                                                  {"measurementName", ""},
                                                  {"measurementType", 0},
                                                  {"unitName", ""},
                                                  {"unitType", 0}});
    // A well-formed id that belongs to nothing and a text that is no id give the same empty
    // description; only a value that is not a text gives an empty object.
    EXPECT_EQ(AskText(R"("Function":7,"measurementEUID":")" + IdOf(QUuid::createUuid()) + R"(")"), empty);
    EXPECT_EQ(AskText(R"("Function":7,"measurementEUID":"not an id")"), empty);
    EXPECT_EQ(AskText(R"("Function":7,"measurementEUID":7)"), "{}");
    const JsonValue concentration = Ask(R"("Function":7,"measurementEUID":")" + IdOf(m_controller->GetConcentrationId()) + R"(")");
    EXPECT_EQ(MemberText(concentration, "measurementEUID"), "\"" + IdOf(m_controller->GetConcentrationId()) + "\"");
    EXPECT_EQ(MemberText(concentration, "measurementType"),
              JsonText(ZData::IRepository::Instance()->GetDataSource(m_controller->GetConcentrationId())->GetDataSourceType()));
}

// The keys are inserted as raw JSON, so the last one is a text, 10.9 is a fraction just above the
// range, and 1e300 is a valid JSON number that no int can hold.
TEST_F(SpectrometryAnalysisRequestsTest, AReferenceSpectrumIsAskedForByAKeyFromOneToTen)
{
    // No reference spectrum is kept by this module yet: every key answers
    // the failure form, and keys outside 1 to 10 never reach the controller.
    for (const char* key : {"0", "11", "5", "10", "10.9", "-1", "1e300", "\"9\""})
        EXPECT_EQ(AskText(std::string(R"("Function":35,"refSpectrum":)") + key), R"({"success":false})") << key;
}

}  // namespace
