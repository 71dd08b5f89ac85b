#pragma once

namespace Drosk {
class IDrosk;
}  // namespace Drosk

class IHardwareColumns;
class ISummaryHardware;

// The hardware manager, installed by the manager while it lives, so that a
// repository made after it binds to it; whichever of the two is made second
// connects them.
struct RepositoryHardwareLink {
    Drosk::IDrosk* hardware = nullptr;
    ISummaryHardware* summary = nullptr;
    IHardwareColumns* columns = nullptr;

    static RepositoryHardwareLink& Installed()
    {
        static RepositoryHardwareLink link;
        return link;
    }
};
