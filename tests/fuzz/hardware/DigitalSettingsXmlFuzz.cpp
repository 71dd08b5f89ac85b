// The digital elements of saved hardware settings come from a workbook: the
// adapter's Channel indexes and Adapter sizes must not grow it past what it
// holds; an element of Type 15 loads the custom timers and their event
// lists into the digital timing service over an interface of four digital
// channels, whose transitions then reach them; every timer can be hidden,
// shown and deleted, and none is left. Loading then saving must not crash.
//
// Input: the Interface element's text.
#include "core/support/XmlDocumentLoader.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/api/ICustomTimer.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/sensorbus/digital/DigitalPortsInterface.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

namespace {

class OneInterfaceDrosk final : public TestSupport::FakeDrosk {
public:
    explicit OneInterfaceDrosk(Drosk::IInterface* interface) : m_interface(interface) {}
    QVector<Drosk::IInterface*> GetInterfaces() const override { return {m_interface}; }

private:
    Drosk::IInterface* m_interface;
};

void LoadCustomTimers(const QDomElement& element)
{
    DigitalTestSupport::DigitalPortsInterface interface(false);
    OneInterfaceDrosk hardware(&interface);
    QuarvoDigitalInterface service(hardware, nullptr, {[](int id) { return new QuarvoSensor(id); }, {}});
    service.LoadSettings(element);
    double time = 0.0;
    for (QuarvoInterfaceChannel* channel : interface.GetChannelList())
        for (int kind : {1, 2, 3, 1}) {
            service.DispatchTransition({time, 1, channel, kind});
            time += 0.25;
        }
    QDomDocument saved;
    QDomElement written = saved.createElement(QStringLiteral("Interface"));
    saved.appendChild(written);
    service.SaveSettings(written);
    std::vector<Drosk::ICustomTimer*> timers;
    service.GetCustomTimers(timers);
    for (Drosk::ICustomTimer* timer : timers)
        if (!service.RemoveCustomTimer(timer, true) || !service.RestoreCustomTimer(timer) ||
            !service.RemoveCustomTimer(timer, false))
            std::abort();
    timers.clear();
    service.GetCustomTimers(timers);
    if (!timers.empty())
        std::abort();
    service.DispatchTransition({time, 0, interface.GetChannelList().front(), 1});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    QDomDocument document;
    if (!XmlDocumentLoader::Load(document, QByteArray(reinterpret_cast<const char*>(data), int(size)),
                                 QStringLiteral("fuzz")))
        return 0;
    if (document.documentElement().attribute(QStringLiteral("Type")) == QLatin1String("15")) {
        LoadCustomTimers(document.documentElement());
        return 0;
    }
    TestSupport::FakeDrosk hardware;
    QuadrinDigitalInterface adapter(InterfaceEnvironment{&hardware, nullptr});
    adapter.LoadSettings(document.documentElement());
    if (int(adapter.GetChannelList().size()) > QuadrinDigitalInterface::kMaxDigitalChannels)
        std::abort();
    for (const DigitalTimerRecord& record : adapter.GetRecords())
        if (record.LastDigitalChannel() >= QuadrinDigitalInterface::kMaxDigitalChannels)
            std::abort();
    adapter.PrepareSampling();
    QDomDocument saved;
    QDomElement element = saved.createElement(QStringLiteral("Interface"));
    saved.appendChild(element);
    adapter.SaveSettings(element);
    return 0;
}
