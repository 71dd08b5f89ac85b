/*
 * Sets up a USB spectrometer, takes its settings and measures its dark and reference spectra.
 * Attaching a driver reads the serial number and wavelengths first; the lamp curve and the
 * selected pixel are then derived from those wavelengths. Settings either go straight to the
 * device or wait in atomics until SendPendingIntegrationTime or RestartAveraging takes them up.
 * The device mutex is not recursive, so the private helpers expect the caller to hold it and do
 * not lock it themselves.
 */
#include "hardware/wired/spectrometer/OOInterface.h"

#include "core/threads/ProgressCancelException.h"
#include "core/threads/ProgressTask.h"
#include "core/threads/TickCount.h"
#include "core/threads/ZStopwatch.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/wired/spectrometer/WavelengthCalibration.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <QtCore/QDebug>
#include <mutex>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MakerSpectrometerType = 20;
constexpr int BulkSpectrometerType = 12;
constexpr int VexilumeSpectrometerType = 27;
constexpr int CalibrationPauseMs = 500;
constexpr int KeepAliveIntervalMs = 2000;
// Ten halvings narrow the 990000 us between the two limits below to about 970 us.
constexpr int AutoIntegrationSteps = 10;
constexpr int AutoIntegrationLowUs = 10000;
constexpr int AutoIntegrationHighUs = 1000000;
// Pixels at either end that the peak search leaves out.
constexpr int PeakMarginPixels = 20;
constexpr int MaximumScansToAverage = 25;

}  // namespace

OOInterface::OOInterface(int type, InterfaceEnvironment environment, Pause pause)
    : QuarvoInterface(type, environment),
      m_pause(pause ? std::move(pause) : Pause([](int milliseconds) { SleepMs(milliseconds); }))
{
    SetName(Datasheets().Resources().GetInterfaceName(type));
    auto channel = std::make_unique<QuarvoInterfaceChannel>(0, this, Hardware());
    channel->SetKind(QuarvoInterfaceChannel::JxAnalogKind);
    channel->SetName(QStringLiteral("Spectrometer"));
    AppendChannel(std::move(channel));
    // Started last, because the thread works on this object and needs the name and channel in
    // place.
    m_thread = std::make_unique<OODataThread>(*this);
    m_thread->start(QThread::InheritPriority);
}

OOInterface::~OOInterface()
{
    // The flag is set before the wake so that the woken thread finds it, and the join keeps the
    // members alive until the thread has ended.
    m_quit.store(true);
    Wake();
    m_thread->Join();
}

QString OOInterface::GetHardwareSerialNumber() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_serialNumber;
}

// ---- Attaching and calibration ----

bool OOInterface::AttachUsbDriver(UsbDriver* driver)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    if (!m_spectrometer.Attach(driver))
        return false;
    // A null driver stops here. Serial number, wavelengths and stored spectra stay, so the same
    // device can come back to its dark and reference.
    if (!driver) {
        SetProductId(0);
        return true;
    }
    SetProductId(driver->GetProductId());
    QString serial;
    m_spectrometer.ReadSerialNumber(serial);
    const int pixels = m_spectrometer.GetPixelCount();
    // Dark and reference belong to one detector: both go when either has another length than the
    // pixel count, or when the serial number differs. A 2048-point dark, for example, does not
    // survive a device with 3648 pixels. Spectra restored by LoadSettings survive because it also
    // sets the serial number compared here.
    if ((!m_dark.isEmpty() && m_dark.size() != pixels) || (!m_reference.isEmpty() && m_reference.size() != pixels)
        || serial != m_serialNumber) {
        m_dark.clear();
        m_reference.clear();
    }
    m_serialNumber = serial;
    ApplyIntegrationTime(m_integrationTime.load());
    // SetOutput sends only changes, so a newly attached device has to be given all stored states
    // here.
    for (int index = 0; index < OutputCount; ++index)
        m_spectrometer.SetOutput(index, m_outputs[static_cast<size_t>(index)]);
    if (!ReadWavelengthCalibration())
        return false;
    RecomputeBlackbody();
    SelectWavelengthPixel();
    return true;
}

// Fills the wavelength of each pixel in the way the interface type stores it, then derives the
// valid pixel range. Returns false when the device read or the decoding fails, and the valid range
// then stays as it was. A type without a case keeps its present wavelengths.
bool OOInterface::ReadWavelengthCalibration()
{
    const int pixels = m_spectrometer.GetPixelCount();
    switch (GetType()) {
    case MakerSpectrometerType: {
        std::uint8_t block[WavelengthCalibration::MakerBlockSize] = {};
        int count = 0;
        // A failed read goes on as count −1, which leaves the verdict to the decoder.
        if (!m_spectrometer.ReadCalibrationBlock(block, int(sizeof block), count))
            count = -1;
        if (!WavelengthCalibration::FromMakerBlock(block, count, pixels, m_wavelengths))
            return false;
        break;
    }
    case BulkSpectrometerType: {
        double coefficients[4];
        // Info strings 1 to 4 hold the polynomial coefficients 0 to 3, one each.
        for (int slot = 1; slot <= 4; ++slot) {
            QString text;
            if (!m_spectrometer.ReadInfoString(slot, text))
                return false;
            coefficients[slot - 1] = WavelengthCalibration::CoefficientFromText(text);
        }
        m_wavelengths = WavelengthCalibration::FromPolynomial(coefficients, 4, pixels);
        break;
    }
    case VexilumeSpectrometerType: {
        QString text;
        if (!m_spectrometer.ReadInfoString(0, text))
            return false;
        const std::array<double, 4> coefficients = WavelengthCalibration::VexilumeCoefficients(text);
        m_wavelengths = WavelengthCalibration::FromPolynomial(coefficients.data(), 4, pixels);
        break;
    }
    default:
        break;
    }
    WavelengthCalibration::ValidPixelRange(m_wavelengths, m_spectrometer.GetLowerLimit(),
                                           m_spectrometer.GetUpperLimit(), m_firstValidPixel, m_lastValidPixel);
    return true;
}

void OOInterface::RecomputeBlackbody()
{
    WavelengthCalibration::BlackbodyCurve(m_wavelengths, m_lampTemperature, m_blackbody);
}

// Looks up the pixel for the selected wavelength within the valid range. When there is none it
// returns false and the former pixel stays selected.
bool OOInterface::SelectWavelengthPixel()
{
    int pixel = 0;
    if (!WavelengthCalibration::SelectPixel(m_wavelengths, m_firstValidPixel, m_lastValidPixel,
                                            m_selectedWavelength, pixel))
        return false;
    m_selectedPixel.store(pixel);
    return true;
}

void OOInterface::RecomputeHalfWidth()
{
    m_bandwidthHalfWidth.store(
        WavelengthCalibration::BandwidthHalfWidth(m_wavelengths, m_selectedPixel.load(), m_bandwidth));
}

// Sends at once and leaves the changed flag alone, unlike SetIntegrationTime. It takes no lock;
// attaching and MeasurePeak call it with the device mutex held.
bool OOInterface::ApplyIntegrationTime(int microseconds)
{
    m_integrationTime.store(microseconds);
    m_spectrometer.SetIntegrationTime(microseconds);
    return true;
}

// ---- Settings ----

bool OOInterface::SetWavelengthOffset(double nanometres)
{
    m_wavelengthOffset.store(nanometres);
    return true;
}

bool OOInterface::SetIntegrationTime(int microseconds)
{
    // The time is stored before the flag is raised, so whoever takes the flag reads this time or a
    // newer one.
    m_integrationTime.store(microseconds);
    m_integrationTimeChanged.store(true);
    return true;
}

void OOInterface::SendPendingIntegrationTime()
{
    // The exchange clears the flag before the time is loaded. A time set in between is sent now
    // and once more at the next call, but never lost.
    if (m_integrationTimeChanged.exchange(false))
        m_spectrometer.SetIntegrationTime(m_integrationTime.load());
}

bool OOInterface::SetScansToAverage(int count)
{
    // A request of 40 becomes 25, and 0 or less becomes 1. A stored request is therefore never 0,
    // which leaves 0 free to mean that none is waiting.
    const int scans = std::clamp(count, 1, MaximumScansToAverage);
    m_requestedScans.store(scans);
    // During acquisition only the request is stored, since a restart would drop into a running
    // average. When idle, the new count takes effect here.
    if (!m_acquiring.load() && scans != m_scansToAverage.load()) {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        RestartAveraging(scans);
    }
    return true;
}

void OOInterface::RestartAveraging(int count)
{
    m_averager.Restart(count);
    m_scansToAverage.store(count);
    m_requestedScans.store(0);
}

int OOInterface::GetScansToAverage() const
{
    return m_scansToAverage.load();
}

bool OOInterface::SetBoxcarWidth(int halfWidth)
{
    m_boxcarHalfWidth.store(halfWidth);
    return true;
}

bool OOInterface::SetWavelength(double nanometres)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // Kept even when no pixel matches, so the next attach tries the same wavelength against the
    // new calibration.
    m_selectedWavelength = nanometres;
    return SelectWavelengthPixel();
}

bool OOInterface::SetSmoothing(int points)
{
    m_smoothingPoints.store(points);
    // Zero or less needs no coefficients, so the smoother keeps its last configuration.
    if (points <= 0)
        return true;
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_smoother.Configure(points);
}

bool OOInterface::SetBandwidth(double nanometres)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    m_bandwidth = nanometres;
    RecomputeHalfWidth();
    return true;
}

bool OOInterface::SetOutput(int index, bool on)
{
    if (index < 0 || index >= OutputCount)
        return false;
    bool& stored = m_outputs[static_cast<size_t>(index)];
    if (stored != on) {
        m_spectrometer.SetOutput(index, on);
        stored = on;
    }
    return true;
}

bool OOInterface::GetOutput(int index) const
{
    return index >= 0 && index < OutputCount && m_outputs[static_cast<size_t>(index)];
}

bool OOInterface::SetIndexedControl(int index, int value)
{
    if (index < 0 || index >= OutputCount)
        return false;
    // Stored whether or not the device accepts it; the return value reports the device's answer.
    m_indexedControls[static_cast<size_t>(index)] = value;
    return m_spectrometer.SetIndexedControl34(index, value);
}

bool OOInterface::SetLampTemperature(double kelvin)
{
    // A temperature that is no positive whole number of kelvin has no curve.
    if (!std::isfinite(kelvin) || kelvin < 1 || kelvin > 1e6)
        return false;
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // The fraction is cut off, so 2856.9 becomes 2856. The limits above also keep the value within
    // an int.
    m_lampTemperature = static_cast<int>(kelvin);
    RecomputeBlackbody();
    return true;
}

bool OOInterface::SetAuxiliaryFlag(int flag)
{
    m_auxiliaryFlag = flag != 0;
    return true;
}

bool OOInterface::SetControl32(int value)
{
    m_control32 = value;
    return m_spectrometer.SetControl32(value);
}

bool OOInterface::SetControl33(int value)
{
    m_control33 = value;
    return m_spectrometer.SetControl33(value);
}

// ---- Dark, reference and automatic integration ----

bool OOInterface::TakeCalibrationSpectrum(QVector<double>& target)
{
    // Waits before locking, so that scans and other settings are not held up for the half second.
    m_pause(CalibrationPauseMs);
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // A time set just before (the dark reading's 10 us) counts for the reading.
    SendPendingIntegrationTime();
    // The first two readings settle the detector; only the third counts,
    // and a failed one leaves the stored spectrum as it was.
    QVector<double> reading;
    m_spectrometer.ReadSpectrum(reading);
    m_spectrometer.ReadSpectrum(reading);
    QVector<double> third;
    if (!m_spectrometer.ReadSpectrum(third))
        return false;
    target = third;
    return true;
}

bool OOInterface::TakeDark()
{
    return TakeCalibrationSpectrum(m_dark);
}

bool OOInterface::TakeReference()
{
    return TakeCalibrationSpectrum(m_reference);
}

bool OOInterface::HasDark() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return !m_dark.isEmpty();
}

bool OOInterface::HasReference() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return !m_reference.isEmpty();
}

bool OOInterface::ClearCalibration()
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    m_dark.clear();
    m_reference.clear();
    return true;
}

// Applies the time, reads one spectrum and returns its highest value. The lock covers both steps,
// so no scan can come between them. The time stays in force afterwards.
double OOInterface::MeasurePeak(int microseconds)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    ApplyIntegrationTime(microseconds);
    if (!m_spectrometer.ReadSpectrum(m_peakScratch))
        return 0;
    double peak = 0;
    // With 2048 pixels this covers 20 to 2027; with 40 or fewer it covers none and the result is
    // 0.
    for (int i = PeakMarginPixels; i < m_peakScratch.size() - PeakMarginPixels; ++i)
        peak = std::max(peak, m_peakScratch[i]);
    return peak;
}

// Searches by halving for the shortest integration time whose peak comes within 3 of the peak at
// the longest time. The device is left at the last time tried. Acquisition is off during the
// search and returns to its former state at the end.
bool OOInterface::AutoSetIntegrationTime()
{
    const bool wasAcquiring = m_acquiring.exchange(false);
    ProgressTask task(AutoIntegrationSteps);
    auto fail = [&] {
        m_error.store(true);
        m_acquiring.store(wasAcquiring);
        task.End();
        return false;
    };
    try {
        // The reading at one second serves as the saturation level, and a 0 shows early that there
        // is no usable signal.
        const double saturated = MeasurePeak(AutoIntegrationHighUs);
        if (saturated == 0)
            return fail();
        task.Begin();
        int low = AutoIntegrationLowUs;
        int high = AutoIntegrationHighUs;
        for (int step = 0; step < AutoIntegrationSteps; ++step) {
            // The first middle is 505000 us. A peak too low moves the search up to 752500,
            // otherwise down to 257500.
            const int middle = (low + high) / 2;
            const double peak = MeasurePeak(middle);
            if (peak == 0)
                return fail();
            // Below saturation by more than 3 % of the range: longer.
            if (saturated > peak + 3)
                low = middle;
            else
                high = middle;
            task.Step();
        }
        task.End();
    } catch (const ProgressCancelException&) {
        // Acquisition is restored before the cancel is passed on to the caller.
        m_error.store(true);
        m_acquiring.store(wasAcquiring);
        Wake();
        throw ProgressCancelException();
    }
    // Restored before the wake, so that the thread sees the new state when it looks.
    m_acquiring.store(wasAcquiring);
    Wake();
    return true;
}

// ---- Polls ----

void OOInterface::PollForConnections()
{
    UsbDriver* driver = m_spectrometer.GetDriver();
    if (driver && driver->GetConnectionType() == 2) {
        const double now = ZStopwatch::CurrentMilliseconds();
        // At most one read in two seconds, however often the poll runs; the text that comes back
        // is not used.
        if (now - m_lastKeepAliveMs >= KeepAliveIntervalMs) {
            m_lastKeepAliveMs = now;
            QString ignored;
            m_spectrometer.ReadInfoString(1, ignored);
        }
    }
    QuarvoInterfaceChannel* channel = GetChannel(0);
    // The sensor is added once, on the first poll that finds the channel empty, whether or not a
    // device is attached.
    if (channel && !channel->GetSensor())
        AddSensorToChannel(channel, SpectrometerSensorId, false);
}

// ---- Read back ----

void OOInterface::GetValidPixelRange(int& first, int& last) const
{
    // One lock for both ends, so they come from the same calibration.
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    first = m_firstValidPixel;
    last = m_lastValidPixel;
}

QVector<double> OOInterface::GetWavelengths() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // The copy shares its data until one side writes, so it is cheap and later changes do not
    // reach the caller.
    return m_wavelengths;
}

QVector<double> OOInterface::GetBlackbodyCurve() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_blackbody;
}

QVector<double> OOInterface::GetDarkSpectrum() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_dark;
}

QVector<double> OOInterface::GetReferenceSpectrum() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_reference;
}
