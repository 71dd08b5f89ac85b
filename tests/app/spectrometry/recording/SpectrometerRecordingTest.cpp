// Recording through the controller's record button, over the simulated
// spectrometer, the real experiment control recording at 5 Hz, the
// repository and the parameter manager: what each page does at a start and a
// stop (its log lines), the calibration gate, the run's identity and
// settings as run parameters, continued concentration runs with their
// manual targets, numbers given back, recorded spectra against the light
// the simulated device sees, and their export against its wavelengths.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/requests/SpectrometryAcquisitionRequests.h"
#include "app/spectrometry/requests/SpectrometryRecordingRequest.h"
#include "app/spectrometry/support/SpectrometryLibraries.h"
#include "app/spectrometry/support/SpectrometryRig.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/SamplingRate.h"
#include "data/values/UnitIds.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/api/NullInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "support/EventLoop.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"
#include "support/LogCapture.h"

#include <QtCore/QFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Spectrometry;

// Every test starts with one simulated spectrometer plugged in and one controller that has
// selected it. Tests press the record button through SlotRecord or send the record request, then
// read back run parameters, log lines, events and repository data. Calibration is left to the
// test, because several of them need the uncalibrated state.
class SpectrometerRecordingTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    void SetUp() override
    {
        SpectrometryRig::SetUp();
        m_interface = PlugSpectrometer(SpectrometerModels::Usb2000ProductId);
        ASSERT_NE(m_interface, nullptr);
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
        // The listener id is set because the event that reports pending calibrations goes out only
        // with a non-null one. The calibration gate test sets a null id and expects no event.
        m_controller->SetListenerId(QUuid::createUuid());
        m_controller->InitializeNewModule();
        ASSERT_TRUE(m_controller->SelectSpectrometer(false));
        m_settings = m_controller->GetSpectrometerSettings();
        ASSERT_NE(m_settings, nullptr);
    }

    void TearDown() override
    {
        // An assertion that fails in mid-run leaves the control recording. It is stopped here
        // while the controller still exists to hear of it, and before the rig goes down.
        if (ZExperimentControl* control = ZExperimentControl::ExistingInstance())
            control->Stop();
        m_controller.reset();
        SpectrometryRig::TearDown();
    }

    void CalibrateBoth()
    {
        // The argument picks the kind of calibration: false takes the dark, true the reference.
        // The gate test shows it, since after Calibrate(false) only the reference is still
        // pending.
        m_controller->Calibrate(false);
        m_controller->Calibrate(true);
        // A fatal assertion in a helper leaves only the helper. The test is marked as failed but
        // runs on without a calibration, so later failures in the same test may merely follow from
        // this one.
        ASSERT_TRUE(m_controller->IsFullyCalibrated());
    }

    // The run's parameter as an integer; kNoValue when it holds none.
    static constexpr int kNoValue = -999;
    // The parameter argument is an index into the controller's list of run parameter ids, not an
    // id itself. Both a failed lookup (a non-zero result) and a text that is no integer end as
    // kNoValue, so a test can expect "not set" in the same way as a number.
    static int RunInteger(unsigned run, std::size_t parameter, const SpectrometerController& controller)
    {
        QVariant value;
        ZData::IDataParameterControl* parameters = ZData::IRepository::GetDataParameterManager();
        if (parameters->GetRunParameterDisplayText(value, run, controller.GetRunParameterIds()[parameter]) != 0)
            return kNoValue;
        bool ok = false;
        const int read = value.toInt(&ok);
        return ok ? read : kNoValue;
    }
    int Parameter(unsigned run, std::size_t parameter) const { return RunInteger(run, parameter, *m_controller); }

    // The name has a fixed id instead of a place in the controller's list. The lookup's result is
    // not looked at: if it leaves the value untouched, the empty QVariant reads as an empty string
    // and the comparison with the expected name fails.
    static QString RunName(unsigned run)
    {
        QVariant value;
        ZData::IRepository::GetDataParameterManager()->GetRunParameterDisplayText(value, run, RunNameParameterID);
        return value.toString();
    }

    // Records until the run's absorbance spectrum holds a frame.
    bool RecordSomeData()
    {
        ZData::IRepository* repository = ZData::IRepository::Instance();
        // The hardware is polled by hand on each turn of the event loop until the run has data. A
        // timeout comes back as false, so callers have to check the result. Recorded data sets are
        // looked up under group 1 with the run number, as FindRunDataSet is called further down.
        return TestSupport::ProcessEventsUntil([&] {
            QuarvoHardware::Instance()->PollForData();
            return repository->GetRunControl()->HasRecordedDataForGroup(
                1, static_cast<int>(m_controller->GetCurrentRunNumber()));
        });
    }

    JsonObject SetRecording(bool recording, bool showsKnowns)
    {
        // This takes the same path as a request from the page, so the test sees the JSON reply as
        // well as the controller's state. Both fields are sent, because a request without
        // showsKnowns is answered with success false.
        return SpectrometryRecordingRequest::SetRecording(
            m_controller.get(), {{"recording", recording}, {"showsKnowns", showsKnowns}});
    }

    // The fixture owns the controller but neither of the two raw pointers. The settings go on
    // being used after a test has replaced the controller, so they have to be the device's and not
    // the controller's.
    Drosk::IInterface* m_interface = nullptr;
    std::unique_ptr<SpectrometerController> m_controller;
    Drosk::ISpectrometerSettings* m_settings = nullptr;
};

// The six cases share one controller, so whatever a case leaves behind reaches the next. No data
// is recorded in any of them; only the start and the stop are looked at.
TEST_F(SpectrometerRecordingTest, EachPageStartsItsKindOfRunAndLogsIt)
{
    struct Case {
        int page;
        int tab;
        const char* pageLog;
        int runType;
        int measType;
        const char* nameSpace;
    };
    // Without both calibrations, the starts on the first tab of pages 1, 2 and 3 would be refused
    // and the run number would stay 0.
    CalibrateBoth();
    // The run type follows the page and the measurement type the tab: both solution tabs give run
    // type 2, but measurement types 1 and 3. The concentration page has no solution run selected
    // here, so its run holds no run type, which reads as kNoValue, and its name is not checked.
    for (const Case& c : {Case{0, 3, "Light", 1, 0, "!Source %1!"}, Case{1, 0, "Solution", 2, 1, "!Solution %1!"},
                          Case{1, 1, "Solution", 2, 3, "!Solution %1!"}, Case{3, 0, "Time", 0, 6, "!Run %1!"},
                          Case{3, 2, "Time", 0, 9, "!Run %1!"}, Case{2, 0, "Concentration", kNoValue, 6, nullptr}}) {
        m_controller->ChangePageAndTab(c.page, c.tab);
        TestSupport::LogCapture log;
        m_controller->SlotRecord(true, true);
        const unsigned run = m_controller->GetCurrentRunNumber();
        ASSERT_NE(run, 0u) << c.page;
        EXPECT_TRUE(m_controller->IsRecording());
        const QString runText = QString::number(run);
        // Only the first five messages are compared in order. The start logs more lines with
        // SlotRecord in them, among them the leaving line that is counted separately below.
        EXPECT_EQ(log.Messages(QtDebugMsg).filter("SlotRecord").mid(0, 5),
                  (QStringList{"SlotRecord invoked with isChecked = true", "SlotRecord invoked, we can start recording",
                               "SlotRecord invoked, about to call StartRecording()",
                               QStringLiteral("SlotRecord invoked in %1 page, started recording run number %2")
                                   .arg(c.pageLog, runText),
                               "SlotRecord invoked, send signal for run number " + runText}))
            << c.page << "/" << c.tab;
        EXPECT_EQ(log.Count("Leaving SlotRecord() with isChecked = true"), 1);
        EXPECT_EQ(Parameter(run, SpecRunType), c.runType) << c.page;
        EXPECT_EQ(Parameter(run, SpecMeasType), c.measType) << c.page << "/" << c.tab;
        if (c.nameSpace != nullptr) {
            // The name is built from the spectrometry number, not from the run number. With number
            // 4 a solution run is called "!Solution 4!", whatever its run number is.
            const int number = m_controller->GetSpectrometryNumber().GetNumber();
            EXPECT_EQ(Parameter(run, SpecRunNum), number);
            EXPECT_EQ(RunName(run), QString::fromLatin1(c.nameSpace).arg(number)) << c.page;
        }
        // The spectra pages keep the device's settings from the start.
        if (c.page <= 1) {
            EXPECT_EQ(Parameter(run, IntegrationTime), m_settings->GetIntegrationTime());
        }

        // Clearing the log lets the stop's three messages be compared as a complete list, so an
        // additional SlotRecord line would fail the test.
        log.Clear();
        m_controller->SlotRecord(false, true);
        EXPECT_FALSE(m_controller->IsRecording());
        // A stop does not reset the current run number. Other tests rely on this when they read
        // the number of a run that has already ended.
        EXPECT_EQ(m_controller->GetCurrentRunNumber(), run);
        EXPECT_EQ(log.Messages(QtDebugMsg).filter("SlotRecord"),
                  (QStringList{"SlotRecord invoked with isChecked = false",
                               "SlotRecord invoked, and we will stop the activity",
                               "Leaving SlotRecord() with isChecked = false"}));
        // A continuation left over from one case would make the next start resume a run instead of
        // opening a new one.
        m_controller->SetContinuationRun(false, 0);
    }
}

TEST_F(SpectrometerRecordingTest, TheAbsorbanceTabWaitsForBothCalibrations)
{
    struct Case {
        int page;
        bool dark;
        bool withListener;
        int pendingDark;
        int pendingRef;
    };
    // A pending value of 1 means the calibration is still needed and 0 that it is done. In the
    // second case the dark has been taken, so the event has to carry 0 for the dark and 1 for the
    // reference. The last case has no listener, so its pending values are not compared.
    for (const Case& c : {Case{1, false, true, 1, 1}, Case{1, true, true, 0, 1}, Case{2, true, true, 0, 1},
                          Case{3, false, false, 1, 1}}) {
        // The state is cleared for each case, as the dark taken in an earlier one would otherwise
        // still count.
        m_controller->ClearCalibrationState();
        if (c.dark)
            m_controller->Calibrate(false);
        m_controller->SetListenerId(c.withListener ? QUuid::createUuid() : QUuid());
        m_controller->ChangePageAndTab(c.page, 0);
        // Events pile up over the cases, so each compares with the count from before its own
        // start. If two are there already, a case with a listener must bring it to three, and one
        // without must leave it at two.
        const std::size_t before = Events("SpectrometerCalibrationPending").size();
        TestSupport::LogCapture log;
        m_controller->SlotRecord(true, true);

        EXPECT_FALSE(m_controller->IsRecording());
        // Run number 0 means that no run has been opened, and state 0 that the experiment control
        // is idle; while recording it is 2. A refused start must leave both untouched and must not
        // reach the log line that ends a normal start.
        EXPECT_EQ(m_controller->GetCurrentRunNumber(), 0u);
        EXPECT_EQ(ZExperimentControl::Instance()->GetState(), 0);
        EXPECT_EQ(log.Count("Leaving SlotRecord() with isChecked = true"), 0);
        const auto pending = Events("SpectrometerCalibrationPending");
        ASSERT_EQ(pending.size(), before + (c.withListener ? 1 : 0)) << c.page;
        if (c.withListener) {
            EXPECT_EQ(pending.back().body.at("pendingDarkCal").AsNumber(), c.pendingDark);
            EXPECT_EQ(pending.back().body.at("pendingRefCal").AsNumber(), c.pendingRef);
        }
    }
}

// Page 0 with tab 3 needs no calibration, so the run can start at once. If the first run gets
// number 5 and records nothing, the second gets 5 again; once that one holds data, the third gets
// 6.
TEST_F(SpectrometerRecordingTest, ARunThatRecordedNothingGivesItsNumberBack)
{
    m_controller->ChangePageAndTab(0, 3);
    m_controller->SlotRecord(true, true);
    const unsigned first = m_controller->GetCurrentRunNumber();
    const int number = Parameter(first, SpecRunNum);
    m_controller->SlotRecord(false, true);
    m_controller->SlotRecord(true, true);
    const unsigned second = m_controller->GetCurrentRunNumber();
    ASSERT_NE(second, 0u);
    EXPECT_EQ(Parameter(second, SpecRunNum), number);
    ASSERT_TRUE(RecordSomeData());
    m_controller->SlotRecord(false, true);
    m_controller->SlotRecord(true, true);
    EXPECT_EQ(Parameter(m_controller->GetCurrentRunNumber(), SpecRunNum), number + 1);
}

TEST_F(SpectrometerRecordingTest, ASolutionRunWithDataGetsItsStandardsTableAndItsSpectrumMatchesTheLight)
{
    // Every pixel sees 40 % of the range at 100 ms.
    m_spectrometers.back()->SetBrightness(std::vector<double>(2048, 40.0));
    CalibrateBoth();
    m_controller->ChangePageAndTab(1, 0);
    // Half the reference's time: half its light through a clear sample.
    const int referenceTime = m_controller->GetLastCalIntgrnTime();
    // The time is changed only after the calibration, so the reference keeps the longer time. The
    // read-back of GetLastCalIntgrnTime has to come before the change for the same reason.
    m_settings->SetIntegrationTime(referenceTime / 2);
    m_controller->SlotRecord(true, true);
    const unsigned run = m_controller->GetCurrentRunNumber();
    ASSERT_TRUE(RecordSomeData());
    m_controller->SlotRecord(false, true);

    // The standards table has a group number of its own, the run number plus 10000: run 3 has its
    // table in group 10003. It is found under 2, while the recorded spectra are found under 1.
    EXPECT_EQ(Parameter(run, ConcGroupNum), static_cast<int>(run + 10000));
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* standards = repository->GetSourceWithDataSets(m_controller->GetConcentrationId());
    ASSERT_NE(standards, nullptr);
    ZData::IDataInfo* table = standards->FindDataSetByGroup(2, static_cast<int>(run + 10000));
    ASSERT_NE(table, nullptr);
    ZData::IDataRead* rows = standards->GetDataRead(table->GetDataSetID());
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->GetSampleCount(), 4u);
    for (unsigned row = 0; row < 4; ++row) {
        ZDataValue value;
        rows->GetDependentValue(row, value);
        // The four standards are 0.2, 0.4, 0.6 and 0.8. EXPECT_DOUBLE_EQ allows for the last
        // binary digits, which matters for a product such as 0.2 * 3.
        EXPECT_DOUBLE_EQ(value.ToDouble(), 0.2 * (row + 1)) << row;
    }
    // Selected on the concentration page, the run answers its standards
    // table; with none selected there is no token.
    m_controller->ChangePageAndTab(2, 0);
    // Asked before any selection, the token must have a null data set id. The solution run
    // recorded a moment ago is not picked up by itself when the page changes.
    EXPECT_TRUE(m_controller->GetSelectedSolutionConcentrationToken().GetDataSetID().isNull());
    m_controller->SelectSolutionRunForTab(0, run);
    const ZDataToken token = m_controller->GetSelectedSolutionConcentrationToken();
    EXPECT_EQ(token.GetDataSetID(), table->GetDataSetID());
    EXPECT_EQ(token.GetEUID(), table->GetDataToken().GetEUID());

    // (I - D) / (R - D) is 1/2, stretched by 3 % around the middle: A is
    // -log10(0.5), within the device's rounding to whole counts.
    QUuid absorbanceSpectrum;
    ASSERT_TRUE(m_controller->GetMeasurementSourceId(AbsorbanceSpectrum, false, absorbanceSpectrum));
    ZData::IDataInfo* spectrum = SpectrometerController::FindRunDataSet(absorbanceSpectrum, 1, static_cast<int>(run));
    ASSERT_NE(spectrum, nullptr);
    ZData::IDataRead* values = repository->GetSourceWithDataSets(absorbanceSpectrum)->GetDataRead(spectrum->GetDataSetID());
    ASSERT_NE(values, nullptr);
    ASSERT_GE(values->GetSampleCount(), 2048u);
    for (unsigned pixel = 0; pixel < 2048; ++pixel) {
        ZDataValue value;
        values->GetDependentValue(pixel, value);
        // The stretch leaves the middle where it is: (0.5 - 0.5) * 1.03 + 0.5 is still 0.5, so the
        // expected absorbance is about 0.301 for every pixel. Half the light is chosen so that the
        // stretch does not enter the result.
        ASSERT_NEAR(value.ToDouble(), std::log10(2.0), 2e-3) << pixel;
    }
}

TEST_F(SpectrometerRecordingTest, TheRecordedSpectrometerIsTakenAtTheFirstStopAndItsNameReachesThePageExact)
{
    // Quotes, a backslash, a newline and the line separator U+2028 are characters that need
    // escaping in JSON or script text. The name has to come through both the controller and the
    // event unchanged.
    const QString name = QStringLiteral("lab's \"blue\"\\ one\nsecond\u2028line");
    auto* own = dynamic_cast<QuarvoInterface*>(m_interface);
    ASSERT_NE(own, nullptr);
    own->SetLabel(name);
    m_controller->ChangePageAndTab(0, 3);
    m_controller->SlotRecord(true, true);
    // The name is taken at the stop even though the run recorded nothing. The second run below has
    // a renamed device and must not replace it.
    m_controller->SlotRecord(false, true);
    EXPECT_EQ(m_controller->GetRecordedSpecDevName(), name);
    EXPECT_EQ(m_controller->GetRecordedSpecDevId(), m_interface->GetType());
    own->SetLabel(QStringLiteral("renamed"));
    m_controller->SlotRecord(true, true);
    m_controller->SlotRecord(false, true);
    EXPECT_EQ(m_controller->GetRecordedSpecDevName(), name);

    // Another spectrometer arriving names the recorded one.
    struct Other final : TestSupport::NullInterface {
        int GetType() const override { return 20; }
        bool IsConnected() const override { return true; }
    } second;
    Drosk::InterfaceEventArgs args(&second);
    QuarvoHardware& hardware = *QuarvoHardware::Instance();
    // Raising the event directly makes the controller meet a second interface without plugging
    // another device into the simulated bus. The type and the connected state are the only answers
    // the fake changes from NullInterface.
    hardware.InterfaceConnected.Raise(hardware, args);
    const auto changed = Events("SpectrometerChanged");
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back().body.at("configuredName").AsString(), name.toStdString());
}

TEST_F(SpectrometerRecordingTest, AKeptWavelengthOffsetGoesToTheRecordedSpectrometerAtItsNextConnection)
{
    // A run is started and stopped first so that the controller has a recorded spectrometer, the
    // one the kept offset belongs to.
    m_controller->ChangePageAndTab(0, 3);
    m_controller->SlotRecord(true, true);
    m_controller->SlotRecord(false, true);
    ASSERT_FALSE(m_controller->GetRecordedSpecDevName().isEmpty());
    m_settings->SetWavelengthOffset(1.5);
    m_controller->RememberWavelengthOffset();

    // A new module forgets the calibration of the device it meets, but not
    // the kept offset, which is used up.
    for (const double expected : {1.5, 0.0}) {
        // The new controller is built while the old one still exists, and the old one is destroyed
        // by the assignment. The kept offset has to outlive the controller that was asked to
        // remember it.
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
        m_controller->InitializeNewModule();
        // The device is set to 1.5 before each selection. That makes the 0 of the second pass a
        // real reset by the selection and not just a value that was never set.
        m_settings->SetWavelengthOffset(1.5);
        ASSERT_TRUE(m_controller->SelectSpectrometer(false));
        EXPECT_EQ(m_settings->GetWavelengthOffset(), expected);
    }
}

// The calibrated spectrometer coming back keeps the module's calibration and
// still takes the offset the page asked to keep.
TEST_F(SpectrometerRecordingTest, AKeptWavelengthOffsetReachesTheCalibratedSpectrometerComingBack)
{
    using Function = SpectrometryModuleFunction;
    const auto request = [this](Function function, const JsonObject& params) {
        return SpectrometryAcquisitionRequests::Answer(function, m_controller.get(), params);
    };
    m_controller->ChangePageAndTab(0, 3);
    m_controller->SlotRecord(true, true);
    m_controller->SlotRecord(false, true);
    CalibrateBoth();
    // Changing the offset acts on the connected device; keeping it is a second request. Both are
    // needed here, since the test is about the offset being applied again after the device has
    // been away.
    ASSERT_TRUE(request(Function::ChangeWavelengthOffset, {{"wavelengthCalibrationOffset", 1.5}}).at("success").AsBool());
    ASSERT_TRUE(request(Function::KeepWavelengthOffset, {}).at("success").AsBool());

    // The rig's list of plugged devices is kept in step with the bus by hand. The controller
    // learns of the unplugging only through the poll for connections, so the poll has to come
    // before the check for a missing interface.
    m_bus.Unplug(m_plugged.back());
    m_plugged.pop_back();
    QuarvoHardware::Instance()->PollForConnections();
    ASSERT_EQ(m_controller->GetSpectrometerInterface(), nullptr);
    m_plugged.push_back(m_bus.Plug(*m_spectrometers.back()));
    QuarvoHardware::Instance()->PollForConnections();
    ASSERT_NE(m_controller->GetSpectrometerSettings(), nullptr);

    EXPECT_TRUE(m_controller->IsFullyCalibrated());
    // The offset is read through a request because m_settings was fetched before the device was
    // unplugged. Unlike in the test before, the controller is the same one throughout, and so it
    // keeps its calibration.
    EXPECT_EQ(request(Function::GetWavelengthOffset, {}).at("value").AsNumber(), 1.5);
}

TEST_F(SpectrometerRecordingTest, TheRecordRequestReportsTheStateAndAStartWhileRecordingStopsTheRun)
{
    m_controller->ChangePageAndTab(0, 3);
    JsonObject reply = SetRecording(true, false);
    EXPECT_EQ(reply.at("recording").AsBool(), true);
    EXPECT_EQ(reply.at("showsKnowns").AsBool(), false);
    // A target index appears in the reply only where there are manual targets; a light run has
    // none.
    EXPECT_EQ(reply.count("targetIndex"), 0u);
    const unsigned run = m_controller->GetCurrentRunNumber();
    EXPECT_EQ(ZExperimentControl::Instance()->GetState(), 2);
    // The experiment control is busy, so a start while recording takes the
    // stop branch: the run ends and keeps its number.
    TestSupport::LogCapture log;
    reply = SetRecording(true, true);
    EXPECT_EQ(reply.at("recording").AsBool(), false);
    // The request counts as a success although recording is now false and true was asked for. A
    // caller has to read the state from the recording field and not from success.
    EXPECT_EQ(reply.at("success").AsBool(), true);
    EXPECT_EQ(m_controller->GetCurrentRunNumber(), run);
    EXPECT_EQ(ZExperimentControl::Instance()->GetState(), 0);
    EXPECT_EQ(log.Count("SlotRecord invoked, and we will stop the activity"), 1);
    reply = SetRecording(false, true);
    EXPECT_EQ(reply.at("recording").AsBool(), false);
    EXPECT_EQ(reply.at("showsKnowns").AsBool(), true);
    EXPECT_EQ(reply.at("success").AsBool(), true);
    EXPECT_EQ(ZExperimentControl::Instance()->GetState(), 0);
    // A request without showsKnowns and one without a controller are both answered with success
    // false. A stop while idle, just above, is a success.
    EXPECT_EQ(SpectrometryRecordingRequest::SetRecording(m_controller.get(), {{"recording", true}}).at("success").AsBool(),
              false);
    EXPECT_EQ(SpectrometryRecordingRequest::SetRecording(nullptr, {{"recording", true}, {"showsKnowns", true}})
                  .at("success")
                  .AsBool(),
              false);
}

TEST_F(SpectrometerRecordingTest, AStopFromElsewhereEndsTheModulesRecording)
{
    m_controller->ChangePageAndTab(0, 3);
    m_controller->SlotRecord(true, true);
    ASSERT_TRUE(m_controller->IsRecording());
    // The experiment control is stopped directly, past the controller, which must still report
    // that it is no longer recording and has no recording run number.
    ZExperimentControl::Instance()->Stop();
    EXPECT_FALSE(m_controller->IsRecording());
    int run = 0;
    EXPECT_FALSE(m_controller->GetRecordingRunNumber(run));
    // The page's stop afterwards still settles the run.
    TestSupport::LogCapture log;
    m_controller->SlotRecord(false, true);
    EXPECT_EQ(log.Count("SlotRecord invoked, and we will stop the activity"), 1);
}

TEST_F(SpectrometerRecordingTest, TheConcentrationPageContinuesItsRunWithTargetsAfterTheRowsItHolds)
{
    CalibrateBoth();
    m_controller->ChangePageAndTab(1, 0);
    m_controller->SlotRecord(true, true);
    const unsigned solution = m_controller->GetCurrentRunNumber();
    // The solution run needs data before it is stopped, since it is the run the concentration page
    // builds on.
    ASSERT_TRUE(RecordSomeData());
    m_controller->SlotRecord(false, true);
    const int solutionNumber = Parameter(solution, SpecRunNum);

    m_controller->ChangePageAndTab(2, 0);
    m_controller->SelectSolutionRunForTab(0, solution);
    JsonObject reply = SetRecording(true, true);
    const unsigned run = m_controller->GetCurrentRunNumber();
    EXPECT_EQ(reply.at("recording").AsBool(), true);
    EXPECT_EQ(reply.at("targetIndex").AsNumber(), 0);
    // The first number in the name is the concentration run's own run number, the second the
    // solution's spectrometry number. Run 2 for solution number 1 is called "ConcRun2 for Solution
    // 1".
    EXPECT_EQ(RunName(run), QStringLiteral("ConcRun%1 for Solution %2").arg(run).arg(solutionNumber));
    EXPECT_EQ(Parameter(run, SpecRunType), 3);
    EXPECT_EQ(Parameter(run, SpecRunNum), solutionNumber);
    EXPECT_EQ(Parameter(run, SolnRunNum), static_cast<int>(solution));
    // The two runs point at each other: SolnRunNum on the concentration run and ConcRunNum on the
    // solution run. The second link is what the next test expects to return to 0.
    EXPECT_EQ(Parameter(solution, ConcRunNum), static_cast<int>(run));
    EXPECT_EQ(Parameter(solution, SGSmoothLock), 2);
    EXPECT_TRUE(m_controller->IsContinuingRun());
    ASSERT_TRUE(TestSupport::ProcessEventsUntil([] {
        QuarvoHardware::Instance()->PollForData();
        // RecordManualSample returns 0 once it has taken a sample. Polling goes on until then, so
        // the run holds exactly one row when it is stopped.
        return ZExperimentControl::Instance()->RecordManualSample() == 0;
    }));
    SetRecording(false, true);

    TestSupport::LogCapture log;
    reply = SetRecording(true, true);
    // The second start opens no new run but resumes the one that holds a row. Row 0 is filled, so
    // the next target has index 1.
    EXPECT_EQ(log.Count(QStringLiteral("SlotRecord invoked, resume recording with number %1").arg(run)), 1);
    EXPECT_TRUE(log.Contains("Inside UpdateManualSamplingTargets with targetIndex = 1 for token Data token: "));
    EXPECT_EQ(m_controller->GetCurrentRunNumber(), run);
    EXPECT_EQ(reply.at("targetIndex").AsNumber(), 1);
    EXPECT_EQ(reply.at("showsKnowns").AsBool(), true);
    SetRecording(false, true);
}

TEST_F(SpectrometerRecordingTest, AContinuedRunThatRecordedNothingEndsTheContinuation)
{
    CalibrateBoth();
    m_controller->ChangePageAndTab(1, 0);
    m_controller->SlotRecord(true, true);
    const unsigned solution = m_controller->GetCurrentRunNumber();
    ASSERT_TRUE(RecordSomeData());
    m_controller->SlotRecord(false, true);

    m_controller->ChangePageAndTab(2, 0);
    m_controller->SelectSolutionRunForTab(0, solution);
    m_controller->SlotRecord(true, false);
    ASSERT_TRUE(m_controller->IsContinuingRun());
    // No manual sample is taken between the start and this stop. The continuation must then be
    // dropped and the solution's link set back to 0, so that the solution does not point at an
    // empty concentration run.
    m_controller->SlotRecord(false, false);
    EXPECT_FALSE(m_controller->IsContinuingRun());
    EXPECT_EQ(m_controller->GetContinuationRunNumber(), 0);
    EXPECT_EQ(Parameter(solution, ConcRunNum), 0);
}

// The same recordings with the device's lamp, its absorbing and glowing
// sample and its noisy dark: what the controller gets right shows in the
// numbers only when it switches the light, subtracts the dark and reads
// the right pixel.
class SpectrometerLightPathTest : public SpectrometerRecordingTest {
protected:
    static constexpr double kBandPeakNm = 656.0;

    void SetUp() override
    {
        SpectrometerRecordingTest::SetUp();
        m_device = m_spectrometers.back().get();
        SimulatedDevices::SimulatedLightPath path;
        path.bandPeakNm = kBandPeakNm;
        // Only the band's peak is set; the other values of the light path stay at their defaults,
        // which the emission test reads from a default path of its own.
        m_device->SetLightPath(path);
        m_device->SetSampleInLightPath([this] { return m_sampleAbsorbance.load(); });
    }

    int PixelOf(double wavelength) const
    {
        // The search starts from pixel 0 and moves only to a strictly nearer one, so the lower
        // pixel wins a tie.
        int pixel = 0;
        for (int i = 0; i < m_device->GetPixelCount(); ++i)
            if (std::abs(m_device->WavelengthAt(i) - wavelength) < std::abs(m_device->WavelengthAt(pixel) - wavelength))
                pixel = i;
        return pixel;
    }

    // One run recorded on the page and tab, the sample of that absorbance
    // in the path, for at least that many scans; its values in the
    // measurement (spectrum or single value) of the type.
    std::vector<double> Record(int page, int tab, double absorbance, int measurementType, int scans = 1)
    {
        m_controller->ChangePageAndTab(page, tab);
        m_sampleAbsorbance = absorbance;
        m_controller->SlotRecord(true, true);
        const unsigned run = m_controller->GetCurrentRunNumber();
        // The count of served spectra is taken before the wait for data, so the scans that produce
        // the first frame are included. Output 0 is the lamp and output 1 the first excitation
        // source; both are read while the run is on, as the stop may switch them.
        const int servedBefore = m_device->SpectraServed();
        m_lampDuringRun = m_device->OutputState(0);
        m_excitationDuringRun = m_device->OutputState(1);
        EXPECT_TRUE(RecordSomeData());
        // A scan served after that many means the frame of the one before
        // is out; the poll after it delivers that frame or a later one.
        EXPECT_TRUE(TestSupport::ProcessEventsUntil(
            [&] {
                QuarvoHardware::Instance()->PollForData();
                // With 4 scans the wait lasts until 5 more spectra have been served, for at most
                // 9000 ms. The limit grows with the scans because an averaged frame takes that
                // many of them.
                return m_device->SpectraServed() >= servedBefore + scans + 1;
            },
            5000 + 1000 * scans));
        QuarvoHardware::Instance()->PollForData();
        m_controller->SlotRecord(false, true);
        QUuid column;
        EXPECT_TRUE(m_controller->GetMeasurementSourceId(measurementType, false, column));
        ZData::IDataInfo* dataSet = SpectrometerController::FindRunDataSet(column, 1, static_cast<int>(run));
        ZData::IDataRead* read = dataSet != nullptr ? ZData::IRepository::Instance()
                                                          ->GetSourceWithDataSets(column)
                                                          ->GetDataRead(dataSet->GetDataSetID())
                                                    : nullptr;
        std::vector<double> values;
        // A missing data set gives an empty vector and not a crash. Fatal assertions cannot be
        // used in a function that returns a value, so callers check the size before they index.
        for (unsigned i = 0; read != nullptr && i < read->GetSampleCount(); ++i) {
            ZDataValue value;
            read->GetDependentValue(i, value);
            values.push_back(value.ToDouble());
        }
        return values;
    }

    SimulatedDevices::SimulatedSpectrometer* m_device = nullptr;
    // The sample starts clear, so a calibration taken before the first Record sees the lamp's
    // light without absorption. The value is atomic because the device reads it through a callback
    // that may run on another thread.
    std::atomic<double> m_sampleAbsorbance{0.0};
    bool m_lampDuringRun = false;
    bool m_excitationDuringRun = false;
};

// The absorbance the module shows for a sample of absorbance a: it
// stretches the transmittance by 3 % about its middle.
double ShownAbsorbance(double a)
{
    // For an absorbance of 1 the transmittance 0.1 becomes 0.088, which shows as about 1.056. A
    // clear sample would reach 1.015 and is held at 1, so it shows 0; the lower limit of 0.001
    // caps the result at 3.
    return -std::log10(std::clamp((std::pow(10.0, -a) - 0.5) * 1.03 + 0.5, 0.001, 1.0));
}

// A run recorded at either sampling rate and exported from its page: every
// row starts with the wavelength of its pixel from the device's calibration
// coefficients, to three decimals, under the wavelength's heading; beside it
// the page's spectra, the absorbance band peaking at its wavelength. The
// rate spaces no spectrum.
TEST_F(SpectrometerLightPathTest, AnExportedRunsRowsStartWithTheDevicesWavelengthsAtEitherRate)
{
    // Without noise the band's brightest pixel is its peak's.
    SimulatedDevices::SimulatedLightPath path;
    path.bandPeakNm = kBandPeakNm;
    path.noisePercent = 0.0;
    // This replaces the whole light path of the fixture, which is why the band's peak is set
    // again. It has to come before the calibration, so that the dark and the reference are free of
    // noise too.
    m_device->SetLightPath(path);
    CalibrateBoth();
    // The device's wavelength of a pixel, from its coefficients.
    const auto calibrated = [](int pixel) {
        return SpectrometryTestSupport::kFirstPixelNm + SpectrometryTestSupport::kNmPerPixel * pixel;
    };
    const struct {
        const char* what;
        int page;
        int tab;
        int spectra;
        int recorded;
    } pages[] = {{"light page", 0, 3, 1, IntensitySpectrum}, {"solution page", 1, 0, 2, AbsorbanceSpectrum}};
    for (const double hertz : {2.0, 20.0}) {
        ExperimentControls::IExperimentSettings& settings =
            ZExperimentControl::Instance()->GetActiveExperimentSettings();
        settings.SetActiveSensor(ExperimentUID(), false);
        settings.SetCommonSamplingRate(SamplingRate(hertz, UnitIds::Hertz));
        for (const auto& page : pages) {
            const std::string what = std::string(page.what) + " at " + std::to_string(static_cast<int>(hertz)) + " Hz";
            ASSERT_GE(Record(page.page, page.tab, 1.0, page.recorded).size(), 2048u) << what;
            const unsigned run = m_controller->GetCurrentRunNumber();
            QUuid recorded;
            ASSERT_TRUE(m_controller->GetMeasurementSourceId(page.recorded, false, recorded));
            // The rate must have reached the recording: the sample period is 0.5 s at 2 Hz and
            // 0.05 s at 20 Hz. The wavelength column checked below must be the same for both.
            EXPECT_DOUBLE_EQ(ZData::IRepository::Instance()->GetSourceWithDataSets(recorded)->GetSamplePeriod(),
                             1.0 / hertz)
                << what;

            const QString file = m_staging.PathOf(QStringLiteral("export.csv"));
            ASSERT_TRUE(m_controller->ExportData(file, {static_cast<int>(run)}, QUuid(), 0,
                                                 {"I", "A", "T", "F1", "F2", "C"}, {"Title", "", "", ""},
                                                 {"Wavelength", "Integration", "Scans", "Smoothing", "Slope",
                                                  "Intercept", "Rate", "Bandwidth", "%1 %2"}))
                << what;
            QFile exported(file);
            ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << what;
            const QList<QByteArray> lines = exported.readAll().split('\n');
            ASSERT_GT(lines.size(), 2048) << what;
            const QList<QByteArray> heading = lines[0].split(',');
            ASSERT_GT(heading.size(), page.spectra) << what;
            EXPECT_TRUE(heading[0].contains("Wavelength") && heading[0].contains("nm"))
                << what << ": " << lines[0].constData();
            for (int spectrum = 1; spectrum <= page.spectra; ++spectrum)
                EXPECT_FALSE(heading[spectrum].isEmpty()) << what << ": " << lines[0].constData();

            int peakPixel = -1;
            double peak = -1.0;
            for (int pixel = 0; pixel < 2048; ++pixel) {
                const QList<QByteArray> cells = lines[pixel + 1].split(',');
                ASSERT_GT(cells.size(), page.spectra) << what << " row " << pixel;
                ASSERT_EQ(cells[0].toStdString(), QByteArray::number(calibrated(pixel), 'f', 3).toStdString())
                    << what << " row " << pixel;
                if (const double value = cells[1].toDouble(); value > peak) {
                    peak = value;
                    peakPixel = pixel;
                }
            }
            if (page.recorded == AbsorbanceSpectrum) {
                EXPECT_NEAR(peak, ShownAbsorbance(1.0), 0.05) << what;
                // The brightest pixel may be off by one pixel's spacing, since the band's peak
                // need not fall on a pixel's exact wavelength.
                EXPECT_LE(std::abs(calibrated(peakPixel) - kBandPeakNm), SpectrometryTestSupport::kNmPerPixel)
                    << what;
            }
        }
    }
}

// The dark lies under the light: without its subtraction the peak reads
// far below the sample's absorbance; with the lamp off nothing reads right.
TEST_F(SpectrometerLightPathTest, TheAbsorbanceSpectrumShowsTheSamplesBandWithTheLampOnAndTheDarkSubtracted)
{
    CalibrateBoth();
    const std::vector<double> spectrum = Record(1, 0, 1.0, AbsorbanceSpectrum);
    ASSERT_GE(spectrum.size(), 2048u);
    EXPECT_TRUE(m_lampDuringRun);
    EXPECT_FALSE(m_excitationDuringRun);
    const struct {
        double wavelength;
        double absorbance;
    } cases[] = {{kBandPeakNm, 1.0}, {kBandPeakNm - 8.0, std::exp(-2.0)}, {kBandPeakNm + 40.0, 0.0}};
    // The expected values follow a Gaussian band with a standard deviation of 4 nm: 8 nm off the
    // peak is exp(-64 / 32) = exp(-2), and 40 nm off nothing measurable is left. ShownAbsorbance
    // then adds the module's stretch.
    for (const auto& c : cases) {
        const auto pixel = static_cast<std::size_t>(PixelOf(c.wavelength));
        EXPECT_NEAR(spectrum[pixel], ShownAbsorbance(c.absorbance), 0.05) << c.wavelength << " nm";
    }
}

// The single-value absorbance of a time run is the sample's at the
// analysis wavelength, which the band tells from its neighbours.
TEST_F(SpectrometerLightPathTest, ATimeRunReadsTheAbsorbanceAtTheAnalysisWavelength)
{
    CalibrateBoth();
    const struct {
        double wavelength;
        double absorbance;
    } cases[] = {{kBandPeakNm, 1.0}, {kBandPeakNm - 8.0, std::exp(-2.0)}, {kBandPeakNm + 6.0, std::exp(-1.125)}};
    for (const auto& c : cases) {
        // The analysis wavelength is set before the run starts. At 6 nm off the peak the band
        // gives exp(-36 / 32) = exp(-1.125), so reading a pixel a few nanometres away would miss
        // the tolerance.
        ASSERT_TRUE(m_settings->SetWavelength(c.wavelength));
        const std::vector<double> values = Record(3, 0, 1.0, AbsorbanceAtWavelength);
        ASSERT_FALSE(values.empty()) << c.wavelength;
        EXPECT_TRUE(m_lampDuringRun);
        for (const double value : values)
            EXPECT_NEAR(value, ShownAbsorbance(c.absorbance), 0.05) << c.wavelength << " nm";
    }
}

// Under the first excitation source the lamp is off and the spectrum is
// the sample's glow: its brightest pixel lies in the emission band.
TEST_F(SpectrometerLightPathTest, TheFirstExcitationTabShowsTheEmissionWithTheLampOff)
{
    // The dark alone is enough on this tab; no reference is taken, and the run still has to start.
    m_controller->Calibrate(false);
    const SimulatedDevices::SimulatedLightPath path;
    const std::vector<double> spectrum = Record(1, 1, 1.0, FirstExcitationIntensitySpectrum);
    ASSERT_GE(spectrum.size(), 2048u);
    EXPECT_FALSE(m_lampDuringRun);
    EXPECT_TRUE(m_excitationDuringRun);
    const auto brightest = std::max_element(spectrum.begin(), spectrum.begin() + 2048) - spectrum.begin();
    EXPECT_NEAR(m_device->WavelengthAt(static_cast<int>(brightest)), path.emissionPeakNm, 3 * path.emissionWidthNm);
}

// The noise of an average of N scans is the noise of one over the root of
// N: the glow tab's spectrum away from the emission band is the dark and its
// noise alone, so its pixel-to-pixel spread shows what the averaging did.
TEST_F(SpectrometerLightPathTest, AveragingScansShrinksTheNoiseAsTheRootOfTheirCount)
{
    m_controller->Calibrate(false);
    static constexpr std::size_t kPixels = 2048;
    const auto spreadAfter = [this](int scans) {
        // The count goes in through the request the page uses, and the reply must echo it. The
        // same count is passed to Record, so that it waits for a full average.
        const JsonObject reply = SpectrometryAcquisitionRequests::Answer(
            SpectrometryModuleFunction::ChangeScansToAverage, m_controller.get(), {{"runValue", scans}, {"runNumber", 0}});
        EXPECT_EQ(reply.at("runValue").AsNumber(), scans);
        const std::vector<double> spectrum = Record(1, 1, 1.0, FirstExcitationIntensitySpectrum, scans);
        EXPECT_EQ(spectrum.size(), kPixels);
        // Second differences: the smooth dark level drops out, the noise
        // of three readings stays (six times its variance).
        double sum = 0;
        double squares = 0;
        int count = 0;
        // Writing the bound as i + 1 < size keeps an empty spectrum from wrapping the unsigned
        // size. Pixels from 600 nm upwards are left out to stay clear of the glow.
        for (std::size_t i = 1; i + 1 < spectrum.size() && m_device->WavelengthAt(int(i)) < 600.0; ++i) {
            const double difference = spectrum[i + 1] - 2 * spectrum[i] + spectrum[i - 1];
            sum += difference;
            squares += difference * difference;
            ++count;
        }
        const double mean = count > 0 ? sum / count : 0.0;
        // The weights 1, -2 and 1 give a variance of 1 + 4 + 1 = 6 times that of one reading,
        // hence the division. With no pixels counted the result is 0, which the assertion on the
        // single scan catches before it is divided by.
        return count > 0 ? std::sqrt((squares / count - mean * mean) / 6.0) : 0.0;
    };
    const double single = spreadAfter(1);
    ASSERT_GT(single, 0.0);
    for (const int scans : {4, 16}) {
        const double averaged = spreadAfter(scans);
        // With 16 scans a quarter of the single scan's spread gives exactly 1. The tolerance
        // accepts 0.2 to 0.3 of it, and for 4 scans 0.4 to 0.6, so a run without averaging fails
        // clearly.
        EXPECT_NEAR(averaged / single * std::sqrt(double(scans)), 1.0, 0.2) << scans << " scans";
    }
}

}  // namespace
