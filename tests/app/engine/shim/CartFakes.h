/*
 * Plays a set of carts in memory, so that code which drives fans, motors, launchers and displays
 * can be run and its effect read back from public fields. The hardware root hands out carts and
 * outputs, a cart hands out its own outputs and accessories, and each output or accessory counts
 * its holders in an asset of its own. All links are plain pointers to objects the test owns, which
 * must outlive their use. The root looks up outputs in its own list, so an output given to a cart
 * alone is not found by its id.
 */
#pragma once

#include "hardware/api/FakeDrosk.h"
#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/NullInterface.h"
#include "hardware/api/NullOutput.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

namespace CartTestSupport {

class CountedAsset final : public Drosk::IHardwareAsset {
public:
    unsigned AddRef() override { return ++uses; }
    // A release too many stays at 0; the unsigned count would otherwise wrap to a huge number and
    // look held.
    unsigned Release() override { return uses == 0 ? 0 : --uses; }
    unsigned GetUseCount() const override { return uses; }
    unsigned uses = 0;
};

// A fan or motor output whose settings the test reads back.
class FakeCartOutput final : public TestSupport::NullOutput {
public:
    explicit FakeCartOutput(int outputType) : type(outputType) {}
    Drosk::IHardwareAsset* GetHardwareAsset() override { return &asset; }
    QUuid GetUuid() const override { return uuid; }
    int GetType() const override { return type; }
    bool IsEnabled() const override { return on; }
    int GetOutputMode() const override { return mode; }
    double GetDCVoltage() const override { return amplitude; }
    bool SetEnabled(bool enabled) override
    {
        on = enabled;
        return true;
    }
    bool SetOutputMode(int outputMode) override
    {
        mode = outputMode;
        return true;
    }
    bool SetDCVoltage(double voltage) override
    {
        amplitude = voltage;
        return true;
    }

    int type;
    QUuid uuid = QUuid::createUuid();
    CountedAsset asset;
    bool on = false;
    // Minus one, here and in the amplitude, marks an output that was never sent a setting, which a
    // test can tell from a real 0.
    int mode = -1;
    double amplitude = -1.0;
};

// An accessory of a kind, attached or not, with or without an output.
class FakeAccessory final : public Drosk::IHardwareAccessory {
public:
    // The driven output is borrowed and may be null for an accessory that has none.
    explicit FakeAccessory(int accessoryKind, Drosk::IOutput* driven = nullptr) : kind(accessoryKind), output(driven) {}
    int GetAccessoryType() const override { return kind; }
    Drosk::IHardwareAsset* GetHardwareAsset() override { return &asset; }
    Drosk::IOutput* GetOutput() override { return output; }
    Drosk::IInterface* GetInterface() const override { return nullptr; }
    bool IsAttached() const override { return attached; }

    int kind;
    Drosk::IOutput* output;
    CountedAsset asset;
    bool attached = false;
};

// A cart: its model variant, outputs and accessories are the test's; it
// notes the vector-display and trigger settings it is sent.
class FakeCart final : public TestSupport::NullInterface {
public:
    QUuid GetUuid() const override { return uuid; }
    int GetType() const override { return 1029; }
    int GetAccessoryType() const override { return variant; }
    QVector<Drosk::IOutput*> GetOutputs() const override { return outputs; }
    QVector<Drosk::IHardwareAccessory*> GetAccessoriesOfKind(int kind) const override
    {
        // Matches the kind of the listed accessories alone; the model variant of the cart plays no
        // part and must be set separately.
        QVector<Drosk::IHardwareAccessory*> found;
        for (Drosk::IHardwareAccessory* accessory : accessories)
            if (accessory->GetAccessoryType() == kind)
                found.append(accessory);
        return found;
    }
    bool SetVectorDisplayScale(int mode, double scale) override
    {
        // Settings are kept as text in the order they came, so one comparison checks number, order
        // and values. A double is written in its short form: 5.0 gives "display 2 5".
        sent << QStringLiteral("display %1 %2").arg(mode).arg(scale);
        return true;
    }
    bool SetAccessoryTrigger(int kind, double value) override
    {
        sent << QStringLiteral("trigger %1 %2").arg(kind).arg(value);
        return true;
    }

    QUuid uuid = QUuid::createUuid();
    int variant = 0;
    QVector<Drosk::IOutput*> outputs;
    QVector<Drosk::IHardwareAccessory*> accessories;
    QStringList sent;
};

// A hardware root over the test's carts and outputs.
class CartHardware : public TestSupport::FakeDrosk {
public:
    QVector<Drosk::IInterface*> GetInterfaces() const override { return interfaces; }
    Drosk::IOutput* FindOutputByUuid(const QUuid& id) const override
    {
        // A null id finds nothing, even if an output had a null id itself. Among equal ids the
        // first in the list wins.
        for (Drosk::IOutput* output : outputs)
            if (!id.isNull() && output->GetUuid() == id)
                return output;
        return nullptr;
    }
    Drosk::IInterface* FindInterfaceByUuid(const QUuid& id) const override
    {
        for (Drosk::IInterface* interface : interfaces)
            if (!id.isNull() && interface->GetUuid() == id)
                return interface;
        return nullptr;
    }

    QVector<Drosk::IInterface*> interfaces;
    QVector<Drosk::IOutput*> outputs;
};

}  // namespace CartTestSupport
