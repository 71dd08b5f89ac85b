#pragma once

#include "core/numerics/SavitzkyGolaySmoother.h"
#include "hardware/api/ISpectrometerSettings.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/wired/spectrometer/OOSpectrometer.h"
#include "hardware/wired/spectrometer/SpectrumProcessing.h"

#include "core/threads/ZJoinableThread.h"

#include <QtCore/QVector>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class OOInterface;

// The acquisition thread of a spectrometer interface: one spectrum per
// sample period while the interface samples.
class OODataThread final : public ZJoinableThread {
public:
    explicit OODataThread(OOInterface& owner) : m_owner(owner) {}

protected:
    void Work() override;

private:
    OOInterface& m_owner;
};

// The interface of a USB spectrometer (type 12 the bulk-command models, 20
// the maker's own, 27 the Vexilume): one channel "Spectrometer" carrying the
// spectrometer sensor (datasheet id 3001), the device's wavelength
// calibration, the settings the spectrometry module changes, the dark and
// reference spectra (kept beside the workbook in a calibration cache file)
// and an acquisition thread that turns raw spectra into the intensity,
// dark-corrected, absorbance, transmittance and relative-irradiance spectra
// and values at the selected wavelength.
//
// Threads: the data-engine thread calls the interface and settings
// operations, the manager's idle thread polls, the acquisition thread scans.
// Settings the thread reads are atomic; spectra, calibration and the
// smoother are touched only under the device mutex; finished spectra and
// the single-wavelength queues pass to the poll under the data mutex by
// swapping buffers.
class OOInterface final : public QuarvoInterface, public Drosk::ISpectrometerSettings {
public:
    static constexpr int SpectrometerSensorId = 3001;
    static constexpr int MeasurementCount = 10;
    static constexpr int OutputCount = 8;

    // Blocks the calling thread for that many milliseconds; the default
    // sleeps, tests pass one that moves their simulated clock.
    using Pause = std::function<void(int milliseconds)>;

    explicit OOInterface(int type, InterfaceEnvironment environment = {}, Pause pause = {});
    ~OOInterface() override;

    // ---- Drosk::IInterface ----
    bool IsConnected() const override { return m_spectrometer.IsAttached(); }
    // Kept while a sensor's data are still wanted, as on the sensor bus.
    bool IsInUse() const override { return HoldsWantedSensors(); }
    void PollForConnections() override;
    UsbDriver* GetUsbDriver() const override { return m_spectrometer.GetDriver(); }
    QString GetHardwareSerialNumber() const override;
    Drosk::ISpectrometerSettings* GetSpectrometerSettings() override { return this; }

    // ---- Sampling ----
    bool PrepareSampling() override;
    bool StartSampling(quint32 startCode) override;
    bool StopSampling() override;
    void PollForData() override;

    // ---- Settings element ----
    bool LoadSettings(const QDomElement& element) override;
    bool SaveSettings(QDomElement& element) override;

    // ---- Transport ----
    bool AttachUsbDriver(UsbDriver* driver) override;

    bool IsAcquiring() const { return m_acquiring.load(); }
    // Stores the time and sends it to the device at once; true.
    bool ApplyIntegrationTime(int microseconds);

    // ---- Drosk::ISpectrometerSettings ----
    bool SetWavelengthOffset(double nanometres) override;
    bool SetIntegrationTime(int microseconds) override;
    bool SetScansToAverage(int count) override;
    bool SetBoxcarWidth(int halfWidth) override;
    bool SetWavelength(double nanometres) override;
    bool SetSmoothing(int points) override;
    bool SetBandwidth(double nanometres) override;
    bool SetOutput(int index, bool on) override;
    bool SetIndexedControl(int index, int value) override;
    bool SetLampTemperature(double kelvin) override;
    bool SetAuxiliaryFlag(int flag) override;
    bool SetControl32(int value) override;
    bool SetControl33(int value) override;
    double GetWavelengthOffset() const override { return m_wavelengthOffset.load(); }
    int GetIntegrationTime() const override { return m_integrationTime.load(); }
    int GetScansToAverage() const override;
    int GetBoxcarWidth() const override { return m_boxcarHalfWidth.load(); }
    double GetWavelength() const override { return m_selectedWavelength; }
    int GetSmoothing() const override { return m_smoothingPoints.load(); }
    double GetBandwidth() const override { return m_bandwidth; }
    bool GetOutput(int index) const override;
    double GetLampTemperature() const override { return m_lampTemperature; }
    bool GetAuxiliaryFlag() const override { return m_auxiliaryFlag; }
    int GetControl32() const override { return m_control32; }
    int GetControl33() const override { return m_control33; }
    bool TakeReference() override;
    bool TakeDark() override;
    bool HasReference() const override;
    bool HasDark() const override;
    bool ClearCalibration() override;
    bool AutoSetIntegrationTime() override;

    // ---- Read by tests and the spectrometry module ----
    int GetSelectedPixel() const { return m_selectedPixel.load(); }
    int GetBandwidthHalfWidth() const { return m_bandwidthHalfWidth.load(); }
    void GetValidPixelRange(int& first, int& last) const;
    QVector<double> GetWavelengths() const;
    QVector<double> GetBlackbodyCurve() const;
    QVector<double> GetDarkSpectrum() const;
    QVector<double> GetReferenceSpectrum() const;
    QString GetCacheFileName() const { return m_cacheFileName; }
    OOSpectrometer& Spectrometer() { return m_spectrometer; }

private:
    friend class OODataThread;

    // The five spectra of one scan, and the five single-wavelength queues
    // of (time, value) pairs, in measurement order: intensity,
    // dark-corrected, absorbance, transmittance, relative irradiance.
    static constexpr int SpectrumKinds = 5;
    struct SpectrumSet {
        std::array<QVector<double>, SpectrumKinds> spectra;
        QVector<double> wavelengths;
        int firstPixel = 0;
        int lastPixel = 0;
    };
    using QueueSet = std::array<QVector<double>, SpectrumKinds>;

    // ---- Calibration (under the device mutex) ----
    bool ReadWavelengthCalibration();
    void RecomputeBlackbody();
    bool SelectWavelengthPixel();
    void RecomputeHalfWidth();
    // A time set since the last scan goes to the device now.
    void SendPendingIntegrationTime();
    bool TakeCalibrationSpectrum(QVector<double>& target);
    // The largest value over pixels 20 .. count − 21 at the time; 0 when the
    // read fails or none is positive.
    double MeasurePeak(int microseconds);
    void RestartAveraging(int count);
    QString MakeCacheFileName() const;

    // ---- Acquisition thread ----
    void RunAcquisition();
    // Waits on the wake condition (loop mutex held) until the platform
    // clock reaches the deadline, sampling stops or starts again; in short
    // slices, so a simulated clock moved by a test is seen.
    void WaitUntil(std::unique_lock<std::mutex>& loopLock, std::int64_t deadlineMs, int start);
    std::int64_t AcquisitionClockMs() const;
    void Scan(double period);
    void QueueSelectionValues(double period, SpectrumProcessing::DerivedInputs inputs);
    void PublishSpectra();
    void Wake();
    // With Ctrl and Shift held, outputs 3 to 6 of the device follow the keys
    // A, S, D and F.
    void SwitchDiagnosticOutputs();

    // ---- Poll ----
    QuarvoSensor* SpectrometerSensor() const;
    double SamplePeriod() const;
    void DeliverQueues(QuarvoSensor& sensor);
    void DeliverSpectra(QuarvoSensor& sensor);
    // What the transmittance spectrum's measurement shows instead while Ctrl
    // and Shift are held: the dark spectrum (K), else the reference (R),
    // else the intensity (I); null for the transmittance itself.
    const QVector<double>* DiagnosticSpectrum();

    OOSpectrometer m_spectrometer;
    std::unique_ptr<OODataThread> m_thread;
    Pause m_pause;

    // Standard mutexes, whose ordering ThreadSanitizer sees.
    // Guards the finished spectra and queues handed to the poll.
    std::mutex m_dataMutex;
    // Held around every scan, attaching, the calibration spectra and the
    // peak measurements; guards the spectra, the calibration and the
    // smoother.
    mutable std::mutex m_deviceMutex;
    std::condition_variable m_wake;
    std::mutex m_loopMutex;
    std::atomic<std::int64_t> m_clockStartMs{0};

    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_acquiring{false};
    std::atomic<bool> m_error{false};
    std::atomic<bool> m_newSpectrum{false};
    std::atomic<bool> m_hold{false};
    // Both under the loop mutex: the due time and the number of starts,
    // by which the thread sees a start that came while it waited.
    std::int64_t m_nextDueMs = 0;
    int m_starts = 0;
    int m_sampleCount = 0;
    QString m_serialNumber;
    QString m_cacheFileName;
    double m_lastKeepAliveMs = 0;

    std::atomic<int> m_integrationTime{50000};
    std::atomic<bool> m_integrationTimeChanged{false};
    std::atomic<double> m_wavelengthOffset{0};
    double m_selectedWavelength = 500.0;
    std::atomic<int> m_selectedPixel{0};
    double m_bandwidth = 0;
    std::atomic<int> m_bandwidthHalfWidth{0};
    std::atomic<int> m_smoothingPoints{-1};
    std::atomic<int> m_requestedScans{0};
    std::atomic<int> m_scansToAverage{1};
    std::atomic<int> m_boxcarHalfWidth{0};
    std::atomic<double> m_samplePeriod{1.0};
    std::array<bool, OutputCount> m_outputs{};
    std::array<int, OutputCount> m_indexedControls{};
    bool m_auxiliaryFlag = false;
    int m_lampTemperature = 3100;
    int m_control32 = 1;
    int m_control33 = 0;
    int m_firstValidPixel = 0;
    int m_lastValidPixel = 0;

    // The thread's own (under the device mutex).
    SpectrumProcessing::ScanAverager m_averager;
    QVector<double> m_intensity;
    SpectrumProcessing::DerivedSpectra m_derived;
    QVector<double> m_boxcarScratch;
    QVector<double> m_wavelengths;
    QVector<double> m_blackbody;
    QVector<double> m_dark;
    QVector<double> m_reference;
    SavitzkyGolaySmoother m_smoother;
    QVector<double> m_peakScratch;
    // Filled by the thread outside the data mutex, then swapped in.
    SpectrumSet m_outgoing;

    // Under the data mutex: the latest finished set and the queued pairs.
    SpectrumSet m_ready;
    QueueSet m_readyQueues;

    // The poll's own: what it delivers.
    SpectrumSet m_delivered;
    QueueSet m_deliveredQueues;
    QVector<double> m_diagnostic;
    std::vector<MacroSamplePair> m_pairs;
};
