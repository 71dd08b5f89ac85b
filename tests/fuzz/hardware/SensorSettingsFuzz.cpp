// A sensor's settings come from a workbook: any element is read into a
// sensor built from a fixed datasheet (a constant, an ISE measurement, a
// polynomial calibration and photogate timing marks), saved, read into a
// second sensor and saved again; the two saved texts must agree.
//
// Input: the sensor's settings element with its Measurement children.
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/QuarvoSensor.h"

#include "core/support/XmlDocumentLoader.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

namespace {

const char SensorSettingsFuzzDatasheet[] =
    "<Sensor ID=\"1131\">"
    "<Measurement ID=\"0\" Type=\"Constant\" Value=\"1\" Minimum=\"0\" Maximum=\"100\" CanChangeSign=\"1\""
    " UKTimingMask=\"24\" MeasType=\"Time\"/>"
    "<Measurement ID=\"1\" IsISE=\"1\" UKTimingMask=\"8\" MeasType=\"Speed\" Internal=\"1\"/>"
    "<Measurement ID=\"2\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:1\""
    " UKTimingMask=\"4294967295\" MeasType=\"Acceleration\"/>"
    "</Sensor>";

QString SaveSensorSettings(const QuarvoSensor& sensor)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Sensor"));
    document.appendChild(element);
    sensor.SaveSettings(element);
    return document.toString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument input;
    const QDomElement settings = FuzzSupport::XmlInput(data, size, input);
    if (settings.isNull())
        return 0;

    static const ZDatasheetDatabase database;
    QDomDocument datasheet;
    XmlDocumentLoader::Load(datasheet, QByteArray(SensorSettingsFuzzDatasheet), QStringLiteral("fuzz datasheet"));
    const HardwareSettingsLoad load{0, false};
    QuarvoSensor first(1131, SensorEnvironment{nullptr, nullptr, {}, &load});
    QuarvoSensor second(1131, SensorEnvironment{nullptr, nullptr, {}, &load});
    for (QuarvoSensor* sensor : {&first, &second}) {
        sensor->LoadFromDatasheet(datasheet.documentElement(), database, {});
        sensor->LinkMacros();
    }

    first.LoadSettings(settings);
    const QString saved = SaveSensorSettings(first);
    QDomDocument reread;
    if (!XmlDocumentLoader::Load(reread, saved, QStringLiteral("saved settings")))
        std::abort();
    second.LoadSettings(reread.documentElement());
    if (SaveSensorSettings(second) != saved)
        std::abort();
    return 0;
}
