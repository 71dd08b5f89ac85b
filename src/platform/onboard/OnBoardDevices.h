#pragma once

#include "platform/onboard/OnBoardDeviceAdapter.h"
#include "platform/onboard/OnBoardSampleClock.h"

#include <array>
#include <memory>

namespace Platform {

// What the platform offers the on-board interface: an adapter per channel
// (null where the computer has no such sensor) and the sound clock.
struct OnBoardDevices {
    static constexpr int ChannelCount = 5;
    static constexpr int SoundChannel = 1;
    static constexpr int PresenceChannel = 2;

    std::array<std::unique_ptr<OnBoardDeviceAdapter>, ChannelCount> adapters;
    std::unique_ptr<OnBoardSampleClock> soundClock;
};

// The computer's built-in sensors. On Linux these are signal sources, one
// per channel, each number a function of the sample time t in seconds
// (little-endian doubles, in this order):
//   channel 0, 24 bytes: sin(2π·0.5·t), cos(2π·0.5·t), 9.81
//   channel 1, 16 bytes (sound): t, 0.5·sin(2π·440·t)
//   channel 2,  8 bytes: 1000 + 200·sin(2π·0.1·t); its sensor is present
//   channel 3,  8 bytes: 20 + 5·sin(2π·0.2·t)
//   channel 4, 32 bytes: 30·cos(2π·0.05·t), 30·sin(2π·0.05·t), −40, 50
OnBoardDevices CreateOnBoardDevices();

}  // namespace Platform
