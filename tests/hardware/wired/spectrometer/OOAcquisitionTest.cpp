/*
 * Drives a simulated spectrometer through whole acquisitions and checks what the sensor's
 * measurements receive. A test starts sampling, advances the simulated clock by a sample period
 * and then polls: the acquisition thread scans on its own, and polling delivers what it queued to
 * the recorder's handlers. Measurements 0 to 4 get one value a scan, those from 5 on a whole
 * spectrum between a start and an end event. Time on the simulated clock decides when scans are
 * due, while real time only limits how long a test waits.
 */
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/spectrometer/SpectrometerRig.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/DroskEventArgs.h"
#include "hardware/api/IDataStreamProvider.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/virtual/VirtualInterfaceRig.h"
#include "platform/keyboard/SimulatedKeyboard.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using SpectrometerTestSupport::SpectrometerRig;

// What the ten measurements of the spectrometer sensor receive, and the
// frame events around each spectrum, in order.
class MeasurementRecorder : public ZEventHandlerHost {
public:
    explicit MeasurementRecorder(QuarvoSensor& sensor)
    {
        for (int k = 0; k < OOInterface::MeasurementCount; ++k) {
            QuarvoMeasurement* measurement = sensor.GetMeasurementAt(k);
            // All measurements share the same three handlers, so this map is how an event is
            // traced back to its number.
            m_index[measurement] = k;
            measurement->NewData.AddHandler(
                ZTwoArgDelegate<MeasurementRecorder, MeasurementRecorder, Drosk::IDataStreamProvider&,
                                Drosk::ZNewDataEventArgs&>(this, &MeasurementRecorder::OnNewData));
            measurement->FrameStarted.AddHandler(
                ZTwoArgDelegate<MeasurementRecorder, MeasurementRecorder, Drosk::IDrosk&, Drosk::MeasurementEventArgs&>(
                    this, &MeasurementRecorder::OnStarted));
            measurement->FrameCompleted.AddHandler(
                ZTwoArgDelegate<MeasurementRecorder, MeasurementRecorder, Drosk::IDrosk&, Drosk::MeasurementEventArgs&>(
                    this, &MeasurementRecorder::OnCompleted));
        }
    }

    // Lists 0 to 4 grow by one entry a scan; those from 5 on hold the latest spectrum, with
    // wavelengths in place of times.
    std::vector<double> times[OOInterface::MeasurementCount];
    std::vector<double> values[OOInterface::MeasurementCount];
    QStringList events;

private:
    // Gives -1 for a measurement that was not registered; OnNewData then drops the data.
    int IndexOf(Drosk::IMeasurement* measurement) const
    {
        const auto it = m_index.find(measurement);
        return it == m_index.end() ? -1 : it->second;
    }
    void OnNewData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
    {
        const int k = IndexOf(args.measurement);
        if (k < 0)
            return;
        // A spectrum replaces the one before it, while single values pile up over the scans. Only
        // spectra are logged as data events, which keeps the single values out of the order
        // checked in events.
        if (k >= 5) {
            events.append(QStringLiteral("data %1 %2").arg(k).arg(args.count));
            times[k].clear();
            values[k].clear();
        }
        // The samples lie in pairs, first the time or wavelength, then the value, so count pairs
        // take 2 * count numbers.
        for (int i = 0; i < args.count; ++i) {
            times[k].push_back(args.samples[2 * i]);
            values[k].push_back(args.samples[2 * i + 1]);
        }
    }
    void OnStarted(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args)
    {
        events.append(QStringLiteral("start %1").arg(IndexOf(args.measurement)));
    }
    void OnCompleted(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args)
    {
        events.append(QStringLiteral("end %1").arg(IndexOf(args.measurement)));
    }
    std::map<Drosk::IMeasurement*, int> m_index;
};

class OOAcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.AttachAndAddSensor());
        sensor = rig.interface->GetChannel(0)->GetSensor();
        ASSERT_EQ(sensor->GetMeasurementCount(), OOInterface::MeasurementCount);
        // Comes last because the recorder subscribes to measurements that exist only once the
        // sensor has been added.
        recorder = std::make_unique<MeasurementRecorder>(*sensor);
    }

    // Polls as the manager's idle thread does until the condition holds;
    // the acquisition thread works on its own, so this waits for it, never
    // for a time.
    bool PollUntil(const std::function<bool()>& condition)
    {
        // Measures real time, as the simulated clock stands still here. The ten seconds only keep
        // a scan that never comes from hanging the test.
        QElapsedTimer patience;
        patience.start();
        while (patience.elapsed() < 10000) {
            // Polls before testing the condition, since the poll is what brings queued data and
            // errors to the recorders.
            rig.interface->PollForData();
            if (condition())
                return true;
            QThread::yieldCurrentThread();
        }
        return false;
    }

    // One sample period of the simulated clock, and the scan it brings.
    bool NextScan(int measurement, size_t samples)
    {
        // The samples argument is the total the recorder should hold, not the increase: the second
        // call of a test passes 2.
        rig.clock.AdvanceMilliseconds(500);
        return PollUntil([&] { return recorder->times[measurement].size() >= samples; });
    }

    SpectrometerRig rig{0x0020};
    QuarvoSensor* sensor = nullptr;
    std::unique_ptr<MeasurementRecorder> recorder;
};

TEST_F(OOAcquisitionTest, SamplesAtTheSelectedWavelengthAndSpectraEveryPeriod)
{
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.TakeDark());
    ASSERT_TRUE(interface.TakeReference());
    ASSERT_TRUE(interface.PrepareSampling());
    ASSERT_TRUE(interface.StartSampling(0xfffe));
    // The dark and the reference each wait 500 ms, and starting to sample adds the 200.
    EXPECT_EQ(rig.pauses, (std::vector<int>{500, 500, 200}));
    // While acquisition runs, neither a second preparation nor a second start is accepted.
    EXPECT_FALSE(interface.PrepareSampling());
    EXPECT_FALSE(interface.StartSampling(0xfffe));

    for (size_t scan = 1; scan <= 3; ++scan)
        ASSERT_TRUE(NextScan(4, scan)) << scan;
    // Times count from the first scan, which is 0 although the clock had already moved 500 ms
    // before it.
    EXPECT_EQ(recorder->times[0], (std::vector<double>{0, 0.5, 1.0}));
    // Pixel 400 is the default selection: 400 nm + 400 * 0.25 nm = 500 nm.
    const double intensity = rig.spectrometer->device.PercentAt(400);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(recorder->times[k].size(), 3u) << k;
    EXPECT_NEAR(recorder->values[0][2], intensity, 0.03);
    // Dark, reference and sample are the same light: nothing is left after
    // the dark, G = 0 counts 1, and H = -0.015 is limited to 0.001.
    EXPECT_NEAR(recorder->values[1][2], 0.0, 1e-9);
    // The limited H = 0.001 gives -log10(0.001) = 3 here and 100 * 0.001 = 0.1 percent in the next
    // measurement.
    EXPECT_DOUBLE_EQ(recorder->values[2][2], 3.0);
    EXPECT_DOUBLE_EQ(recorder->values[3][2], 0.1);
    // Each spectrum: its valid pixels 0 .. 2,201 between the frame events.
    EXPECT_TRUE(recorder->events.contains(QStringLiteral("data 5 2202")));
    const int first = int(recorder->events.indexOf(QStringLiteral("start 7")));
    ASSERT_GE(first, 0);
    // Three neighbouring entries are compared, so an event of another spectrum slipping in between
    // would fail the test.
    EXPECT_EQ(recorder->events.mid(first, 3), (QStringList{"start 7", "data 7 2202", "end 7"}));
    EXPECT_DOUBLE_EQ(recorder->times[5][0], 400.0);
    EXPECT_DOUBLE_EQ(recorder->times[5][2201], 400.0 + 2201 * 0.25);

    ASSERT_TRUE(interface.StopSampling());
    EXPECT_FALSE(interface.IsAcquiring());
}

TEST_F(OOAcquisitionTest, SettingsReachTheThreadAtItsNextScan)
{
    OOInterface& interface = *rig.interface;
    // The offset moves the wavelengths that are reported, so pixel 0 appears at 401.5 below, but
    // not the selected pixel: the mean is still centred on pixel 400.
    ASSERT_TRUE(interface.SetWavelengthOffset(1.5));
    ASSERT_TRUE(interface.SetBandwidth(1.0));  // pixels 398 .. 402
    ASSERT_TRUE(interface.PrepareSampling());
    ASSERT_TRUE(interface.StartSampling(0xfffe));
    ASSERT_TRUE(NextScan(0, 1));
    // Set while the thread is running; the device has the new time once the second scan has
    // arrived.
    ASSERT_TRUE(interface.SetIntegrationTime(150000));
    ASSERT_TRUE(NextScan(0, 2));
    EXPECT_EQ(rig.spectrometer->device.IntegrationTimeUs(), 150000);
    double mean = 0;
    // The expected intensity is the plain mean of the five pixels in the band, asked from the
    // device after it took the new integration time.
    for (int pixel = 398; pixel <= 402; ++pixel)
        mean += rig.spectrometer->device.PercentAt(pixel) / 5;
    EXPECT_NEAR(recorder->values[0][1], mean, 0.03);
    EXPECT_DOUBLE_EQ(recorder->times[5][0], 401.5);
    // No dark: only the intensity is queued and delivered.
    EXPECT_TRUE(recorder->times[1].empty());
    EXPECT_TRUE(recorder->times[6].empty());
    interface.StopSampling();
}

TEST_F(OOAcquisitionTest, WithPixelZeroSelectedNoSingleValuesAreQueued)
{
    OOInterface& interface = *rig.interface;
    // 400.0 nm is the very first pixel, and a selected pixel of 0 counts as no selection for the
    // single values.
    ASSERT_TRUE(interface.SetWavelength(400.0));
    EXPECT_EQ(interface.GetSelectedPixel(), 0);
    ASSERT_TRUE(interface.PrepareSampling());
    ASSERT_TRUE(interface.StartSampling(0xfffe));
    rig.clock.AdvanceMilliseconds(500);
    // Waits for a spectrum, since single values will not come; its arrival proves that a scan was
    // delivered, which gives the empty list below its meaning.
    ASSERT_TRUE(PollUntil([&] { return !recorder->times[5].empty(); }));
    EXPECT_TRUE(recorder->times[0].empty());
    interface.StopSampling();
}

TEST_F(OOAcquisitionTest, AFailedScanStopsAcquisitionWithOneReadError)
{
    VirtualInterfaceTestSupport::ErrorRecorder errors(rig.manager);
    OOInterface& interface = *rig.interface;
    ASSERT_TRUE(interface.PrepareSampling());
    ASSERT_TRUE(interface.StartSampling(0xfffe));
    ASSERT_TRUE(NextScan(0, 1));
    rig.spectrometer->device.FailSpectra(1);
    rig.clock.AdvanceMilliseconds(500);
    ASSERT_TRUE(PollUntil([&] { return !errors.codes.empty(); }));
    EXPECT_EQ(errors.codes, std::vector<int>{2});
    EXPECT_FALSE(interface.IsAcquiring());
    // Four more periods pass, and the poll brings neither a second error nor another sample: the
    // thread does not retry by itself.
    rig.clock.AdvanceMilliseconds(2000);
    interface.PollForData();
    EXPECT_EQ(errors.codes, std::vector<int>{2});
    EXPECT_EQ(recorder->times[0].size(), 1u);

    // The next start samples again.
    ASSERT_TRUE(interface.PrepareSampling());
    ASSERT_TRUE(interface.StartSampling(0xfffe));
    // The recorder still holds the sample from before the failure, so the first new one makes two.
    ASSERT_TRUE(NextScan(0, 2));
    interface.StopSampling();
}

using DiagnosticKey = Platform::IKeyboardState::Key;

// Ctrl and Shift at the start switch the device's outputs 3 to 6 after A, S,
// D and F, and leave the stored states alone; either modifier alone does
// nothing.
TEST_F(OOAcquisitionTest, CtrlShiftAtTheStartSetOutputsThreeToSixFromTheirKeys)
{
    OOInterface& interface = *rig.interface;
    SimulatedDevices::SimulatedSpectrometer& device = rig.spectrometer->device;
    // Gives the device and the stored states an output that is on before any key counts, so the
    // test can tell the two apart later.
    ASSERT_TRUE(interface.SetOutput(4, true));
    Platform::SimulatedKeyboard keyboard;
    keyboard.SetKeyHeld(DiagnosticKey::A, true);
    keyboard.SetKeyHeld(DiagnosticKey::D, true);
    keyboard.SetControlHeld(true);
    // The keys are read during the start itself, so stopping right away is enough to see their
    // effect.
    ASSERT_TRUE(interface.StartSampling(0xfffe));
    interface.StopSampling();
    EXPECT_FALSE(device.OutputState(3)) << "Shift is not held";
    EXPECT_TRUE(device.OutputState(4));

    keyboard.SetShiftHeld(true);
    ASSERT_TRUE(interface.StartSampling(0xfffe));
    interface.StopSampling();
    // A and D are held, S and F are not. Output 4 was on before, so its false shows that a
    // released key switches an output off as well.
    const bool expected[] = {true, false, true, false};
    for (int output = 3; output <= 6; ++output)
        EXPECT_EQ(device.OutputState(output), expected[output - 3]) << output;
    // The stored states still have only output 4 on, while the device now has 3 and 5 on instead.
    for (int output = 3; output <= 6; ++output)
        EXPECT_EQ(interface.GetOutput(output), output == 4) << output;
}

// While Ctrl and Shift are held the transmittance spectrum's measurement
// shows the dark (K), else the reference (R), else the intensity (I).
TEST_F(OOAcquisitionTest, CtrlShiftAtThePollShowADiagnosticSpectrumInsteadOfTheTransmittance)
{
    OOInterface& interface = *rig.interface;
    SimulatedDevices::SimulatedSpectrometer& device = rig.spectrometer->device;
    const auto flat = [&](double percent) { return std::vector<double>(size_t(device.GetPixelCount()), percent); };
    // Three different levels, 10, 80 and 40 percent, so that dark, reference and intensity can't
    // be mistaken for one another in the cases below.
    device.SetBrightness(flat(10));
    ASSERT_TRUE(interface.TakeDark());
    device.SetBrightness(flat(80));
    ASSERT_TRUE(interface.TakeReference());
    device.SetBrightness(flat(40));
    const QVector<double> dark = interface.GetDarkSpectrum();
    const QVector<double> reference = interface.GetReferenceSpectrum();
    ASSERT_NE(dark, reference);

    Platform::SimulatedKeyboard keyboard;
    ASSERT_TRUE(interface.PrepareSampling());
    ASSERT_TRUE(interface.StartSampling(0xfffe));
    // Pressed only after the start, where the same two keys would have switched the outputs.
    keyboard.SetControlHeld(true);
    keyboard.SetShiftHeld(true);
    struct Case {
        DiagnosticKey key;
        std::function<double(size_t pixel)> expected;
    };
    // The expectations are functions because the intensity case has to compare with the spectrum
    // delivered in that very scan, which does not exist yet when the table is built.
    const Case cases[] = {
        {DiagnosticKey::K, [&](size_t pixel) { return dark[int(pixel)]; }},
        {DiagnosticKey::R, [&](size_t pixel) { return reference[int(pixel)]; }},
        {DiagnosticKey::I, [&](size_t pixel) { return recorder->values[5][pixel]; }},
    };
    for (const Case& c : cases) {
        keyboard.SetKeyHeld(c.key, true);
        // Emptied so that the wait below ends with a newly delivered spectrum and not with the one
        // of the previous case.
        recorder->values[8].clear();
        rig.clock.AdvanceMilliseconds(500);
        ASSERT_TRUE(PollUntil([&] { return !recorder->values[8].empty(); }));
        ASSERT_EQ(recorder->values[8].size(), recorder->values[5].size());
        // Steps of 97 check 23 pixels spread over the 2,202 instead of every one.
        for (size_t pixel = 0; pixel < recorder->values[8].size(); pixel += 97)
            EXPECT_DOUBLE_EQ(recorder->values[8][pixel], c.expected(pixel)) << int(c.key) << " " << pixel;
        // Released before the next case: K wins over R and R over I, so a key left down would hide
        // the following one.
        keyboard.SetKeyHeld(c.key, false);
    }

    // Without a letter the transmittance comes back: 40 % between 10 % and
    // 80 % of light is 3/7 of the way, H = (3/7 - 0.5) * 1.03 + 0.5.
    recorder->values[8].clear();
    rig.clock.AdvanceMilliseconds(500);
    ASSERT_TRUE(PollUntil([&] { return !recorder->values[8].empty(); }));
    // In numbers: 3/7 is 0.4286, which becomes 0.4264 after the stretch, so about 42.64 percent is
    // expected.
    EXPECT_NEAR(recorder->values[8][100], 100 * ((3.0 / 7 - 0.5) * 1.03 + 0.5), 0.1);
    interface.StopSampling();
}

}  // namespace
