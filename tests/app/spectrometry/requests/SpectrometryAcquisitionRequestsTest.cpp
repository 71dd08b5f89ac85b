// The module's acquisition requests through the view model, over the
// simulated spectrometer on the simulated bus: the units at the page and at
// the device, the clamps the device applies, the smoothing lock, the
// settings a run stored put back, and the failure form of every code.
#include "app/spectrometry/requests/SpectrometryModuleViewModel.h"

#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "support/EventLoop.h"

namespace {

// Each test sends JSON requests through the view model and compares the reply text, then reads the
// device's settings directly through m_settings. Checking both sides shows whether a reply matches
// what reached the spectrometer. Times differ by a factor of 1000 between them: the page speaks
// milliseconds, the device microseconds.
class SpectrometryAcquisitionRequestsTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    void SetUp() override
    {
        SpectrometryRig::SetUp();
        // The order matters: the spectrometer is plugged in, request 1 starts the module, and only
        // then are the controller and its settings fetched. A fatal failure here makes GoogleTest
        // skip the test body, so the tests use both pointers without checking them.
        ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
        ASSERT_EQ(AskText(R"("Function":1)").find(R"("started":true)") != std::string::npos, true);
        m_controller = m_viewModel.GetController();
        ASSERT_NE(m_controller, nullptr);
        m_settings = m_controller->GetSpectrometerSettings();
        ASSERT_NE(m_settings, nullptr);
    }

    std::string AskText(const std::string& members)
    {
        // Callers pass only the members, and the braces are added here. The reply returns as text,
        // so the expected strings fix its member order and number format as well as its values.
        JsonValue params;
        EXPECT_EQ(ReadJson("{" + members + "}", params), JsonReadError::None) << members;
        JSONRPCResponse reply;
        m_viewModel.HandleRequest(params.AsObject(), reply);
        std::string text;
        WriteJson(reply.result, text);
        return text;
    }

    // A light-page run with one spectrum: it holds the spectrometer's
    // settings.
    unsigned RecordLightRun() { return RecordRun(0, 3); }

    unsigned RecordRun(int page, int tab)
    {
        // The page and tab are chosen before recording starts because they decide what the run
        // stores: a light-page run holds the spectrometer's settings, a time-page run only its
        // bandwidth.
        m_controller->ChangePageAndTab(page, tab);
        m_controller->SlotRecord(true, true);
        const unsigned run = m_controller->GetCurrentRunNumber();
        ZData::IRepositoryRunControl* runs = ZData::IRepository::Instance()->GetRunControl();
        EXPECT_TRUE(TestSupport::ProcessEventsUntil([&] {
            // The condition does work as well as testing: each check polls the hardware for data
            // before looking for the run's recorded group.
            QuarvoHardware::Instance()->PollForData();
            return runs->HasRecordedDataForGroup(1, static_cast<int>(run));
        }));
        // Reached even when the wait fails, since that expectation is not fatal, so recording does
        // not stay on. Callers check the returned number against 0 themselves.
        m_controller->SlotRecord(false, true);
        return run;
    }

    // Built with the fixture object, before SetUp runs, and destroyed after TearDown. The two
    // pointers below are borrowed; the fixture deletes neither.
    SpectrometryModuleViewModel m_viewModel{QUuid::createUuid()};
    SpectrometerController* m_controller = nullptr;
    Drosk::ISpectrometerSettings* m_settings = nullptr;
};

TEST_F(SpectrometryAcquisitionRequestsTest, IntegrationTimeTravelsInMillisecondsAndOutOfRangeValuesAreRefused)
{
    EXPECT_EQ(AskText(R"("Function":37,"runValue":12,"runNumber":4)"),
              R"({"runNumber":4,"runValue":12,"success":true})");
    // 12 ms at the page is 12000 at the device. The largest accepted value follows from that
    // factor: 2147483 gives 2147483000, which fits a signed 32-bit integer, while 2147484 gives
    // 2147484000, above the limit of 2147483647.
    EXPECT_EQ(m_settings->GetIntegrationTime(), 12000);
    EXPECT_EQ(AskText(R"("Function":37,"runValue":2147483,"runNumber":4)"),
              R"({"runNumber":4,"runValue":2147483,"success":true})");
    // Zero, a negative time, one that overflows, a missing run number, a missing value, and a
    // number sent as a string.
    for (const char* refused : {R"("runValue":0,"runNumber":4)", R"("runValue":-3,"runNumber":4)",
                                R"("runValue":2147484,"runNumber":4)", R"("runValue":12)", R"("runNumber":4)",
                                R"("runValue":"12","runNumber":4)"}) {
        // Set afresh for each request, so a refused value that still reached the device would
        // show.
        m_settings->SetIntegrationTime(50000);
        EXPECT_EQ(AskText(std::string(R"("Function":37,)") + refused), R"({"success":false})") << refused;
        EXPECT_EQ(m_settings->GetIntegrationTime(), 50000) << refused;
    }
}

TEST_F(SpectrometryAcquisitionRequestsTest, ScansSmoothingAndBandwidthAnswerWhatTheDeviceTook)
{
    struct Case {
        const char* request;
        const char* reply;
    };
    // The replies carry the value the device took, not the one asked for: 40 scans become 25 and 0
    // becomes 1, while smoothing accepts 0. The cases share one device and run in order; request
    // 23 reads back the 1.5 that the request before it stored.
    for (const Case& c : {
             Case{R"("Function":39,"runValue":40,"runNumber":2)", R"({"runNumber":2,"runValue":25,"success":true})"},
             Case{R"("Function":39,"runValue":0,"runNumber":2)", R"({"runNumber":2,"runValue":1,"success":true})"},
             Case{R"("Function":41,"runValue":7,"runNumber":2)", R"({"runNumber":2,"runValue":7,"success":true})"},
             Case{R"("Function":41,"runValue":0,"runNumber":2)", R"({"runNumber":2,"runValue":0,"success":true})"},
             Case{R"("Function":47,"runValue":2.5)", R"({"runValue":2.5,"success":true})"},
             Case{R"("Function":24,"wavelengthCalibrationOffset":1.5)", R"({"success":true})"},
             Case{R"("Function":23)", R"({"value":1.5})"},
             Case{R"("Function":24,"wavelengthCalibrationOffset":"1.5")", R"({"success":false})"},
             Case{R"("Function":39,"runValue":3)", R"({"success":false})"},
             Case{R"("Function":47)", R"({"success":false})"},
         }) {
        EXPECT_EQ(AskText(c.request), c.reply) << c.request;
    }
    EXPECT_EQ(m_settings->GetWavelengthOffset(), 1.5);
}

TEST_F(SpectrometryAcquisitionRequestsTest, TheSmoothingLockHoldsOnlyOnTheSpectraPagesButTheRunKeepsIt)
{
    const unsigned run = RecordLightRun();
    ASSERT_NE(run, 0u);
    const std::string runText = std::to_string(run);
    struct Case {
        int page;
        int tab;
        bool locked;  // the page's flag afterwards
    };
    // The same run is used on both pages. The page's flag follows the page, true on 0 and false on
    // 2, while the run's own lock must read 1 after either request.
    for (const Case& c : {Case{0, 3, true}, Case{2, 0, false}}) {
        m_controller->ChangePageAndTab(c.page, c.tab);
        EXPECT_EQ(AskText(R"("Function":42,"runState":1,"runNumber":)" + runText),
                  R"({"runNumber":)" + runText + R"(,"runState":1,"success":true})")
            << c.page;
        EXPECT_EQ(m_controller->IsSmoothingLocked(c.page), c.locked) << c.page;
        // Starts at a value that is not expected, so a call that left it unwritten would fail the
        // check.
        int lock = -1;
        m_controller->GetRunSGSmoothLock(run, lock);
        EXPECT_EQ(lock, 1) << c.page;
    }
    // A run that does not exist has no lock to read back.
    EXPECT_EQ(AskText(R"("Function":42,"runState":0,"runNumber":999)"),
              R"({"runNumber":999,"runState":-1,"success":true})");
}

TEST_F(SpectrometryAcquisitionRequestsTest, ARunsStoredSettingsComeBackAsThePageAndTabSay)
{
    // Set before recording, because the run stores what the device holds then. All three differ
    // from the values in reset, so each check can tell a restored setting from one left alone.
    m_settings->SetIntegrationTime(30000);
    m_settings->SetScansToAverage(4);
    m_settings->SetSmoothing(9);
    const unsigned run = RecordLightRun();
    ASSERT_NE(run, 0u);
    const std::string runText = std::to_string(run);
    const auto reset = [this] {
        m_settings->SetIntegrationTime(70000);
        m_settings->SetScansToAverage(2);
        m_settings->SetSmoothing(0);
    };

    // Pages 0 and 1 take everything back, page 2 nothing, both answer true.
    reset();
    EXPECT_EQ(AskText(R"("Function":28,"pageType":2,"tabType":0,"runNumber":)" + runText), R"({"success":true})");
    EXPECT_EQ(m_settings->GetIntegrationTime(), 70000);
    EXPECT_EQ(m_settings->GetScansToAverage(), 2);
    EXPECT_EQ(AskText(R"("Function":28,"pageType":1,"tabType":0,"runNumber":)" + runText), R"({"success":true})");
    EXPECT_EQ(m_settings->GetIntegrationTime(), 30000);
    EXPECT_EQ(m_settings->GetScansToAverage(), 4);
    EXPECT_EQ(m_settings->GetSmoothing(), 9);

    struct Case {
        int tab;
        int timeAfter;
    };
    // Request 30 reports the stored values on every tab, with 30000 given as 30 ms, but sends back
    // only some of them. The scan count always returns to 4, the time returns on tabs 1 and 2 and
    // stays 70000 on tab 0, and the smoothing stays at the 0 from reset.
    for (const Case& c : {Case{0, 70000}, Case{1, 30000}, Case{2, 30000}}) {
        reset();
        EXPECT_EQ(AskText(R"("Function":30,"pageType":1,"tabType":)" + std::to_string(c.tab) +
                          R"(,"runNumber":)" + runText),
                  R"({"integrationTime":30,"numberScansToAvg":4,"runNumber":)" + runText + R"(,"smoothingValue":9})")
            << c.tab;
        EXPECT_EQ(m_settings->GetIntegrationTime(), c.timeAfter) << c.tab;
        EXPECT_EQ(m_settings->GetScansToAverage(), 4) << c.tab;
        EXPECT_EQ(m_settings->GetSmoothing(), 0) << c.tab;
    }

    // A run without settings changes nothing.
    reset();
    EXPECT_EQ(AskText(R"("Function":28,"pageType":0,"tabType":3,"runNumber":999)"), R"({"success":true})");
    // For an unknown run, request 28 still answers success, whereas request 30 answers with run
    // number 0 and no settings. The request after this one fails because it has no tabType.
    EXPECT_EQ(AskText(R"("Function":30,"pageType":0,"tabType":1,"runNumber":999)"), R"({"runNumber":0})");
    EXPECT_EQ(AskText(R"("Function":28,"pageType":0,"runNumber":1)"), R"({"success":false})");
    EXPECT_EQ(m_settings->GetIntegrationTime(), 70000);
}

TEST_F(SpectrometryAcquisitionRequestsTest, ASettingTheRunLacksIsNotSentToTheSpectrometer)
{
    // A time-page run keeps only its bandwidth; it is given a scan count.
    const unsigned run = RecordRun(3, 1);
    ASSERT_NE(run, 0u);
    // The 4 given here is the scan count expected below, both at the device and in the reply.
    m_controller->SetRunSetting(3, 4, run);
    const std::string runText = std::to_string(run);
    m_settings->SetIntegrationTime(70000);
    m_settings->SetScansToAverage(2);
    EXPECT_EQ(AskText(R"("Function":28,"pageType":1,"tabType":1,"runNumber":)" + runText), R"({"success":true})");
    EXPECT_EQ(m_settings->GetIntegrationTime(), 70000);
    EXPECT_EQ(m_settings->GetScansToAverage(), 4);
    // The missing time is reported as -1, and the device keeps its 70000: the marker must not be
    // sent on as a time.
    EXPECT_EQ(AskText(R"("Function":30,"pageType":1,"tabType":1,"runNumber":)" + runText),
              R"({"integrationTime":-1,"numberScansToAvg":4,"runNumber":)" + runText + R"(,"smoothingValue":35})");
    EXPECT_EQ(m_settings->GetIntegrationTime(), 70000);
}

TEST_F(SpectrometryAcquisitionRequestsTest, TheSearchAndTheCalibrationsAnswerFromThePage)
{
    EXPECT_EQ(AskText(R"("Function":27)"), R"({"value":1})");
    const auto events = Events("SpectrometerCalibrationChanged");
    // Fatal, because back() on an empty list is undefined behaviour.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().body.at("calType").AsNumber(), 2);
    // The event carries the time in whole milliseconds, hence the integer division of the device's
    // value.
    EXPECT_EQ(events.back().body.at("calValue").AsNumber(), m_settings->GetIntegrationTime() / 1000);
    EXPECT_EQ(AskText(R"("Function":25)"), R"({"success":true})");
    EXPECT_EQ(AskText(R"("Function":26)"), R"({"success":true})");
    EXPECT_TRUE(m_controller->IsFullyCalibrated());
    EXPECT_EQ(AskText(R"("Function":51)"), R"({"success":true})");
}

TEST_F(SpectrometryAcquisitionRequestsTest, WithoutASpectrometerNothingIsTouched)
{
    // After the reset the controller has no settings object, but m_settings still points at the
    // one fetched in SetUp. That lets the test watch a device the controller no longer reaches.
    m_controller->ResetAnalysisState();
    ASSERT_EQ(m_controller->GetSpectrometerSettings(), nullptr);
    m_settings->SetIntegrationTime(50000);
    struct Case {
        int code;
        const char* reply;
    };
    for (const Case& c : {Case{23, R"({"value":0})"}, Case{24, R"({"success":false})"}, Case{27, R"({"value":0})"},
                          Case{28, R"({"success":false})"}, Case{30, R"({"runNumber":0})"},
                          Case{37, R"({"success":false})"}, Case{39, R"({"success":false})"},
                          Case{41, R"({"success":false})"}, Case{42, R"({"success":false})"},
                          Case{47, R"({"success":false})"}, Case{25, R"({"success":true})"},
                          Case{26, R"({"success":true})"}, Case{51, R"({"success":true})"}}) {
        // Every code gets the same full set of members, so a failure reply comes from the absent
        // spectrometer and not from a missing field. Requests 25, 26 and 51 answer success even
        // so.
        EXPECT_EQ(AskText(R"("Function":)" + std::to_string(c.code) +
                          R"(,"runValue":12,"runNumber":1,"runState":1,"pageType":0,"tabType":1,)"
                          R"("wavelengthCalibrationOffset":2)"),
                  c.reply)
            << c.code;
    }
    // The requests asked for a time of 12 ms and an offset of 2; neither may have reached the
    // device.
    EXPECT_EQ(m_settings->GetIntegrationTime(), 50000);
    EXPECT_EQ(m_settings->GetWavelengthOffset(), 0.0);
}

}  // namespace
