#include "hardware/wired/spectrometer/SpectrometerModel.h"

#include <array>

namespace {

constexpr std::array<SpectrometerModel, 8> KnownSpectrometerModels = {{
    {"USB650", 0x1014, 0x02, 0x87, 0x82, 0, 2048, 0, 0},
    {"USB2000", 0x1002, 0x02, 0x87, 0x82, 0, 2048, 0, 0},
    {"HR4000", 0x1012, 0x01, 0x81, 0x82, 0x86, 3840, 0, 0},
    {"USB2000+", 0x101E, 0x01, 0x81, 0x82, 0x86, 2048, 0, 0},
    {"USB4000", 0x1022, 0x01, 0x81, 0x82, 0x86, 3840, 0, 0},
    {"Corvane", 0x1030, 0x01, 0x81, 0x82, 0, 2048, 0, 0},
    {"Quarvo", 0x0020, 0, 0x82, 0x82, 0, 3694, 380, 950},
    {"Vexilume", 0x8866, 0x03, 0x81, 0x03, 0x81, 2048, 0, 0},
}};

}  // namespace

namespace SpectrometerModels {

const SpectrometerModel* Find(int productId)
{
    for (const SpectrometerModel& model : KnownSpectrometerModels) {
        if (model.productId == productId)
            return &model;
    }
    return nullptr;
}

int ProtocolOf(int productId)
{
    if (productId == OwnProductId)
        return 1;
    return productId == VexilumeProductId ? 3 : 2;
}

bool IsMillisecondModel(int productId)
{
    return productId == Usb650ProductId || productId == Usb2000ProductId;
}

}  // namespace SpectrometerModels
