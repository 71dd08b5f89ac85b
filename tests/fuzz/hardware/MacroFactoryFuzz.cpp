// Measurement elements come from datasheets and smart sensors: the factory
// builds a macro from any attributes, the list links whatever inputs they
// name, and packets of any length run through it in every delivery mode
// without a read past the packet or a crash.
//
// Input: a "Sensor" element (attribute ID, the sensor id) whose "Measurement"
// children (attribute ID, the measurement id) are built in order; after a
// line "#packet", the bytes of the packet.
#include "experiment/ZDerivativeSettings.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoMacroList.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

namespace {

constexpr int MaxFuzzMeasurements = 64;

void RunPacket(QuarvoMacroList& list, const QByteArray& packet, bool logged)
{
    list.ProcessPacket(reinterpret_cast<const quint8*>(packet.constData()), packet.size(), 0.01, 1.0, logged);
}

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

    ZDerivativeSettings derivativeSettings;
    derivativeSettings.SetAdaptive(true);
    const MeasurementMacroServices services{&derivativeSettings};
    QuarvoSensor sensor(root.attribute(QStringLiteral("ID")).toInt());
    sensor.SetSampleRate(0.01);
    int count = 0;
    for (QDomElement element = root.firstChildElement(QStringLiteral("Measurement"));
         !element.isNull() && count < MaxFuzzMeasurements;
         element = element.nextSiblingElement(QStringLiteral("Measurement")), ++count) {
        QuarvoMeasurement* measurement = sensor.AddMeasurement(
            std::make_unique<QuarvoMeasurement>(element.attribute(QStringLiteral("ID")).toInt()));
        measurement->SetMacro(CreateMeasurementMacro(element, measurement, services));
        if (!measurement->GetMacro())
            std::abort();
    }

    QuarvoMacroList list;
    LinkMacroList(list, sensor.GetMeasurementList(true));
    if (GetSampleSize(list) < 0)
        std::abort();
    for (QuarvoMeasurementMacro* macro : list.Macros()) {
        double gain = 0.0;
        double offset = 0.0;
        macro->GetLinearChain(&gain, &offset);
        macro->IsLive();
        macro->IsDataSetLive();
    }
    std::vector<QuarvoMeasurement*> masked;
    CollectMaskedMeasurements(list, 0x5, masked);

    // Direct batches, pair by pair, and a triggered ring on the first
    // measurement.
    QuarvoTriggerState trigger;
    trigger.frameMode = 2;
    trigger.triggerLevel = 0.5;
    trigger.bufferTime1 = 0.02;
    trigger.bufferTime2 = 0.05;
    const std::vector<QuarvoMeasurement*> measurements = sensor.GetMeasurementList(true);
    trigger.triggerMeasurement = measurements.empty() ? nullptr : measurements.front();
    for (const auto& [capacity, direct] : {std::pair{4, true}, std::pair{0, true}, std::pair{8, false}}) {
        for (QuarvoMeasurementMacro* macro : list.Macros()) {
            macro->SetDeliveryBuffer(capacity, direct);
            macro->GetDeliveryBuffer().SetTriggerState(direct ? nullptr : &trigger);
            macro->SetAveraging(capacity);
        }
        ResetMacroList(list);
        RunPacket(list, packet, false);
        RunPacket(list, packet.left(packet.size() / 2 + 1), false);
        if (trigger.triggered) {
            trigger.triggerHandled = true;
            for (QuarvoMeasurementMacro* macro : list.Macros())
                macro->GetDeliveryBuffer().DeliverBufferedSamples();
        }
        RunPacket(list, packet, true);
        list.FlushDerivatives();
    }
    ZeroMacroList(list);
    return 0;
}
