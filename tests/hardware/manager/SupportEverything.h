#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"

namespace HardwareTestSupport {

// Answers every interface support query with true (the computer's own
// interface, type 23, is unsupported by default).
class SupportEverything final : public ZEventHandlerHost {
public:
    explicit SupportEverything(Drosk::IDrosk& hardware)
    {
        hardware.InterfaceSupportQuery.AddHandler(
            ZTwoArgDelegate<SupportEverything, SupportEverything, Drosk::IDrosk&, Drosk::InterfaceSupportQueryEventArgs&>(
                this, &SupportEverything::OnQuery));
    }

private:
    void OnQuery(Drosk::IDrosk&, Drosk::InterfaceSupportQueryEventArgs& query) { query.supported = true; }
};

}  // namespace HardwareTestSupport
