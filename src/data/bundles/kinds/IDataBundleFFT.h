#pragma once

#include "data/bundles/kinds/IDataBundle2D.h"

class ZDataValue;

namespace ZData {

// The face of an FFT bundle: output 0 holds the frequencies, output 1 the
// magnitudes of the amplitude spectrum of the signal bound as input 1 of its
// private source bundle. Points are read like any two-dimensional bundle's.
class IDataBundleFFT : public virtual IDataBundle2D {
public:
    // Magnitudes published divided by the peak; recomputes.
    virtual void SetNormalization(bool normalize) = 0;
    // N doubles (halves) within the bounds; recomputes when N changed and
    // nothing is being collected.
    virtual void IncreaseFFTSize() = 0;
    virtual void DecreaseFFTSize() = 0;
    virtual unsigned GetFFTIdealSampleRequired() = 0;
    virtual bool GetNormalization() = 0;
    virtual int GetLastBuffPos() = 0;
    // N follows the visible frequency range: 220 bins across it.
    virtual void SetXAxisRange(double minimum, double maximum, const ZDataValue& samplingFrequency, bool force) = 0;
    virtual int GetBuffPosSize() = 0;
    virtual bool IsBuildingUp() = 0;
    virtual unsigned GetFFTCurrentSampleRequired() = 0;
    // 0 -> 1 -> 2 -> 3, any other value -> 0.
    virtual void CycleUpdateMode() = 0;
    // Nothing sets it.
    virtual bool QueryReservedFlag() = 0;
    virtual int GetUpdateMode() = 0;
    // Recomputes, then the window starts building up again.
    virtual void ResetBuffer() = 0;
    // A spectrum of the newest rows before the last row seen.
    virtual void Recompute() = 0;
    // The published point at that frequency (hertz); 2 beyond the spectrum,
    // with both values empty.
    virtual int GetDataAtFrequency(double frequency, ZDataValue& x, ZDataValue& y) = 0;
    virtual void SetFFTMaximumSampleSize(unsigned size) = 0;
    // N becomes the largest power of two not above the request, within the
    // bounds; false (N unchanged) for a request above the maximum.
    virtual bool SetFFTIdealSampleRequired(unsigned request) = 0;
    virtual IDataBundle2D* GetSourceBundle() = 0;
};

}  // namespace ZData
