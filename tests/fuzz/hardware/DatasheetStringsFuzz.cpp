// DatasheetStrings_<language>.txt from outside: any bytes fill the maps, and
// every translation answers for the keys they hold and for keys they lack.
#include <cstdint>

#include "fuzz/hardware/DatasheetFuzzFolder.h"
#include "hardware/manager/ZDatasheetDatabase.h"

namespace {

// A small datasheet whose tags the strings may translate.
const QByteArray kStringsFuzzDatasheets = R"(<Datasheets>
<Sensors><Sensor ID="1" Tag="TempProbe"><Measurement ID="1" NameTag="Temperature"/></Sensor></Sensors>
<GenericMeasurements><Measurement ID="1" Tag="GenTemperature" UnitGroup="Temperature"/></GenericMeasurements>
<Units><UnitGroup ID="3" Tag="Temperature" Default="degC"><Unit ID="0" Tag="degC" Scale="1"/></UnitGroup></Units>
</Datasheets>)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // Both files have to be in place before Load. The datasheet is the same for every input, so
    // only the strings vary.
    DatasheetFuzz::WriteSensorsFile(QStringLiteral("datasheets.xml"), kStringsFuzzDatasheets);
    DatasheetFuzz::WriteSensorsFile(DatasheetFuzz::StringsFileName(), bytes);
    ZDatasheetDatabase database;
    database.Load();
    ZHWResourceInfo& resources = database.Resources();

    // A second, direct parse of the same bytes: its maps supply the keys to ask the loaded
    // resources for.
    DatasheetStrings strings;
    strings.Read(bytes);
    // These three are asked even when the input yields no keys; TempProbe is the sensor tag in the
    // fixed datasheet.
    QStringList keys{QString(), QStringLiteral("None"), QStringLiteral("TempProbe")};
    // At most 16 keys come from each of the seven maps, so the list holds no more than 3 + 7 * 16
    // = 115. The braced list compiles only while all seven maps have the same type.
    for (const auto* map : {&strings.units, &strings.sensors, &strings.measurements, &strings.genericMeasurements,
                            &strings.symbols, &strings.interfaces, &strings.descriptions})
        keys += map->keys().mid(0, 16);
    // Every key goes to every translator, whichever map it came from, so a key found only among
    // the units is also asked as a sensor string, a symbol and so on.
    for (const QString& key : keys) {
        resources.TranslateSensorString(key);
        resources.TranslateMeasurementName(key);
        resources.TranslateSymbol(key);
        resources.TranslateDescription(key);
        resources.TranslateInterfaceString(key);
        int id = 0;
        resources.GetGenericMeasurementIdByTag(key, id);
    }
    // Each id goes to all five lookups. In the fixed datasheet 1 is both a sensor and a generic
    // measurement, while -1 is neither, so hits and misses are both asked.
    for (int id : {-1, 0, 1, 2, 3 * 256, 3 * 256 + 1, 0x8000}) {
        resources.GetSensorName(id);
        resources.GetMeasurementName(id, 1);
        resources.GetUnitName(id);
        resources.GetGenericMeasurementName(id);
        resources.GetInterfaceName(id);
    }
    resources.GetGenericMeasurementStrings();
    resources.GetGenericMeasurementUnits();
    return 0;
}
