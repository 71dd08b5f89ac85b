// The built-in emission-line spectra as the controller writes them into the
// real repository, read back through the tokens the page asks for.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/spectrometry/support/SpectrometryRig.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One point of a line list: wavelength and relative intensity.
using LinePoint = std::pair<double, double>;

// The points of the data set behind the token, in stored order; empty when
// the token leads nowhere.
std::vector<LinePoint> StoredPoints(const ZDataToken& token)
{
    std::vector<LinePoint> points;
    // The lookup can give null, and the loop condition tests that before each row, so such a token
    // yields an empty vector instead of a dereference.
    ZData::IDataRead* read = ZData::IRepository::Instance()->GetDataReadByToken(token);
    for (unsigned row = 0; read != nullptr && row < read->GetSampleCount(); ++row) {
        ZDataValue wavelength;
        ZDataValue intensity;
        read->GetIndependentValue(row, wavelength);
        read->GetDependentValue(row, intensity);
        points.emplace_back(wavelength.ToDouble(), intensity.ToDouble());
    }
    return points;
}

// Each test starts with a controller that has already written its spectra, so most tests only ask
// for tokens and read points back. The tests that need an untouched or a second controller build
// their own local one beside it.
class SpectrometryReferenceSpectraTest : public SpectrometryTestSupport::SpectrometryRig {
protected:
    void SetUp() override
    {
        SpectrometryRig::SetUp();
        // Built after the rig's own set-up and released before its tear-down, so the controller
        // lives wholly inside the rig's lifetime.
        m_controller = std::make_unique<SpectrometerController>(nullptr, QString());
        m_controller->CreateReferenceSpectra();
    }
    void TearDown() override
    {
        // Released by hand because GoogleTest destroys the fixture's members only after TearDown
        // has returned, which would leave the controller alive past the rig's tear-down.
        m_controller.reset();
        SpectrometryRig::TearDown();
    }

    std::unique_ptr<SpectrometerController> m_controller;
};

// The key serves twice: it is what the controller is asked for, and it must come back as the data
// set's group number.
struct SpectrumCase {
    int key;
    const char* symbol;
    std::size_t lines;
    double shortestWavelength;
    double longestWavelength;
};

// Every element: its name, line count and wavelength range, with the
// strongest line at 1.
TEST_F(SpectrometryReferenceSpectraTest, EachElementHoldsItsLinesScaledToItsStrongest)
{
    // The keys run from 1 to 9 without 5, which has no spectrum;
    // KeysWithoutASpectrumGiveTheEmptyToken covers that gap.
    const SpectrumCase cases[] = {
        {1, "H", 8, 379.7909, 656.279},      {2, "He", 12, 257.76, 728.1349},
        {3, "Ar", 23, 696.5431, 978.4503},   {4, "Xe", 19, 473.41518, 992.3198},
        {6, "Hg", 26, 237.8324, 709.186},    {7, "Na", 20, 291.985, 589.5924237},
        {8, "Ne", 45, 478.89258, 914.8672},  {9, "N", 81, 64.4635, 1358.133},
    };
    for (const SpectrumCase& spectrum : cases) {
        SCOPED_TRACE(spectrum.symbol);
        const ZDataToken token = m_controller->GetReferenceSpectrumToken(spectrum.key);
        ZData::IDataRead* read = ZData::IRepository::Instance()->GetDataReadByToken(token);
        // Fatal, because the next lines dereference the reader. It ends the whole test, so the
        // elements after a failing one go unchecked in that run.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetDataInfo()->GetName(), QString::fromLatin1(spectrum.symbol));
        EXPECT_EQ(read->GetDataInfo()->GetDataGroupNumber(), spectrum.key);
        const std::vector<LinePoint> points = StoredPoints(token);
        // This also guards the iterators below: every expected count is above zero, so the
        // searches cannot return the end of an empty vector.
        ASSERT_EQ(points.size(), spectrum.lines);
        // The range has to be searched for, since the points are not sorted by wavelength.
        // Hydrogen starts with its longest line, 656.279, and ends with its shortest, 379.7909.
        const auto [shortest, longest] = std::minmax_element(
            points.begin(), points.end(), [](const LinePoint& a, const LinePoint& b) { return a.first < b.first; });
        EXPECT_DOUBLE_EQ(shortest->first, spectrum.shortestWavelength);
        EXPECT_DOUBLE_EQ(longest->first, spectrum.longestWavelength);
        const auto strongest = std::max_element(
            points.begin(), points.end(), [](const LinePoint& a, const LinePoint& b) { return a.second < b.second; });
        // Together with the next check this holds every stored intensity above 0 and at most 1, up
        // to rounding.
        EXPECT_DOUBLE_EQ(strongest->second, 1.0);
        EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](const LinePoint& point) { return point.second > 0; }));
    }
}

struct StrongLineCase {
    int key;
    double wavelength;
    double relativeIntensity;
};

// The three strongest lines of each element at their relative intensities.
TEST_F(SpectrometryReferenceSpectraTest, StrongestLinesHaveTheirRelativeIntensities)
{
    // Several elements have more than one line at full strength: helium has 388.8648 and 587.5621,
    // both at 1. A tie must therefore keep both values and not push one of them down.
    const StrongLineCase cases[] = {
        {1, 656.279, 1},     {1, 486.135, 0.36},     {1, 434.0472, 0.18},       {2, 388.8648, 1},
        {2, 587.5621, 1},    {2, 447.14802, 0.4},    {3, 912.2967, 1},          {3, 811.5311, 1},
        {3, 965.7786, 0.714}, {4, 823.16336, 1},     {4, 828.01162, 0.7},       {4, 881.94106, 0.5},
        {6, 435.8335, 1},    {6, 404.6565, 1},       {6, 365.0158, 0.75},       {7, 588.9950954, 1},
        {7, 589.5924237, 0.5}, {7, 313.5483, 0.03125}, {8, 692.94672, 1},       {8, 703.24128, 0.85},
        {8, 717.3938, 0.77}, {9, 64.5179, 1},        {9, 119.955, 1},           {9, 120.0223, 0.7},
    };
    for (const StrongLineCase& line : cases) {
        SCOPED_TRACE(testing::Message() << "key " << line.key << " at " << line.wavelength);
        const std::vector<LinePoint> points = StoredPoints(m_controller->GetReferenceSpectrumToken(line.key));
        // The wavelength is compared exactly, so it must pass through the repository unchanged; a
        // value off in its last bit would count as a missing line.
        const auto found = std::find_if(points.begin(), points.end(),
                                        [&line](const LinePoint& point) { return point.first == line.wavelength; });
        ASSERT_NE(found, points.end());
        // The table's intensities are rounded, so half a unit of the third decimal is allowed:
        // 0.714 accepts 0.7135 to 0.7145, which takes in a quotient such as 5/7 = 0.71429.
        EXPECT_NEAR(found->second, line.relativeIntensity, 5e-4);
    }
}

// Stored in the list's order, not by wavelength: the page draws what it is
// handed, and a reply reads the points from the first.
TEST_F(SpectrometryReferenceSpectraTest, PointsKeepTheListOrder)
{
    const std::vector<LinePoint> hydrogen = StoredPoints(m_controller->GetReferenceSpectrumToken(1));
    ASSERT_EQ(hydrogen.size(), 8u);
    // The intensities never rise along this list, but the wavelengths go both ways: 388.9064 is
    // followed by 410.1734 and then 383.5397. Sorting by wavelength in either direction would fail
    // here.
    const std::vector<LinePoint> expected = {{656.279, 1},       {486.135, 0.36},   {434.0472, 0.18},
                                             {388.9064, 0.14},   {410.1734, 0.14},  {383.5397, 0.06},
                                             {397.0075, 0.06},   {379.7909, 0.034}};
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_DOUBLE_EQ(hydrogen[index].first, expected[index].first) << index;
        EXPECT_DOUBLE_EQ(hydrogen[index].second, expected[index].second) << index;
    }
    const std::vector<LinePoint> nitrogen = StoredPoints(m_controller->GetReferenceSpectrumToken(9));
    ASSERT_EQ(nitrogen.size(), 81u);
    // Pair equality is exact in both members, so the scaled intensity must be the very double that
    // 0.2 denotes, with no tolerance.
    EXPECT_EQ(nitrogen.front(), LinePoint(64.4635, 0.2));
    EXPECT_EQ(nitrogen[1], LinePoint(64.4837, 0.6));
    EXPECT_EQ(nitrogen.back(), LinePoint(1358.133, 0.2));
    const std::vector<LinePoint> sodium = StoredPoints(m_controller->GetReferenceSpectrumToken(7));
    // The sodium list has this wavelength twice, and both points count towards its 20. Storage
    // that keyed points by wavelength would lose one.
    EXPECT_EQ(std::count_if(sodium.begin(), sodium.end(), [](const LinePoint& point) { return point.first == 298.4186; }),
              2);
}

// Keys with no spectrum give the empty token, which a reply turns into a
// failure.
TEST_F(SpectrometryReferenceSpectraTest, KeysWithoutASpectrumGiveTheEmptyToken)
{
    // The neighbours of the range 1 to 9 on both sides, the gap inside it, and a negative key.
    for (const int key : {0, 5, 10, -1}) {
        SCOPED_TRACE(key);
        const ZDataToken token = m_controller->GetReferenceSpectrumToken(key);
        EXPECT_TRUE(token.GetDataSetID().isNull());
        EXPECT_EQ(ZData::IRepository::Instance()->GetDataReadByToken(token), nullptr);
    }
}

// One column named "RefSpectra" holds all eight; a second set-up makes a
// column of its own.
TEST_F(SpectrometryReferenceSpectraTest, SpectraLiveInOneColumnOfTheirOwn)
{
    // The id of the column is also the EUID of every spectrum's token, so the eight tokens share
    // it and are told apart by their data sets.
    const QUuid column = m_controller->GetRefSpectraSourceId();
    ZData::IDataSource* source = ZData::IRepository::Instance()->GetDataSource(column);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetLongName(), QStringLiteral("RefSpectra"));
    for (const int key : {1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_EQ(m_controller->GetReferenceSpectrumToken(key).GetEUID(), column) << key;

    // The second controller writes into the same repository while the first one's column still
    // exists, so finding and reusing a column by its name would fail the check on the ids.
    SpectrometerController other(nullptr, QString());
    other.CreateReferenceSpectra();
    EXPECT_NE(other.GetRefSpectraSourceId(), column);
    EXPECT_EQ(StoredPoints(other.GetReferenceSpectrumToken(8)).size(), 45u);
}

// The nitrogen spectrum goes only into a configurable column: an id of
// another kind of column, or of none, adds nothing anywhere.
TEST_F(SpectrometryReferenceSpectraTest, NitrogenGoesOnlyIntoAConfigurableColumn)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const QUuid typedIn =
        repository->CreateUserEnteredMeasurement(QStringLiteral("Typed"), 1, false, QUuid()).GetEUID();
    ZData::IDataMeasurement* typedInColumn = repository->GetSourceWithDataSets(typedIn);
    ASSERT_NE(typedInColumn, nullptr);
    // Counted before the calls, so the test compares against whatever the new column already holds
    // and does not assume it is empty.
    const int typedInSets = typedInColumn->GetDataSetCount(0);

    // CreateReferenceSpectra is not called on this controller, so a nitrogen token could come only
    // from the two calls below.
    SpectrometerController other(nullptr, QString());
    other.AddNitrogenReferenceSpectrum(typedIn);
    other.AddNitrogenReferenceSpectrum(QUuid::createUuid());
    EXPECT_EQ(typedInColumn->GetDataSetCount(0), typedInSets);
    EXPECT_TRUE(other.GetReferenceSpectrumToken(9).GetDataSetID().isNull());
}

}  // namespace
