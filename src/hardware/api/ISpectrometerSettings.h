#pragma once

namespace Drosk {

// The settings of a spectrometer interface that the spectrometry module
// reads and changes, and its dark and reference spectra. Every operation
// answers true unless stated.
class ISpectrometerSettings {
public:
    virtual ~ISpectrometerSettings() = default;

    virtual bool SetWavelengthOffset(double nanometres) = 0;
    // Sent to the device before the next scan.
    virtual bool SetIntegrationTime(int microseconds) = 0;
    // Clamped to 1 .. 25.
    virtual bool SetScansToAverage(int count) = 0;
    virtual bool SetBoxcarWidth(int halfWidth) = 0;
    // False when the wavelength lies outside the valid pixels.
    virtual bool SetWavelength(double nanometres) = 0;
    // 0 or less switches smoothing off; false below 5 points.
    virtual bool SetSmoothing(int points) = 0;
    virtual bool SetBandwidth(double nanometres) = 0;
    virtual bool SetOutput(int index, bool on) = 0;
    virtual bool SetIndexedControl(int index, int value) = 0;
    virtual bool SetLampTemperature(double kelvin) = 0;
    virtual bool SetAuxiliaryFlag(int flag) = 0;
    virtual bool SetControl32(int value) = 0;
    virtual bool SetControl33(int value) = 0;
    virtual double GetWavelengthOffset() const = 0;
    virtual int GetIntegrationTime() const = 0;
    virtual int GetScansToAverage() const = 0;
    virtual int GetBoxcarWidth() const = 0;
    virtual double GetWavelength() const = 0;
    virtual int GetSmoothing() const = 0;
    virtual double GetBandwidth() const = 0;
    // False for an index outside 0 .. 7.
    virtual bool GetOutput(int index) const = 0;
    virtual double GetLampTemperature() const = 0;
    virtual bool GetAuxiliaryFlag() const = 0;
    virtual int GetControl32() const = 0;
    virtual int GetControl33() const = 0;
    virtual bool TakeReference() = 0;
    virtual bool TakeDark() = 0;
    virtual bool HasReference() const = 0;
    virtual bool HasDark() const = 0;
    virtual bool ClearCalibration() = 0;
    // May throw ProgressCancelException when its progress task is cancelled.
    virtual bool AutoSetIntegrationTime() = 0;
};

}  // namespace Drosk
