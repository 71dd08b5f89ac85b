/*
 * Brings the spectrometry libraries up for each test and takes them down in an order that respects
 * who still refers to whom. Plugging creates a calibrated device, puts it on the bus and polls the
 * hardware manager for it. Waits requested by the spectrometers are recorded and added to a
 * simulated clock, so no real time passes.
 */
#include "app/spectrometry/support/SpectrometryRig.h"

#include "app/spectrometry/support/SpectrometryLibraries.h"
#include "hardware/manager/QuarvoHardware.h"

namespace SpectrometryTestSupport {

void SpectrometryRig::SetUp()
{
    m_page = std::make_unique<AppTestSupport::FakePage>();
    StartSpectrometryLibraries(m_bus, [this](int milliseconds) {
        m_pauses.push_back(milliseconds);
        m_simulatedMs += milliseconds;
    });
}

void SpectrometryRig::TearDown()
{
    // The libraries go first because the hardware manager works over the bus; the devices are
    // destroyed only once unplugged, since the bus was given references to them.
    StopSpectrometryLibraries();
    for (const std::uint64_t key : m_plugged)
        m_bus.Unplug(key);
    m_spectrometers.clear();
    m_page.reset();
}

Drosk::IInterface* SpectrometryRig::PlugSpectrometer(int productId, const std::string& productString)
{
    // Held by pointer so that a device keeps its address when the vector grows with a later plug.
    m_spectrometers.push_back(std::make_unique<SimulatedDevices::SimulatedSpectrometer>(productId));
    m_spectrometers.back()->SetProductString(productString);
    CalibrateSpectrometer(*m_spectrometers.back());
    m_plugged.push_back(m_bus.Plug(*m_spectrometers.back()));
    QuarvoHardware* hardware = QuarvoHardware::Instance();
    hardware->PollForConnections();
    const QVector<Drosk::IInterface*> interfaces = hardware->GetInterfaces();
    return interfaces.isEmpty() ? nullptr : interfaces.back();
}

std::vector<AppTestSupport::DecodedEvent> SpectrometryRig::Events(const std::string& name) const
{
    std::vector<AppTestSupport::DecodedEvent> events;
    for (const std::string& script : m_page->Scripts()) {
        // Scripts that do not decode as an event are passed over.
        std::optional<AppTestSupport::DecodedEvent> event = AppTestSupport::DecodeEventScript(script);
        if (event && event->name == name)
            events.push_back(std::move(*event));
    }
    return events;
}

}  // namespace SpectrometryTestSupport
