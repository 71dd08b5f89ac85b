#include "data/values/UnitIds.h"

namespace {

struct UnitName {
    int unit;
    const char* name;
};

constexpr UnitName BuiltInNames[] = {
    {-1, "None"},
    {0, "Unitless"},
    {256, "Seconds"}, {257, "Milliseconds"}, {258, "Microseconds"}, {259, "Minutes"}, {260, "Hours"},
    {261, "Days"},
    {1280, "m"}, {1281, "cm"}, {1282, "mm"}, {1283, "in"}, {1284, "ft"}, {1286, "km"}, {1287, "um"},
    {1288, "nm"},
    {1536, "N"}, {1537, "lbs"},
    {2048, "ms2"}, {2049, "grav"}, {2050, "fts2"}, {2051, "cms2"}, {2052, "mms2"}, {2053, "ums2"},
    {2054, "ins2"}, {2055, "nms2"},
    {2304, "mps"}, {2305, "fps"}, {2306, "kph"}, {2307, "mph"}, {2308, "knots"}, {2309, "cmps"},
    {2310, "inps"}, {2311, "mmps"}, {2312, "umps"}, {2313, "nmps"},
    {2560, "Rad"}, {2561, "Deg"},
    {2816, "Radps"}, {2817, "Degps"},
    {3072, "Radps2"}, {3073, "Degps2"},
    {7936, "Hertz"}, {7937, "KiloHertz"}, {7938, "MegaHertz"}, {7939, "GigaHertz"},
};

}  // namespace

QString FindBuiltInUnitName(int unit)
{
    for (const UnitName& entry : BuiltInNames) {
        if (entry.unit == unit)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

QString GetUnitName(int unit)
{
    const QString name = FindBuiltInUnitName(unit);
    return name.isEmpty() ? QStringLiteral("***Bad value***") : name;
}
