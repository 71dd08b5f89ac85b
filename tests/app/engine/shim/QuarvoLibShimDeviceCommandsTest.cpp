// The device commands and accessory search the sensor handler passes on.
#include "app/engine/shim/DeviceStateStore.h"
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/engine/shim/CartFakes.h"
#include "app/engine/shim/ShimFakes.h"

namespace {

using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimFixture;

// An interface that takes or refuses the beeps.
class BeepingInterface final : public TestSupport::NullInterface {
public:
    explicit BeepingInterface(bool answer) : takesBeeps(answer) {}
    bool SetBeepsEnabled(bool enabled) override
    {
        told.append(enabled);
        return takesBeeps;
    }

    bool takesBeeps;
    // Refused calls are recorded too, so a test can tell a refusal from a call that never reached
    // the interface.
    QList<bool> told;
};

class ShimDeviceCommands : public ShimFixture {};

TEST_F(ShimDeviceCommands, BeepsGoToTheNamedSensorsInterfaceOrToEveryCounter)
{
    BeepingInterface refusing(false);
    BeepingInterface taking(true);
    // Two counters on different interfaces, a non-counter sharing the second counter's interface,
    // and a counter with no interface at all, so that each outcome of the lookup has its own
    // sensor.
    FakeShimSensor first(QuarvoLibShim::kCounterSensorId, &refusing);
    FakeShimSensor second(QuarvoLibShim::kCounterSensorId, &taking);
    FakeShimSensor other(1000, &taking);
    FakeShimSensor loose(QuarvoLibShim::kCounterSensorId);
    EXPECT_FALSE(shim->SetCounterBeepsEnabled(QUuid(), true)) << "no counter yet";
    for (FakeShimSensor* sensor : {&first, &second, &other, &loose})
        hardware.AddSensor(*sensor);

    // The false is the interface's own answer: the call does reach it, as the recorded list shows
    // below.
    EXPECT_FALSE(shim->SetCounterBeepsEnabled(first.uuid, true));
    EXPECT_TRUE(shim->SetCounterBeepsEnabled(other.uuid, false)) << "a named sensor need not be a counter";
    EXPECT_FALSE(shim->SetCounterBeepsEnabled(loose.uuid, true)) << "no interface";
    EXPECT_FALSE(shim->SetCounterBeepsEnabled(QUuid::createUuid(), true));
    EXPECT_EQ(refusing.told, QList<bool>{true});
    EXPECT_EQ(taking.told, QList<bool>{false});

    // A null id addresses the counters as a group. Both interfaces are told, and one acceptance is
    // enough for true despite the refusal. The taking interface gains one entry, not two, although
    // two sensors sit on it.
    EXPECT_TRUE(shim->SetCounterBeepsEnabled(QUuid(), true)) << "one counter's interface took it";
    EXPECT_EQ(refusing.told, (QList<bool>{true, true}));
    EXPECT_EQ(taking.told, (QList<bool>{false, true})) << "the other sensor on it is no counter";
}

TEST_F(ShimDeviceCommands, NoRuleMovesAPositionSensorAndNothingWritesToAFile)
{
    FakeShimSensor position(2048);
    EXPECT_FALSE(shim->SetPositionOffset(&position, 0.5));
    EXPECT_FALSE(QuarvoLibShim::IsWritingDataToFile());
}

TEST_F(ShimDeviceCommands, AnAccessoryKindIsActiveWhileOneIsAttachedOrHeldNotWhileItsOutputIsOn)
{
    CartTestSupport::FakeCart cart;
    CartTestSupport::FakeCartOutput output(7);
    CartTestSupport::FakeAccessory fan(1, &output);
    CartTestSupport::FakeAccessory launcher(2);
    cart.accessories = {&fan, &launcher};
    hardware.interfaces = {&cart};
    const DeviceStateStore& store = DeviceStateStore::Instance();
    // Switched on before the first check, while nothing is attached or referenced, so that the on
    // state is tested by itself.
    output.on = true;
    EXPECT_FALSE(store.IsAccessoryKindActive(1, &hardware)) << "an output switched on is neither attached nor held";
    fan.asset.AddRef();
    EXPECT_TRUE(store.IsAccessoryKindActive(1, &hardware));
    EXPECT_FALSE(store.IsAccessoryKindActive(4, &hardware)) << "another kind";
    // The launcher is already in the cart's list, so being listed is not enough; setting attached
    // is what changes the answer below.
    EXPECT_FALSE(store.IsAccessoryKindActive(2, &hardware));
    launcher.attached = true;
    EXPECT_TRUE(store.IsAccessoryKindActive(2, &hardware)) << "a passive accessory counts too";
    // The fixture's hardware outlives this local cart, so the pointer is dropped before the cart
    // is destroyed.
    hardware.interfaces.clear();
}

}  // namespace
