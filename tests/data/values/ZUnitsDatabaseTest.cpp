/*
 * Loads a fake datasheet document into the static ZUnitsDatabase and checks what it then answers
 * by unit id, and how ZUnitConverter turns the loaded scales and offsets into conversions. A unit
 * id holds its group in the high byte and its number within the group in the low byte, so 0x0504
 * is unit 4 of group 5. The loaded table is shared state that stays until the next Load, so a test
 * that needs other data creates its fake first and loads afterwards. The last two tests do without
 * the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/values/ZDataValue.h"
#include "data/values/ZUnitConverter.h"
#include "data/values/ZUnitsDatabase.h"
#include "support/FakeHardwareResources.h"
#include "support/LogCapture.h"

namespace ZUnitsDatabaseTests {

namespace {

constexpr int Metre = 0x0500, Centimetre = 0x0501, Millimetre = 0x0502, Foot = 0x0504;
constexpr int Celsius = 0x0E00, Fahrenheit = 0x0E01, Kelvin = 0x0E02, Centigrade = 0x0E03;
constexpr int Newton = 0x0600, Pound = 0x0601, Kilonewton = 0x0602;
constexpr int Second = 0x0100, Millisecond = 0x0101;
// Group 31 has no entry in the document below. It stands in for the frequency side of a time and
// frequency pair.
constexpr int Hertz = 0x1F00;

// Groups in ids: time 1, length 5, force 6, temperature 14. The length group
// has a gap at unit 3; the force group has two units that cannot be scaled;
// its "Default" names its first unit and its "USDefault" no known tag.
const char* const UnitsDocument = R"(<Datasheets>
  <Sensors/>
  <Units>
    <UnitGroup ID="1" Tag="Time" Default="s">
      <Unit ID="0" Tag="s" Scale="1" Offset="0"/>
      <Unit ID="1" Tag="ms" Scale="1000" Offset="0"/>
    </UnitGroup>
    <UnitGroup ID="5" Tag="Length" Default="cm" USDefault="ft" Locale="enu">
      <Unit ID="0" Tag="m" Scale="1" Offset="0"/>
      <Unit ID="1" Tag="cm" Scale="100" Offset="0"/>
      <Unit ID="2" Tag="mm" Scale="1000" Offset="0"/>
      <Unit ID="4" Tag="ft" Scale="3.280839895013123" Offset="0"/>
      <Group Tag="Short" Units="cm,mm" Default="mm"/>
    </UnitGroup>
    <UnitGroup ID="6" Tag="Force" Default="N" USDefault="pound-force">
      <Unit ID="0" Tag="N" Scale="1" Offset="0"/>
      <Unit ID="1" Tag="lbs" Scale="0" Offset="0"/>
      <Unit ID="2" Tag="kN" Offset="0"/>
    </UnitGroup>
    <UnitGroup ID="14" Tag="Temperature" Default="degC" USDefault="degF">
      <Unit ID="0" Tag="degC" Scale="1" Offset="0"/>
      <Unit ID="1" Tag="degF" Scale="1.8" Offset="32"/>
      <Unit ID="2" Tag="K" Scale="1" Offset="273.15"/>
      <Unit ID="3" Tag="Celsius" Scale="1" Offset="0"/>
    </UnitGroup>
  </Units>
</Datasheets>)";

// Loads the document anew for each test, because the table is static and an earlier test may have
// left other data in it.
class UnitsDatabaseTest : public testing::Test {
protected:
    // Load takes no arguments, so the fakes have to exist before it runs; as members they are
    // built ahead of this body. Measurement 7, 1 gets millimetres where its group's default is cm,
    // so a lookup shows which of the two sources answered. The log capture ends with the
    // constructor, hence the copy in m_loadLog.
    UnitsDatabaseTest()
        : m_database(QString::fromUtf8(UnitsDocument)),
          m_registry({{Metre, "m"}, {Centimetre, "cm"}, {Millimetre, "mm"}, {Foot, "ft"}, {Celsius, "°C"}})
    {
        m_database.SetMeasurementUnits(7, 1, Millimetre, Foot);
        TestSupport::LogCapture log;
        ZUnitsDatabase::Load();
        m_loadLog = log.Messages();
    }

    TestSupport::FakeDatasheetDatabase m_database;
    // Display names come from here and not from the document's tags. Fahrenheit is left out on
    // purpose of the name tests: it resolves to a unit with an empty name.
    TestSupport::FakeResourceInfo m_registry;
    QStringList m_loadLog;
};

// The tolerance is relative for large numbers and absolute for small ones: 1500 may be off by
// 1.5e-9, while an expected 0 still gets 1e-12 instead of no tolerance at all.
void ExpectNear(double actual, double expected)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::abs(expected)));
}

// A scale counts units per reference unit of the group and the offset is added after scaling. 212
// degF is (212 - 32) / 1.8 = 100 degC, and 2.5 cm is 2.5 / 100 * 1000 = 25 mm.
TEST_F(UnitsDatabaseTest, ConvertsBetweenUnitsOfAGroup)
{
    const struct {
        int base;
        int converter;
        double inBase;
        double inConverter;
    } cases[] = {
        {Metre, Centimetre, 2, 200},
        {Centimetre, Millimetre, 2.5, 25},
        {Metre, Foot, 1, 3.280839895013123},
        {Celsius, Fahrenheit, 100, 212},
        {Celsius, Fahrenheit, -40, -40},
        {Fahrenheit, Celsius, 212, 100},
        {Celsius, Kelvin, 0, 273.15},
        {Second, Millisecond, 1.5, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " to " << c.converter << ": " << c.inBase);
        ZUnitConverter converter;
        EXPECT_EQ(converter.SetBaseUnit(c.base), ZUnitConverter::Ok);
        EXPECT_EQ(converter.SetConverterUnit(c.converter), ZUnitConverter::Ok);
        // Celsius and Kelvin share the scale 1 and differ in the offset alone, so a test for
        // identity has to compare both factors.
        EXPECT_FALSE(converter.IsIdentity());

        ZDataValue value(ZDataValue::Selected, c.inBase);
        converter.ConvertFromBaseUnit(value);
        ExpectNear(value.ToDouble(), c.inConverter);
        EXPECT_EQ(value.GetAttributes(), ZDataValue::Selected | ZDataValue::KindReal);
        // The same object is converted back, so this checks the inverse on the computed result and
        // not on a fresh input.
        converter.ConvertToBaseUnit(value);
        ExpectNear(value.ToDouble(), c.inBase);
    }
}

TEST_F(UnitsDatabaseTest, ConverterStates)
{
    ZUnitConverter converter;
    EXPECT_EQ(converter.Update(), ZUnitConverter::UnitUnset);
    EXPECT_EQ(converter.SetBaseUnit(Centimetre), ZUnitConverter::Ok);
    EXPECT_EQ(converter.GetConverterUnit(), Centimetre);  // an unset unit follows
    EXPECT_TRUE(converter.IsIdentity());

    // Seconds and hertz lie in groups 1 and 31. The converter refuses the pair and leaves values
    // alone in both directions, yet does not call itself an identity, so a caller can tell a
    // refusal from units that are equal.
    ZUnitConverter rate;
    EXPECT_EQ(rate.SetBaseUnit(Second), ZUnitConverter::Ok);
    EXPECT_EQ(rate.SetConverterUnit(Hertz), ZUnitConverter::DifferentGroups);
    EXPECT_FALSE(rate.IsIdentity());
    ZDataValue value(4.0);
    rate.ConvertFromBaseUnit(value);
    rate.ConvertToBaseUnit(value);
    EXPECT_EQ(value.ToDouble(), 4.0);

    // The ids differ, but both records have scale 1 and offset 0. Identity therefore depends on
    // the factors and not on equal ids.
    ZUnitConverter sameScale;
    sameScale.SetBaseUnit(Celsius);
    sameScale.SetConverterUnit(Centigrade);
    EXPECT_TRUE(sameScale.IsIdentity());
}

TEST_F(UnitsDatabaseTest, EmptyAndImaginaryValuesPassUnchanged)
{
    ZUnitConverter converter;
    converter.SetBaseUnit(Metre);
    converter.SetConverterUnit(Centimetre);

    // Zero times 100 is still zero, so the stored value alone could not show that an empty value
    // was touched; the attributes have to stay exactly Pending as well.
    ZDataValue empty;
    empty.SetAttributes(ZDataValue::Pending);
    converter.ConvertFromBaseUnit(empty);
    converter.ConvertToBaseUnit(empty);
    EXPECT_EQ(empty.GetAttributes(), ZDataValue::Pending);
    EXPECT_EQ(empty.GetStoredValue(), 0);

    // The root of -4 is stored as the magnitude 2 with the imaginary kind. Had it been converted
    // from metres to centimetres, 200 would be stored.
    ZDataValue imaginary = ZDataValue::Sqrt(ZDataValue(-4.0));
    converter.ConvertFromBaseUnit(imaginary);
    EXPECT_EQ(imaginary.GetAttributes(), ZDataValue::KindImaginary);
    EXPECT_EQ(imaginary.GetStoredValue(), 2);
}

TEST_F(UnitsDatabaseTest, SettingTheSameUnitAgainKeepsTheFactors)
{
    ZUnitConverter converter;
    converter.SetBaseUnit(Metre);
    converter.SetConverterUnit(Centimetre);

    // A database without the length group would make cm a neutral unit.
    TestSupport::FakeDatasheetDatabase other(QStringLiteral("<Datasheets><Units/></Datasheets>"));
    // From here the table has no length units, but the converter still holds the factors it took
    // earlier. Setting the unit it already has does not look them up again, so 2 m still gives
    // 200.
    ZUnitsDatabase::Load();
    EXPECT_EQ(converter.SetConverterUnit(Centimetre), ZUnitConverter::Ok);
    ZDataValue value(2.0);
    converter.ConvertFromBaseUnit(value);
    EXPECT_EQ(value.ToDouble(), 200);

    // Update does read the table again and finds no record for either unit, so values now pass
    // through. The value is set back to 2 first because the conversion above left 200 in it.
    converter.Update();
    value = 2.0;
    converter.ConvertFromBaseUnit(value);
    EXPECT_EQ(value.ToDouble(), 2);
}

TEST_F(UnitsDatabaseTest, UnitsWithoutAUsableScaleAreRefused)
{
    // 1537 is 6 * 256 + 1 and 1538 is 6 * 256 + 2. One unit has the scale 0 and the other has no
    // Scale attribute, and both are refused in the same way.
    EXPECT_EQ(m_loadLog, QStringList({"ZUnitsDatabase::Load: unit 1537 (\"lbs\") has no usable scale, ignored",
                                      "ZUnitsDatabase::Load: unit 1538 (\"kN\") has no usable scale, ignored"}));
    EXPECT_EQ(ZUnitsDatabase::GetUnitConversion(Pound).unit, -1);
    EXPECT_EQ(ZUnitsDatabase::GetUnitConversion(Kilonewton).unit, -1);

    // Going back to the base unit would divide by the scale, which is 0 for this unit in the
    // document. As the unit was refused, 3 comes back as 3.
    ZUnitConverter converter;
    converter.SetBaseUnit(Newton);
    converter.SetConverterUnit(Pound);
    ZDataValue value(3.0);
    converter.ConvertToBaseUnit(value);
    EXPECT_EQ(value.ToDouble(), 3.0);
}

TEST_F(UnitsDatabaseTest, Records)
{
    // An id without a record gives unit -1 with scale 1 and offset 0, factors that change nothing
    // if applied. 0x8000 has a record although the document does not list it, while its neighbour
    // 0x8001 has none. Exact comparison works because the numbers are read and not calculated.
    const struct {
        int unit;
        ZUnitsDatabase::UnitRecord record;
    } cases[] = {
        {Centimetre, {Centimetre, 100, 0}},
        {Fahrenheit, {Fahrenheit, 1.8, 32}},
        {0x0503, {-1, 1, 0}},
        {0x8000, {0x8000, 1, 0}},
        {0x8001, {-1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const ZUnitsDatabase::UnitRecord record = ZUnitsDatabase::GetUnitConversion(c.unit);
        EXPECT_EQ(record.unit, c.record.unit);
        EXPECT_EQ(record.scale, c.record.scale);
        EXPECT_EQ(record.offset, c.record.offset);
    }
}

TEST_F(UnitsDatabaseTest, GroupDefaults)
{
    // When a default is missing or names no known tag, the answer is the group's first id, found
    // by clearing the low byte: 0x2005 gives 0x2000 even though nothing was loaded for that group.
    // Custom ids have no group and give -1.
    const struct {
        int unit;
        int metric;
        int us;
    } cases[] = {
        {Foot, Centimetre, Foot},
        {Kelvin, Celsius, Fahrenheit},
        {Millisecond, Second, Second},  // "Default" names the first unit
        {Pound, Newton, Newton},        // an unknown "USDefault" tag
        {0x2005, 0x2000, 0x2000},       // a group the document lacks
        {0x8003, -1, -1},               // custom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(ZUnitsDatabase::GetGroupDefaultUnit(c.unit), c.metric);
        EXPECT_EQ(ZUnitsDatabase::GetGroupUSDefaultUnit(c.unit), c.us);
    }
}

TEST_F(UnitsDatabaseTest, MeasurementDefaultsComeFromTheDatasheet)
{
    // A unit set for the measurement wins over the group's default. Measurements 7, 2 and 8, 1
    // have none set, so the group of the unit passed in decides.
    EXPECT_EQ(ZUnitsDatabase::LookupDefaultUnit(7, 1, Metre), Millimetre);
    EXPECT_EQ(ZUnitsDatabase::LookupUSDefaultUnit(7, 1, Metre), Foot);
    EXPECT_EQ(ZUnitsDatabase::LookupDefaultUnit(7, 2, Metre), Centimetre);
    EXPECT_EQ(ZUnitsDatabase::LookupUSDefaultUnit(8, 1, Kelvin), Fahrenheit);

    // Mode 0 picks the default unit, 1 the US default, and 2 keeps the unit that was passed in.
    const struct {
        int mode;
        int unit;
        const char* name;
    } modes[] = {{0, Millimetre, "mm"}, {1, Foot, "ft"}, {2, Metre, "m"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        UnitWithName resolved;
        ZUnitsDatabase::ResolveDisplayUnit(7, 1, Metre, m.mode, resolved);
        EXPECT_EQ(resolved.unit, m.unit);
        EXPECT_EQ(resolved.name, m.name);
    }

    UnitWithName group;
    ZUnitsDatabase::ResolveGroupUnit(Foot, 0, group);
    EXPECT_EQ(group.unit, Centimetre);
    EXPECT_EQ(group.name, "cm");
    // The same object is reused, so the empty name below also shows that the earlier "cm" was
    // overwritten. Mode 5, further down, keeps the given unit as mode 2 does.
    ZUnitsDatabase::ResolveGroupUnit(Kelvin, 1, group);
    EXPECT_EQ(group.unit, Fahrenheit);
    EXPECT_EQ(group.name, "");  // the registry has no text for it
    ZUnitsDatabase::ResolveGroupUnit(Kelvin, 5, group);
    EXPECT_EQ(group.unit, Kelvin);
}

TEST_F(UnitsDatabaseTest, UnitsOfAGroupStopAtTheFirstGap)
{
    // The list starts with an entry to show that it is replaced and not appended to. Ids are tried
    // upwards from the group's first, so ft, number 4, is not reached past the gap at 3.
    QList<UnitWithName> units{{1, "stale"}};
    ZUnitsDatabase::GetUnitsOfGroup(Foot, units);
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[0].unit, Metre);
    EXPECT_EQ(units[0].name, "m");
    EXPECT_EQ(units[2].unit, Millimetre);
    EXPECT_EQ(units[2].name, "mm");

    ZUnitsDatabase::GetUnitsOfGroup(Newton, units);
    ASSERT_EQ(units.size(), 1);  // the refused lbs ends the list
    ZUnitsDatabase::GetUnitsOfGroup(0x8000, units);
    EXPECT_TRUE(units.isEmpty());
}

// No fake is alive here, and records from an earlier load must not survive: Metre is unknown
// afterwards. Defaults still work because they fall back to id arithmetic, 0x0504 to 0x0500. The
// suite name differs from the fixture's since GoogleTest does not allow TEST and TEST_F in one
// suite.
TEST(ZUnitsDatabase, LoadWithoutADatasheetDatabaseKnowsOnlyTheCustomUnit)
{
    TestSupport::LogCapture log;
    ZUnitsDatabase::Load();
    EXPECT_EQ(log.Messages(), QStringList{"ZUnitsDatabase::Load: no datasheet database"});
    EXPECT_EQ(ZUnitsDatabase::GetUnitConversion(0x8000).unit, 0x8000);
    EXPECT_EQ(ZUnitsDatabase::GetUnitConversion(Metre).unit, -1);
    EXPECT_EQ(ZUnitsDatabase::GetGroupDefaultUnit(Foot), Metre);
    EXPECT_EQ(ZUnitsDatabase::LookupDefaultUnit(7, 1, Foot), Metre);
    UnitWithName resolved;
    ZUnitsDatabase::ResolveGroupUnit(Foot, 2, resolved);
    EXPECT_EQ(resolved.unit, Foot);
    EXPECT_TRUE(resolved.name.isEmpty());
}

TEST(ZUnitsDatabase, UnitIdClassification)
{
    // Just the low 16 bits count, so 0x18000 is as custom as 0x8000. The custom range ends at
    // 0x80FF; 0x8100 is an ordinary group again.
    const struct {
        int unit;
        bool custom;
        int group;
    } ids[] = {
        {0x8000, true, -1}, {0x80FF, true, -1}, {0x18000, true, -1}, {0x8100, false, 0x8100},
        {-1, false, 0xFF00}, {0, false, 0}, {0x0503, false, 0x0500},
    };
    for (const auto& c : ids) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(ZUnitsDatabase::IsCustomUnit(c.unit), c.custom);
        EXPECT_EQ(ZUnitsDatabase::GetUnitGroup(c.unit), c.group);
    }

    // Time (256 is 0x0100) and frequency (7936 is 0x1F00) count as convertible in either order,
    // although the groups differ. Custom ids and -1 do not match even themselves. 256 and 261
    // match by id alone, as the document has no time unit 5.
    const struct {
        int a;
        int b;
        bool sameGroup;
        bool convertible;
    } pairs[] = {
        {256, 7937, false, true}, {7936, 257, false, true}, {0x8000, 0x8000, false, false},
        {-1, -1, false, false},   {1280, 1281, true, true}, {1280, 256, false, false},
        {256, 261, true, true},   {0x8000, 256, false, false},
    };
    for (const auto& c : pairs) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(ZUnitsDatabase::AreUnitsInSameGroup(c.a, c.b), c.sameGroup);
        EXPECT_EQ(ZUnitsDatabase::AreUnitsConvertible(c.a, c.b), c.convertible);
    }
}

}  // namespace

}  // namespace ZUnitsDatabaseTests
