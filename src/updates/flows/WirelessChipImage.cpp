#include "updates/flows/WirelessChipImage.h"

#include <cstring>

namespace {

constexpr int kWirelessChipPage = 4096;
constexpr int kWirelessChipConfigPage = kWirelessChipImageBytes - kWirelessChipPage;

}  // namespace

bool TrimWirelessChipImage(QByteArray& image)
{
    if (image.size() != kWirelessChipImageBytes)
        return false;
    int last = kWirelessChipConfigPage - 1;
    while (last >= 0 && quint8(image[last]) == 0xFF)
        --last;
    const int page = last < 0 ? 0 : (last / kWirelessChipPage + 1) * kWirelessChipPage;
    if (page != kWirelessChipConfigPage)
        std::memmove(image.data() + page, image.constData() + kWirelessChipConfigPage, kWirelessChipPage);
    image.truncate(page + kWirelessChipPage);
    return true;
}
