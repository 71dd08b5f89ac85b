// The scope view on the real engine: its trigger options as the page sends
// them, what they do to the frame mode, the sound sensor and the experiment
// settings, the recording-start restriction and the workbook element.
#include "app/displays/graph/ScopeTestSupport.h"

#include "app/viewmodels/RecordingViewModel.h"
#include "app/viewmodels/ViewModelRequestError.h"
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/values/UnitIds.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"


#include <QtXml/QDomElement>

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace ScopeTestSupport;

// Absolute, in seconds, for periods that went through a unit conversion such as 1/10000. Values
// that are passed on unchanged are compared exactly instead.
constexpr double kTolerance = 1e-12;

// Each test starts with one scope view that was made through the page's channel. Requests go out
// by its id, while state that no reply carries is read from the object itself inside OnEngine.
class ScopeTest : public ScopeOverEngine {
protected:
    // The base has to be set up first, because creating the view already needs the running engine.
    // If the lookup fails, the fatal assertion keeps the test body from running, so tests may use
    // the pointer unchecked.
    void SetUp() override
    {
        ScopeOverEngine::SetUp();
        scopeId = CreateThroughPage(ScopeViewModel::ViewModelType);
        scope = Find(scopeId);
        ASSERT_NE(scope, nullptr);
    }
    // Returns a copy taken inside OnEngine, so a test can hold it across later requests and
    // compare the two states.
    ScopeTriggerOptions Options()
    {
        ScopeTriggerOptions options;
        OnEngine([&] { options = scope->TriggerOptions(); });
        return options;
    }
    // Reads the rate kept in the experiment settings, which is a separate place from the sensor's
    // own period. Without an entry for the sound sensor the result is a default rate, and a
    // caller's check of the value then fails. Sound() enters OnEngine again from inside this call,
    // so nested calls have to work.
    SamplingRate SoundRateInSettings()
    {
        SamplingRate rate;
        OnEngine([&] {
            const auto& sensors = Settings().GetSensorSettingsCollection();
            if (ExperimentControls::ISensorSettings* entry = sensors.value(Sound()->GetUuid()))
                rate = entry->GetSamplingRate();
        });
        return rate;
    }

    std::string scopeId;
    // Borrowed, not owned: the pointer is dead once the view is deleted through the page.
    ScopeViewModel* scope = nullptr;
};

TEST_F(ScopeTest, TheRegistryMakesScopeAndFFTViewsWithAFixedTimeAxisDefaultOptionsAndScopeMode)
{
    const std::string fftId = CreateThroughPage(FFTViewModel::ViewModelType);
    auto* fft = Find<FFTViewModel>(fftId);
    ASSERT_NE(fft, nullptr);
    // The cast gives both elements one type, so the FFT view is held to the same defaults as the
    // scope.
    for (ScopeViewModel* view : {scope, static_cast<ScopeViewModel*>(fft)}) {
        OnEngine([&] {
            EXPECT_TRUE(view->XAxis().rangeFixed);
            EXPECT_TRUE(view->InitialScaleToFitDisabled());
            const ScopeTriggerOptions options = view->TriggerOptions();
            // The text is printed with 17 digits, so 0.0035 and 0.05 appear with their binary
            // rounding. The default rate is a period of 0.05 in unit 256, which is seconds.
            EXPECT_EQ(Describe(options), "source {00000000-0000-0000-0000-000000000000}, threshold 0 (0), trigger 1, "
                                         "frame 1, pre 0, post 0.0035000000000000001, one-shot 0, rate "
                                         "0.050000000000000003 (256)");
        });
    }
    OnEngine([&] {
        EXPECT_EQ(scope->GetType(), 2);
        EXPECT_EQ(fft->GetType(), 8);
        EXPECT_FALSE(fft->NormalizeData());
        EXPECT_EQ(scope->GetOwnerName(), QStringLiteral("GraphViewModel"));
        // Both views count towards the one scope mode.
        EXPECT_EQ(m_viewModel->GetScopeViewCount(), 2);
    });
}

TEST_F(ScopeTest, RequestsWithoutACodeOfItsOwnLeaveTheReplyOrGoToTheGraph)
{
    const ScopeTriggerOptions before = Options();
    // The rows share one view and run in order: the detach row must come before the attach row to
    // find nothing attached. Code 44.9 is cut to 44, so a fractional number still selects a
    // function, while the text "19" does not.
    const struct {
        const char* name;
        std::string members;
        JsonValue reply;
    } cases[] = {
        {"no function", R"("X":1)", true},
        {"function 0", R"("Function":0)", true},
        {"function as text", R"("Function":"19")", true},
        {"options missing", R"("Function":19)", true},
        {"options not an object", R"("Function":19,"TriggerOptions":[1])", true},
        {"detach while not attached", R"("Function":45)", JsonObject{}},
        {"attach", R"("Function":44.9)", JsonObject{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AskView(scopeId, c.members), c.reply) << c.name;
    // Three of the rows name function 19 in some form, so this shows that none of them stored
    // anything.
    EXPECT_EQ(Describe(Options()), Describe(before));
    // The graph's codes are the graph's.
    AskView(scopeId, R"("Function":39,"PlotAreaID":")" + std::string(kPlotArea) + "\"");
    // The single key shows that code 39 reached the graph part of the view and added exactly the
    // requested plot area.
    OnEngine([&] { EXPECT_EQ(scope->PlotAreas().keys(), QList<QUuid>{QUuid(QString::fromLatin1(kPlotArea))}); });
}

TEST_F(ScopeTest, OptionsOnTheSoundSensorRetimeItInTheSettingsAndHardwareAndAnswerInTheAskedUnit)
{
    ShowSoundOnYAxis(scopeId);
    double fastest = 0.0;
    double slowest = 0.0;
    // Read before any request, as the limits each reply must repeat.
    OnEngine([&] {
        fastest = Sound()->GetMaxSampleRate(true, true);
        slowest = Sound()->GetMinSampleRate();
    });
    // A reply without a sensor carries 0.0 as its fastest rate, so a zero here would let the
    // comparison below pass for the wrong reason.
    ASSERT_GT(fastest, 0.0);
    // The same setting arrives as a frequency or as a period. For 2 in unit 7937 the period is
    // 0.0005 s, and the way back is 0.001 / 0.0005 = 2, the number the page sent.
    const struct {
        const char* name;
        std::string rate;
        double requestedSeconds;
        // From seconds into the asked unit.
        double (*toAskedUnit)(double);
    } cases[] = {
        {"10 kHz", R"({"Value":10000,"UnitType":7936})", 1e-4, [](double s) { return 1.0 / s; }},
        {"2 kHz", R"({"Value":2,"UnitType":7937})", 5e-4, [](double s) { return 0.001 / s; }},
        {"a millisecond in seconds", R"({"Value":0.001,"UnitType":256})", 1e-3, [](double s) { return s; }},
        {"half a millisecond in ms", R"({"Value":0.5,"UnitType":257})", 5e-4, [](double s) { return s * 1000.0; }},
    };
    for (const auto& c : cases) {
        RequestOptions request;
        request.sampleRate = c.rate;
        const JsonValue reply = SetTriggerOptions(scopeId, request);
        ASSERT_TRUE(reply.IsObject()) << c.name;
        const JsonObject& answer = reply.AsObject();
        double requested = 0.0;
        double actual = 0.0;
        OnEngine([&] {
            // The argument picks the period that was asked for (false) or the one the device
            // really runs at (true); the two may differ.
            requested = Sound()->GetSampleRate(false);
            actual = Sound()->GetSampleRate(true);
        });
        EXPECT_NEAR(requested, c.requestedSeconds, kTolerance) << c.name;
        // The sound device's own rate is what the page hears of.
        EXPECT_NEAR(answer.at("SampleRate").AsNumber(), c.toAskedUnit(actual), 1e-9 * c.toAskedUnit(actual)) << c.name;
        // The two limits are compared as read from the sensor, whatever unit the row asked in;
        // only SampleRate is converted.
        EXPECT_EQ(answer.at("FastestSampleRate"), JsonValue(fastest)) << c.name;
        EXPECT_EQ(answer.at("SlowestSampleRate"), JsonValue(slowest)) << c.name;
        EXPECT_EQ(answer.at("ReturnValue"), JsonValue(true)) << c.name;
        // Conversion changes the object in place, so it is done on a copy. The settings may hold
        // the rate in the unit of the request.
        SamplingRate inSettings = SoundRateInSettings();
        ASSERT_TRUE(inSettings.ConvertToUnit(UnitIds::Seconds)) << c.name;
        EXPECT_NEAR(inSettings.ToDouble(), c.requestedSeconds, kTolerance) << c.name;
        // The cast brings both sides to the same interface pointer type before the addresses are
        // compared.
        OnEngine([&] { EXPECT_EQ(static_cast<Drosk::IMeasurement*>(FrameMode().triggerMeasurement), SoundMeasurement()) << c.name; });
    }
    // Every field is stored as sent, the one-shot flag too.
    EXPECT_EQ(Describe(Options()), "source {00000000-0000-0000-0000-000000000000}, threshold 0.25 (0), trigger 2, "
                                   "frame 1, pre 0.10000000000000001, post 0.40000000000000002, one-shot 1, rate "
                                   "0.5 (257)");
}

// No Y axis is added here, so there is no sensor to retime. The rate then comes back just as it
// was sent, with both limits at zero.
TEST_F(ScopeTest, WithoutASensorOnTheFirstYAxisTheFrameModeIsStillSetAndNoSensorIsRetimed)
{
    double soundBefore = 0.0;
    // The frame mode belongs to the hardware instance, not to the view, so it is put into a known
    // state before the request.
    OnEngine([&] {
        FrameMode().triggerMeasurement = nullptr;
        FrameMode().scopeMode = false;
        soundBefore = Sound()->GetSampleRate(false);
    });
    RequestOptions request;
    request.triggerMode = "3.9";
    request.threshold = R"({"UnitType":4352,"Value":-1.5})";
    const JsonValue reply = SetTriggerOptions(scopeId, request);
    EXPECT_EQ(reply, JsonValue(JsonObject{{"SampleRate", 10000.0},
                                          {"FastestSampleRate", 0.0},
                                          {"SlowestSampleRate", 0.0},
                                          {"ReturnValue", true}}));
    OnEngine([&] {
        const QuarvoTriggerState& frame = FrameMode();
        // The hardware's frame mode is taken from TriggerMode, not from the FrameMode option: 3.9
        // is cut to 3, while the option sent as FrameMode is 1.
        EXPECT_EQ(frame.frameMode, 3);
        EXPECT_TRUE(frame.scopeMode);
        // The pre-trigger length is kept but never sampled.
        EXPECT_EQ(frame.bufferTime1, 0.0);
        EXPECT_EQ(frame.bufferTime2, 0.4);
        EXPECT_EQ(frame.triggerLevel, -1.5);
        // The request asked for one-shot, yet the hardware flag stays off; the wish is kept in the
        // view's options only.
        EXPECT_FALSE(frame.singleFrame);
        EXPECT_EQ(frame.triggerMeasurement, nullptr);
        EXPECT_EQ(Sound()->GetSampleRate(false), soundBefore);
    });
}

// What the hardware looked like when the sensor got its new period.
class PeriodChangeWitness : public ZEventHandlerHost {
public:
    // Each default is the opposite of, or differs from, what the retiming test expects, so a field
    // that was not filled in cannot pass.
    struct Seen {
        bool sampling = true;
        bool scopeMode = false;
        int frameMode = 0;
        double bufferTime1 = -1.0;
        double bufferTime2 = -1.0;
        double level = 0.0;
        bool singleFrame = true;
        const Drosk::IMeasurement* triggerMeasurement = nullptr;
    };
    // Subscribes at once and keeps references, so the hardware and the frame state have to outlive
    // the witness.
    explicit PeriodChangeWitness(Drosk::IDrosk& hardware, QuarvoTriggerState& frame) : m_hardware(hardware), m_frame(frame)
    {
        hardware.SensorSamplePeriodChanged.AddHandler(
            ZTwoArgDelegate<PeriodChangeWitness, PeriodChangeWitness, Drosk::IDrosk&, Drosk::SensorEventArgs&>(
                this, &PeriodChangeWitness::OnPeriodChanged));
    }
    // Keeps the first change of the sound sensor and ignores later ones and other sensors. The
    // snapshot is taken inside the event, because the order of the steps can no longer be seen
    // once the request has returned.
    void OnPeriodChanged(Drosk::IDrosk&, Drosk::SensorEventArgs& args)
    {
        if (args.sensor == nullptr || args.sensor->GetId() != kSoundSensorId || seen)
            return;
        // The values are assigned by position, so their order must follow the fields of Seen.
        seen = Seen{m_hardware.IsSampling(), m_frame.scopeMode,   m_frame.frameMode,   m_frame.bufferTime1,
                    m_frame.bufferTime2,     m_frame.triggerLevel, m_frame.singleFrame, m_frame.triggerMeasurement};
    }
    std::optional<Seen> seen;

private:
    Drosk::IDrosk& m_hardware;
    QuarvoTriggerState& m_frame;
};

// The order under test is: stop sampling, set the frame mode, change the period, start again. The
// witness sees the middle of it, the checks after the reply see the end.
TEST_F(ScopeTest, WhileSamplingTheSensorIsRetimedStoppedAndAfterTheFrameModeThenSamplingResumes)
{
    ShowSoundOnYAxis(scopeId);
    std::unique_ptr<PeriodChangeWitness> witness;
    OnEngine([&] {
        QuarvoTriggerState& frame = FrameMode();
        // Start values that the request must change; otherwise the snapshot could match without
        // the frame mode having been set first.
        frame.scopeMode = false;
        frame.bufferTime1 = 0.3;
        frame.singleFrame = true;
        frame.triggerMeasurement = nullptr;
        ASSERT_EQ(QuarvoHardware::Instance()->StartSampling(false), 0);
        ASSERT_TRUE(QuarvoHardware::Instance()->IsSampling());
        // Made after sampling has started, so that a period change during the start is not the one
        // it keeps.
        witness = std::make_unique<PeriodChangeWitness>(*QuarvoHardware::Instance(), frame);
    });
    RequestOptions request;
    request.sampleRate = R"({"Value":0.002,"UnitType":256})";
    const JsonValue reply = SetTriggerOptions(scopeId, request);
    ASSERT_TRUE(reply.IsObject());
    OnEngine([&] {
        ASSERT_TRUE(witness->seen.has_value());
        const PeriodChangeWitness::Seen& seen = *witness->seen;
        EXPECT_FALSE(seen.sampling);
        EXPECT_TRUE(seen.scopeMode);
        EXPECT_EQ(seen.frameMode, 2);
        EXPECT_EQ(seen.bufferTime1, 0.0);
        EXPECT_EQ(seen.bufferTime2, 0.4);
        EXPECT_EQ(seen.level, 0.25);
        EXPECT_FALSE(seen.singleFrame);
        EXPECT_EQ(seen.triggerMeasurement, SoundMeasurement());
        // Sampling was off inside the event and is on again now, which together show the stop and
        // the restart.
        EXPECT_TRUE(QuarvoHardware::Instance()->IsSampling());
        EXPECT_NEAR(Sound()->GetSampleRate(false), 0.002, kTolerance);
        // The hardware is shared with later tests, so sampling is ended here. The witness goes in
        // the same step, while the objects it refers to still exist.
        QuarvoHardware::Instance()->StopSampling(false, false);
        witness.reset();
    });
}

TEST_F(ScopeTest, OptionsThatCannotBeSampledAreRefusedAndTheStoredOnesStayApplied)
{
    ShowSoundOnYAxis(scopeId);
    RequestOptions good;
    good.sampleRate = R"({"Value":0.001,"UnitType":256})";
    // A valid request first, so that a refusal has something to preserve in the options, the
    // sensor and the frame mode.
    ASSERT_EQ(SetTriggerOptions(scopeId, good).AsObject().at("ReturnValue"), JsonValue(true));
    const ScopeTriggerOptions applied = Options();
    double soundPeriod = 0.0;
    OnEngine([&] { soundPeriod = Sound()->GetSampleRate(false); });

    // Each row spoils one value of the good request. Zero hertz has no finite period, 1e12 and
    // 1e300 do not fit an int, and unit 0 cannot be turned into seconds.
    const struct {
        const char* name;
        std::string sampleRate;
        std::string lengths;
        std::string triggerMode;
    } cases[] = {
        {"zero period", R"({"Value":0,"UnitType":256})", good.lengths, good.triggerMode},
        {"negative period", R"({"Value":-0.001,"UnitType":256})", good.lengths, good.triggerMode},
        {"zero hertz", R"({"Value":0,"UnitType":7936})", good.lengths, good.triggerMode},
        {"a unit that is no time", R"({"Value":0.001,"UnitType":0})", good.lengths, good.triggerMode},
        {"a unit past int", R"({"Value":0.001,"UnitType":1e12})", good.lengths, good.triggerMode},
        {"negative sweep", good.sampleRate, R"({"PreTrigger":0,"PostTrigger":-0.1})", good.triggerMode},
        {"trigger mode past int", good.sampleRate, good.lengths, "1e300"},
    };
    for (const auto& c : cases) {
        RequestOptions bad = good;
        bad.sampleRate = c.sampleRate;
        bad.lengths = c.lengths;
        bad.triggerMode = c.triggerMode;
        // Valid in itself but different from the stored 1, so a request that was stored in part
        // before its refusal would show up in the comparison.
        bad.frameMode = "7";
        // The refusal carries no rates at all, unlike an accepted request.
        EXPECT_EQ(SetTriggerOptions(scopeId, bad), JsonValue(JsonObject{{"ReturnValue", false}})) << c.name;
        EXPECT_EQ(Describe(Options()), Describe(applied)) << c.name;
        OnEngine([&] {
            EXPECT_EQ(Sound()->GetSampleRate(false), soundPeriod) << c.name;
            EXPECT_EQ(FrameMode().bufferTime2, 0.4) << c.name;
        });
    }
}

TEST_F(ScopeTest, AMissingOrMistypedOptionIsARequestErrorThatKeepsTheStoredOptions)
{
    const ScopeTriggerOptions before = Options();
    // An empty value means that the key is removed; otherwise the text replaces the member.
    // One-shot must be a real boolean, so the number 1 is an error too.
    const struct {
        const char* name;
        std::string key;
        std::string value;
    } cases[] = {
        {"one-shot missing", "OneShot", ""},
        {"one-shot a number", "OneShot", "1"},
        {"source a number", "SwitchingDataSource", "5"},
        {"threshold without a value", "Threshold", R"({"UnitType":0})"},
        {"lengths without the post-trigger", "DataLength", R"({"PreTrigger":0})"},
        {"sample rate a number", "SampleRate", "10"},
        {"trigger mode a string", "TriggerMode", "\"2\""},
    };
    for (const auto& c : cases) {
        JsonValue options = ViewModelTestSupport::JsonOf(RequestOptions().Json());
        if (c.value.empty())
            options.AsObject().erase(c.key);
        else
            options.AsObject()[c.key] = ViewModelTestSupport::JsonOf(c.value);
        // The view is called directly so that the exception itself can be checked. A wrong member
        // inside the options throws, whereas a missing options object is merely ignored.
        OnEngine([&] {
            JSONRPCResponse reply;
            reply.result = true;
            const JsonObject params{{"Function", 19}, {"TriggerOptions", options}};
            EXPECT_THROW(scope->HandleRequest(params, reply), ViewModelRequestError) << c.name;
        });
        EXPECT_EQ(Describe(Options()), Describe(before)) << c.name;
    }
}

TEST_F(ScopeTest, TheBurstModeFollowsTheSweepLength)
{
    // The limit is half a second: 0.4 gives 1, while 0.5 itself already gives 2. NaN gives 2 as
    // well, since it does not compare as shorter, and an empty duration counts as zero.
    const struct {
        const char* name;
        ZDuration postTrigger;
        int burst;
    } cases[] = {
        {"short sweep", ZDuration(0.4, UnitIds::Seconds), 1},
        {"no sweep", ZDuration(0.0, UnitIds::Seconds), 1},
        {"half a second", ZDuration(0.5, UnitIds::Seconds), 2},
        {"long sweep", ZDuration(3.0, UnitIds::Seconds), 2},
        {"NaN", ZDuration(std::numeric_limits<double>::quiet_NaN(), UnitIds::Seconds), 2},
        {"empty", ZDuration(), 1},
    };
    OnEngine([&] {
        // Built directly, without the registry, and gone at the end of the lambda. For the FFT
        // view the sweep length makes no difference in these rows.
        FFTViewModel fft(QUuid::createUuid());
        for (const auto& c : cases) {
            ScopeTriggerOptions options;
            options.PostTrigger = c.postTrigger;
            EXPECT_EQ(scope->ChooseBurstMode(options), c.burst) << c.name;
            EXPECT_EQ(fft.ChooseBurstMode(options), 1) << c.name;
        }
    });
}

TEST_F(ScopeTest, FollowingRecordingStartsIsOneSubscriptionThatEndsWithDetachOrTheView)
{
    int baseline = 0;
    // The event belongs to the shared experiment control and may have other handlers, so the test
    // counts only the difference from here on.
    OnEngine([&] { baseline = ZExperimentControl::Instance()->SamplingPrepared.HandlerCount(); });
    const auto handlers = [&] {
        int count = 0;
        OnEngine([&] { count = ZExperimentControl::Instance()->SamplingPrepared.HandlerCount(); });
        return count - baseline;
    };
    AskView(scopeId, R"("Function":44)");
    // A second attach must not add a handler, or one detach would leave the view still following.
    AskView(scopeId, R"("Function":44)");
    EXPECT_EQ(handlers(), 1);
    AskView(scopeId, R"("Function":45)");
    EXPECT_EQ(handlers(), 0);
    AskView(scopeId, R"("Function":44)");
    EXPECT_EQ(handlers(), 1);
    // The view is attached again before it is deleted, so there is a subscription for the deletion
    // to end. The fixture's scope pointer must not be used after this.
    Ask("ViewModelHandler", "DeleteViewModel", R"({"ViewModelID":")" + scopeId + "\"}");
    EXPECT_EQ(handlers(), 0);
}

class ScopeRestrictionTest : public ScopeTest {
protected:
    // Enabled flag of each hardware measurement and active flag of each
    // sensor, by sensor id.
    struct Flags {
        std::map<int, std::vector<bool>> enabled;
        std::map<int, bool> active;
        // Compares both maps in full, so a change to any recorded sensor makes two snapshots
        // differ.
        bool operator==(const Flags&) const = default;
    };
    // The enabled flags keep the order of the sensor's measurements, so front() is the first one.
    // A sensor that is not a QuarvoSensor gets no entry in the active map.
    Flags Read()
    {
        Flags flags;
        OnEngine([&] {
            for (Drosk::ISensor* sensor : QuarvoHardware::Instance()->GetSensors()) {
                for (Drosk::IMeasurement* measurement : sensor->GetMeasurements())
                    flags.enabled[sensor->GetId()].push_back(measurement->IsEnabled());
                if (auto* quarvo = dynamic_cast<QuarvoSensor*>(sensor))
                    flags.active[sensor->GetId()] = quarvo->IsActive();
            }
        });
        return flags;
    }
    // The sensor must exist and have a measurement; neither is checked here.
    QUuid FirstMeasurementOf(int sensorId)
    {
        QUuid id;
        OnEngine([&] { id = QuarvoHardware::Instance()->FindSensorById(sensorId)->GetMeasurements().front()->GetUuid(); });
        return id;
    }
};

TEST_F(ScopeRestrictionTest, AFollowedRecordingStartSamplesOnlyTheShownAndSwitchingColumnsAndSparesTheOnBoardGroup)
{
    ShowSoundOnYAxis(scopeId);
    // This column is on no axis, so it can stay enabled only through its role as the switching
    // source.
    const QUuid temperature = FirstMeasurementOf(2013);
    RequestOptions options;
    options.source = "\"" + IdText(temperature) + "\"";
    options.sampleRate = R"({"Value":0.001,"UnitType":256})";
    ASSERT_TRUE(SetTriggerOptions(scopeId, options).IsObject());
    const Flags before = Read();
    // Makes sure the sensor is present with an active flag, since the lookups with at() below
    // would otherwise throw.
    ASSERT_TRUE(before.active.count(2017));

    // Following has to begin before the recording starts, because the restriction is applied on
    // the way into it.
    AskView(scopeId, R"("Function":44)");
    const JsonValue started = StartPlainRecording();
    ASSERT_TRUE(started.IsObject());
    ASSERT_EQ(started.AsObject().at("isSamplingStarted"), JsonValue(true));
    // Read before the next request goes out, so the checks describe the state that the started
    // recording left behind.
    const Flags after = Read();
    Function(R"("Function":4)");
    // The sound sensor's other measurements and the sensor nothing shows go
    // off; the on-board motion and light sensors stay as they were.
    EXPECT_TRUE(after.enabled.at(2014).front());
    EXPECT_TRUE(after.active.at(2014));
    EXPECT_TRUE(after.enabled.at(2013).front());
    EXPECT_TRUE(after.active.at(2013));
    EXPECT_FALSE(after.active.at(2017));
    for (bool enabled : after.enabled.at(2017))
        EXPECT_FALSE(enabled);
    EXPECT_EQ(after.enabled.at(2012), before.enabled.at(2012));
    EXPECT_EQ(after.enabled.at(2015), before.enabled.at(2015));
    EXPECT_EQ(after.active.at(2012), before.active.at(2012));

    // Without a switching source nothing is touched.
    OnEngine([&] {
        for (Drosk::IMeasurement* measurement : QuarvoHardware::Instance()->GetMeasurements())
            measurement->SetDisabled(false);
    });
    const Flags reenabled = Read();
    OnEngine([&] { scope->RestrictSampledMeasurements(QUuid()); });
    EXPECT_EQ(Read(), reenabled);
}

// ---- workbook ----

class ScopeWorkbookTest : public ScopeTest {
protected:
    // The caller supplies the document so that the element's tree stays alive while the test reads
    // it.
    QDomElement Saved(QDomDocument& document, ScopeViewModel& view)
    {
        QDomElement element = document.createElement(QStringLiteral("ViewModel"));
        document.appendChild(element);
        OnEngine([&] { view.SaveToXml(element); });
        return element;
    }
    // A fresh scope loaded from the element; the pushes it made are counted
    // from `from`.
    std::string LoadIntoNewScope(const QDomElement& element)
    {
        const std::string id = CreateThroughPage(ScopeViewModel::ViewModelType);
        ScopeViewModel* loaded = Find(id);
        OnEngine([&] { loaded->LoadFromXml(element); });
        // Pushes still waiting are sent out here, so that a caller can count them straight away.
        Flush();
        return id;
    }
    // Counts by sender, so pushes of the fixture's own view do not mix in, and an update that
    // carried a body would not count.
    std::size_t UpdatesFrom(const std::string& id, std::size_t from)
    {
        std::size_t count = 0;
        for (const auto& event : Events(from))
            count += event.sender == id && event.name == "TriggerOptionsUpdated" && event.body.empty() ? 1 : 0;
        return count;
    }
};

TEST_F(ScopeWorkbookTest, TheTriggerElementFollowsTheAxesAndRoundTripsEveryOptionButOneShot)
{
    ShowSoundOnYAxis(scopeId);
    RequestOptions options;
    options.source = "\"{5a000000-0000-4000-8000-0000000000a1}\"";
    // Needs 17 significant digits to come back as the same double, so rounding in the saved text
    // would be noticed.
    options.threshold = R"({"UnitType":4352,"Value":0.30000000000000004})";
    options.lengths = R"({"PreTrigger":1e-7,"PostTrigger":0.7})";
    options.sampleRate = R"({"Value":44100,"UnitType":7936})";
    options.frameMode = "4";
    ASSERT_TRUE(SetTriggerOptions(scopeId, options).IsObject());

    QDomDocument document;
    const QDomElement element = Saved(document, *scope);
    EXPECT_EQ(element.firstChildElement().tagName(), QStringLiteral("YAxisList"));
    const QDomElement trigger = element.firstChildElement(QStringLiteral("Trigger"));
    ASSERT_FALSE(trigger.isNull());
    EXPECT_TRUE(trigger.previousSiblingElement(QStringLiteral("YAxisList")).isElement());
    const std::vector<std::pair<QString, QString>> expected = {
        {"TriggerEUID", "{5a000000-0000-4000-8000-0000000000a1}"},
        {"TriggerThreshold", "0.30000000000000004"},
        {"TriggerThresholdUnitType", "4352"},
        {"TriggerMode", "2"},
        {"TriggerFrameMode", "4"},
        {"TriggerPreTriggerLength", "1e-07"},
        {"TriggerPostTriggerLength", "0.7"},
        {"TriggerSampleRate", "44100"},
        {"TriggerSampleRateUnitType", "7936"},
    };
    // The exact count also rules out an attribute for one-shot, which the list of names alone
    // would not catch.
    EXPECT_EQ(trigger.attributes().size(), static_cast<int>(expected.size()));
    for (const auto& [name, value] : expected)
        EXPECT_EQ(trigger.attribute(name), value) << name.toStdString();

    // The earlier request already left 0.7 in the hardware. Clearing it proves that the later 0.7
    // comes from loading.
    OnEngine([&] { FrameMode().bufferTime2 = 0.0; });
    const std::size_t from = ScriptCount();
    const std::string loadedId = LoadIntoNewScope(element);
    ScopeTriggerOptions restored;
    OnEngine([&] {
        restored = Find(loadedId)->TriggerOptions();
        // The load applied the options.
        EXPECT_EQ(FrameMode().bufferTime2, 0.7);
        EXPECT_TRUE(Find(loadedId)->YAxes().size() == 1);
    });
    ScopeTriggerOptions expectedOptions = Options();
    // The request had set one-shot, but the saved element does not hold it, so a loaded view
    // starts with it off.
    expectedOptions.OneShot = false;
    EXPECT_EQ(Describe(restored), Describe(expectedOptions));
    EXPECT_EQ(UpdatesFrom(loadedId, from), 1u);
}

TEST_F(ScopeWorkbookTest, MissingOrUnusableAttributesKeepTheirDefaults)
{
    const ScopeTriggerOptions defaults = Options();
    const std::string defaultText = Describe(defaults);
    // Attributes are read more strictly than a request: the mode "2.5" is rejected here, while a
    // request's 3.9 is cut to 3. The last row shows that usable values are taken and those not
    // named keep their defaults.
    const struct {
        const char* name;
        const char* attributes;
        std::string expected;
    } cases[] = {
        {"no attributes", "", defaultText},
        {"a source that is no id", R"(TriggerEUID="not an id")", defaultText},
        {"malformed numbers", R"(TriggerThreshold="x" TriggerMode="2.5" TriggerPostTriggerLength="")", defaultText},
        {"a period that cannot be sampled", R"(TriggerSampleRate="-1" TriggerSampleRateUnitType="256")", defaultText},
        {"a unit that is no time", R"(TriggerSampleRateUnitType="0")", defaultText},
        {"huge numbers", R"(TriggerSampleRate="1e999" TriggerMode="99999999999" TriggerThreshold="-1e400")",
         defaultText},
        {"a negative sweep", R"(TriggerPostTriggerLength="-2")", defaultText},
        {"a rate and a sweep",
         R"(TriggerSampleRate="2" TriggerSampleRateUnitType="7937" TriggerPostTriggerLength="0.25" TriggerMode="3")",
         "source {00000000-0000-0000-0000-000000000000}, threshold 0 (0), trigger 3, frame 1, pre 0, post 0.25, "
         "one-shot 0, rate 2 (7937)"},
    };
    for (const auto& c : cases) {
        QDomDocument document;
        document.setContent(QStringLiteral("<ViewModel><Trigger %1/></ViewModel>").arg(QString::fromUtf8(c.attributes)));
        const std::size_t from = ScriptCount();
        const std::string id = LoadIntoNewScope(document.documentElement());
        ScopeTriggerOptions loaded;
        OnEngine([&] { loaded = Find(id)->TriggerOptions(); });
        EXPECT_EQ(Describe(loaded), c.expected) << c.name;
        // Even a load that falls back to the defaults tells the page, and does so once.
        EXPECT_EQ(UpdatesFrom(id, from), 1u) << c.name;
    }
}

TEST_F(ScopeWorkbookTest, WithoutATriggerElementNothingIsAppliedButThePageIsStillTold)
{
    // Both values would change if default options were applied: the sweep would become 0.0035 and
    // the scope mode would switch on.
    OnEngine([&] {
        FrameMode().bufferTime2 = 0.125;
        FrameMode().scopeMode = false;
    });
    QDomDocument document;
    document.setContent(QStringLiteral("<ViewModel><YAxisList/></ViewModel>"));
    const std::size_t from = ScriptCount();
    const std::string id = LoadIntoNewScope(document.documentElement());
    EXPECT_EQ(UpdatesFrom(id, from), 1u);
    OnEngine([&] {
        EXPECT_EQ(FrameMode().bufferTime2, 0.125);
        EXPECT_FALSE(FrameMode().scopeMode);
    });
}

}  // namespace
