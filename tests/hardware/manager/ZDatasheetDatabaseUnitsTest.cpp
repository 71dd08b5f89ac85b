#include <gtest/gtest.h>

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"

namespace {

// Unit ids of the fixture: group × 256 + unit.
constexpr int DegC = 3 * 256 + 0;
constexpr int DegF = 3 * 256 + 1;
constexpr int Kelvin = 3 * 256 + 2;
constexpr int DegR = 3 * 256 + 3;
constexpr int TemperatureCount = 3 * 256 + 4;
constexpr int DegDe = 3 * 256 + 9;
constexpr int Metre = 7 * 256 + 0;
constexpr int Centimetre = 7 * 256 + 1;
constexpr int Pascal = 9 * 256 + 0;
constexpr int KiloPascal = 9 * 256 + 1;
constexpr int Psi = 9 * 256 + 2;

class DatasheetUnitsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_GT(database.Load(), 0); }

    TestSupport::ResourceFolderScope folder{TestSupport::HardwareFixtureFolder(QStringLiteral("resources"))};
    ZDatasheetDatabase database;
};

TEST_F(DatasheetUnitsTest, UnitIdsAndTagsGoBothWays)
{
    EXPECT_EQ(database.FindUnitId(QStringLiteral("degF")), DegF);
    EXPECT_EQ(database.FindUnitId(QStringLiteral("cm")), Centimetre);
    // "count" is defined by two groups: the first one's id.
    EXPECT_EQ(database.FindUnitId(QStringLiteral("count")), TemperatureCount);
    EXPECT_EQ(database.FindUnitId(QStringLiteral("furlong")), -1);
    EXPECT_EQ(database.GetUnitTag(Kelvin), QStringLiteral("K"));
    // Every UnitGroup with the id is searched.
    EXPECT_EQ(database.GetUnitTag(DegDe), QStringLiteral("degDe"));
    EXPECT_EQ(database.GetUnitTag(3 * 256 + 5), QString());
    EXPECT_EQ(database.GetUnitTag(-1), QString());
}

TEST_F(DatasheetUnitsTest, UnitsOfAGroupComeWithItsDefault)
{
    QStringList tags;
    QList<int> ids;
    QString defaultTag = QStringLiteral("stale");
    ASSERT_TRUE(database.GetUnitsOfGroup(QStringLiteral("Pressure"), tags, ids, defaultTag));
    EXPECT_EQ(tags, (QStringList{QStringLiteral("Pa"), QStringLiteral("kPa"), QStringLiteral("psi")}));
    EXPECT_EQ(ids, (QList<int>{Pascal, KiloPascal, Psi}));
    EXPECT_EQ(defaultTag, QStringLiteral("kPa"));
    ASSERT_TRUE(database.GetUnitsOfGroup(QStringLiteral("Length"), tags, ids, defaultTag));
    EXPECT_EQ(defaultTag, QString());
    EXPECT_FALSE(database.GetUnitsOfGroup(QStringLiteral("Nowhere"), tags, ids, defaultTag));
    EXPECT_TRUE(tags.isEmpty());
}

struct CompatibleCase {
    const char* locale;
    const char* unitTag;
    const char* subsetTag;
    QList<int> units;
    int defaultUnit;
};

TEST_F(DatasheetUnitsTest, CompatibleUnitsFollowTheGroupTheLocaleChooses)
{
    const QList<int> allTemperatures{DegC, DegF, Kelvin, DegR, TemperatureCount};
    const CompatibleCase cases[] = {
        // The user's language replaces the Group for everybody; its default
        // is reported though its list leaves it out.
        {"enu", "degC", "TempChoices", {DegF, Kelvin}, DegC},
        // A listed language chosen first keeps its Group.
        {"deu", "degC", "TempChoices", {DegC, Kelvin}, Kelvin},
        // No listed language: the Group for everybody.
        {"jpn", "degC", "TempChoices", {DegC, DegF}, DegF},
        // A Group listing only other languages is as no subset.
        {"enu", "degC", "OnlyOthers", allTemperatures, DegC},
        {"enu", "K", "", allTemperatures, DegC},
        // Without any Default the unit itself is the default.
        {"enu", "cm", "", {Metre, Centimetre, 7 * 256 + 2, 7 * 256 + 3}, Centimetre},
    };
    for (const CompatibleCase& c : cases) {
        database.SetLocaleCode(QString::fromLatin1(c.locale));
        QList<int> units{99};
        int defaultUnit = 0;
        ASSERT_TRUE(database.GetCompatibleUnits(QString::fromLatin1(c.unitTag), QString::fromLatin1(c.subsetTag),
                                                units, defaultUnit))
            << c.locale << " " << c.unitTag;
        EXPECT_EQ(units, c.units) << c.locale << " " << c.unitTag << " " << c.subsetTag;
        EXPECT_EQ(defaultUnit, c.defaultUnit) << c.locale << " " << c.unitTag << " " << c.subsetTag;
    }
}

TEST_F(DatasheetUnitsTest, AnUnknownUnitHasNoCompatibleUnits)
{
    QList<int> units{99};
    int defaultUnit = 0;
    EXPECT_FALSE(database.GetCompatibleUnits(QStringLiteral("furlong"), QString(), units, defaultUnit));
    EXPECT_TRUE(units.isEmpty());
    EXPECT_EQ(defaultUnit, -1);
}

struct UnitInfoCase {
    int measurement;
    int defaultUnit;
    int usDefaultUnit;
};

TEST_F(DatasheetUnitsTest, MeasurementDefaultsComeFromGroupsUnitGroupsOrTheFirstUnit)
{
    const UnitInfoCase cases[] = {
        {1, Metre, Metre},            // neither Default nor USDefault: the first unit for both
        {2, KiloPascal, Pascal},      // the UnitGroup's Default; US: the first unit
        {3, Pascal, Pascal},          // a Group without Locale gives both
        {4, KiloPascal, Psi},         // the "usc" Group gives the US default
        {5, Pascal, Psi},             // "usc" first, then the Group without Locale
        {6, DegC, DegF},              // Default and USDefault of the UnitGroup
    };
    for (const UnitInfoCase& c : cases) {
        int defaultUnit = 0;
        int usDefaultUnit = 0;
        ASSERT_TRUE(database.GetMeasurementUnitInfo(500, c.measurement, defaultUnit, usDefaultUnit)) << c.measurement;
        EXPECT_EQ(defaultUnit, c.defaultUnit) << c.measurement;
        EXPECT_EQ(usDefaultUnit, c.usDefaultUnit) << c.measurement;
    }
}

TEST_F(DatasheetUnitsTest, AMeasurementWhoseUnitIsUnknownHasNoDefaultsAndWritesNothing)
{
    int defaultUnit = 11;
    int usDefaultUnit = 12;
    EXPECT_FALSE(database.GetMeasurementUnitInfo(500, 7, defaultUnit, usDefaultUnit));
    EXPECT_FALSE(database.GetMeasurementUnitInfo(999, 1, defaultUnit, usDefaultUnit));
    EXPECT_EQ(defaultUnit, 11);
    EXPECT_EQ(usDefaultUnit, 12);
}

TEST_F(DatasheetUnitsTest, ConversionsPlaceBothUnitsAgainstTheBase)
{
    double scale = 0.0;
    double offset = 0.0;
    ASSERT_TRUE(database.GetUnitConversion(DegC, DegF, scale, offset));
    EXPECT_DOUBLE_EQ(scale, 1.8);
    EXPECT_DOUBLE_EQ(offset, 32.0);
    ASSERT_TRUE(database.GetUnitConversion(DegF, DegC, scale, offset));
    EXPECT_DOUBLE_EQ(scale, 1.0 / 1.8);
    EXPECT_DOUBLE_EQ(offset, -32.0 / 1.8);
    // 100 °F is (100 - 32) / 1.8 °C, and K = °C + 273.15.
    ASSERT_TRUE(database.GetUnitConversion(DegF, Kelvin, scale, offset));
    EXPECT_NEAR(scale * 100.0 + offset, (100.0 - 32.0) / 1.8 + 273.15, 1e-9);
    ASSERT_TRUE(database.GetUnitConversion(Pascal, KiloPascal, scale, offset));
    EXPECT_DOUBLE_EQ(scale, 0.001);
}

TEST_F(DatasheetUnitsTest, ConversionsFailAcrossGroupsAndWithoutScaleLeavingTheOutputs)
{
    double scale = 7.0;
    double offset = 8.0;
    EXPECT_FALSE(database.GetUnitConversion(DegC, Metre, scale, offset));
    EXPECT_FALSE(database.GetUnitConversion(DegC, DegR, scale, offset));
    EXPECT_FALSE(database.GetUnitConversion(DegR, DegC, scale, offset));
    // The unit lives in the second UnitGroup with the id; only the first is read.
    EXPECT_FALSE(database.GetUnitConversion(DegC, DegDe, scale, offset));
    EXPECT_EQ(scale, 7.0);
    EXPECT_EQ(offset, 8.0);
}

TEST(DatasheetUnitConversion, AUnitToItselfNeedsNoDocument)
{
    ZDatasheetDatabase empty;
    double scale = 0.0;
    double offset = 5.0;
    ASSERT_TRUE(empty.GetUnitConversion(DegF, DegF, scale, offset));
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(offset, 0.0);
    EXPECT_FALSE(empty.GetUnitConversion(DegC, DegF, scale, offset));
}

}  // namespace
