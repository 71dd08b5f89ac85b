#include "app/shell/window/ProgramStart.h"

#include "app/engine/shim/WiredInterfaceRegistration.h"
#include "app/shell/HeadlessHost.h"
#include "app/shell/window/App.h"

#include <cstring>

int RunKelvaneProgram(int argc, char** argv, Platform::UsbBus* cableBus)
{
    UseCableBusInPlaceOfMachines(cableBus);
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--stdio") == 0)
            return RunHeadlessHost(argc, argv);
    }
    return RunWindowedApp(argc, argv);
}
