// Smart sensors send their own Sensor element: its measurements are built
// from whatever attributes it holds, and a packet then decodes through them
// without a read past the packet or a crash.
//
// Input: a "Sensor" element (attribute ID, the sensor id) whose
// "Measurement" children are built in order; after a line "#packet", the
// bytes of the packet.
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int MaxSensorFuzzMeasurements = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const FuzzSupport::XmlWithFile input = FuzzSupport::SplitXmlAt(data, size, QByteArrayLiteral("\n#packet\n"));
    const QByteArray& packet = input.file;

    QDomDocument document;
    const QDomElement root = FuzzSupport::ParseElement(input.xml, document);
    if (root.isNull())
        return 0;

    static const ZDatasheetDatabase database;
    QuarvoSensor sensor(root.attribute(QStringLiteral("ID")).toInt());
    int count = 0;
    for (QDomElement element = root.firstChildElement(QStringLiteral("Measurement"));
         !element.isNull() && count < MaxSensorFuzzMeasurements;
         element = element.nextSiblingElement(QStringLiteral("Measurement")), ++count) {
        auto measurement = std::make_unique<QuarvoMeasurement>();
        measurement->SetSensor(&sensor);
        if (!measurement->LoadFromDatasheet(element, database, {}) || !measurement->GetMacro())
            std::abort();
        QuarvoMeasurement* added = sensor.AddMeasurement(std::move(measurement));
        added->GetMacro()->SetDeliveryBuffer(8, true);
        added->SetCurrentValue(added->GetDefaultUnit());
        added->GetCurrentValueIndex();
        QStringList labels;
        QVector<double> values;
        bool hasCustom = false;
        added->GetValueList(labels, values, hasCustom);
        added->GetSamplePeriod();
    }
    sensor.LinkMacros();
    sensor.SetSampleRate(0.05);
    sensor.ResetForStart();
    sensor.DecodeSamples(reinterpret_cast<const quint8*>(packet.constData()), packet.size(), false);
    return 0;
}
