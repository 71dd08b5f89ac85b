// A workbook's hardware settings: any element is loaded into a manager
// whose interfaces are scripted stand-ins, saved, and loaded into a second
// manager, which must end with the same interfaces; neither may be left
// loading.
//
// Input: the hardware settings element with its Interface, Sensor and
// DroskSettings children.
#include "hardware/manager/ManagedInterface.h"
#include "hardware/manager/QuarvoHardware.h"

#include "core/support/XmlDocumentLoader.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

namespace {

QVector<int> RegisteredInterfaceTypes(const QuarvoHardware& hardware)
{
    QVector<int> types;
    for (Drosk::IInterface* interface : hardware.GetInterfaces())
        types.append(dynamic_cast<QuarvoInterface*>(interface)->GetType());
    return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument input;
    const QDomElement settings = FuzzSupport::XmlInput(data, size, input);
    if (settings.isNull())
        return 0;

    QuarvoHardware first;
    HardwareTestSupport::ManagedInterfaceMaker maker(&first);
    first.LoadSettings(settings);
    QDomDocument saved;
    QDomElement element = saved.createElement(QStringLiteral("Hardware"));
    saved.appendChild(element);
    first.SaveSettings(element);

    QDomDocument reread;
    if (!XmlDocumentLoader::Load(reread, saved.toString(), QStringLiteral("saved hardware settings")))
        std::abort();
    QuarvoHardware second;
    second.LoadSettings(reread.documentElement());
    if (first.IsLoading() || second.IsLoading())
        std::abort();
    if (RegisteredInterfaceTypes(second) != RegisteredInterfaceTypes(first))
        std::abort();
    if (second.GetVirtualWirelessSensorIndex() < 1 || second.GetVirtualWirelessSensorIndex() > 999)
        std::abort();
    return 0;
}
