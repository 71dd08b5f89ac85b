#include "platform/onboard/OnBoardDevices.h"

#include "platform/onboard/SignalSourceAdapter.h"

#include <cmath>

namespace Platform {

namespace {

constexpr double TwoPi = 6.283185307179586;

void MotionSignal(double t, double* values)
{
    values[0] = std::sin(TwoPi * 0.5 * t);
    values[1] = std::cos(TwoPi * 0.5 * t);
    values[2] = 9.81;
}

void SoundSignal(double t, double* values)
{
    values[0] = t;
    values[1] = 0.5 * std::sin(TwoPi * 440.0 * t);
}

void LightSignal(double t, double* values)
{
    values[0] = 1000.0 + 200.0 * std::sin(TwoPi * 0.1 * t);
}

void TemperatureSignal(double t, double* values)
{
    values[0] = 20.0 + 5.0 * std::sin(TwoPi * 0.2 * t);
}

void FieldSignal(double t, double* values)
{
    values[0] = 30.0 * std::cos(TwoPi * 0.05 * t);
    values[1] = 30.0 * std::sin(TwoPi * 0.05 * t);
    values[2] = -40.0;
    values[3] = 50.0;
}

}  // namespace

OnBoardDevices CreateOnBoardDevices()
{
    OnBoardDevices devices;
    devices.adapters[0] = std::make_unique<SignalSourceAdapter>(3, MotionSignal);
    devices.adapters[1] = std::make_unique<SoundSignalSource>(2, SoundSignal);
    devices.adapters[2] = std::make_unique<SignalSourceAdapter>(1, LightSignal);
    devices.adapters[3] = std::make_unique<SignalSourceAdapter>(1, TemperatureSignal);
    devices.adapters[4] = std::make_unique<SignalSourceAdapter>(4, FieldSignal);
    devices.soundClock = std::make_unique<OnBoardSampleClock>();
    return devices;
}

}  // namespace Platform
