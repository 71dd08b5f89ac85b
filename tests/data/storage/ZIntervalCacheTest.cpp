/*
 * Checks a storage that computes its values as a start plus index times interval, and keeps only
 * flags per index. The first appended value fixes the start; later ones raise the count and may
 * bring flags, but their numbers are ignored. FiveFromFive supplies the usual storage of five
 * values. Around this rule the tests cover searches on the grid, growth with pending values that
 * are later committed or dropped, exclusion, cloning, XML and the copy into a ZDataCache.
 * Intervals that cannot divide and counts that are too large must be refused without changing the
 * count or, when loading, with an empty storage.
 */
#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <functional>
#include <limits>

#include "data/storage/CacheTestSupport.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/StorageReads.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "support/LogCapture.h"
#include "support/TestLocale.h"

namespace ZIntervalCacheTests {

namespace {

constexpr unsigned None = IDataStorage::NoIndex;
// Pend and Exc are flag bits; the expected attributes join them to the kind of the value with a
// bitwise or.
constexpr quint32 Pend = ZDataValue::Pending;
constexpr quint32 Exc = ZDataValue::Excluded;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

using TestSupport::AttributesAt;
using TestSupport::Imaginary;
using TestSupport::Real;
using TestSupport::Saved;
using TestSupport::StorageElement;
using TestSupport::ValueAt;

// Interval 0.1 from 5.0 with five values: 5.0, 5.1, 5.2, 5.3, 5.4.
ZIntervalCache FiveFromFive()
{
    ZIntervalCache storage(0.1);
    // The first value sets the start, so it has to come before the loop.
    EXPECT_EQ(storage.AppendValue(Real(5.0)), ZDataResultCode::NoError);
    // 99.0 lies far off the grid on purpose: were it stored, the reads in the tests would not give
    // 5.1 to 5.4.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(storage.AppendValue(Real(99.0)), ZDataResultCode::NoError) << "later values only add to the count";
    return storage;
}

TEST(ZIntervalCacheTest, ValuesFollowTheRuleFromTheFirstValue)
{
    const ZIntervalCache storage = FiveFromFive();
    EXPECT_EQ(storage.GetCount(), 5u);
    // Compared with a tolerance because 0.1 has no exact binary form, so the computed values may
    // differ in their last digits.
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_NEAR(ValueAt(storage, i), 5.0 + 0.1 * i, 1e-12) << i;
    EXPECT_EQ(AttributesAt(storage, 2), ZDataValue::KindReal);

    ZDataValue outside;
    EXPECT_EQ(storage.GetValue(5, outside), ZDataResultCode::InvalidIndex);
    // Ten values are asked for from index 3, but only indices 3 and 4 exist, so the count comes
    // back as 2.
    unsigned count = 10;
    QVector<ZDataValue> block;
    EXPECT_EQ(storage.GetValues(3, count, block), ZDataResultCode::NoError);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(block.size(), 2);
    EXPECT_NEAR(block[1].GetStoredValue(), 5.4, 1e-12);
    EXPECT_EQ(storage.GetValues(5, count, block), ZDataResultCode::InvalidIndex);
}

TEST(ZIntervalCacheTest, SearchesFindGridPoints)
{
    const ZIntervalCache storage = FiveFromFive();
    struct Case {
        const char* name;
        std::function<unsigned()> search;
        unsigned expected;
    };
    // A search turns the value into steps from the start: 5.35 is 3.5 steps, which FindValue
    // refuses and FindNearestIndex rounds to 4 or 3. 5.9 is 9 steps, beyond the five values;
    // FindValue therefore finds nothing, while FindValueUnbounded answers 9, as does
    // FindNearestIndex unless the index must be inside. 5.3 lies on step 3 and must not be rounded
    // up to 4. 1e300 gives more steps than an index can hold.
    const Case cases[] = {
        {"FindValue on the grid", [&] { return storage.FindValue(Real(5.3)); }, 3},
        {"FindValue off the grid", [&] { return storage.FindValue(Real(5.35)); }, None},
        {"FindValue past the count", [&] { return storage.FindValue(Real(5.9)); }, None},
        {"FindValue below the start", [&] { return storage.FindValue(Real(4.9)); }, None},
        {"FindValue of an imaginary value", [&] { return storage.FindValue(Imaginary(5.0)); }, None},
        {"FindValueUnbounded past the count", [&] { return storage.FindValueUnbounded(Real(5.9)); }, 9},
        {"FindNearestIndex rounding up", [&] { return storage.FindNearestIndex(Real(5.35), true, false); }, 4},
        {"FindNearestIndex rounding down", [&] { return storage.FindNearestIndex(Real(5.35), false, false); }, 3},
        {"FindNearestIndex on a point rounding up", [&] { return storage.FindNearestIndex(Real(5.3), true, false); }, 3},
        {"FindNearestIndex outside, must be inside", [&] { return storage.FindNearestIndex(Real(5.9), false, true); }, None},
        {"FindNearestIndex outside", [&] { return storage.FindNearestIndex(Real(5.9), false, false); }, 9},
        {"FindNearestIndex far beyond any index", [&] { return storage.FindNearestIndex(Real(1e300), false, false); }, None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.search(), c.expected) << c.name;
}

TEST(ZIntervalCacheTest, BinarySearchCountsTheGridFromTheStart)
{
    // 0.25 is no multiple of 0.1, but it is a point of this grid.
    ZIntervalCache storage(0.1);
    // Puts the start between multiples of the interval, so a search that counted from 0 instead of
    // from the start would fail.
    storage.AppendValue(Real(0.05));
    storage.SetCount(5);  // 0.05 .. 0.45
    struct Case {
        double value;
        unsigned index;
        bool found;
    };
    // 0.25 is 0.2 above the start, two steps, hence index 2. A value 5e-10 below the start still
    // counts as the start. Grid points outside the range are not found and give the nearer limit:
    // -0.15 is step -2 and gives 0, 0.65 is step 6 and gives the count, 5.
    const Case cases[] = {
        {0.25, 2, true}, {0.05, 0, true}, {0.45, 4, true}, {0.05 - 5e-10, 0, true},
        {-0.15, 0, false}, {0.65, 5, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that fails to write it is
        // noticed.
        bool found = !c.found;
        EXPECT_EQ(storage.BinarySearch(Real(c.value), found), c.index) << c.value;
        EXPECT_EQ(found, c.found) << c.value;
    }

    // 0.3 is 2.5 steps from the start. For such a value the flag is not written at all, so a
    // caller must look at the returned index first.
    bool untouched = true;
    EXPECT_EQ(storage.BinarySearch(Real(0.3), untouched), None) << "off the grid";
    EXPECT_TRUE(untouched);

    // Without values there is no start and no grid to miss, so the answer is position 0, not
    // found.
    ZIntervalCache empty(0.1);
    bool found = true;
    EXPECT_EQ(empty.BinarySearch(Real(0.3), found), 0u);
    EXPECT_FALSE(found);
}

TEST(ZIntervalCacheTest, LosesValuesOnlyAtItsEnds)
{
    {
        ZIntervalCache storage = FiveFromFive();
        // Removing indices 1 and 2 would leave a gap that a start and an interval cannot describe,
        // so nothing is removed.
        EXPECT_EQ(storage.RemoveRange(1, 2), ZDataResultCode::InvalidOperation);
        EXPECT_EQ(storage.GetCount(), 5u);
        // Both limits are included, so two values go. Removal at the front moves the start from
        // 5.0 to 5.2.
        EXPECT_EQ(storage.RemoveRange(0, 1), ZDataResultCode::NoError);
        EXPECT_EQ(storage.GetCount(), 3u);
        EXPECT_NEAR(ValueAt(storage, 0), 5.2, 1e-12);
    }
    {
        ZIntervalCache storage = FiveFromFive();
        EXPECT_EQ(storage.RemoveValue(0), ZDataResultCode::NoError);
        EXPECT_EQ(storage.GetCount(), 4u);
        EXPECT_NEAR(ValueAt(storage, 0), 5.1, 1e-12);
        // Four values are left at this point; cutting the end to index 3 removes indices 2 and 3.
        EXPECT_EQ(storage.RemoveRange(2, 100), ZDataResultCode::NoError) << "the end is cut to the count";
        EXPECT_EQ(storage.GetCount(), 2u);
        // With two values left, index 2 is already outside, and cutting the end cannot help a
        // range that starts there.
        EXPECT_EQ(storage.RemoveRange(2, 3), ZDataResultCode::InvalidIndex);
        EXPECT_EQ(storage.RemoveRange(1, 0), ZDataResultCode::InvalidIndex);
        EXPECT_EQ(storage.RemoveRange(0, 1), ZDataResultCode::NoError);
        EXPECT_EQ(storage.GetCount(), 0u);
        EXPECT_EQ(storage.GetDataOffset(), 0.0) << "the start is gone with the last value";
    }
}

TEST(ZIntervalCacheTest, ExtendToValueMarksAddedIndicesPendingUntilCommitted)
{
    ZIntervalCache storage = FiveFromFive();
    // 5.62 is 6.2 steps from the start and rounds to index 6, so the count becomes 7. No grid
    // point has to be hit exactly.
    EXPECT_EQ(storage.ExtendToValue(Real(5.62), true), ZDataResultCode::NoError);
    EXPECT_EQ(storage.GetCount(), 7u);
    // Pending values count as present but not as committed.
    EXPECT_EQ(storage.GetCommittedCount(), 5u);
    EXPECT_EQ(AttributesAt(storage, 6), ZDataValue::KindReal | Pend);

    // Receive the first and last index that were committed, both included.
    unsigned first = 0;
    unsigned last = 0;
    storage.CommitPending(first, last);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(last, 6u);
    EXPECT_EQ(storage.GetCommittedCount(), 7u);
    EXPECT_EQ(AttributesAt(storage, 6), ZDataValue::KindReal);

    // Adds a new pending tail, so the next call has something to drop when it shortens the storage
    // to index 2.
    EXPECT_EQ(storage.ExtendToValue(Real(5.75), true), ZDataResultCode::NoError);
    EXPECT_EQ(storage.ExtendToValue(Real(5.2), true), ZDataResultCode::NoError) << "shrinking drops the pending tail";
    EXPECT_EQ(storage.GetCount(), 3u);
    EXPECT_EQ(storage.GetCommittedCount(), 3u);
    // A refused extension leaves the three values in place.
    EXPECT_EQ(storage.ExtendToValue(Real(4.0), false), ZDataResultCode::InvalidValue) << "below the start";
    EXPECT_EQ(storage.GetCount(), 3u);
}

TEST(ZIntervalCacheTest, RemovePendingDropsTheTrailingPendingRun)
{
    ZIntervalCache storage = FiveFromFive();
    // 5.7 is 7 steps from the start, so indices 5 to 7 are added as pending.
    storage.ExtendToValue(Real(5.7), true);
    unsigned first = 0;
    unsigned last = 0;
    storage.RemovePending(first, last);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(last, 7u);
    EXPECT_EQ(storage.GetCount(), 5u);
    EXPECT_EQ(storage.GetCommittedCount(), 5u);

    // Nothing is pending any more. The call overwrites the old 5 and 7 with the no-index value, so
    // a caller can tell that nothing was removed.
    storage.RemovePending(first, last);
    EXPECT_EQ(first, None);
    EXPECT_EQ(last, None);
    EXPECT_EQ(storage.GetCount(), 5u);
}

TEST(ZIntervalCacheTest, FlagsOfGivenValuesAreRecordedAndMovedWithTheirIndices)
{
    // With interval 1.0 and start 0.0 each value equals its index, which makes ignored numbers
    // easy to see.
    ZIntervalCache storage(1.0);
    // Only the flag of the second element is kept; its number 7.0 is dropped and index 1 still
    // reads 1.0.
    storage.AppendValues({Real(0.0), ZDataValue(Exc, 7.0), Real(7.0)});
    const double doubles[] = {0.0, 0.0};
    // The last argument gives the flags for the whole block, so both new values are pending and
    // the committed count stays at 3.
    EXPECT_EQ(storage.AppendDoubles(doubles, doubles + 2, 2, 1, Pend), ZDataResultCode::NoError);
    EXPECT_EQ(storage.GetCount(), 5u);
    EXPECT_EQ(storage.GetCommittedCount(), 3u);
    EXPECT_EQ(AttributesAt(storage, 1), ZDataValue::KindReal | Exc);
    EXPECT_EQ(AttributesAt(storage, 4), ZDataValue::KindReal | Pend);

    // The new value brings its own flag to index 1. The flags behind it must move along, or the
    // exclusion would now belong to the wrong value.
    EXPECT_EQ(storage.InsertValue(1, ZDataValue(ZDataValue::Selected, 3.0)), ZDataResultCode::NoError);
    EXPECT_EQ(storage.GetCount(), 6u);
    EXPECT_EQ(AttributesAt(storage, 1), ZDataValue::KindReal | ZDataValue::Selected);
    EXPECT_EQ(AttributesAt(storage, 2), ZDataValue::KindReal | Exc) << "later flags move up";

    // Setting a value replaces the flags at that index, so a value without flags clears the
    // exclusion.
    EXPECT_EQ(storage.SetValue(2, Real(1.0)), ZDataResultCode::NoError);
    EXPECT_EQ(AttributesAt(storage, 2), ZDataValue::KindReal);
    // A single value can be set only at an existing index, but the block below may run past the
    // end and grow the storage by one.
    EXPECT_EQ(storage.SetValue(6, Real(1.0)), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(storage.SetValues(5, {Real(0.0), ZDataValue(Exc, 0.0)}), ZDataResultCode::NoError);
    EXPECT_EQ(storage.GetCount(), 7u);
    EXPECT_EQ(AttributesAt(storage, 6), ZDataValue::KindReal | Exc);
    // The value given for index 6 was 0.0; the rule decides what is read.
    EXPECT_EQ(ValueAt(storage, 6), 6.0);
}

TEST(ZIntervalCacheTest, ExclusionIsKeptPerIndexAndReportedAsRuns)
{
    ZIntervalCache storage = FiveFromFive();
    QVector<ZExclusionRecord> changes;
    EXPECT_EQ(storage.ExcludeRange(1, 2, changes), ZDataResultCode::NoError);
    // Index 2 is excluded already, so the second record covers only what really changed, indices 3
    // and 4. Records are added behind those already in the list.
    EXPECT_EQ(storage.ExcludeRange(2, 100, changes), ZDataResultCode::NoError) << "the range is cut to the count";
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].action, ZExclusionRecord::Excluded);
    EXPECT_EQ(changes[0].firstIndex, 1);
    EXPECT_EQ(changes[0].lastIndex, 2);
    EXPECT_EQ(changes[1].firstIndex, 3);
    EXPECT_EQ(changes[1].lastIndex, 4);
    EXPECT_TRUE(storage.HasExcludedValues());
    // The question is whether at least one index in the range is included: none is from 1 to 4,
    // but index 0 is.
    EXPECT_FALSE(storage.HasIncludedInRange(1, 4));
    EXPECT_TRUE(storage.HasIncludedInRange(0, 1));
    EXPECT_EQ(AttributesAt(storage, 3), ZDataValue::KindReal | Exc);

    // Needed because the calls add to the list and would leave the two earlier records in front.
    changes.clear();
    // The end is cut to index 4, and index 0 was never excluded, so one record from 1 to 4 is
    // left.
    EXPECT_EQ(storage.IncludeRange(0, 5, changes), ZDataResultCode::NoError);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].action, ZExclusionRecord::Included);
    EXPECT_EQ(changes[0].firstIndex, 1);
    EXPECT_EQ(changes[0].lastIndex, 4);
    EXPECT_FALSE(storage.HasExcludedValues());

    EXPECT_EQ(storage.ExcludeRange(5, 1, changes), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(storage.ExcludeRange(0, 0, changes), ZDataResultCode::InvalidIndex);
}

TEST(ZIntervalCacheTest, OffsetIsTheStartValue)
{
    ZIntervalCache storage(0.5);
    storage.SetDataOffset(3.0);
    EXPECT_EQ(storage.GetDataOffset(), 0.0) << "no values, no start";
    // The flag is there to show that moving the start changes the number at index 0 but keeps its
    // flags.
    storage.AppendValue(ZDataValue(Exc, 1.0));
    storage.SetDataOffset(3.0);
    EXPECT_EQ(storage.GetDataOffset(), 3.0);
    EXPECT_EQ(ValueAt(storage, 0), 3.0);
    EXPECT_EQ(AttributesAt(storage, 0), ZDataValue::KindReal | Exc);

    ZIntervalCache imaginary(0.5);
    imaginary.AppendValue(Imaginary(2.0));
    EXPECT_EQ(imaginary.GetDataOffset(), 0.0) << "an imaginary start is no usable offset";
}

TEST(ZIntervalCacheTest, CloneIsIndependentOfTheOriginal)
{
    ZIntervalCache storage = FiveFromFive();
    // The epsilon and the pending tail differ from a plain storage, so a clone that copied only
    // start, interval and count would fail below.
    storage.SetEpsilon(1e-6);
    storage.ExtendToValue(Real(5.5), true);
    const std::unique_ptr<IDataStorage> clone = storage.Clone();
    // Emptying the source before the checks shows that the clone shares neither count nor flags
    // with it.
    storage.Clear();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetStorageType(), 1);
    EXPECT_EQ(clone->GetCount(), 6u);
    EXPECT_EQ(clone->GetCommittedCount(), 5u);
    EXPECT_EQ(clone->GetEpsilon(), 1e-6);
    EXPECT_NEAR(ValueAt(*clone, 5), 5.5, 1e-12);
    EXPECT_EQ(storage.GetCount(), 0u);
}

TEST(ZIntervalCacheTest, ResetEmptiesAndTakesTheNewInterval)
{
    ZIntervalCache storage = FiveFromFive();
    // Drops the old start along with the values: the next append sets a new one at 1.0, and the
    // second value is then 1.0 plus 0.25.
    storage.Reset(0.25);
    EXPECT_EQ(storage.GetCount(), 0u);
    EXPECT_EQ(storage.GetInterval(), 0.25);
    storage.AppendValue(Real(1.0));
    storage.AppendValue(Real(1.0));
    EXPECT_EQ(ValueAt(storage, 1), 1.25);
}

TEST(ZIntervalCacheTest, XmlRoundTripKeepsRuleAndFlags)
{
    ZIntervalCache saved(0.1);
    saved.AppendValue(Real(1.23456789));
    // 1.6 is about 3.65 steps above the start and rounds to index 4, which makes five values with
    // the last four pending.
    saved.ExtendToValue(Real(1.6), true);
    saved.SetEpsilon(1e-7);
    const StorageElement xml = Saved(saved);
    EXPECT_EQ(xml.element.attribute(QStringLiteral("CacheDataCount")), QStringLiteral("5"));
    EXPECT_EQ(xml.element.attribute(QStringLiteral("IntervalCacheStartValue")), QStringLiteral("1.23456789"));
    EXPECT_EQ(xml.element.attribute(QStringLiteral("IntervalCacheInterval")), QStringLiteral("0.1"));
    EXPECT_EQ(xml.element.attribute(QStringLiteral("CacheNumSigDigits")), QStringLiteral("1"));
    EXPECT_EQ(xml.element.attribute(QStringLiteral("CacheEpsilon")), QStringLiteral("1e-07"));
    // The child element exists because the pending flags have to be saved.
    EXPECT_EQ(xml.element.firstChildElement().tagName(), QStringLiteral("AttributeExceptionList"));

    ZIntervalCache loaded;
    EXPECT_TRUE(loaded.LoadFromXml(xml.element));
    EXPECT_EQ(loaded.GetCount(), 5u);
    EXPECT_EQ(loaded.GetCommittedCount(), 1u);
    EXPECT_EQ(loaded.GetEpsilon(), 1e-7);
    for (unsigned i = 0; i < 5; ++i) {
        // Compared exactly, since start and interval must come back from their text as the same
        // numbers.
        EXPECT_EQ(ValueAt(loaded, i), ValueAt(saved, i)) << i;
        EXPECT_EQ(AttributesAt(loaded, i), AttributesAt(saved, i)) << i;
    }

    StorageElement plain = Saved(FiveFromFive());
    EXPECT_TRUE(plain.element.firstChildElement().isNull()) << "no flags, no list";
    plain.element.removeAttribute(QStringLiteral("CacheEpsilon"));
    // Loads into the storage that still holds an epsilon of 1e-7 and pending flags, so both must
    // give way to the defaults: 1e-9 and no flags.
    EXPECT_TRUE(loaded.LoadFromXml(plain.element));
    EXPECT_EQ(loaded.GetEpsilon(), 1e-9);
    EXPECT_EQ(loaded.GetCommittedCount(), 5u) << "loading replaces the former state";
}

TEST(ZIntervalCacheTest, LoadingRefusesUnusableIntervalsAndCounts)
{
    struct Case {
        const char* interval;  // null: missing
        const char* count;
        const char* message;
    };
    // A missing interval is handled and reported as 0. The last case has a usable interval, so
    // there the count alone causes the refusal.
    const Case cases[] = {
        {"0", "5", "ZIntervalCache::LoadFromXml: refused interval 0 with count 5; the storage stays empty"},
        {nullptr, "5", "ZIntervalCache::LoadFromXml: refused interval 0 with count 5; the storage stays empty"},
        {"-0.5", "5", "ZIntervalCache::LoadFromXml: refused interval -0.5 with count 5; the storage stays empty"},
        {"nan", "5", "ZIntervalCache::LoadFromXml: refused interval nan with count 5; the storage stays empty"},
        {"inf", "5", "ZIntervalCache::LoadFromXml: refused interval inf with count 5; the storage stays empty"},
        {"0.1", "99999999999",
         "ZIntervalCache::LoadFromXml: refused interval 0.1 with count 99999999999; the storage stays empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Starts from an element that would load and then changes only the interval and the count,
        // so nothing else can cause the refusal.
        StorageElement xml = Saved(FiveFromFive());
        if (c.interval)
            xml.element.setAttribute(QStringLiteral("IntervalCacheInterval"), QLatin1String(c.interval));
        else
            xml.element.removeAttribute(QStringLiteral("IntervalCacheInterval"));
        xml.element.setAttribute(QStringLiteral("CacheDataCount"), QLatin1String(c.count));

        TestSupport::LogCapture log;
        // Filled beforehand, so the zero count below shows that a refused load also discards the
        // old values.
        ZIntervalCache loaded = FiveFromFive();
        EXPECT_FALSE(loaded.LoadFromXml(xml.element));
        EXPECT_EQ(log.Count(QLatin1String(c.message)), 1) << log.Messages().join('\n').toStdString();
        EXPECT_EQ(loaded.GetCount(), 0u);
        // After the refusal, searching and extending must still give a plain answer and must not
        // bring values back.
        EXPECT_EQ(loaded.FindNearestIndex(Real(5.2), true, false), None);
        EXPECT_EQ(loaded.ExtendToValue(Real(6.0), true), ZDataResultCode::InvalidValue);
        EXPECT_EQ(loaded.GetCount(), 0u);
    }
}

TEST(ZIntervalCacheTest, UnusableIntervalsNeverDivide)
{
    // These intervals cannot turn a value into a number of steps: 0 would divide by zero, a
    // negative one would run backwards, and NaN or infinity gives no grid.
    for (const double interval : {0.0, -0.1, NaN, Infinity}) {
        SCOPED_TRACE(interval);
        ZIntervalCache storage(interval);
        // Appending needs no division and still works, so the count reaches 2. Even the start
        // value itself cannot be found afterwards.
        storage.AppendValue(Real(2.0));
        storage.AppendValue(Real(2.0));
        EXPECT_EQ(storage.FindValue(Real(2.0)), None);
        EXPECT_EQ(storage.FindValueUnbounded(Real(3.0)), None);
        EXPECT_EQ(storage.FindNearestIndex(Real(2.5), true, false), None);
        bool found = true;
        EXPECT_EQ(storage.BinarySearch(Real(2.0), found), None);
        EXPECT_EQ(storage.ExtendToValue(Real(3.0), true), ZDataResultCode::InvalidValue);
        EXPECT_EQ(storage.GetCount(), 2u);
    }
}

TEST(ZIntervalCacheTest, CountsPastTheStorageBoundAreRefused)
{
    ZIntervalCache storage(1e-9);
    storage.AppendValue(Real(0.0));
    // 1e300 divided by 1e-9 exceeds the range of a double and becomes infinite, so the bound has
    // to be checked before the result is turned into an integer.
    EXPECT_EQ(storage.ExtendToValue(Real(1e300), false), ZDataResultCode::StorageBufferOverflow);
    EXPECT_EQ(storage.ExtendToValue(Real(10.0), true), ZDataResultCode::StorageBufferOverflow) << "ten billion values";
    EXPECT_EQ(storage.GetCount(), 1u);
    EXPECT_EQ(storage.InsertValue(0x7FFFFFFF, Real(0.0)), ZDataResultCode::StorageBufferOverflow);
    // 1e-6 is 1000 steps of 1e-9; with index 0 that makes 1001 values, of which only the first is
    // committed.
    EXPECT_EQ(storage.ExtendToValue(Real(1e-6), true), ZDataResultCode::NoError);
    EXPECT_EQ(storage.GetCount(), 1001u);
    EXPECT_EQ(storage.GetCommittedCount(), 1u);
    // NaN is an invalid value, not an overflow. It compares false with any limit, so a range check
    // alone can miss it.
    EXPECT_EQ(storage.ExtendToValue(Real(NaN), true), ZDataResultCode::InvalidValue);
}

TEST(ZIntervalCacheTest, NumbersReadAsText)
{
    // Lives until the end of the test, because the expected texts rely on a point as the decimal
    // separator.
    TestSupport::TestLocale neutral;
    ZIntervalCache storage = FiveFromFive();
    QVector<ZExclusionRecord> changes;
    storage.ExcludeRange(1, 1, changes);

    // Holds a text beforehand to show that a successful read replaces it, and that the refused
    // read at index 5 leaves no value behind.
    ZStringDataValue text(QStringLiteral("old"));
    EXPECT_EQ(storage.GetStringValue(1, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("5.10000000"));
    // The kind changes from real to text, while the exclusion of the number is passed on.
    EXPECT_EQ(text.GetAttributes(), ZDataValue::KindText | Exc);
    EXPECT_EQ(storage.GetStringValue(5, text), ZDataResultCode::InvalidIndex);
    EXPECT_FALSE(text.IsPresent());

    unsigned count = 9;
    QVector<ZStringDataValue> texts;
    EXPECT_EQ(storage.GetStringValues(3, count, texts), ZDataResultCode::NoError);
    ASSERT_EQ(count, 2u);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1].GetText(), QStringLiteral("5.40000000"));
    EXPECT_EQ(storage.GetStringValues(5, count, texts), ZDataResultCode::InvalidIndex);
}

TEST(ZIntervalCacheTest, TextOperationsAreNotSupported)
{
    ZIntervalCache storage = FiveFromFive();
    const ZStringDataValue text(QStringLiteral("5.1"));
    EXPECT_EQ(storage.AppendString(text), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(storage.InsertString(0, text), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(storage.SetString(0, text), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(storage.SetStrings(0, {text}), ZDataResultCode::InvalidOperation);
    // Only the block form is refused; InsertValue accepts a single value.
    EXPECT_EQ(storage.InsertValues(0, {Real(1.0)}), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(storage.Reserved(), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(storage.FindString(text), None);
    EXPECT_EQ(storage.FindStringUnbounded(text), None);
    // None of the refused calls may have changed the count on the way.
    EXPECT_EQ(storage.GetCount(), 5u);
}

TEST(ZIntervalCacheTest, StoredCopyHoldsEveryValueWithItsFlags)
{
    // Declared first and therefore destroyed last, so it outlives the ZDataCache made below.
    TestSupport::StagingFolder staging;
    ZIntervalCache storage = FiveFromFive();
    storage.SetEpsilon(1e-6);
    QVector<ZExclusionRecord> changes;
    storage.ExcludeRange(1, 1, changes);
    // 5.6 is 6 steps from the start, which adds two pending values to the five committed ones.
    storage.ExtendToValue(Real(5.6), true);

    const std::unique_ptr<ZDataCache> copy = ZIntervalCache::ToDataCache(storage);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCount(), 7u);
    EXPECT_EQ(copy->GetCommittedCount(), 5u);
    EXPECT_EQ(copy->GetEpsilon(), 1e-6);
    for (unsigned i = 0; i < 7; ++i) {
        // Exact comparison: the copy must hold the same doubles that the rule computes, along with
        // their flags.
        EXPECT_EQ(ValueAt(*copy, i), ValueAt(storage, i)) << i;
        EXPECT_EQ(AttributesAt(*copy, i), AttributesAt(storage, i)) << i;
    }
}

}  // namespace

}  // namespace ZIntervalCacheTests
