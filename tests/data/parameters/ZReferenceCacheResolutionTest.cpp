/*
 * Checks how stored elements turn into parameter values. An element holds a run or trial number
 * plus marks that say which of the two it is, and a read looks the value up in the parameter store
 * that the fixture fills. The cache type decides whether single reads resolve and whether a write
 * replaces the element or changes the run's value. Tests that need the raw element call the block
 * read of ZDataCache by its qualified name. The last tests cover the run cache, which refuses
 * trial forms and writes, and the reload of both kinds through segments.
 */
#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtXml/QDomDocument>

#include "data/parameters/ParameterStoreTest.h"
#include "data/parameters/ZParameterReferenceCache.h"
#include "data/parameters/ZRunReferenceCache.h"
#include "data/storage/CacheTestSupport.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZDataSegment.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

const QUuid kMass(QStringLiteral("{5b1f1c52-0d44-4a4e-9d0f-2a7b3c9e6d11}"));
const QUuid kMeasurement(QStringLiteral("{c3a1e0f4-6b2d-4f7e-8a19-5d0c7e2b9f33}"));
constexpr quint32 kRun = ZDataValue::Reference;
// A trial reference carries the run mark too, so testing for Reference alone does not tell the two
// apart.
constexpr quint32 kTrial = ZDataValue::Reference | ZDataValue::SecondReference;

ZDataValue Element(quint32 attributes, double number)
{
    ZDataValue element;
    element.SetWithAttributes(number, attributes);
    // With no marks asked for, the kind is set explicitly, which leaves a plain real number that
    // refers to nothing.
    if (attributes == 0)
        element.SetAttributes(ZDataValue::KindReal);
    return element;
}

// Trials 1 (no preset) and 2 (preset 2.5); run 1 holds 4.5, run 2 "red" and
// run 3 the text "7", all of the user parameter Mass.
class ParameterReferenceCacheTest : public ParameterStoreTest {
protected:
    ParameterReferenceCacheTest()
    {
        // The order matters: the parameter must exist before values are set, AddRun takes the id
        // of a trial already added, and SetMass indexes m_runs. Run numbers start at 1 but m_runs
        // at 0, so SetMass(0, 4.5) fills run 1.
        m->AddRunParameter(kMass, QStringLiteral("Mass"), 1);
        const QUuid first = AddTrial(1);
        const QUuid second = AddTrial(2);
        m_runs = {AddRun(1, first), AddRun(2, first), AddRun(3, second)};
        SetMass(0, 4.5);
        SetMass(1, QStringLiteral("red"));
        SetMass(2, QStringLiteral("7"));
        m->SetParameterPreset(kMass, second, 2.5);
    }

    void SetMass(int run, const QVariant& value) { m->SetRunParameterValue(m_runs[run], kMass, value, true, false); }

    // Each call destroys the cache made by the call before, so a reference returned earlier must
    // not be used after the next call.
    ZParameterReferenceCache& CacheOf(std::initializer_list<ZDataValue> elements, int cacheType = 0)
    {
        m_cache = std::make_unique<ZParameterReferenceCache>(kMass, 1014, cacheType);
        for (const ZDataValue& element : elements)
            EXPECT_EQ(m_cache->AppendValue(element), ZDataResultCode::NoError);
        return *m_cache;
    }

    // Declared before m_cache and therefore destroyed after it, so the folder outlives the cache.
    TestSupport::StagingFolder m_staging;
    QVector<QUuid> m_runs;
    std::unique_ptr<ZParameterReferenceCache> m_cache;
};

TEST_F(ParameterReferenceCacheTest, ResolvesEachReferenceWhenRead)
{
    struct Case {
        const char* name;
        quint32 kind;
        double number;
        bool present;
        double expected;
        ZDataResultCode code;
    };
    // An empty value is not always an error: run 2 exists but "red" is no number, which gives
    // NoError and nothing present, while run 9 does not exist and gives UndefinedResult. For 1.9
    // the fraction is dropped, so run 1 answers with 4.5; rounding would give run 2 and an empty
    // value.
    const Case cases[] = {
        {"run with a number", kRun, 1, true, 4.5, ZDataResultCode::NoError},
        {"run whose text is a number", kRun, 3, true, 7.0, ZDataResultCode::NoError},
        {"run whose text is not a number", kRun, 2, false, 0, ZDataResultCode::NoError},
        {"number truncated towards zero", kRun, 1.9, true, 4.5, ZDataResultCode::NoError},
        {"unknown run", kRun, 9, false, 0, ZDataResultCode::UndefinedResult},
        {"trial with a preset", kTrial, 2, true, 2.5, ZDataResultCode::NoError},
        {"trial without a preset", kTrial, 1, false, 0, ZDataResultCode::NoError},
        {"element without the reference mark", 0, 1, false, 0, ZDataResultCode::UndefinedResult},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZParameterReferenceCache& cache = CacheOf({Element(c.kind, c.number)});
        // Starts with a number so that a read which left its output untouched would not pass for
        // an empty result.
        ZDataValue read(99.0);
        EXPECT_EQ(cache.GetValue(0, read), c.code);
        EXPECT_EQ(read.IsPresent(), c.present);
        // In the rows that expect nothing present, the 0 under expected is only a filler and is
        // not compared.
        if (c.present) {
            EXPECT_EQ(read.GetStoredValue(), c.expected);
        }
    }
}

TEST_F(ParameterReferenceCacheTest, FollowsLaterParameterChangesWithoutAWrite)
{
    ZParameterReferenceCache& cache = CacheOf({Element(kRun, 1)});
    // The cache was filled before this change and holds only the number 1, so reading 8.25 proves
    // that the value is looked up at read time.
    SetMass(0, 8.25);
    ZDataValue read;
    ASSERT_EQ(cache.GetValue(0, read), ZDataResultCode::NoError);
    EXPECT_EQ(read.GetStoredValue(), 8.25);
    ZStringDataValue text;
    EXPECT_EQ(cache.GetStringValue(0, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("8.25"));
}

TEST_F(ParameterReferenceCacheTest, BlockReadsResolveUntilAnElementThatDoesNotRefer)
{
    ZParameterReferenceCache& cache =
        CacheOf({Element(kRun, 1), Element(kRun, 2), Element(kTrial, 2), Element(0, 3), Element(kRun, 3)}, 2);
    QVector<ZDataValue> values;
    unsigned count = 100;
    EXPECT_EQ(cache.GetValues(0, count, values), ZDataResultCode::ValueNotFound);
    EXPECT_EQ(count, 5u) << "the count is cut to the elements left";
    EXPECT_EQ(values[0].GetStoredValue(), 4.5);
    EXPECT_FALSE(values[1].IsPresent()) << "\"red\" reads as empty";
    EXPECT_EQ(values[2].GetStoredValue(), 2.5);

    // Only index 4 is left from here, so the count of 2 becomes 1, and run 3's text "7" reads as
    // 7.0. Index 5 equals the element count and is already out of range.
    count = 2;
    EXPECT_EQ(cache.GetValues(4, count, values), ZDataResultCode::NoError);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(values[0].GetStoredValue(), 7.0);
    EXPECT_EQ(cache.GetValues(5, count, values), ZDataResultCode::InvalidIndex);

    ZDataValue stored;
    EXPECT_EQ(cache.GetValue(0, stored), ZDataResultCode::NoError);
    EXPECT_EQ(stored.GetAttributes(), ZDataValue::KindReal | kRun) << "cache type 2 reads single elements as stored";
}

TEST_F(ParameterReferenceCacheTest, TextBlockReadGrowsAShortOutputFirst)
{
    ZParameterReferenceCache& cache = CacheOf({Element(kRun, 1), Element(kRun, 2), Element(kTrial, 2)});
    // One slot for three elements: the read has to enlarge the vector before it fills it. Run 2
    // gives "red" here, although the same reference reads as empty when asked for a number.
    QVector<ZStringDataValue> texts(1);
    unsigned count = 3;
    EXPECT_EQ(cache.GetStringValues(0, count, texts), ZDataResultCode::NoError);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0].GetText(), QStringLiteral("4.5"));
    EXPECT_EQ(texts[1].GetText(), QStringLiteral("red"));
    EXPECT_EQ(texts[2].GetText(), QStringLiteral("2.5"));
}

TEST_F(ParameterReferenceCacheTest, SingleWritesReplaceOrWriteThroughByCacheType)
{
    // With cache type 0 a write swaps the stored element, so index 0 goes from run 1 to run 3 and
    // reads 7.0. Index 1 holds a plain number, whose read fails, and the write is refused with the
    // same code.
    ZParameterReferenceCache& replacing = CacheOf({Element(kRun, 1), Element(0, 2)}, 0);
    EXPECT_EQ(replacing.SetValue(0, Element(kRun, 3)), ZDataResultCode::NoError);
    ZDataValue read;
    replacing.GetValue(0, read);
    EXPECT_EQ(read.GetStoredValue(), 7.0) << "the element now refers to run 3";
    EXPECT_EQ(replacing.SetValue(1, ZDataValue(5.0)), ZDataResultCode::UndefinedResult)
        << "a failing read writes nothing";
    EXPECT_EQ(replacing.SetValue(2, ZDataValue(5.0)), ZDataResultCode::InvalidIndex);

    // This destroys the first cache, so replacing is dead from here on. Run 1 still holds 4.5,
    // because the writes above touched only elements and no parameter value.
    ZParameterReferenceCache& through = CacheOf({Element(kRun, 1), Element(0, 2)}, 1);
    EXPECT_EQ(through.SetValue(0, ZDataValue(6.5)), ZDataResultCode::NoError);
    EXPECT_EQ(through.SetValue(1, ZDataValue(6.5)), ZDataResultCode::UndefinedResult);
    through.GetValue(0, read);
    EXPECT_EQ(read.GetStoredValue(), 6.5) << "run 1's value changed";
    QVector<ZDataValue> stored;
    unsigned count = 1;
    // Reads past the resolving override to show the raw element: still 1, the run number, although
    // the run's value is now 6.5.
    through.ZDataCache::GetValues(0, count, stored);
    EXPECT_EQ(stored[0].GetStoredValue(), 1.0) << "the reference stays";
}

TEST_F(ParameterReferenceCacheTest, TextBlockWritesSkipRowsWithoutAReference)
{
    ZParameterReferenceCache& cache = CacheOf({Element(kRun, 1), Element(0, 9), Element(kRun, 3)}, 1);
    // Two texts meet three rows. Row 0 sends "1.25" to run 1, row 1 has no reference and uses up
    // no text, and row 2 sends "blue" to run 3. A start beyond the rows gives InvalidOperation
    // here, where SetValue answers InvalidIndex.
    EXPECT_EQ(cache.SetStrings(0, {ZStringDataValue(QStringLiteral("1.25")), ZStringDataValue(QStringLiteral("blue"))}),
              ZDataResultCode::NoError);
    ZStringDataValue text;
    cache.GetStringValue(0, text);
    EXPECT_EQ(text.GetText(), QStringLiteral("1.25"));
    cache.GetStringValue(2, text);
    EXPECT_EQ(text.GetText(), QStringLiteral("blue")) << "the plain row passed its text on";
    EXPECT_EQ(cache.SetStrings(5, {ZStringDataValue(QStringLiteral("x"))}), ZDataResultCode::InvalidOperation);
}

TEST_F(ParameterReferenceCacheTest, RangeRemovalCutsToTheStoredElements)
{
    ZParameterReferenceCache& cache =
        CacheOf({Element(kRun, 1), Element(kRun, 2), Element(kRun, 3), Element(kRun, 1), Element(kRun, 2)});
    // Five elements are stored, so a removal from index 2 takes the last three and the excess in
    // 100 is ignored. Afterwards only indexes 0 and 1 exist, which is why a start of 2 is refused
    // below.
    EXPECT_EQ(cache.RemoveRange(2, 100), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.RemoveRange(1, 0), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.RemoveRange(2, 3), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.AppendString(ZStringDataValue(QStringLiteral("1"))), ZDataResultCode::InvalidOperation);
    // Set to true first, so that the check below proves the search clears it even when it refuses
    // to look.
    bool found = true;
    EXPECT_EQ(cache.BinarySearch(ZDataValue(1.0), found), IDataStorage::NoIndex);
    EXPECT_FALSE(found);
}

TEST_F(ParameterReferenceCacheTest, RunCacheOffersNoTrialFormsAndNoWrites)
{
    ZRunReferenceCache cache(kMeasurement);
    ASSERT_EQ(cache.AppendValue(Element(kRun, 1)), ZDataResultCode::NoError);
    ASSERT_EQ(cache.AppendValue(Element(kTrial, 1)), ZDataResultCode::NoError);
    ZDataValue read;
    // The run form is supported but finds no source, hence UndefinedResult; the trial form and
    // both writes get TextReadNotSupported whatever the element holds.
    EXPECT_EQ(cache.GetValue(0, read), ZDataResultCode::UndefinedResult) << "no repository knows the measurement";
    EXPECT_EQ(cache.GetValue(1, read), ZDataResultCode::TextReadNotSupported);
    EXPECT_EQ(cache.SetValue(0, ZDataValue(1.0)), ZDataResultCode::TextReadNotSupported);
    EXPECT_EQ(cache.SetString(1, ZStringDataValue(QStringLiteral("1"))), ZDataResultCode::TextReadNotSupported);
    EXPECT_TRUE(cache.IsRunDataReference());
    EXPECT_EQ(cache.GetStorageType(), 8);
}

// Both kinds are saved as storage type 8; each must come back as itself.
TEST_F(ParameterReferenceCacheTest, SegmentsReloadEachKindOfTypeEightCacheAsItsOwnClass)
{
    auto parameterCache = std::make_unique<ZParameterReferenceCache>(kMass, 1015, 1);
    parameterCache->AppendValue(Element(kRun, 1));
    auto runCache = std::make_unique<ZRunReferenceCache>(kMeasurement);
    runCache->AppendValue(Element(kRun, 3));
    // The segment takes ownership of the cache, so elements have to be appended before the move.
    ZDataSegment parameters(std::move(parameterCache), std::make_unique<ZDataCache>(0), nullptr);
    ZDataSegment runs(std::move(runCache), std::make_unique<ZDataCache>(0), nullptr);

    QDomDocument workbook;
    QDomElement root = workbook.createElement(QStringLiteral("Workbook"));
    workbook.appendChild(root);
    QDomElement first = workbook.createElement(QStringLiteral("DataSegment"));
    QDomElement second = workbook.createElement(QStringLiteral("DataSegment"));
    root.appendChild(first);
    root.appendChild(second);
    parameters.SaveToXml(first);
    runs.SaveToXml(second);
    // Parsing the document's text again means the loaded segments see only what survives as
    // written XML, not the elements in memory.
    QDomDocument reread;
    ASSERT_TRUE(reread.setContent(workbook.toString()));
    const QDomElement firstRead = reread.documentElement().firstChildElement();
    const QDomElement secondRead = firstRead.nextSiblingElement();
    EXPECT_FALSE(firstRead.firstChildElement().hasAttribute(QStringLiteral("RunDataReference")))
        << "parameter caches are saved as before";

    // The segments start without any storage, so the caches found after loading were created by
    // LoadFromXml from the saved elements.
    ZDataSegment parametersLoaded(nullptr, nullptr, nullptr);
    ZDataSegment runsLoaded(nullptr, nullptr, nullptr);
    ASSERT_TRUE(parametersLoaded.LoadFromXml(firstRead));
    ASSERT_TRUE(runsLoaded.LoadFromXml(secondRead));
    const auto* parameterBack = dynamic_cast<const ZParameterReferenceCache*>(parametersLoaded.GetDependentStorage());
    const auto* runBack = dynamic_cast<const ZRunReferenceCache*>(runsLoaded.GetDependentStorage());
    ASSERT_NE(parameterBack, nullptr);
    ASSERT_NE(runBack, nullptr);
    EXPECT_EQ(parameterBack->GetReferencedID(), kMass);
    EXPECT_EQ(parameterBack->GetSourceType(), 1015);
    EXPECT_EQ(parameterBack->GetCacheType(), 1);
    EXPECT_EQ(runBack->GetReferencedID(), kMeasurement);
    EXPECT_EQ(runBack->GetCount(), 1u);
    ZDataValue read;
    // Resolves through the fixture's store: the reloaded element must still be 1 with its run mark
    // to give run 1's 4.5.
    EXPECT_EQ(parameterBack->GetValue(0, read), ZDataResultCode::NoError);
    EXPECT_EQ(read.GetStoredValue(), 4.5);
}

}  // namespace
