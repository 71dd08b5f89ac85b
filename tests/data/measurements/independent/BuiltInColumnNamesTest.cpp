/*
 * Checks which names and symbol the time, date-time, wavelength and index columns give themselves,
 * depending on the state of the resource registry. Each case sets up the registry first, then
 * makes the column and compares its four names with the expected ones. A final test overwrites
 * names on a time column and resets them.
 */
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/independent/ZIndexMeasurement.h"
#include "data/measurements/independent/ZTimeMeasurement.h"
#include "data/measurements/independent/ZWavelengthMeasurement.h"
#include "support/FakeHardwareResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// What the registry holds while a built-in column is made.
enum class Registry { Translating, WithoutStrings, None };

struct ColumnNames {
    QString measurement;
    QString longName;
    QString shortName;
    QString symbol;
};

// EXPECT_EQ needs this to compare two sets of names.
bool operator==(const ColumnNames& a, const ColumnNames& b)
{
    return a.measurement == b.measurement && a.longName == b.longName && a.shortName == b.shortName &&
           a.symbol == b.symbol;
}

// GoogleTest finds this function by argument lookup and uses it to print readable names when a
// comparison fails.
void PrintTo(const ColumnNames& names, std::ostream* out)
{
    *out << '{' << names.measurement.toStdString() << ", " << names.longName.toStdString() << ", "
         << names.shortName.toStdString() << ", " << names.symbol.toStdString() << '}';
}

// The column's own names, not those of a master it may defer to.
ColumnNames OwnNames(const ZDataSource& column)
{
    // Naming the base class in each call bypasses virtual dispatch, so an override in the column
    // cannot redirect the answer.
    return {column.ZDataSource::GetMeasurementName(), column.ZDataSource::GetLongName(),
            column.ZDataSource::GetShortName(), column.ZDataSource::GetSymbolName()};
}

// Translations as a German strings file gives them.
void AddGermanStrings(TestSupport::FakeResourceInfo& registry)
{
    registry.measurementNames = {{"Time", "Zeit"},         {"time", "zeit"},          {"DateTimeMeas", "Datum und Zeit"},
                                 {"DateTimeMeasSN", "Datum"}, {"Wavelength", "Wellenlänge"}, {"Index", "Zeile"}};
    // There is no symbol for the index column, whose expected symbol is the translated name
    // "Zeile".
    registry.symbols = {{"t", "Zt"}, {"DateTimeSymbol", "DZ"}, {"wavelen", "λ"}};
}

std::unique_ptr<ZDataSource> MakeTime() { return std::make_unique<ZTimeMeasurement>(QUuid::createUuid(), false); }
// The second argument true makes the date-time column; false above makes the plain time column.
std::unique_ptr<ZDataSource> MakeDateTime() { return std::make_unique<ZTimeMeasurement>(QUuid::createUuid(), true); }
std::unique_ptr<ZDataSource> MakeWavelength()
{
    return std::make_unique<ZWavelengthMeasurement>(QUuid::createUuid(), nullptr);
}
std::unique_ptr<ZDataSource> MakeIndex() { return std::make_unique<ZIndexMeasurement>(QUuid::createUuid()); }

class BuiltInColumnNamesTest : public TestSupport::IndependentColumnTest {};

TEST_F(BuiltInColumnNamesTest, NamesAndSymbolsComeFromTheRegistryAndFallBackToTheKeysOrTheMarkedKeys)
{
    struct Case {
        const char* column;
        // A maker rather than a finished column, so that the column is built only after its
        // registry is in place.
        std::function<std::unique_ptr<ZDataSource>()> make;
        Registry registry;
        ColumnNames expected;
    };
    // For the time column the key "Time" gives "Zeit" for the first two names, "time" gives "zeit"
    // and "t" gives "Zt". Without strings or without a registry, the keys themselves appear. The
    // wavelength column differs between those two states: "?Wavelength?" with a registry that
    // lacks strings, plain "Wavelength" with none.
    const Case cases[] = {
        {"time", MakeTime, Registry::Translating, {"Zeit", "Zeit", "zeit", "Zt"}},
        {"time", MakeTime, Registry::WithoutStrings, {"Time", "Time", "time", "t"}},
        {"time", MakeTime, Registry::None, {"Time", "Time", "time", "t"}},
        {"date-time", MakeDateTime, Registry::Translating, {"Datum und Zeit", "Datum und Zeit", "Datum", "DZ"}},
        {"date-time",
         MakeDateTime,
         Registry::WithoutStrings,
         {"DateTimeMeas", "DateTimeMeas", "DateTimeMeasSN", "DateTimeSymbol"}},
        {"date-time",
         MakeDateTime,
         Registry::None,
         {"DateTimeMeas", "DateTimeMeas", "DateTimeMeasSN", "DateTimeSymbol"}},
        // The wavelength column shows a missing translation as the registry
        // marks it.
        {"wavelength",
         MakeWavelength,
         Registry::Translating,
         {"Wellenlänge", "Wellenlänge", "Wellenlänge", "λ"}},
        {"wavelength",
         MakeWavelength,
         Registry::WithoutStrings,
         {"?Wavelength?", "?Wavelength?", "?Wavelength?", "?wavelen?"}},
        {"wavelength", MakeWavelength, Registry::None, {"Wavelength", "Wavelength", "Wavelength", "wavelen"}},
        {"index", MakeIndex, Registry::Translating, {"Zeile", "Zeile", "Zeile", "Zeile"}},
        {"index", MakeIndex, Registry::WithoutStrings, {"Index", "Index", "Index", "Index"}},
        {"index", MakeIndex, Registry::None, {"Index", "Index", "Index", "Index"}},
    };
    for (const Case& c : cases) {
        // Each column appears three times in the table, so the trace adds the registry state as a
        // number: 0 translating, 1 without strings, 2 none.
        SCOPED_TRACE(::testing::Message() << c.column << " with registry " << static_cast<int>(c.registry));
        // Stays empty when no registry is wanted. Declared before the column, it is destroyed
        // after it, and it ends with each pass so the next case starts without one.
        std::optional<TestSupport::FakeResourceInfo> registry;
        if (c.registry != Registry::None)
            registry.emplace();
        if (c.registry == Registry::Translating)
            AddGermanStrings(*registry);
        // Confirms the intended state before the column is made, and would also catch a registry
        // left over from the previous case.
        ASSERT_EQ(IHWResourceInfo::Instance() != nullptr, c.registry != Registry::None);
        const std::unique_ptr<ZDataSource> column = c.make();
        EXPECT_EQ(OwnNames(*column), c.expected);
    }
}

TEST_F(BuiltInColumnNamesTest, ResettingAMasterTimeColumnRestoresTheTranslatedNames)
{
    TestSupport::FakeResourceInfo registry;
    AddGermanStrings(registry);
    ZTimeMeasurement time(QUuid::createUuid(), false);
    time.SetLongName(QStringLiteral("Uhr"));
    time.SetSymbolName(QStringLiteral("u"));
    // The reset also covers the long name and the symbol: "Uhr" becomes "Zeit" again and "u"
    // becomes "Zt".
    time.ResetAccuracyDefaults();
    EXPECT_EQ(OwnNames(time), (ColumnNames{"Zeit", "Zeit", "zeit", "Zt"}));
}

}  // namespace
