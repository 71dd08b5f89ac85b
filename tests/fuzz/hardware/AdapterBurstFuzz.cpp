// A bus adapter's triggered burst comes off the radio in pieces of any
// size, with a length the device chose. However the pieces fall, the burst
// decodes exactly the whole samples of the bytes it owes, never more than
// its length, and ends once that length has come (at once for a length of
// 0); a burst left short ends after the bounded run of polls without bytes,
// with nothing more decoded.
//
// Input: byte 0 chooses the raw measurement's DataSize among those the raw
// macros decode, bytes 1 and 2 the burst's length (little-endian), byte 3
// the size of the pieces (1 to 64), the rest is what the radio brings.
#include "core/support/XmlDocumentLoader.h"
#include "hardware/bluetooth/interface/AdapterBurst.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <algorithm>
#include <cstdlib>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t HeaderBytes = 4;
    if (size < HeaderBytes || size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    // DataSize 5 is a 4-byte float: the sample size is the macro's.
    static constexpr int DecodedDataSizes[] = {1, 2, 4, 5, 8};
    const int dataSize = DecodedDataSizes[data[0] % std::size(DecodedDataSizes)];
    const int burstBytes = data[1] | (data[2] << 8);
    const int pieceBytes = data[3] % 64 + 1;

    QuarvoSensor sensor(1);
    sensor.SetSampleRate(0.001);
    static const ZDatasheetDatabase database;
    QDomDocument document;
    XmlDocumentLoader::Load(
        document,
        QStringLiteral("<Sensor><Measurement ID=\"1\" Type=\"RawDigital\" DataSize=\"%1\"/></Sensor>").arg(dataSize),
        QStringLiteral("burst measurement"));
    auto measurement = std::make_unique<QuarvoMeasurement>();
    measurement->SetSensor(&sensor);
    measurement->LoadFromDatasheet(document.documentElement().firstChildElement(), database, {});
    QuarvoMeasurementMacro* macro = sensor.AddMeasurement(std::move(measurement))->GetMacro();
    macro->SetDeliveryBuffer(16, true);
    const int sampleSize = macro->GetDataSize();
    if (!sensor.LinkMacros() || sampleSize <= 0 || sensor.GetSampleSize() != sampleSize)
        std::abort();
    sensor.ResetForStart();
    const int startIndex = sensor.GetSampleIndex();

    AdapterBurst burst;
    burst.Begin(burstBytes, sampleSize);
    const quint8* bytes = data + HeaderBytes;
    const int length = static_cast<int>(size - HeaderBytes);
    for (int offset = 0; offset < length; offset += pieceBytes)
        burst.Take(sensor, bytes + offset, std::min(pieceBytes, length - offset));
    const int owed = std::min(length, burstBytes);
    const int decoded = sensor.GetSampleIndex() - startIndex;
    if (decoded != owed / sampleSize)
        std::abort();
    const bool complete = length >= burstBytes;
    if (burst.IsOpen() == complete || burst.HasEnded() != complete)
        std::abort();
    // Polls without bytes: the bound ends a short burst, with nothing more.
    for (int poll = 1; poll <= AdapterBurst::PollsWithoutBytesEndingABurst; ++poll) {
        burst.Take(sensor, bytes, 0);
        if (burst.HasEnded() != (complete || poll == AdapterBurst::PollsWithoutBytesEndingABurst))
            std::abort();
    }
    if (sensor.GetSampleIndex() - startIndex != decoded)
        std::abort();
    return 0;
}
