#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"

namespace TestSupport {

// Clears the answer of every raise of one of the manager's sensor queries
// while it lives.
class RefuseSensors final : public ZEventHandlerHost {
public:
    using Query = ZEvent<Drosk::IDrosk&, Drosk::SensorQueryEventArgs&> Drosk::IDrosk::*;

    explicit RefuseSensors(Drosk::IDrosk& hardware, Query query = &Drosk::IDrosk::SensorQuery)
    {
        (hardware.*query).AddHandler(
            ZTwoArgDelegate<RefuseSensors, RefuseSensors, Drosk::IDrosk&, Drosk::SensorQueryEventArgs&>(
                this, &RefuseSensors::OnQuery));
    }

private:
    void OnQuery(Drosk::IDrosk&, Drosk::SensorQueryEventArgs& query) { query.answer = false; }
};

}  // namespace TestSupport
