// The device commands and accessory search the sensor handler passes on.
#include "app/engine/shim/DeviceStateStore.h"
#include "app/engine/shim/QuarvoLibShim.h"

#include "app/engine/shim/ShimFakes.h"
#include "hardware/api/IHardwareAsset.h"

namespace {

using ShimTestSupport::FakeShimSensor;
using ShimTestSupport::ShimFixture;

// An interface that takes or refuses the beeps, and carries accessories.
class BeepingInterface final : public TestSupport::NullInterface {
public:
    explicit BeepingInterface(bool answer) : takesBeeps(answer) {}
    bool SetBeepsEnabled(bool enabled) override
    {
        told.append(enabled);
        return takesBeeps;
    }
    QVector<Drosk::IOutput*> GetAccessories(int kind) const override
    {
        return kind == accessoryKind ? accessories : QVector<Drosk::IOutput*>{};
    }

    bool takesBeeps;
    QList<bool> told;
    int accessoryKind = 0;
    QVector<Drosk::IOutput*> accessories;
};

class CountedAsset final : public Drosk::IHardwareAsset {
public:
    unsigned AddRef() override { return ++uses; }
    unsigned Release() override { return uses == 0 ? 0 : --uses; }
    unsigned GetUseCount() const override { return uses; }
    unsigned uses = 0;
};

class Accessory final : public TestSupport::NullOutput {
public:
    Drosk::IHardwareAsset* GetHardwareAsset() override { return &asset; }
    bool IsEnabled() const override { return on; }
    CountedAsset asset;
    bool on = false;
};

class ShimDeviceCommands : public ShimFixture {};

TEST_F(ShimDeviceCommands, BeepsGoToTheNamedSensorsInterfaceOrToEveryCounter)
{
    BeepingInterface refusing(false);
    BeepingInterface taking(true);
    FakeShimSensor first(QuarvoLibShim::kCounterSensorId, &refusing);
    FakeShimSensor second(QuarvoLibShim::kCounterSensorId, &taking);
    FakeShimSensor other(1000, &taking);
    FakeShimSensor loose(QuarvoLibShim::kCounterSensorId);
    EXPECT_FALSE(shim->SetCounterBeepsEnabled(QUuid(), true)) << "no counter yet";
    for (FakeShimSensor* sensor : {&first, &second, &other, &loose})
        hardware.AddSensor(*sensor);

    EXPECT_FALSE(shim->SetCounterBeepsEnabled(first.uuid, true));
    EXPECT_TRUE(shim->SetCounterBeepsEnabled(other.uuid, false)) << "a named sensor need not be a counter";
    EXPECT_FALSE(shim->SetCounterBeepsEnabled(loose.uuid, true)) << "no interface";
    EXPECT_FALSE(shim->SetCounterBeepsEnabled(QUuid::createUuid(), true));
    EXPECT_EQ(refusing.told, QList<bool>{true});
    EXPECT_EQ(taking.told, QList<bool>{false});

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

TEST_F(ShimDeviceCommands, AnAccessoryKindIsActiveWhileOneIsOnOrHeld)
{
    BeepingInterface cart(false);
    Accessory fan;
    cart.accessoryKind = 1;
    cart.accessories = {&fan};
    hardware.interfaces = {&cart};
    const DeviceStateStore& store = DeviceStateStore::Instance();
    EXPECT_FALSE(store.IsAccessoryKindActive(1, &hardware));
    fan.asset.AddRef();
    EXPECT_TRUE(store.IsAccessoryKindActive(1, &hardware));
    EXPECT_FALSE(store.IsAccessoryKindActive(4, &hardware)) << "another kind";
    fan.asset.Release();
    fan.on = true;
    EXPECT_TRUE(store.IsAccessoryKindActive(1, &hardware));
    hardware.interfaces.clear();
}

}  // namespace
