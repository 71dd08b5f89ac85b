/*
 * Exercises a set of polynomial corrections in which one macro's reading is corrected by a
 * polynomial in another macro's value. Entries are added under ids, one is activated, and Apply
 * then subtracts its polynomial, scaled between the units of the calibration and those of the
 * measurements. Activation needs both macros and the unit database, so the fixture wires these up
 * first, while the tests of ids and of plain XML use a bare set. The XML tests cover which entries
 * are written, how numbers are rounded and how damaged elements are read.
 */
#include <gtest/gtest.h>

#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "support/LogCapture.h"

#include <QtXml/QDomDocument>

#include <memory>

namespace PolynomialCalibrationTests {

// Unit ids of the fixture database: group x 256 + unit.
constexpr int DegC = 3 * 256 + 0;
// Units can be scaled to each other within a group: DegC is 768 and DegF 769, both in group 3,
// while the pressures 2304 and 2305 are in group 9.
constexpr int DegF = 3 * 256 + 1;
constexpr int Pascal = 9 * 256 + 0;
constexpr int KiloPascal = 9 * 256 + 1;

// Coefficients run from the constant term upwards, so {1, 0.5} means 1 + 0.5 x. The time is fixed
// and in UTC, which keeps the saved text independent of the local time zone.
PolynomialCalEntry Entry(QList<double> coefficients, int independentUnit = DegC, int dependentUnit = KiloPascal)
{
    PolynomialCalEntry entry;
    entry.name = QStringLiteral("drift");
    entry.dateTime = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    entry.independentUnit = independentUnit;
    entry.dependentUnit = dependentUnit;
    entry.coefficients = std::move(coefficients);
    return entry;
}

// A pressure (dependent, in kPa) corrected by a temperature (in °C), with
// the fixture's unit table.
class PolynomialCalibrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty unit table.
        ASSERT_GT(database.Load(), 0);
        pressure.SetUnit(KiloPascal);
        temperature.SetUnit(DegC);
        // The macros must exist before the calibration set can be attached, and set() may be used
        // only after that, since it dereferences the attached set.
        pressure.SetMacro(std::make_unique<QuarvoMeasurementMacro>());
        temperature.SetMacro(std::make_unique<QuarvoMeasurementMacro>());
        pressure.GetMacro()->SetMeasurement(&pressure);
        temperature.GetMacro()->SetMeasurement(&temperature);
        pressure.GetMacro()->SetPolynomialCalibration(std::make_unique<PolynomialCalibrationSet>(2));
        set().SetIndependentMacro(temperature.GetMacro());
        set().SetUnitDatabase(&database);
    }

    // Goes through the macro on each call, so it reaches the set that the pressure macro owns.
    PolynomialCalibrationSet& set() { return *pressure.GetMacro()->GetPolynomialCalibration(); }

    // Declared before the database so that the resource folder is in place when the database is
    // built and loaded, and stays so until it is destroyed.
    TestSupport::ResourceFolderScope folder{TestSupport::HardwareFixtureFolder(QStringLiteral("resources"))};
    ZDatasheetDatabase database;
    QuarvoMeasurement pressure{1};
    QuarvoMeasurement temperature{2};
};

TEST_F(PolynomialCalibrationTest, SubtractsTheActivePolynomial)
{
    // The fixture never names the dependent macro; attaching the set to the pressure macro has
    // done that.
    EXPECT_EQ(set().GetDependentMacro(), pressure.GetMacro());
    EXPECT_EQ(set().Apply(10, 4), 10) << "nothing active";
    const int id = set().Add(Entry({1, 0.5}), -1);
    // Captured from here on, so that the exact comparison covers what Activate logs and nothing
    // from Add. Coefficients are labelled by letter in order of power.
    TestSupport::LogCapture log;
    ASSERT_TRUE(set().Activate(id));
    EXPECT_EQ(log.Messages(), (QStringList{QStringLiteral("*************** Cal Coefficients ****************"),
                                           QStringLiteral("A = 1.000000e+00"), QStringLiteral("B = 5.000000e-01")}));
    EXPECT_EQ(set().GetActiveId(), id);
    // 10 - (1 + 0.5 * 4) = 7.
    EXPECT_EQ(set().Apply(10, 4), 7);

    set().SetUseRawValues(true);
    // With raw values in use the reading passes through unchanged, although the calibration is
    // still active.
    EXPECT_EQ(set().Apply(10, 4), 10);
}

TEST_F(PolynomialCalibrationTest, ScalesTheUnitsOfTheCalibrationToTheMeasurements)
{
    // Calibrated in Pa over °F: the temperature (°C) is scaled by 1.8, the
    // correction by 1/1000.
    ASSERT_TRUE(set().Activate(set().Add(Entry({0, 10}, DegF, Pascal), -1)));
    // 5 / (1 / 1.8) = 9, the polynomial gives 10 * 9 = 90 Pa, and 0.001 of that is 0.09, so 0.91
    // remains. Only the scale is applied, without the 32-degree offset.
    EXPECT_NEAR(set().Apply(1, 5), 1 - 0.001 * 10 * (5 / (1.0 / 1.8)), 1e-12);

    // The milli pair takes 1 and 0.001 whatever the table says.
    pressure.SetUnit(1280);
    // 1280 is 5 * 256 and 2560 is 10 * 256, so the two lie in different groups and are still
    // accepted as a pair. The temperature is taken as 5, not 9, giving 1 - 0.007 = 0.993.
    ASSERT_TRUE(set().Activate(set().Add(Entry({2, 1}, DegF, 2560), -1)));
    EXPECT_NEAR(set().Apply(1, 5), 1 - 0.001 * (2 + 5), 1e-12);
}

TEST_F(PolynomialCalibrationTest, AFailedActivationLeavesNothingActive)
{
    // A working calibration is active first, so the zero id below shows that a failed activation
    // clears it instead of keeping the earlier one.
    const int good = set().Add(Entry({1}), -1);
    ASSERT_TRUE(set().Activate(good));

    const int foreign = set().Add(Entry({1, 2}, Pascal, KiloPascal), -1);
    EXPECT_FALSE(set().Activate(foreign)) << "a pressure cannot stand for a temperature";
    EXPECT_EQ(set().GetActiveId(), 0);
    EXPECT_EQ(set().Apply(10, 4), 10);

    EXPECT_FALSE(set().Activate(99));
    EXPECT_EQ(set().GetActiveId(), 0);

    // Add accepts the entry and stores all eight coefficients; it is activation that refuses it.
    const int eight = set().Add(Entry({1, 1, 1, 1, 1, 1, 1, 1}), -1);
    EXPECT_FALSE(set().Activate(eight)) << "more coefficients than are applied";
    EXPECT_EQ(set().GetActiveId(), 0);
    ASSERT_NE(set().Find(eight), nullptr);
    EXPECT_EQ(set().Find(eight)->coefficients.size(), 8);

    set().SetIndependentMacro(nullptr);
    // The same entry was activated at the start of the test, so the refusal comes from the missing
    // macro and not from the entry.
    EXPECT_FALSE(set().Activate(good)) << "the independent measurement is not known yet";
}

TEST(PolynomialCalibrationSetIds, AreHandedOutFromTen)
{
    // Plain TEST cases need a suite name of their own, because GoogleTest does not allow TEST and
    // TEST_F to share one.
    PolynomialCalibrationSet set(2);
    EXPECT_EQ(set.Add(Entry({1}), -1), 10);
    EXPECT_EQ(set.Add(Entry({1}), -1), 11);
    EXPECT_EQ(set.Add(Entry({1}), 20), 20);
    // The entry is still added, but under an automatic id. That id is 12 and not 21, so a high
    // explicit id does not push the numbering up.
    EXPECT_EQ(set.Add(Entry({1}), 20), 12) << "a taken id is not replaced";
    EXPECT_EQ(set.Add(Entry({1}), 2), 2);
    // Unlike Add, Set uses exactly the given id: it creates 13 here and overwrites the existing 20
    // below. With 10 to 13 taken, the next automatic id is 14.
    ASSERT_TRUE(set.Set(13, Entry({4})));
    EXPECT_EQ(set.Add(Entry({1}), -1), 14) << "past every id in use";

    EXPECT_TRUE(set.Set(20, Entry({5, 6})));
    ASSERT_NE(set.Find(20), nullptr);
    EXPECT_EQ(set.Find(20)->coefficients, (QList<double>{5, 6}));
    EXPECT_TRUE(set.Remove(20));
    EXPECT_FALSE(set.Remove(20));
    EXPECT_EQ(set.Find(20), nullptr);
}

TEST_F(PolynomialCalibrationTest, SavesTheProgramsCalibrationsAndReadsThemBack)
{
    set().Add(Entry({1.0 / 3, -2.5e-7}), 3);
    set().Add(Entry({7}), 4);
    set().Add(Entry({1, 2, 3, 4, 5, 6, 7, 8, 9}), 12);
    // Entry 4 has a single coefficient, so it can be active; entry 12 has nine, more than
    // activation accepts.
    ASSERT_TRUE(set().Activate(4));
    set().SetUseRawValues(true);

    QDomDocument document;
    QDomElement settings = document.createElement(QStringLiteral("Measurement"));
    document.appendChild(settings);
    ASSERT_TRUE(set().SaveToXml(settings));

    EXPECT_EQ(settings.attribute(QStringLiteral("ActivePolynomialCalID")), QStringLiteral("4"));
    EXPECT_EQ(settings.attribute(QStringLiteral("UseRawValues")), QStringLiteral("TRUE"));
    // Three entries were added, but the first element written is 4, which marks the lowest id that
    // is saved. Loading therefore brings back 4 and 12 only.
    const QDomElement first = settings.firstChildElement(QStringLiteral("PolynomialCal"));
    EXPECT_EQ(first.attribute(QStringLiteral("ID")), QStringLiteral("4")) << "the sensor's slot 3 stays out";
    EXPECT_EQ(first.attribute(QStringLiteral("Name")), QStringLiteral("drift"));
    EXPECT_EQ(first.attribute(QStringLiteral("DateTime")), QStringLiteral("2026-03-04T05:06:07Z"));
    EXPECT_EQ(first.attribute(QStringLiteral("DepUnits")), QString::number(KiloPascal));
    EXPECT_EQ(first.attribute(QStringLiteral("IndUnits")), QString::number(DegC));
    const QDomElement second = first.nextSiblingElement(QStringLiteral("PolynomialCal"));
    EXPECT_EQ(second.attribute(QStringLiteral("Coefficients")), QStringLiteral("1,2,3,4,5,6,7,8"))
        << "at most eight";
    EXPECT_TRUE(second.nextSiblingElement().isNull());

    PolynomialCalibrationSet loaded(2);
    // Both macros and the database are set before loading, because LoadFromXml activates the saved
    // id and that would fail without them.
    loaded.SetDependentMacro(pressure.GetMacro());
    loaded.SetIndependentMacro(temperature.GetMacro());
    loaded.SetUnitDatabase(&database);
    ASSERT_TRUE(loaded.LoadFromXml(settings));
    EXPECT_EQ(loaded.GetEntries().keys(), (QList<int>{4, 12}));
    EXPECT_EQ(loaded.Find(4)->dateTime, set().Find(4)->dateTime);
    EXPECT_EQ(loaded.Find(4)->independentUnit, DegC);
    EXPECT_EQ(loaded.GetActiveId(), 4);
    EXPECT_TRUE(loaded.IsUsingRawValues());
}

TEST(PolynomialCalibrationXml, WritesTwelveSignificantDigits)
{
    PolynomialCalibrationSet set(2);
    // The last number has fifteen digits, and its final 345 is lost in the text. Values read back
    // can thus differ slightly from those saved, so compare them with a tolerance.
    set.Add(Entry({1.0 / 3, -2.5e-7, 123456789012345.0}), 5);
    QDomDocument document;
    QDomElement settings = document.createElement(QStringLiteral("Measurement"));
    set.SaveToXml(settings);
    EXPECT_EQ(settings.firstChildElement().attribute(QStringLiteral("Coefficients")),
              QStringLiteral("0.333333333333,-2.5e-07,1.23456789012e+14"));
    // Both attributes are written even when nothing is active and raw values are off.
    EXPECT_EQ(settings.attribute(QStringLiteral("ActivePolynomialCalID")), QStringLiteral("0"));
    EXPECT_EQ(settings.attribute(QStringLiteral("UseRawValues")), QStringLiteral("FALSE"));
}

TEST(PolynomialCalibrationXml, ReadsHandWrittenElementsTolerantly)
{
    QDomDocument document;
    ASSERT_TRUE(XmlDocumentLoader::Load(document,
                                        QStringLiteral("<M UseRawValues=\"1\" ActivePolynomialCalID=\"6\">"
                                                       "<PolynomialCal ID=\"6\" Coefficients=\"1,,2\"/>"
                                                       "<PolynomialCal ID=\"x\" Name=\"n\" DepUnits=\"?\" "
                                                       "Coefficients=\"a,3\"/>"
                                                       "<PolynomialCal ID=\"6\" Name=\"again\" Coefficients=\"1,,2\"/>"
                                                       "</M>"),
                                        QStringLiteral("test")));
    PolynomialCalibrationSet set(2);
    // Loading succeeds although the activation it attempts does not; check the active id rather
    // than the result.
    ASSERT_TRUE(set.LoadFromXml(document.documentElement()));
    ASSERT_NE(set.Find(6), nullptr);
    // An empty part is dropped and the rest move down, so 2 becomes the linear term. An unreadable
    // part keeps its place as 0, as "a,3" shows further down.
    EXPECT_EQ(set.Find(6)->coefficients, (QList<double>{1, 2}));
    EXPECT_EQ(set.Find(6)->name, QStringLiteral("again")) << "a later element with the id replaces it";
    EXPECT_FALSE(set.Find(6)->dateTime.isValid());
    ASSERT_NE(set.Find(0), nullptr) << "an unreadable id reads 0";
    EXPECT_EQ(set.Find(0)->dependentUnit, 0);
    EXPECT_EQ(set.Find(0)->coefficients, (QList<double>{0, 3}));
    EXPECT_EQ(set.GetActiveId(), 0) << "activation needs the macros, which this set does not know";
    EXPECT_TRUE(set.IsUsingRawValues());
}

}  // namespace PolynomialCalibrationTests
