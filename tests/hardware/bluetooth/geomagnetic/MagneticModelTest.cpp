/*
 * Checks the magnetic model from the coefficient file up to the declination query, against
 * published values or against cases whose answer is known in advance, such as a pure dipole or a
 * grid built by formula. A file is read into a MagModel, moved to a date, and evaluated at a
 * position whose height counts from the ellipsoid; Synthesize does the last two steps in that
 * order. Heights above sea level first go through the geoid grid. MagneticDeclination joins all of
 * this, and one of its tests compares it with the separate steps.
 */
#include <gtest/gtest.h>

#include "hardware/bluetooth/geomagnetic/EmbeddedGeoid.h"
#include "hardware/bluetooth/geomagnetic/MagneticDeclination.h"
#include "hardware/bluetooth/geomagnetic/MagneticModel.h"
#include "support/LogCapture.h"
#include "support/ShippedResources.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <limits>
#include <vector>

namespace MagneticModelTests {

// Replaces a file of the same name, since it opens with Truncate. The QFile closes when it goes
// out of scope on return, so a reader sees the whole text. The open is checked with EXPECT because
// ASSERT needs a function that returns void.
QString WriteFile(const QTemporaryDir& folder, const QString& name, const QByteArray& text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return path;
}

// Null unless the reader answers exactly 1, so a test has to check the pointer first. The model is
// moved out of the vector, which dies with this call.
std::unique_ptr<MagModel> ReadModel(const QString& path)
{
    std::vector<std::unique_ptr<MagModel>> models;
    if (MAG_ReadCoefficientFile(path.toStdString(), models, 1) != 1)
        return nullptr;
    return std::move(models[0]);
}

// The elements at a point above the ellipsoid at a decimal year, the way
// the model's published test values are given.
MagElements Synthesize(const MagModel& model, double year, double heightKm, double latitude, double longitude)
{
    MagEllipsoid ellipsoid;
    MagGeoid geoid;
    MAG_InitDefaults(ellipsoid, geoid);
    MagGeodetic geodetic;
    geodetic.latitude = latitude;
    geodetic.longitude = longitude;
    geodetic.heightAboveEllipsoid = heightKm;
    MagSpherical spherical;
    MAG_ToSphericalCoords(ellipsoid, geodetic, spherical);
    MagDate date;
    date.decimalYear = year;
    // Room for all terms of the model: degree 12 has 13 * 14 / 2 = 91, counting term 0. The
    // coefficients for the date go here, and the model that was read stays unchanged.
    auto timed = MAG_AllocateModelMemory(MagTermCount(model.maxDegree));
    MagSynthesisSpace space;
    MagElements elements;
    EXPECT_TRUE(MAG_ModelAtDate(date, model, *timed));
    EXPECT_TRUE(MAG_ComputeField(ellipsoid, spherical, geodetic, *timed, space, elements));
    return elements;
}

// Published test values of the shipped model (its report's table: year,
// height above the ellipsoid in km, latitude, longitude, X, Y, Z in nT, D).
TEST(MagneticModelTest, ShippedModelGivesThePublishedTestValues)
{
    struct Case {
        double year, height, latitude, longitude, x, y, z, declination;
    };
    // The rows at 2025.0 use the coefficients as read; those at 2027.5 add 2.5 years of yearly
    // change, so an error in the secular terms shows only there.
    const Case cases[] = {
        {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 1.28},
        {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, -0.16},
        {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, 68.78},
        {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 0.85},
        {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 2.59},
        {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, 68.49},
    };
    const auto model = ReadModel(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->maxDegree, 12);
    EXPECT_EQ(model->modelName, "WMM-2025");
    EXPECT_DOUBLE_EQ(model->endDate, 2030.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.height << " " << c.latitude << " " << c.longitude);
        const MagElements elements = Synthesize(*model, c.year, c.height, c.latitude, c.longitude);
        // The table gives one decimal for the field and two for D, so the limits are one unit of
        // 0.1 nT and half a unit of 0.01 degree.
        EXPECT_NEAR(elements.x, c.x, 0.1);
        EXPECT_NEAR(elements.y, c.y, 0.1);
        EXPECT_NEAR(elements.z, c.z, 0.1);
        EXPECT_NEAR(elements.declination, c.declination, 0.005);
    }
}

// An axial dipole has no east component anywhere off the poles: D = 0.
TEST(MagneticModelTest, AxialDipoleHasNoDeclination)
{
    QTemporaryDir folder;
    // Only the term of degree 1 and order 0 is given. It does not depend on longitude, which is
    // what makes the east component vanish.
    const auto model = ReadModel(WriteFile(folder, QStringLiteral("WMM.COF"),
                                           "    2020.0            DIPOLE     01/01/2020\n"
                                           "  1  0  -30000.0       0.0        0.0        0.0\n"
                                           "999999999999999999999999999999999999999999999999\n"));
    ASSERT_TRUE(model);
    for (const double latitude : {-60.0, 0.0, 45.0, 89.0}) {
        for (const double longitude : {-170.0, 0.0, 33.0, 200.0}) {
            const MagElements elements = Synthesize(*model, 2020.0, 0, latitude, longitude);
            EXPECT_NEAR(elements.y, 0.0, 1e-9) << latitude << " " << longitude;
            EXPECT_NEAR(elements.declination, 0.0, 1e-9);
            // D is the angle formed by x and y, so y = 0 alone would also allow 180 degrees; a
            // positive x fixes it at 0.
            EXPECT_GT(elements.x, 0.0);
        }
    }
}

TEST(MagneticModelTest, CoefficientReaderSkipsWhatDoesNotFitTheModel)
{
    QTemporaryDir folder;
    // The name has 40 characters and is cut to 31. Two data lines are good, (1,0) and (2,1); the
    // last line repeats (2,1) without its other values and must not undo the earlier one.
    const auto model = ReadModel(WriteFile(folder, QStringLiteral("WMM.COF"),
                                           "    2020.0  A-NAME-LONGER-THAN-THIRTY-ONE-CHARACTERS  01/01/2020\n"
                                           "  1  0  -30000.0       0.0       10.0        0.0\n"
                                           "  1  2     555.0     555.0      555.0      555.0\n"
                                           "  2 -1     777.0     777.0      777.0      777.0\n"
                                           "  2  1    2000.0    -300.0        1.0        2.0\n"
                                           "  2  1    2000.0\n"));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->modelName.size(), 31u);
    EXPECT_EQ(model->maxDegree, 2);
    // Terms 0..5; m > n, a negative order and a short line wrote nothing.
    ASSERT_EQ(model->g.size(), 6u);
    // A term of degree n and order m sits at n(n+1)/2 + m, so (1,0) is 1 and (2,1) is 4. By the
    // same sum (1,2) would land on 3, the place of (2,0), and (2,-1) on 2, the place of (1,1); the
    // zeros there show that both were skipped.
    EXPECT_EQ(model->g, (std::vector<double>{0, -30000, 0, 0, 2000, 0}));
    EXPECT_EQ(model->h, (std::vector<double>{0, 0, 0, 0, -300, 0}));
    EXPECT_EQ(model->gDot, (std::vector<double>{0, 10, 0, 0, 1, 0}));
    // The file names no end, so the model ends five years after its start: 2020 + 5.
    EXPECT_DOUBLE_EQ(model->endDate, 2025.0);
}

TEST(MagneticModelTest, CoefficientReaderRefusesFilesWithoutAUsableModel)
{
    QTemporaryDir folder;
    // Both files have a header line. One has no term after it; the other asks for degree 99998,
    // about 5 billion terms, and has to be refused instead of allocated.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"no data lines", "    2020.0  EMPTY  01/01/2020\n999999999\n"},
        {"absurd degree", "    2020.0  HUGE  01/01/2020\n 99998 0 1.0 0.0 0.0 0.0\n"},
    };
    for (const auto& [label, text] : cases)
        EXPECT_FALSE(ReadModel(WriteFile(folder, QStringLiteral("bad.COF"), text))) << label;
    EXPECT_FALSE(ReadModel(folder.filePath(QStringLiteral("missing.COF"))));
    std::vector<std::unique_ptr<MagModel>> models;
    EXPECT_EQ(MAG_ReadCoefficientFile(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")).toStdString(), models, 2),
              0);
}

TEST(MagneticModelTest, PercentFileIsReadAsSphericalHarmonicDataFormat)
{
    QTemporaryDir folder;
    // Each g line gives degree, order, g, h and their yearly changes. At order 0 the h fields are
    // empty, as that term has no effect. SECOND leaves out IntSecVarDeg, so secularVariationUsed
    // is false for it although its line has a yearly change of 11.0.
    const QByteArray twoModels = "%SHDF 16695 Definitive Geomagnetic Reference Field Model\n"
                                 "%ModelName: FIRST\n"
                                 "%ModelStartYear: 2000.0\n"
                                 "%ModelEndYear: 2005.0\n"
                                 "%IntStaticDeg: 2\n"
                                 "%IntSecVarDeg: 1\n"
                                 "# a comment\n"
                                 "\n"
                                 "g,1,0,-29000.0,,12.0,\n"
                                 "g,1,1,-1500.0,4500.0,9.0,-20.0\n"
                                 "g,2,1,3000.0,-3000.0,-5.0,-27.0\n"
                                 "%ModelName: SECOND\n"
                                 "%ModelStartYear: 2005.0\n"
                                 "%ModelEndYear: 2010.0\n"
                                 "%IntStaticDeg: 1\n"
                                 "g,1,0,-29500.0,,11.0,   \n";
    const QString path = WriteFile(folder, QStringLiteral("WMM.COF"), twoModels);

    std::vector<std::unique_ptr<MagModel>> models;
    ASSERT_EQ(MAG_ReadShdfModels(path.toStdString(), models, 2), 2);
    EXPECT_EQ(models[0]->modelName, "FIRST");
    EXPECT_EQ(models[0]->maxDegree, 2);
    EXPECT_EQ(models[0]->maxSecVarDegree, 1);
    EXPECT_TRUE(models[0]->secularVariationUsed);
    EXPECT_DOUBLE_EQ(models[0]->g[1], -29000.0);
    EXPECT_DOUBLE_EQ(models[0]->gDot[1], 12.0);
    EXPECT_DOUBLE_EQ(models[0]->h[2], 4500.0);
    EXPECT_DOUBLE_EQ(models[0]->h[4], -3000.0);
    EXPECT_EQ(models[1]->modelName, "SECOND");
    EXPECT_DOUBLE_EQ(models[1]->g[1], -29500.0);
    EXPECT_FALSE(models[1]->secularVariationUsed);
    // Every model ends when the last one does.
    EXPECT_DOUBLE_EQ(models[0]->endDate, 2010.0);

    TestSupport::LogCapture log;
    // The limit is 1 and the file has two models: the answer is still the count of 2, and the
    // excess is reported in the log.
    EXPECT_EQ(MAG_ReadShdfModels(path.toStdString(), models, 1), 2);
    EXPECT_TRUE(log.Contains(QStringLiteral("Header limit exceeded - too many models in model file. (2)")));
    // Through the coefficient reader: one model asked, the reader answers 1.
    EXPECT_EQ(MAG_ReadCoefficientFile(path.toStdString(), models, 2), 1);

    // The term comes before a start year or a degree was given, which answers -2; a file that does
    // not exist answers -1.
    const QString early = WriteFile(folder, QStringLiteral("early.COF"), "%ModelName: X\ng,1,0,-29000.0,,12.0,\n");
    EXPECT_EQ(MAG_ReadShdfModels(early.toStdString(), models, 1), -2);
    EXPECT_EQ(MAG_ReadShdfModels(folder.filePath(QStringLiteral("none")).toStdString(), models, 1), -1);
}

TEST(MagneticModelTest, DecimalYear)
{
    struct Case {
        int year, month, day;
        bool valid;
        double decimalYear;
    };
    // The fraction is the days before the date divided by the length of the year: 2 July 2025 is
    // day 181 + 2 = 183, so 182 / 365. Month 0 with day 0 gives the start of the year, but day 0
    // in a real month is refused. By the century rule 1900 is no leap year and 2000 is.
    const Case cases[] = {
        {2025, 0, 0, true, 2025.0},
        {2025, 1, 1, true, 2025.0},
        {2025, 7, 2, true, 2025 + 182 / 365.0},
        {2024, 12, 31, true, 2024 + 365 / 366.0},
        {2000, 2, 29, true, 2000 + 59 / 366.0},
        {1900, 2, 29, false, 0},
        {2025, 13, 1, false, 0},
        {2025, 4, 31, false, 0},
        {2025, 4, 0, false, 0},
    };
    for (const Case& c : cases) {
        MagDate date;
        date.year = c.year;
        date.month = c.month;
        date.day = c.day;
        EXPECT_EQ(MAG_DecimalYear(date), c.valid) << c.year << "-" << c.month << "-" << c.day;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(date.decimalYear, c.decimalYear);
        }
    }
}

// The high-degree recursion gives the same functions as the low one.
TEST(MagneticModelTest, HighAndLowLegendreRecursionsAgree)
{
    const int degree = 12;
    // x is the sine of the latitude, so 1 and -1 are the poles. The values stay between them
    // because the high-degree recursion gives no derivative there, as the end of the test shows.
    for (const double x : {-0.9, -0.3, 0.0, 0.5, 0.99}) {
        MagLegendre low, high;
        ASSERT_TRUE(MAG_LegendreFunctionMemory(MagTermCount(degree), low));
        ASSERT_TRUE(MAG_LegendreFunctionMemory(MagTermCount(degree), high));
        ASSERT_TRUE(MAG_PcupLow(x, degree, low));
        ASSERT_TRUE(MAG_PcupHigh(x, degree, high));
        for (std::size_t i = 0; i < low.pcup.size(); ++i) {
            EXPECT_NEAR(high.pcup[i], low.pcup[i], 1e-12) << x << " term " << i;
            EXPECT_NEAR(high.dPcup[i], low.dPcup[i], 1e-10) << x << " term " << i;
        }
    }
    MagLegendre pole;
    ASSERT_TRUE(MAG_LegendreFunctionMemory(MagTermCount(degree), pole));
    TestSupport::LogCapture log;
    EXPECT_FALSE(MAG_PcupHigh(1.0, degree, pole));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error in PcupHigh: derivative cannot be calculated at poles")));
}

// At the geographic pole the east component comes from the pole summation:
// the horizontal field there continues the one just beside it.
TEST(MagneticModelTest, PoleUsesThePoleSummation)
{
    const auto model = ReadModel(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")));
    ASSERT_TRUE(model);
    for (const double latitude : {90.0, -90.0}) {
        const MagElements pole = Synthesize(*model, 2025.0, 0, latitude, 0);
        // 0.00001 degree is about 1.1 m on the ground, so the field hardly changes over it. Both
        // points take longitude 0, because north and east at the pole depend on the longitude
        // given; a different one would turn x and y.
        const MagElements beside = Synthesize(*model, 2025.0, 0, latitude > 0 ? 89.99999 : -89.99999, 0);
        EXPECT_TRUE(std::isfinite(pole.declination));
        EXPECT_NEAR(pole.y, beside.y, 1.0) << latitude;
        EXPECT_NEAR(pole.x, beside.x, 1.0) << latitude;
    }
}

TEST(MagneticModelTest, GeoidHeightIsReadBilinearlyFromTheGivenGrid)
{
    MagEllipsoid ellipsoid;
    MagGeoid geoid;
    // Gives the grid's dimensions but not its heights: the conversion fails until `heights` and
    // `initialised` are set below.
    MAG_InitDefaults(ellipsoid, geoid);
    // A grid given by formula: 10 m per row and 0.5 m per column, so any
    // bilinear read is exact.
    std::vector<float> heights(static_cast<std::size_t>(geoid.numberOfHeights));
    // Rows run south from latitude 90 and columns east from longitude 0, four to the degree.
    // Latitude 45.125 is row (90 - 45.125) * 4 = 179.5, and longitude 10.375 is column 41.5.
    for (int row = 0; row < geoid.numberOfRows; ++row)
        for (int column = 0; column < geoid.numberOfColumns; ++column)
            heights[row * geoid.numberOfColumns + column] = row * 10.0f + column * 0.5f;
    // Positions hold heights in km and the grid holds metres, hence the division by 1000 in the
    // expected values. `geoid` is captured by reference, so the lambda sees the grid that is
    // attached later.
    const auto ellipsoidHeight = [&](double latitude, double longitude) {
        MagGeodetic position;
        position.latitude = latitude;
        position.longitude = longitude;
        position.heightAboveGeoid = 1.0;
        EXPECT_TRUE(MAG_GeoidToEllipsoidHeight(position, geoid));
        return position.heightAboveEllipsoid;
    };

    MagGeodetic position;
    position.heightAboveGeoid = 1.0;
    TestSupport::LogCapture log;
    EXPECT_FALSE(MAG_GeoidToEllipsoidHeight(position, geoid));
    EXPECT_TRUE(log.Contains(QStringLiteral("Error initializing Geoid.")));

    geoid.heights = heights.data();
    geoid.initialised = true;
    // Longitude -90 is column 1080; the equator row 360.
    EXPECT_NEAR(ellipsoidHeight(0, -90), 1.0 + (360 * 10 + 1080 * 0.5) / 1000, 1e-9);
    // Longitude 360 reads the next-to-last column pair, at its far end.
    EXPECT_NEAR(ellipsoidHeight(0, 360), 1.0 + (360 * 10 + 1440 * 0.5) / 1000, 1e-9);
    // Between grid posts, and at the south pole (the last row pair).
    EXPECT_NEAR(ellipsoidHeight(45.125, 10.375), 1.0 + (179.5 * 10 + 41.5 * 0.5) / 1000, 1e-9);
    EXPECT_NEAR(ellipsoidHeight(-90, 0), 1.0 + (720 * 10) / 1000.0, 1e-9);
    // Latitudes far out of range are reduced at once, never stepped down.
    // The colatitude 90 - latitude counts modulo 360: 765.125 is 45.125, and
    // 1e300, a multiple of 360 in doubles, is 360.
    EXPECT_NEAR(ellipsoidHeight(90 - 765.125, 10.375), ellipsoidHeight(90 - 45.125, 10.375), 1e-9);
    EXPECT_NEAR(ellipsoidHeight(-1e300, 10.375), ellipsoidHeight(90 - 360, 10.375), 1e-9);
    // Neither value has a remainder modulo 360, hence no row to read, and the conversion must
    // answer false.
    for (const double notANumber : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        position.latitude = notANumber;
        position.longitude = 0.0;
        EXPECT_FALSE(MAG_GeoidToEllipsoidHeight(position, geoid));
    }

    // With the geoid switched off the height passes through unchanged, even though the grid is
    // still attached.
    geoid.useGeoid = false;
    EXPECT_DOUBLE_EQ(ellipsoidHeight(12, 34), 1.0);
}

TEST(MagneticDeclinationTest, QueryFollowsTheCoefficientFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("WMM.COF"));
    MagneticDeclination declination(path);
    // The path is given before a file exists there; the same object finds the file once it is
    // copied in.
    EXPECT_EQ(declination.Compute(80, 0, 0, QDate(2025, 1, 1)).outcome, MagneticDeclination::Outcome::NoModel);

    ASSERT_TRUE(QFile::copy(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")), path));
    const MagneticDeclination::Result shipped = declination.Compute(80, 0, 0, QDate(2025, 1, 1));
    ASSERT_EQ(shipped.outcome, MagneticDeclination::Outcome::Computed);
    EXPECT_NEAR(shipped.degrees, 1.28, 0.005);
    EXPECT_EQ(declination.Compute(80, 0, 0, QDate()).outcome, MagneticDeclination::Outcome::Failed);

    // A replaced file is read again: a dipole has no declination.
    ASSERT_TRUE(QFile::remove(path));
    WriteFile(folder, QStringLiteral("WMM.COF"),
              "    2020.0            DIPOLE     01/01/2020\n"
              "  1  0  -30000.0       0.0        0.0        0.0\n");
    const MagneticDeclination::Result dipole = declination.Compute(80, 0, 0, QDate(2025, 1, 1));
    ASSERT_EQ(dipole.outcome, MagneticDeclination::Outcome::Computed);
    EXPECT_NEAR(dipole.degrees, 0.0, 1e-9);

    // A broken file gives no declination, never 0.
    WriteFile(folder, QStringLiteral("WMM.COF"), "    2020.0  EMPTY\n");
    EXPECT_EQ(declination.Compute(80, 0, 0, QDate(2025, 1, 1)).outcome, MagneticDeclination::Outcome::NoModel);
}

// The geoid height at a place, in metres, from the built-in grid.
double BuiltInGeoidHeight(double latitude, double longitude)
{
    MagEllipsoid ellipsoid;
    MagGeoid geoid;
    MAG_InitDefaults(ellipsoid, geoid);
    // Attaches the built-in grid, which the conversion below needs in order to succeed.
    EmbeddedGeoid::Give(geoid);
    MagGeodetic position;
    position.latitude = latitude;
    position.longitude = longitude;
    EXPECT_TRUE(MAG_GeoidToEllipsoidHeight(position, geoid));
    // heightAboveGeoid was left at its default, so this is the geoid height alone as long as that
    // default is 0. The factor turns km into metres.
    return position.heightAboveEllipsoid * 1000;
}

TEST(EmbeddedGeoidTest, TheGridRunsFromTheNorthPoleEastFromLongitudeZero)
{
    MagEllipsoid ellipsoid;
    MagGeoid geoid;
    MAG_InitDefaults(ellipsoid, geoid);
    ASSERT_EQ(EmbeddedGeoid::kHeights, geoid.numberOfHeights);
    ASSERT_EQ(EmbeddedGeoid::kRows, geoid.numberOfRows);
    ASSERT_EQ(EmbeddedGeoid::kColumns, geoid.numberOfColumns);
    const float* heights = EmbeddedGeoid::Heights();
    const auto at = [heights](int row, int column) { return heights[row * EmbeddedGeoid::kColumns + column]; };
    // Row 0 is the north pole and the last row the south pole. Each is a single point on the
    // ground, so all its columns must carry the same height.
    for (int column = 0; column < EmbeddedGeoid::kColumns; ++column) {
        ASSERT_NEAR(at(0, column), 13.606, 0.001) << column;
        ASSERT_NEAR(at(EmbeddedGeoid::kRows - 1, column), -29.534, 0.001) << column;
    }
    // The last column is longitude 360, the same meridian as 0, so it repeats the first; a
    // bilinear read just west of 0 then finds its eastern neighbour without wrapping.
    for (int row = 0; row < EmbeddedGeoid::kRows; ++row)
        ASSERT_EQ(at(row, EmbeddedGeoid::kColumns - 1), at(row, 0)) << row;

    EXPECT_NEAR(BuiltInGeoidHeight(0, 0), 17.16, 0.005);
    // Longitude -90 is column 1080; 360 is the far end of the last pair,
    // which repeats column 0.
    EXPECT_DOUBLE_EQ(BuiltInGeoidHeight(0, -90), at(360, 1080));
    EXPECT_DOUBLE_EQ(BuiltInGeoidHeight(0, 360), at(360, 1440));
    EXPECT_DOUBLE_EQ(BuiltInGeoidHeight(0, 360), BuiltInGeoidHeight(0, 0));
    // East and west of the date line meet.
    EXPECT_NEAR(BuiltInGeoidHeight(10, 180), BuiltInGeoidHeight(10, -180), 1e-9);
}

// The height goes in above mean sea level: the model sees it above the
// ellipsoid, raised by the geoid height of the place.
TEST(MagneticDeclinationTest, TheHeightIsRaisedByTheLocalGeoidHeight)
{
    struct Place {
        double latitude, longitude, heightKm;
    };
    // The geoid's lowest, south of India, and its highest, near New Guinea.
    const Place places[] = {{5, 78, 0}, {-5, 145, 0.3}, {80, 0, 0}, {-80, 240, 1.2}};
    const std::unique_ptr<MagModel> model = ReadModel(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")));
    ASSERT_NE(model, nullptr);
    MagneticDeclination declination(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")));
    const QDate day(2025, 1, 1);
    for (const Place& place : places) {
        SCOPED_TRACE(testing::Message() << place.latitude << " " << place.longitude);
        const double geoidHeight = BuiltInGeoidHeight(place.latitude, place.longitude);
        const MagneticDeclination::Result result =
            declination.Compute(place.latitude, place.longitude, place.heightKm, day);
        ASSERT_EQ(result.outcome, MagneticDeclination::Outcome::Computed);
        // The geoid height is in metres and the model takes km. At latitude 5, longitude 78 it is
        // below -90 m, so a height of 0 becomes less than -0.09 km.
        const double aboveEllipsoid =
            Synthesize(*model, 2025.0, place.heightKm + geoidHeight / 1000, place.latitude, place.longitude)
                .declination;
        // The declination without the geoid has to differ by more than 1e-8, ten thousand times
        // the 1e-12 limit above, so the first check could not pass if the height went in unraised.
        const double unraised = Synthesize(*model, 2025.0, place.heightKm, place.latitude, place.longitude).declination;
        EXPECT_NEAR(result.degrees, aboveEllipsoid, 1e-12);
        EXPECT_GT(std::abs(result.degrees - unraised), 1e-8);
    }
    EXPECT_LT(BuiltInGeoidHeight(5, 78), -90.0);
    EXPECT_GT(BuiltInGeoidHeight(-5, 145), 60.0);
}

TEST(MagneticDeclinationTest, PositionsOutOfRangeAreRefused)
{
    MagneticDeclination declination(TestSupport::ShippedFilePath(QStringLiteral("WMM.COF")));
    const QDate day(2025, 1, 1);
    struct Case {
        double latitude, longitude;
        MagneticDeclination::Outcome outcome;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both ends of each range count as inside: latitude -90 to 90, longitude -180 to 360, which
    // covers the signed and the 0 to 360 form. NaN compares false with each bound, so a test like
    // `latitude > 90` alone would let it through; the check has to ask whether the value is
    // inside.
    const Case cases[] = {
        {90, 0, MagneticDeclination::Outcome::Computed},
        {-90, 360, MagneticDeclination::Outcome::Computed},
        {0, -180, MagneticDeclination::Outcome::Computed},
        {90.5, 0, MagneticDeclination::Outcome::Failed},
        {-91, 0, MagneticDeclination::Outcome::Failed},
        {0, 360.5, MagneticDeclination::Outcome::Failed},
        {0, -181, MagneticDeclination::Outcome::Failed},
        {nan, 0, MagneticDeclination::Outcome::Failed},
        {0, nan, MagneticDeclination::Outcome::Failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(declination.Compute(c.latitude, c.longitude, 0, day).outcome, c.outcome)
            << c.latitude << " " << c.longitude;
}

} // namespace MagneticModelTests
