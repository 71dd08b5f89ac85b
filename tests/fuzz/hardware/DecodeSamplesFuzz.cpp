// Device packets reach a sensor's decoding as they come off the wire: any
// length, any bytes. A sensor of mixed raw kinds decodes them whole and
// decimated without reading past the packet or a crash, and its sample
// counting stays consistent.
//
// Input: the first byte chooses the decimation (0 keeps every sample), the
// rest is the packet.
#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

namespace {

// Every raw kind, a conversion of one of them and a calibrated raw channel
// that the linking orders last.
const char* const DecodeFuzzMeasurements[] = {
    "ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\"",
    "ID=\"2\" Type=\"RawDigital\" DataSize=\"1\" UserCalType=\"Polynomial:1\"",
    "ID=\"3\" Type=\"RawDigital\" DataSize=\"2\" TwosComp=\"1\"",
    "ID=\"4\" Type=\"RawDigital\" DataSize=\"5\"",
    "ID=\"5\" Type=\"Direct\" DataSize=\"4\"",
    "ID=\"6\" Type=\"RawAnalog\" DataSize=\"3\"",
    "ID=\"7\" Type=\"LinearConv\" Inputs=\"1\" Params=\"2,1\"",
    "ID=\"8\" Type=\"RawDigital\" DataSize=\"8\"",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    QuarvoSensor sensor(1);
    sensor.SetSampleRate(0.01);
    static const ZDatasheetDatabase database;
    for (const char* attributes : DecodeFuzzMeasurements) {
        QDomDocument document;
        XmlDocumentLoader::Load(document,
                                QStringLiteral("<Sensor><Measurement %1/></Sensor>").arg(QLatin1String(attributes)),
                                QStringLiteral("decode measurement"));
        auto measurement = std::make_unique<QuarvoMeasurement>();
        measurement->SetSensor(&sensor);
        measurement->LoadFromDatasheet(document.documentElement().firstChildElement(), database, {});
        sensor.AddMeasurement(std::move(measurement))->GetMacro()->SetDeliveryBuffer(16, true);
    }
    if (!sensor.LinkMacros())
        std::abort();

    const int decimation = data[0] % 5;
    const quint8* packet = data + 1;
    const int length = static_cast<int>(size - 1);
    sensor.ResetForStart();
    sensor.DecodeSamples(packet, length, false);
    const int whole = length / sensor.GetSampleSize();
    if (sensor.GetSampleIndex() != whole)
        std::abort();

    sensor.SetDecimation(decimation);
    sensor.ResetForStart();
    sensor.DecodeSamples(packet, length, true);
    sensor.DecodeSamples(packet, length / 2, false);
    if (sensor.GetDecimationPhase() < 0 || (decimation > 0 && sensor.GetDecimationPhase() >= decimation))
        std::abort();
    return 0;
}
