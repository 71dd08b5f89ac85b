#pragma once

#include <cstdint>

// One spectrometer the program knows, by USB product id. Endpoint 0 means the
// model has none; limits of 0 mean it gives none.
struct SpectrometerModel {
    const char* name;
    int productId;
    std::uint8_t commandOut;
    std::uint8_t responseIn;
    std::uint8_t spectrumIn;
    // Delivers the first 2,048 bytes of a spectrum at high speed.
    std::uint8_t firstSpectrumIn;
    int pixelCount;
    double lowerLimitNm;
    double upperLimitNm;
};

namespace SpectrometerModels {

constexpr int OwnProductId = 0x0020;
constexpr int VexilumeProductId = 0x8866;
constexpr int Usb650ProductId = 0x1014;
constexpr int Usb2000ProductId = 0x1002;
constexpr int Hr4000ProductId = 0x1012;

// Null for a product id that is not in the table.
const SpectrometerModel* Find(int productId);
// 1 vendor requests (the maker's own), 3 framed packets (Vexilume), 2 the
// single-byte commands of every other model.
int ProtocolOf(int productId);
// The two oldest models count their integration time in milliseconds and
// lay out their status and spectra differently.
bool IsMillisecondModel(int productId);

}  // namespace SpectrometerModels
