#pragma once

#include <QtCore/QUuid>

#include <atomic>

namespace Drosk {

class IFrameMode;
class ISensor;

// The hardware root: the process-wide hardware manager's face. The hardware
// manager completes it.
class IDrosk {
public:
    // ---- What the data library looks up in the hardware ----
    // The hardware manager, or null before it exists (or after it is gone).
    static IDrosk* Current() { return CurrentSlot().load(); }
    // The first sensor of the manager's list with that id, or null.
    virtual ISensor* FindSensorByUuid(const QUuid& id) const = 0;
    // The frame mode; never null while the manager exists.
    virtual IFrameMode* GetFrameMode() const = 0;
    virtual ~IDrosk()
    {
        IDrosk* self = this;
        CurrentSlot().compare_exchange_strong(self, nullptr);
    }
    IDrosk(const IDrosk&) = delete;
    IDrosk& operator=(const IDrosk&) = delete;

protected:
    // A new hardware root is the current one until it is destroyed.
    IDrosk() { CurrentSlot().store(this); }

private:
    // Written on the data-engine thread, read by the data library's workers.
    static std::atomic<IDrosk*>& CurrentSlot()
    {
        static std::atomic<IDrosk*> current{nullptr};
        return current;
    }
    // ---- End of the data library's look-ups ----
};

}  // namespace Drosk
