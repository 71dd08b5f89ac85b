#pragma once

#include <cstdint>

// The sensor bus's vendor request codes.
namespace QuadrinRequest {

constexpr std::uint8_t kSensorId = 0x01;
constexpr std::uint8_t kChannelData = 0x21;
constexpr std::uint8_t kConfigureSampling = 0x81;
constexpr std::uint8_t kStartStream = 0x82;
constexpr std::uint8_t kStopStream = 0x83;
constexpr std::uint8_t kLoggedFileCounts = 0x85;
constexpr std::uint8_t kLoggedFileSize = 0x86;
constexpr std::uint8_t kLoggedFilePosition = 0x87;
constexpr std::uint8_t kLoggedFile = 0x88;
constexpr std::uint8_t kLoggerMode = 0x8A;
constexpr std::uint8_t kFile = 0x90;
constexpr std::uint8_t kMemory = 0xA0;
constexpr std::uint8_t kTransferDone = 0xA1;
constexpr std::uint8_t kHardwareGeneration = 0xA2;
constexpr std::uint8_t kMemorySelect = 0xA3;
constexpr std::uint8_t kSensorMemory = 0xC3;
constexpr std::uint8_t kSensor = 0xC6;
constexpr std::uint8_t kPresence = 0xEC;
constexpr std::uint8_t kTunnelEndpoints = 0xF0;
constexpr std::uint8_t kChannelStatus = 0xF1;
constexpr std::uint8_t kDeviceInfo = 0xF2;
constexpr std::uint8_t kJtagControl = 0xF4;
constexpr std::uint8_t kJtagShift = 0xF5;
constexpr std::uint8_t kJtagCapture = 0xF6;
constexpr std::uint8_t kCommand = 0xFB;

// Request 0xF2 answers up to this many bytes.
constexpr int kDeviceInfoBytes = 63;

}  // namespace QuadrinRequest

// The operations of request 0x90 (its value) on the logger's file system.
namespace QuadrinFileOperation {

constexpr std::uint16_t kOpen = 1;
constexpr std::uint16_t kClose = 2;
constexpr std::uint16_t kRead = 4;
constexpr std::uint16_t kWrite = 5;
constexpr std::uint16_t kInfo = 9;
constexpr std::uint16_t kNextEntry = 10;
constexpr std::uint16_t kOpenedHandle = 14;
constexpr std::uint16_t kDelete = 15;
constexpr std::uint16_t kInfoAlternative1 = 18;
constexpr std::uint16_t kInfoAlternative2 = 19;

}  // namespace QuadrinFileOperation
