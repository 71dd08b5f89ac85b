#include "updates/FirmwareDeviceKinds.h"

#include <algorithm>
#include <iterator>

namespace {

struct DeviceKind {
    quint32 id;
    const char* name;
};

constexpr DeviceKind kDeviceKinds[] = {
    {2, "Cablet"},           {3, "Trevaxo"},           {5, "Ampbay"},
    {6, "Qvx Logger"},       {8, "Cablet Junior"},     {9, "VorrelLink"},
    {10, "Function Generator"}, {11, "Tarvex2"},       {12, "Nx630"},
    {13, "VorrelLink Air"},  {14, "Nx460"},            {32, "Spectrometer"},
    {33, "Polarimeter"},     {256, "USB-Serial Adapter"}, {257, "Serial Link"},
    {1024, "Wireless Temperature"}, {1025, "Wireless Voltage"}, {1026, "Wireless Current"},
    {1027, "Wireless Force"},       {1028, "Wireless Motion"},  {1029, "Wireless pH"},
};

}  // namespace

QString FirmwareDeviceKindName(quint32 id)
{
    const auto kind = std::find_if(std::begin(kDeviceKinds), std::end(kDeviceKinds),
                                   [id](const DeviceKind& k) { return k.id == id; });
    if (kind != std::end(kDeviceKinds))
        return QString::fromLatin1(kind->name);
    return QStringLiteral("Interface 0x%1").arg(id, 4, 16, QLatin1Char('0'));
}
