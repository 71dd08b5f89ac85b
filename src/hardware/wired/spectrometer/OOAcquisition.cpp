/*
 * Scans the spectrometer on an acquisition thread and hands the results to measurements from
 * PollForData. Spectra pass through three sets of buffers: the thread fills m_outgoing, swaps it
 * with m_ready under m_dataMutex, and the poll swaps m_ready with m_delivered. Values at the
 * selected pixel travel beside them in queues. m_loopMutex guards the schedule and is held during
 * a scan, m_deviceMutex guards the device and its stored spectra, and they nest in the order loop,
 * device, data.
 */
#include "hardware/wired/spectrometer/OOInterface.h"

#include "core/threads/TickCount.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "platform/keyboard/IKeyboardState.h"

#include <mutex>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr int StartSettleMs = 200;
// The longest real wait between two looks at the platform clock, so a
// clock moved by a test is seen soon.
constexpr int ClockSliceMs = 5;
constexpr int ScanReadErrorCode = 2;
constexpr int MinimumDeliveredValues = 10;
// The place of the transmittance among the five spectra: its measurement
// shows a diagnostic spectrum instead while the keys ask for one.
constexpr int TransmittanceSpectrumKind = 3;

using SpectrometerKey = Platform::IKeyboardState::Key;

// Ctrl and Shift held together open the spectrometer's diagnostics.
bool SpectrometerDiagnosticsHeld(const Platform::IKeyboardState& keyboard)
{
    return keyboard.IsControlHeld() && keyboard.IsShiftHeld();
}

void SwapSpectrumBuffers(std::array<QVector<double>, 5>& a, std::array<QVector<double>, 5>& b)
{
    // Swapping exchanges the vectors' storage without copying elements, which keeps the time under
    // the data mutex short.
    for (size_t k = 0; k < a.size(); ++k)
        a[k].swap(b[k]);
}

}  // namespace

void OODataThread::Work()
{
    m_owner.RunAcquisition();
}

// ---- Sampling ----

bool OOInterface::PrepareSampling()
{
    if (m_acquiring.load())
        return false;
    // Asked again so that the thread restarts its averaging at its next scan.
    SetScansToAverage(GetScansToAverage());
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        m_averager.Restart(m_averager.Count());
        m_intensity.clear();
        m_derived = {};
    }
    // Taken after the device mutex is released. Zeroing the count makes the next run's sample
    // times begin at 0 again.
    std::lock_guard<std::mutex> lock(m_dataMutex);
    m_sampleCount = 0;
    for (QVector<double>& spectrum : m_ready.spectra)
        spectrum.clear();
    for (QVector<double>& queue : m_readyQueues)
        queue.clear();
    return true;
}

bool OOInterface::StartSampling(quint32)
{
    if (m_acquiring.load())
        return false;
    SwitchDiagnosticOutputs();
    // The pause runs before the loop mutex is taken, so the acquisition thread is not held up by
    // it.
    m_pause(StartSettleMs);
    m_samplePeriod.store(SamplePeriod());
    // The whole start is set under the loop mutex, so the thread sees the clock origin, due time
    // and start number change together. The new number makes a wait left from an earlier start
    // give up, and the hold keeps the first scan back until PollForData has run once.
    std::lock_guard<std::mutex> lock(m_loopMutex);
    m_clockStartMs.store(GetTickCountMs());
    m_nextDueMs = 0;
    ++m_starts;
    m_error.store(false);
    m_newSpectrum.store(false);
    m_acquiring.store(true);
    m_hold.store(true);
    m_wake.notify_all();
    return true;
}

void OOInterface::SwitchDiagnosticOutputs()
{
    const Platform::IKeyboardState& keyboard = Platform::CurrentKeyboard();
    if (!SpectrometerDiagnosticsHeld(keyboard))
        return;
    static constexpr std::pair<int, SpectrometerKey> OutputKeys[] = {
        {3, SpectrometerKey::A}, {4, SpectrometerKey::S}, {5, SpectrometerKey::D}, {6, SpectrometerKey::F}};
    // Straight to the device: the stored output states stay as they were.
    for (const auto& [output, key] : OutputKeys)
        m_spectrometer.SetOutput(output, keyboard.IsKeyHeld(key));
}

bool OOInterface::StopSampling()
{
    m_acquiring.store(false);
    // The thread holds the loop mutex through a scan, so Wake returns only after a scan in
    // progress has ended, and none begins after it until the next start.
    Wake();
    return QuarvoInterface::StopSampling();
}

void OOInterface::Wake()
{
    // Locking before the notification keeps it from falling between the thread's check and its
    // wait, where it would be lost.
    std::lock_guard<std::mutex> lock(m_loopMutex);
    m_wake.notify_all();
}

QuarvoSensor* OOInterface::SpectrometerSensor() const
{
    QuarvoInterfaceChannel* channel = GetChannel(0);
    return channel ? channel->GetSensor() : nullptr;
}

double OOInterface::SamplePeriod() const
{
    const QuarvoSensor* sensor = SpectrometerSensor();
    const double period = sensor ? sensor->GetSampleRate(true) : 1.0;
    // A missing sensor or an unusable rate gives 1 s. A zero period would never advance the due
    // time, and the loop would scan without pause.
    return std::isfinite(period) && period > 0 ? period : 1.0;
}

// ---- The acquisition thread ----

std::int64_t OOInterface::AcquisitionClockMs() const
{
    return GetTickCountMs() - m_clockStartMs.load();
}

void OOInterface::WaitUntil(std::unique_lock<std::mutex>& loopLock, std::int64_t deadlineMs, int start)
{
    // The caller holds the loop mutex, which wait_for releases while it sleeps. Returning does not
    // mean the deadline was reached, so RunAcquisition checks its state again afterwards.
    while (!m_quit.load() && m_acquiring.load() && m_starts == start) {
        const std::int64_t remaining = deadlineMs - AcquisitionClockMs();
        if (remaining <= 0)
            return;
        m_wake.wait_for(loopLock, std::chrono::milliseconds(std::min<std::int64_t>(remaining, ClockSliceMs)));
    }
}

void OOInterface::RunAcquisition()
{
    std::unique_lock<std::mutex> lock(m_loopMutex);
    while (!m_quit.load()) {
        if (m_hold.load()) {
            // PollForData clears the hold without a notification, so it is looked at again every 5
            // ms.
            m_wake.wait_for(lock, std::chrono::milliseconds(ClockSliceMs));
            continue;
        }
        if (!m_acquiring.load()) {
            // A start begins again with its hold and its first due time.
            m_wake.wait(lock);
            continue;
        }
        // Read under the loop mutex together with the due time that start set.
        const int start = m_starts;
        const double period = m_samplePeriod.load();
        // Due times add up from the start and not from the end of the last scan. With 0.25 s they
        // are 250, 500 and 750 ms; a scan running from 250 to 650 ms is followed at once by the
        // one due at 500, so delays do not build up.
        m_nextDueMs += std::llround(period * 1000);
        WaitUntil(lock, m_nextDueMs, start);
        if (m_quit.load())
            break;
        // If a new start ended the wait, it has also reset m_nextDueMs to 0, so the next pass
        // computes the due time afresh.
        if (!m_acquiring.load() || m_hold.load() || m_starts != start)
            continue;
        Scan(period);
    }
}

void OOInterface::Scan(double period)
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // The exchange takes a request exactly once; 0 means that none is waiting.
    if (const int requested = m_requestedScans.exchange(0))
        RestartAveraging(requested);
    QVector<double>& target = m_averager.Target(m_intensity);
    SendPendingIntegrationTime();
    if (!m_spectrometer.ReadSpectrum(target)) {
        // A failed read queues and publishes nothing. The thread only raises the flag; the next
        // poll stops the sampling and reports the error.
        m_error.store(true);
        return;
    }
    SpectrumProcessing::ApplyBoxcar(target, m_boxcarHalfWidth.load(), m_boxcarScratch);
    m_averager.Average(m_intensity);
    const SpectrumProcessing::DerivedInputs inputs =
        SpectrumProcessing::Derive(m_intensity, m_dark, m_reference, m_blackbody, m_derived);
    // Queued before publishing, because PublishSpectra raises m_newSpectrum: a poll that sees this
    // scan's flag finds its values already in place.
    QueueSelectionValues(period, inputs);
    PublishSpectra();
}

void OOInterface::QueueSelectionValues(double period, SpectrumProcessing::DerivedInputs inputs)
{
    const int selected = m_selectedPixel.load();
    const int halfWidth = m_bandwidthHalfWidth.load();
    // The whole band must lie inside the spectrum: with 100 wavelengths and half width 2, pixels 2
    // to 97 are accepted. Pixel 0 is refused even at half width 0. Nothing is queued then, and the
    // sample count stays.
    if (selected == 0 || selected < halfWidth || selected + halfWidth >= m_wavelengths.size())
        return;
    SavitzkyGolaySmoother* smoother = m_smoothingPoints.load() > 0 ? &m_smoother : nullptr;
    auto valueOf = [&](const QVector<double>& spectrum) {
        return SpectrumProcessing::ValueAtSelection(spectrum, selected, halfWidth, smoother);
    };
    // Worked out before the lock, so the poll waits only for the appends.
    const double values[SpectrumKinds] = {
        valueOf(m_intensity), inputs.dark ? valueOf(m_derived.darkCorrected) : 0.0,
        inputs.reference ? valueOf(m_derived.absorbance) : 0.0,
        inputs.reference ? valueOf(m_derived.transmittance) : 0.0,
        inputs.reference ? valueOf(m_derived.irradiance) : 0.0};
    // The kinds are ordered so that those available come first: intensity alone, two with a dark
    // spectrum, all with a reference.
    const int queued = inputs.reference ? SpectrumKinds : (inputs.dark ? 2 : 1);
    std::lock_guard<std::mutex> lock(m_dataMutex);
    // Time comes from the sample count and not the clock, so a late scan keeps its regular place:
    // at 0.5 s the fourth sample is at 1.5. Each queue is a flat row of time, value, time, value.
    const double time = m_sampleCount * period;
    for (int k = 0; k < queued; ++k) {
        m_readyQueues[static_cast<size_t>(k)].append(time);
        m_readyQueues[static_cast<size_t>(k)].append(values[k]);
    }
    ++m_sampleCount;
}

void OOInterface::PublishSpectra()
{
    const QVector<double>* sources[SpectrumKinds] = {&m_intensity, &m_derived.darkCorrected, &m_derived.absorbance,
                                                     &m_derived.transmittance, &m_derived.irradiance};
    // The copying fills buffers only this thread uses; the lock below covers just the swaps. If no
    // poll came since the last scan, its spectra are replaced, while the queues keep every value.
    for (int k = 0; k < SpectrumKinds; ++k)
        SpectrumProcessing::CopyInto(*sources[k], m_outgoing.spectra[static_cast<size_t>(k)]);
    SpectrumProcessing::CopyInto(m_wavelengths, m_outgoing.wavelengths);
    m_outgoing.firstPixel = m_firstValidPixel;
    m_outgoing.lastPixel = m_lastValidPixel;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    SwapSpectrumBuffers(m_outgoing.spectra, m_ready.spectra);
    m_outgoing.wavelengths.swap(m_ready.wavelengths);
    std::swap(m_outgoing.firstPixel, m_ready.firstPixel);
    std::swap(m_outgoing.lastPixel, m_ready.lastPixel);
    m_newSpectrum.store(true);
}

// ---- The data poll ----

void OOInterface::PollForData()
{
    // The first poll after a start lets the thread begin scanning.
    m_hold.store(false);
    if (m_error.exchange(false)) {
        m_acquiring.store(false);
        // Drops a spectrum still waiting from before the failed read, so a later poll does not
        // deliver it.
        m_newSpectrum.store(false);
        if (Drosk::IDrosk* hardware = Hardware()) {
            Drosk::ErrorEventArgs args(ScanReadErrorCode, 0);
            hardware->HardwareError.Raise(*hardware, args);
        }
        return;
    }
    {
        // Checked and taken under one lock, so a set finished meanwhile is
        // taken by the next poll, never half of it by this one.
        std::lock_guard<std::mutex> lock(m_dataMutex);
        if (!m_newSpectrum.exchange(false))
            return;
        SwapSpectrumBuffers(m_ready.spectra, m_delivered.spectra);
        m_ready.wavelengths.swap(m_delivered.wavelengths);
        std::swap(m_ready.firstPixel, m_delivered.firstPixel);
        std::swap(m_ready.lastPixel, m_delivered.lastPixel);
        for (size_t k = 0; k < m_readyQueues.size(); ++k)
            m_readyQueues[k].swap(m_deliveredQueues[k]);
    }
    QuarvoSensor* sensor = SpectrometerSensor();
    // Delivery runs without a lock, so slow listeners do not hold up the thread. With too few
    // measurements the set just taken is dropped.
    if (sensor && sensor->GetMeasurementCount() >= MeasurementCount) {
        DeliverQueues(*sensor);
        DeliverSpectra(*sensor);
    }
    // These vectors go back to the thread at the next swap; samples left in them would be
    // delivered twice.
    for (QVector<double>& queue : m_deliveredQueues)
        queue.clear();
}

void OOInterface::DeliverQueues(QuarvoSensor& sensor)
{
    static_assert(sizeof(MacroSamplePair) == 2 * sizeof(double), "queued pairs are sample records");
    for (int k = 0; k < SpectrumKinds; ++k) {
        const QVector<double>& queue = m_deliveredQueues[static_cast<size_t>(k)];
        // Two doubles make one record, so a queue of 6 holds 3 pairs.
        const int pairs = int(queue.size()) / 2;
        if (pairs > 0)
            sensor.GetMeasurementAt(k)->DeliverSamples(reinterpret_cast<const MacroSamplePair*>(queue.constData()),
                                                       pairs);
    }
}

void OOInterface::DeliverSpectra(QuarvoSensor& sensor)
{
    const QVector<double>& wavelengths = m_delivered.wavelengths;
    if (wavelengths.isEmpty())
        return;
    Drosk::IDrosk* hardware = Hardware();
    // The offset is added only to the delivered pairs; the stored wavelengths stay as they are.
    const double offset = m_wavelengthOffset.load();
    const QVector<double>* diagnostic = DiagnosticSpectrum();
    for (int k = 0; k < SpectrumKinds; ++k) {
        const QVector<double>& spectrum = k == TransmittanceSpectrumKind && diagnostic
                                              ? *diagnostic
                                              : m_delivered.spectra[static_cast<size_t>(k)];
        if (spectrum.size() < MinimumDeliveredValues)
            continue;
        // The first five measurements take the queued values and the next five the spectra, so
        // transmittance, kind 3, goes to measurement 8.
        QuarvoMeasurement* measurement = sensor.GetMeasurementAt(SpectrumKinds + k);
        // The last pixel is inclusive and cut to the shorter array: last pixel 2047 with 2048
        // values but 2000 wavelengths gives 1999.
        const int last = std::min({m_delivered.lastPixel, int(spectrum.size()) - 1, int(wavelengths.size()) - 1});
        m_pairs.clear();
        for (int j = std::max(0, m_delivered.firstPixel); j <= last; ++j)
            m_pairs.push_back({wavelengths[j] + offset, spectrum[j]});
        Drosk::MeasurementEventArgs args(measurement);
        // The two events bracket the samples of one spectrum. Without hardware to name as sender
        // the samples are still delivered, but without events.
        if (hardware)
            measurement->FrameStarted.Raise(*hardware, args);
        measurement->DeliverSamples(m_pairs.data(), int(m_pairs.size()));
        if (hardware)
            measurement->FrameCompleted.Raise(*hardware, args);
    }
}

const QVector<double>* OOInterface::DiagnosticSpectrum()
{
    const Platform::IKeyboardState& keyboard = Platform::CurrentKeyboard();
    if (!SpectrometerDiagnosticsHeld(keyboard))
        return nullptr;
    // K wins over R, and both win over I. The result points into a member, so it holds only until
    // the next poll changes that buffer.
    const bool dark = keyboard.IsKeyHeld(SpectrometerKey::K);
    if (dark || keyboard.IsKeyHeld(SpectrometerKey::R)) {
        // The stored spectra belong to the thread's side; a copy taken
        // between two scans.
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        SpectrumProcessing::CopyInto(dark ? m_dark : m_reference, m_diagnostic);
        return &m_diagnostic;
    }
    if (keyboard.IsKeyHeld(SpectrometerKey::I))
        return &m_delivered.spectra[0];
    return nullptr;
}
