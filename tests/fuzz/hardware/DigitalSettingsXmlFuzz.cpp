// The digital adapter's element of saved hardware settings comes from a
// workbook: its Channel indexes and Adapter sizes must not grow the adapter
// past what it holds, and loading then saving must not crash.
//
// Input: the Interface element's text.
#include "core/support/XmlDocumentLoader.h"
#include "hardware/api/FakeDrosk.h"
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"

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
