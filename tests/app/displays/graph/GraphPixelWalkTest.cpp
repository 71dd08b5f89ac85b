// The walk of a graph read over its points: pixels, merges into the pixel
// before, the kept points' attributes and the selection blocks.
#include "app/displays/graph/GraphKeys.h"
#include "app/displays/graph/GraphPixelWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr quint32 kReal = 1;
constexpr quint32 kSelected = GraphPixelWalk::SelectedBit | kReal;
constexpr quint32 kPending = GraphPixelWalk::PendingBit | kReal;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
const QPoint kNoSeed(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());

// X 0..10 over 100 pixels, Y 0..10 over 50 pixels, offsets 3 and 2.
GraphPixelMapping TenByTen()
{
    return GraphPixelMapping{0.0, 10.0, 0.0, 5.0, 3, 2, 50};
}

struct WalkPoint {
    double x;
    double y;
    quint32 yAttributes = kReal;
    quint32 xAttributes = kReal;
};

std::vector<double> Numbers(const JsonValue& array)
{
    std::vector<double> numbers;
    for (const JsonValue& value : array.AsArray())
        numbers.push_back(value.AsNumber());
    return numbers;
}

std::vector<std::vector<double>> Blocks(const JsonObject& result)
{
    std::vector<std::vector<double>> blocks;
    for (const JsonValue& block : result.at(GraphKeys::SelectionState).AsObject().at(GraphKeys::SelectionBlocks).AsArray())
        blocks.push_back(Numbers(block));
    return blocks;
}

// The attribute word as given, kind byte included: empty and imaginary values.
ZDataValue ValueWith(quint32 attributes, double number)
{
    ZDataValue value(number);
    value.SetAttributes(attributes);
    return value;
}

JsonObject Walk(const std::vector<WalkPoint>& points, QPoint seed = kNoSeed, bool bundleHasSelection = false,
                bool skipPending = false, quint32 maxPixelPoints = std::numeric_limits<quint32>::max())
{
    GraphPixelWalk walk(TenByTen(), seed, bundleHasSelection, skipPending, maxPixelPoints);
    if (seed != kNoSeed)
        walk.AddSeed(seed);
    for (const WalkPoint& point : points) {
        walk.AddPoint(ValueWith(point.xAttributes, point.x), ValueWith(point.yAttributes, point.y));
        if (walk.IsFull())
            break;
    }
    JsonObject result;
    walk.WriteTo(result);
    return result;
}

TEST(GraphPixelMapping, ColumnsGrowRightAndRowsGrowDown)
{
    const struct {
        double x;
        double y;
        int column;
        int row;
    } cases[] = {
        // column = trunc(x*10 + 0.5 + 3), row = 50 - trunc(y*5 + 0.5 + 2)
        {0.0, 0.0, 3, 48},
        {10.0, 10.0, 103, -2},
        {1.26, 3.3, 16, 31},
        {-0.2, -1.0, 1, 52},
        {-1.0, 0.0, -6, 48},
    };
    for (const auto& c : cases) {
        const std::optional<QPoint> pixel = TenByTen().PixelOf(c.x, c.y);
        ASSERT_TRUE(pixel.has_value()) << c.x << " " << c.y;
        EXPECT_EQ(pixel->x(), c.column) << c.x;
        EXPECT_EQ(pixel->y(), c.row) << c.y;
    }
}

TEST(GraphPixelMapping, ValuesWithoutAPixelAreRefusedAndHugeOnesHeldAtTheEnds)
{
    EXPECT_FALSE(TenByTen().PixelOf(kNaN, 1.0).has_value());
    EXPECT_FALSE(TenByTen().PixelOf(1.0, kNaN).has_value());
    EXPECT_FALSE(TenByTen().PixelOf(kInfinity, 1.0).has_value());
    EXPECT_FALSE(TenByTen().PixelOf(1.0, -kInfinity).has_value());
    const std::optional<QPoint> far = TenByTen().PixelOf(1e300, 1.0);
    ASSERT_TRUE(far.has_value());
    EXPECT_EQ(far->x(), std::numeric_limits<int>::max());
    const std::optional<QPoint> below = TenByTen().PixelOf(-1e300, 1.0);
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->x(), std::numeric_limits<int>::min());
}

TEST(GraphPixelWalk, PointsOnThePixelBeforeMergeAndUnusableOnesAreSkipped)
{
    const struct {
        const char* what;
        std::vector<WalkPoint> points;
        bool skipPending;
        std::vector<double> xPixels;
        std::vector<double> yPixels;
    } cases[] = {
        {"distinct", {{0.0, 0.0}, {1.0, 2.0}}, false, {3, 13}, {48, 38}},
        {"same pixel", {{0.0, 0.0}, {0.01, 0.05}, {1.0, 0.0}}, false, {3, 13}, {48, 48}},
        {"back to an earlier pixel", {{0.0, 0.0}, {1.0, 0.0}, {0.0, 0.0}}, false, {3, 13, 3}, {48, 48, 48}},
        {"empty X", {{0.0, 0.0}, {1.0, 1.0, kReal, 0}, {2.0, 0.0}}, false, {3, 23}, {48, 48}},
        {"empty Y", {{0.0, 0.0, 0}, {2.0, 0.0}}, false, {23}, {48}},
        {"not finite", {{kNaN, 1.0}, {1.0, kInfinity}, {2.0, 0.0}}, false, {23}, {48}},
        {"imaginary", {{0.0, 0.0, 3}, {2.0, 0.0}}, false, {23}, {48}},
        {"pending drawn", {{0.0, 0.0, kPending}, {2.0, 0.0}}, false, {3, 23}, {48, 48}},
        {"pending skipped", {{0.0, 0.0, kPending}, {1.0, 0.0, kReal, kPending}, {2.0, 0.0}}, true, {23}, {48}},
    };
    for (const auto& c : cases) {
        const JsonObject result = Walk(c.points, kNoSeed, false, c.skipPending);
        EXPECT_EQ(Numbers(result.at(GraphKeys::XPixels)), c.xPixels) << c.what;
        EXPECT_EQ(Numbers(result.at(GraphKeys::YPixels)), c.yPixels) << c.what;
        EXPECT_EQ(result.at(GraphKeys::XAttributes).AsArray().size(), c.xPixels.size()) << c.what;
        EXPECT_FALSE(result.count(GraphKeys::SelectionState)) << c.what;
    }
}

TEST(GraphPixelWalk, TheSeedStartsTheLineAndAPointOnItMergesIntoIt)
{
    const JsonObject merged = Walk({{0.0, 0.0}, {1.0, 0.0}}, QPoint(3, 48));
    EXPECT_EQ(Numbers(merged.at(GraphKeys::XPixels)), (std::vector<double>{3, 13}));
    EXPECT_EQ(Numbers(merged.at(GraphKeys::XAttributes)), (std::vector<double>{0}));
    const JsonObject apart = Walk({{0.0, 0.0}}, QPoint(1, 1));
    EXPECT_EQ(Numbers(apart.at(GraphKeys::XPixels)), (std::vector<double>{1, 3}));
    EXPECT_EQ(Numbers(apart.at(GraphKeys::YPixels)), (std::vector<double>{1, 48}));
}

TEST(GraphPixelWalk, AttributeWordsLoseTheirKindByte)
{
    const JsonObject result = Walk({{0.0, 0.0, kSelected | 0x20000, kPending | 0x80}});
    EXPECT_EQ(Numbers(result.at(GraphKeys::XAttributes)), (std::vector<double>{0x400}));
    EXPECT_EQ(Numbers(result.at(GraphKeys::YAttributes)), (std::vector<double>{0x30000}));
}

TEST(GraphPixelWalk, SelectedRunsOfKeptPointsBecomeBlocks)
{
    const struct {
        const char* what;
        std::vector<WalkPoint> points;
        QPoint seed;
        bool bundleHasSelection;
        std::vector<std::vector<double>> blocks;
        double selected;
    } cases[] = {
        {"one run", {{0, 0}, {1, 0, kSelected}, {2, 0, kSelected}, {3, 0}}, kNoSeed, true, {{}, {1, 2}}, 2},
        {"two runs", {{0, 0, kSelected}, {1, 0}, {2, 0, kSelected}}, kNoSeed, false, {{0}, {2}}, 2},
        {"run open at the end", {{0, 0}, {1, 0, kSelected}}, kNoSeed, false, {{1}}, 1},
        {"unselected after a run, selection in bundle", {{0, 0, kSelected}, {1, 0}, {2, 0}}, kNoSeed, true,
         {{0}, {}}, 1},
        {"no point selected, selection in bundle", {{0, 0}, {1, 0}}, kNoSeed, true, {{}, {}}, 0},
        // A merged selected point joins the block of the point it merged into.
        {"merged selected point", {{0, 0}, {0.01, 0, kSelected}, {1, 0}}, kNoSeed, false, {{0}}, 1},
        // Merged into the previous read's last pixel: the block begins at the
        // first point of this read, never at a point number before it.
        {"merged into the seed", {{0, 0, kSelected}, {1, 0, kSelected}}, QPoint(3, 48), false, {{0}}, 2},
        {"merged into the seed, then unselected", {{0, 0, kSelected}, {1, 0}}, QPoint(3, 48), false, {{}}, 1},
    };
    for (const auto& c : cases) {
        const JsonObject result = Walk(c.points, c.seed, c.bundleHasSelection);
        ASSERT_TRUE(result.count(GraphKeys::SelectionState)) << c.what;
        EXPECT_EQ(Blocks(result), c.blocks) << c.what;
        EXPECT_EQ(result.at(GraphKeys::SelectionState).AsObject().at(GraphKeys::NumSelectedPoints).AsNumber(),
                  c.selected)
            << c.what;
    }
}

TEST(GraphPixelWalk, TheWalkStopsOnceMoreThanTheLimitIsKept)
{
    GraphPixelWalk walk(TenByTen(), kNoSeed, false, false, 2);
    int added = 0;
    for (double x : {0.0, 1.0, 2.0, 3.0, 4.0}) {
        walk.AddPoint(ZDataValue(x), ZDataValue(0.0));
        ++added;
        if (walk.IsFull())
            break;
    }
    EXPECT_EQ(added, 3);
}

}  // namespace
