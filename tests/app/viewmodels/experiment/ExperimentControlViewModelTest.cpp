// The experiment-control view model through the page's channel: the real
// engine with the program's own datasheets and default hardware settings
// (the on-board interface and its sensors), its controller, settings,
// conditions, repository and parameter manager, the real dispatcher and a
// page that keeps every script. The data poll runs on the simulated clock,
// so a recording of seconds costs no wall time.
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/engine/DataEngineLibraries.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/experiment/ExperimentViewModelFixture.h"
#include "app/support/PageScriptDecoder.h"
#include "app/support/SavedWorkbook.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/clocks/IDataTimer.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/storage/StagingFolder.h"
#include "data/values/UnitIds.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/manager/QuarvoHardware.h"
#include "platform/clock/SimulatedClock.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/ShippedResources.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using AppTestSupport::DecodedEvent;

// Every key code 3 and code 19 read; the common rate and the stop condition
// are filled in.
const std::string kNoStart = R"({"Enabled":false,"Type":0,"TriggerMode":2,"MeasurementEUID":"",)"
                             R"("Threshold":{"Value":0,"UnitType":0},"PreRecordTime":0,"TriggerOnSensor":false})";

// The result is a bare JSON member without outer braces, so it is appended after the other members
// of a request. The arguments go in as raw JSON, unchecked. The refusal rows rely on that: "[]"
// for the sensors or a rate without its UnitType passes through here and has to be caught by the
// view model.
std::string SamplingOptionsText(const std::string& commonRate, const std::string& stopCondition,
                                const std::string& sensors = "{}", const std::string& startCondition = kNoStart)
{
    return R"("SamplingOptions":{"CommonSampleRate":)" + commonRate +
           R"(,"RecordingMode":1,"UseCommonSampleRate":true,"TargetSensor":"",)"
           R"("StartCondition":)" +
           startCondition + R"(,"StopCondition":)" + stopCondition + R"(,"SensorsSamplingOptions":)" + sensors + "}";
}

// A condition on the experiment's time, as the page's options give it; the
// value as the page writes it.
std::string TimeConditionText(const std::string& value, int unit, bool isStart)
{
    // The value is pasted as text, so "1e308" or "-0.001" reaches the request exactly as written.
    // A start condition carries two more keys than a stop condition, hence the two endings. With
    // "2", 256 and false the result equals kTwoSecondStop character for character.
    return R"({"Enabled":true,"Type":0,"TriggerMode":2,"MeasurementEUID":"","Threshold":{"Value":)" + value +
           R"(,"UnitType":)" + std::to_string(unit) + "}" +
           (isStart ? R"(,"PreRecordTime":0,"TriggerOnSensor":false})" : "}");
}
std::string TimeStartText(double value, int unit)
{
    // std::to_string writes six decimals, so 2 becomes "2.000000" and anything under half a
    // millionth would become zero. Times where the exact text matters go to TimeConditionText
    // directly.
    return TimeConditionText(std::to_string(value), unit, true);
}

// UnitType 7936 is what the settings hand back as UnitIds::Hertz, and 256 in the conditions below
// is UnitIds::Seconds.
const std::string kTenHertz = R"({"Value":10,"UnitType":7936})";
// A disabled condition still spells out its keys, because the options are read in full before
// anything is done with them.
const std::string kNoStop = R"({"Enabled":false,"Type":0,"TriggerMode":2,"MeasurementEUID":"",)"
                            R"("Threshold":{"Value":0,"UnitType":0}})";
const std::string kTwoSecondStop = R"({"Enabled":true,"Type":0,"TriggerMode":2,"MeasurementEUID":"",)"
                                   R"("Threshold":{"Value":2,"UnitType":256}})";

using ExperimentControlViewModelTest = ExperimentTestSupport::ExperimentViewModelFixture;

// The fixture has already created the view model and holds its id in m_id. A second creation of
// type 7 must hand back that same id, and the count of one shows that no twin was made.
TEST_F(ExperimentControlViewModelTest, TheOneViewModelIsPersistentUnsavedAndSetsTheActiveSettings)
{
    const JsonValue again = Ask("ViewModelHandler", "CreateViewModel", R"({"Type":7})");
    EXPECT_EQ(again, JsonValue(JsonObject{{"ViewModelID", m_id}}));
    OnEngine([&] {
        EXPECT_EQ(m_viewModel->GetType(), 7);
        EXPECT_TRUE(m_viewModel->IsPersistent());
        EXPECT_FALSE(m_viewModel->IsSaveable());
        EXPECT_EQ(ViewModelHandler::Instance()->GetViewModelCount(), 1);
        EXPECT_EQ(Settings().GetCommonSamplingRate(), SamplingRate(20.0, UnitIds::Hertz));
        EXPECT_EQ(Settings().GetRecordingMode(), 1);
        // The settings come through an interface, so the cast reaches the concrete class for the
        // flag. The expected value is asked of the settings rather than fixed, since it depends on
        // the sensors present.
        auto* settings = dynamic_cast<ZExperimentSettings*>(&Settings());
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetUseCommonSamplingRate(), Settings().CanUseCommonSamplingRate());
    });
}

// The rows share one view model and run in order, so an accepted row changes the state for those
// after it. The one accepted rate, 5 Hz by code 9, must stay the last rate that gets through,
// because the check after the loop expects it. A new row that sets a rate would have to be matched
// there.
TEST_F(ExperimentControlViewModelTest, EachCodeAnswersAnObjectWithReturnValueOrARequestErrorAsNull)
{
    // A default JsonValue is null, which is how a request that cannot be read is answered. That
    // differs from a request that was read and refused, which gets an object with ReturnValue
    // false.
    const JsonValue requestError;
    const JsonValue onlyTrue(JsonObject{{"ReturnValue", true}});
    const JsonValue onlyFalse(JsonObject{{"ReturnValue", false}});
    const struct {
        std::string members;
        JsonValue result;
    } cases[] = {
        {R"("Function":0)", onlyTrue},
        // Undefined codes, negative ones and ones outside the int range.
        {R"("Function":1)", onlyTrue},
        {R"("Function":40)", onlyTrue},
        {R"("Function":-3)", onlyTrue},
        {R"("Function":1e300)", onlyTrue},
        {R"("Function":"2")", requestError},
        {R"("Wrong":2)", requestError},
        // Code 5: a missing run, a kind out of the table, numbers beyond int.
        {R"("Function":5,"TargetRuns":0,"RunNumber":99)", onlyFalse},
        {R"("Function":5,"TargetRuns":3,"RunNumber":1)", onlyFalse},
        {R"("Function":5,"TargetRuns":1e20,"RunNumber":1)", onlyFalse},
        {R"("Function":5,"TargetRuns":0)", requestError},
        // Conditions answer true whatever they did; a bad action is false.
        {R"("Function":6,"ConditionAction":1)", onlyTrue},
        {R"("Function":6,"ConditionAction":-1e40)", onlyFalse},
        {R"("Function":7,"ConditionValueThreshold":3,"ConditionAction":0)", onlyTrue},
        {R"("Function":7,"ConditionAction":0)", requestError},
        // Rates: only finite and above zero in a unit of time or frequency.
        {R"("Function":9,"SampleRate":0,"UnitType":7936)", onlyFalse},
        {R"("Function":9,"SampleRate":-5,"UnitType":256)", onlyFalse},
        {R"("Function":9,"SampleRate":5,"UnitType":12345)", onlyFalse},
        {R"("Function":9,"SampleRate":5,"UnitType":7936)", onlyTrue},
        {R"("Function":10,"RecordingMode":1e12,"SampleRate":5,"UnitType":7936)", onlyFalse},
        {R"("Function":13,"RunNumber":1,"RunName":"")", onlyFalse},
        {R"("Function":13,"RunNumber":77,"RunName":"Lap")", onlyFalse},
        {R"("Function":13,"RunNumber":1)", requestError},
        {R"("Function":14)", JsonValue(JsonObject{{"ReturnValue", true}, {"AllRunInfo", JsonArray()}})},
        {R"("Function":16,"SensorEUID":"{00000000-0000-0000-0000-000000000001}","SampleRate":5,"UnitType":7936)",
         onlyFalse},
        {R"("Function":17,"TargetSensor":"not an id")", onlyFalse},
        {R"("Function":22,"SensorEUID":"{00000000-0000-0000-0000-000000000001}")", onlyFalse},
        // Code 23 checks both arrays before any sensor is touched.
        {R"("Function":23,"SensorEUIDs":["a","b"],"States":[true])", requestError},
        {R"("Function":23,"SensorEUIDs":["a"],"States":[1])", requestError},
        {R"("Function":23,"SensorEUIDs":["a"],"States":[true])", onlyFalse},
        {R"("Function":21,"SensorEUIDs":["a"],"SensorRates":[])", requestError},
        {R"("Function":21,"SensorEUIDs":["a"],"SensorRates":[0],"RunNumber":1)", onlyFalse},
        {R"("Function":28)", onlyTrue},
        {R"("Function":33)", onlyTrue},
        {R"("Function":35)", onlyTrue},
        {R"("Function":38,"PlaybackSpeed":1e30)", onlyFalse},
        // Code 3 reads every key before it acts.
        {R"("Function":3,"RunningCode":false,"RemoteRecording":false)", requestError},
        {R"("Function":3,"RunningCode":false,"RemoteRecording":true,)" + SamplingOptionsText(kTenHertz, kNoStop),
         requestError},
        {R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
             SamplingOptionsText(kTenHertz, kNoStop, "[]"),
         requestError},
        {R"("Function":19,)" + SamplingOptionsText(R"({"Value":10})", kNoStop), requestError},
        {R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
             SamplingOptionsText(R"({"Value":-1,"UnitType":7936})", kNoStop),
         JsonValue(JsonObject{{"ReturnValue", false}, {"isSamplingStarted", false}})},
        {R"("Function":4)", JsonValue(JsonObject{{"ReturnValue", false}, {"isSamplingStopped", false}})},
    };
    // The members text is repeated in the failure message, since the rows have no names of their
    // own.
    for (const auto& c : cases)
        EXPECT_EQ(Function(c.members), c.result) << c.members;

    // The refused rates reached nothing.
    OnEngine([&] { EXPECT_EQ(Settings().GetCommonSamplingRate(), SamplingRate(5.0, UnitIds::Hertz)); });
}

TEST_F(ExperimentControlViewModelTest, UndefinedCodesAreLoggedAndAFractionalCodeIsTruncated)
{
    // The capture has to exist before the request is sent, or the logged line would be missed.
    TestSupport::LogCapture log;
    Function(R"("Function":40)");
    EXPECT_TRUE(log.Contains(QStringLiteral("ExperimentControlViewModel::HandleRequest Undefined function 40")));
    // The two answers are compared with each other, so this holds whatever code 2 replies. An
    // undefined code would answer true, so the null expected below also shows that 3.9 was not
    // taken for an unknown code.
    EXPECT_EQ(Function(R"("Function":2.9)"), Function(R"("Function":2)"));
    // 3.9 is code 3: it needs code 3's keys.
    EXPECT_EQ(Function(R"("Function":3.9,"RunningCode":false)"), JsonValue());
}

TEST_F(ExperimentControlViewModelTest, DeletingAMissingRunStillPushesTheExperimentTime)
{
    // The answer to this request is false, as the table of codes shows. The push is therefore not
    // tied to a run having been deleted, and a page may count on it after either answer.
    Function(R"("Function":5,"TargetRuns":0,"RunNumber":99)");
    const auto time = m_page->WaitEvent("ExperimentTimeChanged", 1000);
    ASSERT_TRUE(time.has_value());
    // The push must carry this view model's id as its sender, as the page tells events apart by
    // more than their name.
    EXPECT_EQ(time->sender, m_id);
    EXPECT_TRUE(time->body.count("Time"));
}

TEST_F(ExperimentControlViewModelTest, PlaybackInformationHasAllNineMembersWithNothingRecorded)
{
    const JsonValue info = Function(R"("Function":39)");
    ASSERT_TRUE(info.IsObject());
    // Eight of the members are numbers even with no run recorded, so the page never has to handle
    // a null or a missing key here.
    for (const char* key : {"ControlMode", "PlaybackRunNumber", "PlaybackTime", "PlaybackStartTime",
                            "PlaybackEndTime", "PlaybackSpeed", "PlaybackSpeedLowerBound", "PlaybackSpeedUpperBound"})
        EXPECT_TRUE(info.AsObject().at(key).IsNumber()) << key;
    EXPECT_TRUE(info.AsObject().at("PlaybackLoopEnabled").IsBool());
    // The nine members named above and one more; the replies compared in full elsewhere in these
    // tests carry ReturnValue beside their own members. A member added to the reply has to be
    // counted here.
    EXPECT_EQ(info.AsObject().size(), 10u);
}

TEST_F(ExperimentControlViewModelTest, TheRateInformationIndexesTheCommonRateInTheValidList)
{
    // The rate is set first because the index follows the current common rate. The settings start
    // at 20 Hz, which is a different entry of the list.
    Function(R"("Function":9,"SampleRate":10,"UnitType":7936)");
    const JsonValue info = Function(R"("Function":27)");
    ASSERT_TRUE(info.IsObject());
    const JsonObject& members = info.AsObject();
    // 10 Hz is entry 20, counted from zero, in a list of 60 rates. Adding or removing a rate in
    // the valid list moves both numbers.
    EXPECT_EQ(members.at("CommonSamplingRateIndices").AsObject().at("currentIndex"), JsonValue(20));
    EXPECT_EQ(members.at("ValidSamplingRates").AsArray().size(), 60u);
    EXPECT_EQ(members.at("RecordingMode"), JsonValue(1));
    EXPECT_FALSE(members.at("SensorsSamplingRateInfo").AsArray().empty());
}

TEST_F(ExperimentControlViewModelTest, ATimeStopConditionWatchesTheMasterTimeFromThePositiveEdge)
{
    // ConditionAction 1 addresses the stop condition and 0 the start condition, in code 6 as well
    // as in code 7. The threshold has no unit in the request and is taken as seconds.
    Function(R"("Function":7,"ConditionValueThreshold":2,"ConditionAction":1)");
    OnEngine([&] {
        const ZStopCondition& stop = Settings().GetStopCondition();
        EXPECT_TRUE(stop.IsActive());
        // A time condition is an ordinary condition whose data source is the master timer, so it
        // is the timer's id that marks it as one.
        EXPECT_EQ(stop.GetDataSourceId(), ZData::IRepository::Instance()->GetRunControl()->GetDataTimer()->GetEUID());
        EXPECT_DOUBLE_EQ(stop.GetThreshold().ToDouble(), 2.0);
        EXPECT_EQ(stop.GetThreshold().GetUnit(), UnitIds::Seconds);
        EXPECT_DOUBLE_EQ(stop.GetOffset().ToDouble(), 0.0);
        EXPECT_EQ(stop.GetBehavior(), 2);
        EXPECT_FALSE(stop.GetKeepPreData());
        // The lengths hold NaN when no amount of data is asked for. NaN is unequal to itself, so
        // an equality check could not express this.
        EXPECT_TRUE(std::isnan(stop.GetDataLengths().preDataLength.ToDouble()));
        EXPECT_TRUE(std::isnan(stop.GetDataLengths().postDataLength.ToDouble()));
    });
    // A measurement condition on no measurement clears it and keeps the flag.
    OnEngine([&] {
        // The first argument picks the stop condition when true. The false returned here does not
        // mean that nothing happened: the data source is emptied while the condition stays active,
        // so a caller must not read false as "left unchanged".
        EXPECT_FALSE(m_viewModel->SetMeasurementCondition(true, QUuid(), ZPhysicalQuantity(1.0, 0), 4, false, 0.0));
        EXPECT_TRUE(Settings().GetStopCondition().GetDataSourceId().isNull());
        EXPECT_TRUE(Settings().GetStopCondition().IsActive());
    });
    // Code 6 is what takes the active flag down, which the call above left standing.
    Function(R"("Function":6,"ConditionAction":1)");
    OnEngine([&] { EXPECT_FALSE(Settings().GetStopCondition().IsActive()); });
}

TEST_F(ExperimentControlViewModelTest, TheConditionTextsNameTheirTypeAndClampTheTriggerMode)
{
    // Both conditions are set with different thresholds, 2 s to stop and 3 s to start, so a text
    // built from the wrong one would show it.
    Function(R"("Function":7,"ConditionValueThreshold":2,"ConditionAction":1)");
    Function(R"("Function":7,"ConditionValueThreshold":3,"ConditionAction":0)");
    OnEngine([&] {
        const std::string master = "\"" + HandlerParams::EuidText(ExperimentControlViewModel::MasterTimeMeasurementId()) + "\"";
        // The text is a script object literal, not JSON: the keys are bare and two spaces follow
        // the opening brace. The comparison is on the exact characters, so a change of spacing in
        // the builder fails here.
        EXPECT_EQ(m_viewModel->BuildConditionText(Settings().GetStopCondition(), false),
                  "{  Enabled: true, Type: 0, MeasurementEUID: " + master +
                      ", TriggerMode: 2, Threshold: { Value: 2, UnitType: 256}}");
        // The second argument asks for the start form, which appends PreRecordTime and
        // TriggerOnSensor. The stop form ends right after the threshold.
        EXPECT_EQ(m_viewModel->BuildConditionText(Settings().GetStartCondition(), true),
                  "{  Enabled: true, Type: 0, MeasurementEUID: " + master +
                      ", TriggerMode: 2, Threshold: { Value: 3, UnitType: 256}, PreRecordTime: 0, TriggerOnSensor: false}");
        // A behavior past the upper end is written as 5, and 0 below is written as 2. The settings
        // keep the odd value; the limit applies to the text. The trailing comma in the searched
        // text keeps a longer number such as 50 from matching.
        Settings().GetStopCondition().SetBehavior(6);
        EXPECT_NE(m_viewModel->BuildConditionText(Settings().GetStopCondition(), false).find(", TriggerMode: 5,"),
                  std::string::npos);
        Settings().GetStopCondition().SetBehavior(0);
        EXPECT_NE(m_viewModel->BuildConditionText(Settings().GetStopCondition(), false).find(", TriggerMode: 2,"),
                  std::string::npos);
    });
}

TEST_F(ExperimentControlViewModelTest, TheSamplingOptionsTextStoresTheCommonRateInItsShownUnit)
{
    OnEngine([&] {
        // The rate is given as a period: 0.1 s between samples is 1 / 0.1 = 10 samples a second,
        // the form in which the text shows it.
        Settings().SetCommonSamplingRate(SamplingRate(0.1, UnitIds::Seconds));
        // Building the text is not a pure read, because it writes the converted rate back into the
        // settings. The two checks after it depend on this call having been made first.
        const std::string text = m_viewModel->BuildSamplingOptionsText();
        EXPECT_EQ(Settings().GetCommonSamplingRate().GetUnit(), UnitIds::Hertz);
        EXPECT_DOUBLE_EQ(Settings().GetCommonSamplingRate().ToDouble(), 10.0);
        // rfind with position 0 can match at the very start alone, so this is a test for a prefix.
        EXPECT_EQ(text.rfind("{  CanStartRecording: true, RecordingMode: 1, TargetSensor: \"", 0), 0u) << text;
        EXPECT_NE(text.find(", CommonSampleRate: {Value: 10, UnitType: 7936}, StartCondition: {  Enabled: "),
                  std::string::npos);
        EXPECT_NE(text.find(", SoundSampleRates: [], SensorsSamplingOptions: [{ SensorEUID: \""), std::string::npos);
        // A separator straight after an opening bracket would mean that the first element was
        // written as if another came before it, which the page's script could not use as intended.
        EXPECT_EQ(text.find("[,"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 2), "]}");
        // One element per sensor the settings hold.
        std::size_t elements = 0;
        // The marker has one space after the brace, as the elements of this list are written. The
        // text for a single sensor, checked further down, starts with two. Moving on by one
        // character from each match is enough, because the marker cannot overlap itself.
        for (std::size_t at = text.find("{ SensorEUID: "); at != std::string::npos;
             at = text.find("{ SensorEUID: ", at + 1))
            ++elements;
        EXPECT_EQ(elements, static_cast<std::size_t>(Settings().GetSensorSettingsCollection().size()));
        // Without this, two counts of zero would agree and the list would have been checked on
        // nothing.
        EXPECT_GT(elements, 0u);

        Drosk::ISensor* sensor = QuarvoHardware::Instance()->GetSensors().front();
        const std::string one = m_viewModel->BuildSensorSamplingOptionsText(*sensor);
        EXPECT_EQ(one.rfind("{  SensorEUID: \"" + HandlerParams::EuidText(sensor->GetUuid()) + "\", SensorID: " +
                                std::to_string(sensor->GetId()) + ", Name: \"",
                            0),
                  0u)
            << one;
        // The expected word is taken from the sensor's own group flag, so the check holds for
        // whichever sensor comes first. The three spaces after the colon are part of the text.
        const std::string onboard = sensor->IsInSensorGroup22() ? "true" : "false";
        EXPECT_NE(one.find(", IsOnboard:   " + onboard + ", SlowestSampleRate: {Value: "), std::string::npos) << one;
        // The expected ending is 28 characters long, so the last 28 are compared. The closing
        // brace is included, which proves that nothing follows this member.
        EXPECT_EQ(one.substr(one.size() - 28), ", CanChangeSampleRate: true}") << one;
    });
}

TEST_F(ExperimentControlViewModelTest, InScopeModeApplyingOptionsOnlyMovesTheSensorsBetweenTheirRates)
{
    // Outside scope mode these options would change the settings: 2 Hz differs from the initial 20
    // Hz, and the stop condition is enabled. That makes the unchanged settings further down
    // meaningful.
    const std::string options = R"("Function":19,)" + SamplingOptionsText(R"({"Value":2,"UnitType":7936})", kTwoSecondStop);
    // The first scope view moves the turned-on sensors to their scope rates.
    CreateView(2);
    // The sensors moved by the scope view are remembered, since the second half has to look at the
    // same ones after the options were applied.
    std::vector<Drosk::ISensor*> adjusted;
    OnEngine([&] {
        for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetInterfaceSensors()) {
            if (!sensor->IsUserTurnedOn())
                continue;
            // The slower of the sensor's own fastest burst rate and 20 kHz.
            const double expected = std::max(sensor->GetMaxSampleRate(true, true), 1.0 / 20000.0);
            // The rates compared here are periods in seconds, so the larger number is the slower
            // rate. A sensor able to burst every 0.00001 s is held at 1 / 20000 = 0.00005 s, while
            // one that manages 0.001 s at best stays at 0.001 s.
            EXPECT_NEAR(sensor->GetSampleRate(false), expected, 1e-12) << sensor->GetName().toStdString();
            adjusted.push_back(sensor);
        }
    });
    // An empty list would let the loop at the end pass without looking at a sensor.
    ASSERT_FALSE(adjusted.empty());
    // The reply is true although the rate and the condition were dropped, so the page cannot tell
    // from it that scope mode swallowed the options.
    EXPECT_EQ(Function(options), JsonValue(JsonObject{{"ReturnValue", true}}));
    OnEngine([&] {
        // Nothing of the request arrived: neither its rate nor its condition.
        EXPECT_EQ(Settings().GetCommonSamplingRate(), SamplingRate(20.0, UnitIds::Hertz));
        EXPECT_FALSE(Settings().GetStopCondition().IsActive());
        // Met again, an adjusted sensor that still samples gets its default
        // rate; the on-board sensors the scope mode left out are not moved.
        for (Drosk::ISensor* sensor : adjusted) {
            if (sensor->IsActiveAndTurnedOn()) {
                EXPECT_NEAR(sensor->GetSampleRate(false), sensor->GetDefaultSampleRate(), 1e-12)
                    << sensor->GetName().toStdString();
            }
        }
    });
}

TEST_F(ExperimentControlViewModelTest, EachStartedRecordingLeavesItsRemoteFlagInTheSettings)
{
    // A remote start has to name a RunNumber, or the request is an error. Number 99 is asked for
    // before any run exists here, and the recording starts all the same. The flag alternates from
    // row to row, so a value left by the row before cannot pass for a new one.
    const struct {
        const char* members;
        bool remote;
    } cases[] = {
        {R"("RemoteRecording":true,"RunNumber":99,)", true},
        {R"("RemoteRecording":false,)", false},
        {R"("RemoteRecording":true,"RunNumber":1,)", true},
    };
    for (const auto& c : cases) {
        const JsonValue started = Function(std::string(R"("Function":3,"RunningCode":false,)") + c.members +
                                           SamplingOptionsText(kTenHertz, kNoStop));
        ASSERT_TRUE(started.IsObject()) << c.members;
        ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true)) << c.members;
        OnEngine([&] { EXPECT_EQ(Settings().GetRemoteRecording(), c.remote) << c.members; });
        // The recording is ended so that the next row finds the controller idle.
        Function(R"("Function":4)");
    }
    // A start that is refused leaves the last started recording's flag.
    OnEngine([] { ZExperimentControl::Instance()->GetActiveExperimentSettings().SetRemoteRecording(true); });
    // The request says false while the flag was just set to true by hand. Had the refused start
    // stored its flag before the rate was judged, the last check would read false.
    const JsonValue refused = Function(R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
                                       SamplingOptionsText(R"({"Value":-1,"UnitType":7936})", kNoStop));
    ASSERT_TRUE(refused.IsObject());
    EXPECT_EQ(refused.AsObject().at("isSamplingStarted"), JsonValue(false));
    OnEngine([&] { EXPECT_TRUE(Settings().GetRemoteRecording()); });
}

TEST_F(ExperimentControlViewModelTest, ARecordingStartsFromThePageAndEndsAtItsStopCondition)
{
    // The rate and the stop condition are set by their own codes and then repeated in the start's
    // options, so the two agree whichever is applied last.
    ASSERT_EQ(Function(R"("Function":9,"SampleRate":10,"UnitType":7936)"), JsonValue(JsonObject{{"ReturnValue", true}}));
    Function(R"("Function":7,"ConditionValueThreshold":2,"ConditionAction":1)");
    const JsonValue started = Function(R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
                                       SamplingOptionsText(kTenHertz, kTwoSecondStop));
    // The id has to be taken now, because it names the latest request and the next call replaces
    // it.
    const std::string startId = LastRequestId();
    ASSERT_TRUE(started.IsObject());
    ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true));
    EXPECT_EQ(started.AsObject().at("ReturnValue"), JsonValue(true));
    const int run = static_cast<int>(started.AsObject().at("RunNumber").AsNumber());
    EXPECT_GE(run, 1);
    // The push of the state change reaches the page before the reply.
    ASSERT_GE(EventIndex("RecordingStarted"), 0);
    // The indexes are positions in the order in which the page received its scripts. The page thus
    // knows of the recording before the reply to its own request arrives.
    EXPECT_LT(EventIndex("RecordingStarted"), ReplyIndex(startId));
    const auto announced = m_page->WaitEvent("RecordingStarted", 100);
    ASSERT_TRUE(announced.has_value());
    EXPECT_EQ(announced->body.at("runID"), JsonValue(run));
    OnEngine([&] {
        EXPECT_EQ(m_viewModel->GetRecordingRunId().GetNumber(), run);
        EXPECT_TRUE(m_viewModel->IsExperimentTimerRunning());
        EXPECT_FALSE(ZExperimentControl::Instance()->GetAllowStartWithoutSensors());
    });

    // Five seconds go well past the stop at 2 s. No stop request is sent, so the recording can end
    // by its condition alone.
    RecordFor(5.0);
    const auto stopped = m_page->WaitEvent("RecordingStopped", 1000);
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->body.at("RunDeleted"), JsonValue(false));
    EXPECT_EQ(stopped->body.at("RecordingError"), JsonValue(0));
    EXPECT_EQ(stopped->body.at("CanStartRecording"), JsonValue(true));
    OnEngine([&] { EXPECT_FALSE(m_viewModel->IsExperimentTimerRunning()); });
    // 10 Hz over 2 s is 20 intervals, which makes 21 samples with both ends counted. One or two
    // fewer are accepted, as this test does not fix how the ends fall.
    const unsigned samples = SampleCount(run);
    EXPECT_GE(samples, 19u);
    EXPECT_LE(samples, 21u);

    // The run is listed with its name, and a rename reaches the list.
    EXPECT_EQ(Function(R"("Function":13,"RunNumber":)" + std::to_string(run) + R"(,"RunName":"Lap \"one\"")"),
              JsonValue(JsonObject{{"ReturnValue", true}}));
    // The name was sent with escaped quotes, so finding plain ones in the list shows that it
    // survives both the reading and the writing of JSON.
    const JsonValue info = Function(R"("Function":14)");
    ASSERT_TRUE(info.IsObject());
    const JsonArray& runs = info.AsObject().at("AllRunInfo").AsArray();
    // This has to stop the test on failure, because the lines below index the first run.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].AsObject().at("RunNumber"), JsonValue(run));
    EXPECT_EQ(runs[0].AsObject().at("RunName"), JsonValue(std::string("Lap \"one\"")));
    EXPECT_TRUE(runs[0].AsObject().at("StartTime").IsString());
    EXPECT_TRUE(runs[0].AsObject().at("StopTime").IsString());
}

// A start after a delay, as the page asks for it: the controller waits, with
// the experiment time counting up from minus the delay, and records from
// there on a time axis that starts at the end of the delay.
class DelayedStartTest : public ExperimentControlViewModelTest {
protected:
    // One look at the controller after a poll: the simulated seconds since polling began, the
    // controller's state and the experiment time. The delay is not taken off "now", so during a
    // delayed start "time" runs behind it by that delay.
    struct Poll {
        double now;
        int state;
        double time;
    };
    // Data polls of 50 ms on the simulated clock for the given seconds, each
    // followed by the experiment time's push, as the view model's timer
    // makes it.
    std::vector<Poll> PollFor(double seconds)
    {
        std::vector<Poll> polls;
        // The step is added up in floating point, so the small margin keeps the final poll from
        // being lost to rounding: 2.0 seconds give 40 polls.
        for (double now = 0.05; now < seconds + 1e-9; now += 0.05) {
            OnEngine([&] {
                // The clock moves before the poll, so the poll finds the data of the 50 ms that
                // just passed. Polling first would shift every expected time in these tests by one
                // step.
                m_clock.AdvanceMilliseconds(50.0);
                QuarvoHardware::Instance()->PollForData();
            });
            // The state is read in a second call to the engine thread, after the poll has
            // returned, so the controller's reaction to the new samples is already in it.
            OnEngine([&] {
                ZExperimentControl* control = ZExperimentControl::Instance();
                polls.push_back({now, control->GetState(), control->GetExperimentTime().ToDouble()});
                m_viewModel->PushExperimentTime();
            });
        }
        // The condition never holds, so events are handled for the whole limit. This lets the
        // pushed scripts reach the page before a test looks at them.
        TestSupport::ProcessEventsUntil([] { return false; }, 50);
        return polls;
    }
    // The experiment time a poll sees: the data timer follows the samples
    // handed out (each 0.1 s after its time), counting from minus the delay.
    static double TimeAt(double now, double delay)
    {
        // At 0.25 s the newest sample handed out is floor(1.5) / 10 = 0.1 s. The small addition
        // guards exact tenths: 0.3 - 0.1 comes out slightly below 0.2 and would otherwise fall
        // back to 0.1.
        const double lastHandedOut = std::floor((now - 0.1) * 10.0 + 1e-6) / 10.0;
        // Before the first sample the formula goes below the start, so it is held there. At 0.05 s
        // with a delay of 2 it gives -0.1 - 2 = -2.1, and the result is -2.
        return std::max(-delay, lastHandedOut - delay);
    }
    static void ExpectWaitingUntil(const std::vector<Poll>& polls, double delay)
    {
        for (const Poll& poll : polls) {
            // The sample that ends the delay is handed out 0.1 s after its time. With a delay of 2
            // s the poll at 2.05 still waits and the one at 2.1 does not.
            const bool waiting = poll.now < delay + 0.1 - 1e-9;
            if (waiting)
                EXPECT_EQ(poll.state, ExperimentControls::WaitingForTrigger) << poll.now;
            else
                EXPECT_NE(poll.state, ExperimentControls::WaitingForTrigger) << poll.now;
        }
    }
    // The times are on the run's own axis, where the end of the delay is zero. An empty list
    // passes, so the callers check the number of samples as well.
    static void ExpectEveryTenthOfASecondFromZero(const std::vector<double>& times)
    {
        for (std::size_t k = 0; k < times.size(); ++k)
            EXPECT_NEAR(times[k], 0.1 * static_cast<double>(k), 1e-9) << k;
    }
    // Returns the run number, or 0 when the reply is no object. The checks are of the kind that
    // continues, because the ones that end a test at once need a function returning void.
    int StartedRun(const JsonValue& started)
    {
        EXPECT_TRUE(started.IsObject());
        if (!started.IsObject())
            return 0;
        EXPECT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true));
        return static_cast<int>(started.AsObject().at("RunNumber").AsNumber());
    }
};

TEST_F(DelayedStartTest, TheControlWaitsWithTheExperimentTimeRisingFromMinusTheDelayThenRecordsToTheStop)
{
    Function(R"("Function":9,"SampleRate":10,"UnitType":7936)");
    Function(R"("Function":7,"ConditionValueThreshold":2,"ConditionAction":0)");
    Function(R"("Function":7,"ConditionValueThreshold":3,"ConditionAction":1)");
    const std::string threeSecondStop = R"({"Enabled":true,"Type":0,"TriggerMode":2,"MeasurementEUID":"",)"
                                        R"("Threshold":{"Value":3,"UnitType":256}})";
    // Taken before the start, so that the push of -2 at the very beginning is among the events
    // looked at later.
    const std::size_t before = ScriptCount();
    const int run = StartedRun(Function(R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
                                        SamplingOptionsText(kTenHertz, threeSecondStop, "{}", TimeStartText(2, 256))));
    OnEngine([&] {
        EXPECT_EQ(ZExperimentControl::Instance()->GetState(), ExperimentControls::WaitingForTrigger);
        // The time stands at minus the delay as soon as the start is accepted, before any data was
        // polled.
        EXPECT_NEAR(ZExperimentControl::Instance()->GetExperimentTime().ToDouble(), -2.0, 1e-9);
    });

    // Six seconds cover the 2 s of waiting, the 3 s of the run and the late delivery of the last
    // sample, with some polls left over to see the controller idle.
    const std::vector<Poll> polls = PollFor(6.0);
    ExpectWaitingUntil(polls, 2.0);
    // The stop at 3 s of the run, 5 s of samples, is seen with the sample
    // after it, at 5.1 s.
    for (const Poll& poll : polls) {
        // The comparison ends where the stop is seen, since from then on the experiment time need
        // not follow the samples any more.
        if (poll.now < 5.1 - 1e-9) {
            EXPECT_NEAR(poll.time, TimeAt(poll.now, 2.0), 1e-9) << poll.now;
        }
    }
    EXPECT_EQ(polls.back().state, ExperimentControls::Idle);
    // The page saw the time rise from -2 through the wait, never back.
    std::vector<double> pushed;
    for (const AppTestSupport::DecodedEvent& event : Events(before))
        if (event.name == "ExperimentTimeChanged")
            pushed.push_back(event.body.at("Time").AsNumber());
    ASSERT_FALSE(pushed.empty());
    EXPECT_NEAR(pushed.front(), -2.0, 1e-9);
    // Equal neighbours are allowed and expected: the polls come every 0.05 s while the time moves
    // in steps of 0.1 s.
    EXPECT_TRUE(std::is_sorted(pushed.begin(), pushed.end()));
    // Whole tenths are counted to avoid adding up rounding errors, from -1.9 to -0.1. The -2 was
    // checked as the first value, so the wait is covered without a gap.
    for (int tenths = -19; tenths < 0; ++tenths)
        EXPECT_TRUE(std::any_of(pushed.begin(), pushed.end(),
                                [&](double t) { return std::abs(t - 0.1 * tenths) < 1e-9; }))
            << 0.1 * tenths;

    const std::vector<double> times = SampleTimes(run);
    // 3 s at 10 Hz are 30 intervals. With the samples at 0 and at 3.0 both kept, that makes 31.
    EXPECT_EQ(times.size(), 31u);
    ExpectEveryTenthOfASecondFromZero(times);
}

// The page's unit is the condition's: a start after 1000 ms waits 1 s.
TEST_F(DelayedStartTest, AStartTimeInMillisecondsWaitsAsManySeconds)
{
    // No rate is set beforehand, so the 10 Hz come from the options. If the unit were ignored, the
    // wait would be 1000 s and the polls below would never see it end.
    const int run = StartedRun(Function(R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
                                        SamplingOptionsText(kTenHertz, kNoStop, "{}",
                                                            TimeStartText(1000, UnitIds::Milliseconds))));
    const std::vector<Poll> polls = PollFor(2.0);
    ExpectWaitingUntil(polls, 1.0);
    for (const Poll& poll : polls)
        EXPECT_NEAR(poll.time, TimeAt(poll.now, 1.0), 1e-9) << poll.now;
    Function(R"("Function":4)");
    const std::vector<double> times = SampleTimes(run);
    // After 2 s of polling the newest sample handed out is the one at 1.9 s. With 1 s of delay the
    // run holds 0 to 0.9 s, which is 10 samples.
    EXPECT_EQ(times.size(), 10u);
    ExpectEveryTenthOfASecondFromZero(times);
}

// A start after 1.5 s kept in a workbook waits as long after an open. This
// program writes the start's offset in seconds, as its threshold; older
// workbooks hold it in the unit it was typed in (1500 for 1500 ms), which
// read as seconds would start at once. The recording is started as the
// recorders that keep the workbook's settings start it, without the page's
// options.
TEST_F(DelayedStartTest, ASavedStartTimeWaitsAsLongAfterAnOpenInWhicheverUnitItsOffsetWasWritten)
{
    ASSERT_EQ(Ask("ApplicationService", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    Function(R"("Function":9,"SampleRate":10,"UnitType":7936)");
    Function(R"("Function":7,"ConditionValueThreshold":1.5,"ConditionAction":0)");
    const std::string saved = m_installation.filePath(QStringLiteral("delayed.vrlab")).toStdString();
    // The path is put into the JSON without escaping. That works because Qt builds it with forward
    // slashes; a backslash or a quote in it would break the request.
    ASSERT_EQ(Ask("ApplicationService", "save", R"({"sourceFilePath":")" + saved + "\"}"), JsonValue(true));
    const QString main = AppTestSupport::MainDocumentOf(saved);
    // The three groups are the text up to the value, the value and the closing quote, so the value
    // can be exchanged alone. The word boundary keeps a longer attribute name that merely ends in
    // Offset from matching.
    const QRegularExpression offset(QStringLiteral(R"((<StartCondition [^>]*\bOffset=")([^"]*)("))"));
    // Besides the value this proves that the pattern finds the attribute. Without a match the
    // replacement below would change nothing and the three cases would be one.
    ASSERT_EQ(offset.match(main).captured(2), QStringLiteral("1.5"));

    // Seconds, milliseconds and minutes.
    for (const char* written : {"1.5", "1500", "0.025"}) {
        SCOPED_TRACE(written);
        // A fresh copy of the saved document in each pass, so the values do not build on one
        // another.
        QString text = main;
        // A digit follows "\1" directly, as in "\11.5". Qt reads a two-digit group number only if
        // the pattern has that many groups, so with three groups this is group 1 and then "1.5".
        // Ten or more groups would change the meaning. The threshold is left as saved; only the
        // offset differs, and 1500 ms and 0.025 min are both 1.5 s.
        text.replace(offset, QStringLiteral("\\1") + QLatin1String(written) + QStringLiteral("\\3"));
        const std::string workbook = m_installation.filePath(QStringLiteral("written.vrlab")).toStdString();
        ASSERT_TRUE(AppTestSupport::WriteWorkbook(workbook, text));
        // The reset comes before the open, so the start condition must come from the workbook and
        // not from what the previous pass or the saving left in memory.
        ASSERT_EQ(Ask("ApplicationService", "resetSubsystems", "{}"), JsonValue(true));
        ASSERT_EQ(Ask("ApplicationService", "open", R"({"sourceFilePath":")" + workbook + "\"}"), JsonValue(true));

        ZNumberedObjectID run;
        OnEngine([&] { ASSERT_TRUE(ZExperimentControl::Instance()->StartRecording(run)); });
        const std::vector<Poll> polls = PollFor(2.5);
        ExpectWaitingUntil(polls, 1.5);
        for (const Poll& poll : polls)
            EXPECT_NEAR(poll.time, TimeAt(poll.now, 1.5), 1e-9) << poll.now;
        OnEngine([] { ZExperimentControl::Instance()->Stop(); });
        const std::vector<double> times = SampleTimes(run.GetNumber());
        // After 2.5 s the newest sample handed out is at 2.4 s, which is 0.9 s into the run: 10
        // samples, from 0 to 0.9.
        EXPECT_EQ(times.size(), 10u);
        ExpectEveryTenthOfASecondFromZero(times);
    }
}

TEST_F(ExperimentControlViewModelTest, StopRecordingEndsARecordingTheViewModelStartedAndForgetsItsRun)
{
    const JsonValue started = Function(R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
                                       SamplingOptionsText(kTenHertz, kNoStop));
    ASSERT_TRUE(started.IsObject());
    ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true));
    RecordFor(0.5);
    // The reply carries isSamplingStopped beside ReturnValue, and both tell whether a recording
    // was really ended.
    EXPECT_EQ(Function(R"("Function":4)"), JsonValue(JsonObject{{"ReturnValue", true}, {"isSamplingStopped", true}}));
    OnEngine([&] {
        EXPECT_TRUE(ZExperimentControl::Instance()->IsIdle());
        // A default id stands for no run. It has to be cleared on a stop, since a later stop
        // request is judged against it.
        EXPECT_EQ(m_viewModel->GetRecordingRunId(), ZNumberedObjectID());
        EXPECT_FALSE(m_viewModel->IsExperimentTimerRunning());
    });
    // The run the page started is gone from the view model: the controller's
    // run differs from it now.
    const auto stopped = m_page->WaitEvent("RecordingStopped", 1000);
    ASSERT_TRUE(stopped.has_value());
    // A second stop is answered with false rather than ignored, so the page can tell that there
    // was nothing to end.
    EXPECT_EQ(Function(R"("Function":4)"), JsonValue(JsonObject{{"ReturnValue", false}, {"isSamplingStopped", false}}));
}

// A time before the recording's start, or no time at all, can never be
// reached: the page's requests refuse it, and nothing is recorded under it.
// 0 starts (or stops) at once.
TEST_F(ExperimentControlViewModelTest, ATimeConditionBelowZeroOrNotFiniteIsRefusedAndRecordsNothing)
{
    // JSON carries no NaN or infinity: a time that is not finite in
    // seconds reaches the options as a huge number of hours. Code 7 takes
    // seconds.
    const struct {
        // Kept as text so that the request holds the number as listed. 1e308 hours is a valid
        // double, but times 3600 it exceeds the largest one, about 1.8e308, and becomes infinite
        // in seconds.
        const char* value;
        int unit;
        bool accepted;
    } times[] = {{"-2", UnitIds::Seconds, false},
                 {"-0.001", UnitIds::Seconds, false},
                 {"1e308", UnitIds::Hours, false},
                 {"0", UnitIds::Seconds, true},
                 {"2", UnitIds::Seconds, true}};
    for (const bool isStart : {true, false}) {
        const std::string action = isStart ? "0" : "1";
        // A function rather than a stored reference, so the settings are asked anew on the engine
        // thread at each use. The cast gives both branches the common base type, without which the
        // choice between two different classes would not compile.
        const auto condition = [&]() -> const Conditions::ICondition& {
            return isStart ? static_cast<const Conditions::ICondition&>(Settings().GetStartCondition())
                           : Settings().GetStopCondition();
        };
        for (const auto& t : times) {
            SCOPED_TRACE(std::string(isStart ? "start " : "stop ") + t.value + " in unit " + std::to_string(t.unit));
            if (t.unit == UnitIds::Seconds) {
                // The condition is switched off first. Otherwise one left active by an accepted
                // row could not be told from one that the refused request had set.
                Function(R"("Function":6,"ConditionAction":)" + action);
                const JsonValue answer = Function(R"("Function":7,"ConditionValueThreshold":)" +
                                                  std::string(t.value) + R"(,"ConditionAction":)" + action);
                // Here the reply does tell a refused time from an accepted one. It does not do so
                // for a controller that is busy, as the last test shows.
                EXPECT_EQ(answer, JsonValue(JsonObject{{"ReturnValue", t.accepted}}));
                OnEngine([&] {
                    EXPECT_EQ(condition().IsActive(), t.accepted);
                    if (t.accepted) {
                        EXPECT_DOUBLE_EQ(condition().GetThreshold().ToDouble(), std::stod(t.value));
                    }
                });
            }

            // The time in the recording's options.
            Function(R"("Function":6,"ConditionAction":)" + action);
            // Events are counted from here, so those of the rows before do not count against a
            // refused start.
            const std::size_t from = ScriptCount();
            const std::string conditionText = TimeConditionText(t.value, t.unit, isStart);
            // The tested condition goes into its own place and the other one is disabled, so a
            // refusal can come from this time alone.
            const JsonValue started =
                Function(R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
                         SamplingOptionsText(kTenHertz, isStart ? kNoStop : conditionText, "{}",
                                             isStart ? conditionText : kNoStart));
            ASSERT_TRUE(started.IsObject());
            EXPECT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(t.accepted));
            EXPECT_EQ(started.AsObject().at("ReturnValue"), JsonValue(t.accepted));
            int state = -1;
            // The state is read right after the reply. For a refused row this is the value checked
            // below; an accepted row reads it again once samples have come.
            OnEngine([&] {
                state = ZExperimentControl::Instance()->GetState();
                if (!t.accepted) {
                    EXPECT_FALSE(condition().IsActive());
                }
            });
            if (t.accepted) {
                // The first samples meet a time of 0: a start at 0 records
                // at once, a stop at 0 ends there; 2 s are still ahead.
                RecordFor(0.2);
                OnEngine([&] { state = ZExperimentControl::Instance()->GetState(); });
                const bool atOnce = std::stod(t.value) == 0.0;
                if (isStart) {
                    // A start at 0 is met by the first samples and records, while one at 2 s still
                    // waits after 0.2 s.
                    EXPECT_EQ(state, atOnce ? ExperimentControls::Recording : ExperimentControls::WaitingForTrigger);
                } else {
                    // A stop at 0 has ended the run by now and the controller is idle again, while
                    // one at 2 s lets it record on.
                    EXPECT_EQ(state, atOnce ? ExperimentControls::Idle : ExperimentControls::Recording);
                }
            } else {
                EXPECT_EQ(state, ExperimentControls::Idle);
                // No run may have been created either, since a refusal that came after that would
                // leave an empty run in the list.
                EXPECT_EQ(CountOf("RunCreated", from), 0u);
                EXPECT_EQ(CountOf("RecordingStarted", from), 0u);
            }
            // The next row starts idle whatever this one did.
            Function(R"("Function":4)");
        }
    }
    OnEngine([&] {
        // A time that is no number is refused as well.
        EXPECT_FALSE(m_viewModel->SetTimeCondition(
            false, ZPhysicalQuantity(std::numeric_limits<double>::quiet_NaN(), UnitIds::Seconds)));
        // The sign counts in any unit, so even -1 ms is refused. The first argument is true for
        // the stop and false for the start, so the two calls cover both conditions.
        EXPECT_FALSE(m_viewModel->SetTimeCondition(true, ZPhysicalQuantity(-1.0, UnitIds::Milliseconds)));
    });
}

TEST_F(ExperimentControlViewModelTest, ConditionsRefuseWhileTheControllerIsNotIdle)
{
    // The start comes with both conditions disabled, so the recording runs on until it is stopped,
    // and an active stop condition seen later could only come from the calls below.
    const JsonValue started = Function(R"("Function":3,"RunningCode":false,"RemoteRecording":false,)" +
                                       SamplingOptionsText(kTenHertz, kNoStop));
    ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true));
    OnEngine([&] {
        EXPECT_FALSE(m_viewModel->DisableCondition(true));
        // The value itself is acceptable; it is the running recording that makes the call fail,
        // and the condition stays as it was. The page's code 7 hides this and answers true, so a
        // caller that has to know must use the return value here.
        EXPECT_FALSE(m_viewModel->SetTimeCondition(true, ZPhysicalQuantity(1.0, 0)));
        EXPECT_FALSE(Settings().GetStopCondition().IsActive());
    });
    // The reply still says true.
    EXPECT_EQ(Function(R"("Function":7,"ConditionValueThreshold":2,"ConditionAction":1)"),
              JsonValue(JsonObject{{"ReturnValue", true}}));
    // Ends the recording that no condition would end.
    Function(R"("Function":4)");
}

}  // namespace
