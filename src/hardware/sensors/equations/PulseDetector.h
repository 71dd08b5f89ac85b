#pragma once

#include <vector>

// One oscillometric blood-pressure analysis of a cuff-pressure trace taken
// every 0.01 s. The baseline is the N-point mean of the pressure, the
// oscillation the sample at the middle of that window less the mean, and its
// M-point mean the smoothed oscillation. Once the cuff deflates (the
// baseline below its value 50 samples earlier on 200 samples in a row),
// pulses are tracked between zero crossings of the smoothed oscillation;
// once the baseline is at most 70 the pressures are read off the peaks, on
// samples that are a multiple of 100, until both systolic and diastolic are
// found.
//
// Of the histories only the baseline is kept whole (the pressures are read
// from it at the peaks' times); the others are counted, and the smoothed
// oscillation's last two values kept, which is all that is read of them.
class PulseDetector {
public:
    struct Peak {
        double time = 0.0;
        double amplitude = 0.0;
    };

    // Lengths N and M; the delay is (N + M) x 0.005 s. Empties everything.
    void Setup(int firstWindow, int secondWindow);
    void AddSample(double pressure);

    double GetDelay() const { return m_delay; }
    double GetCurrentTime() const { return m_currentTime; }
    bool HasSmoothedOscillation() const { return m_smoothedCount > 0; }
    double GetNewestSmoothedOscillation() const { return m_newestSmoothed; }
    bool IsDeflating() const { return m_deflating; }
    const std::vector<Peak>& GetPeaks() const { return m_peaks; }
    const std::vector<double>& GetBaseline() const { return m_baseline; }

    double GetMeanArterialPressure() const { return m_meanArterialPressure; }
    double GetMeanArterialTime() const { return m_meanArterialTime; }
    double GetSystolic() const { return m_systolic; }
    double GetSystolicTime() const { return m_systolicTime; }
    double GetDiastolic() const { return m_diastolic; }
    double GetDiastolicTime() const { return m_diastolicTime; }
    // The newest rate, until a reader consumes it.
    double GetPulseRate() const { return m_pulseRate; }
    void ConsumePulseRate() { m_pulseRate = 0.0; }

    // Bytes held by the histories and windows.
    std::size_t HeldBytes() const;

private:
    void TrackPulse(long long k);
    void TryPressures(long long k);
    // The baseline at a peak's time; false outside the history.
    bool PressureAt(double time, double& pressure) const;

    int m_firstWindow = 1;
    int m_secondWindow = 1;
    std::vector<double> m_firstRing;
    std::vector<double> m_secondRing;
    long long m_rawCount = 0;
    long long m_oscillationCount = 0;
    long long m_smoothedCount = 0;
    double m_newestSmoothed = 0.0;
    double m_previousSmoothed = 0.0;
    std::vector<double> m_baseline;
    std::vector<Peak> m_peaks;
    double m_currentTime = 0.0;
    double m_delay = 0.0;
    double m_candidateAmplitude = 0.0;
    double m_candidateTime = 0.0;
    bool m_inPulse = false;
    bool m_deflating = false;
    double m_fallingCount = 0.0;
    double m_meanArterialPressure = 0.0;
    double m_meanArterialTime = 0.0;
    double m_systolic = 0.0;
    double m_systolicTime = 0.0;
    double m_diastolic = 0.0;
    double m_diastolicTime = 0.0;
    double m_pulseRate = 0.0;
};
