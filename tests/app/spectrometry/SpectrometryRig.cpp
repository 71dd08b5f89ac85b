/*
 * Builds the surroundings a spectrometer controller needs and takes them down again: a fake page,
 * locale and texts, the data repository, the hardware manager over a simulated USB bus, and an
 * active experiment. Much of this lives in process-wide singletons, so set-up and tear-down must
 * stay paired and in order. A plugged device travels from the bus through a poll into the
 * manager's interface list. What the controllers tell the page is read back by decoding the
 * scripts the page received.
 */
#include "app/spectrometry/SpectrometryRig.h"

#include "core/files/ApplicationFolders.h"
#include "core/text/EngineStartTexts.h"
#include "core/text/ZLocaleSettings.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/wired/WiredInterfaces.h"
#include "hardware/wired/usb/UsbDriverMgr.h"
#include "support/ShippedResources.h"

namespace SpectrometryTestSupport {

namespace {

// The calibration every simulated spectrometer of the rig carries: 400 nm
// and 0.25 nm a pixel.
void CalibrateSpectrometer(SimulatedDevices::SimulatedSpectrometer& device)
{
    // Wavelength is 400 + 0.25 x pixel, so pixel 100 lies at 425 nm. The same two numbers go into
    // the block, the text and strings 1 and 2, so every source a reader may use agrees.
    const std::vector<double> coefficients{400.0, 0.25};
    device.SetCalibrationBlock(SimulatedDevices::SpectrometerCalibrations::MakerBlock(coefficients));
    device.SetInfoString(0, SimulatedDevices::SpectrometerCalibrations::VexilumeText(coefficients));
    device.SetInfoString(1, "400");
    device.SetInfoString(2, "0.25");
    device.SetInfoString(3, "0");
    device.SetInfoString(4, "0");
}

}  // namespace

void SpectrometryRig::SetUp()
{
    m_page = std::make_unique<AppTestSupport::FakePage>();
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
    // The bus is put in place before the hardware manager is created, so the manager finds the
    // simulated cable platform and not a real one.
    UsbDriverMgrList::InstalledCablePlatform() = {&m_bus, nullptr, {}};
    RegisterWiredInterfaces([](int type, const WiredInterfaceMaker& maker) {
        // The instances are looked up when an interface is made, not here, because the hardware
        // manager does not exist yet at registration. The release passes ownership on as a raw
        // pointer.
        QuarvoHardware::RegisterInterfaceMaker(type, type, [maker](int madeType, int) {
            return maker(madeType, {QuarvoHardware::Instance(), &ZDatasheetDatabase::Instance()}).release();
        });
    });
    QuarvoHardware::CreateInstance(true);
    QuarvoHardware::Instance()->SetDatasheetDatabase(&datasheets);
    ZExperimentControl* control = ZExperimentControl::Instance();
    control->Initialize();
    control->AddExperimentSettings(1, false);
    control->SetActiveExperimentSettings(1);
}

void SpectrometryRig::TearDown()
{
    // The experiment control goes first and the hardware manager next, the reverse of their
    // creation. The makers and the platform are cleared only when no manager is left to use them.
    ZExperimentControl::DeleteInstance();
    QuarvoHardware::DestroyInstance();
    QuarvoHardware::ClearInterfaceMakers();
    UsbDriverMgrList::InstalledCablePlatform() = {};
    // The bus was given references to the simulated devices, so they are unplugged before the
    // vector that owns them is cleared.
    for (const std::uint64_t key : m_plugged)
        m_bus.Unplug(key);
    m_spectrometers.clear();
    ZDataRepository::Destroy();
    m_page.reset();
}

Drosk::IInterface* SpectrometryRig::PlugSpectrometer(int productId)
{
    // Held by pointer, so a device keeps its address when the vector grows; the bus refers to it
    // for as long as it is plugged in.
    m_spectrometers.push_back(std::make_unique<SimulatedDevices::SimulatedSpectrometer>(productId));
    CalibrateSpectrometer(*m_spectrometers.back());
    m_plugged.push_back(m_bus.Plug(*m_spectrometers.back()));
    QuarvoHardware* hardware = QuarvoHardware::Instance();
    // The poll makes the manager notice the new device. The calibration was set before plugging,
    // so it is already there when the device is opened.
    hardware->PollForConnections();
    const QVector<Drosk::IInterface*> interfaces = hardware->GetInterfaces();
    // Takes the last interface in the list as the new one; null means that the list is empty.
    return interfaces.isEmpty() ? nullptr : interfaces.back();
}

std::vector<AppTestSupport::DecodedEvent> SpectrometryRig::Events(const std::string& name) const
{
    std::vector<AppTestSupport::DecodedEvent> events;
    for (const std::string& script : m_page->Scripts()) {
        // Scripts that do not decode as an event are skipped. The others keep the order in which
        // the page received them.
        std::optional<AppTestSupport::DecodedEvent> event = AppTestSupport::DecodeEventScript(script);
        if (event && event->name == name)
            events.push_back(std::move(*event));
    }
    return events;
}

}  // namespace SpectrometryTestSupport
