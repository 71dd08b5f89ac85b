/*
 * Plays the device end of a simulated USB spectrometer. OnControlIn, OnControlOut and OnBulk each
 * take m_mutex, log the transfer and change or read the shared state; the private helpers expect
 * that lock to be held already. A spectrum is computed when it is asked for, from the brightness,
 * integration time, outputs and sample of that moment. Bulk answers wait in m_pending for their
 * endpoint, so a command must be written before its answer can be read. The sample callback runs
 * under the same non-recursive mutex and must not call the device's locking methods.
 */
#include "sim/devices/spectrometer/SimulatedSpectrometer.h"

#include "hardware/wired/spectrometer/SpectrometerModel.h"
#include "hardware/wired/spectrometer/SpectrometerWire.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SimulatedDevices {

namespace {

// With request 0x05 this index selects the calibration block; with another index the request's
// value picks an information slot.
constexpr std::uint16_t CalibrationIndex = 0xA500;
// How much of a spectrum goes to the first-spectrum endpoint when a high-speed device splits it
// over two endpoints.
constexpr int SimulatedFirstSpectrumBytes = 2048;

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

std::vector<double> DefaultBrightness(int pixels)
{
    std::vector<double> brightness(static_cast<size_t>(pixels));
    for (int i = 0; i < pixels; ++i) {
        // The Gaussian scales with the detector. With 2048 pixels the centre is 1024 and the scale
        // 256, so pixel 1024 reads 40 percent and pixel 1280 reads 2 + 38/e, about 16.
        const double x = (i - pixels / 2.0) / (pixels / 8.0);
        brightness[static_cast<size_t>(i)] = 2.0 + 38.0 * std::exp(-x * x);
    }
    return brightness;
}

}  // namespace

SimulatedSpectrometer::SimulatedSpectrometer(int productId, bool highSpeed)
    : m_productId(productId),
      m_protocol(SpectrometerModels::ProtocolOf(productId)),
      m_highSpeed(highSpeed)
{
    // An unknown product id gives no model, and the fallbacks below then apply. A first-spectrum
    // endpoint of 0 means that the spectrum is not split.
    const SpectrometerModel* model = SpectrometerModels::Find(productId);
    m_pixelCount = model ? model->pixelCount : 2048;
    m_commandEndpoint = model ? model->commandOut : 0x02;
    m_responseEndpoint = model ? model->responseIn : 0x87;
    m_spectrumEndpoint = model ? model->spectrumIn : 0x82;
    m_firstSpectrumEndpoint = model ? model->firstSpectrumIn : 0;
    m_brightness = DefaultBrightness(m_pixelCount);
}

void SimulatedSpectrometer::SetBrightness(std::vector<double> percentAt100ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // PercentAtLocked indexes this vector without a bounds check, so it must hold exactly one
    // entry per pixel. A short list is filled with dark pixels and a long one is cut.
    percentAt100ms.resize(static_cast<size_t>(m_pixelCount), 0.0);
    m_brightness = std::move(percentAt100ms);
}

void SimulatedSpectrometer::SetSerialNumber(const QString& serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serial = serial;
}

void SimulatedSpectrometer::SetProductString(const std::string& product)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_productString = product;
}

std::string SimulatedSpectrometer::ProductString() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_productString;
}

void SimulatedSpectrometer::SetInfoString(int slot, const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_infoStrings[slot] = text;
}

void SimulatedSpectrometer::SetCalibrationBlock(const QByteArray& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calibrationBlock = block;
}

void SimulatedSpectrometer::FailSpectra(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failSpectra = count;
}

void SimulatedSpectrometer::ShortenSpectra(int bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shortenBy = bytes;
}

void SimulatedSpectrometer::LimitControlReads(int bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_controlReadLimit = bytes;
}

void SimulatedSpectrometer::FailStatus(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failStatus = fail;
}

void SimulatedSpectrometer::SetSampleInLightPath(SampleAbsorbance absorbance)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sampleAbsorbance = std::move(absorbance);
}

void SimulatedSpectrometer::SetLightPath(const SimulatedLightPath& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lightPath = path;
    // Seeding here restarts the noise, so setting the same path again repeats the same sequence of
    // readings.
    m_noise.seed(path.seed);
}

void SimulatedSpectrometer::SetWavelengths(double first, double step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firstNm = first;
    m_stepNm = step;
}

double SimulatedSpectrometer::WavelengthAt(int pixel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firstNm + m_stepNm * pixel;
}

int SimulatedSpectrometer::IntegrationTimeUs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_integrationUs;
}

int SimulatedSpectrometer::SpectraServed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_spectraServed;
}

bool SimulatedSpectrometer::OutputState(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The range test comes first, so an index outside 0 to 7 reads as off and never touches the
    // array.
    return index >= 0 && index < 8 && m_outputs[index];
}

QStringList SimulatedSpectrometer::Log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

void SimulatedSpectrometer::ClearLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
    // Answers still waiting in m_pending and the count of spectra survive this call.
    m_bulkWritten.clear();
}

QByteArray SimulatedSpectrometer::BulkWritten() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bulkWritten;
}

double SimulatedSpectrometer::PercentAt(int pixel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // This asks the sample callback once more, in addition to the calls made for spectra, which
    // matters to a callback that counts or steps. The pixel must lie within the pixel count.
    return PercentAtLocked(pixel, SampleAbsorbanceLocked());
}

double SimulatedSpectrometer::SampleAbsorbanceLocked() const
{
    if (!m_sampleAbsorbance)
        return 0.0;
    const double absorbance = m_sampleAbsorbance();
    // A NaN or infinite absorbance would spread through the power below into the readings, so it
    // counts as no sample.
    return std::isfinite(absorbance) ? absorbance : 0.0;
}

bool SimulatedSpectrometer::LampOnLocked() const
{
    // The end pointer m_outputs + 8 is one past the last output, so the range covers outputs 3 to
    // 7.
    return m_outputs[0] || std::any_of(m_outputs + 3, m_outputs + 8, [](bool on) { return on; });
}

bool SimulatedSpectrometer::ExcitationOnLocked() const
{
    return m_outputs[1] || m_outputs[2];
}

double SimulatedSpectrometer::PercentAtLocked(int pixel, double absorbance) const
{
    const double timeFactor = m_integrationUs / 100000.0;
    // Brightness is scaled by time before absorption and capped at 100 last. A pixel of 40 percent
    // at 400 ms would reach 160, but absorbance 1 brings it to 16 and it does not saturate.
    const double brightness = m_brightness[static_cast<size_t>(pixel)] * timeFactor;
    if (!m_lightPath)
        return std::min(brightness * std::pow(10.0, -absorbance), 100.0);
    const SimulatedLightPath& path = *m_lightPath;
    const double wavelength = m_firstNm + m_stepNm * pixel;
    // Gives 1 at the peak and about 0.607 one width away from it.
    const auto gaussian = [wavelength](double peak, double width) {
        const double x = (wavelength - peak) / width;
        return std::exp(-x * x / 2.0);
    };
    // The dark baseline does not grow with the integration time; the lamp and emission terms added
    // to it do.
    double reading = path.darkPercent;
    // The band shapes the absorbance in the exponent, not the light. With absorbance 1 the band
    // peak passes 10 percent of the lamp, and one width away 10^-0.607 passes about 25 percent.
    if (LampOnLocked())
        reading += brightness * std::pow(10.0, -absorbance * gaussian(path.bandPeakNm, path.bandWidthNm));
    // Emission adds to the lamp's light when both are on. At 100 ms, absorbance 0.5 and the
    // default path, the emission peak adds 30 * 0.5 = 15 percent.
    if (ExcitationOnLocked())
        reading += path.emissionPercentPerAbsorbance * absorbance * timeFactor *
                   gaussian(path.emissionPeakNm, path.emissionWidthNm);
    return std::min(reading, 100.0);
}

double SimulatedSpectrometer::NoiseLocked() const
{
    // The normal distribution needs a positive deviation, so zero or negative noise is handled
    // here and draws nothing from the generator.
    if (!m_lightPath || m_lightPath->noisePercent <= 0.0)
        return 0.0;
    // The distribution is made anew for every reading; the sequence lives in m_noise, which is
    // mutable so that const readers can advance it.
    std::normal_distribution<double> noise(0.0, m_lightPath->noisePercent);
    return noise(m_noise);
}

std::array<std::uint8_t, 18> SimulatedSpectrometer::Descriptor() const
{
    // The first two bytes are the descriptor's length and its type, device; bytes not set below
    // stay zero.
    std::array<std::uint8_t, 18> descriptor{18, 1};
    // USB sends these ids low byte first, so vendor 0x2457 becomes 57 24.
    descriptor[8] = std::uint8_t(VendorId);
    descriptor[9] = std::uint8_t(VendorId >> 8);
    descriptor[10] = std::uint8_t(m_productId);
    descriptor[11] = std::uint8_t(m_productId >> 8);
    // The string index of the product, 0 when it names none.
    std::lock_guard<std::mutex> lock(m_mutex);
    descriptor[15] = m_productString.empty() ? 0 : 2;
    return descriptor;
}

QByteArray SimulatedSpectrometer::StatusBytes() const
{
    QByteArray status(SpectrometerWire::StatusSize, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(status.data());
    qToLittleEndian<quint16>(static_cast<quint16>(m_pixelCount), bytes);
    // The model decides the unit and width of the time field. 100000 us goes out as the 16-bit
    // value 100 on a millisecond model, which drops any fraction, and as a 32-bit count of
    // microseconds on the others.
    if (SpectrometerModels::IsMillisecondModel(m_productId)) {
        qToLittleEndian<quint16>(static_cast<quint16>(m_integrationUs / 1000), bytes + 2);
    } else {
        qToLittleEndian<qint32>(m_integrationUs, bytes + 2);
        bytes[14] = m_highSpeed ? 1 : 0;
    }
    return status;
}

QByteArray SimulatedSpectrometer::InfoAnswer(int slot) const
{
    // Two bytes of echo, then the text, zero-padded.
    QByteArray answer(128, '\0');
    answer[0] = 0x05;
    answer[1] = static_cast<char>(slot);
    // A slot that was never set answers with the echo and an all-zero text instead of failing.
    const QByteArray text = m_infoStrings.count(slot) ? m_infoStrings.at(slot) : QByteArray();
    // The cap of 126 keeps the copy inside the 128 bytes after the two echo bytes. A text of that
    // length or more leaves no closing zero.
    std::memcpy(answer.data() + 2, text.constData(), static_cast<size_t>(std::min<int>(text.size(), 126)));
    return answer;
}

QByteArray SimulatedSpectrometer::SpectrumBytes() const
{
    // Millisecond models send blocks of 64 low bytes followed by 64 high bytes. 100 pixels need
    // two blocks, so 256 bytes; the other layout would take 200.
    const bool blocks = SpectrometerModels::IsMillisecondModel(m_productId);
    // The block layout pads a last, partial block.
    QByteArray bytes(blocks ? (m_pixelCount + 63) / 64 * 128 : m_pixelCount * 2, '\0');
    std::vector<std::uint8_t> raw(static_cast<size_t>(bytes.size()), 0);
    // Asked once before the loop, so that all pixels of a spectrum see the same sample even if the
    // callback changes its answer from call to call.
    const double absorbance = SampleAbsorbanceLocked();
    for (int i = 0; i < m_pixelCount; ++i) {
        // Noise can push a reading below 0 or above 100, so the clamp must follow the addition to
        // keep the percentage in range for the raw word.
        const double percent = std::clamp(PercentAtLocked(i, absorbance) + NoiseLocked(), 0.0, 100.0);
        const std::uint16_t word = SpectrometerWire::RawWordForPercent(m_productId, percent);
        if (blocks) {
            // Pixel 70 is place 6 of block 1: its low byte lands at 128 + 6 = 134 and its high
            // byte at 198.
            const size_t block = static_cast<size_t>(i / 64) * 128;
            raw[block + static_cast<size_t>(i % 64)] = static_cast<std::uint8_t>(word);
            raw[block + static_cast<size_t>(i % 64) + 64] = static_cast<std::uint8_t>(word >> 8);
        } else {
            // Here the two bytes of a pixel are neighbours: pixel 70 fills bytes 140 and 141.
            raw[2 * static_cast<size_t>(i)] = static_cast<std::uint8_t>(word);
            raw[2 * static_cast<size_t>(i) + 1] = static_cast<std::uint8_t>(word >> 8);
        }
    }
    std::memcpy(bytes.data(), raw.data(), raw.size());
    // The end byte is added before the cut below, so shortening by one byte in protocol 2 removes
    // just this mark and leaves the pixels whole.
    if (m_protocol == 2)
        bytes.append(char(0x69));
    // A cut longer than the spectrum gives an empty answer.
    return bytes.left(std::max(0, int(bytes.size()) - m_shortenBy));
}

// Called once for each spectrum request, before the bytes are built. The counter moves before the
// failure test, so refused requests count as well: after FailSpectra(2), the third request is the
// first to succeed and SpectraServed has risen by 3.
bool SimulatedSpectrometer::TakeSpectrumFailure()
{
    ++m_spectraServed;
    if (m_failSpectra == 0)
        return false;
    --m_failSpectra;
    return true;
}

void SimulatedSpectrometer::Queue(std::uint8_t endpoint, const QByteArray& bytes)
{
    // Answers for one endpoint leave in the order they came, as OnBulk takes them from the front.
    m_pending[endpoint].push_back(bytes);
}

bool SimulatedSpectrometer::OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                        std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logged before the request is judged, so refused requests appear in the log too.
    m_log.append(QStringLiteral("in %1 v=%2 i=%3")
                     .arg(request, 2, 16, QLatin1Char('0'))
                     .arg(value)
                     .arg(index, 0, 16));
    QByteArray answer;
    switch (request) {
    case 0xFE:
        if (m_failStatus)
            return false;
        answer = StatusBytes();
        break;
    case 0x05:
        answer = index == CalibrationIndex ? m_calibrationBlock : InfoAnswer(value);
        break;
    case 0x08:
        answer = m_serial.toLatin1();
        break;
    case 0x09:
        // Over a wireless link: from the pixel in value on.
        if (TakeSpectrumFailure())
            return false;
        // Two bytes make a pixel, so value 100 skips 200 bytes, and a start past the end gives an
        // empty answer. Each such request computes a new spectrum and is counted, so the pieces of
        // one read in parts carry fresh noise.
        answer = SpectrumBytes().mid(value * 2);
        break;
    default:
        return false;
    }
    // The transfer is the smallest of the caller's buffer, the answer and, if set, the control
    // read limit.
    actual = std::min(length, int(answer.size()));
    if (m_controlReadLimit > 0)
        actual = std::min(actual, m_controlReadLimit);
    std::memcpy(buffer, answer.constData(), static_cast<size_t>(actual));
    return true;
}

bool SimulatedSpectrometer::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                         const std::uint8_t*, int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.append(QStringLiteral("out %1 v=%2 i=%3").arg(request, 2, 16, QLatin1Char('0')).arg(value).arg(index));
    switch (request) {
    case 0x02:
        // The time is split over both fields, with the high 16 bits in index. 100000 us is 0x186A0
        // and arrives as value 0x86A0 and index 1.
        m_integrationUs = value | (index << 16);
        return true;
    case 0x03:
        // There are eight outputs; a higher index changes nothing and the request is refused.
        if (index < 8)
            m_outputs[index] = value != 0;
        return index < 8;
    // The spectrum is taken now and waits on the bulk endpoint, so later changes to outputs or
    // sample do not alter it.
    case 0x09:
        if (TakeSpectrumFailure())
            return false;
        Queue(m_spectrumEndpoint, SpectrumBytes());
        return true;
    default:
        return true;
    }
}

// Runs under the lock taken by OnBulk, which passes at least one byte. A command that fails or is
// unknown queues nothing, and the host notices when its next read finds no answer.
void SimulatedSpectrometer::OnCommand(const QByteArray& bytes)
{
    m_log.append(QStringLiteral("cmd %1").arg(Hex(bytes)));
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    switch (data[0]) {
    case 0x02: {
        int time = qFromLittleEndian<quint16>(data + 1);
        // The command's length tells the width of the time. The three bytes 02 64 00 carry 100,
        // which a millisecond model stores as 100000 us.
        if (bytes.size() >= 5)
            time = qFromLittleEndian<qint32>(data + 1);
        m_integrationUs = SpectrometerModels::IsMillisecondModel(m_productId) ? time * 1000 : time;
        break;
    }
    case 0x03:
        // A two-byte command names no output and switches output 0. The remainder keeps the index
        // inside the array, so 11 addresses output 3.
        m_outputs[bytes.size() >= 3 ? data[2] % 8 : 0] = data[1] != 0;
        break;
    case 0x05:
        Queue(m_responseEndpoint, InfoAnswer(bytes.size() > 1 ? data[1] : 0));
        break;
    case 0x08:
        Queue(m_responseEndpoint, QByteArray(1, char(0x08)) + m_serial.toLatin1() + QByteArray(1, '\0'));
        break;
    case 0x09: {
        if (TakeSpectrumFailure())
            break;
        const QByteArray spectrum = SpectrumBytes();
        // The split needs both an endpoint for it and high speed. In protocol 2, 2048 pixels make
        // 4097 bytes: 2048 go to the first endpoint and 2049, with the end byte, to the other.
        if (m_firstSpectrumEndpoint != 0 && m_highSpeed) {
            Queue(m_firstSpectrumEndpoint, spectrum.left(SimulatedFirstSpectrumBytes));
            Queue(m_spectrumEndpoint, spectrum.mid(SimulatedFirstSpectrumBytes));
        } else {
            Queue(m_spectrumEndpoint, spectrum);
        }
        break;
    }
    case 0xFE:
        if (!m_failStatus)
            Queue(m_responseEndpoint, StatusBytes());
        break;
    default:
        break;
    }
}

void SimulatedSpectrometer::OnFrame(const QByteArray& frame)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.constData());
    const QByteArray payload = SpectrometerWire::FramePayload(bytes, int(frame.size()));
    // A frame too short to hold a type counts as type 0 and gets an empty frame back.
    const std::uint8_t type = frame.size() > 4 ? bytes[4] : 0;
    m_log.append(QStringLiteral("frame %1 %2").arg(type, 2, 16, QLatin1Char('0')).arg(Hex(payload)).trimmed());
    QByteArray answer;
    switch (type) {
    case 1:
        answer = "Vexilume SN:" + m_serial.toLatin1() + "\r\n";
        break;
    case 3:
        // A shorter payload leaves the integration time as it was, but the frame is still
        // answered.
        if (payload.size() >= 3)
            m_integrationUs = SpectrometerWire::IntegrationTimeFromPayload(
                reinterpret_cast<const std::uint8_t*>(payload.constData()));
        break;
    case 4:
        // Returning here skips the answer frame, so the host's read times out.
        if (TakeSpectrumFailure())
            return;
        answer = QByteArray(5, '\0') + SpectrumBytes();
        break;
    case 7:
        answer = m_infoStrings.count(0) ? m_infoStrings.at(0) : QByteArray();
        break;
    case 0x31:
        // The sense is inverted: a payload byte of 0 switches output 7 on and another value
        // switches it off.
        if (!payload.isEmpty())
            m_outputs[7] = payload[0] == 0;
        break;
    default:
        break;
    }
    // The answer repeats the type of the request. Types that set something or are unknown get an
    // empty payload, which serves as the acknowledgement.
    Queue(m_responseEndpoint, SpectrometerWire::BuildFrame(type, answer));
}

bool SimulatedSpectrometer::OnBulk(std::uint8_t endpoint, std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The top bit of a USB endpoint address marks the direction: clear means that the host writes
    // and buffer holds its data.
    if (!(endpoint & 0x80)) {
        if (endpoint != m_commandEndpoint || length < 1)
            return false;
        const QByteArray bytes(reinterpret_cast<const char*>(buffer), length);
        m_bulkWritten.append(bytes);
        if (m_protocol == 3)
            OnFrame(bytes);
        else
            OnCommand(bytes);
        actual = length;
        return true;
    }
    auto& queue = m_pending[endpoint];
    if (queue.empty())
        return false;  // a time-out: nothing to answer
    // Copied before the pop, which destroys the queued element. One read uses up one answer;
    // whatever does not fit into length is dropped.
    const QByteArray answer = queue.front();
    queue.pop_front();
    actual = std::min(length, int(answer.size()));
    std::memcpy(buffer, answer.constData(), static_cast<size_t>(actual));
    return true;
}

namespace SpectrometerCalibrations {

QByteArray MakerBlock(const std::vector<double>& coefficients, quint32 signature, quint16 type)
{
    QByteArray block(256, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.data());
    qToLittleEndian<quint32>(signature, bytes);
    qToLittleEndian<quint16>(type, bytes + 4);
    // The field counts bytes, not coefficients: two coefficients give 16.
    qToLittleEndian<quint16>(static_cast<quint16>(coefficients.size() * 8), bytes + 6);
    // The bound stops at the end of the block, which has room for 31 coefficients after the 8-byte
    // header.
    for (size_t i = 0; i < coefficients.size() && 8 + 8 * i + 8 <= 256; ++i) {
        quint64 bits;
        // The double's bits are copied to an integer so that they can be written in little-endian
        // order on any host.
        std::memcpy(&bits, &coefficients[i], sizeof bits);
        qToLittleEndian<quint64>(bits, bytes + 8 + 8 * i);
    }
    return block;
}

QByteArray VexilumeText(const std::vector<double>& coefficients)
{
    QByteArray text = "Calibration\n";
    // Seventeen significant digits bring a double back unchanged when parsed. Coefficients 400 and
    // 0.25 give the lines C0:400 and C1:0.25.
    for (size_t i = 0; i < coefficients.size(); ++i)
        text += "C" + QByteArray::number(int(i)) + ":" + QByteArray::number(coefficients[i], 'g', 17) + "\n";
    return text;
}

void CalibrateLinearly(SimulatedSpectrometer& device, double first, double step)
{
    const std::vector<double> coefficients{first, step};
    device.SetWavelengths(first, step);
    device.SetCalibrationBlock(MakerBlock(coefficients));
    device.SetInfoString(0, VexilumeText(coefficients));
    // number() without a precision keeps six significant digits, so 400.12345 goes into this slot
    // as 400.123, while the block and the text carry the full value.
    device.SetInfoString(1, QByteArray::number(first));
    device.SetInfoString(2, QByteArray::number(step));
    device.SetInfoString(3, "0");
    device.SetInfoString(4, "0");
}

}  // namespace SpectrometerCalibrations

}  // namespace SimulatedDevices
