#pragma once

namespace Drosk {
class IDrosk;
class IInterface;
class IOutput;
}  // namespace Drosk

class QUuid;

// Which cart accessories are in reach. Accessory kinds: 1 fan, 2 launcher,
// 3 vector display, 4 motor, 5 drop-cart trigger. A cart's model variant
// (its accessory type) names the accessory it is built around.
namespace CartAccessories {

inline constexpr int kFan = 1;
inline constexpr int kLauncher = 2;
inline constexpr int kVectorDisplay = 3;
inline constexpr int kMotor = 4;
inline constexpr int kDropCart = 5;

// The first interface whose model variant is the kind, else the first that
// carries an accessory of the kind; null when none.
Drosk::IInterface* FindInterfaceForAccessoryKind(const Drosk::IDrosk* hardware, int kind);
// The first interface with an accessory of the kind that is attached or
// held by a use; null when none.
Drosk::IInterface* FindInterfaceWithActiveAccessory(const Drosk::IDrosk* hardware, int kind);
// Holds the interface's first accessory of the kind for one use; false
// when it has none.
bool AcquireAccessory(Drosk::IInterface& interface, int kind);
// A fan cart's only output, else the output of its first fan accessory.
Drosk::IOutput* GetFanOutputOfInterface(const Drosk::IInterface& interface);
// The output with the id; for the null id, the fan of the fan cart, else
// the first fan in reach.
Drosk::IOutput* FindFanOutput(const Drosk::IDrosk* hardware, const QUuid& outputId);

}  // namespace CartAccessories
