/*
 * Checks how the accessory map keeps one entry for each kind reported on an interface, and which
 * side holds an output. Apart from the use count test, each test reports kinds through
 * UpdateAccessory and then reads the result from the map, the interface's channel list or both.
 * Passive kinds live in the map alone; fan and motor are outputs that also sit on the interface's
 * last channel, one at a time. Release rules are checked with use counts and with QueryListener,
 * which answers events raised through the fake hardware manager.
 */
#include <gtest/gtest.h>

#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/bluetooth/accessories/AccessoryMap.h"
#include "hardware/bluetooth/accessories/HardwareAccessory.h"
#include "hardware/sensors/FakeInterface.h"
#include "hardware/sensors/QuarvoOutput.h"

#include <vector>

namespace AccessoryMapTests {

// Answers the hardware manager's output and accessory queries as told and
// records what was asked, in order.
class QueryListener : public ZEventHandlerHost {
public:
    // Both handlers hold `this`, so the listener has to stay alive while the manager can raise
    // these events.
    explicit QueryListener(Drosk::IDrosk& hardware)
    {
        hardware.OutputQuery.AddHandler(
            ZTwoArgDelegate<QueryListener, QueryListener, Drosk::IDrosk&, Drosk::OutputQueryEventArgs&>(
                this, &QueryListener::OnOutput));
        hardware.AccessoryQuery.AddHandler(
            ZTwoArgDelegate<QueryListener, QueryListener, Drosk::IDrosk&, Drosk::AccessoryQueryEventArgs&>(
                this, &QueryListener::OnAccessory));
    }
    bool outputAnswer = true;
    bool accessoryAnswer = true;
    std::vector<int> asked;

private:
    void OnOutput(Drosk::IDrosk&, Drosk::OutputQueryEventArgs& args)
    {
        // The recorded number comes from the output's type: 7, the fan, gives 1; any other type,
        // such as the motor's 12, gives 4.
        asked.push_back(args.output->GetType() == 7 ? 1 : 4);
        args.answer = outputAnswer;
    }
    void OnAccessory(Drosk::IDrosk&, Drosk::AccessoryQueryEventArgs& args)
    {
        asked.push_back(args.accessoryType);
        args.answer = accessoryAnswer;
    }
};

// Members are built in this order and destroyed in reverse: the manager comes first because the
// other two take its address, and the map goes before the interface whose accessories it holds.
class AccessoryMapTest : public testing::Test {
protected:
    TestSupport::FakeDrosk hardware;
    HardwareTestSupport::FakeInterface interface{1029, InterfaceEnvironment{&hardware}};
    AccessoryMap accessories{&hardware};
};

TEST_F(AccessoryMapTest, PassiveKindIsMadeOnceAndMarkedAttached)
{
    accessories.UpdateAccessory(interface, 2);
    Drosk::IHardwareAccessory* first = accessories.Find(2);
    ASSERT_NE(first, nullptr);
    // The state is overwritten between the two updates, so the IsAttached check covers what the
    // second update writes to an entry that already exists.
    static_cast<HardwareAccessory*>(first)->SetState(0);
    accessories.UpdateAccessory(interface, 2);
    EXPECT_EQ(accessories.Find(2), first);
    EXPECT_TRUE(first->IsAttached());
    EXPECT_EQ(first->GetAccessoryType(), 2);
    EXPECT_EQ(first->GetInterface(), &interface);
    EXPECT_EQ(first->GetOutput(), nullptr);

    // These numbers make no entry. The empty channel list below also shows that passive kind 2
    // added no channel.
    for (const int ignored : {0, 6, 7, 255, -1})
        accessories.UpdateAccessory(interface, ignored);
    EXPECT_EQ(accessories.Find(6), nullptr);
    EXPECT_EQ(accessories.Find(0), nullptr);
    EXPECT_TRUE(interface.GetChannelList().empty());
}

TEST_F(AccessoryMapTest, UseCountNeverGoesBelowZero)
{
    // Built outside the map with a count of 0. The count is unsigned, so going down from 0 would
    // wrap to a huge value and the accessory would look held for good.
    HardwareAccessory accessory(&interface, 3);
    EXPECT_EQ(accessory.Release(), 0u);
    EXPECT_EQ(accessory.AddRef(), 1u);
    EXPECT_EQ(accessory.AddRef(), 2u);
    EXPECT_EQ(accessory.Release(), 1u);
    EXPECT_EQ(accessory.GetUseCount(), 1u);
}

TEST_F(AccessoryMapTest, FanBecomesTheOutputOfANewLastChannel)
{
    // A channel is there beforehand, so a size of 2 afterwards shows that the fan got a new one
    // and did not take this one.
    interface.AddChannel(0);
    accessories.UpdateAccessory(interface, AccessoryMap::Fan);
    ASSERT_EQ(interface.GetChannelList().size(), 2u);
    QuarvoOutput* fan = interface.GetChannelList().back()->GetOutput();
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->GetType(), 7);
    EXPECT_EQ(fan->GetName(), QStringLiteral("AirvaneAccessory"));
    EXPECT_TRUE(fan->IsAttached());
    EXPECT_EQ(accessories.GetOutput(AccessoryMap::Fan), fan);
    EXPECT_EQ(accessories.Find(AccessoryMap::Fan), fan);

    // Reported again: the same output, no new channel.
    accessories.UpdateAccessory(interface, AccessoryMap::Fan);
    EXPECT_EQ(interface.GetChannelList().size(), 2u);
    EXPECT_EQ(interface.GetChannelList().back()->GetOutput(), fan);
}

TEST_F(AccessoryMapTest, MotorTakesTheLastChannelAndTheFanWaitsInTheMap)
{
    accessories.UpdateAccessory(interface, AccessoryMap::Fan);
    QuarvoOutput* fan = accessories.GetOutput(AccessoryMap::Fan);
    // The motor replaces the fan on the one channel, so the size stays 1. The fan is now reachable
    // just through the map, which must keep it for its return.
    accessories.UpdateAccessory(interface, AccessoryMap::Motor);
    ASSERT_EQ(interface.GetChannelList().size(), 1u);
    QuarvoOutput* motor = interface.GetChannelList().back()->GetOutput();
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(motor->GetType(), 12);
    EXPECT_EQ(motor->GetName(), QStringLiteral("TorqletAccessory"));
    EXPECT_EQ(motor->GetQuarvoInterface(), &interface);
    EXPECT_EQ(accessories.GetOutput(AccessoryMap::Motor), motor);
    EXPECT_EQ(accessories.GetOutput(AccessoryMap::Fan), fan);

    // The fan back: the map's own output returns to the channel.
    accessories.UpdateAccessory(interface, AccessoryMap::Fan);
    EXPECT_EQ(interface.GetChannelList().back()->GetOutput(), fan);
}

TEST_F(AccessoryMapTest, TakeOutputRemovesOnlyTheEntryOfItsKind)
{
    accessories.UpdateAccessory(interface, AccessoryMap::Fan);
    accessories.UpdateAccessory(interface, 2);
    QuarvoOutput* fan = accessories.GetOutput(AccessoryMap::Fan);
    // Never put into the map, so taking it must answer null and leave the fan's entry in place.
    QuarvoOutput other(5, nullptr, &hardware);
    EXPECT_EQ(accessories.TakeOutput(&other), nullptr);
    EXPECT_EQ(accessories.TakeOutput(nullptr), nullptr);
    EXPECT_EQ(accessories.GetOutput(AccessoryMap::Fan), fan);

    EXPECT_EQ(accessories.TakeOutput(fan), fan);
    EXPECT_EQ(accessories.Find(AccessoryMap::Fan), nullptr);
    EXPECT_NE(accessories.Find(2), nullptr);
    // The channel still carries it; the interface deletes it with the channel.
    EXPECT_EQ(interface.GetChannelList().back()->GetOutput(), fan);
}

TEST_F(AccessoryMapTest, IsInUseNeedsAHolder)
{
    accessories.UpdateAccessory(interface, 5);
    EXPECT_FALSE(accessories.IsInUse(5));
    EXPECT_FALSE(accessories.IsInUse(3));
    accessories.Find(5)->GetHardwareAsset()->AddRef();
    EXPECT_TRUE(accessories.IsInUse(5));
}

TEST_F(AccessoryMapTest, CanReleaseAllAsksInKindOrderAndStopsAtTheFirstRefusal)
{
    QueryListener listener(hardware);
    // Added as 5, 2, fan, so the order 1, 2, 5 in the record cannot come from the order of
    // insertion.
    accessories.UpdateAccessory(interface, 5);
    accessories.UpdateAccessory(interface, 2);
    accessories.UpdateAccessory(interface, AccessoryMap::Fan);
    EXPECT_TRUE(accessories.CanReleaseAll(&interface, nullptr));
    EXPECT_EQ(listener.asked, (std::vector<int>{1, 2, 5}));

    // The kept output is not asked.
    listener.asked.clear();
    EXPECT_TRUE(accessories.CanReleaseAll(&interface, accessories.GetOutput(AccessoryMap::Fan)));
    EXPECT_EQ(listener.asked, (std::vector<int>{2, 5}));

    // A held accessory refuses without asking about the later ones.
    listener.asked.clear();
    accessories.Find(2)->GetHardwareAsset()->AddRef();
    // The fan is asked first and agrees; then the count of 1 on kind 2 refuses before an event is
    // raised for it, so the record is just 1.
    EXPECT_FALSE(accessories.CanReleaseAll(&interface, nullptr));
    EXPECT_EQ(listener.asked, (std::vector<int>{1}));
    // Back to a count of 0, so the next refusals come from the listener's answers alone.
    accessories.Find(2)->GetHardwareAsset()->Release();

    listener.asked.clear();
    listener.outputAnswer = false;
    EXPECT_FALSE(accessories.CanReleaseAll(&interface, nullptr));
    EXPECT_EQ(listener.asked, (std::vector<int>{1}));
    listener.outputAnswer = true;
    listener.accessoryAnswer = false;
    listener.asked.clear();
    EXPECT_FALSE(accessories.CanReleaseAll(&interface, nullptr));
    EXPECT_EQ(listener.asked, (std::vector<int>{1, 2}));

    listener.asked.clear();
    // With the fan itself held, the refusal comes before its own query, so the record stays empty.
    accessories.GetOutput(AccessoryMap::Fan)->AddRef();
    EXPECT_FALSE(accessories.CanReleaseAll(&interface, nullptr));
    EXPECT_TRUE(listener.asked.empty());
}

// Clearing the map takes its outputs off the channels, so the interface
// does not delete them again (AddressSanitizer would see it).
TEST_F(AccessoryMapTest, ClearLeavesNoChannelPointingAtADeletedOutput)
{
    auto cart = std::make_unique<HardwareTestSupport::FakeInterface>(1029, InterfaceEnvironment{&hardware});
    accessories.UpdateAccessory(*cart, AccessoryMap::Fan);
    // The motor pushes the fan off the channel, so Clear meets both an output that a channel
    // points to and one that only the map holds.
    accessories.UpdateAccessory(*cart, AccessoryMap::Motor);
    accessories.UpdateAccessory(*cart, 3);
    accessories.Clear();
    EXPECT_TRUE(accessories.IsEmpty());
    EXPECT_EQ(cart->GetChannelList().back()->GetOutput(), nullptr);
    cart.reset();
}

}  // namespace AccessoryMapTests
