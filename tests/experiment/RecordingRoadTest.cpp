// The road of a recording, end to end: the real repository and hardware
// manager, the on-board interface with a ramp v = 2t + 1 on its temperature
// channel, sampled on the simulated platform clock, and the controller with
// its own start handlers.
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/files/ApplicationFolders.h"
#include "core/support/XmlDocumentLoader.h"
#include "core/text/LabelTemplates.h"
#include "core/text/ZLocaleSettings.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "data/values/UnitIds.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/triggers/ZFrameAdapter.h"
#include "experiment/triggers/ZFrameControl.h"
#include "experiment/triggers/ZTriggerManager.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/onboard/SignalSourceAdapter.h"
#include "platform/power/ExecutionState.h"
#include "support/ShippedResources.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace ExperimentControls;

namespace {

constexpr int RampChannel = 3;

void RampSignal(double t, double* values)
{
    values[0] = 2.0 * t + 1.0;
}

// The program's own datasheets, in English.
class ShippedResources {
public:
    ShippedResources() : m_previousPath(GetCommonResourcePath())
    {
        SetCommonResourcePath(TestSupport::ShippedResourcesFolder());
        ZLocaleSettings::Instance().SetLanguage(QStringLiteral("enu"), 9, 1);
    }
    ~ShippedResources() { SetCommonResourcePath(m_previousPath); }
    ShippedResources(const ShippedResources&) = delete;
    ShippedResources& operator=(const ShippedResources&) = delete;

private:
    QString m_previousPath;
};

// The controller's states as they change.
class StateLog : public ZEventHandlerHost {
public:
    explicit StateLog(IExperimentControl& control)
    {
        control.RecordingStateChanged.AddHandler(
            ZTwoArgDelegate<StateLog, StateLog, IExperimentControl&, ZExperimentControlEventArgs&>(
                this, &StateLog::OnChanged));
        control.RunCreated.AddHandler(
            ZTwoArgDelegate<StateLog, StateLog, IExperimentControl&, ZRunEventArgs&>(this, &StateLog::OnRunCreated));
    }
    std::vector<int> states{Idle};
    std::vector<int> createdRuns;

private:
    void OnChanged(IExperimentControl&, ZExperimentControlEventArgs& args) { states.push_back(args.newState); }
    void OnRunCreated(IExperimentControl&, ZRunEventArgs& args) { createdRuns.push_back(args.runNumber); }
};

class RecordingRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZNumberedObjectID::ResetRegistries();
        Platform::ResetRecordedExecutionState();
        m_savedLabels = GetLabelTemplates();
        SetLabelTemplates(LabelTemplates::Standard());
        ASSERT_GT(database.Load(), 0);
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        QuarvoHardware::CreateInstance(true);
        hardware = QuarvoHardware::Instance();
        ASSERT_NE(hardware, nullptr);
        hardware->SetDatasheetDatabase(&database);
        QuarvoHardware::RegisterInterfaceMaker(
            OnBoardSensorInterface::InterfaceType, OnBoardSensorInterface::InterfaceType,
            [this](int, int) -> QuarvoInterface* {
                Platform::OnBoardDevices devices;
                devices.adapters[RampChannel] = std::make_unique<Platform::SignalSourceAdapter>(1, &RampSignal);
                devices.soundClock = std::make_unique<Platform::OnBoardSampleClock>();
                return new OnBoardSensorInterface(InterfaceEnvironment{hardware, &database}, std::move(devices));
            });
        interface = hardware->CreateAndRegisterInterface(OnBoardSensorInterface::InterfaceType, 0, true, false);
        ASSERT_NE(interface, nullptr);
        sensor = interface->AddSensorToChannel(
            interface->GetChannel(RampChannel),
            OnBoardSensorInterface::ChannelSensorIds[static_cast<std::size_t>(RampChannel)], false);
        ASSERT_NE(sensor, nullptr);
        QCoreApplication::processEvents();

        auto owned = std::make_unique<ZExperimentControl>();
        control = owned.get();
        ASSERT_TRUE(ZExperimentControl::InstallInstance(std::move(owned)));
        control->Initialize();
        settings = static_cast<ZExperimentSettings*>(control->AddExperimentSettings(1, false));
        control->SetActiveExperimentSettings(1);
        settings->SetRecordingMode(RecordingModeContinuous);
        settings->SetActiveSensor(ExperimentUID(), false);
        settings->SetCommonSamplingRate(SamplingRate(10.0, UnitIds::Hertz));
    }
    void TearDown() override
    {
        ZTriggerManager::DeleteAll();
        ZExperimentControl::DeleteInstance();
        ZExperimentSettings::DeleteDefaultExperimentSettings();
        // The columns let go of their hardware measurements before those go.
        ZDataRepository::Destroy();
        QuarvoHardware::DestroyInstance();
        QuarvoHardware::ClearInterfaceMakers();
        SetLabelTemplates(m_savedLabels);
        ZNumberedObjectID::ResetRegistries();
    }

    // The ramp's column: the sensor's first public measurement.
    QUuid RampColumn() const
    {
        for (Drosk::IMeasurement* measurement : sensor->GetMeasurements())
            if (repository->GetSensorMeasurement(measurement->GetUuid()) != nullptr)
                return measurement->GetUuid();
        return QUuid();
    }

    void Watch(ZStartStopCondition& condition, const QUuid& source, double level)
    {
        ASSERT_EQ(condition.SetDataSource(source), Ok);
        condition.SetBehavior(Conditions::BehaviorIsAbove);
        condition.SetThreshold(ZPhysicalQuantity(level, 0));
        condition.SetActive(true);
    }
    // A condition on the data timer as the page makes one: rising through
    // the threshold in seconds, less the offset. A start condition's offset
    // is its threshold (its data timer counts up from minus the start time),
    // a stop condition's is 0.
    void StartAfter(double seconds) { WatchTimer(settings->GetStartCondition(), seconds, seconds); }
    void StopAfter(double seconds) { WatchTimer(settings->GetStopCondition(), seconds, 0.0); }
    void WatchTimer(ZStartStopCondition& condition, double seconds, double offset)
    {
        ASSERT_EQ(condition.SetDataSource(repository->GetRunControl()->GetDataTimer()->GetEUID()), Ok);
        condition.SetBehavior(Conditions::BehaviorPositiveEdge);
        condition.SetThreshold(ZPhysicalQuantity(seconds, UnitIds::Seconds));
        condition.SetOffset(ZPhysicalQuantity(offset, UnitIds::Seconds));
        condition.SetActive(true);
    }
    double TimerNow() const
    {
        ZDataValue time;
        repository->GetDataTimerObject()->GetCurrentTime(time);
        return time.ToDouble();
    }
    // Runs the simulated clock in 50 ms data polls until the controller is
    // idle again (at most the given seconds).
    void PumpUntilIdle(double seconds, const std::function<void(double)>& atEachPoll = {})
    {
        for (double now = 0.0; now < seconds && control->GetState() != Idle; now += 0.05) {
            clock.AdvanceMilliseconds(50.0);
            hardware->PollForData();
            QCoreApplication::processEvents();
            if (atEachPoll)
                atEachPoll(now + 0.05);
        }
    }
    // The (time, value) pairs of a column's data set of the run.
    std::vector<std::pair<double, double>> Samples(const QUuid& column, int run) const
    {
        const QUuid dataSet = repository->GetDataSetIdForGroup(column, 1, run);
        ZData::IDataRead* read = repository->GetDataReadByToken(repository->GetDataSetToken(column, dataSet));
        std::vector<std::pair<double, double>> samples;
        if (read == nullptr)
            return samples;
        for (unsigned i = 0; i < read->GetSampleCount(); ++i) {
            ZDataValue time;
            ZDataValue value;
            read->GetIndependentValue(i, time);
            read->GetDependentValue(i, value);
            samples.emplace_back(time.ToDouble(), value.ToDouble());
        }
        return samples;
    }

    // Samples 0.1 s apart from the ramp's time `first` on, on a time axis
    // that starts at the ramp's time `axisStart`.
    static void ExpectRampFrom(const std::vector<std::pair<double, double>>& samples, double first, double axisStart)
    {
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const double t = first + 0.1 * static_cast<double>(k);
            EXPECT_NEAR(samples[k].first, t - axisStart, 1e-9) << k;
            EXPECT_NEAR(samples[k].second, 2.0 * t + 1.0, 1e-9) << k;
        }
    }

    ShippedResources resources;
    TestSupport::StagingFolder staging;
    Platform::SimulatedClock clock;
    ZDatasheetDatabase database;
    ZDataRepository* repository = nullptr;
    QuarvoHardware* hardware = nullptr;
    QuarvoInterface* interface = nullptr;
    QuarvoSensor* sensor = nullptr;
    ZExperimentControl* control = nullptr;
    ZExperimentSettings* settings = nullptr;

private:
    LabelTemplates m_savedLabels;
};

// The stop condition watches the ramp itself: v = 5 at t = 2.
TEST_F(RecordingRoadTest, AStopConditionEndsTheRunAtTheTimeOfItsFirstPassingSample)
{
    ASSERT_FALSE(RampColumn().isNull());
    Watch(settings->GetStopCondition(), RampColumn(), 4.95);
    StateLog log(*control);
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    EXPECT_EQ(control->GetState(), Recording);
    EXPECT_EQ(Platform::GetRecordedExecutionState(),
              Platform::ExecutionState::Continuous | Platform::ExecutionState::SystemRequired);
    EXPECT_EQ(sensor->GetSampleRate(true), 0.1);
    PumpUntilIdle(5.0);
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_EQ(log.states, (std::vector<int>{Idle, Recording, Idle}));
    EXPECT_EQ(log.createdRuns, std::vector<int>{run.GetNumber()});
    EXPECT_EQ(Platform::GetRecordedExecutionState(), Platform::ExecutionState::Continuous);

    const auto samples = Samples(RampColumn(), run.GetNumber());
    ASSERT_EQ(samples.size(), 21u);
    ExpectRampFrom(samples, 0.0, 0.0);
}

// The data timer moves with the sensor it follows: a stop condition on it
// ends the run at its threshold.
TEST_F(RecordingRoadTest, AStopConditionOnTheDataTimerEndsTheRunAtItsThreshold)
{
    StopAfter(2.0);
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    EXPECT_TRUE(repository->GetDataTimerObject()->IsFollowingSensor());
    PumpUntilIdle(4.0);
    EXPECT_EQ(control->GetState(), Idle);
    const auto samples = Samples(RampColumn(), run.GetNumber());
    ASSERT_FALSE(samples.empty());
    EXPECT_NEAR(samples.back().first, 2.0, 1e-9);
}

// A run with a start time counts its data timer up from minus that time:
// the run starts when the count reaches zero, the moment the start asked
// for, and its time axis starts there.
TEST_F(RecordingRoadTest, AStartConditionOnTheDataTimerStartsTheRunAtItsThreshold)
{
    StartAfter(1.0);
    StateLog log(*control);
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    EXPECT_EQ(control->GetState(), WaitingForTrigger);
    EXPECT_NEAR(TimerNow(), -1.0, 1e-9);
    struct Poll {
        double now;
        int state;
        double timer;
    };
    std::vector<Poll> polls;
    PumpUntilIdle(2.0, [&](double now) { polls.push_back({now, control->GetState(), TimerNow()}); });
    EXPECT_EQ(log.states, (std::vector<int>{Idle, WaitingForTrigger, Recording}));
    // The count reaches zero with the sample at t = 1.0, handed out once the
    // clock reaches 1.1 s; until then the timer counts up from -1.0 with the
    // samples handed out (0.1 s behind the clock).
    for (const Poll& poll : polls) {
        const bool waiting = poll.now < 1.1 - 1e-9;
        EXPECT_EQ(poll.state, waiting ? WaitingForTrigger : Recording) << poll.now;
        const double lastHandedOut = std::floor((poll.now - 0.1) * 10.0 + 1e-6) / 10.0;
        EXPECT_NEAR(poll.timer, std::max(-1.0, lastHandedOut - 1.0), 1e-9) << poll.now;
    }
    control->Stop();
    // From the start at 1.0 s to the last sample before the stop at 2.0 s,
    // on a time axis that starts at the start: t - 1.0; the timer with it.
    const auto samples = Samples(RampColumn(), run.GetNumber());
    ASSERT_EQ(samples.size(), 10u);
    ExpectRampFrom(samples, 1.0, 1.0);
    EXPECT_NEAR(polls.back().timer, samples.back().first, 1e-9);
}

// A saved experiment keeps its start condition's offset: once read back from
// its text, the start waits for the time asked, as before the save.
TEST_F(RecordingRoadTest, AStartConditionReadFromASavedExperimentWaitsForItsTime)
{
    StartAfter(1.5);
    QDomDocument written;
    QDomElement element = written.createElement(QStringLiteral("ExperimentControl"));
    written.appendChild(element);
    control->SaveToXml(element);
    settings->GetStartCondition().SetActive(false);
    settings->GetStartCondition().SetOffset(ZPhysicalQuantity(0.0, UnitIds::Seconds));
    QDomDocument read;
    ASSERT_TRUE(XmlDocumentLoader::Load(read, written.toString(), QStringLiteral("test")));
    ASSERT_TRUE(control->LoadFromXml(read.documentElement()));
    const Conditions::ICondition& loaded = control->GetActiveExperimentSettings().GetStartCondition();
    ASSERT_TRUE(loaded.IsActive());
    EXPECT_DOUBLE_EQ(loaded.GetOffset().ToDouble(), 1.5);

    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    std::vector<std::pair<double, int>> stateAt;
    PumpUntilIdle(2.5, [&](double now) { stateAt.emplace_back(now, control->GetState()); });
    for (const auto& [now, state] : stateAt)
        EXPECT_EQ(state, now < 1.6 - 1e-9 ? WaitingForTrigger : Recording) << now;
    control->Stop();
    const auto samples = Samples(RampColumn(), run.GetNumber());
    ASSERT_EQ(samples.size(), 10u);
    ExpectRampFrom(samples, 1.5, 1.5);
}

}  // namespace

namespace {

TEST_F(RecordingRoadTest, AStartConditionHoldsTheRunUntilItsFirstPassKeepingThePreData)
{
    ZStartCondition& start = settings->GetStartCondition();
    Watch(start, RampColumn(), 2.95);
    start.SetKeepPreData(true);
    start.SetDataLengths({ZDuration(0.5, UnitIds::Seconds), ZDuration(0.0, UnitIds::Seconds)});
    StateLog log(*control);
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    std::vector<std::pair<double, int>> stateAt;
    PumpUntilIdle(1.5, [&](double now) { stateAt.emplace_back(now, control->GetState()); });
    // The sample at t = 1.0 is handed out once the clock reaches 1.1 s.
    for (const auto& [now, state] : stateAt)
        EXPECT_EQ(state, now < 1.1 - 1e-9 ? WaitingForTrigger : Recording) << now;
    EXPECT_EQ(log.states, (std::vector<int>{Idle, WaitingForTrigger, Recording}));
    control->Stop();
    EXPECT_TRUE(control->GetRunNumbers().contains(run.GetNumber()));
    // From 0.5 s (the pre-data) to the last sample before the stop at 1.5 s,
    // on a time axis that starts at the trigger: t - 1.0.
    const auto samples = Samples(RampColumn(), run.GetNumber());
    ASSERT_EQ(samples.size(), 10u);
    ExpectRampFrom(samples, 0.5, 1.0);
}

TEST_F(RecordingRoadTest, ARunWaitingOnASilentSensorIsDeleted)
{
    Watch(settings->GetStartCondition(), RampColumn(), 2.95);
    std::vector<int> deleted;
    struct Listener : ZEventHandlerHost {
        std::vector<int>* out;
        void On(IExperimentControl&, ZRunEventArgs& args) { out->push_back(args.runNumber); }
    } listener;
    listener.out = &deleted;
    control->RunDeleted.AddHandler(
        ZTwoArgDelegate<Listener, Listener, IExperimentControl&, ZRunEventArgs&>(&listener, &Listener::On));
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    EXPECT_EQ(control->GetState(), WaitingForTrigger);
    control->Stop();
    EXPECT_EQ(deleted, std::vector<int>{run.GetNumber()});
    EXPECT_FALSE(control->GetRunNumbers().contains(run.GetNumber()));
}

// A start reserves little however short its run: many short runs while the
// sensor streams keep the staging folder small.
TEST_F(RecordingRoadTest, ManyShortRunsStageLittleEach)
{
    constexpr int Runs = 300;
    constexpr qint64 MostBytesPerRun = 16 * 1024;
    for (int k = 0; k < Runs; ++k) {
        ZNumberedObjectID run;
        ASSERT_TRUE(control->StartRecording(run)) << k;
        for (int poll = 0; poll < 3; ++poll) {
            clock.AdvanceMilliseconds(50.0);
            hardware->PollForData();
            QCoreApplication::processEvents();
        }
        control->Stop();
        QCoreApplication::processEvents();
        ASSERT_EQ(control->GetState(), Idle) << k;
    }
    EXPECT_EQ(control->GetRunNumbers().size(), Runs);
    const qint64 staged = staging.DiskBytes();
    EXPECT_GT(staged, 0);
    // A start lays its cache file out long but reserves room for a thousand
    // samples only: four 4 KB disk blocks.
    EXPECT_LE(staged, Runs * MostBytesPerRun) << staged / Runs << " bytes a run";
}

// A run timed on the data timer from 0.5 s for 2.5 s, with a soft trigger on
// the ramp passing 3.95 (at t = 1.5) framing 0.3 s before and 0.5 s after.
TEST_F(RecordingRoadTest, ATimedRunFramesTheRampAroundItsSoftTrigger)
{
    StartAfter(0.5);
    StopAfter(2.5);
    ZTriggerManager* manager = nullptr;
    ASSERT_EQ(control->CreateTriggerManager(manager, 0), Ok);
    ZData::IDataBundle2D* bundle = repository->CreateBundle2D(nullptr);
    bundle->SetInputSource(1, repository->GetDataSetToken(RampColumn(), QUuid()));
    ASSERT_EQ(manager->SetDataBundle(bundle, 1), Ok);
    manager->SetBehavior(Conditions::BehaviorIsAbove);
    manager->SetThreshold(ZPhysicalQuantity(3.95, 0));
    manager->SetDataLengths({ZDuration(0.3, UnitIds::Seconds), ZDuration(0.5, UnitIds::Seconds)});
    manager->SetActive(true);
    StateLog log(*control);
    ZNumberedObjectID run;
    ASSERT_TRUE(control->StartRecording(run));
    // The frames of the run by their trigger times: (first, last) index and
    // whether they closed.
    struct Frame {
        int first = 0;
        int last = 0;
        unsigned count = 0;
        bool closed = false;
    };
    std::map<long, Frame> frames;
    std::vector<std::pair<double, int>> stateAt;
    PumpUntilIdle(4.0, [&](double now) {
        stateAt.emplace_back(now, control->GetState());
        const ZFrameControl* frameControl = manager->GetFrameControl(run.GetNumber());
        if (frameControl == nullptr || frameControl->GetFrameAdapters().size() != 1)
            return;
        const ZFrameAdapter& adapter = *frameControl->GetFrameAdapters().front();
        if (adapter.GetSampleCount() == 0)
            return;
        Frame& frame = frames[std::lround(adapter.GetTriggerValue() * 10.0)];
        adapter.GetFrameRange(frame.first, frame.last);
        frame.count = adapter.GetSampleCount();
        frame.closed = !adapter.IsOpen();
    });
    EXPECT_EQ(log.states, (std::vector<int>{Idle, WaitingForTrigger, Recording, Idle}));
    // Each sample is handed out 0.1 s after its time.
    for (const auto& [now, state] : stateAt)
        EXPECT_EQ(state, now < 0.6 - 1e-9 ? WaitingForTrigger : now < 3.1 - 1e-9 ? Recording : Idle) << now;
    // The run holds 0.5 s to 3.0 s, on a time axis from the start.
    const auto samples = Samples(RampColumn(), run.GetNumber());
    ASSERT_EQ(samples.size(), 26u);
    ExpectRampFrom(samples, 0.5, 0.5);
    // The ramp passes at run time 1.0 and stays above: after each full
    // frame of 0.3 s before and 0.5 s after, the trigger fires again at the
    // next sample; the stop cuts the third frame.
    ASSERT_EQ(frames.size(), 3u);
    const std::vector<long> triggers{10, 16, 22};
    std::size_t next = 0;
    for (const auto& [trigger, frame] : frames) {
        ASSERT_EQ(trigger, triggers[next]) << next;
        EXPECT_EQ(frame.first, trigger - 3) << trigger;
        EXPECT_EQ(frame.last, trigger + 5) << trigger;
        EXPECT_EQ(frame.closed, next < 2) << trigger;
        if (next < 2) {
            EXPECT_EQ(frame.count, 9u) << trigger;
        }
        ++next;
    }
}

}  // namespace
