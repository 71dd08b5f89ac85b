// The digital elements of saved hardware settings come from a workbook: the
// adapter's Channel indexes and Adapter sizes must not grow it past what it
// holds; an element of Type 15 loads the custom timers and their event
// lists into the digital timing service. Loading then saving must not
// crash.
//
// Input: the Interface element's text.
#include "core/support/XmlDocumentLoader.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"
#include "hardware/wired/sensorbus/digital/QuarvoDigitalInterface.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    QDomDocument document;
    if (!XmlDocumentLoader::Load(document, QByteArray(reinterpret_cast<const char*>(data), int(size)),
                                 QStringLiteral("fuzz")))
        return 0;
    TestSupport::FakeDrosk hardware;
    if (document.documentElement().attribute(QStringLiteral("Type")) == QLatin1String("15")) {
        QuarvoDigitalInterface service(hardware, nullptr, {[](int id) { return new QuarvoSensor(id); }, {}});
        service.LoadSettings(document.documentElement());
        QDomDocument saved;
        QDomElement element = saved.createElement(QStringLiteral("Interface"));
        saved.appendChild(element);
        service.SaveSettings(element);
        return 0;
    }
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
