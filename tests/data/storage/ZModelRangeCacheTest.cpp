/*
 * Checks a storage that describes a range by begin, end, increment and number of steps, and so
 * holds one value more than it has steps. Reading by index follows the increment, whereas a longer
 * block that reaches the last index closes with the end itself. The two helpers read all values
 * singly and compare them, and most tests judge a range by that list. Edits must leave the range
 * as it was, exclusion flags are kept beside it, and step counts too large to hold are refused
 * with a log message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "data/storage/CacheTestSupport.h"
#include "data/storage/StorageReads.h"
#include "data/storage/ZModelRangeCache.h"
#include "data/values/ZStringDataValue.h"
#include "support/LogCapture.h"

namespace ZModelRangeCacheTests {

namespace {

constexpr unsigned None = IDataStorage::NoIndex;
constexpr double Infinity = std::numeric_limits<double>::infinity();

using TestSupport::AttributesAt;
using TestSupport::ElementWith;
using TestSupport::Real;
using TestSupport::Saved;
using TestSupport::ValueAt;

// Reads index by index on purpose, since a block read can give a different last value.
std::vector<double> ValuesOneByOne(const IDataStorage& storage)
{
    std::vector<double> values;
    for (unsigned i = 0; i < storage.GetCount(); ++i)
        values.push_back(ValueAt(storage, i));
    return values;
}

// Compares within a small tolerance, but infinities exactly: the difference of two equal
// infinities is NaN, which no tolerance covers.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // Leaves only this helper, not the calling test, and keeps the loop from reading past the
    // shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::isinf(expected[i]))
            EXPECT_EQ(actual[i], expected[i]) << i;
        else
            EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
    }
}

TEST(ZModelRangeCacheTest, ConstructionsGiveTheirSteps)
{
    struct Case {
        const char* name;
        std::function<ZModelRangeCache()> make;
        unsigned steps;
        double increment;
        double epsilon;
        std::vector<double> values;
    };
    // The third argument selects the constructor: a double is an increment, an unsigned such as 3u
    // a number of steps. From 0 to 1, increment 0.3 fits three times, so the last value is 0.9.
    // 0.3 divided by 0.1 comes out slightly below 3 in doubles and must still count as 3.
    // Increments 0.3 and 0.25 give epsilons of 0.01 and 0.001; without a usable increment it is
    // 1e-8. A range of no steps holds one value, its end.
    const Case cases[] = {
        {"increment 0.3 stays below the end", [] { return ZModelRangeCache(0.0, 1.0, 0.3); }, 3, 0.3, 0.01,
         {0, 0.3, 0.6, 0.9}},
        {"increment 0.25 reaches the end", [] { return ZModelRangeCache(0.0, 1.0, 0.25); }, 4, 0.25, 0.001,
         {0, 0.25, 0.5, 0.75, 1}},
        {"a quotient that misses 3 by rounding counts 3", [] { return ZModelRangeCache(0.0, 0.3, 0.1); }, 3, 0.1,
         0.01, {0, 0.1, 0.2, 0.3}},
        {"increment against the direction", [] { return ZModelRangeCache(0.0, 1.0, -0.1); }, 1, 0.0, 1e-8, {0, 0}},
        {"increment 0", [] { return ZModelRangeCache(0.0, 1.0, 0.0); }, 1, 0.0, 1e-8, {0, 1}},
        {"an infinite end", [] { return ZModelRangeCache(0.0, Infinity, 2.0); }, 1, 2.0, 1e-8, {0, Infinity}},
        {"a descending range keeps its last step", [] { return ZModelRangeCache(1.0, 0.0, -0.3); }, 3, -0.3, 0.01,
         {1, 0.7, 0.4, 0.1}},
        {"two values", [] { return ZModelRangeCache(2.0, 7.0); }, 1, 0.0, 1e-8, {2, 7}},
        {"three steps", [] { return ZModelRangeCache(0.0, 1.0, 3u); }, 3, 1.0 / 3, 1e-8, {0, 1.0 / 3, 2.0 / 3, 1}},
        {"no steps", [] { return ZModelRangeCache(0.0, 1.0, 0u); }, 0, 0.0, 1e-8, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop, after the trace is set, so a failure names its case.
        const ZModelRangeCache range = c.make();
        EXPECT_EQ(range.GetSteps(), c.steps);
        EXPECT_EQ(range.GetCount(), c.steps + 1);
        // Allows for the last digits, which the case with an increment of one third may need.
        EXPECT_DOUBLE_EQ(range.GetInterval(), c.increment);
        EXPECT_DOUBLE_EQ(range.GetEpsilon(), c.epsilon);
        ExpectValues(ValuesOneByOne(range), c.values);
        ZDataValue outside;
        EXPECT_EQ(range.GetValue(c.steps + 1, outside), ZDataResultCode::InvalidIndex);
    }
}

TEST(ZModelRangeCacheTest, AbsurdStepCountsFallBackToTheTwoEnds)
{
    struct Case {
        const char* name;
        std::function<ZModelRangeCache()> make;
        const char* message;
    };
    // 1e300 divided by 1e-300 overflows to infinity, and so does the distance from an infinite
    // begin. 4294967295 is the largest 32-bit unsigned number, so adding one for the count would
    // wrap around to 0.
    const Case cases[] = {
        {"too many increments", [] { return ZModelRangeCache(0.0, 1e300, 1e-300); },
         "ZModelRangeCache::ZModelRangeCache: refused step count inf from 0 to 1e+300; the range keeps its two ends"},
        {"an infinite begin", [] { return ZModelRangeCache(-Infinity, 1.0, 1.0); },
         "ZModelRangeCache::ZModelRangeCache: refused step count inf from -inf to 1; the range keeps its two ends"},
        {"too many steps", [] { return ZModelRangeCache(0.0, 1.0, 4294967295u); },
         "ZModelRangeCache::ZModelRangeCache: refused step count 4.29497e+09 from 0 to 1; the range keeps its two "
         "ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the range is made, because the message is written during construction.
        TestSupport::LogCapture log;
        const ZModelRangeCache range = c.make();
        EXPECT_EQ(log.Count(QLatin1String(c.message)), 1) << log.Messages().join('\n').toStdString();
        EXPECT_EQ(range.GetCount(), 2u);
        // The two values left are begin and end, so index 1 has to read the end exactly.
        EXPECT_EQ(ValueAt(range, 1), range.GetEnd());
        EXPECT_EQ(range.FindValue(Real(0.5)), None) << "no increment to divide by";
    }
}

TEST(ZModelRangeCacheTest, BlockReadsReachingTheLastIndexEndWithTheEnd)
{
    const ZModelRangeCache range(0.0, 1.0, 0.3);
    EXPECT_DOUBLE_EQ(ValueAt(range, 3), 0.9);

    // Ten values are asked for and four exist. The last one is the end, 1.0, although the same
    // index read alone gives 0.9.
    unsigned count = 10;
    QVector<ZDataValue> block;
    EXPECT_EQ(range.GetValues(0, count, block), ZDataResultCode::NoError);
    ASSERT_EQ(count, 4u);
    EXPECT_DOUBLE_EQ(block[2].GetStoredValue(), 0.6);
    EXPECT_EQ(block[3].GetStoredValue(), 1.0);

    // Indices 1 and 2 do not reach the last index, so both values follow the increment.
    count = 2;
    EXPECT_EQ(range.GetValues(1, count, block), ZDataResultCode::NoError);
    ASSERT_EQ(block.size(), 2);
    EXPECT_DOUBLE_EQ(block[1].GetStoredValue(), 0.6);

    // A count of 0 comes back as 1 here. A block that starts at the last index holds the value of
    // the rule, 0.9, and not the end.
    count = 0;
    EXPECT_EQ(range.GetValues(3, count, block), ZDataResultCode::NoError) << "the last index alone";
    ASSERT_EQ(count, 1u);
    EXPECT_DOUBLE_EQ(block[0].GetStoredValue(), 0.9);
    EXPECT_EQ(range.GetValues(4, count, block), ZDataResultCode::InvalidIndex);
}

TEST(ZModelRangeCacheTest, SearchesFindTheNearestStep)
{
    const ZModelRangeCache range(0.0, 1.0, 0.25);
    const ZModelRangeCache descending(1.0, 0.0, -0.25);
    const ZModelRangeCache twoValues(2.0, 7.0);
    struct Case {
        const char* name;
        std::function<unsigned()> search;
        unsigned expected;
    };
    // FindValue takes the nearest step, so 0.6, which is 2.4 steps, gives 2. The limits are tested
    // on the value: -0.1 would round to step 0 but lies below the begin and finds nothing. In a
    // descending range both distance and increment are negative, so 0.25 is 3 steps from 1.0.
    // Unbounded, 1.5 is step 6. Two plain values have an increment of 0, and even their begin is
    // not found.
    const Case cases[] = {
        {"on a step", [&] { return range.FindValue(Real(0.5)); }, 2},
        {"nearest step", [&] { return range.FindValue(Real(0.6)); }, 2},
        {"past the end", [&] { return range.FindValue(Real(1.2)); }, None},
        {"below the begin", [&] { return range.FindValue(Real(-0.1)); }, None},
        {"descending", [&] { return descending.FindValue(Real(0.25)); }, 3},
        {"descending, outside", [&] { return descending.FindValue(Real(1.5)); }, None},
        {"unbounded", [&] { return range.FindValueUnbounded(Real(1.5)); }, 6},
        {"unbounded, far below", [&] { return range.FindValueUnbounded(Real(-1e300)); }, None},
        {"nearest, rounding up", [&] { return range.FindNearestIndex(Real(0.6), true, false); }, 3},
        {"nearest, on a step", [&] { return range.FindNearestIndex(Real(0.5), true, false); }, 2},
        {"nearest, must be inside", [&] { return range.FindNearestIndex(Real(1.5), false, true); }, None},
        {"nearest, the last index", [&] { return range.FindNearestIndex(Real(1.0), false, true); }, 4},
        {"no increment", [&] { return twoValues.FindValue(Real(2.0)); }, None},
        {"no increment, nearest", [&] { return twoValues.FindNearestIndex(Real(7.0), true, false); }, None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.search(), c.expected) << c.name;
    // Starts as true to show that the call resets it, even for a value that lies on a step.
    bool found = true;
    EXPECT_EQ(range.BinarySearch(Real(0.5), found), None);
    EXPECT_FALSE(found);
}

TEST(ZModelRangeCacheTest, TheRuleCannotBeEdited)
{
    ZModelRangeCache range(0.0, 1.0, 0.25);
    // Taken before the edits as the list that must still be read afterwards.
    const std::vector<double> before = ValuesOneByOne(range);
    const double doubles[] = {5.0};
    // The calls run in the order written, all on the same range. Each reports success although
    // nothing changes, so the result does not tell a caller that the edit was ignored.
    const ZDataResultCode answers[] = {
        range.AppendValue(Real(5.0)),
        range.AppendValues({Real(5.0)}),
        range.AppendDoubles(doubles, doubles + 1, 1, 1, 0),
        range.InsertValue(1, Real(5.0)),
        range.ExtendToValue(Real(5.0), true),
        range.SetValue(1, Real(5.0)),
        range.SetValues(1, {Real(5.0)}),
        range.SetStrings(1, {ZStringDataValue(QStringLiteral("5"))}),
        range.RemoveValue(1),
        range.RemoveRange(1, 2),
    };
    for (const ZDataResultCode answer : answers)
        EXPECT_EQ(answer, ZDataResultCode::NoError);
    // These two return nothing to check; the values and the offset below show that they had no
    // effect.
    range.SetCount(100);
    range.SetDataOffset(3.0);
    ExpectValues(ValuesOneByOne(range), before);
    EXPECT_EQ(range.GetDataOffset(), 0.0);
    // In contrast to the edits above, these calls say openly that they are not supported.
    EXPECT_EQ(range.InsertValues(0, {Real(1.0)}), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(range.AppendString(ZStringDataValue(QStringLiteral("5"))), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(range.Reserved(), ZDataResultCode::InvalidOperation);
}

TEST(ZModelRangeCacheTest, ExclusionCoversTheLastStep)
{
    ZModelRangeCache range(0.0, 1.0, 0.25);
    QVector<ZExclusionRecord> changes;
    // The end is cut to 4, the index that equals the number of steps; a limit taken from the steps
    // instead of the count would miss it.
    EXPECT_EQ(range.ExcludeRange(3, 10, changes), ZDataResultCode::NoError);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].firstIndex, 3);
    EXPECT_EQ(changes[0].lastIndex, 4);
    EXPECT_EQ(AttributesAt(range, 4), ZDataValue::KindReal | ZDataValue::Excluded);
    unsigned count = 5;
    QVector<ZDataValue> block;
    // Block reads must carry the flags too, even for the last value, whose number they take from
    // the end.
    range.GetValues(0, count, block);
    EXPECT_EQ(block[4].GetAttributes(), ZDataValue::KindReal | ZDataValue::Excluded);
    EXPECT_TRUE(range.HasExcludedValues());
    EXPECT_EQ(range.ExcludeRange(5, 1, changes), ZDataResultCode::InvalidIndex);

    const std::unique_ptr<IDataStorage> clone = range.Clone();
    // Drops the flags of the source only; the clone made before it keeps its own.
    range.Clear();
    EXPECT_FALSE(range.HasExcludedValues());
    EXPECT_TRUE(clone->HasExcludedInRange(4, 4));
}

TEST(ZModelRangeCacheTest, CloneHasTheSameValues)
{
    // An increment that does not divide the range: a clone rebuilt from the
    // step count would hold 0, 1/3, 2/3, 1.
    const ZModelRangeCache range(0.0, 1.0, 0.3);
    const std::unique_ptr<IDataStorage> clone = range.Clone();
    EXPECT_EQ(clone->GetStorageType(), 2);
    EXPECT_EQ(clone->GetInterval(), 0.3);
    EXPECT_EQ(clone->GetEpsilon(), range.GetEpsilon());
    ExpectValues(ValuesOneByOne(*clone), {0, 0.3, 0.6, 0.9});
    // The range and its clone are temporaries, but both live until the end of the statement, so
    // the reference stays valid during the call.
    ExpectValues(ValuesOneByOne(*ZModelRangeCache(2.0, 7.0).Clone()), {2, 7});
}

TEST(ZModelRangeCacheTest, XmlRoundTripKeepsTheRange)
{
    struct Case {
        const char* name;
        std::function<ZModelRangeCache()> make;
    };
    // With two values the saved increment is 0, so the end cannot be worked out from begin and
    // steps and has to be read from its own attribute. The infinite end must also survive as text.
    const Case cases[] = {
        {"increment 0.25", [] { return ZModelRangeCache(0.0, 1.0, 0.25); }},
        {"two values keep their end", [] { return ZModelRangeCache(2.0, 7.0); }},
        {"an infinite end", [] { return ZModelRangeCache(0.0, Infinity, 2.0); }},
        {"a descending range", [] { return ZModelRangeCache(1.0, 0.0, -0.3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZModelRangeCache saved = c.make();
        ZModelRangeCache loaded;
        EXPECT_TRUE(loaded.LoadFromXml(Saved(saved).element));
        // Exact comparison: increment and epsilon must not lose digits on their way through the
        // text.
        EXPECT_EQ(loaded.GetInterval(), saved.GetInterval());
        EXPECT_EQ(loaded.GetEpsilon(), saved.GetEpsilon());
        ExpectValues(ValuesOneByOne(loaded), ValuesOneByOne(saved));
    }

    const TestSupport::StorageElement written = Saved(ZModelRangeCache(0.0, 1.0, 0.25));
    EXPECT_EQ(written.element.attribute(QStringLiteral("ModelRangeCacheBegin")), QStringLiteral("0"));
    EXPECT_EQ(written.element.attribute(QStringLiteral("ModelRangeCacheEnd")), QStringLiteral("1"));
    EXPECT_EQ(written.element.attribute(QStringLiteral("ModelRangeCacheSteps")), QStringLiteral("4"));
    EXPECT_EQ(written.element.attribute(QStringLiteral("ModelRangeCacheInc")), QStringLiteral("0.25"));
    EXPECT_EQ(written.element.attribute(QStringLiteral("CacheEpsilon")), QStringLiteral("0.001"));
    // No flags were set, so no child element is written.
    EXPECT_TRUE(written.element.firstChildElement().isNull());
}

TEST(ZModelRangeCacheTest, XmlKeepsFlagsAndReadsOlderForms)
{
    ZModelRangeCache saved(0.0, 1.0, 0.25);
    QVector<ZExclusionRecord> changes;
    // Sets a flag that the first load must restore and the second load, into the same object, must
    // remove.
    saved.ExcludeRange(1, 1, changes);
    ZModelRangeCache loaded;
    EXPECT_TRUE(loaded.LoadFromXml(Saved(saved).element));
    EXPECT_EQ(AttributesAt(loaded, 1), ZDataValue::KindReal | ZDataValue::Excluded);

    // Steps written as a double, no epsilon.
    EXPECT_TRUE(loaded.LoadFromXml(ElementWith({{"ModelRangeCacheBegin", "1"},
                                                {"ModelRangeCacheEnd", "2"},
                                                {"ModelRangeCacheSteps", "2.9"},
                                                {"ModelRangeCacheInc", "0.5"}})
                                       .element));
    // 2.9 is cut to 2 steps, not rounded to 3, which makes three values.
    EXPECT_EQ(loaded.GetCount(), 3u);
    EXPECT_EQ(loaded.GetEpsilon(), 1e-8);
    EXPECT_FALSE(loaded.HasExcludedValues());
    // The values follow from begin and increment: 1, then 1.5, then 2.
    ExpectValues(ValuesOneByOne(loaded), {1, 1.5, 2});
}

TEST(ZModelRangeCacheTest, LoadingRefusesAbsurdStepCounts)
{
    // Covers a number too large, a negative one, two that are not finite, and one that fits a
    // signed 32-bit integer but still exceeds what the storage accepts.
    for (const char* steps : {"1e300", "-3", "nan", "inf", "2147483647"}) {
        SCOPED_TRACE(steps);
        TestSupport::LogCapture log;
        // Starts with five values and an end of 1.0, so the checks below prove that a refused load
        // resets the range and does not keep the old one.
        ZModelRangeCache loaded(0.0, 1.0, 0.25);
        EXPECT_FALSE(loaded.LoadFromXml(ElementWith({{"ModelRangeCacheBegin", "0"},
                                                     {"ModelRangeCacheEnd", "1"},
                                                     {"ModelRangeCacheSteps", QLatin1String(steps)},
                                                     {"ModelRangeCacheInc", "0"}})
                                            .element));
        // Only the beginning of the message is compared, because the number that follows differs
        // from case to case.
        EXPECT_TRUE(log.Contains(QStringLiteral("ZModelRangeCache::LoadFromXml: refused step count ")));
        EXPECT_EQ(loaded.GetCount(), 1u) << "the default range";
        EXPECT_EQ(loaded.GetEnd(), 0.0);
    }
}

}  // namespace

}  // namespace ZModelRangeCacheTests
