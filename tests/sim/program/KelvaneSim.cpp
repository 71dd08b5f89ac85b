// kelvane-sim: the program's own start with the simulated USB bus in place
// of the machine's and one simulated spectrometer (2,048 pixels, 400 nm and
// 0.25 nm a pixel, its own lamp and a noisy dark) plugged into it, so that
// the spectrometry pages can be played without a device. "kelvane-sim
// --stdio" serves the page as "kelvane --stdio" does. The sample in the spectrometer's light path is the
// cuvette a demo puts in (see CuvetteFile.h).
#include "app/shell/window/ProgramStart.h"
#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/spectrometer/CuvetteFile.h"
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"


int main(int argc, char** argv)
{
    // Made before the program and kept past its end: the cable managers
    // use the bus until the engine is down.
    static Platform::SimulatedUsbBus bus;
    static SimulatedDevices::SimulatedSpectrometer spectrometer(SpectrometerModels::Usb2000ProductId);
    SimulatedDevices::SpectrometerCalibrations::CalibrateLinearly(spectrometer, 400.0, 0.25);
    spectrometer.SetSampleInLightPath(&SimulatedDevices::CuvetteFile::Read);
    // A lamp, a dark baseline and an absorbance band whose peak is the
    // demo's analysis wavelength; the noise stays below what the demo's
    // three decimals show.
    SimulatedDevices::SimulatedLightPath light;
    light.bandPeakNm = 656.0;
    light.bandWidthNm = 20.0;
    light.noisePercent = 0.02;
    spectrometer.SetLightPath(light);
    bus.Plug(spectrometer);
    return RunKelvaneProgram(argc, argv, &bus);
}
