#pragma once

#include <QtCore/QMap>

namespace Drosk {
class IDrosk;
class IHardwareAccessory;
class IInterface;
class IOutput;
}  // namespace Drosk

class QuarvoInterface;
class QuarvoOutput;

// The accessories a wireless interface's port has reported, by kind (byte 1
// of the accessory query's answer): 1 the fan and 4 the motor, outputs that
// also hang on the interface's last channel; 2, 3 and 5 passive
// accessories. The map owns them.
class AccessoryMap {
public:
    enum Kind { None = 0, Fan = 1, Motor = 4 };
    // The output types of the fan and the motor.
    static constexpr int FanOutputType = 7;
    static constexpr int MotorOutputType = 12;
    // Kinds at or above this are not accepted: they count as none.
    static constexpr int FirstUnknownKind = 6;

    // The events go to hardware (null: the current hardware root).
    explicit AccessoryMap(Drosk::IDrosk* hardware = nullptr) : m_hardware(hardware) {}
    ~AccessoryMap() { Clear(); }
    AccessoryMap(const AccessoryMap&) = delete;
    AccessoryMap& operator=(const AccessoryMap&) = delete;

    // Deletes every accessory. An output still on its interface's channel
    // is taken off it first, so that the channel never points at a deleted
    // output and the interface does not delete it a second time.
    void Clear();

    bool IsEmpty() const { return m_accessories.isEmpty(); }
    // The kinds held, in ascending order.
    QList<int> Kinds() const { return m_accessories.keys(); }
    // Takes ownership; an accessory held under the kind before is deleted
    // unless it is the same one.
    void Insert(int kind, Drosk::IHardwareAccessory* accessory);
    // Removes the kind's entry and hands the accessory over; null when none.
    Drosk::IHardwareAccessory* Take(int kind) { return m_accessories.take(kind); }
    // Deletes the kind's accessory, taking an output off its channels first.
    void Remove(int kind) { Delete(m_accessories.take(kind)); }
    Drosk::IHardwareAccessory* Find(int kind) const { return m_accessories.value(kind, nullptr); }
    // Whether the kind is there and held by someone.
    bool IsInUse(int kind) const;
    // The fan's or motor's output; null for other kinds or when absent.
    QuarvoOutput* GetOutput(int kind) const;
    // Removes the entry of the output's kind (type 7 the fan, 12 the motor)
    // and hands it over; null, the map unchanged, for other outputs.
    QuarvoOutput* TakeOutput(Drosk::IOutput* output);
    // Whether every accessory may go, asked in kind order and stopping at the
    // first refusal: a held accessory refuses, and otherwise the hardware
    // manager's output or accessory query decides. keptOutput is not asked.
    bool CanReleaseAll(Drosk::IInterface* interface, Drosk::IOutput* keptOutput) const;

    // Brings the accessory of the reported kind into existence on the
    // interface: the fan or motor as the output of its last channel (a new
    // output channel when the last one has none), a passive kind as a
    // HardwareAccessory; either is marked attached. Kinds 0 and 6 and above
    // do nothing.
    void UpdateAccessory(QuarvoInterface& interface, int kind);

private:
    // Takes an output off every channel of its interface before it goes.
    static void Delete(Drosk::IHardwareAccessory* accessory);
    void UpdateOutputAccessory(QuarvoInterface& interface, int kind);
    Drosk::IDrosk* Hardware() const;

    Drosk::IDrosk* m_hardware;
    QMap<int, Drosk::IHardwareAccessory*> m_accessories;
};
