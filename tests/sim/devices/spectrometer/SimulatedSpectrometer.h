#pragma once

#include "platform/usb/SimulatedUsbBus.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace SimulatedDevices {

// What the detector of a spectrometer with its own lamp sees, when a test
// asks for it (SetLightPath): the lamp (outputs 0 and 3 to 7) lights the
// sample, which absorbs in a band; the excitation sources (outputs 1 and 2)
// make the sample glow in its emission band; a dark baseline with seeded
// noise lies under every reading.
struct SimulatedLightPath {
    // What every pixel reads with no light at all, and the standard
    // deviation of each reading's noise, in percent of the range.
    double darkPercent = 5.0;
    double noisePercent = 0.2;
    unsigned seed = 1;
    // The sample's absorbance at each wavelength is the absorbance the
    // sample in the light path gives times a Gaussian of this peak and
    // width (standard deviation).
    double bandPeakNm = 656.0;
    double bandWidthNm = 4.0;
    // Under an excitation source the sample emits, at 100 ms and at the
    // peak, this many percent for each unit of absorbance.
    double emissionPeakNm = 700.0;
    double emissionWidthNm = 10.0;
    double emissionPercentPerAbsorbance = 30.0;
};

// A USB spectrometer at the far end of the simulated bus, speaking the
// protocol of its product id (vendor requests for the maker's own, bulk
// commands, framed packets). Its detector sees a known spectrum: each
// pixel's reading in percent of the range is its brightness (percent at
// 100 ms) times the integration time, times 10^-A when a sample of
// absorbance A stands in the light path, saturating at 100 %. With a light
// path set, the brightness is the lamp's and the readings follow the
// outputs, the band, the emission and the noisy dark (see
// SimulatedLightPath). It knows its serial number, information texts and
// calibration block, logs what it is asked, and can be told to fail
// spectra. Safe to drive from several threads.
class SimulatedSpectrometer final : public Platform::SimulatedUsbDevice {
public:
    static constexpr int VendorId = 0x2457;

    explicit SimulatedSpectrometer(int productId, bool highSpeed = false);

    // ---- What the test sets ----
    // Brightness per pixel (percent at 100 ms); the model's pixel count of
    // them. Default: a smooth peak in the middle.
    void SetBrightness(std::vector<double> percentAt100ms);
    void SetSerialNumber(const QString& serial);
    // The product string descriptor's text (none until told).
    void SetProductString(const std::string& product);
    // Protocol 1 and 2 slots, and the single text of protocol 3.
    void SetInfoString(int slot, const QByteArray& text);
    // The 256-byte block of the maker's spectrometer.
    void SetCalibrationBlock(const QByteArray& block);
    // The next count spectrum reads fail (stall).
    void FailSpectra(int count);
    // Spectra shorter by that many bytes (0: whole).
    void ShortenSpectra(int bytes);
    // Control IN transfers move at most that many bytes (0: no limit), as
    // a wireless link does.
    void LimitControlReads(int bytes);
    // The status answer fails.
    void FailStatus(bool fail);
    // What stands in the light path: asked for its absorbance once for
    // every spectrum the device takes. None (the default): the light passes
    // whole.
    using SampleAbsorbance = std::function<double()>;
    void SetSampleInLightPath(SampleAbsorbance absorbance);
    // The lamp, the band, the emission and the dark noise from now on.
    void SetLightPath(const SimulatedLightPath& path);
    // The wavelength of pixel 0 and the step a pixel (400 nm and 0.25 nm
    // until told); CalibrateLinearly tells it.
    void SetWavelengths(double first, double step);

    // ---- What the test reads ----
    int GetProductId() const { return m_productId; }
    int GetPixelCount() const { return m_pixelCount; }
    int IntegrationTimeUs() const;
    int SpectraServed() const;
    bool OutputState(int index) const;
    // Requests and commands in order: "out 02 v=.. i=..", "cmd 09 00",
    // "frame 04 <payload hex>".
    QStringList Log() const;
    void ClearLog();
    // The raw wire bytes written to a bulk OUT endpoint, in order.
    QByteArray BulkWritten() const;
    // The reading of a pixel now, as the device would send it, without the
    // noise.
    double PercentAt(int pixel) const;
    double WavelengthAt(int pixel) const;

    // ---- SimulatedUsbDevice ----
    std::array<std::uint8_t, 18> Descriptor() const override;
    bool IsHighSpeed() const override { return m_highSpeed; }
    std::string ProductString() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual) override;

private:
    QByteArray StatusBytes() const;
    QByteArray InfoAnswer(int slot) const;
    // The raw spectrum bytes in the model's layout (with the end byte of
    // the bulk protocol).
    QByteArray SpectrumBytes() const;
    bool TakeSpectrumFailure();
    void OnCommand(const QByteArray& bytes);
    void OnFrame(const QByteArray& frame);
    void Queue(std::uint8_t endpoint, const QByteArray& bytes);
    // The absorbance of the sample in the path now (0 without one).
    double SampleAbsorbanceLocked() const;
    double PercentAtLocked(int pixel, double absorbance) const;
    double NoiseLocked() const;
    bool LampOnLocked() const;
    bool ExcitationOnLocked() const;

    mutable std::mutex m_mutex;
    int m_productId;
    int m_protocol;
    int m_pixelCount;
    bool m_highSpeed;
    std::uint8_t m_commandEndpoint;
    std::uint8_t m_responseEndpoint;
    std::uint8_t m_spectrumEndpoint;
    std::uint8_t m_firstSpectrumEndpoint;
    std::vector<double> m_brightness;
    QString m_serial = QStringLiteral("SIM0001");
    std::string m_productString;
    std::map<int, QByteArray> m_infoStrings;
    QByteArray m_calibrationBlock;
    int m_integrationUs = 100000;
    bool m_outputs[8] = {};
    int m_failSpectra = 0;
    int m_shortenBy = 0;
    int m_controlReadLimit = 0;
    bool m_failStatus = false;
    SampleAbsorbance m_sampleAbsorbance;
    std::optional<SimulatedLightPath> m_lightPath;
    mutable std::mt19937 m_noise;
    double m_firstNm = 400.0;
    double m_stepNm = 0.25;
    int m_spectraServed = 0;
    QStringList m_log;
    QByteArray m_bulkWritten;
    // Answers waiting on each IN endpoint.
    std::map<std::uint8_t, std::deque<QByteArray>> m_pending;
};

// Calibration bytes of the three calibration forms, for known wavelengths.
namespace SpectrometerCalibrations {
// The maker's 256-byte block: signature, type 3, the coefficients.
QByteArray MakerBlock(const std::vector<double>& coefficients, quint32 signature = 0x0CA1DA4A, quint16 type = 3);
// The Vexilume text: "C0:<c0>\nC1:<c1>\n...".
QByteArray VexilumeText(const std::vector<double>& coefficients);
// Gives the device the wavelengths first + step * pixel in every form the
// three protocols read: the maker's block, the Vexilume text and the
// information strings 1 to 4.
void CalibrateLinearly(SimulatedSpectrometer& device, double first, double step);
}  // namespace SpectrometerCalibrations

}  // namespace SimulatedDevices
