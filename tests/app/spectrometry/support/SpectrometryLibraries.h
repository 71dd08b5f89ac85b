#pragma once

#include "core/files/ApplicationFolders.h"
#include "core/text/EngineStartTexts.h"
#include "core/text/ZLocaleSettings.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/wired/WiredInterfaces.h"
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "platform/usb/UsbBus.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"
#include "support/ShippedResources.h"

#include <QtCore/QDir>

#include <memory>

namespace SpectrometryTestSupport {

// The libraries the spectrometry module works on, made on the calling thread
// as the engine's start makes them: the program's own datasheets and texts,
// the repository with its parameter manager, the name factory, the hardware
// manager with the wired interfaces over the given USB bus, and the
// experiment control with its active settings set 1. A pause given makes the
// spectrometers wait through it instead of sleeping before their dark and
// reference readings.
inline void StartSpectrometryLibraries(Platform::UsbBus& bus, const OOInterface::Pause& pause = {})
{
    const QString resources = TestSupport::ShippedResourcesFolder();
    SetCommonResourcePath(resources);
    SetResourcePath(QDir(resources));
    ZLocaleSettings& locale = ZLocaleSettings::Instance();
    locale.ResetFromSystem();
    locale.SetUseLocalizedNames(true);
    locale.SetLanguage(QStringLiteral("enu"), 9, 1);
    ApplyEngineStartTexts(QStringLiteral("en-US"));
    ZDatasheetDatabase& datasheets = ZDatasheetDatabase::Instance();
    datasheets.SetLocaleCode(QStringLiteral("enu"));
    datasheets.Load();
    ZDataRepository::Create();
    Namespaces::ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());
    UsbDriverMgrList::InstalledCablePlatform() = {&bus, nullptr, {}};
    RegisterWiredInterfaces([](int type, const WiredInterfaceMaker& maker) {
        QuarvoHardware::RegisterInterfaceMaker(type, type, [maker](int madeType, int) {
            return maker(madeType, {QuarvoHardware::Instance(), &ZDatasheetDatabase::Instance()}).release();
        });
    });
    // The manager takes the last maker registered for a type.
    if (pause) {
        for (const int type : {12, 20, 27})
            QuarvoHardware::RegisterInterfaceMaker(type, type, [pause](int madeType, int) {
                return new OOInterface(madeType, {QuarvoHardware::Instance(), &ZDatasheetDatabase::Instance()},
                                       pause);
            });
    }
    QuarvoHardware::CreateInstance(true);
    QuarvoHardware::Instance()->SetDatasheetDatabase(&datasheets);
    ZExperimentControl* control = ZExperimentControl::Instance();
    control->Initialize();
    control->AddExperimentSettings(1, false);
    control->SetActiveExperimentSettings(1);
}

// Takes them down again, the bus left to the caller.
inline void StopSpectrometryLibraries()
{
    ZExperimentControl::DeleteInstance();
    QuarvoHardware::DestroyInstance();
    QuarvoHardware::ClearInterfaceMakers();
    UsbDriverMgrList::InstalledCablePlatform() = {};
    ZDataRepository::Destroy();
}

// The calibration every simulated spectrometer of the tests carries, the
// simulated program's: the coefficients of wavelength = c0 + c1 x pixel.
inline constexpr double kFirstPixelNm = 400.0;
inline constexpr double kNmPerPixel = 0.25;

inline void CalibrateSpectrometer(SimulatedDevices::SimulatedSpectrometer& device)
{
    SimulatedDevices::SpectrometerCalibrations::CalibrateLinearly(device, kFirstPixelNm, kNmPerPixel);
}

}  // namespace SpectrometryTestSupport
