#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <array>
#include <cstdint>

// What a spectrometer says in its status bytes. Only the high-speed flag is
// kept by the protocol object; the rest is read for completeness of the
// layout.
struct SpectrometerStatus {
    int pixelCount = 0;
    int integrationTimeUs = 0;
    bool lampEnabled = false;
    int triggerMode = 0;
    int acquisitionStatus = 0;
    bool requestPending = false;
    int packetsPerSpectrum = 0;
    int packetCount = 0;
    bool highSpeed = false;
};

// The byte formats of the three spectrometer protocols, free of any
// transfer, so the protocol object, the simulated devices and the fuzz
// target share one reading of them. Every decoder checks its lengths against
// the bytes given.
namespace SpectrometerWire {

constexpr int StatusSize = 16;
constexpr int FrameOverhead = 8;
constexpr int FrameBufferSize = 4352;
constexpr std::uint8_t FrameStart = 0xAA;
constexpr std::uint8_t FrameEnd = 0x7E;

// The 16 status bytes in the layout of the product id's model.
SpectrometerStatus ParseStatus(int productId, const std::uint8_t* bytes);

// A protocol-3 frame around n payload bytes into out (room for n + 8
// bytes); its length. The payload may be null when n is 0.
int BuildFrame(std::uint8_t packetType, const std::uint8_t* payload, int n, std::uint8_t* out);
QByteArray BuildFrame(std::uint8_t packetType, const QByteArray& payload);
// The payload of a received frame: its bytes behind the header, the frame
// length less 8 (type, CRC and end byte are not examined); empty for fewer
// than 8 bytes.
QByteArray FramePayload(const std::uint8_t* frame, int length);

// The protocol-3 integration time: clamped to 4,000 .. 1,000,000 µs.
std::array<std::uint8_t, 5> IntegrationTimePayload(int microseconds);
// The inverse of the payload, for the simulated device.
int IntegrationTimeFromPayload(const std::uint8_t* payload);

// ASCII up to the first zero byte, at most length bytes.
QString AsciiText(const std::uint8_t* bytes, int length);
// The text between "SN:" and the next "\r"; empty without either.
QString SerialNumberFromText(const QByteArray& answer);

// Turns the raw spectrum bytes of the product id's model into byteCount / 2
// values in percent of the detector's range; false below 2 bytes.
bool ScaleSpectrum(int productId, const std::uint8_t* bytes, int byteCount, QVector<double>& values);
// The raw word a scaled value came from, for the simulated devices:
// the inverse of ScaleSpectrum for one pixel.
std::uint16_t RawWordForPercent(int productId, double percent);

}  // namespace SpectrometerWire
