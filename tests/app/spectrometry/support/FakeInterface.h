/*
 * Stands in for an instrument where a test needs a type code, a settings face that may be absent,
 * and a count of calibration clears. The interface holds its settings object by value and hands
 * out either its address or null, as fixed at construction. Setters report success and keep
 * nothing, so getters go on answering zero or false. The one call that leaves a trace is the
 * clearing of the calibration, which a test reads back from the public counter.
 */
#pragma once

#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/api/NullInterface.h"

namespace SpectrometryTestSupport {

// A spectrometer's settings face that only counts how often its stored dark
// and reference spectra were discarded.
class CountingSpectrometerSettings final : public Drosk::ISpectrometerSettings {
public:
    // True here means accepted, not stored: after SetIntegrationTime(500), GetIntegrationTime()
    // still returns 0.
    bool SetWavelengthOffset(double) override { return true; }
    bool SetIntegrationTime(int) override { return true; }
    bool SetScansToAverage(int) override { return true; }
    bool SetBoxcarWidth(int) override { return true; }
    bool SetWavelength(double) override { return true; }
    bool SetSmoothing(int) override { return true; }
    bool SetBandwidth(double) override { return true; }
    bool SetOutput(int, bool) override { return true; }
    bool SetIndexedControl(int, int) override { return true; }
    bool SetLampTemperature(double) override { return true; }
    bool SetAuxiliaryFlag(int) override { return true; }
    bool SetControl32(int) override { return true; }
    bool SetControl33(int) override { return true; }
    double GetWavelengthOffset() const override { return 0.0; }
    int GetIntegrationTime() const override { return 0; }
    int GetScansToAverage() const override { return 0; }
    int GetBoxcarWidth() const override { return 0; }
    double GetWavelength() const override { return 0.0; }
    int GetSmoothing() const override { return 0; }
    double GetBandwidth() const override { return 0.0; }
    bool GetOutput(int) const override { return false; }
    double GetLampTemperature() const override { return 0.0; }
    bool GetAuxiliaryFlag() const override { return false; }
    int GetControl32() const override { return 0; }
    int GetControl33() const override { return 0; }
    bool TakeReference() override { return true; }
    bool TakeDark() override { return true; }
    bool HasReference() const override { return false; }
    bool HasDark() const override { return false; }
    bool ClearCalibration() override
    {
        // Counts calls, not spectra: two clears in a row give 2, although HasDark() and
        // HasReference() answer false throughout.
        ++clears;
        return true;
    }
    bool AutoSetIntegrationTime() override { return true; }

    int clears = 0;
};

// An interface of a chosen type code, with or without a settings face.
class FakeInterface final : public TestSupport::NullInterface {
public:
    FakeInterface(int type, bool withSettings) : m_type(type), m_withSettings(withSettings) {}

    int GetType() const override { return m_type; }
    Drosk::ISpectrometerSettings* GetSpectrometerSettings() override
    {
        // The pointer leads into this object, so it is valid only while the interface lives and
        // must not be deleted by the caller.
        return m_withSettings ? &settings : nullptr;
    }

    CountingSpectrometerSettings settings;

private:
    int m_type;
    bool m_withSettings;
};

}  // namespace SpectrometryTestSupport
