// A bus adapter's triggered burst comes off the radio in pieces of any
// size, with a length the device chose. However the pieces fall, the burst
// decodes exactly the whole samples of the bytes it owes, never more than
// its length, and is closed once that length has come.
//
// Input: byte 0 chooses the sample size (1 to 8 bytes), bytes 1 and 2 the
// burst's length (little-endian), byte 3 the size of the pieces (1 to 64),
// the rest is what the radio brings.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t HeaderBytes = 4;
    if (size < HeaderBytes || size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const int sampleSize = data[0] % 8 + 1;
    const int burstBytes = data[1] | (data[2] << 8);
    const int pieceBytes = data[3] % 64 + 1;

    QuarvoSensor sensor(1);
    sensor.SetSampleRate(0.001);
    static const ZDatasheetDatabase database;
    QDomDocument document;
    XmlDocumentLoader::Load(
        document,
        QStringLiteral("<Sensor><Measurement ID=\"1\" Type=\"RawDigital\" DataSize=\"%1\"/></Sensor>").arg(sampleSize),
        QStringLiteral("burst measurement"));
    auto measurement = std::make_unique<QuarvoMeasurement>();
    measurement->SetSensor(&sensor);
    measurement->LoadFromDatasheet(document.documentElement().firstChildElement(), database, {});
    sensor.AddMeasurement(std::move(measurement))->GetMacro()->SetDeliveryBuffer(16, true);
    if (!sensor.LinkMacros() || sensor.GetSampleSize() != sampleSize)
        std::abort();
    sensor.ResetForStart();
    const int startIndex = sensor.GetSampleIndex();

    AdapterBurst burst;
    burst.Begin(burstBytes, sampleSize);
    const quint8* bytes = data + HeaderBytes;
    const int length = static_cast<int>(size - HeaderBytes);
    bool completed = false;
    for (int offset = 0; offset < length; offset += pieceBytes) {
        const bool ended = burst.Take(sensor, bytes + offset, std::min(pieceBytes, length - offset));
        if (ended && completed)
            std::abort();
        completed = completed || ended;
    }
    const int owed = std::min(length, burstBytes);
    if (sensor.GetSampleIndex() - startIndex != owed / sampleSize)
        std::abort();
    if (burst.IsOpen() != (length < burstBytes) || completed != (burstBytes > 0 && length >= burstBytes))
        std::abort();
    return 0;
}
