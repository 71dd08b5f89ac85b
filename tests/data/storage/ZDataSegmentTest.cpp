/*
 * Checks how a data segment keeps a dependent and an independent storage in step while both are
 * changed, extended, excluded, saved and loaded. Segment indices start at a settable start index,
 * and storage indices start at 0, so the tests translate between the two throughout. Most tests
 * hand the storages to the segment and keep raw pointers, which lets them compare what the segment
 * answers with what each side really holds. A storage that refuses changes on demand stands in for
 * the independent side, to show that a change which fails halfway is taken back on the dependent
 * side. The later tests feed XML, well formed and hostile, and look at the return value, the log
 * and the storages that were made.
 */
#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/events/ZDelegate.h"
#include "data/parameters/ZParameterReferenceCache.h"
#include "data/storage/CacheTestSupport.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/StorageReads.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZDataSegment.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/ZStringDataValue.h"
#include "support/LogCapture.h"

namespace ZDataSegmentTests {

namespace {

// The answer of GetEndIndex while a segment has no start index or no dependent storage.
constexpr unsigned None = IDataStorage::NoIndex;

using TestSupport::Real;
using TestSupport::ValueAt;

// An independent storage that counts like an index storage until told to
// refuse every change with a code, which it then does without changing.
class RefusingStorage : public ZIndexCache {
public:
    // The code stays in force for every later guarded change until another call replaces it;
    // passing NoError lifts the refusal. SetCount is not overridden, so a test can still set the
    // count directly.
    void Refuse(ZDataResultCode code) { m_refusal = code; }

    ZDataResultCode AppendValue(const ZDataValue& v) override
    {
        return Unless([&] { return ZIndexCache::AppendValue(v); });
    }
    ZDataResultCode AppendValues(const QVector<ZDataValue>& v) override
    {
        return Unless([&] { return ZIndexCache::AppendValues(v); });
    }
    ZDataResultCode AppendDoubles(const double* first, const double* last, unsigned count, int stride,
                                  unsigned attributes) override
    {
        return Unless([&] { return ZIndexCache::AppendDoubles(first, last, count, stride, attributes); });
    }
    ZDataResultCode InsertValue(unsigned index, const ZDataValue& v) override
    {
        return Unless([&] { return ZIndexCache::InsertValue(index, v); });
    }
    ZDataResultCode InsertValues(unsigned index, const QVector<ZDataValue>& v) override
    {
        // Works out the new count here instead of calling the base class. With 5 values held, two
        // values at index 1 give max(5, 1) + 2 = 7, and one value at index 8 gives max(5, 8) + 1 =
        // 9, which includes the padding.
        return Unless([&] {
            SetCount(std::max(GetCount(), index) + static_cast<unsigned>(v.size()));
            return ZDataResultCode::NoError;
        });
    }
    ZDataResultCode ExtendToValue(const ZDataValue& v, bool markPending) override
    {
        return Unless([&] { return ZIndexCache::ExtendToValue(v, markPending); });
    }
    ZDataResultCode SetValue(unsigned index, const ZDataValue& v) override
    {
        return Unless([&] { return ZIndexCache::SetValue(index, v); });
    }
    ZDataResultCode SetValues(unsigned index, const QVector<ZDataValue>& v) override
    {
        return Unless([&] { return ZIndexCache::SetValues(index, v); });
    }
    ZDataResultCode RemoveValue(unsigned index) override
    {
        return Unless([&] { return ZIndexCache::RemoveValue(index); });
    }
    ZDataResultCode RemoveRange(unsigned first, unsigned last) override
    {
        return Unless([&] { return ZIndexCache::RemoveRange(first, last); });
    }

private:
    // The refusal is looked at before the call runs, so a refused change leaves the count as it
    // was. The callers' lambdas capture their arguments by reference, which holds because the call
    // runs, if at all, before this returns.
    template <typename Call>
    ZDataResultCode Unless(Call&& call)
    {
        return m_refusal != ZDataResultCode::NoError ? m_refusal : call();
    }

    // NoError means that nothing is refused, so it cannot itself serve as a refusal code.
    ZDataResultCode m_refusal = ZDataResultCode::NoError;
};

// The segment owns both storages; the two raw pointers look into it and are valid only as long as
// it lives and keeps those storages. MakeSegment fills the members by position, so their order
// matters.
struct Segment {
    ZDataSegment* operator->() { return segment.get(); }
    std::unique_ptr<ZDataSegment> segment;
    IDataStorage* dependent;
    RefusingStorage* independent;
};

// A placed segment at start index 100: the dependent storage of the given
// kind holds 10, 11, 12, 13, 14 (as texts in a text storage), the
// independent one counts along.
Segment MakeSegment(std::unique_ptr<IDataStorage> dependent)
{
    // The raw pointers have to be taken before the unique pointers are moved into the segment,
    // which leaves those empty.
    IDataStorage* dependentStorage = dependent.get();
    auto independent = std::make_unique<RefusingStorage>();
    RefusingStorage* independentStorage = independent.get();
    // The values go straight into the storage, before a segment exists, so filling does not depend
    // on the code under test.
    for (int i = 10; i < 15; ++i) {
        if (dependentStorage->IsTextStorage())
            EXPECT_EQ(dependentStorage->AppendString(ZStringDataValue(QString::number(i))), ZDataResultCode::NoError);
        else
            EXPECT_EQ(dependentStorage->AppendValue(Real(i)), ZDataResultCode::NoError);
    }
    // Matches the five dependent values. The tests take equal counts as the starting state, and a
    // different number here would shift every count they expect.
    independentStorage->SetCount(5);
    auto segment = std::make_unique<ZDataSegment>(std::move(dependent), std::move(independent), nullptr);
    segment->SetStartIndex(100);
    return {std::move(segment), dependentStorage, independentStorage};
}

// A failed read is reported but still adds an entry, so the result has one text per stored value
// and a comparison shows which position went wrong.
std::vector<QString> Texts(const IDataStorage& storage)
{
    std::vector<QString> texts;
    for (unsigned i = 0; i < storage.GetCount(); ++i) {
        ZStringDataValue text;
        EXPECT_EQ(storage.GetStringValue(i, text), ZDataResultCode::NoError);
        texts.push_back(text.GetText());
    }
    return texts;
}

// Gives the values as a reader sees them, with the storage's data offset included, and not the
// bare stored numbers.
std::vector<double> Numbers(const IDataStorage& storage)
{
    std::vector<double> numbers;
    for (unsigned i = 0; i < storage.GetCount(); ++i)
        numbers.push_back(ValueAt(storage, i));
    return numbers;
}

// GoogleTest builds a new fixture for each test, so each gets its own staging folder object. The
// locals of a test body, segments included, are gone before the fixture is destroyed.
class ZDataSegmentTest : public ::testing::Test {
protected:
    TestSupport::StagingFolder staging;
};

TEST_F(ZDataSegmentTest, IndicesAreCheckedAgainstTheExtent)
{
    auto dependent = std::make_unique<ZIndexCache>();
    // Only the dependent side gets values; the independent one stays empty. The extent therefore
    // follows the dependent count: start 100 with 50 values ends at 100 + 50 - 1 = 149.
    dependent->SetCount(50);
    ZDataSegment segment(std::move(dependent), std::make_unique<ZIntervalCache>(1.0), nullptr);
    ZDataValue value;
    EXPECT_EQ(segment.GetEndIndex(), None) << "no place yet";
    // Without a start index no segment index is valid, not even 0, although the storage does hold
    // a value there.
    EXPECT_EQ(segment.GetDependentValue(0, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(segment.InsertDataPoint(0, Real(0), Real(0)), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(segment.SetValues(0, {Real(0)}, {Real(0)}), ZDataResultCode::InvalidIndex);

    segment.SetStartIndex(100);
    EXPECT_EQ(segment.GetEndIndex(), 149u);
    EXPECT_EQ(segment.GetDependentValue(99, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(segment.GetDependentValue(150, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(segment.GetDependentValue(100, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 0.0) << "storage index 0";
    EXPECT_EQ(segment.GetDependentValue(149, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 49.0);
    // The count goes in as the number wanted and comes back as the number read. Ten are asked for
    // from 145, but only 145 to 149 exist, so 5 come back.
    unsigned count = 10;
    QVector<ZDataValue> values;
    EXPECT_EQ(segment.GetDependentValues(145, count, values), ZDataResultCode::NoError);
    EXPECT_EQ(count, 5u);
    bool allEmpty = true;
    // Uses the count of 5 that the read above left behind, so this looks at 100 to 104.
    EXPECT_EQ(segment.AreDependentValuesEmpty(100, count, allEmpty), ZDataResultCode::NoError);
    EXPECT_FALSE(allEmpty);
    // Both ends of a range are inclusive and both are checked: 150 lies one past the last index,
    // 99 one before the first. The range is refused as a whole, not cut to the part that exists.
    EXPECT_EQ(segment.RemoveRange(140, 150), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(segment.RemoveRange(99, 120), ZDataResultCode::InvalidIndex);
}

TEST_F(ZDataSegmentTest, TwoStorageChangesCarryOutOnBoth)
{
    Segment s = MakeSegment(std::make_unique<ZDataCache>(0));
    // The point calls take the independent value first and the dependent one second, so 15 is what
    // lands in the dependent storage.
    EXPECT_EQ(s->AppendDataPoint(Real(0), Real(15)), ZDataResultCode::NoError);
    EXPECT_EQ(s->InsertDataPoint(100, Real(0), Real(9)), ZDataResultCode::NoError);
    EXPECT_EQ(s->SetDataPoint(101, Real(0), Real(20)), ZDataResultCode::NoError);
    EXPECT_EQ(s->RemovePoint(102), ZDataResultCode::NoError);
    // Starting from 10 to 14, the append adds 15 and the insert puts 9 in front. Index 101 then
    // holds 10, which becomes 20, and index 102 holds 11, which is removed. Six values remain, so
    // the segment ends at 105.
    EXPECT_EQ(Numbers(*s.dependent), (std::vector<double>{9, 20, 12, 13, 14, 15}));
    EXPECT_EQ(s.independent->GetCount(), 6u);
    EXPECT_EQ(s->GetEndIndex(), 105u);
}

// Every two-storage change, with the independent storage refusing: the
// dependent storage ends as it began and the independent's code comes back.
TEST_F(ZDataSegmentTest, RefusedIndependentChangesAreTakenBackOnTheDependentSide)
{
    // Independent and dependent values alternate, which the append below reads with a stride of 2.
    // The lambda holds the array by reference, so it must outlive the case table.
    const double pairs[] = {0, 20, 1, 21, 2, 22};
    struct Case {
        const char* name;
        std::function<ZDataResultCode(ZDataSegment&)> change;
    };
    // The segment covers 100 to 104, so the indices decide which path a case takes: 101 to 103 lie
    // inside, while 108 and 110 leave a gap that has to be padded. Padding must be taken back as
    // well, not just the new value.
    const Case numberCases[] = {
        {"append a point", [](ZDataSegment& s) { return s.AppendDataPoint(Real(5), Real(20)); }},
        {"append values", [](ZDataSegment& s) { return s.AppendValues({Real(5), Real(6)}, {Real(20), Real(21)}); }},
        {"append doubles", [&](ZDataSegment& s) { return s.AppendDoubles(pairs, pairs + 6, 3, 2, 0); }},
        {"insert inside", [](ZDataSegment& s) { return s.InsertDataPoint(102, Real(0), Real(20)); }},
        {"insert beyond the end pads", [](ZDataSegment& s) { return s.InsertDataPoint(110, Real(0), Real(20)); }},
        {"insert values inside", [](ZDataSegment& s) { return s.InsertValues(101, {Real(0)}, {Real(20), Real(21)}); }},
        {"insert values beyond", [](ZDataSegment& s) { return s.InsertValues(108, {Real(0)}, {Real(20)}); }},
        {"set a point", [](ZDataSegment& s) { return s.SetDataPoint(103, Real(0), Real(20)); }},
        {"set values inside", [](ZDataSegment& s) { return s.SetValues(101, {Real(0)}, {Real(20), Real(21)}); }},
        {"set values past the end", [](ZDataSegment& s) { return s.SetValues(103, {Real(0)}, {Real(20), Real(21), Real(22)}); }},
        {"remove a point", [](ZDataSegment& s) { return s.RemovePoint(101); }},
        {"remove a range", [](ZDataSegment& s) { return s.RemoveRange(101, 103); }},
    };
    // A data offset shows on reads only: what is taken back must not gain it.
    for (const double offset : {0.0, 5.0}) {
        // Each case gets a segment of its own, so a change that was not fully taken back cannot
        // spoil the next case.
        for (const Case& c : numberCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", offset " << offset);
            Segment s = MakeSegment(std::make_unique<ZDataCache>(0));
            // Set after filling, so the stored numbers stay 10 to 14 and read as 15 to 19. A
            // removed 11 reads as 16; if that reading were stored again on taking back, it would
            // then read as 21.
            s.dependent->SetDataOffset(offset);
            s.independent->Refuse(ZDataResultCode::FileSystemError);
            EXPECT_EQ(c.change(*s.segment), ZDataResultCode::FileSystemError);
            EXPECT_EQ(Numbers(*s.dependent),
                      (std::vector<double>{10 + offset, 11 + offset, 12 + offset, 13 + offset, 14 + offset}));
            // The independent side refused before changing anything, so its count must still be 5.
            // Nothing may be undone there.
            EXPECT_EQ(s.independent->GetCount(), 5u);
        }
    }

    // Text storages take their own calls for points and ranges, so taking back is checked for them
    // separately. The number case matters because the overwritten value is a text and has to
    // return as one.
    const Case textCases[] = {
        {"append a text", [](ZDataSegment& s) { return s.AppendTextPoint(Real(5), ZStringDataValue(QStringLiteral("x"))); }},
        {"insert a text", [](ZDataSegment& s) { return s.InsertTextPoint(101, Real(0), ZStringDataValue(QStringLiteral("x"))); }},
        {"set a text", [](ZDataSegment& s) { return s.SetTextPoint(101, Real(0), ZStringDataValue(QStringLiteral("x"))); }},
        {"set a number into a text storage", [](ZDataSegment& s) { return s.SetDataPoint(101, Real(0), Real(7)); }},
        {"set texts", [](ZDataSegment& s) {
             // Three texts from 103 on replace "13" and "14" and add a sixth value. Taking this
             // back needs both steps: restoring the two old texts and dropping the added one.
             return s.SetTextValues(103, {Real(0)}, {ZStringDataValue(QStringLiteral("x")), ZStringDataValue(QStringLiteral("y")), ZStringDataValue(QStringLiteral("z"))});
         }},
        {"remove a text", [](ZDataSegment& s) { return s.RemovePoint(102); }},
        {"remove texts", [](ZDataSegment& s) { return s.RemoveRange(100, 104); }},
    };
    for (const Case& c : textCases) {
        SCOPED_TRACE(c.name);
        Segment s = MakeSegment(std::make_unique<ZStringCache>(0));
        s.independent->Refuse(ZDataResultCode::FileSystemError);
        EXPECT_EQ(c.change(*s.segment), ZDataResultCode::FileSystemError);
        EXPECT_EQ(Texts(*s.dependent), (std::vector<QString>{QStringLiteral("10"), QStringLiteral("11"),
                                                              QStringLiteral("12"), QStringLiteral("13"),
                                                              QStringLiteral("14")}));
    }
}

// No start index is set here: an extension works at the end of the storages and needs no place for
// the segment.
TEST_F(ZDataSegmentTest, RefusedExtensionIsTakenBack)
{
    auto dependent = std::make_unique<ZIntervalCache>(1.0);
    dependent->AppendValue(Real(0));
    auto independent = std::make_unique<RefusingStorage>();
    independent->SetCount(1);
    independent->Refuse(ZDataResultCode::InvalidValue);
    // Both pointers are taken before the moves below. The one to the refusing storage is needed
    // later to lift the refusal.
    RefusingStorage* refusing = independent.get();
    IDataStorage* extended = dependent.get();
    ZDataSegment segment(std::move(dependent), std::move(independent), nullptr);
    // With interval 1 and a single value 0, reaching 4 means adding 1, 2, 3 and 4. All four must
    // go again once the independent side refuses, which leaves a count of 1.
    EXPECT_EQ(segment.ExtendToValue(Real(4), true), ZDataResultCode::InvalidValue);
    EXPECT_EQ(extended->GetCount(), 1u);
    EXPECT_EQ(extended->GetCommittedCount(), 1u) << "the pending marks went with the values";

    // The same segment is used again, so ending at exactly 5 on both sides also shows that the
    // refused attempt left nothing behind.
    refusing->Refuse(ZDataResultCode::NoError);
    EXPECT_EQ(segment.ExtendToValue(Real(4), false), ZDataResultCode::NoError);
    EXPECT_EQ(extended->GetCount(), 5u);
    EXPECT_EQ(refusing->GetCount(), 5u);
}

// The order is dependent first, independent second: when the dependent side refuses, the
// independent one must keep its count, since there is nothing to match.
TEST_F(ZDataSegmentTest, RefusedDependentChangeTouchesNeitherSide)
{
    auto dependent = std::make_unique<ZIntervalCache>(1.0);
    dependent->AppendValue(Real(0));
    dependent->SetCount(5);
    auto independent = std::make_unique<ZIntervalCache>(1.0);
    independent->AppendValue(Real(0));
    independent->SetCount(5);
    IDataStorage* x = independent.get();
    ZDataSegment segment(std::move(dependent), std::move(independent), nullptr);
    segment.SetStartIndex(0);
    EXPECT_EQ(segment.RemoveRange(1, 2), ZDataResultCode::InvalidOperation)
        << "an interval storage keeps its inner values";
    EXPECT_EQ(segment.GetEndIndex(), 4u);
    EXPECT_EQ(x->GetCount(), 5u);
    // Indices 3 and 4 are the tail, and cutting the tail leaves the evenly spaced values 0, 1 and
    // 2 intact, so an interval storage allows it.
    EXPECT_EQ(segment.RemoveRange(3, 4), ZDataResultCode::NoError);
    EXPECT_EQ(x->GetCount(), 3u);
}

TEST_F(ZDataSegmentTest, AppendDoublesSplitsInterleavedPairs)
{
    auto dependent = std::make_unique<ZDataCache>(0);
    auto independent = std::make_unique<ZDataCache>(0);
    IDataStorage* y = dependent.get();
    IDataStorage* x = independent.get();
    ZDataSegment segment(std::move(dependent), std::move(independent), nullptr);
    const double pairs[] = {0.5, 10, 1.5, 11, 2.5, 12};
    // The end pointer lies one past the last of six doubles, which make 3 pairs at stride 2. The
    // independent side reads positions 0, 2 and 4, the dependent side 1, 3 and 5.
    EXPECT_EQ(segment.AppendDoubles(pairs, pairs + 6, 3, 2, 0), ZDataResultCode::NoError);
    EXPECT_EQ(Numbers(*x), (std::vector<double>{0.5, 1.5, 2.5}));
    EXPECT_EQ(Numbers(*y), (std::vector<double>{10, 11, 12}));
}

TEST_F(ZDataSegmentTest, InsertBeyondTheEndPadsBothSides)
{
    Segment s = MakeSegment(std::make_unique<ZDataCache>(0));
    // Segment index 110 is storage index 10. The five values fill 0 to 4, so 5 to 9 are padded and
    // the new value lands at 10, which makes 11 on each side.
    EXPECT_EQ(s->InsertDataPoint(110, Real(0), Real(30)), ZDataResultCode::NoError);
    EXPECT_EQ(s.dependent->GetCount(), 11u);
    EXPECT_EQ(s.independent->GetCount(), 11u);
    ZDataValue padding;
    // Index 107 is storage index 7, inside the padding. Reading it succeeds, but the value is
    // marked as not present, so callers must check that and not only the result code.
    EXPECT_EQ(s->GetDependentValue(107, padding), ZDataResultCode::NoError);
    EXPECT_FALSE(padding.IsPresent());
    EXPECT_EQ(ValueAt(*s.dependent, 10), 30.0);
}

TEST_F(ZDataSegmentTest, DependentOnlyWriteAnswersWhenTheCountsPart)
{
    Segment s = MakeSegment(std::make_unique<ZDataCache>(0));
    EXPECT_EQ(s->SetDependentValues(101, {Real(1), Real(2)}), ZDataResultCode::NoError);
    // Index 104 is the last existing value, so the second number becomes a sixth one that has no
    // independent partner. InvalidOperation reports that the counts differ now; the write itself
    // stays, as the count of 6 shows. A caller must not read this code as nothing having changed.
    EXPECT_EQ(s->SetDependentValues(104, {Real(1), Real(2)}), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(s.dependent->GetCount(), 6u);
    EXPECT_EQ(s->SetDependentValues(99, {Real(1)}), ZDataResultCode::InvalidIndex);
}

// The start index of 10 is there to tell the two kinds of index apart: the commit and exclusion
// calls below work with storage indices, which a start of 0 would not reveal.
TEST_F(ZDataSegmentTest, ExclusionAndPendingGoToTheStorages)
{
    auto dependent = std::make_unique<ZIntervalCache>(1.0);
    auto independent = std::make_unique<ZIntervalCache>(1.0);
    ZDataSegment segment(std::move(dependent), std::move(independent), nullptr);
    segment.SetStartIndex(10);
    EXPECT_EQ(segment.AppendDataPoint(Real(0), Real(0)), ZDataResultCode::NoError);
    EXPECT_EQ(segment.ExtendToValue(Real(3), true), ZDataResultCode::NoError);
    unsigned first = 0;
    unsigned last = 0;
    // Fills in the range that was pending. The append committed storage index 0 and the extension
    // to 3 added 1 to 3 as pending, so the answer is 1 and 3, not 11 and 13.
    segment.CommitPending(first, last);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(last, 3u);
    EXPECT_EQ(segment.GetDependentStorage()->GetCommittedCount(), 4u);
    EXPECT_EQ(segment.GetIndependentStorage()->GetCommittedCount(), 4u);

    QVector<ZExclusionRecord> changes;
    EXPECT_EQ(segment.ExcludeRange(1, 2, changes), ZDataResultCode::NoError) << "storage indices";
    // Two neighbouring values excluded together come back as a single record. The size is asserted
    // because the next line reads the first element.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].firstIndex, 1);
    EXPECT_TRUE(segment.HasExcludedValues());
    EXPECT_TRUE(segment.HasExcludedInRange(2, 2));
    EXPECT_FALSE(segment.HasIncludedInRange(1, 2));
}

TEST_F(ZDataSegmentTest, DestructionRaisesDestroyedWithTheSegment)
{
    // Only the address is kept. By the time the test compares it the segment is gone, so it must
    // not be dereferenced.
    struct Watcher : ZEventHandlerHost {
        void OnDestroyed(ZDataSegment& segment) { seen = &segment; }
        ZDataSegment* seen = nullptr;
    };
    // Declared before the segment, so it is still alive when the segment raises the event from its
    // destruction.
    Watcher watcher;
    auto segment = std::make_unique<ZDataSegment>(std::make_unique<ZIndexCache>(), std::make_unique<ZIndexCache>(),
                                                  nullptr);
    // Taken before the reset, after which the unique pointer holds null.
    ZDataSegment* address = segment.get();
    segment->Destroyed.AddHandler(ZOneArgDelegate<Watcher, Watcher, ZDataSegment&>(&watcher, &Watcher::OnDestroyed));
    segment.reset();
    EXPECT_EQ(watcher.seen, address);
}

// An element pair as a data set hands it to a segment.
QDomElement SegmentElement(QDomDocument& document, const QString& dependent, const QString& independent)
{
    // Both texts are filled in by one call to arg, so a percent sign inside the first is not taken
    // for a placeholder of the second. The document comes from the caller, since the returned
    // element belongs to it.
    EXPECT_TRUE(document.setContent(QStringLiteral("<DataSegmentElement>%1%2</DataSegmentElement>")
                                        .arg(dependent, independent)));
    return document.documentElement();
}

TEST_F(ZDataSegmentTest, LoadingMakesEachStorageKindByItsTypeCode)
{
    struct Case {
        const char* attributes;
        int type;
        bool text;
    };
    // Type 0 depends on a second attribute: with DataCacheStorageType -1 it yields the text
    // storage of type 7, and with 0 it stays type 0. Without any StorageType, type 0 is made.
    const Case cases[] = {
        {"StorageType='0'", 0, false},
        {"", 0, false},
        {"StorageType='0' DataCacheStorageType='-1'", 7, true},
        {"StorageType='0' DataCacheStorageType='0'", 0, false},
        {"StorageType='1' IntervalCacheInterval='0.5' CacheDataCount='3'", 1, false},
        {"StorageType='2' ModelRangeCacheBegin='0' ModelRangeCacheEnd='1' ModelRangeCacheSteps='4' "
         "ModelRangeCacheInc='0.25'",
         2, false},
        {"StorageType='4' CacheDataCount='3'", 4, false},
        {"StorageType='7'", 7, true},
        {"StorageType='8' EUID='{8f0c1a52-3c4e-4d7a-9a51-0e3d2b6c7f10}' DataMeasSourceType='1014' "
         "DataParamCacheType='1'",
         8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        QDomDocument document;
        const QString element = QStringLiteral("<DependentStorageElement %1/>").arg(QLatin1String(c.attributes));
        // Starts with no storage on either side, so whatever is found afterwards was made by
        // loading.
        ZDataSegment segment(nullptr, nullptr, nullptr);
        EXPECT_TRUE(segment.LoadFromXml(SegmentElement(document, element,
                                                       QStringLiteral("<IndependentStorageElement StorageType='4'/>"))));
        ASSERT_NE(segment.GetDependentStorage(), nullptr);
        EXPECT_EQ(segment.GetDependentStorage()->GetStorageType(), c.type);
        EXPECT_EQ(segment.GetDependentStorage()->IsTextStorage(), c.text);
        ASSERT_NE(segment.GetIndependentStorage(), nullptr);
        // The independent side is type 4 in every case, which would show a type code applied to
        // the wrong side.
        EXPECT_EQ(segment.GetIndependentStorage()->GetStorageType(), 4);
    }
}

TEST_F(ZDataSegmentTest, LoadedStoragesReadTheirOwnAttributes)
{
    QDomDocument document;
    ZDataSegment segment(nullptr, nullptr, nullptr);
    EXPECT_TRUE(segment.LoadFromXml(SegmentElement(
        document, QStringLiteral("<DependentStorageElement StorageType='4' CacheDataCount='3'/>"),
        QStringLiteral("<IndependentStorageElement StorageType='1' CacheDataCount='3' IntervalCacheStartValue='2' "
                       "IntervalCacheInterval='0.5'/>"))));
    segment.SetStartIndex(0);
    EXPECT_EQ(segment.GetEndIndex(), 2u);
    ZDataValue value;
    EXPECT_EQ(segment.GetIndependentValue(2, value), ZDataResultCode::NoError);
    // The interval storage computes its third value as 2 + 2 * 0.5 = 3, while the dependent index
    // storage answers its own index, 2. The differing results show that each side read its own
    // element.
    EXPECT_EQ(value.GetStoredValue(), 3.0);
    EXPECT_EQ(segment.GetDependentValue(2, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 2.0);

    QDomDocument reference;
    ZDataSegment parameters(nullptr, nullptr, nullptr);
    EXPECT_TRUE(parameters.LoadFromXml(SegmentElement(
        reference,
        QStringLiteral("<DependentStorageElement StorageType='8' EUID='{8f0c1a52-3c4e-4d7a-9a51-0e3d2b6c7f10}' "
                       "DataMeasSourceType='1015'/>"),
        QStringLiteral("<IndependentStorageElement StorageType='0'/>"))));
    const auto* cache = dynamic_cast<const ZParameterReferenceCache*>(parameters.GetDependentStorage());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetReferencedID(), QUuid(QStringLiteral("{8f0c1a52-3c4e-4d7a-9a51-0e3d2b6c7f10}")));
    EXPECT_EQ(cache->GetSourceType(), 1015);
    // The element has no DataParamCacheType, so this is the default.
    EXPECT_EQ(cache->GetCacheType(), 0);
}

TEST_F(ZDataSegmentTest, HostileStorageElementsAreRefusedCleanly)
{
    struct Case {
        const char* name;
        const char* dependent;
        const char* independent;
        const char* message;  // null: none expected
        bool dependentMade;
        bool independentMade;
    };
    // An unknown type leaves only its own side without a storage; the other side is still loaded.
    // A storage that refuses its own attributes is a different matter: it is made and kept, yet
    // the load as a whole still answers false. Type codes appear in the message as written, so
    // "abc" and a number too large for an int stay recognisable.
    const Case cases[] = {
        {"unknown dependent type", "StorageType='3'", "StorageType='4'",
         "ZDataSegment::LoadFromXml: no storage of type 3 for DependentStorageElement", false, true},
        {"evaluation cache", "StorageType='5'", "StorageType='4'",
         "ZDataSegment::LoadFromXml: no storage of type 5 for DependentStorageElement", false, true},
        {"reference cache", "StorageType='6'", "StorageType='4'",
         "ZDataSegment::LoadFromXml: no storage of type 6 for DependentStorageElement", false, true},
        {"negative type", "StorageType='-1'", "StorageType='4'",
         "ZDataSegment::LoadFromXml: no storage of type -1 for DependentStorageElement", false, true},
        {"type is no number", "StorageType='abc'", "StorageType='4'",
         "ZDataSegment::LoadFromXml: no storage of type abc for DependentStorageElement", false, true},
        {"huge type", "StorageType='99999999999'", "StorageType='4'",
         "ZDataSegment::LoadFromXml: no storage of type 99999999999 for DependentStorageElement", false, true},
        {"unknown independent type", "StorageType='4'", "StorageType='12'",
         "ZDataSegment::LoadFromXml: no storage of type 12 for IndependentStorageElement", true, false},
        {"zero interval", "StorageType='4' CacheDataCount='3'",
         "StorageType='1' IntervalCacheInterval='0' CacheDataCount='3'",
         "ZIntervalCache::LoadFromXml: refused interval 0 with count 3; the storage stays empty", true, true},
        {"absurd steps", "StorageType='2' ModelRangeCacheSteps='1e300'", "StorageType='4'",
         "ZModelRangeCache::LoadFromXml: refused step count 1e+300", true, true},
        {"path out of the staging folder", "StorageType='0' FileName='../../outside.tmp'", "StorageType='4'",
         nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument document;
        TestSupport::LogCapture log;
        ZDataSegment segment(nullptr, nullptr, nullptr);
        EXPECT_FALSE(segment.LoadFromXml(
            SegmentElement(document, QStringLiteral("<DependentStorageElement %1/>").arg(QLatin1String(c.dependent)),
                           QStringLiteral("<IndependentStorageElement %1/>").arg(QLatin1String(c.independent)))));
        if (c.message) {
            // Exactly one message is expected, so a refusal that is logged twice fails as well.
            EXPECT_EQ(log.Count(QLatin1String(c.message)), 1) << log.Messages().join('\n').toStdString();
        }
        EXPECT_EQ(segment.GetDependentStorage() != nullptr, c.dependentMade);
        EXPECT_EQ(segment.GetIndependentStorage() != nullptr, c.independentMade);

        // Whatever was refused, the segment answers without touching a
        // missing storage.
        segment.SetStartIndex(0);
        ZDataValue value;
        EXPECT_NE(segment.GetIndependentValue(0, value), ZDataResultCode::NoError);
        // A point needs both sides, so appending succeeds exactly when both storages were made,
        // including those that refused their attributes.
        EXPECT_EQ(segment.AppendDataPoint(Real(0), Real(0)) == ZDataResultCode::NoError,
                  c.dependentMade && c.independentMade);
        unsigned first = 0;
        unsigned last = 0;
        // These two calls have no result that is checked; it is enough that they return when one
        // side is null.
        segment.CommitPending(first, last);
        segment.ClearStorages();
    }
}

// A record index no storage can hold used to wrap to 0 on the first insert
// and send the next window read outside its block.
TEST_F(ZDataSegmentTest, ExceptionRecordPastTheLastIndexIsRefusedAndReadsStayInside)
{
    // The text closes the opening tag itself and leaves out the last bracket of the list's end
    // tag, because the templates below put it between "%1" and ">". Changing either end on its own
    // would break the XML.
    const QString storage = QStringLiteral(
        "StorageType='1' IntervalCacheInterval='1' CacheDataCount='10'>"
        "<AttributeExceptionList>"
        "<AttributeExceptionRecord AttributeExceptionIndex='6' AttributeExceptionAttributes='131072'/>"
        "<AttributeExceptionRecord AttributeExceptionIndex='4294967295' AttributeExceptionAttributes='1024'/>"
        "</AttributeExceptionList");
    QDomDocument document;
    ZDataSegment segment(nullptr, nullptr, nullptr);
    TestSupport::LogCapture log;
    EXPECT_FALSE(segment.LoadFromXml(
        SegmentElement(document, QStringLiteral("<DependentStorageElement %1></DependentStorageElement>").arg(storage),
                       QStringLiteral("<IndependentStorageElement %1></IndependentStorageElement>").arg(storage))));
    // Both sides load the same text, so the refusal is logged once for each.
    EXPECT_EQ(log.Count("ZAttributeExceptionList::LoadFromXml: refused the record with index 4294967295 and "
                        "attributes 1024: no storage holds that index"),
              2);
    segment.SetStartIndex(0);
    // Shifts every stored index up by one. The record for index 6 was kept although the load
    // answered false, and it now belongs to index 7.
    ASSERT_EQ(segment.InsertDataPoint(0, Real(-1), Real(-1)), ZDataResultCode::NoError);
    unsigned count = 5;
    QVector<ZDataValue> values;
    ASSERT_EQ(segment.GetIndependentValues(5, count, values), ZDataResultCode::NoError);
    ASSERT_EQ(count, 5u);
    // The window starts at 5, so entry 2 is index 7, where the shifted record must show. The other
    // four must carry no trace of the refused record.
    for (unsigned i = 0; i < count; ++i)
        EXPECT_EQ(values[int(i)].GetAttributes(), ZDataValue::KindReal | (i == 2 ? ZDataValue::Excluded : 0u)) << i;
    EXPECT_EQ(segment.GetDependentStorage()->GetCommittedCount(), 11u);
}

TEST_F(ZDataSegmentTest, SegmentWithoutDependentStorageAnswersOutside)
{
    ZDataSegment segment(nullptr, std::make_unique<ZIndexCache>(), nullptr);
    segment.SetStartIndex(0);
    TestSupport::LogCapture log;
    EXPECT_EQ(segment.GetEndIndex(), None);
    // Counted before the calls that follow, so it covers the message of GetEndIndex alone.
    EXPECT_EQ(log.Count(QStringLiteral("ZDataSegment::GetEndIndex: No Dependent Cache Found")), 1);
    ZDataValue value;
    // The extent comes from the dependent storage, so calls that look up an existing index find
    // none and answer InvalidIndex. The appending, inserting and excluding calls below name the
    // missing storage instead.
    EXPECT_EQ(segment.GetDependentValue(0, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(segment.RemovePoint(0), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(segment.AppendDataPoint(Real(0), Real(0)), ZDataResultCode::UnitializedStorage);
    EXPECT_EQ(segment.InsertDataPoint(0, Real(0), Real(0)), ZDataResultCode::UnitializedStorage);
    QVector<ZExclusionRecord> changes;
    EXPECT_EQ(segment.ExcludeRange(0, 1, changes), ZDataResultCode::UnitializedStorage);
    EXPECT_FALSE(segment.HasExcludedValues());
}

TEST_F(ZDataSegmentTest, SavedSegmentLoadsBackTheSameStorages)
{
    auto dependent = std::make_unique<ZDataCache>(0);
    auto independent = std::make_unique<ZIntervalCache>(0.25);
    dependent->AppendValues({Real(3), Real(4), Real(5)});
    // An interval storage takes only the first value as its start and computes the rest, so the
    // two zeros just raise the count: 1, 1.25 and 1.5.
    independent->AppendValues({Real(1), Real(0), Real(0)});
    ZDataSegment saved(std::move(dependent), std::move(independent), nullptr);

    QDomDocument document;
    QDomElement parent = document.createElement(QStringLiteral("DataSegmentElement"));
    document.appendChild(parent);
    saved.SaveToXml(parent);
    // The dependent element is written first and the independent one directly after it; the checks
    // rely on that order.
    const QDomElement first = parent.firstChildElement();
    EXPECT_EQ(first.tagName(), QStringLiteral("DependentStorageElement"));
    EXPECT_EQ(first.attribute(QStringLiteral("StorageType")), QStringLiteral("0"));
    EXPECT_TRUE(first.hasAttribute(QStringLiteral("FileName")));
    const QDomElement second = first.nextSiblingElement();
    EXPECT_EQ(second.tagName(), QStringLiteral("IndependentStorageElement"));
    EXPECT_EQ(second.attribute(QStringLiteral("StorageType")), QStringLiteral("1"));
    EXPECT_EQ(second.attribute(QStringLiteral("IntervalCacheInterval")), QStringLiteral("0.25"));

    ZDataSegment loaded(nullptr, nullptr, nullptr);
    EXPECT_TRUE(loaded.LoadFromXml(parent));
    EXPECT_EQ(Numbers(*loaded.GetDependentStorage()), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(Numbers(*loaded.GetIndependentStorage()), (std::vector<double>{1, 1.25, 1.5}));
}

TEST_F(ZDataSegmentTest, SideWithoutElementKeepsItsStorage)
{
    auto independent = std::make_unique<ZIndexCache>();
    // Kept to show that loading leaves the very same object in place, not an equal one made anew.
    IDataStorage* kept = independent.get();
    ZDataSegment segment(nullptr, std::move(independent), nullptr);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(
        QStringLiteral("<DataSegmentElement><DependentStorageElement StorageType='4'/></DataSegmentElement>")));
    EXPECT_TRUE(segment.LoadFromXml(document.documentElement()));
    EXPECT_EQ(segment.GetIndependentStorage(), kept);
    EXPECT_EQ(segment.GetDependentStorage()->GetStorageType(), 4);
}

}  // namespace

}  // namespace ZDataSegmentTests
