// The controller's calibrations over a scripted settings face (outcomes the
// simulated device cannot give: a failing dark reading, a failed or
// cancelled search, the order of the output calls) and over the simulated
// spectrometer on the simulated bus, whose pauses the rig's clock takes.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/support/ScriptedSpectrometerSettings.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "support/LogCapture.h"

#include <memory>

namespace {

using SpectrometryTestSupport::ScriptedSpectrometer;
using SpectrometryTestSupport::ScriptedSpectrometerSettings;

// The logs are compared as whole lists, so the order counts and so does the second switching of
// output 7 at the end.
const QStringList kLampOff = {"out 0 off", "out 7 off", "out 3 off", "out 4 off",
                              "out 5 off", "out 6 off", "out 7 off"};
const QStringList kLampOn = {"out 0 on", "out 7 on", "out 3 on", "out 4 on", "out 5 on", "out 6 on", "out 7 on"};

// One progress event: calType, calProgress, calCompleted, calValue (-1: none).
struct Progress {
    int kind;
    int percent;
    bool completed;
    int value;
};

// Offers the controller over a scripted spectrometer and reads back its progress events. The tests
// keep the controller as a local, so it is gone before TearDown removes the singletons it works
// with.
class SpectrometerCalibrationTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    // The controller is given the spectrometer's address, so the caller must declare the
    // spectrometer first and let it outlive the controller.
    std::unique_ptr<SpectrometerController> Attach(ScriptedSpectrometer& spectrometer)
    {
        auto controller = std::make_unique<SpectrometerController>(nullptr, QString());
        // Events go out only under a listener id, so it is set before anything can be reported.
        controller->SetListenerId(QUuid::createUuid());
        controller->InitializeNewModule();
        controller->AttachSpectrometerInterface(&spectrometer, true);
        // Attaching may already switch outputs or set times. Clearing the log leaves only the
        // calls of the action under test.
        spectrometer.settings.log.clear();
        return controller;
    }

    // Later progress events only.
    void MarkEvents() { m_mark = Events("SpectrometerCalibrationChanged").size(); }

    // Decodes the events after the mark into plain numbers. calValue is optional in the body, and
    // its absence becomes -1.
    std::vector<Progress> ProgressEvents() const
    {
        std::vector<Progress> events;
        const auto all = Events("SpectrometerCalibrationChanged");
        for (std::size_t i = m_mark; i < all.size(); ++i) {
            const AppTestSupport::DecodedEvent& event = all[i];
            const JsonObject& body = event.body;
            events.push_back({static_cast<int>(body.at("calType").AsNumber()),
                              static_cast<int>(body.at("calProgress").AsNumber()), body.at("calCompleted").AsBool(),
                              body.count("calValue") ? static_cast<int>(body.at("calValue").AsNumber()) : -1});
        }
        return events;
    }

    // Number of progress events to skip. The page keeps its scripts for the whole test, so a loop
    // over several devices has to move the mark in each round.
    std::size_t m_mark = 0;

    static void ExpectProgress(const std::vector<Progress>& actual, const std::vector<Progress>& expected)
    {
        // A size mismatch leaves this helper before the loop could index past the shorter list. It
        // does not end the calling test.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
            EXPECT_EQ(actual[i].percent, expected[i].percent) << i;
            EXPECT_EQ(actual[i].completed, expected[i].completed) << i;
            EXPECT_EQ(actual[i].value, expected[i].value) << i;
        }
    }
};

TEST_F(SpectrometerCalibrationTest, TheDarkReadingRunsAtTenMicrosecondsWithTheLampOffAndPutsTheTimeBack)
{
    struct Case {
        int type;
        QStringList lampAfter;  // the lamp's calls after the time is put back
    };
    // Type 27 leaves the lamp off after the dark reading, while types 20 and 12 switch it on
    // again.
    for (const Case& c : {Case{27, {}}, Case{20, kLampOn}, Case{12, kLampOn}}) {
        MarkEvents();
        ScriptedSpectrometer spectrometer(c.type);
        auto controller = Attach(spectrometer);
        TestSupport::LogCapture log;
        controller->Calibrate(false);

        // The lamp goes off first, then the time drops to 10 us for the reading, then the former
        // 100000 us return, and only then may the lamp come back on.
        const QStringList expected =
            kLampOff + QStringList{"time 10", "dark", "time 100000"} + c.lampAfter;
        EXPECT_EQ(spectrometer.settings.log, expected) << c.type;
        EXPECT_EQ(spectrometer.settings.outputs[0], c.type != 27) << c.type;
        EXPECT_TRUE(controller->IsCalibrated(false));
        EXPECT_FALSE(controller->IsCalibrated(true));
        EXPECT_FALSE(controller->IsFullyCalibrated());
        EXPECT_FALSE(controller->IsCalibrating());
        // Kind 0 is the dark reading. It reports 0, 50 and 100 percent, and only the last event is
        // marked completed.
        ExpectProgress(ProgressEvents(), {{0, 0, false, -1}, {0, 50, false, -1}, {0, 100, true, -1}});
        EXPECT_EQ(log.Count("Dark Calibration triggered!"), 1);
        EXPECT_EQ(log.Count("Dark Calibration complete!"), 1);
    }
}

TEST_F(SpectrometerCalibrationTest, AFailedDarkReadingStillRestoresTheTimeAndTheLamp)
{
    ScriptedSpectrometer spectrometer(20);
    auto controller = Attach(spectrometer);
    // Only the reading itself fails; the calls around it still work, so the clean-up can be
    // observed.
    spectrometer.settings.darkSucceeds = false;
    controller->Calibrate(false);
    EXPECT_FALSE(controller->IsCalibrated(false));
    EXPECT_EQ(spectrometer.settings.integrationTimeUs, 100000);
    EXPECT_TRUE(spectrometer.settings.outputs[0]);
    // The page is brought to 100 percent even on failure, so its progress display does not stay
    // halfway.
    EXPECT_EQ(ProgressEvents().back().percent, 100);
}

TEST_F(SpectrometerCalibrationTest, TheReferenceSearchesWithTheLampOnAndKeepsTheTimeItFound)
{
    for (const int type : {27, 20}) {
        MarkEvents();
        ScriptedSpectrometer spectrometer(type);
        auto controller = Attach(spectrometer);
        // Being fully calibrated takes both readings, so the dark one comes first. Its events and
        // calls are then dropped by the new mark and the cleared log.
        controller->Calibrate(false);
        MarkEvents();
        spectrometer.settings.log.clear();
        TestSupport::LogCapture log;
        controller->Calibrate(true);

        // There is no time entry after the search: the time it found stays in force. Type 27 alone
        // switches its lamp off at the end.
        QStringList expected = kLampOn + QStringList{"search", "reference"};
        if (type == 27)
            expected += kLampOff;
        EXPECT_EQ(spectrometer.settings.log, expected) << type;
        EXPECT_TRUE(spectrometer.settings.mainLampOnAtSearch);
        EXPECT_TRUE(spectrometer.settings.mainLampOnAtReference);
        EXPECT_TRUE(controller->IsFullyCalibrated()) << type;
        EXPECT_EQ(controller->GetLastCalIntgrnTime(), 250000);
        // Twelve events in all: the start at 0, ten search steps from 10 to 100, and a completed
        // one at 100. The value 100 thus comes twice, and only the completed flag tells the end.
        std::vector<Progress> expectedProgress{{1, 0, false, -1}};
        for (int step = 1; step <= 10; ++step)
            expectedProgress.push_back({1, step * 10, false, -1});
        expectedProgress.push_back({1, 100, true, -1});
        ExpectProgress(ProgressEvents(), expectedProgress);
        EXPECT_EQ(log.Count("Reference Calibration triggered!"), 1);
        EXPECT_EQ(log.Count("Reference Calibration complete!"), 1);
    }
}

TEST_F(SpectrometerCalibrationTest, AFailedOrCancelledSearchLeavesNoReferenceAndTheDarkAsItWas)
{
    using Search = ScriptedSpectrometerSettings::Search;
    for (const Search search : {Search::Fails, Search::CancelledFromAnotherThread}) {
        ScriptedSpectrometer spectrometer(27);
        auto controller = Attach(spectrometer);
        controller->Calibrate(false);
        // A complete calibration comes first, so the failed search below has an earlier reference
        // to discard and an earlier time to keep.
        controller->Calibrate(true);
        ASSERT_EQ(controller->GetLastCalIntgrnTime(), 250000);
        spectrometer.settings.search = search;
        // Differs from the 250000 us of the first search, so a time wrongly taken over from the
        // failed search would show up below.
        spectrometer.settings.searchResultUs = 40000;
        spectrometer.settings.log.clear();
        controller->Calibrate(true);

        EXPECT_FALSE(spectrometer.settings.log.contains("reference"));
        // The earlier reference is dropped too, not just the new one refused. The dark reading
        // stays valid, so only the reference has to be repeated.
        EXPECT_FALSE(controller->IsCalibrated(true));
        EXPECT_TRUE(controller->IsCalibrated(false));
        EXPECT_FALSE(controller->IsFullyCalibrated());
        EXPECT_EQ(controller->GetLastCalIntgrnTime(), 250000);
        EXPECT_FALSE(controller->IsCalibrating());
        // The ultraviolet lamp goes off again whatever the search did.
        EXPECT_FALSE(spectrometer.settings.outputs[0]);
    }
}

TEST_F(SpectrometerCalibrationTest, TheSearchFromThePageEndsWithTheTimeFoundInMilliseconds)
{
    ScriptedSpectrometer spectrometer(20);
    auto controller = Attach(spectrometer);
    EXPECT_TRUE(controller->AutoSetIntegrationTime(nullptr, false));
    // Kind 2 marks a search started from the page, apart from 0 for dark and 1 for reference, so
    // the page can tell the three apart.
    EXPECT_EQ(controller->GetCalibrationKind(), 2);
    const std::vector<Progress> events = ProgressEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, 2);
    EXPECT_TRUE(events.back().completed);
    // The search yields 250000 us and the page gets 250000 / 1000 = 250.
    EXPECT_EQ(events.back().value, 250);
    // The new integration time is part of the module's settings, so finding one marks the module
    // as changed.
    EXPECT_TRUE(controller->IsModified());

    // The same controller is used again with a cancelled search, which must come back as false
    // although the one before it succeeded.
    spectrometer.settings.search = ScriptedSpectrometerSettings::Search::CancelledFromAnotherThread;
    EXPECT_FALSE(controller->AutoSetIntegrationTime(nullptr, false));
}

TEST_F(SpectrometerCalibrationTest, WithoutASpectrometerNothingIsReadAndTheSearchFails)
{
    auto controller = std::make_unique<SpectrometerController>(nullptr, QString());
    controller->SetListenerId(QUuid::createUuid());
    // Nothing was attached, so both calibrations must return without a reading. Not even the event
    // at 0 percent may go out, or the page would wait for an end.
    controller->Calibrate(false);
    controller->Calibrate(true);
    EXPECT_FALSE(controller->AutoSetIntegrationTime(nullptr, false));
    EXPECT_FALSE(controller->IsCalibrated(false));
    EXPECT_FALSE(controller->IsCalibrating());
    EXPECT_TRUE(Events("SpectrometerCalibrationChanged").empty());
}

TEST_F(SpectrometerCalibrationTest, ATabChangeSwitchesTheLampAndTheExcitationSources)
{
    struct Case {
        int fromTab;
        int toTab;
        int page;
        bool mainLamp;
        bool first;
        bool second;
    };
    // Tab 0 uses the main lamp, tab 1 the first excitation source, tab 2 the second, and tab 3
    // none. From 1 to 2, for example, the first source must go off as the second comes on.
    for (const Case& c : {Case{0, 1, 1, false, true, false}, Case{1, 2, 1, false, false, true},
                          Case{2, 0, 1, true, false, false}, Case{0, 3, 0, false, false, false},
                          Case{3, 0, 1, true, false, false}}) {
        ScriptedSpectrometer spectrometer(20);
        auto controller = Attach(spectrometer);
        // The first call only brings the controller to the starting tab; the second is the change
        // whose outputs are checked.
        controller->ChangePageAndTab(c.page, c.fromTab);
        controller->ChangePageAndTab(c.page, c.toTab);
        EXPECT_EQ(controller->GetCurrentTab(), c.toTab);
        EXPECT_EQ(spectrometer.settings.outputs[0], c.mainLamp) << c.fromTab << "->" << c.toTab;
        EXPECT_EQ(spectrometer.settings.outputs[1], c.first) << c.fromTab << "->" << c.toTab;
        EXPECT_EQ(spectrometer.settings.outputs[2], c.second) << c.fromTab << "->" << c.toTab;
    }
}

TEST_F(SpectrometerCalibrationTest, TheSimulatedSpectrometerCalibratesAfterItsPauses)
{
    ASSERT_NE(PlugSpectrometer(SpectrometerModels::Usb2000ProductId), nullptr);
    // Every pixel sees 40 % of the range at 100 ms.
    m_spectrometers.back()->SetBrightness(std::vector<double>(2048, 40.0));
    auto controller = std::make_unique<SpectrometerController>(nullptr, QString());
    controller->SetListenerId(QUuid::createUuid());
    controller->InitializeNewModule();
    ASSERT_TRUE(controller->SelectSpectrometer(false));
    Drosk::ISpectrometerSettings* settings = controller->GetSpectrometerSettings();
    ASSERT_NE(settings, nullptr);
    // Neither the 10 us of the dark reading nor the 100 ms the brightness refers to, so putting it
    // back can be told from either.
    settings->SetIntegrationTime(80000);

    controller->Calibrate(false);
    EXPECT_TRUE(controller->IsCalibrated(false));
    EXPECT_TRUE(settings->HasDark());
    EXPECT_EQ(settings->GetIntegrationTime(), 80000);
    // Read at 10 us, not at the time the device had before: 40 % x 1e-4.
    auto* device = dynamic_cast<OOInterface*>(controller->GetSpectrometerInterface());
    ASSERT_NE(device, nullptr);
    // 10 us is a ten-thousandth of 100 ms, so 40 percent becomes 0.004, below the limit. At the
    // former 80 ms it would have been 32.
    for (const double dark : device->GetDarkSpectrum())
        ASSERT_LT(dark, 0.01);
    controller->Calibrate(true);
    EXPECT_TRUE(controller->IsFullyCalibrated());
    EXPECT_TRUE(settings->HasReference());
    // The time found by the search is also the one left on the device.
    EXPECT_EQ(controller->GetLastCalIntgrnTime(), settings->GetIntegrationTime());
    // Two pauses of 500 over both calibrations. They are recorded and not waited for, which keeps
    // the test fast.
    EXPECT_EQ(m_pauses, (std::vector<int>{500, 500}));
    EXPECT_EQ(Events("SpectrometerCalibrationChanged").back().body.at("calCompleted").AsBool(), true);
}

}  // namespace
