#pragma once

#include <QtCore/QUuid>

namespace Drosk {
class IDrosk;
class IInterface;
}  // namespace Drosk

// The remembered states of cart accessories (fans, launchers, vector
// displays, motors, the drop-cart trigger), read from a workbook's
// device-state elements and applied when the hardware comes back. Until
// those elements are read it remembers nothing, so every question answers
// that nothing applies.
class DeviceStateStore {
public:
    static DeviceStateStore& Instance();

    // Applies the remembered state of the output (its uuid and kind); false
    // when none is remembered.
    bool ApplyRememberedOutputState(const QUuid& outputId, int outputKind);
    // The remembered state of the output, when there is one, becomes
    // inactive.
    void MarkOutputStateInactive(const QUuid& outputId);
    // The remembered drop-cart trigger: type 1 distance, else time; false
    // when none is remembered.
    bool GetRememberedTrigger(int& triggerType, double& distance, double& seconds) const;
    bool HasRememberedAccessoryStates() const;
    void ApplyAccessoryStates(Drosk::IInterface& accessory, bool flag);
    // Forgets every remembered state and the trigger.
    void Clear();

    // Whether an interface of the hardware (the process's when null) has an
    // accessory of the kind that is on or held by a use.
    bool IsAccessoryKindActive(int accessoryKind, const Drosk::IDrosk* hardware = nullptr) const;

private:
    DeviceStateStore() = default;
};
