/*
 * Checks a sparse list that holds an attribute word for those indices of a storage that carry
 * flags, while an index without a record counts as plain. Tests build a list from literal records,
 * apply one operation, compare the complete record list and then run a shared consistency check on
 * the order and the cached figures. Many are tables of named cases, with the name put into the
 * failure output by SCOPED_TRACE. The operations covered are setting, merging, shifting, removing,
 * taking pending runs, excluding and including, and saving and loading XML.
 */
#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <initializer_list>
#include <limits>
#include <tuple>
#include <vector>

#include "data/storage/ZAttributeExceptionList.h"
#include "data/values/ZDataValue.h"
#include "support/LogCapture.h"

namespace ZAttributeExceptionListTests {

namespace {

using Records = QVector<AttributeExceptionRecord>;

// The XML texts below spell these words as decimal numbers: 1024 is pending, 131072 is excluded
// and 65536 is selected.
constexpr quint32 Pend = ZDataValue::Pending;
constexpr quint32 Exc = ZDataValue::Excluded;
constexpr quint32 Sel = ZDataValue::Selected;
constexpr unsigned None = ZAttributeExceptionList::NoIndex;

// Sets each record as a range of one index, which stores the word unchanged, kind byte included.
// Records may be given in any order, and a word of 0 creates no record.
ZAttributeExceptionList ListWith(std::initializer_list<AttributeExceptionRecord> records)
{
    ZAttributeExceptionList list;
    for (const AttributeExceptionRecord& r : records)
        list.SetAttributesForRange(r.index, r.index, r.attributes);
    return list;
}

// The word is passed as given, so without a kind in the flags the value has no kind bits either.
ZDataValue Flagged(quint32 flags, double number = 1.0)
{
    return ZDataValue(flags, number);
}

// The invariants every operation keeps, checked from the records alone.
void ExpectConsistent(const ZAttributeExceptionList& list)
{
    // The pending count and the first and last index are answered by the list itself. Recomputing
    // them here catches an operation that changes the records but forgets those figures.
    const Records& records = list.GetRecords();
    int pending = 0;
    for (int i = 0; i < records.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(records[i - 1].index, records[i].index) << "records ascend strictly";
        }
        if (records[i].attributes & Pend)
            ++pending;
    }
    EXPECT_EQ(list.GetPendingCount(), pending);
    // An empty list answers -1 for both ends. Record indices stay at or below 2147483646, so the
    // cast to a signed number can't turn a real index into -1.
    EXPECT_EQ(list.GetFirstIndex(), records.isEmpty() ? -1 : qint32(records.first().index));
    EXPECT_EQ(list.GetLastIndex(), records.isEmpty() ? -1 : qint32(records.last().index));
}

TEST(ZAttributeExceptionListTest, EmptyListHasNoIndicesAndMergesNothing)
{
    ZAttributeExceptionList list;
    EXPECT_TRUE(list.IsEmpty());
    ExpectConsistent(list);
    ZDataValue value(2.5);
    list.MergeAttributesAtIndex(0, value);
    EXPECT_EQ(value.GetAttributes(), ZDataValue::KindReal);
}

TEST(ZAttributeExceptionListTest, SetAttributesAtIndexRecordsOnlyFlagsAndDropsPlainValues)
{
    ZAttributeExceptionList list;
    list.SetAttributesAtIndex(7, ZDataValue(4.0));
    EXPECT_TRUE(list.IsEmpty()) << "a plain real value (word 1) changes nothing";

    // Added out of order as 7, 3, 9; the records must still come out ascending.
    list.SetAttributesAtIndex(7, Flagged(Pend | Sel));
    list.SetAttributesAtIndex(3, Flagged(Exc));
    list.SetAttributesAtIndex(9, Flagged(Pend));
    EXPECT_EQ(list.GetRecords(), (Records{{3, Exc}, {7, Pend | Sel}, {9, Pend}}));
    ExpectConsistent(list);

    list.SetAttributesAtIndex(7, Flagged(Exc));
    EXPECT_EQ(list.GetRecords(), (Records{{3, Exc}, {7, Exc}, {9, Pend}}));
    // Writing a plain value over a flagged one removes the record at 9 instead of keeping one
    // without flags.
    list.SetAttributesAtIndex(9, ZDataValue(1.0));
    EXPECT_EQ(list.GetRecords(), (Records{{3, Exc}, {7, Exc}}));
    ExpectConsistent(list);
}

TEST(ZAttributeExceptionListTest, SetAttributesFromValuesWalksTheBlockOnce)
{
    // Records 1 and 9 lie on either side of the block and must survive untouched.
    ZAttributeExceptionList list = ListWith({{1, Exc}, {4, Pend}, {5, Exc}, {9, Sel}});
    // Indices 3..7: 3 gains a record, 4 changes, 5 goes, 6 stays absent, 7 is new.
    const QVector<ZDataValue> values{Flagged(Sel), Flagged(Exc), ZDataValue(2.0), ZDataValue(3.0),
                                     Flagged(Pend)};
    list.SetAttributesFromValues(3, values);
    EXPECT_EQ(list.GetRecords(), (Records{{1, Exc}, {3, Sel}, {4, Exc}, {7, Pend}, {9, Sel}}));
    ExpectConsistent(list);

    // A block wholly after the last record is added at the end as 20 and 21. Together with the
    // record at 7 this makes three pending.
    list.SetAttributesFromValues(20, {Flagged(Pend), Flagged(Pend)});
    EXPECT_EQ(list.GetLastIndex(), 21);
    EXPECT_EQ(list.GetPendingCount(), 3);

    ZAttributeExceptionList cleared = ListWith({{0, Pend}, {1, Pend}});
    // Plain values over every record must empty the list and bring the pending count back to 0.
    cleared.SetAttributesFromValues(0, {ZDataValue(1.0), ZDataValue(2.0)});
    EXPECT_TRUE(cleared.IsEmpty());
    ExpectConsistent(cleared);
}

TEST(ZAttributeExceptionListTest, SetAttributesForRangeStoresTheWordOrDropsTheRange)
{
    ZAttributeExceptionList list;
    list.SetAttributesForRange(10, 14, Pend);
    EXPECT_EQ(list.GetRecords().size(), 5);
    EXPECT_EQ(list.GetFirstIndex(), 10);
    EXPECT_EQ(list.GetLastIndex(), 14);
    EXPECT_EQ(list.GetPendingCount(), 5);

    // A word of 0 drops the records at 12 and 13 but moves nothing: 14 stays at 14, unlike after
    // RemoveRange.
    list.SetAttributesForRange(12, 13, 0);
    EXPECT_EQ(list.GetRecords(), (Records{{10, Pend}, {11, Pend}, {14, Pend}}));
    ExpectConsistent(list);

    // The word is stored as given, kind byte included.
    list.SetAttributesForRange(11, 11, Exc | ZDataValue::KindReal);
    EXPECT_EQ(list.GetRecords()[1], (AttributeExceptionRecord{11, Exc | ZDataValue::KindReal}));
    ExpectConsistent(list);
}

TEST(ZAttributeExceptionListTest, MergesOnlyTheFlagsOfRecordsInsideTheBlock)
{
    const ZAttributeExceptionList list = ListWith({{2, Exc | ZDataValue::KindImaginary}, {5, Pend}, {8, Sel}});
    QVector<ZDataValue> values(4, ZDataValue(1.0));  // indices 4..7
    // The block covers indices 4 to 7, so only the record at 5 applies and lands in values[1]. The
    // neighbours at 2 and 8 must not leak in.
    list.MergeAttributesIntoValues(4, values);
    EXPECT_EQ(values[0].GetAttributes(), ZDataValue::KindReal);
    EXPECT_EQ(values[1].GetAttributes(), ZDataValue::KindReal | Pend);
    EXPECT_EQ(values[3].GetAttributes(), ZDataValue::KindReal);

    ZDataValue single(1.0);
    // The record says imaginary and the value is real. Kind describes the stored number, so only
    // the excluded flag is taken over.
    list.MergeAttributesAtIndex(2, single);
    EXPECT_EQ(single.GetAttributes(), ZDataValue::KindReal | Exc) << "the record's kind byte is not merged";
}

// Shifts never wrap an index: what would pass the last index a storage can
// hold goes, and a move down gives up the indices it covers.
TEST(ZAttributeExceptionListTest, ShiftIndicesKeepsTheRecordsAscendingAndBelowTheCap)
{
    // With this last index a storage holds 2147483647 values, the largest count a signed 32-bit
    // integer can express.
    constexpr unsigned Last = 2147483646u;
    struct Case {
        const char* name;
        std::initializer_list<AttributeExceptionRecord> records;
        unsigned from;
        int delta;
        Records expected;
        bool logged;
    };
    // Moving up, Last - 1 becomes Last and Last itself drops out, which is logged. In "down over
    // records", a shift of -2 from 5 gives up the records at 3 and 4, then 5 becomes 3 and 8
    // becomes 6. In "down past zero", index 1 would become -2 and goes, while 4 becomes 1. Records
    // lost by moving down are not logged.
    const Case cases[] = {
        {"up from an index", {{1, Exc}, {3, Pend}, {8, Sel}}, 3, 2, {{1, Exc}, {5, Pend}, {10, Sel}}, false},
        {"up past the last index", {{5, Pend}, {Last - 1, Sel}, {Last, Exc}}, 0, 1, {{6, Pend}, {Last, Sel}}, true},
        {"far up", {{5, Pend}, {9, Sel}}, 7, 2147483647, {{5, Pend}}, true},
        {"records before from stay", {{Last - 1, Sel}}, Last, 5, {{Last - 1, Sel}}, false},
        {"down over records", {{1, Exc}, {3, Sel}, {4, Exc}, {5, Pend}, {8, Sel}}, 5, -2,
         {{1, Exc}, {3, Pend}, {6, Sel}}, false},
        {"down past zero", {{0, Exc}, {1, Sel}, {4, Pend}}, 1, -3, {{1, Pend}}, false},
        {"far down", {{0, Exc}, {Last, Sel}}, 0, std::numeric_limits<int>::min(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZAttributeExceptionList list = ListWith(c.records);
        // Created after the list is built and before the shift, so it is in place for the message
        // that some cases expect.
        TestSupport::LogCapture log;
        list.ShiftIndices(c.from, c.delta);
        EXPECT_EQ(list.GetRecords(), c.expected);
        EXPECT_EQ(log.Contains("ZAttributeExceptionList::ShiftIndices: dropped"), c.logged);
        ExpectConsistent(list);
    }
}

TEST(ZAttributeExceptionListTest, LoadingRefusesIndicesNoStorageCanHold)
{
    // Only 2147483646 and 7 are acceptable here. The two larger indices must be refused one by
    // one, without giving up the rest of the element.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<AttributeExceptionList>"
        "<AttributeExceptionRecord AttributeExceptionIndex='4294967295' AttributeExceptionAttributes='1024'/>"
        "<AttributeExceptionRecord AttributeExceptionIndex='7' AttributeExceptionAttributes='131072'/>"
        "<AttributeExceptionRecord AttributeExceptionIndex='2147483647' AttributeExceptionAttributes='1024'/>"
        "<AttributeExceptionRecord AttributeExceptionIndex='2147483646' AttributeExceptionAttributes='1024'/>"
        "</AttributeExceptionList>")));
    ZAttributeExceptionList list;
    TestSupport::LogCapture log;
    // False reports that something was refused, although the valid records are loaded and sorted.
    EXPECT_FALSE(list.LoadFromXml(document.documentElement()));
    EXPECT_EQ(list.GetRecords(), (Records{{7, Exc}, {2147483646u, Pend}}));
    EXPECT_EQ(log.Messages(), QStringList({"ZAttributeExceptionList::LoadFromXml: refused the record with index "
                                           "4294967295 and attributes 1024: no storage holds that index",
                                           "ZAttributeExceptionList::LoadFromXml: refused the record with index "
                                           "2147483647 and attributes 1024: no storage holds that index"}));
    ExpectConsistent(list);

    // Inserting at 0 now moves the last record off the end instead of
    // wrapping it to 0, and a window read stays inside its block.
    list.ShiftIndices(0, 1);
    // Index 7 moves to 8, and 2147483646 would pass the cap and is dropped. The window below
    // covers 6 to 8, so the record shows up in its last slot.
    EXPECT_EQ(list.GetRecords(), (Records{{8, Exc}}));
    QVector<ZDataValue> window(3, ZDataValue(1.0));
    list.MergeAttributesIntoValues(6, window);
    EXPECT_EQ(window[2].GetAttributes(), ZDataValue::KindReal | Exc);
}

TEST(ZAttributeExceptionListTest, RemoveRangeDropsRecordsAndClosesTheGap)
{
    ZAttributeExceptionList list = ListWith({{1, Exc}, {3, Pend}, {8, Sel}});
    // Both ends are included: three indices go, the record at 3 with them, and 8 moves down to 5.
    // The pending count must follow.
    list.RemoveRange(2, 4);
    EXPECT_EQ(list.GetRecords(), (Records{{1, Exc}, {5, Sel}}));
    EXPECT_EQ(list.GetPendingCount(), 0);
    ExpectConsistent(list);

    list.RemoveRange(6, 9);  // wholly after the last record
    EXPECT_EQ(list.GetRecords(), (Records{{1, Exc}, {5, Sel}}));

    // NoIndex as the last index removes everything from the first index on.
    list.RemoveRange(0, None);
    EXPECT_TRUE(list.IsEmpty());
    ExpectConsistent(list);
}

// A run is made of neighbouring records that are pending, so unrecorded indices between them don't
// end it: 5, 6, 7 and 10 give the range 5 to 10. A neighbouring record without the pending bit
// does end it, and the pending record at 10 is then left for a later call.
TEST(ZAttributeExceptionListTest, TakePendingRangeFollowsTheRecordsNotTheIndices)
{
    struct Case {
        const char* name;
        std::initializer_list<AttributeExceptionRecord> records;
        unsigned first;
        unsigned last;
        Records left;
    };
    const Case cases[] = {
        {"an excluded record ends the run", {{5, Pend}, {6, Pend}, {7, Pend}, {8, Exc}, {10, Pend}}, 5, 7,
         {{8, Exc}, {10, Pend}}},
        {"a gap between indices does not", {{5, Pend}, {6, Pend}, {7, Pend}, {10, Pend}}, 5, 10, {}},
        {"bits other than pending stay", {{2, Exc}, {4, Pend | Exc}, {6, Pend}}, 4, 6, {{2, Exc}, {4, Exc}}},
        {"no pending record", {{3, Exc}}, None, None, {{3, Exc}}},
        {"empty list", {}, None, None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZAttributeExceptionList list = ListWith(c.records);
        // Both start at 0, so the cases without a pending record show that the call writes NoIndex
        // itself.
        unsigned first = 0;
        unsigned last = 0;
        list.TakePendingRange(first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(list.GetRecords(), c.left);
        ExpectConsistent(list);
    }
}

// An index without a record counts as included, so in the first case 0 to 4 make both answers
// true. A reversed range, or one whose last index is NoIndex, holds nothing and answers false to
// both questions; the two are therefore not opposites of each other.
TEST(ZAttributeExceptionListTest, RangeTestsOfExclusion)
{
    struct Case {
        const char* name;
        std::initializer_list<AttributeExceptionRecord> records;
        unsigned first;
        unsigned last;
        bool hasExcluded;
        bool hasIncluded;
    };
    const Case cases[] = {
        {"only part excluded", {{5, Exc}, {6, Exc}, {7, Exc}, {8, Exc}, {9, Exc}, {10, Exc}}, 0, 10, true, true},
        {"all excluded", {{0, Exc}, {1, Exc}, {2, Exc}}, 0, 2, true, false},
        {"a record without the bit", {{0, Exc}, {1, Pend}, {2, Exc}}, 0, 2, true, true},
        {"wholly outside the records", {{5, Exc}}, 7, 9, false, true},
        {"empty list", {}, 0, 3, false, true},
        {"reversed range", {{1, Exc}}, 2, 1, false, false},
        {"no last index", {{1, Exc}}, 0, None, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZAttributeExceptionList list = ListWith(c.records);
        EXPECT_EQ(list.HasExcludedInRange(c.first, c.last), c.hasExcluded);
        EXPECT_EQ(list.HasIncludedInRange(c.first, c.last), c.hasIncluded);
    }
}

using Change = std::tuple<qint32, qint32, qint32>;

// Reduces each record to action, first and last index, so that whole lists of changes can be
// compared in one step.
std::vector<Change> Changes(const QVector<ZExclusionRecord>& records)
{
    std::vector<Change> changes;
    for (const ZExclusionRecord& r : records)
        changes.emplace_back(r.action, r.firstIndex, r.lastIndex);
    return changes;
}

// Excluding and including report only the runs whose state really changed, with both ends
// included. Excluding 3 to 7 where 5 and 6 already are excluded reports 3 to 4 and 7 to 7.
TEST(ZAttributeExceptionListTest, ExclusionReportsTheRunsItChanged)
{
    constexpr qint32 X = ZExclusionRecord::Excluded;
    constexpr qint32 I = ZExclusionRecord::Included;
    struct Case {
        const char* name;
        std::initializer_list<AttributeExceptionRecord> records;
        bool exclude;
        unsigned first;
        unsigned last;
        std::vector<Change> changes;
        Records left;
    };
    // Including 0 to 10 over records 2, 3 and 7 gives two runs, since the unrecorded indices were
    // included already. Other flags outlive both operations: a record disappears only when the
    // excluded bit was all it had.
    const Case cases[] = {
        {"exclude around excluded records", {{5, Exc}, {6, Exc}}, true, 3, 7,
         {Change{X, 3, 4}, Change{X, 7, 7}}, {{3, Exc}, {4, Exc}, {5, Exc}, {6, Exc}, {7, Exc}}},
        {"exclude keeps other flags", {{4, Pend}, {6, Exc}}, true, 4, 5, {Change{X, 4, 5}},
         {{4, Pend | Exc}, {5, Exc}, {6, Exc}}},
        {"exclude into an empty list", {}, true, 2, 3, {Change{X, 2, 3}}, {{2, Exc}, {3, Exc}}},
        {"exclude before every record", {{9, Sel}}, true, 0, 1, {Change{X, 0, 1}}, {{0, Exc}, {1, Exc}, {9, Sel}}},
        {"exclude nothing new", {{1, Exc}, {2, Exc}}, true, 1, 2, {}, {{1, Exc}, {2, Exc}}},
        {"exclude a reversed range", {}, true, 3, 2, {}, {}},
        {"exclude to no index", {}, true, 0, None, {}, {}},
        {"include with gaps", {{2, Exc}, {3, Exc}, {7, Exc}}, false, 0, 10, {Change{I, 2, 3}, Change{I, 7, 7}}, {}},
        {"include ends runs at unexcluded records", {{2, Exc}, {3, Sel}, {4, Exc | Pend}}, false, 2, 4,
         {Change{I, 2, 2}, Change{I, 4, 4}}, {{3, Sel}, {4, Pend}}},
        {"include outside the records", {{2, Exc}}, false, 3, 9, {}, {{2, Exc}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZAttributeExceptionList list = ListWith(c.records);
        // Starts empty for each case, so an expected empty list means the call reported nothing.
        QVector<ZExclusionRecord> changes;
        if (c.exclude)
            list.ExcludeRange(c.first, c.last, changes);
        else
            list.IncludeRange(c.first, c.last, changes);
        EXPECT_EQ(Changes(changes), c.changes);
        EXPECT_EQ(list.GetRecords(), c.left);
        ExpectConsistent(list);
    }
}

TEST(ZAttributeExceptionListTest, XmlRoundTripKeepsEveryRecord)
{
    // Index 12 is given last but sorts before 2147483646, and the largest index a storage can hold
    // must survive the trip.
    const ZAttributeExceptionList saved =
        ListWith({{0, Pend}, {4, Exc | Pend}, {2147483646u, Sel}, {12, ZDataValue::InvalidMask}});
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("AttributeExceptionList"));
    saved.SaveToXml(element);
    // The second child is the record at index 4. Its word is written as one decimal number with
    // both flags in it.
    const QDomElement second = element.firstChildElement().nextSiblingElement();
    EXPECT_EQ(second.tagName(), QStringLiteral("AttributeExceptionRecord"));
    EXPECT_EQ(second.attribute(QStringLiteral("AttributeExceptionIndex")), QStringLiteral("4"));
    EXPECT_EQ(second.attribute(QStringLiteral("AttributeExceptionAttributes")), QString::number(Exc | Pend));

    ZAttributeExceptionList loaded;
    EXPECT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetRecords(), saved.GetRecords());
    // Indices 0 and 4 are the pending ones.
    EXPECT_EQ(loaded.GetPendingCount(), 2);
    EXPECT_EQ(loaded.GetFirstIndex(), saved.GetFirstIndex());
    EXPECT_EQ(loaded.GetLastIndex(), saved.GetLastIndex());
}

TEST(ZAttributeExceptionListTest, EmptyListWritesNothing)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("AttributeExceptionList"));
    // Neither child elements nor attributes may appear for an empty list.
    ZAttributeExceptionList().SaveToXml(element);
    EXPECT_FALSE(element.hasChildNodes());
    EXPECT_EQ(element.attributes().count(), 0);
}

TEST(ZAttributeExceptionListTest, LoadingSortsAddsToHeldRecordsAndKeepsOneRecordPerIndex)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<AttributeExceptionList>"
        "<Other AttributeExceptionIndex='99' AttributeExceptionAttributes='1024'/>"
        "<AttributeExceptionRecord AttributeExceptionIndex='9' AttributeExceptionAttributes='1024'/>"
        "<AttributeExceptionRecord AttributeExceptionIndex='3' AttributeExceptionAttributes='131072'/>"
        "<AttributeExceptionRecord AttributeExceptionIndex='9' AttributeExceptionAttributes='65536'/>"
        "<AttributeExceptionRecord AttributeExceptionIndex='x' AttributeExceptionAttributes='-5'/>"
        "</AttributeExceptionList>")));
    // Index 3 is both held and in the XML, and the loaded word replaces the held one. Index 5 is
    // only held and stays.
    ZAttributeExceptionList list = ListWith({{3, Pend}, {5, Pend}});
    EXPECT_TRUE(list.LoadFromXml(document.documentElement()));
    // The element before the first record is not read; an unreadable number
    // reads 0; for a repeated index the record read last wins.
    EXPECT_EQ(list.GetRecords(), (Records{{0, 0}, {3, Exc}, {5, Pend}, {9, Sel}}));
    ExpectConsistent(list);
    // Only 5 is still pending: 3 became excluded, and the pending word first read for 9 was
    // replaced by 65536, the selected flag.
    EXPECT_EQ(list.GetPendingCount(), 1);
}

}  // namespace

}  // namespace ZAttributeExceptionListTests
