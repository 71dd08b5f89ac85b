/*
 * Checks a storage whose value at each index is the index itself, so the count is what its edits
 * change. WithCount builds a storage of a given length, and the tests then read, search, edit,
 * save and clone it. Searches and edits sit in tables of named lambdas; a loop runs each one and
 * compares its answer with the expected one. Each test builds its own storage, so no state passes
 * between tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "data/storage/CacheTestSupport.h"
#include "data/storage/StorageReads.h"
#include "data/storage/ZIndexCache.h"
#include "support/LogCapture.h"

namespace ZIndexCacheTests {

namespace {

// The answer of a search that has no index to give; the tables compare it like any other result.
constexpr unsigned None = IDataStorage::NoIndex;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using TestSupport::ElementWith;
using TestSupport::Imaginary;
using TestSupport::Real;
using TestSupport::Saved;
using TestSupport::ValueAt;

// Setting the count is enough to fill the storage, because the values follow from the index and
// need not be appended.
ZIndexCache WithCount(unsigned count)
{
    ZIndexCache storage;
    storage.SetCount(count);
    return storage;
}

TEST(ZIndexCacheTest, ValuesAreTheRowNumbers)
{
    const ZIndexCache storage = WithCount(10);
    EXPECT_EQ(ValueAt(storage, 7), 7.0);
    // Goes in as the number of values wanted and comes back as the number delivered. Five are
    // asked for from index 8, but ten rows end at index 9, so 2 come back.
    unsigned count = 5;
    QVector<ZDataValue> block;
    EXPECT_EQ(storage.GetValues(8, count, block), ZDataResultCode::NoError);
    // Stops the test on a wrong count, because block[1] is read next.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(block[1].GetStoredValue(), 9.0);
    EXPECT_EQ(block[1].GetAttributes(), ZDataValue::KindReal);
    ZDataValue outside;
    EXPECT_EQ(storage.GetValue(10, outside), ZDataResultCode::InvalidIndex);
    // A start equal to the count is refused outright; it is not answered with an empty block.
    EXPECT_EQ(storage.GetValues(10, count, block), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(storage.GetInterval(), 1.0);
    EXPECT_EQ(storage.GetEpsilon(), 1.0);
}

TEST(ZIndexCacheTest, SearchesTakeWholeNumbersAsIndices)
{
    const ZIndexCache storage = WithCount(10);
    // Wrapping each call in a lambda lets searches with different parameters share one table. The
    // lambdas hold the storage by reference and run only in the loop below.
    struct Case {
        const char* name;
        std::function<unsigned()> search;
        unsigned expected;
    };
    // FindValue wants a whole number below the count, while FindValueUnbounded drops the upper
    // limit and turns 12.0 into 12. FindNearestIndex rounds as its second argument says: 2.5 gives
    // 3 or 2, and 2.0 stays 2 even when rounding up. With the third argument true the result must
    // exist: 9.5 rounds up to 10, which ten rows do not have. An imaginary value acts like a
    // position just above 0, giving 1 or 0.
    const Case cases[] = {
        {"a whole number", [&] { return storage.FindValue(Real(3.0)); }, 3},
        {"not whole", [&] { return storage.FindValue(Real(3.5)); }, None},
        {"past the count", [&] { return storage.FindValue(Real(12.0)); }, None},
        {"an empty value", [&] { return storage.FindValue(ZDataValue()); }, None},
        {"negative", [&] { return storage.FindValue(Real(-2.0)); }, None},
        {"unbounded past the count", [&] { return storage.FindValueUnbounded(Real(12.0)); }, 12},
        {"unbounded, too large", [&] { return storage.FindValueUnbounded(Real(1e300)); }, None},
        {"nearest, rounding up", [&] { return storage.FindNearestIndex(Real(2.5), true, false); }, 3},
        {"nearest, rounding down", [&] { return storage.FindNearestIndex(Real(2.5), false, false); }, 2},
        {"nearest, whole", [&] { return storage.FindNearestIndex(Real(2.0), true, false); }, 2},
        {"nearest, imaginary rounding up", [&] { return storage.FindNearestIndex(Imaginary(5.0), true, false); }, 1},
        {"nearest, imaginary", [&] { return storage.FindNearestIndex(Imaginary(5.0), false, false); }, 0},
        {"nearest, NaN", [&] { return storage.FindNearestIndex(Real(NaN), false, false); }, 0},
        {"nearest, must be inside", [&] { return storage.FindNearestIndex(Real(9.5), true, true); }, None},
        {"nearest, negative", [&] { return storage.FindNearestIndex(Real(-3.5), false, false); }, None},
        {"nearest, too large", [&] { return storage.FindNearestIndex(Real(1e300), false, false); }, None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.search(), c.expected) << c.name;
    // Starts as true so that the check below proves that the call writes false. BinarySearch gives
    // no index here even for 1.0, a whole number inside the range.
    bool found = true;
    EXPECT_EQ(storage.BinarySearch(Real(1.0), found), None);
    EXPECT_FALSE(found);
}

TEST(ZIndexCacheTest, EditsChangeOnlyTheCount)
{
    using enum ZDataResultCode;
    struct Case {
        const char* name;
        // Takes the storage as a parameter because each case edits a fresh one.
        std::function<ZDataResultCode(ZIndexCache&)> edit;
        ZDataResultCode result;
        unsigned count;  // starting from 5
    };
    // The contents do not matter: three zeros are accepted although the new rows read 5, 6 and 7.
    const double doubles[] = {0.0, 0.0, 0.0};
    // Appending accepts a fraction such as 0.5, whereas inserting, setting and extending refuse
    // one. Extending makes the given value the last row, so 9.0 gives 10 rows and 1.0 cuts the
    // storage to 2. Inserting at 9 also fills the gap and gives 10. Setting two values from index
    // 4 reaches index 5 and so grows the count to 6. Each refused edit leaves the count at 5.
    const Case cases[] = {
        {"append", [](ZIndexCache& s) { return s.AppendValue(Real(0.5)); }, NoError, 6},
        {"append a block", [](ZIndexCache& s) { return s.AppendValues({Real(1.0), Real(2.0)}); }, NoError, 7},
        {"append doubles", [&](ZIndexCache& s) { return s.AppendDoubles(doubles, doubles + 3, 3, 1, 0); }, NoError, 8},
        {"insert inside", [](ZIndexCache& s) { return s.InsertValue(2, ZDataValue()); }, NoError, 6},
        {"insert beyond the end", [](ZIndexCache& s) { return s.InsertValue(9, ZDataValue()); }, NoError, 10},
        {"insert a fraction", [](ZIndexCache& s) { return s.InsertValue(2, Real(2.5)); }, InvalidValue, 5},
        {"extend", [](ZIndexCache& s) { return s.ExtendToValue(Real(9.0), true); }, NoError, 10},
        {"extend shorter", [](ZIndexCache& s) { return s.ExtendToValue(Real(1.0), false); }, NoError, 2},
        {"extend to a fraction", [](ZIndexCache& s) { return s.ExtendToValue(Real(2.5), false); }, InvalidValue, 5},
        {"extend below 0", [](ZIndexCache& s) { return s.ExtendToValue(Real(-1.0), false); }, InvalidValue, 5},
        {"extend past the bound", [](ZIndexCache& s) { return s.ExtendToValue(Real(1e300), false); },
         StorageBufferOverflow, 5},
        {"set", [](ZIndexCache& s) { return s.SetValue(0, Real(7.0)); }, NoError, 5},
        {"set a fraction", [](ZIndexCache& s) { return s.SetValue(0, Real(2.5)); }, InvalidValue, 5},
        {"set outside", [](ZIndexCache& s) { return s.SetValue(5, Real(2.0)); }, InvalidIndex, 5},
        {"set a block past the end", [](ZIndexCache& s) { return s.SetValues(4, {Real(0), Real(0)}); }, NoError, 6},
        {"set a block inside", [](ZIndexCache& s) { return s.SetValues(0, {Real(0)}); }, NoError, 5},
        {"remove", [](ZIndexCache& s) { return s.RemoveValue(4); }, NoError, 4},
        {"remove outside", [](ZIndexCache& s) { return s.RemoveValue(5); }, InvalidIndex, 5},
        {"remove a range cut to the end", [](ZIndexCache& s) { return s.RemoveRange(3, 100); }, NoError, 3},
        {"remove a reversed range", [](ZIndexCache& s) { return s.RemoveRange(3, 2); }, InvalidIndex, 5},
        {"insert a block", [](ZIndexCache& s) { return s.InsertValues(0, {Real(0)}); }, InvalidOperation, 5},
    };
    for (const Case& c : cases) {
        // A new storage per case keeps the expected counts independent of the order of the table.
        ZIndexCache storage = WithCount(5);
        EXPECT_EQ(c.edit(storage), c.result) << c.name;
        EXPECT_EQ(storage.GetCount(), c.count) << c.name;
    }
}

TEST(ZIndexCacheTest, KeepsNoFlags)
{
    ZIndexCache storage = WithCount(5);
    QVector<ZExclusionRecord> changes;
    EXPECT_EQ(storage.ExcludeRange(0, 2, changes), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(storage.IncludeRange(0, 2, changes), ZDataResultCode::InvalidOperation);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(storage.HasExcludedValues());
    // False although nothing is excluded, so this answer must not be read as meaning that the rows
    // are excluded.
    EXPECT_FALSE(storage.HasIncludedInRange(0, 4));
    // Arbitrary marks that show whether CommitPending writes its output; with nothing pending it
    // leaves both as they were.
    unsigned first = 7;
    unsigned last = 8;
    storage.CommitPending(first, last);
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(last, 8u);
    EXPECT_EQ(storage.GetCommittedCount(), 5u);
}

TEST(ZIndexCacheTest, XmlKeepsTheCount)
{
    const TestSupport::StorageElement saved = Saved(WithCount(42));
    EXPECT_EQ(saved.element.attribute(QStringLiteral("CacheDataCount")), QStringLiteral("42"));
    struct Case {
        TestSupport::StorageElement element;
        bool loads;
        unsigned count;
    };
    // CacheDataCount wins when both attributes are present, and DataCacheDataSize is read only in
    // its absence. No count at all, or a negative one, loads as an empty storage. A count too
    // large for 32 bits makes the load fail.
    const Case cases[] = {
        {saved, true, 42},
        {ElementWith({{"DataCacheDataSize", "17"}}), true, 17},
        {ElementWith({{"CacheDataCount", "3"}, {"DataCacheDataSize", "17"}}), true, 3},
        {ElementWith({}), true, 0},
        {ElementWith({{"CacheDataCount", "-4"}}), true, 0},
        {ElementWith({{"CacheDataCount", "99999999999"}}), false, 0},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        // Starts with 9 rows so that an expected 0 proves that loading replaced the old count,
        // also when it fails.
        ZIndexCache loaded = WithCount(9);
        EXPECT_EQ(loaded.LoadFromXml(c.element.element), c.loads);
        EXPECT_EQ(loaded.GetCount(), c.count);
        EXPECT_EQ(log.Count(QStringLiteral("ZIndexCache::LoadFromXml: refused count 99999999999")), c.loads ? 0 : 1);
    }
    // The source is a temporary that is gone after this statement, so the checks below also show
    // that the clone stands on its own.
    const std::unique_ptr<IDataStorage> clone = WithCount(6).Clone();
    EXPECT_EQ(clone->GetStorageType(), 4);
    EXPECT_EQ(clone->GetCount(), 6u);
}

}  // namespace

}  // namespace ZIndexCacheTests
