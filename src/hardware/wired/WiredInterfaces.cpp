/*
 * Binds each wired type code to a maker that builds the matching interface when it is called;
 * registration itself builds none. Where one class serves several codes, the maker passes on the
 * code it is called with, so a single lambda covers them. The makers are locals or temporaries
 * here, so registerMaker must copy what it keeps.
 */
#include "hardware/wired/WiredInterfaces.h"

#include "hardware/wired/funcgen/DFGInterface.h"
#include "hardware/wired/sensorbus/QuadrinInterface.h"
#include "hardware/wired/sensorbus/logger/QvxInterface.h"
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/universal/Nx630Interface.h"
#include "hardware/wired/usb/UsbDriverMgr.h"

void RegisterWiredInterfaces(const RegisterWiredInterfaceMaker& registerMaker)
{
    const WiredInterfaceMaker sensorBus = [](int type, InterfaceEnvironment environment) {
        auto interface = std::make_unique<QuadrinInterface>(type, environment);
        // The installed platform is looked up when the image is asked for, not at registration, so
        // one installed later still counts. Without a linkImage function the image is an empty
        // array.
        interface->SetLinkImageSource([] {
            const auto& linkImage = UsbDriverMgrList::InstalledCablePlatform().linkImage;
            return linkImage ? linkImage() : QByteArray();
        });
        return interface;
    };
    for (const int type : {3, 4, 5, 7, 8, 16, 17, 21, 25, 26, 28})
        registerMaker(type, sensorBus);
    registerMaker(QvxInterface::InterfaceType, [](int, InterfaceEnvironment environment) {
        return std::make_unique<QvxInterface>(environment);
    });

    registerMaker(DFGInterface::InterfaceType, [](int, InterfaceEnvironment environment) {
        return std::make_unique<DFGInterface>(environment);
    });
    for (const int type : {12, 20, 27})
        registerMaker(type, [](int spectrometerType, InterfaceEnvironment environment) {
            return std::make_unique<OOInterface>(spectrometerType, environment);
        });
    for (const int type : {Nx630Interface::LargerType, Nx630Interface::SmallerType})
        registerMaker(type, [](int universalType, InterfaceEnvironment environment) {
            return std::make_unique<Nx630Interface>(universalType, environment);
        });
}
