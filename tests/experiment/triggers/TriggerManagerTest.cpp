/*
 * Runs trigger managers, and the soft and hardware triggers they make, against fake hardware and a
 * real data repository. The rig wires one sensor column to a bundle; a test gives that bundle to a
 * manager, and entering a state decides whether the manager gets a soft trigger of its own or the
 * shared hardware trigger. Settings flow from the manager into whichever trigger is built, and the
 * fake frame mode records what reaches the hardware. The shared hardware trigger is static state,
 * so managers have to be deleted before the repository goes. One-shot stops arrive through the
 * event loop, so those tests must let it turn.
 */
#include <gtest/gtest.h>

#include "core/text/LabelTemplates.h"

#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZUnitsDatabase.h"
#include "experiment/ConditionRig.h"
#include "experiment/ExperimentFixture.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/conditions/ConditionBehavior.h"
#include "experiment/conditions/ConditionTesters.h"
#include "experiment/conditions/TriggerEventArgs.h"
#include "experiment/triggers/ZFrameControl.h"
#include "experiment/triggers/ZSoftTrigger.h"
#include "experiment/triggers/ZTriggerInTheBox.h"
#include "experiment/triggers/ZTriggerManager.h"
#include "hardware/api/FakeHardwareMeasurement.h"
#include "support/EventLoop.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace TriggerManagerTests {

using namespace ExperimentControls;
using ExperimentTestSupport::ExperimentFixture;

// Both lengths carry the same unit code, so totals in the cases below can be read straight from
// the numbers: Lengths(1, 2) is a frame of 3.
ZConditionDataLengths Lengths(double pre, double post)
{
    return {ZDuration(pre, 256), ZDuration(post, 256)};
}

// The controller over fake hardware, with a repository holding one sensor
// column behind a hardware measurement and a bundle watching it (input 1),
// as a trigger's client sets one up (the column is the pair's Y, input 1). Every manager the test makes goes with
// the fixture.
class TriggerRig : public ExperimentFixture {
protected:
    // The templates in force are copied before the body installs the standard ones, so the
    // destructor can put them back for later tests.
    TriggerRig() : m_savedLabels(GetLabelTemplates())
    {
        SetLabelTemplates(LabelTemplates::Standard());
        // Members are built before this body runs, so the fake datasheet with metres and
        // centimetres is already in place when the units are loaded.
        ZUnitsDatabase::Load();
        measurement.unitType = ExperimentTestSupport::Metres;
        measurement.defaultUnit = ExperimentTestSupport::Metres;
        settings = &AddActiveSettings(1);
        ZDataRepository::Create();
        repository = ZDataRepository::Instance();
        // The conditions reach the columns through the controller's repository.
        ExperimentControls::InstallRepository(repository, &runControl);
        sensor.interface = &interface;
        // The column takes the measurement's own uuid, which is what the token lookup below uses
        // to connect bundle input 1 to it. The rig keeps a plain pointer and never deletes the
        // column itself.
        column = new ZSensorMeasurement(measurement.uuid);
        column->AttachHardwareMeasurement(&measurement);
        repository->AddDataSource(column);
        bundle = repository->CreateBundle2D(nullptr);
        bundle->SetInputSource(1, repository->GetDataSetToken(measurement.uuid, QUuid()));
    }
    ~TriggerRig() override
    {
        // Teardown runs opposite to setup. The managers go first because they watch a bundle made
        // by the repository; the controller then lets go of the repository before it is destroyed.
        ZTriggerManager::DeleteAll();
        ExperimentControls::InstallRepository(nullptr, &runControl);
        ZDataRepository::Destroy();
        SetLabelTemplates(m_savedLabels);
    }
    // EXPECT is used because a Google Test ASSERT needs a function returning void. Kind 0, the
    // default, makes a primary manager; tests that need a manager under the other rules pass 1.
    ZTriggerManager& NewManager(int kind = 0)
    {
        ZTriggerManager* manager = nullptr;
        EXPECT_EQ(control->CreateTriggerManager(manager, kind), Ok);
        return *manager;
    }

    // Scale is the count of that unit in one metre, so a length converts to metres by dividing: 50
    // cm / 100 = 0.5 m, the level the hardware threshold test expects.
    TestSupport::FakeDatasheetDatabase units{QStringLiteral(
        R"(<Datasheets><Sensors/><Units><UnitGroup ID="5" Tag="Length" Default="m">)"
        R"(<Unit ID="0" Tag="m" Scale="1" Offset="0"/><Unit ID="1" Tag="cm" Scale="100" Offset="0"/>)"
        R"(</UnitGroup></Units></Datasheets>)")};
    TestSupport::StagingFolder staging;
    ZExperimentSettings* settings = nullptr;
    ZDataRepository* repository = nullptr;
    TestSupport::FakeInterface interface;
    TestSupport::FakeSensor sensor;
    // Takes the sensor's address, so the sensor has to be declared above it and outlive it.
    TestSupport::FakeHardwareMeasurement measurement{&sensor};
    ZSensorMeasurement* column = nullptr;
    ZData::IDataBundle2D* bundle = nullptr;

private:
    LabelTemplates m_savedLabels;
};

// ---- The soft trigger ----

TEST_F(TriggerRig, SoftTriggerCopiesItsManagersTest)
{
    ZTriggerManager& manager = NewManager();
    ASSERT_EQ(manager.SetThreshold(ZPhysicalQuantity(5.0, 0)), Ok);
    ASSERT_EQ(manager.SetBehavior(Conditions::BehaviorIsAbove), Ok);

    {
        // An inactive manager's chosen behaviour is not copied. The trigger becomes immediate, and
        // 1.0 passes although it lies below the threshold of 5.0.
        ZSoftTrigger inactive(manager, nullptr);
        EXPECT_EQ(inactive.GetBehavior(), Conditions::BehaviorImmediate);
        EXPECT_TRUE(inactive.Test(ZDataValue(1.0)));
        EXPECT_TRUE(inactive.Test(ZDataValue(9.0)));
    }
    ASSERT_EQ(manager.SetActive(true), Ok);
    ZSoftTrigger active(manager, nullptr);
    EXPECT_EQ(active.GetBehavior(), Conditions::BehaviorIsAbove);
    EXPECT_FALSE(active.Test(ZDataValue(1.0)));
    EXPECT_TRUE(active.Test(ZDataValue(9.0)));

    // The threshold moves the level at once.
    active.SetThreshold(ZPhysicalQuantity(10.0, 0));
    EXPECT_FALSE(active.Test(ZDataValue(9.0)));
    EXPECT_EQ(active.GetTester()->GetLevel().ToDouble(), 10.0);

    // "Equals" and unknown codes keep the tester.
    ConditionTester* tester = active.GetTester();
    active.SetBehavior(Conditions::BehaviorEquals);
    EXPECT_EQ(active.GetTester(), tester);
    active.SetBehavior(42);
    EXPECT_EQ(active.GetTester(), tester);
    EXPECT_EQ(active.SetDataBundle(nullptr, 1), Ignored);
}

TEST_F(TriggerRig, BothImplementationsTakeTheManagersTriggerSensors)
{
    ZTriggerManager& manager = NewManager();
    // The sensor is found through the bundle: input 1 leads to the column, the column to its
    // measurement, and that to the sensor. Both triggers take the list over when they are built,
    // so the bundle must be set first.
    ASSERT_EQ(manager.SetDataBundle(bundle, 1), Ok);
    ASSERT_EQ(manager.GetTriggerSensors(), QVector<Drosk::ISensor*>{&sensor});
    ZSoftTrigger soft(manager, nullptr);
    EXPECT_EQ(soft.GetTriggerSensors(), manager.GetTriggerSensors());
    ZTriggerInTheBox inTheBox(manager);
    EXPECT_EQ(inTheBox.GetTriggerSensors(), manager.GetTriggerSensors());
}

TEST_F(TriggerRig, OneShotSoftTriggerPassesNothingAfterItsFiringUntilANewTest)
{
    ZTriggerManager& manager = NewManager();
    manager.SetThreshold(ZPhysicalQuantity(5.0, 0));
    manager.SetBehavior(Conditions::BehaviorIsAbove);
    manager.SetActive(true);
    manager.SetOneShot(true);
    ZSoftTrigger trigger(manager, nullptr);
    ASSERT_TRUE(trigger.Test(ZDataValue(9.0)));
    // Firing a one-shot trigger drops its tester, and a trigger without one passes nothing. That
    // is why the search answers -1 although 7.0 and 8.0 are both above 5.0. Setting the behaviour
    // again brings a tester back, even when it is the same behaviour.
    trigger.Fire(0.5);
    EXPECT_EQ(trigger.GetTester(), nullptr);
    EXPECT_FALSE(trigger.Test(ZDataValue(9.0)));
    const ZDataValue values[] = {ZDataValue(7.0), ZDataValue(8.0)};
    EXPECT_EQ(trigger.FindFirstPassing(values, 2), -1);
    trigger.SetBehavior(Conditions::BehaviorIsAbove);
    EXPECT_TRUE(trigger.Test(ZDataValue(9.0)));
}

// ---- Rates ----

SamplingRate Period(double seconds)
{
    // Rates are written as periods here, so a smaller number means faster sampling.
    return SamplingRate(seconds, UnitIds::Seconds);
}

// While the shared hardware trigger exists only the manager with the
// shortest period may slow it; the others may only go faster. Without it
// any defined rate passes.
TEST_F(TriggerRig, SamplingRatePermissionFollowsTheFastestManager)
{
    ZTriggerManager& holder = NewManager();
    holder.SetDataBundle(bundle, 1);
    holder.SetActive(true);
    ZTriggerManager& other = NewManager(1);
    const double NaN = std::nan("");
    // The rig is still idle, so there is no shared hardware trigger and no other manager's period
    // matters. NaN is refused even then.
    EXPECT_TRUE(other.CanSetSamplingRate(Period(0.1)));
    EXPECT_FALSE(other.CanSetSamplingRate(Period(NaN)));

    EnterState(Monitoring);
    ASSERT_NE(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
    // This makes 0.01 the shortest period, the one the cases are measured against. The other
    // manager may go to 0.005, but an equal 0.01 is refused, as is 0.1. The cases only ask for
    // permission and apply nothing, so their order does not matter.
    ASSERT_EQ(holder.SetSamplingRate(Period(0.01)), Ok);
    ASSERT_DOUBLE_EQ(holder.GetSamplingRate().ToSeconds().ToDouble(), 0.01);
    const struct {
        const char* what;
        ZTriggerManager* manager;
        double period;
        bool allowed;
    } cases[] = {
        {"the fastest manager slows down", &holder, 0.1, true},
        {"another goes faster", &other, 0.005, true},
        {"another at the same period", &other, 0.01, false},
        {"another slower", &other, 0.1, false},
        {"an undefined rate", &other, NaN, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.manager->CanSetSamplingRate(Period(c.period)), c.allowed) << c.what;
    // A refused rate is not applied, though the setter answers 0.
    EXPECT_EQ(other.SetSamplingRate(Period(0.1)), Ok);
    EXPECT_FALSE(other.GetSamplingRate().ToSeconds().ToDouble() == 0.1);
    LeaveState();
}

TEST_F(TriggerRig, AnAppliedRateReachesTheImplementationAndIsStored)
{
    ZTriggerManager& manager = NewManager();
    manager.SetDataBundle(bundle, 1);
    // Idle: no implementation; the rate is stored for the trigger sensors.
    ASSERT_EQ(manager.SetSamplingRate(Period(0.05)), Ok);
    EXPECT_DOUBLE_EQ(manager.GetSamplingRate().ToSeconds().ToDouble(), 0.05);
    // Recording gives the manager a soft trigger. From here a new rate has to show up in two
    // places, the trigger and the manager's own stored value.
    EnterState(Recording);
    ASSERT_NE(manager.GetSoftTrigger(), nullptr);
    ASSERT_EQ(manager.SetSamplingRate(Period(0.02)), Ok);
    EXPECT_DOUBLE_EQ(manager.GetSoftTrigger()->GetSamplingRate().ToSeconds().ToDouble(), 0.02);
    EXPECT_DOUBLE_EQ(manager.GetSamplingRate().ToSeconds().ToDouble(), 0.02);
    LeaveState();
}

TEST_F(TriggerRig, AnActiveTriggerOfTheMonitoringSetHoldsItsRates)
{
    ZTriggerManager& manager = NewManager();
    manager.SetDataBundle(bundle, 1);
    EnterState(Monitoring);
    EXPECT_TRUE(settings->CanChangeSamplingRates({}));
    // Monitoring alone does not hold the rates; it takes an active manager as well. After leaving
    // the state the rates are free again although the manager is still active.
    manager.SetActive(true);
    EXPECT_FALSE(settings->CanChangeSamplingRates({}));
    LeaveState();
    EXPECT_TRUE(settings->CanChangeSamplingRates({}));
}

// A second watched sensor pulls the manager's period into the range both
// share, and a second period alone marks it for the first sensor's period.
TEST_F(TriggerRig, TwoTriggerSensorsShareOnePeriodWithinBothLimits)
{
    TestSupport::FakeSensor secondSensor;
    TestSupport::FakeHardwareMeasurement secondMeasurement{&secondSensor};
    auto* secondColumn = new ZSensorMeasurement(secondMeasurement.uuid);
    secondColumn->AttachHardwareMeasurement(&secondMeasurement);
    repository->AddDataSource(secondColumn);
    ZData::IDataBundle2D* secondBundle = repository->CreateBundle2D(nullptr);
    secondBundle->SetInputSource(1, repository->GetDataSetToken(secondMeasurement.uuid, QUuid()));
    sensor.samplePeriod = 0.01;
    // Marks a case that expects no change. Real periods are positive, so -1.0 cannot collide with
    // one.
    const double unchanged = -1.0;
    // The first sensor samples at 0.01 throughout. A second sensor at 0.02 differs, so 0.01 is set
    // for both. A slowest period of 0.005 pulls 0.01 down to 0.005, and a fastest period of 0.05
    // pushes it up to 0.05.
    const struct {
        const char* what;
        double period;
        double slowest;
        double fastest;
        double expected;
    } cases[] = {
        {"same period, wide limits", 0.01, 10.0, 0.001, unchanged},
        {"another period", 0.02, 10.0, 0.001, 0.01},
        {"slowest shorter than the period", 0.01, 0.005, 0.001, 0.005},
        {"fastest longer than the period", 0.01, 10.0, 0.05, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        secondSensor.samplePeriod = c.period;
        secondSensor.slowestPeriod = c.slowest;
        secondSensor.fastestPeriod = c.fastest;
        ZTriggerManager& manager = NewManager();
        ASSERT_EQ(manager.SetDataBundle(bundle, 1), Ok);
        // Read between the two bundles, so the unchanged case compares against what the first
        // sensor alone gave. A rate may be absent at this point; both sides then become -2.0,
        // which compares equal and cannot be mistaken for a period.
        const SamplingRate before = manager.GetSamplingRate();
        ASSERT_EQ(manager.AddDataBundle(secondBundle), Ok);
        ASSERT_EQ(manager.GetTriggerSensors().size(), 2);
        const SamplingRate rate = manager.GetSamplingRate();
        if (c.expected == unchanged)
            EXPECT_EQ(rate.IsPresent() ? rate.ToSeconds().ToDouble() : -2.0,
                      before.IsPresent() ? before.ToSeconds().ToDouble() : -2.0);
        else
            EXPECT_DOUBLE_EQ(rate.ToSeconds().ToDouble(), c.expected);
        // Every case starts from a fresh manager, so the period settled in one case cannot carry
        // over into the next.
        EXPECT_EQ(control->DeleteTriggerManager(&manager, false), Ok);
    }
    // The measurement and its sensor are locals that end with this test, while the column stays in
    // the repository until the rig is torn down. Without this the column would be left attached to
    // a destroyed measurement.
    secondColumn->DetachHardwareMeasurement();
}

// ---- The hardware trigger ----

TEST_F(TriggerRig, HardwareTriggerHandsTheSettingsToTheFrameMode)
{
    ZTriggerManager& manager = NewManager();
    manager.SetBehavior(Conditions::BehaviorIsAbove);
    manager.SetThreshold(ZPhysicalQuantity(2.5, 0));
    // Cleared after the setters, so the list holds only what building and destroying the trigger
    // sends.
    hardware.frameMode.calls.clear();
    {
        ZTriggerInTheBox inactive(manager);
        // As with the soft trigger, the is-above behaviour is held back while the manager is
        // inactive: Mode 1 is sent, and Mode 4 only once it is active. The level 2.5 is sent even
        // when inactive.
        EXPECT_TRUE(hardware.frameMode.calls.contains(QStringLiteral("Mode 1")));
        EXPECT_FALSE(hardware.frameMode.calls.contains(QStringLiteral("Mode 4")));
        EXPECT_TRUE(hardware.frameMode.calls.contains(QStringLiteral("Level 2.5")));
    }
    // Destroyed: the trigger is off and forgets its measurement.
    EXPECT_EQ(hardware.frameMode.calls.mid(hardware.frameMode.calls.size() - 2),
              (QStringList{QStringLiteral("Mode 0"), QStringLiteral("No measurement")}));

    manager.SetActive(true);
    hardware.frameMode.calls.clear();
    ZTriggerInTheBox active(manager);
    EXPECT_TRUE(hardware.frameMode.calls.contains(QStringLiteral("Mode 4")));
}

TEST_F(TriggerRig, HardwareTriggerThresholdGoesInTheMeasurementsUnit)
{
    ZTriggerManager& manager = NewManager();
    // The bundle supplies the measurement whose unit the level is converted to, so it is set
    // before the trigger is built.
    ASSERT_EQ(manager.SetDataBundle(bundle, 1), Ok);
    manager.SetThreshold(ZPhysicalQuantity(50.0, ExperimentTestSupport::Centimetres));
    hardware.frameMode.calls.clear();
    ZTriggerInTheBox trigger(manager);
    EXPECT_TRUE(hardware.frameMode.calls.contains(QStringLiteral("Level 0.5"))) << hardware.frameMode.calls.join(", ").toStdString();
}

TEST_F(TriggerRig, HardwareTriggerRestartsOnlySamplingThatRan)
{
    ZTriggerManager& manager = NewManager();
    // Building the trigger interrupts sampling only if it is running. With it off there is neither
    // a stop nor a start; with it on there is exactly one stop, made with the raise flag false,
    // followed by one start.
    hardware.sampling = false;
    {
        ZTriggerInTheBox idle(manager);
        EXPECT_EQ(hardware.starts, 0);
        EXPECT_TRUE(hardware.stopRaiseFlags.empty());
    }
    hardware.sampling = true;
    ZTriggerInTheBox running(manager);
    EXPECT_EQ(hardware.starts, 1);
    EXPECT_EQ(hardware.stopRaiseFlags, (std::vector<bool>{false}));
    EXPECT_TRUE(hardware.sampling);
}

TEST_F(TriggerRig, HardwareTriggerLengthsInSecondsElseAsGiven)
{
    ZTriggerManager& manager = NewManager();
    ZTriggerInTheBox trigger(manager);
    struct Case {
        // The fake frame mode's replies, one for each attempt to set the buffer times.
        std::vector<bool> answers;
        int result;
    };
    // The first attempt converts to seconds: 500.0 in unit 257 becomes 0.5, and 2.0 in unit 256
    // stays 2.0. If that is refused, a second attempt hands over the bare numbers 500.0 and 2.0.
    // Acceptance there still answers InvalidParameterValue, and a second refusal answers
    // InvalidCondition.
    const Case cases[] = {{{true}, Ok}, {{false, true}, InvalidParameterValue}, {{false, false}, InvalidCondition}};
    for (const Case& c : cases) {
        hardware.frameMode.bufferAnswers = c.answers;
        hardware.frameMode.bufferTimes.clear();
        EXPECT_EQ(trigger.SetDataLengths({ZDuration(500.0, 257), ZDuration(2.0, 256)}), c.result);
        ASSERT_GE(hardware.frameMode.bufferTimes.size(), 1u);
        EXPECT_EQ(hardware.frameMode.bufferTimes[0], std::make_pair(0.5, 2.0));
        // A second attempt exists only in the cases whose first answer is false.
        if (hardware.frameMode.bufferTimes.size() > 1) {
            EXPECT_EQ(hardware.frameMode.bufferTimes[1], std::make_pair(500.0, 2.0));
        }
    }
    // The condition keeps its own lengths.
    EXPECT_DOUBLE_EQ(trigger.GetDataLengths().postDataLength.ToDouble(), 0.0);
}

// ---- The trigger manager ----

TEST_F(TriggerRig, ImplementationFollowsTheState)
{
    ZTriggerManager& manager = NewManager();
    ASSERT_EQ(manager.SetDataBundle(bundle, 1), Ok);
    EXPECT_EQ(manager.GetSoftTrigger(), nullptr);
    EXPECT_EQ(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);

    EnterState(Recording);
    ASSERT_NE(manager.GetSoftTrigger(), nullptr);
    // Frame controls are kept by run number, so the lookup needs the run that recording has just
    // started.
    EXPECT_NE(manager.GetFrameControl(manager.GetCurrentRunNumber()), nullptr);
    LeaveState();
    // Stopping leaves neither trigger, but the frame control stays.
    EXPECT_EQ(manager.GetSoftTrigger(), nullptr);
    EXPECT_EQ(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
    EXPECT_NE(manager.GetFrameControl(manager.GetCurrentRunNumber()), nullptr);

    // Alone while monitoring a sensor with its hardware measurement: the
    // shared hardware trigger.
    EnterState(Monitoring);
    EXPECT_EQ(manager.GetSoftTrigger(), nullptr);
    EXPECT_NE(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
    LeaveState();
    EXPECT_EQ(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
}

// What a primary manager watching the column gets (0 nothing, 1 the soft
// trigger, 2 the shared hardware trigger, 3 not its concern), by state,
// a second primary manager of its set, and whether the column is still
// behind its hardware measurement.
TEST_F(TriggerRig, TheImplementationByStatePeersAndInput)
{
    struct Case {
        const char* name;
        int state;
        bool secondPrimary;
        bool hardwareBehindColumn;
        int expected;
    };
    // Only a lone primary manager that monitors a column with its hardware gets the shared
    // trigger. A second primary manager turns the answer from 2 to 1, and taking the hardware away
    // turns it to 0, not to the soft trigger.
    const Case cases[] = {
        // No set runs while idle.
        {"idle", Idle, false, true, 3},
        {"recording", Recording, false, true, 1},
        {"waiting for the trigger", WaitingForTrigger, false, true, 1},
        {"playing back", PlayingBack, false, true, 1},
        {"monitoring alone", Monitoring, false, true, 2},
        {"monitoring beside a second primary manager", Monitoring, true, true, 1},
        {"recording beside a second primary manager", Recording, true, true, 1},
        {"monitoring a column without its hardware", Monitoring, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Detached before the manager receives the bundle, so it never sees a sensor behind the
        // column.
        if (!c.hardwareBehindColumn)
            column->DetachHardwareMeasurement();
        ZTriggerManager& manager = NewManager();
        ASSERT_EQ(manager.SetDataBundle(bundle, 1), Ok);
        ZTriggerManager* second = nullptr;
        if (c.secondPrimary) {
            second = &NewManager();
            second->SetDataBundle(bundle, 1);
        }
        EnterState(c.state);
        // Entering the state has already picked an implementation. Asking once more must report
        // the same choice, not change it.
        EXPECT_EQ(manager.UpdateTriggerImplementation(), c.expected);
        EXPECT_EQ(ZTriggerManager::GetSharedHardwareTrigger() != nullptr, c.expected == 2);
        LeaveState();
        EXPECT_EQ(control->DeleteTriggerManager(&manager, false), Ok);
        if (second != nullptr) {
            EXPECT_EQ(control->DeleteTriggerManager(second, false), Ok);
        }
        // Done after every case, including those that never detached, so the next one starts with
        // the column connected.
        column->AttachHardwareMeasurement(&measurement);
    }
}

// Not its concern: a parked manager, one of a set that is not running, and a
// second-kind manager while its set records continuously.
TEST_F(TriggerRig, ParkedForeignAndContinuousSecondKindManagersAreNotConcerned)
{
    ZTriggerManager& parked = NewManager();
    parked.SetDataBundle(bundle, 1);
    ASSERT_EQ(control->DeleteTriggerManager(&parked, true), Ok);
    ZTriggerManager& secondKind = NewManager(1);
    secondKind.SetDataBundle(bundle, 1);
    // A new manager joins the set that is active when it is made. Set 2 is therefore made active
    // just long enough to create the foreign manager, and set 1 is active again before recording
    // starts.
    control->AddExperimentSettings(2, false);
    control->SetActiveExperimentSettings(2);
    ZTriggerManager& foreign = NewManager();
    foreign.SetDataBundle(bundle, 1);
    control->SetActiveExperimentSettings(1);
    settings->SetRecordingMode(RecordingModeContinuous);
    EnterState(Recording);
    EXPECT_EQ(parked.UpdateTriggerImplementation(), 3);
    EXPECT_EQ(foreign.UpdateTriggerImplementation(), 3);
    EXPECT_EQ(secondKind.UpdateTriggerImplementation(), 3);
    // Not being concerned also means that no frame control was made for the run.
    EXPECT_EQ(secondKind.GetFrameControl(secondKind.GetCurrentRunNumber()), nullptr);
    LeaveState();
    // Only a live manager goes with the rig's DeleteAll: a parked one is its
    // parker's to restore.
    EXPECT_EQ(control->RestoreTriggerManager(&parked), Ok);
}

// While the shared hardware trigger exists only the manager with the
// longest frame of its set may shorten it; the others must go beyond it.
// Without it any positive total passes.
TEST_F(TriggerRig, LengthsWithAndWithoutTheSharedHardwareTrigger)
{
    ZTriggerManager& holder = NewManager();
    holder.SetDataBundle(bundle, 1);
    ZTriggerManager& other = NewManager(1);
    // The holder's frame totals 3 and the other's 1, so the holder has the longest.
    ASSERT_EQ(holder.SetDataLengths(Lengths(1, 2)), Ok);
    ASSERT_EQ(other.SetDataLengths(Lengths(0, 1)), Ok);
    struct Case {
        ZTriggerManager* manager;
        double pre;
        double post;
        bool withoutShared;
        bool withShared;
    };
    // With the shared trigger, the other manager's totals of 2 and 3 are refused, since 3 only
    // equals the longest frame, and 4 passes. The holder may shrink to 1. A total of 0 is refused
    // either way. The cases only ask, so the lengths set above stay in force.
    const Case cases[] = {
        {&other, 0, 2, true, false}, {&other, 1, 2, true, false}, {&other, 2, 2, true, true},
        {&holder, 0, 1, true, true}, {&other, 0, 0, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.manager->CanSetDataLengths(Lengths(c.pre, c.post)), c.withoutShared) << c.pre << " " << c.post;
    EnterState(Monitoring);
    ASSERT_NE(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(c.manager->CanSetDataLengths(Lengths(c.pre, c.post)), c.withShared) << c.pre << " " << c.post;
    LeaveState();
}

// Only the managers holding the shared hardware trigger count: one that
// never took it leaves it to its holders when it goes.
TEST_F(TriggerRig, OnlyTheHoldersOfTheHardwareTriggerReleaseIt)
{
    ZTriggerManager& holder = NewManager();
    holder.SetDataBundle(bundle, 1);
    EnterState(Monitoring);
    ASSERT_NE(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
    // Created while monitoring is already under way, and of kind 1, so it comes and goes without
    // ever holding the trigger.
    ZTriggerManager* bystander = nullptr;
    ASSERT_EQ(control->CreateTriggerManager(bystander, 1), Ok);
    EXPECT_EQ(control->DeleteTriggerManager(bystander, false), Ok);
    EXPECT_NE(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
    // The last holder releases the trigger at once, although the rig is still monitoring.
    EXPECT_EQ(control->DeleteTriggerManager(&holder, false), Ok);
    EXPECT_EQ(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
    LeaveState();
}

// The soft trigger frames through its run's frame control: deleting that
// run takes the soft trigger first, and nothing reaches a deleted control.
TEST_F(TriggerRig, DeletingTheSoftTriggersRunTakesTheTriggerFirst)
{
    ZTriggerManager& manager = NewManager();
    manager.SetDataBundle(bundle, 1);
    EnterState(Recording);
    ASSERT_NE(manager.GetSoftTrigger(), nullptr);
    // The event is raised by hand for the run still being recorded, the case in which a soft
    // trigger is alive and using that run's frame control.
    ZRunEventArgs deleted(manager.GetCurrentRunNumber(), 0);
    control->RunDeleted.Raise(*control, deleted);
    EXPECT_EQ(manager.GetFrameControl(deleted.runNumber), nullptr);
    EXPECT_EQ(manager.GetSoftTrigger(), nullptr);
    // With the frame control gone the new lengths are still accepted and must not be passed on to
    // it.
    EXPECT_EQ(manager.SetDataLengths(Lengths(0, 3)), Ok);
    LeaveState();
}

TEST_F(TriggerRig, TwoPrimaryManagersOfOneSetMonitorInSoftware)
{
    ZTriggerManager& first = NewManager();
    ZTriggerManager& second = NewManager();
    first.SetDataBundle(bundle, 1);
    second.SetDataBundle(bundle, 1);
    // The hardware trigger serves a single primary manager. Two of them, even on the same column,
    // each get a soft trigger and the shared one is not made.
    EnterState(Monitoring);
    EXPECT_NE(first.GetSoftTrigger(), nullptr);
    EXPECT_NE(second.GetSoftTrigger(), nullptr);
    EXPECT_EQ(ZTriggerManager::GetSharedHardwareTrigger(), nullptr);
    EXPECT_EQ(control->GetTriggerManagers(1).size(), 2);
    LeaveState();
}

TEST_F(TriggerRig, PermissionRules)
{
    ZTriggerManager& manager = NewManager();
    // No hardware trigger: any positive total passes.
    EXPECT_EQ(manager.SetDataLengths(Lengths(0, 0)), Ignored);
    EXPECT_EQ(manager.SetDataLengths(Lengths(0, 1)), Ok);
    EXPECT_DOUBLE_EQ(manager.GetDataLengths().postDataLength.ToDouble(), 1.0);

    EXPECT_EQ(manager.SetOffset(ZPhysicalQuantity(3.0, 0)), NotSupported);
    EXPECT_EQ(manager.GetOffset().ToDouble(), 0.0);
    EXPECT_EQ(manager.SetDataSource(QUuid::createUuid()), NotSupported);

    // Burst mode: alone always; with a second active primary manager, not.
    EXPECT_EQ(manager.SetBurstMode(2), Ok);
    // A second manager alone does not block burst mode: 3 is still accepted while neither is
    // active. Once the first is active, 4 is refused to both.
    ZTriggerManager& other = NewManager(1);
    EXPECT_EQ(manager.SetBurstMode(3), Ok);
    manager.SetActive(true);
    EXPECT_EQ(manager.SetBurstMode(4), Ignored);
    EXPECT_EQ(other.SetBurstMode(4), Ignored);
    // A kind-1 manager may not change the behaviour while several live.
    EXPECT_EQ(other.SetBehavior(Conditions::BehaviorIsBelow), Ignored);
    EXPECT_EQ(other.SetActive(true), Ignored);
}

TEST_F(TriggerRig, SuspendAndResumeAlternateWhileMonitoring)
{
    ZTriggerManager& manager = NewManager();
    // Ignored because nothing is being monitored yet. While monitoring, a second suspend or a
    // second resume in a row is ignored as well, so the calls do not nest.
    EXPECT_EQ(manager.SuspendSampling(), Ignored);
    EnterState(Monitoring);
    EXPECT_EQ(manager.SuspendSampling(), Ok);
    EXPECT_EQ(manager.SuspendSampling(), Ignored);
    EXPECT_EQ(manager.ResumeSampling(), Ok);
    EXPECT_EQ(manager.ResumeSampling(), Ignored);
    LeaveState();
}

TEST_F(TriggerRig, ParkedManagerRefusesItsSettersUntilRestored)
{
    ZTriggerManager& manager = NewManager();
    // With true the manager is parked, not destroyed: it leaves the set's list, but the reference
    // stays valid and its setters can still be called.
    EXPECT_EQ(control->DeleteTriggerManager(&manager, true), Ok);
    EXPECT_TRUE(manager.IsParked());
    EXPECT_TRUE(control->GetTriggerManagers(1).isEmpty());
    EXPECT_EQ(manager.SetActive(true), Ignored);
    EXPECT_EQ(manager.SetDataLengths(Lengths(0, 2)), Ignored);
    // Parking twice is an error, and so is restoring a manager that is not parked. The two answer
    // with different codes.
    EXPECT_EQ(control->DeleteTriggerManager(&manager, true), InvalidParameterValue);
    EXPECT_EQ(control->RestoreTriggerManager(&manager), Ok);
    EXPECT_EQ(control->RestoreTriggerManager(&manager), TriggerDoesNotExist);
    EXPECT_EQ(manager.SetActive(true), Ok);

    // A condition that is not a trigger manager is turned down by both calls, with the codes for a
    // manager in the wrong state.
    ZCondition plain;
    EXPECT_EQ(control->DeleteTriggerManager(&plain, false), InvalidParameterValue);
    EXPECT_EQ(control->RestoreTriggerManager(&plain), TriggerDoesNotExist);
    // With false the manager is really deleted, so the reference must not be used after this line.
    EXPECT_EQ(control->DeleteTriggerManager(&manager, false), Ok);
    EXPECT_TRUE(control->GetTriggerManagers(1).isEmpty());
}

TEST_F(TriggerRig, DeletingAnotherRunRemovesOnlyItsFrameControl)
{
    ZTriggerManager& manager = NewManager();
    // Raising the events by hand creates two runs without recording. Each gets its own frame
    // control, and the latest one created becomes the current run.
    ZRunEventArgs first(1, 0);
    control->RunCreated.Raise(*control, first);
    ZRunEventArgs second(2, 0);
    control->RunCreated.Raise(*control, second);
    ASSERT_NE(manager.GetFrameControl(1), nullptr);
    ASSERT_NE(manager.GetFrameControl(2), nullptr);
    EXPECT_EQ(manager.GetCurrentRunNumber(), 2);
    control->RunDeleted.Raise(*control, first);
    EXPECT_EQ(manager.GetFrameControl(1), nullptr);
    EXPECT_NE(manager.GetFrameControl(2), nullptr);
}

TEST_F(TriggerRig, OneShotManagerStopsOnTheTurnAfterItsTriggerFires)
{
    ZTriggerManager& manager = NewManager();
    manager.SetDataBundle(bundle, 1);
    manager.SetOneShot(true);
    EnterState(Recording);
    ASSERT_NE(manager.GetSoftTrigger(), nullptr);
    // Firing inside a recording does not stop it on the spot: the state is still Recording right
    // after the call, and changes only when the event loop turns.
    manager.GetSoftTrigger()->Fire(1.0);
    EXPECT_EQ(control->GetState(), Recording);
    TestSupport::ProcessEventsUntil([this] { return control->GetState() == Idle; }, 2000);
    // Checked again because the result of the wait is not looked at; if the wait runs out, this
    // line fails the test.
    EXPECT_EQ(control->GetState(), Idle);
}

TEST_F(TriggerRig, HardwareFrameEndStopsAOneShotRecordingOnTheNextTurn)
{
    // No bundle is set, so the stop can only come from the hardware's frame notice and not from a
    // passing sample.
    ZTriggerManager& manager = NewManager();
    manager.SetOneShot(true);
    EnterState(Recording);
    // Raised inside the hardware's poll: the stop waits for the loop.
    hardware.FrameComplete.Raise(1);
    EXPECT_EQ(control->GetState(), Recording);
    TestSupport::ProcessEventsUntil([this] { return control->GetState() == Idle; }, 2000);
    EXPECT_EQ(control->GetState(), Idle);
}

TEST_F(TriggerRig, AOneShotStopStillPendingNeverEndsTheNextRecording)
{
    ZTriggerManager& manager = NewManager();
    manager.SetOneShot(true);
    EnterState(Recording);
    // The frame notice queues a stop for the first recording, which then ends and is replaced by a
    // second before the event loop has turned. The late stop must notice that its recording is
    // over.
    hardware.FrameComplete.Raise(1);
    LeaveState();
    EnterState(Recording);
    // Two turns, so that both the queued stop and anything it queues in its turn get their chance
    // to end the new recording.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(control->GetState(), Recording);
}

}  // namespace TriggerManagerTests
