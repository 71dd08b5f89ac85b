#include <gtest/gtest.h>

#include "hardware/manager/HardwareEventLog.h"
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/sensors/QuarvoOutput.h"

namespace {

using HardwareTestSupport::HardwareEventLog;
using HardwareTestSupport::ManagedInterface;

constexpr int kFanOutputType = 7;
constexpr int kMotorOutputType = 12;
constexpr int kPowerOutputType = 4;
constexpr int kWatchedOutputType = 5;

QuarvoOutput* AddOutputChannelTo(ManagedInterface& interface, int type)
{
    interface.AddOutputChannel(type);
    return interface.GetChannelList().back()->GetOutput();
}

// A registered interface with one sensor channel, then outputs the test adds.
class QuarvoHardwareOutputs : public ::testing::Test {
protected:
    ManagedInterface* Register()
    {
        auto* interface = new ManagedInterface(5, 0, 1, &hardware);
        hardware.AddInterface(interface, {});
        return interface;
    }
    static QuarvoOutput* SwitchedOn(QuarvoOutput* output, double level)
    {
        output->SetDCVoltage(level);
        output->SetEnabled(true);
        return output;
    }

    QuarvoHardware hardware;
    HardwareEventLog log{hardware};
};

TEST_F(QuarvoHardwareOutputs, RegistrationAnnouncesEachOutputChannelAfterTheInterface)
{
    QuarvoHardware::RegisterInterfaceMaker(5, 5, [this](int type, int subtype) {
        auto* made = new ManagedInterface(type, subtype, 1, &hardware);
        AddOutputChannelTo(*made, kPowerOutputType);
        AddOutputChannelTo(*made, kFanOutputType);
        return made;
    });
    ASSERT_NE(hardware.CreateAndRegisterInterface(5, 0, true, false), nullptr);
    EXPECT_EQ(log.Events(),
              QStringList({"InterfaceAdded", "OutputAttached 0", "OutputAttached 0"}));
    QuarvoHardware::ClearInterfaceMakers();
}

TEST_F(QuarvoHardwareOutputs, RenamingAnnouncesEachOutputWithItsOnState)
{
    ManagedInterface* interface = Register();
    SwitchedOn(AddOutputChannelTo(*interface, kPowerOutputType), 1.0);
    AddOutputChannelTo(*interface, kFanOutputType);
    interface->mode = 3;
    log.Clear();
    hardware.RenameInterface(interface, QStringLiteral("B"));
    EXPECT_EQ(interface->label, QStringLiteral("B"));
    EXPECT_EQ(log.Events(), QStringList({"OutputAnnounced 1", "OutputAnnounced 0", "AccessoryModeAnnounced 3"}));
}

TEST_F(QuarvoHardwareOutputs, AKeptAccessoryLeavesItsChannelAndComesBackToIt)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* fan = SwitchedOn(AddOutputChannelTo(*interface, kFanOutputType), 1.0);
    QuarvoInterfaceChannel* channel = interface->GetChannelList().back();

    ASSERT_TRUE(hardware.DetachAccessory(fan, true, 0));
    EXPECT_EQ(channel->GetOutput(), nullptr);
    EXPECT_FALSE(fan->IsEnabled());
    EXPECT_EQ(hardware.FindOutputByUuid(fan->GetUuid()), nullptr);

    EXPECT_EQ(hardware.ReattachAccessory(fan), 1);
    EXPECT_EQ(channel->GetOutput(), fan);
    EXPECT_TRUE(fan->IsEnabled());
    EXPECT_EQ(hardware.ReattachAccessory(fan), 0) << "no longer remembered";
}

TEST_F(QuarvoHardwareOutputs, OnlyFansAndMotorsOnAnInterfaceDetach)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* power = AddOutputChannelTo(*interface, kPowerOutputType);
    EXPECT_FALSE(hardware.DetachAccessory(power, true, 0));
    EXPECT_EQ(interface->GetChannelList().back()->GetOutput(), power);
    EXPECT_EQ(hardware.ReattachAccessory(power), 0);

    QuarvoOutput loose(kMotorOutputType);
    EXPECT_FALSE(hardware.DetachAccessory(&loose, true, 0)) << "no interface";
    EXPECT_FALSE(hardware.DetachAccessory(nullptr, true, 0));
    EXPECT_EQ(hardware.ReattachAccessory(&loose), 0) << "never detached";
}

TEST_F(QuarvoHardwareOutputs, DetachingWithoutKeepingForgetsTheAccessory)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* motor = AddOutputChannelTo(*interface, kMotorOutputType);
    const QUuid id = motor->GetUuid();
    ASSERT_TRUE(hardware.DetachAccessory(motor, false, 0));
    EXPECT_EQ(interface->GetChannelList().back()->GetOutput(), nullptr);
    EXPECT_FALSE(hardware.RemoveAccessoryByUuid(id));
}

TEST_F(QuarvoHardwareOutputs, OutputsAreFoundByTheirChannelAndByTheirType)
{
    ManagedInterface* first = Register();
    QuarvoOutput* power = AddOutputChannelTo(*first, kPowerOutputType);
    QuarvoOutput* fan = AddOutputChannelTo(*first, kFanOutputType);
    ManagedInterface* second = Register();
    QuarvoOutput* otherPower = AddOutputChannelTo(*second, kPowerOutputType);

    EXPECT_EQ(hardware.FindChannelOfOutput(fan), QVector<Drosk::IInterfaceChannel*>{first->GetChannelList().back()});
    EXPECT_TRUE(hardware.FindChannelOfOutput(nullptr).isEmpty());
    QVector<Drosk::IInterface*> interfaces;
    EXPECT_EQ(hardware.GetOutputsOfType(kPowerOutputType, interfaces), (QVector<Drosk::IOutput*>{power, otherPower}));
    EXPECT_EQ(interfaces, (QVector<Drosk::IInterface*>{first, second}));
    interfaces.clear();
    EXPECT_TRUE(hardware.GetOutputsOfType(kMotorOutputType, interfaces).isEmpty());
    EXPECT_TRUE(interfaces.isEmpty());
}

TEST_F(QuarvoHardwareOutputs, ARestoreDeletesAKeptAccessory)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* fan = AddOutputChannelTo(*interface, kFanOutputType);
    const QUuid id = fan->GetUuid();
    ASSERT_TRUE(hardware.DetachAccessory(fan, true, 0));
    hardware.RestoreHardware();
    EXPECT_FALSE(hardware.RemoveAccessoryByUuid(id)) << "no longer remembered";
}

TEST_F(QuarvoHardwareOutputs, AnAccessoryOfAnUnregisteredInterfaceStaysRemembered)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* fan = AddOutputChannelTo(*interface, kFanOutputType);
    QuarvoInterfaceChannel* channel = interface->GetChannelList().back();
    ASSERT_TRUE(hardware.DetachAccessory(fan, true, 0));
    hardware.RemoveInterface(interface, false, false);

    EXPECT_EQ(hardware.ReattachAccessory(fan), 1);
    EXPECT_EQ(channel->GetOutput(), nullptr);
    EXPECT_EQ(hardware.ReattachAccessory(fan), 1) << "still remembered";

    hardware.AddInterface(interface, {});
    EXPECT_EQ(channel->GetOutput(), nullptr) << "only an interface back from the detached list takes them";
    EXPECT_EQ(hardware.ReattachAccessory(fan), 1);
    EXPECT_EQ(channel->GetOutput(), fan);
}

TEST_F(QuarvoHardwareOutputs, AnInterfaceBackFromTheDetachedListTakesItsAccessoriesBack)
{
    ManagedInterface* interface = Register();
    ManagedInterface* other = Register();
    QuarvoOutput* fan = AddOutputChannelTo(*interface, kFanOutputType);
    QuarvoOutput* motor = AddOutputChannelTo(*other, kMotorOutputType);
    ASSERT_TRUE(hardware.DetachAccessory(fan, true, 0));
    ASSERT_TRUE(hardware.DetachAccessory(motor, true, 0));
    hardware.RemoveInterface(interface, true, true);

    hardware.AddInterface(interface, {});
    EXPECT_EQ(interface->GetChannelList().back()->GetOutput(), fan);
    EXPECT_EQ(other->GetChannelList().back()->GetOutput(), nullptr);
    EXPECT_EQ(hardware.ReattachAccessory(motor), 1);
}

TEST_F(QuarvoHardwareOutputs, AnAccessoryOnNoChannelNeedsTheInterfaceToLetGo)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* fan = new QuarvoOutput(kFanOutputType);
    fan->SetInterface(interface);
    EXPECT_FALSE(hardware.DetachAccessory(fan, true, 0)) << "a plain interface refuses";

    interface->dropsAccessories = true;
    ASSERT_TRUE(hardware.DetachAccessory(fan, true, 0));
    // The interface has no channel to put it on: it stays remembered.
    EXPECT_EQ(hardware.ReattachAccessory(fan), 0);
    EXPECT_TRUE(hardware.RemoveAccessoryByUuid(fan->GetUuid()));
    EXPECT_FALSE(hardware.RemoveAccessoryByUuid(QUuid::createUuid()));
}

TEST_F(QuarvoHardwareOutputs, TheLevelChangesOnlyOnOutputsThatAreOnAndNotAtZero)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* on = SwitchedOn(AddOutputChannelTo(*interface, kPowerOutputType), 2.0);
    QuarvoOutput* atZero = SwitchedOn(AddOutputChannelTo(*interface, kPowerOutputType), 0.0);
    QuarvoOutput* off = AddOutputChannelTo(*interface, kPowerOutputType);
    off->SetDCVoltage(2.0);

    hardware.SetOutputLevel(interface, 3.5);
    EXPECT_DOUBLE_EQ(on->GetDCVoltage(), 3.5);
    EXPECT_DOUBLE_EQ(atZero->GetDCVoltage(), 0.0);
    EXPECT_DOUBLE_EQ(off->GetDCVoltage(), 2.0);

    ManagedInterface unregistered(5, 0, 0, &hardware);
    QuarvoOutput* elsewhere = SwitchedOn(AddOutputChannelTo(unregistered, kPowerOutputType), 2.0);
    hardware.SetOutputLevel(&unregistered, 3.5);
    EXPECT_DOUBLE_EQ(elsewhere->GetDCVoltage(), 2.0);
    hardware.SetOutputLevel(nullptr, 3.5);
}

TEST_F(QuarvoHardwareOutputs, OutputQueriesSeeOnlyRegisteredInterfaces)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* watched = AddOutputChannelTo(*interface, kWatchedOutputType);
    SwitchedOn(AddOutputChannelTo(*interface, kPowerOutputType), 1.0);
    EXPECT_FALSE(hardware.IsOutputType5On());
    watched->SetEnabled(true);
    EXPECT_TRUE(hardware.IsOutputType5On());
    EXPECT_EQ(hardware.FindOutputByUuid(watched->GetUuid()), watched);
    EXPECT_EQ(hardware.FindOutputByUuid(QUuid::createUuid()), nullptr);

    hardware.RemoveInterface(interface, true, true);
    EXPECT_FALSE(hardware.IsOutputType5On());
    EXPECT_EQ(hardware.FindOutputByUuid(watched->GetUuid()), nullptr);
}

TEST_F(QuarvoHardwareOutputs, AWirelessAccessoryIsFoundByItsUuid)
{
    ManagedInterface* interface = Register();
    QuarvoOutput* onChannel = AddOutputChannelTo(*interface, kPowerOutputType);
    QuarvoOutput fan(kFanOutputType);
    QuarvoOutput motor(kMotorOutputType);
    interface->accessories = {&fan, &motor};
    EXPECT_EQ(hardware.FindOutputByUuid(onChannel->GetUuid()), onChannel);
    EXPECT_EQ(hardware.FindOutputByUuid(fan.GetUuid()), &fan);
    EXPECT_EQ(hardware.FindOutputByUuid(motor.GetUuid()), &motor);
    EXPECT_EQ(hardware.FindOutputByUuid(QUuid::createUuid()), nullptr);
    interface->accessories.clear();
}

TEST_F(QuarvoHardwareOutputs, ARemovedInterfaceLetsItsAccessoriesGoAndKeepsItsOtherOutputsWhenDetached)
{
    ManagedInterface* kept = Register();
    QuarvoOutput* fan = AddOutputChannelTo(*kept, kFanOutputType);
    QuarvoOutput* power = AddOutputChannelTo(*kept, kPowerOutputType);
    QuarvoInterfaceChannel* fanChannel = kept->FindChannelOfOutput(fan);
    hardware.RemoveInterface(kept, true, true);
    EXPECT_EQ(fanChannel->GetOutput(), nullptr);
    EXPECT_EQ(kept->GetChannelList().back()->GetOutput(), power);
    hardware.AddInterface(kept, {});
    EXPECT_EQ(fanChannel->GetOutput(), fan);

    ManagedInterface* dropped = Register();
    QuarvoOutput* motor = AddOutputChannelTo(*dropped, kMotorOutputType);
    const QUuid motorId = motor->GetUuid();
    AddOutputChannelTo(*dropped, kPowerOutputType);
    hardware.RemoveInterface(dropped, false, false);
    for (QuarvoInterfaceChannel* channel : dropped->GetChannelList())
        EXPECT_EQ(channel->GetOutput(), nullptr);
    EXPECT_FALSE(hardware.RemoveAccessoryByUuid(motorId)) << "not kept";
}

}  // namespace
