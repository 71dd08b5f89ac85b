// The walk of a graph read over its points: pixels, merges into the pixel
// before, the kept points' attributes and the selection blocks.
#include "app/displays/graph/GraphKeys.h"
#include "app/displays/graph/GraphPixelWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <utility>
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

// X 0..10 over 100 pixels, Y 0..10 over 50 pixels, offsets 3 and 2: the
// plot's columns are 3 to 103.
GraphPixelMapping TenByTen()
{
    return GraphPixelMapping{0.0, 10.0, 0.0, 5.0, 3, 2, 50, 100};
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

// How one walk is set up; the points' data indexes start at firstIndex.
struct WalkSetup {
    GraphDrawing drawing = GraphDrawing::PointsOnly;
    QPoint seed = kNoSeed;
    bool bundleHasSelection = false;
    bool skipPending = false;
    quint32 maxPixelPoints = std::numeric_limits<quint32>::max();
    bool errorBars = false;
    quint32 firstIndex = 0;
    // The points are handed over in blocks of this many; 0: in one block.
    std::size_t blockPoints = 0;
};

// The error-bar rows of the tests: the data index and the point's own row,
// so that a row pair shows which point it was computed for.
bool IndexAndRow(quint32 index, double y, double& lower, double& upper)
{
    lower = index;
    upper = TenByTen().RowOf(y);
    return true;
}

GraphPixelWalk MakeWalk(const WalkSetup& setup)
{
    GraphPixelWalk::Options options;
    options.drawing = setup.drawing;
    options.lastPixel = setup.seed;
    options.bundleHasSelection = setup.bundleHasSelection;
    options.skipPending = setup.skipPending;
    options.maxPixelPoints = setup.maxPixelPoints;
    if (setup.errorBars)
        options.errorBarRows = IndexAndRow;
    return GraphPixelWalk(TenByTen(), std::move(options));
}

JsonObject Walk(const std::vector<WalkPoint>& points, const WalkSetup& setup = {})
{
    GraphPixelWalk walk = MakeWalk(setup);
    if (setup.seed != kNoSeed)
        walk.AddSeed(setup.seed, setup.firstIndex - 1, std::nullopt);
    std::vector<ZDataValue> xs;
    std::vector<ZDataValue> ys;
    for (const WalkPoint& point : points) {
        xs.push_back(ValueWith(point.xAttributes, point.x));
        ys.push_back(ValueWith(point.yAttributes, point.y));
    }
    const std::size_t block = setup.blockPoints == 0 ? std::max<std::size_t>(points.size(), 1) : setup.blockPoints;
    for (std::size_t first = 0; first < points.size() && !walk.IsFull(); first += block) {
        const auto count = static_cast<unsigned>(std::min(block, points.size() - first));
        walk.AddPoints(setup.firstIndex + static_cast<quint32>(first), xs.data() + first, ys.data() + first, count);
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
        WalkSetup setup;
        setup.skipPending = c.skipPending;
        const JsonObject result = Walk(c.points, setup);
        EXPECT_EQ(Numbers(result.at(GraphKeys::XPixels)), c.xPixels) << c.what;
        EXPECT_EQ(Numbers(result.at(GraphKeys::YPixels)), c.yPixels) << c.what;
        EXPECT_EQ(result.at(GraphKeys::XAttributes).AsArray().size(), c.xPixels.size()) << c.what;
        EXPECT_FALSE(result.count(GraphKeys::SelectionState)) << c.what;
    }
}

TEST(GraphPixelWalk, TheSeedStartsTheLineAndAPointOnItMergesIntoIt)
{
    const JsonObject merged = Walk({{0.0, 0.0}, {1.0, 0.0}}, {GraphDrawing::PointsOnly, QPoint(3, 48)});
    EXPECT_EQ(Numbers(merged.at(GraphKeys::XPixels)), (std::vector<double>{3, 13}));
    EXPECT_EQ(Numbers(merged.at(GraphKeys::XAttributes)), (std::vector<double>{0}));
    const JsonObject apart = Walk({{0.0, 0.0}}, {GraphDrawing::PointsOnly, QPoint(1, 1)});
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
        WalkSetup setup;
        setup.seed = c.seed;
        setup.bundleHasSelection = c.bundleHasSelection;
        const JsonObject result = Walk(c.points, setup);
        ASSERT_TRUE(result.count(GraphKeys::SelectionState)) << c.what;
        EXPECT_EQ(Blocks(result), c.blocks) << c.what;
        EXPECT_EQ(result.at(GraphKeys::SelectionState).AsObject().at(GraphKeys::NumSelectedPoints).AsNumber(),
                  c.selected)
            << c.what;
    }
}

TEST(GraphPixelWalk, TheWalkStopsOnceMoreThanTheLimitIsKeptAndResumesAfterThatPoint)
{
    for (GraphDrawing drawing : {GraphDrawing::PointsOnly, GraphDrawing::ConnectedLine}) {
        WalkSetup setup;
        setup.drawing = drawing;
        setup.maxPixelPoints = 2;
        GraphPixelWalk walk = MakeWalk(setup);
        // Two points a column: the line keeps both of each.
        quint32 index = 0;
        for (double x : {0.0, 0.0, 1.0, 1.0, 2.0, 2.0, 3.0}) {
            const ZDataValue xValue(x);
            const ZDataValue yValue(static_cast<double>(index));
            walk.AddPoints(index++, &xValue, &yValue, 1);
        }
        walk.Finish();
        ASSERT_TRUE(walk.IsFull());
        EXPECT_EQ(walk.ResumeIndex(), 3u);
        JsonObject result;
        walk.WriteTo(result);
        EXPECT_EQ(result.at(GraphKeys::XPixels).AsArray().size(), 3u);
    }
}

// ---- the merge rules computed plainly, to check the walk against ----

struct ExpectedRead {
    std::vector<double> xPixels;
    std::vector<double> yPixels;
    std::vector<double> xAttributes;
    std::vector<double> yAttributes;
    std::vector<double> minErrorRows;
    std::vector<double> maxErrorRows;
    std::vector<std::vector<double>> blocks;
    double selected = 0;
    bool hasSelectionState = false;
};

// The side of the plot's columns a pixel lies on: -1 left of column 3, 1
// right of column 103, else 0.
int SideOf(const QPoint& pixel)
{
    return pixel.x() < 3 ? -1 : pixel.x() > 103 ? 1 : 0;
}

// The data indexes the drawing keeps a chance for: of each stretch of usable
// points on one side outside the plot's columns its last, and its first when
// a usable point or the seed off that side comes before it; inside, every
// usable point for marks, and for a line, of each run of usable points in one
// pixel column the first, the first of the topmost and of the bottommost row,
// and the last.
std::set<std::size_t> Candidates(const std::vector<std::optional<QPoint>>& pixels, GraphDrawing drawing,
                                 QPoint seed)
{
    std::set<std::size_t> candidates;
    std::vector<std::size_t> run;
    bool usableBefore = false;
    auto closeRun = [&] {
        if (run.empty())
            return;
        std::size_t top = run.front();
        std::size_t bottom = run.front();
        for (std::size_t i : run) {
            if (pixels[i]->y() < pixels[top]->y())
                top = i;
            if (pixels[i]->y() > pixels[bottom]->y())
                bottom = i;
        }
        const int side = SideOf(*pixels[run.front()]);
        if (side == 0)
            candidates.insert({top, bottom});
        if (side == 0 || usableBefore || (seed != kNoSeed && SideOf(seed) != side))
            candidates.insert(run.front());
        candidates.insert(run.back());
        usableBefore = true;
        run.clear();
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (!pixels[i])
            continue;
        const int side = SideOf(*pixels[i]);
        if (!run.empty()) {
            const QPoint& first = *pixels[run.front()];
            if (SideOf(first) != side || (side == 0 && first.x() != pixels[i]->x()))
                closeRun();
        }
        if (drawing == GraphDrawing::PointsOnly && side == 0) {
            candidates.insert(i);
            usableBefore = true;
            continue;
        }
        run.push_back(i);
    }
    closeRun();
    return candidates;
}

// The whole read in index order: candidates on a new pixel are kept, every
// other usable point merges into the kept point before it, with the
// selection rule of a merge.
ExpectedRead ReferenceRead(const std::vector<WalkPoint>& points, const WalkSetup& setup)
{
    std::vector<std::optional<QPoint>> pixels;
    for (const WalkPoint& point : points) {
        const ZDataValue x = ValueWith(point.xAttributes, point.x);
        const ZDataValue y = ValueWith(point.yAttributes, point.y);
        const bool pending = ((point.xAttributes | point.yAttributes) & GraphPixelWalk::PendingBit) != 0;
        const bool usable = x.IsPresent() && y.IsPresent() && !(setup.skipPending && pending);
        pixels.push_back(usable ? TenByTen().PixelOf(x.ToDouble(), y.ToDouble()) : std::nullopt);
    }
    const std::set<std::size_t> candidates = Candidates(pixels, setup.drawing, setup.seed);
    ExpectedRead expected;
    if (setup.seed != kNoSeed) {
        expected.xPixels.push_back(setup.seed.x());
        expected.yPixels.push_back(setup.seed.y());
    }
    QPoint previous = setup.seed;
    int kept = 0;
    bool inSelection = false;
    std::optional<std::vector<double>> open;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!pixels[i])
            continue;
        const bool selected = (points[i].yAttributes & GraphPixelWalk::SelectedBit) != 0;
        if (candidates.count(i) == 0 || *pixels[i] == previous) {
            if (selected && !inSelection) {
                if (!open)
                    open.emplace();
                if (kept > 0)
                    open->push_back(kept - 1);
                ++expected.selected;
                inSelection = true;
            }
            continue;
        }
        previous = *pixels[i];
        expected.xPixels.push_back(previous.x());
        expected.yPixels.push_back(previous.y());
        expected.xAttributes.push_back(points[i].xAttributes & ~0xFFu);
        expected.yAttributes.push_back(points[i].yAttributes & ~0xFFu);
        if (setup.errorBars) {
            expected.minErrorRows.push_back(setup.firstIndex + i);
            expected.maxErrorRows.push_back(TenByTen().RowOf(points[i].y));
        }
        if (selected) {
            if (!open)
                open.emplace();
            open->push_back(kept);
            ++expected.selected;
            inSelection = true;
        } else {
            inSelection = false;
            if (open) {
                expected.blocks.push_back(*open);
                open.reset();
            } else if (setup.bundleHasSelection) {
                expected.blocks.emplace_back();
            }
        }
        ++kept;
    }
    if (open)
        expected.blocks.push_back(*open);
    expected.hasSelectionState = expected.selected > 0 || setup.bundleHasSelection;
    return expected;
}

// n points across the ten units of X, y = 5 + 4 sin(2 pi i / period).
std::vector<WalkPoint> Wave(int n, double period)
{
    std::vector<WalkPoint> points;
    for (int i = 0; i < n; ++i)
        points.push_back({10.0 * i / n, 5.0 + 4.0 * std::sin(2.0 * std::numbers::pi * i / period)});
    return points;
}

// The points spread over three times the plot's width around it: a third
// lies left of the plot, a third right of it.
std::vector<WalkPoint> Zoomed(std::vector<WalkPoint> points)
{
    for (WalkPoint& point : points)
        point.x = 3.0 * point.x - 10.0;
    return points;
}

// n points whose X swings from left of the plot to right of it and back,
// every 150 points, so that the line crosses the whole plot.
std::vector<WalkPoint> CrossingThePlot(int n)
{
    std::vector<WalkPoint> points;
    for (int i = 0; i < n; ++i)
        points.push_back({5.0 + 12.0 * std::sin(2.0 * std::numbers::pi * i / 150.0),
                          5.0 + 4.0 * std::sin(2.0 * std::numbers::pi * i / 7.0)});
    return points;
}

std::vector<WalkPoint> WithAttributes(std::vector<WalkPoint> points, std::size_t first, std::size_t last,
                                      quint32 yAttributes)
{
    for (std::size_t i = first; i <= last && i < points.size(); ++i)
        points[i].yAttributes = yAttributes;
    return points;
}

std::vector<WalkPoint> WithUnusable(std::vector<WalkPoint> points)
{
    for (std::size_t i = 3; i < points.size(); i += 17)
        points[i].y = kNaN;
    for (std::size_t i = 5; i < points.size(); i += 23)
        points[i].xAttributes = kPending;
    for (std::size_t i = 8; i < points.size(); i += 31)
        points[i].yAttributes = 0;
    return points;
}

void ExpectRead(const JsonObject& result, const ExpectedRead& expected, const std::string& what)
{
    EXPECT_EQ(Numbers(result.at(GraphKeys::XPixels)), expected.xPixels) << what;
    EXPECT_EQ(Numbers(result.at(GraphKeys::YPixels)), expected.yPixels) << what;
    EXPECT_EQ(Numbers(result.at(GraphKeys::XAttributes)), expected.xAttributes) << what;
    EXPECT_EQ(Numbers(result.at(GraphKeys::YAttributes)), expected.yAttributes) << what;
    EXPECT_EQ(Numbers(result.at(GraphKeys::YPixelsMinError)), expected.minErrorRows) << what;
    EXPECT_EQ(Numbers(result.at(GraphKeys::YPixelsMaxError)), expected.maxErrorRows) << what;
    ASSERT_EQ(result.count(GraphKeys::SelectionState) == 1, expected.hasSelectionState) << what;
    if (expected.hasSelectionState) {
        EXPECT_EQ(Blocks(result), expected.blocks) << what;
        EXPECT_EQ(result.at(GraphKeys::SelectionState).AsObject().at(GraphKeys::NumSelectedPoints).AsNumber(),
                  expected.selected)
            << what;
    }
}

// What a line read must give whatever the rule's details: no two
// consecutive pixels alike, at most four kept points per run of one column
// inside the plot, and each such run's highest and lowest row drawn; of a
// stretch outside the plot on one side at most its first and its last
// pixel.
void ExpectDrawnAsTheData(const JsonObject& result, const std::vector<WalkPoint>& points, const std::string& what)
{
    const std::vector<double> xs = Numbers(result.at(GraphKeys::XPixels));
    const std::vector<double> ys = Numbers(result.at(GraphKeys::YPixels));
    for (std::size_t i = 1; i < xs.size(); ++i)
        ASSERT_FALSE(xs[i] == xs[i - 1] && ys[i] == ys[i - 1]) << what << " at " << i;
    struct DataRun {
        int side;
        QPoint first;
        QPoint last;
        int top;
        int bottom;
    };
    std::vector<DataRun> dataRuns;
    for (const WalkPoint& point : points) {
        const std::optional<QPoint> pixel = TenByTen().PixelOf(point.x, point.y);
        if (!pixel || point.yAttributes == 0 || (point.xAttributes & GraphPixelWalk::PendingBit) != 0)
            continue;
        const int side = SideOf(*pixel);
        if (dataRuns.empty() || dataRuns.back().side != side ||
            (side == 0 && dataRuns.back().first.x() != pixel->x()))
            dataRuns.push_back({side, *pixel, *pixel, pixel->y(), pixel->y()});
        DataRun& run = dataRuns.back();
        run.last = *pixel;
        run.top = std::min(run.top, pixel->y());
        run.bottom = std::max(run.bottom, pixel->y());
    }
    std::size_t k = 0;
    for (const DataRun& run : dataRuns) {
        const auto keptAt = [&](const QPoint& pixel) {
            return k < xs.size() && xs[k] == pixel.x() && ys[k] == pixel.y();
        };
        if (run.side != 0) {
            std::size_t inStretch = 0;
            for (const QPoint& end : {run.first, run.last})
                if (keptAt(end))
                    ++k, ++inStretch;
            EXPECT_LE(inStretch, 2u) << what << " stretch ending at " << run.last.x();
            continue;
        }
        int top = std::numeric_limits<int>::max();
        int bottom = std::numeric_limits<int>::min();
        std::size_t inColumn = 0;
        for (; k < xs.size() && xs[k] == run.first.x(); ++k, ++inColumn) {
            top = std::min(top, static_cast<int>(ys[k]));
            bottom = std::max(bottom, static_cast<int>(ys[k]));
        }
        EXPECT_LE(inColumn, 4u) << what << " column " << run.first.x();
        EXPECT_EQ(top, run.top) << what << " column " << run.first.x();
        EXPECT_EQ(bottom, run.bottom) << what << " column " << run.first.x();
    }
    EXPECT_EQ(k, xs.size()) << what;
}

TEST(GraphPixelWalk, EachDrawingKeepsThePointsItsRuleNames)
{
    const std::vector<WalkPoint> slow = Wave(2000, 4000.0);
    const std::vector<WalkPoint> fast = Wave(2000, 7.0);
    WalkSetup selection;
    selection.bundleHasSelection = true;
    WalkSetup bars;
    bars.errorBars = true;
    WalkSetup unusable;
    unusable.skipPending = true;
    const struct {
        const char* what;
        std::vector<WalkPoint> points;
        WalkSetup setup;
    } cases[] = {
        {"slow signal", slow, {}},
        {"fast signal", fast, {}},
        {"two columns with one shared row", {{0.0, 1.0}, {0.01, 1.0}, {0.02, 5.0}, {0.03, 1.0}, {1.0, 3.0}}, {}},
        // The selected points start and end in the middle of columns, where
        // the line leaves most of them out.
        {"a selection crossing merged points", WithAttributes(fast, 405, 1215, kSelected), selection},
        {"a selection inside one column", WithAttributes(fast, 1003, 1005, kSelected), selection},
        // Columns of 20 points from 10 on: 430 opens one; 411 is the
        // bottommost of the column that 410 opens, kept right after it.
        {"a selection starting at a column's first point", WithAttributes(fast, 430, 1215, kSelected), selection},
        {"a selection starting at a column's second kept point", WithAttributes(fast, 411, 1215, kSelected),
         selection},
        {"a zoomed signal, outside the plot on both sides", Zoomed(fast), {}},
        {"a selection across the plot's left edge", WithAttributes(Zoomed(fast), 500, 900, kSelected), selection},
        {"a selection outside the plot only", WithAttributes(Zoomed(fast), 100, 300, kSelected), selection},
        {"a line crossing the plot back and forth", CrossingThePlot(2000), {}},
        {"error bars", fast, bars},
        {"NaN, empty and pending points", WithUnusable(fast), unusable},
    };
    for (const auto& c : cases) {
        for (GraphDrawing drawing : {GraphDrawing::PointsOnly, GraphDrawing::ConnectedLine}) {
            // Block reads end anywhere in a column.
            for (std::size_t blockPoints : {0, 7}) {
                WalkSetup setup = c.setup;
                setup.drawing = drawing;
                setup.blockPoints = blockPoints;
                const std::string what = std::string(c.what) +
                                         (drawing == GraphDrawing::PointsOnly ? ", points only" : ", line") +
                                         (blockPoints == 0 ? "" : ", in blocks");
                const JsonObject result = Walk(c.points, setup);
                ExpectRead(result, ReferenceRead(c.points, setup), what);
                if (drawing == GraphDrawing::ConnectedLine)
                    ExpectDrawnAsTheData(result, c.points, what);
            }
        }
    }
}

TEST(GraphPixelWalk, ALineOfAFastSignalKeepsAtMostFourPointsAColumnWhereMarksKeepNearlyAll)
{
    const std::vector<WalkPoint> fast = Wave(20000, 7.0);
    WalkSetup line;
    line.drawing = GraphDrawing::ConnectedLine;
    const std::size_t lineKept = Walk(fast, line).at(GraphKeys::XPixels).AsArray().size();
    const std::size_t marksKept = Walk(fast).at(GraphKeys::XPixels).AsArray().size();
    // 20,000 points over 100 columns.
    EXPECT_LE(lineKept, 4u * 101u);
    EXPECT_GT(marksKept, 10000u);
}

// Three points left of the plot, one in it, three right of it. Of the left
// stretch the line into the plot needs only the last; its first is kept
// when the line comes to it from a seed that is not left of the plot. Of
// the right stretch the first takes the line out of the plot, and the last
// stays as the pixel a continued read starts its line from: were the read
// to end on the first, a later point back in the plot would be joined to
// the wrong pixel.
TEST(GraphPixelWalk, OfAStretchBesideThePlotOnlyThePointsALineToThePlotNeedsAreKept)
{
    const std::vector<WalkPoint> points = {{-3.0, 1.0}, {-2.0, 9.0}, {-1.0, 2.0}, {5.0, 5.0},
                                           {12.0, 1.0}, {13.0, 9.0}, {14.0, 3.0}};
    const struct {
        const char* what;
        QPoint seed;
        std::vector<std::size_t> kept;
    } cases[] = {
        {"no seed", kNoSeed, {2, 3, 4, 6}},
        {"a seed in the plot", QPoint(53, 25), {0, 2, 3, 4, 6}},
        {"a seed left of the plot", QPoint(0, 25), {2, 3, 4, 6}},
        {"a seed right of the plot", QPoint(110, 25), {0, 2, 3, 4, 6}},
    };
    for (const auto& c : cases) {
        for (GraphDrawing drawing : {GraphDrawing::PointsOnly, GraphDrawing::ConnectedLine}) {
            WalkSetup setup;
            setup.drawing = drawing;
            setup.seed = c.seed;
            setup.firstIndex = c.seed == kNoSeed ? 0 : 10;
            std::vector<double> xs;
            std::vector<double> ys;
            if (c.seed != kNoSeed) {
                xs.push_back(c.seed.x());
                ys.push_back(c.seed.y());
            }
            for (std::size_t i : c.kept) {
                const QPoint pixel = *TenByTen().PixelOf(points[i].x, points[i].y);
                xs.push_back(pixel.x());
                ys.push_back(pixel.y());
            }
            const JsonObject result = Walk(points, setup);
            const std::string what =
                std::string(c.what) + (drawing == GraphDrawing::PointsOnly ? ", points only" : ", line");
            EXPECT_EQ(Numbers(result.at(GraphKeys::XPixels)), xs) << what;
            EXPECT_EQ(Numbers(result.at(GraphKeys::YPixels)), ys) << what;
        }
    }
}

TEST(GraphPixelWalk, ALiveReadContinuesFromThePixelThePreviousOneEndedOn)
{
    const std::vector<WalkPoint> fast = WithAttributes(Wave(2000, 7.0), 990, 1030, kSelected);
    for (GraphDrawing drawing : {GraphDrawing::PointsOnly, GraphDrawing::ConnectedLine}) {
        // The first read ends in the middle of a column (20 points each).
        WalkSetup first;
        first.drawing = drawing;
        first.errorBars = true;
        const std::vector<WalkPoint> before(fast.begin(), fast.begin() + 1000);
        const JsonObject firstRead = Walk(before, first);
        const std::vector<double> xs = Numbers(firstRead.at(GraphKeys::XPixels));
        const std::vector<double> ys = Numbers(firstRead.at(GraphKeys::YPixels));
        ASSERT_FALSE(xs.empty());

        WalkSetup next = first;
        next.seed = QPoint(static_cast<int>(xs.back()), static_cast<int>(ys.back()));
        next.firstIndex = 1000;
        const std::vector<WalkPoint> after(fast.begin() + 1000, fast.end());
        const JsonObject nextRead = Walk(after, next);
        const std::string what = drawing == GraphDrawing::PointsOnly ? "points only" : "line";
        ExpectRead(nextRead, ReferenceRead(after, next), what);
        EXPECT_EQ(Numbers(nextRead.at(GraphKeys::XPixels)).front(), xs.back()) << what;
        EXPECT_EQ(Numbers(nextRead.at(GraphKeys::YPixels)).front(), ys.back()) << what;
    }
}

}  // namespace
