/*
 * Tests the virtual interface that pairs a real force sensor with a real rotary-motion sensor and
 * turns their values into stress and strain. The real sensors sit on a scripted box known to a
 * fake manager. A test chooses them by identity, feeds values into their measurements and polls
 * the pairing, which delivers results through its own virtual sensor. Announcements and usage
 * changes are read back from the manager's log and events. Both sensors have to be chosen before
 * anything is delivered, while values that arrive earlier wait.
 */
#include "hardware/sensors/virtual/StressStrainInterface.h"

#include "hardware/api/IStressStrainInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/virtual/OnBoardSensorInterface.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "hardware/sensors/virtual/VirtualInterfaces.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using InterfaceTestSupport::FakeManager;
using InterfaceTestSupport::FakeUsbDriver;
using InterfaceTestSupport::ScriptedInterface;
using VirtualInterfaceTestSupport::DeliveryRecorder;

// The shipped datasheets with a lab box of two ports and the real sensors
// the pairing chooses from: a force sensor (two force measurements), a
// rotary-motion sensor (two angle measurements) and one with neither.
QByteArray DatasheetsWithRealSensors()
{
    QFile shipped(VirtualInterfaceTestSupport::ShippedResourcesFolder() + QStringLiteral("/Sensors/datasheets.xml"));
    EXPECT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray xml = shipped.readAll();
    // The additions go in by replacing a closing tag with the new elements followed by that same
    // tag, so the shipped entries stay in place. If the tag were absent, replace would change
    // nothing and the added sensors would be unknown.
    xml.replace("</Sensors>", R"(
    <Sensor ID="300" Tag="Beam" NumInputs="1">
      <Measurement ID="0" Type="RawDigital" DataSize="8" MeasType="Force"/>
      <Measurement ID="1" Type="RawDigital" DataSize="8" MeasType="Force"/>
    </Sensor>
    <Sensor ID="301" Tag="Wheel" NumInputs="1">
      <Measurement ID="0" Type="RawDigital" DataSize="8" MeasType="Angle"/>
      <Measurement ID="1" Type="RawDigital" DataSize="8" MeasType="Angle"/>
    </Sensor>
    <Sensor ID="302" Tag="Plain" NumInputs="1">
      <Measurement ID="0" Type="RawDigital" DataSize="8" MeasType="Other"/>
    </Sensor>
  </Sensors>)");
    // The box has one channel for each of the three added sensors. The generic measurements supply
    // the names that the MeasType attributes above refer to.
    xml.replace("</Interfaces>", R"(
    <Interface ID="5" NameTag="LabBox">
      <Channel ID="0" Type="Quadrin"/>
      <Channel ID="1" Type="Quadrin"/>
      <Channel ID="2" Type="Quadrin"/>
    </Interface>
  </Interfaces>
  <GenericMeasurements>
    <Measurement ID="3" Tag="Other"/>
    <Measurement ID="7" Tag="Force"/>
    <Measurement ID="14" Tag="Angle"/>
  </GenericMeasurements>)");
    return xml;
}

// The usage changes the manager raises, as "force|rotary chosen previous".
class UsageRecorder : public ZEventHandlerHost {
public:
    explicit UsageRecorder(Drosk::IDrosk& hardware)
    {
        hardware.StressStrainUsageChanged.AddHandler(
            ZTwoArgDelegate<UsageRecorder, UsageRecorder, Drosk::IDrosk&, Drosk::StressStrainUsageChangedEventArgs&>(
                this, &UsageRecorder::OnChanged));
    }
    QStringList changes;

private:
    void OnChanged(Drosk::IDrosk&, Drosk::StressStrainUsageChangedEventArgs& args)
    {
        // A missing sensor is written as 0, so "force 300 0" is a first choice and "force 0 300" a
        // choice that was emptied.
        changes.append(QStringLiteral("%1 %2 %3")
                           .arg(args.forceSensor ? QStringLiteral("force") : QStringLiteral("rotary"))
                           .arg(FakeManager::IdOf(args.chosenSensor))
                           .arg(FakeManager::IdOf(args.previousSensor)));
    }
};

class StressStrainTest : public ::testing::Test {
protected:
    StressStrainTest()
    {
        // The file has to be written before Load reads it, and the box with its sensors has to be
        // in the manager before the pairing is made.
        folder.Write(QStringLiteral("Sensors/datasheets.xml"), DatasheetsWithRealSensors());
        EXPECT_GT(database.Load(), 0);
        box = std::make_unique<ScriptedInterface>(5, manager);
        // Needed for the chosen sensors to report a good state: with the driver taken away,
        // GetForceSensorState returns false.
        box->usbDriver = &driver;
        manager.interfaces.push_back(box.get());
        force = box->AddSensorToChannel(box->GetChannel(0), 300, false);
        rotary = box->AddSensorToChannel(box->GetChannel(1), 301, false);
        plain = box->AddSensorToChannel(box->GetChannel(2), 302, false);
        pairing = Make(false);
        // Drops the entries made during the set-up, so that a test sees only its own.
        manager.log.clear();
    }
    ~StressStrainTest() override
    {
        // The pairing goes first because it may still follow measurements owned by the box. The
        // manager's list holds a plain pointer to the box, so it is emptied before the box is
        // destroyed.
        pairing.reset();
        manager.interfaces.clear();
        box.reset();
    }

    std::unique_ptr<StressStrainInterface> Make(bool restoring)
    {
        return std::make_unique<StressStrainInterface>(InterfaceEnvironment{&manager, &database}, restoring);
    }
    QuarvoSensor* Virtual() const { return pairing->GetChannel(0)->GetSensor(); }
    // Hands values over as the real sensor would, all with time 0.0: the pairing goes by order of
    // arrival, so the times play no part.
    static void Deliver(QuarvoMeasurement* measurement, std::initializer_list<double> values)
    {
        std::vector<MacroSamplePair> pairs;
        for (double value : values)
            pairs.push_back({0.0, value});
        measurement->DeliverSamples(pairs.data(), static_cast<int>(pairs.size()));
    }
    // The pairing follows the last force measurement, id 1, but the first angle measurement, id 0.
    // Values delivered to the other ones would not reach it.
    QuarvoMeasurement* ForceMeasurement() const { return force->FindMeasurementById(1); }
    QuarvoMeasurement* AngleMeasurement() const { return rotary->FindMeasurementById(0); }
    void ChooseBoth()
    {
        // A failed ASSERT leaves only this helper; the calling test carries on and then fails in
        // its own checks.
        ASSERT_TRUE(pairing->SetForceSensor(force->GetUuid()));
        ASSERT_TRUE(pairing->SetRotaryMotionSensor(rotary->GetUuid()));
    }

    // Members are built in this order and destroyed in reverse: the manager is constructed with
    // the database, and the box with the manager, so they have to stay in this sequence.
    TestSupport::TemporaryResourceFolder folder{QStringLiteral("interfaces-none")};
    ZDatasheetDatabase database;
    FakeManager manager{database};
    FakeUsbDriver driver{QStringLiteral("box"), 1};
    std::unique_ptr<ScriptedInterface> box;
    QuarvoSensor* force = nullptr;
    QuarvoSensor* rotary = nullptr;
    QuarvoSensor* plain = nullptr;
    std::unique_ptr<StressStrainInterface> pairing;
};

TEST_F(StressStrainTest, CarriesTheVirtualSensorOnItsChannel)
{
    EXPECT_EQ(pairing->GetType(), 30);
    ASSERT_NE(Virtual(), nullptr);
    EXPECT_EQ(Virtual()->GetId(), 4000);
    EXPECT_TRUE(pairing->IsInUse());
    EXPECT_EQ(pairing->GetStressStrainInterface(), static_cast<Drosk::IStressStrainInterface*>(pairing.get()));
    // An interface made for restoring starts with an empty channel, since its sensor is to come
    // from the saved settings.
    EXPECT_EQ(Make(true)->GetChannel(0)->GetSensor(), nullptr);
}

TEST_F(StressStrainTest, PairsValuesInArrivalOrderAndTheSurplusWaits)
{
    ChooseBoth();
    DeliveryRecorder stress;
    DeliveryRecorder strain;
    stress.Follow(*Virtual()->FindMeasurementById(0));
    strain.Follow(*Virtual()->FindMeasurementById(1));
    ASSERT_TRUE(pairing->PrepareSampling());
    // Three forces meet two angles, so two pairs go out and 3.0 waits. Stress is force * 5,
    // turning 1.0 into 5.0, and strain is 0.001 for each 6.28318 of angle.
    Deliver(ForceMeasurement(), {1.0, 2.0, 3.0});
    Deliver(AngleMeasurement(), {6.28318, 12.56636});
    pairing->PollForData();
    EXPECT_EQ(stress.values, (std::vector<double>{5.0, 10.0}));
    ASSERT_EQ(strain.values.size(), 2u);
    EXPECT_DOUBLE_EQ(strain.values[0], 0.001);
    EXPECT_DOUBLE_EQ(strain.values[1], 0.002);

    // This angle completes the waiting force 3.0 and releases 15.0; the further poll finds no pair
    // and delivers nothing.
    Deliver(AngleMeasurement(), {18.84954});
    pairing->PollForData();
    EXPECT_EQ(stress.values, (std::vector<double>{5.0, 10.0, 15.0}));
    pairing->PollForData();
    EXPECT_EQ(stress.values.size(), 3u);
}

TEST_F(StressStrainTest, WithOnlyTheForceSensorNothingIsDeliveredAndForceValuesWait)
{
    ASSERT_TRUE(pairing->SetForceSensor(force->GetUuid()));
    EXPECT_FALSE(pairing->IsConnected());
    EXPECT_FALSE(Virtual()->IsConnected());
    DeliveryRecorder stress;
    stress.Follow(*Virtual()->FindMeasurementById(0));
    Deliver(ForceMeasurement(), {1.0, 2.0});
    // A poll without a partner sensor must neither deliver the queued forces nor drop them.
    // Choosing the rotary sensor afterwards keeps them too, and the two zero angles then release
    // 5.0 and 10.0.
    pairing->PollForData();
    EXPECT_TRUE(stress.values.empty());

    ASSERT_TRUE(pairing->SetRotaryMotionSensor(rotary->GetUuid()));
    Deliver(AngleMeasurement(), {0.0, 0.0});
    pairing->PollForData();
    EXPECT_EQ(stress.values, (std::vector<double>{5.0, 10.0}));
}

TEST_F(StressStrainTest, TheVirtualSensorIsAnnouncedAsTheRealOnesComeAndGo)
{
    ASSERT_TRUE(pairing->SetForceSensor(force->GetUuid()));
    // One real sensor is not enough to announce the virtual one; the second choice is what brings
    // the single entry for 4000.
    EXPECT_TRUE(manager.Entries(QStringLiteral("SensorConnected")).isEmpty());
    ASSERT_TRUE(pairing->SetRotaryMotionSensor(rotary->GetUuid()));
    EXPECT_EQ(manager.Entries(QStringLiteral("SensorConnected")), QStringList{QStringLiteral("SensorConnected 4000")});
    EXPECT_TRUE(pairing->IsConnected());
    EXPECT_TRUE(pairing->IsChannelConnected(pairing->GetChannel(0)));
    // A channel of another interface is refused, even though the force sensor on it is in use by
    // this pairing.
    EXPECT_FALSE(pairing->IsChannelConnected(box->GetChannel(0)));
    manager.log.clear();

    // One leaves while the other stays.
    rotary->SetDetached(true);
    Drosk::SensorEventArgs leaving(rotary);
    manager.SensorDisconnected.Raise(manager, leaving);
    EXPECT_FALSE(pairing->IsConnected());
    EXPECT_EQ(manager.log,
              (QStringList{QStringLiteral("SensorDisconnected 301"), QStringLiteral("SensorDisconnected 4000")}));
    manager.log.clear();

    rotary->SetDetached(false);
    Drosk::SensorEventArgs back(rotary);
    manager.SensorConnected.Raise(manager, back);
    EXPECT_EQ(manager.log, (QStringList{QStringLiteral("SensorConnected 301"), QStringLiteral("SensorConnected 4000")}));
    manager.log.clear();
    // A sensor that is not part of the pairing passes by: only its own entry appears and 4000 is
    // not announced again.
    Drosk::SensorEventArgs stranger(plain);
    manager.SensorConnected.Raise(manager, stranger);
    EXPECT_EQ(manager.log, QStringList{QStringLiteral("SensorConnected 302")});
}

TEST_F(StressStrainTest, ASensorWithoutTheRightMeasurementIsRefusedSilently)
{
    UsageRecorder usage(manager);
    // The plain sensor has no force measurement and the force sensor no angle measurement. Both
    // calls return false and raise no usage change, unlike an unknown identity, which empties an
    // existing choice and reports it.
    EXPECT_FALSE(pairing->SetForceSensor(plain->GetUuid()));
    EXPECT_FALSE(pairing->SetRotaryMotionSensor(force->GetUuid()));
    EXPECT_TRUE(usage.changes.isEmpty());
    QUuid euid;
    // Starts at -1 to show that the call writes 0 even when it returns false.
    int id = -1;
    EXPECT_FALSE(pairing->GetForceSensorState(euid, id));
    EXPECT_TRUE(euid.isNull());
    EXPECT_EQ(id, 0);
}

TEST_F(StressStrainTest, ChoosingTheSameSensorTwiceReportsTwiceAndSubscribesOnce)
{
    UsageRecorder usage(manager);
    ASSERT_TRUE(pairing->SetForceSensor(force->GetUuid()));
    ASSERT_TRUE(pairing->SetForceSensor(force->GetUuid()));
    // Choosing again is reported with the same sensor as both chosen and previous, but the handler
    // count stays at one. A second subscription would queue each force value twice and upset the
    // pairing.
    EXPECT_EQ(usage.changes, (QStringList{QStringLiteral("force 300 0"), QStringLiteral("force 300 300")}));
    EXPECT_EQ(ForceMeasurement()->NewData.HandlerCount(), 1);
    // The last force measurement is the one followed.
    EXPECT_EQ(force->FindMeasurementById(0)->NewData.HandlerCount(), 0);
    ASSERT_TRUE(pairing->SetRotaryMotionSensor(rotary->GetUuid()));
    EXPECT_EQ(AngleMeasurement()->NewData.HandlerCount(), 1);
    EXPECT_EQ(rotary->FindMeasurementById(1)->NewData.HandlerCount(), 0);
}

TEST_F(StressStrainTest, AnUnknownSensorEmptiesTheChoiceAndTakesTheVirtualSensorAway)
{
    ChooseBoth();
    UsageRecorder usage(manager);
    manager.log.clear();
    // The call returns false and still has an effect: the previous choice is dropped, its
    // measurement is no longer followed and the virtual sensor is reported as gone. GetSensorEuids
    // then fails because it needs both sensors.
    EXPECT_FALSE(pairing->SetForceSensor(QUuid::createUuid()));
    EXPECT_EQ(usage.changes, QStringList{QStringLiteral("force 0 300")});
    EXPECT_EQ(manager.log, QStringList{QStringLiteral("SensorDisconnected 4000")});
    EXPECT_EQ(ForceMeasurement()->NewData.HandlerCount(), 0);
    QUuid forceEuid;
    QUuid rotaryEuid;
    EXPECT_FALSE(pairing->GetSensorEuids(forceEuid, rotaryEuid));
}

TEST_F(StressStrainTest, StatesAndRateSharingFollowTheChosenSensors)
{
    std::vector<Drosk::ISensor*> none;
    // Before both sensors are chosen there is nothing to share a rate with, and a command is
    // refused.
    EXPECT_EQ(pairing->GetRateLinkedSensors(Virtual()), none);
    EXPECT_FALSE(pairing->SendSensorCommand(0, nullptr, 0));
    ChooseBoth();
    QUuid euid;
    int id = 0;
    EXPECT_TRUE(pairing->GetRotaryMotionSensorState(euid, id));
    EXPECT_EQ(euid, rotary->GetUuid());
    EXPECT_EQ(id, 301);
    EXPECT_EQ(pairing->GetRateLinkedSensors(Virtual()), (std::vector<Drosk::ISensor*>{force, rotary}));
    EXPECT_TRUE(pairing->SendSensorCommand(0, nullptr, 0));
    // Switching off one of the two empties the whole list; the force sensor is not returned alone.
    rotary->SetTurnedOn(false);
    EXPECT_EQ(pairing->GetRateLinkedSensors(Virtual()), none);

    box->usbDriver = nullptr;
    // The id is filled in although the state is false: `id` held 301 from the rotary query and now
    // reads 300.
    EXPECT_FALSE(pairing->GetForceSensorState(euid, id));
    EXPECT_EQ(id, 300);
}

TEST_F(StressStrainTest, TheChoiceIsSavedAndChosenAgainAfterARestore)
{
    ChooseBoth();
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Interface"));
    document.appendChild(element);
    ASSERT_TRUE(pairing->SaveSettings(element));
    EXPECT_EQ(QUuid(element.attribute(QStringLiteral("ForceSensorEUID"))), force->GetUuid());
    EXPECT_EQ(QUuid(element.attribute(QStringLiteral("RMSEUID"))), rotary->GetUuid());

    std::unique_ptr<StressStrainInterface> restored = Make(true);
    ASSERT_TRUE(restored->LoadSettings(element));
    // Loading comes first and this call second, as in a real restore. The real sensors have to be
    // present in the manager by then, because the choice is made by identity.
    restored->OnInterfaceRestored();
    QUuid forceEuid;
    QUuid rotaryEuid;
    ASSERT_TRUE(restored->GetSensorEuids(forceEuid, rotaryEuid));
    EXPECT_EQ(forceEuid, force->GetUuid());
    EXPECT_EQ(rotaryEuid, rotary->GetUuid());

    // The two choices are restored independently: changing the force attribute leaves the rotary
    // sensor chosen.
    element.setAttribute(QStringLiteral("ForceSensorEUID"), QString());
    std::unique_ptr<StressStrainInterface> withoutForce = Make(true);
    withoutForce->LoadSettings(element);
    withoutForce->OnInterfaceRestored();
    QUuid euid;
    int id = 0;
    EXPECT_FALSE(withoutForce->GetForceSensorState(euid, id));
    EXPECT_TRUE(withoutForce->GetRotaryMotionSensorState(euid, id));
}

TEST_F(StressStrainTest, ARemovedMeasurementIsNoLongerFollowed)
{
    ChooseBoth();
    // The rotary sensor itself stays on its box; losing the followed measurement is enough to end
    // the subscription and the connected state, while the force side keeps its handler.
    Drosk::MeasurementRemovedEventArgs removed(AngleMeasurement(), false);
    manager.MeasurementRemoved.Raise(manager, removed);
    EXPECT_EQ(AngleMeasurement()->NewData.HandlerCount(), 0);
    EXPECT_EQ(ForceMeasurement()->NewData.HandlerCount(), 1);
    EXPECT_FALSE(pairing->IsConnected());
}

TEST(VirtualInterfaces, RegisterTheMakersOfBothTypes)
{
    VirtualInterfaceTestSupport::ShippedDatasheetRig rig;
    std::map<int, VirtualInterfaceMaker> makers;
    // Collects the makers by type number, so the size check proves that exactly two distinct types
    // were registered.
    RegisterVirtualInterfaces([&makers](int type, VirtualInterfaceMaker maker) { makers[type] = std::move(maker); });
    ASSERT_EQ(makers.size(), 2u);
    const InterfaceEnvironment environment{&rig.manager, &rig.database};
    std::unique_ptr<QuarvoInterface> onBoard = makers.at(23)(environment, false);
    EXPECT_NE(dynamic_cast<OnBoardSensorInterface*>(onBoard.get()), nullptr);
    // The flag `true` makes a pairing for restoring, hence the empty channel checked at the end.
    // The rig is declared before both interfaces and so outlives them.
    std::unique_ptr<QuarvoInterface> pairing = makers.at(30)(environment, true);
    EXPECT_NE(dynamic_cast<StressStrainInterface*>(pairing.get()), nullptr);
    EXPECT_EQ(pairing->GetChannel(0)->GetSensor(), nullptr);
}

}  // namespace
