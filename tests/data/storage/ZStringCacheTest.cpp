/*
 * Checks the text cache, whose file holds records of varying length: an 8-byte head with
 * attributes and a byte count, then the UTF-16 characters. The tests change a cache through its
 * methods and compare both the values read back and the bytes of its file with records built by
 * hand. Others reopen saved files, load damaged ones, refuse growth through failing system calls,
 * or read the texts as numbers. The fixture keeps the files in a staging folder and finds each one
 * by the name in the cache's saved element.
 */
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/storage/CacheTestSupport.h"
#include "data/storage/FailingFileMappingCalls.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/ZStringCache.h"
#include "data/values/ZDataValue.h"
#include "support/LogCapture.h"
#include "support/TestLocale.h"

namespace ZStringCacheTests {

namespace {

using TestSupport::FailingFileMappingCalls;
using TestSupport::LogCapture;
using TestSupport::Saved;
using TestSupport::StagingFolder;

// The searches answer this index when they find nothing.
constexpr unsigned kNone = IDataStorage::NoIndex;

// The argument is read as UTF-8, so the four bytes of two accented letters become two characters,
// or four bytes in the file.
ZStringDataValue Text(const char* text)
{
    return ZStringDataValue(QString::fromUtf8(text));
}

// A text record as the file holds it, with a byte count of our choosing.
QByteArray TextRecord(quint32 attributes, const QString& text, qint32 byteCount)
{
    // The head is the attributes and then the byte count, both little-endian. The count is a
    // parameter of its own so that a test can write one that does not match the text.
    QByteArray bytes(8, '\0');
    qToLittleEndian(attributes, bytes.data());
    qToLittleEndian(byteCount, bytes.data() + 4);
    for (const QChar c : text) {
        // The low byte goes first, whatever the byte order of the machine running the test.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Builds the record of a plain text: attributes 2, and two bytes for each UTF-16 character. "ab"
// gives 8 + 4 = 12 bytes.
QByteArray TextRecord(const QString& text)
{
    return TextRecord(2, text, 2 * text.size());
}

class StringCacheTest : public testing::Test {
protected:
    static QStringList Texts(const ZStringCache& cache)
    {
        QStringList texts;
        for (unsigned i = 0; i < cache.GetCount(); ++i) {
            ZStringDataValue value;
            cache.GetStringValue(i, value);
            // An empty value gets a visible mark, so that padding and gaps show up in the compared
            // lists.
            texts.append(value.IsPresent() ? value.GetText() : QStringLiteral("<empty>"));
        }
        return texts;
    }

    QString PathOf(const ZStringCache& cache) const
    {
        return m_staging.PathOf(Saved(cache).element.attribute("FileName"));
    }

    // Loads a cache from a file of these bytes that claims count records.
    void Load(ZStringCache& cache, const QByteArray& bytes, unsigned count)
    {
        const QString name = QStringLiteral("texts.tmp");
        ASSERT_TRUE(StagingFolder::Write(m_staging.DataPathOf(name), bytes));
        // The result of the load is not checked here; the callers judge it by the texts, the count
        // and the log.
        cache.LoadFromXml(TestSupport::ElementWith({{"FileName", "data/" + name},
                                                    {"DataCacheDataSize", QString::number(count)}})
                              .element);
        cache.SetDeleteFileOnClose(true);
    }

    // The folder outlives the caches of a test body, so they can still delete their files as they
    // go.
    StagingFolder m_staging;
};

TEST_F(StringCacheTest, FileHoldsVariableLengthRecords)
{
    ZStringCache cache(0);
    ASSERT_EQ(cache.AppendString(Text("ab")), ZDataResultCode::NoError);
    ASSERT_EQ(cache.AppendString(ZStringDataValue()), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 2u) << "appending does not trim";
    // "ab" takes 12 bytes, and the empty value behind it is a bare head of 8 zero bytes, 20 in
    // all. The file is longer than its records, so only the front is compared.
    EXPECT_EQ(StagingFolder::Bytes(PathOf(cache)).left(20), QByteArray::fromHex("02000000"
                                                                                "04000000"
                                                                                "61006200"
                                                                                "00000000"
                                                                                "00000000"));
    const TestSupport::StorageElement saved = Saved(cache);
    EXPECT_EQ(saved.element.attribute("DataCacheDataSize"), "2");
    EXPECT_TRUE(saved.element.hasAttribute("CacheEpsilon"));
    // Texts have no data offset, so a save leaves that attribute out, while the epsilon is still
    // written.
    EXPECT_FALSE(saved.element.hasAttribute("DataOffsetValue"));
}

// The values go from one, two, three to two, three after the removal. The second one is then
// replaced, zero goes in at the front, and the last of the three is excluded.
TEST_F(StringCacheTest, EveryChangeRewritesTheFile)
{
    ZStringCache cache(0);
    ASSERT_EQ(cache.AppendStrings({Text("one"), Text("two"), Text("three")}), ZDataResultCode::NoError);
    ASSERT_EQ(cache.RemoveValue(0), ZDataResultCode::NoError);
    ASSERT_EQ(cache.SetString(1, Text("\xC3\xA9t\xC3\xA9")), ZDataResultCode::NoError);
    ASSERT_EQ(cache.InsertString(0, Text("zero")), ZDataResultCode::NoError);
    QVector<ZExclusionRecord> changes;
    ASSERT_EQ(cache.ExcludeRange(2, 1, changes), ZDataResultCode::NoError);
    // The accented text has three characters and so a byte count of 6, and the exclusion shows as
    // one more bit in its attributes.
    const QByteArray expected = TextRecord("zero") + TextRecord("two")
                                + TextRecord(2 | ZDataValue::Excluded, QString::fromUtf8("\xC3\xA9t\xC3\xA9"), 6);
    EXPECT_EQ(StagingFolder::Bytes(PathOf(cache)).left(expected.size()), expected);
    EXPECT_EQ(Texts(cache), (QStringList{"zero", "two", QString::fromUtf8("\xC3\xA9t\xC3\xA9")}));
}

// Changes write only from the first value they touch; after each one the file
// must hold what rewriting every value gives, and a reopened storage must read
// every value back.
TEST_F(StringCacheTest, EachChangeLeavesTheFileAsAWholeRewriteWould)
{
    struct Step {
        const char* name;
        std::function<ZDataResultCode(ZStringCache&)> change;
    };
    // The order matters, since each step works on what the one before left. The insert at 7 into
    // five values pads two empty ones, and the later steps then overwrite, cut and extend. The run
    // ends with six values: 2, 4.5, an empty one, six, 7 and last.
    const std::vector<Step> steps = {
        {"append", [](ZStringCache& c) { return c.AppendStrings({Text("one"), Text("two"), Text("three")}); }},
        {"append a number", [](ZStringCache& c) { return c.AppendValue(ZDataValue(4.5)); }},
        {"insert in the middle", [](ZStringCache& c) { return c.InsertString(1, Text("one and a half")); }},
        {"insert past the end", [](ZStringCache& c) { return c.InsertString(7, Text("seven")); }},
        {"set a longer text", [](ZStringCache& c) { return c.SetString(0, Text("the first one")); }},
        {"set a shorter text", [](ZStringCache& c) { return c.SetString(2, Text("2")); }},
        {"overwrite and extend", [](ZStringCache& c) { return c.SetStrings(6, {Text("six"), Text("7"), Text("8")}); }},
        {"remove", [](ZStringCache& c) { return c.RemoveValue(3); }},
        {"exclude",
         [](ZStringCache& c) {
             QVector<ZExclusionRecord> changes;
             return c.ExcludeRange(1, 2, changes);
         }},
        {"empty the last, trimming", [](ZStringCache& c) { return c.SetString(c.GetCount() - 1, ZStringDataValue()); }},
        {"remove a range", [](ZStringCache& c) { return c.RemoveRange(0, 1); }},
        {"append after the cuts", [](ZStringCache& c) { return c.AppendString(Text("last")); }},
    };
    // The file must stay after the block, because the reopened cache reads it.
    SetRemoveStorageFilesOnClose(false);
    TestSupport::StorageElement saved;
    QStringList texts;
    {
        ZStringCache cache(0);
        for (const Step& step : steps) {
            ASSERT_EQ(step.change(cache), ZDataResultCode::NoError) << step.name;
            // This is what a full rewrite would give: the raw record of each value, one behind the
            // other.
            QByteArray whole;
            for (unsigned i = 0; i < cache.GetCount(); ++i) {
                ZStringDataValue value;
                cache.GetStringValue(i, value);
                QByteArray record(value.GetRawSize(), '\0');
                value.ToRaw(record.data());
                whole += record;
            }
            EXPECT_EQ(StagingFolder::Bytes(PathOf(cache)).left(whole.size()), whole) << step.name;
            // The bytes are compared before and after the sync, so a change that reached the file
            // only through SyncToFile would fail the first comparison.
            ASSERT_TRUE(cache.SyncToFile());
            EXPECT_EQ(StagingFolder::Bytes(PathOf(cache)).left(whole.size()), whole) << step.name;
        }
        texts = Texts(cache);
        saved = Saved(cache);
    }
    ASSERT_EQ(texts.size(), 6);
    ZStringCache reopened;
    ASSERT_TRUE(reopened.LoadFromXml(saved.element));
    EXPECT_EQ(Texts(reopened), texts);
    // The first value is now the "2" that was excluded at index 2. Removing the two values before
    // it moved it to the front, and its exclusion has to survive both the move and the reopening.
    EXPECT_TRUE(reopened.HasExcludedInRange(0, 0));
    reopened.SetDeleteFileOnClose(true);
}

TEST_F(StringCacheTest, TrailingEmptyValuesGoUnlessKept)
{
    // With 0, emptying the last value drops it from the count. With 1, the same change leaves an
    // empty value in place.
    for (const int keep : {0, 1}) {
        ZStringCache cache(keep);
        ASSERT_EQ(cache.AppendStrings({Text("a"), Text("b"), Text("c")}), ZDataResultCode::NoError);
        ASSERT_EQ(cache.SetString(2, ZStringDataValue()), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetCount(), keep ? 3u : 2u);
        // Two of the values are overwritten with x and an empty one. Without the flag the cache
        // then trims down to x alone; with it all three stay.
        ASSERT_EQ(cache.SetStrings(0, {Text("x"), ZStringDataValue()}), ZDataResultCode::NoError);
        EXPECT_EQ(Texts(cache), keep ? (QStringList{"x", "<empty>", "<empty>"}) : (QStringList{"x"}));
        EXPECT_EQ(Saved(cache).element.attribute("DataCacheDataSize"), QString::number(cache.GetCount()));
    }
}

TEST_F(StringCacheTest, InsertsAndSetsPadWithEmptyValues)
{
    ZStringCache cache(1);  // kept, so that a stray padding would show
    // An insert beyond the end fills the gap first: at index 3 of an empty cache it adds three
    // empty values and then the text.
    ASSERT_EQ(cache.InsertString(3, Text("t")), ZDataResultCode::NoError);
    EXPECT_EQ(Texts(cache), (QStringList{"<empty>", "<empty>", "<empty>", "t"}));
    ASSERT_EQ(cache.InsertStrings(1, {Text("p"), Text("q")}), ZDataResultCode::NoError);
    EXPECT_EQ(Texts(cache), (QStringList{"<empty>", "p", "q", "<empty>", "<empty>", "t"}));
    // Six values are there, so index 6 is padded before u and v go to 7 and 8.
    ASSERT_EQ(cache.SetStrings(7, {Text("u"), Text("v")}), ZDataResultCode::NoError);
    EXPECT_EQ(Texts(cache), (QStringList{"<empty>", "p", "q", "<empty>", "<empty>", "t", "<empty>", "u", "v"}));
    // This range straddles the end: w replaces v at index 8, and x is added as index 9.
    ASSERT_EQ(cache.SetStrings(8, {Text("w"), Text("x")}), ZDataResultCode::NoError);
    EXPECT_EQ(Texts(cache).mid(7), (QStringList{"u", "w", "x"}));
    EXPECT_EQ(cache.InsertStrings(2, {}), ZDataResultCode::NoError);
    // An empty list changes nothing, not even by padding up to the index given.
    EXPECT_EQ(cache.SetStrings(20, {}), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 10u);
    // SetString does not extend the cache as SetStrings does, so an index equal to the count is
    // refused.
    EXPECT_EQ(cache.SetString(10, Text("y")), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.GetCommittedCount(), cache.GetCount());
}

TEST_F(StringCacheTest, FindStringIsExactAndCaseSensitive)
{
    ZStringCache cache(0);
    ASSERT_EQ(cache.AppendStrings({Text("ab"), Text("Ab"), Text("ab")}), ZDataResultCode::NoError);
    // Letter case has to match, and of the two equal texts at 0 and 2 the first is found.
    EXPECT_EQ(cache.FindString(Text("Ab")), 1u);
    EXPECT_EQ(cache.FindString(Text("ab")), 0u);
    EXPECT_EQ(cache.FindString(Text("AB")), kNone);
    ZStringDataValue excluded = Text("Ab");
    // The text searched for is marked excluded while the stored one is not, and it is found all
    // the same.
    excluded.SetAttributes(2 | ZDataValue::Excluded);
    EXPECT_EQ(cache.FindStringUnbounded(excluded), 1u) << "attributes are not compared";
    // Searches for a number find nothing in a text cache, whatever the texts look like.
    EXPECT_EQ(cache.FindValue(ZDataValue(1.0)), kNone);
    EXPECT_EQ(cache.FindNearestIndex(ZDataValue(1.0), true, false), kNone);
    // Starting from true shows that the search itself sets the flag to false.
    bool found = true;
    EXPECT_EQ(cache.BinarySearch(ZDataValue(1.0), found), kNone);
    EXPECT_FALSE(found);
}

TEST_F(StringCacheTest, NumbersGoInAndComeOutAsText)
{
    // Numbers are written and read with a decimal separator, so the test sets up its own locale
    // texts.
    TestSupport::TestLocale texts;
    ZStringCache cache(0);
    ASSERT_EQ(cache.AppendValue(ZDataValue(2.5)), ZDataResultCode::NoError);
    ASSERT_EQ(cache.AppendString(Text("abc")), ZDataResultCode::NoError);
    const double samples[] = {7.0, 8.0, 9.0};
    // The step of 2 takes 7 and 9 and skips 8, so the cache goes from two values to four. The
    // attributes given are put on the values added.
    ASSERT_EQ(cache.AppendDoubles(samples, samples + 3, 3, 2, ZDataValue::Excluded), ZDataResultCode::NoError);
    EXPECT_EQ(cache.GetCount(), 4u);
    ZDataValue value(99.0);
    ASSERT_EQ(cache.GetValue(0, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 2.5);
    // A text that is no number is not an error: the call succeeds and replaces the earlier 2.5
    // with a value that is not present.
    ASSERT_EQ(cache.GetValue(1, value), ZDataResultCode::NoError);
    EXPECT_FALSE(value.IsPresent());
    ASSERT_EQ(cache.GetValue(3, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 9.0);
    EXPECT_TRUE(value.GetAttributes() & ZDataValue::Excluded);
    value = ZDataValue(99.0);
    EXPECT_EQ(cache.GetValue(4, value), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(value.GetStoredValue(), 99.0) << "left as it was";
    // A step of 0 would never get past the first sample, and it is refused.
    EXPECT_EQ(cache.AppendDoubles(samples, samples + 3, 3, 0, 0), ZDataResultCode::InvalidOperation);
}

// The numbers the texts are read as, by the block read and by the one-value
// read; "-" for a text that is no number.
std::vector<std::string> NumbersOf(const ZStringCache& cache)
{
    std::vector<std::string> numbers;
    unsigned count = cache.GetCount();
    QVector<ZDataValue> block;
    // The block read gives the numbers of all texts at once, and the loop below holds each of them
    // against a read of that one value.
    EXPECT_EQ(cache.GetValues(0, count, block), ZDataResultCode::NoError);
    for (unsigned i = 0; i < count; ++i) {
        ZDataValue one;
        EXPECT_EQ(cache.GetValue(i, one), ZDataResultCode::NoError);
        // Presence and attributes are compared before the early exit for texts that are no number,
        // so the two reads must agree on those as well.
        EXPECT_EQ(one.IsPresent(), block[static_cast<int>(i)].IsPresent()) << i;
        EXPECT_EQ(one.GetAttributes(), block[static_cast<int>(i)].GetAttributes()) << i;
        if (!one.IsPresent()) {
            numbers.push_back("-");
            continue;
        }
        EXPECT_EQ(one.GetStoredValue(), block[static_cast<int>(i)].GetStoredValue()) << i;
        // An excluded value gets an x behind its number, so 2x stands for an excluded 2.
        numbers.push_back(QString::number(one.GetStoredValue()).toStdString() +
                          ((one.GetAttributes() & ZDataValue::Excluded) != 0 ? "x" : ""));
    }
    return numbers;
}

// The numbers are read between the changes, so any number kept from an earlier read and not
// renewed would show up as a wrong entry.
TEST_F(StringCacheTest, TheNumbersReadFollowEveryChangeOfTheTextsAndOfTheDecimalSeparator)
{
    TestSupport::TestLocale texts;
    ZStringCache cache(0);
    ASSERT_EQ(cache.AppendStrings({Text("1.5"), Text("2"), Text("abc"), Text("4")}), ZDataResultCode::NoError);
    EXPECT_EQ(NumbersOf(cache), (std::vector<std::string>{"1.5", "2", "-", "4"}));

    QVector<ZExclusionRecord> changes;
    // The cases run in order on the same cache, and each list is the state the next one starts
    // from. Setting a text turns abc into a number; removing the range 0 to 1 at the end leaves 3x
    // and 7.
    const struct {
        const char* what;
        std::function<ZDataResultCode()> change;
        std::vector<std::string> numbers;
    } cases[] = {
        {"set", [&] { return cache.SetString(2, Text("3")); }, {"1.5", "2", "3", "4"}},
        {"insert", [&] { return cache.InsertString(0, Text("0.5")); }, {"0.5", "1.5", "2", "3", "4"}},
        {"remove", [&] { return cache.RemoveValue(1); }, {"0.5", "2", "3", "4"}},
        {"exclude", [&] { return cache.ExcludeRange(1, 2, changes); }, {"0.5", "2x", "3x", "4"}},
        {"overwrite past the end", [&] { return cache.SetStrings(3, {Text("7"), Text("8")}); },
         {"0.5", "2x", "3x", "7", "8"}},
        {"empty the last", [&] { return cache.SetString(4, ZStringDataValue()); }, {"0.5", "2x", "3x", "7"}},
        {"remove a range", [&] { return cache.RemoveRange(0, 1); }, {"3x", "7"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.change(), ZDataResultCode::NoError) << c.what;
        EXPECT_EQ(NumbersOf(cache), c.numbers) << c.what;
    }

    // A decimal comma from now on: the texts kept are read with it.
    ASSERT_EQ(cache.AppendString(Text("2,5")), ZDataResultCode::NoError);
    // With a decimal point, "2,5" is no number. Changing the separator makes it 2.5 although no
    // text has changed, so numbers read earlier must not be reused.
    EXPECT_EQ(NumbersOf(cache), (std::vector<std::string>{"3x", "7", "-"}));
    TestSupport::TestLocale::SetDecimalSeparator(QStringLiteral(","));
    EXPECT_EQ(NumbersOf(cache), (std::vector<std::string>{"3x", "7", "2.5"}));
    std::unique_ptr<IDataStorage> clone = cache.Clone();
    ASSERT_NE(clone, nullptr);
    // The clone has to read its texts with the comma too. The cast to a reference throws if the
    // clone is of another type.
    EXPECT_EQ(NumbersOf(dynamic_cast<ZStringCache&>(*clone)), (std::vector<std::string>{"3x", "7", "2.5"}));
    ASSERT_EQ(cache.AppendString(Text("1,25")), ZDataResultCode::NoError);
    EXPECT_EQ(NumbersOf(cache), (std::vector<std::string>{"3x", "7", "2.5", "1.25"}));
}

TEST_F(StringCacheTest, RemovalsAndExclusion)
{
    ZStringCache cache(0);
    ASSERT_EQ(cache.AppendStrings({Text("a"), Text("b"), Text("c"), Text("d")}), ZDataResultCode::NoError);
    // Removing a single value past the end succeeds and does nothing, unlike a range: RemoveRange
    // takes a first and a last index and refuses one that is reversed or starts past the end.
    EXPECT_EQ(cache.RemoveValue(10), ZDataResultCode::NoError);
    EXPECT_EQ(cache.RemoveRange(2, 1), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(cache.RemoveRange(4, 5), ZDataResultCode::InvalidIndex);
    QVector<ZExclusionRecord> changes;
    ASSERT_EQ(cache.ExcludeRange(1, 1, changes), ZDataResultCode::NoError);
    // The count of 10 is cut to the four values there. The second value is already excluded, so
    // only the runs around it are recorded, 0 to 0 and 2 to 3, and they are added behind the
    // record of the first call.
    ASSERT_EQ(cache.ExcludeRange(0, 10, changes), ZDataResultCode::NoError);
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[1].firstIndex, 0);
    EXPECT_EQ(changes[1].lastIndex, 0);
    EXPECT_EQ(changes[2].firstIndex, 2);
    EXPECT_EQ(changes[2].lastIndex, 3);
    // Past the end, excluding succeeds without a change while including is refused. Neither adds a
    // record.
    EXPECT_EQ(cache.ExcludeRange(9, 1, changes), ZDataResultCode::NoError);
    EXPECT_EQ(cache.IncludeRange(9, 1, changes), ZDataResultCode::InvalidIndex);
    EXPECT_EQ(changes.size(), 3);
    EXPECT_TRUE(cache.HasExcludedValues());
    EXPECT_FALSE(cache.HasIncludedInRange(0, 3));
    // Records are appended to the list, so it is emptied to count those of the next call alone.
    changes.clear();
    ASSERT_EQ(cache.IncludeRange(2, 1, changes), ZDataResultCode::NoError);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].action, ZExclusionRecord::Included);
    EXPECT_TRUE(cache.HasIncludedInRange(0, 3));
    // A last index past the end is cut to the last value, so b, c and d go.
    ASSERT_EQ(cache.RemoveRange(1, 100), ZDataResultCode::NoError);
    EXPECT_EQ(Texts(cache), QStringList{"a"});
    ZStringCache empty(0);
    EXPECT_FALSE(empty.HasExcludedValues());
}

TEST_F(StringCacheTest, XmlRoundTripReadsTheTextsBack)
{
    SetRemoveStorageFilesOnClose(false);
    TestSupport::StorageElement saved;
    {
        ZStringCache cache(0);
        // The empty value stands between two texts and so is not trimmed. It must come back in its
        // place, or the third text would move.
        ASSERT_EQ(cache.AppendStrings({Text("first"), ZStringDataValue(), Text("third")}), ZDataResultCode::NoError);
        QVector<ZExclusionRecord> changes;
        ASSERT_EQ(cache.ExcludeRange(2, 1, changes), ZDataResultCode::NoError);
        saved = Saved(cache);
    }
    ZStringCache loaded;
    ASSERT_TRUE(loaded.LoadFromXml(saved.element));
    EXPECT_EQ(Texts(loaded), (QStringList{"first", "<empty>", "third"}));
    EXPECT_TRUE(loaded.HasExcludedInRange(2, 2));
    EXPECT_EQ(Saved(loaded).element.attribute("FileName"), saved.element.attribute("FileName"));
    loaded.SetDeleteFileOnClose(true);
}

// Records have no fixed length, so one with a bad byte count gives no way to find the next.
// Loading keeps those before it and stops there.
TEST_F(StringCacheTest, LoadingStopsAtTheFirstDamagedRecord)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        unsigned savedCount;
        QStringList texts;
    };
    const QByteArray good = TextRecord("ab") + TextRecord("cd");
    // In the short cases the second head ends at byte 20 of 24, so 4 bytes are left: a count of 6
    // is too long, and 3 would split a character. 0x7FFFFFF0 added to 20 would overflow 32 bits.
    // In the last case 27 bytes have room for three 8-byte heads, so only reading the records
    // shows that the third is incomplete.
    const QList<Case> cases{
        {"whole", good, 2, {"ab", "cd"}},
        {"negative length", TextRecord("ab") + TextRecord(2, "cd", -4), 2, {"ab"}},
        {"odd length", TextRecord("ab") + TextRecord(2, "cd", 3), 2, {"ab"}},
        {"length past the file", TextRecord("ab") + TextRecord(2, "cd", 0x7FFFFFF0), 2, {"ab"}},
        {"length just past the file", TextRecord("ab") + TextRecord(2, "cd", 6), 2, {"ab"}},
        {"count past the records", good + QByteArray(3, '\x7F'), 3, {"ab", "cd"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ZStringCache cache;
        Load(cache, c.bytes, c.savedCount);
        EXPECT_EQ(Texts(cache), c.texts) << c.what;
        EXPECT_EQ(cache.GetCount(), static_cast<unsigned>(c.texts.size())) << c.what;
        // The message must appear just when fewer texts were kept than the file claimed, so the
        // whole file loads without it.
        EXPECT_EQ(log.Contains("ZStringCache::LoadFromXml: text record"), c.texts.size() < int(c.savedCount))
            << c.what;
        // What was kept can be worked with and saved.
        ASSERT_EQ(cache.AppendString(Text("new")), ZDataResultCode::NoError) << c.what;
        // The new text must start right behind the last good record, over whatever damaged bytes
        // were there.
        QByteArray expected;
        for (const QString& text : c.texts)
            expected += TextRecord(text);
        expected += TextRecord("new");
        EXPECT_EQ(StagingFolder::Bytes(PathOf(cache)).left(expected.size()), expected) << c.what;
    }
}

TEST_F(StringCacheTest, AShortFileCutsTheCountByEightBytesARecord)
{
    LogCapture log;
    ZStringCache cache;
    // The smallest record is a bare head, so 16 bytes can hold at most two of the five claimed.
    // The zero bytes read as two empty values.
    Load(cache, QByteArray(16, '\0'), 5);
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_TRUE(log.Contains(
        "Error reading data file in ZStorageCacheBase::Open: mDataSize is 5 (40 bytes), file size is 16"));
}

TEST_F(StringCacheTest, AFileThatCannotGrowRefusesTheChange)
{
    FailingFileMappingCalls calls;
    ZStringCache cache(0);
    cache.SetFileMappingCalls(calls);
    ASSERT_TRUE(cache.Reserve(0));  // 8000 bytes
    const QString longText(1000, QChar('x'));
    // Each text takes 8 + 2000 = 2008 bytes, so three use 6024 of the 8000. A fourth would need
    // 8032.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(cache.AppendString(ZStringDataValue(longText)), ZDataResultCode::NoError);
    const QByteArray before = StagingFolder::Bytes(PathOf(cache));
    calls.FailAbove(8000);

    EXPECT_EQ(cache.AppendString(ZStringDataValue(longText)), ZDataResultCode::FileSystemError);
    EXPECT_EQ(cache.InsertString(0, ZStringDataValue(longText)), ZDataResultCode::FileSystemError);
    // Overwriting the third text and adding one also comes to 8032 bytes. Doubling the first text
    // needs 4008 + 2 * 2008 = 8024, so a change that adds no value can be refused too.
    EXPECT_EQ(cache.SetStrings(2, {ZStringDataValue(longText), ZStringDataValue(longText)}),
              ZDataResultCode::FileSystemError);
    EXPECT_EQ(cache.SetString(0, ZStringDataValue(longText + longText)), ZDataResultCode::FileSystemError);
    EXPECT_EQ(cache.GetCount(), 3u);
    // A refused change must leave no partial write behind, so the whole file is compared.
    EXPECT_EQ(StagingFolder::Bytes(PathOf(cache)), before);
    EXPECT_EQ(Saved(cache).element.attribute("DataCacheDataSize"), "3");

    // Changes that need no more room still go through.
    ASSERT_EQ(cache.SetString(0, Text("short")), ZDataResultCode::NoError);
    ASSERT_EQ(cache.AppendString(Text("fits")), ZDataResultCode::NoError);
    EXPECT_EQ(Texts(cache).first(), "short");
    EXPECT_EQ(Texts(cache).last(), "fits");
    EXPECT_EQ(StagingFolder::Bytes(PathOf(cache)).left(18), TextRecord("short"));
}

TEST_F(StringCacheTest, CloneCopiesTheTextsIntoAFileOfItsOwn)
{
    ZStringCache cache(1);
    ASSERT_EQ(cache.AppendStrings({Text("a"), ZStringDataValue()}), ZDataResultCode::NoError);
    std::unique_ptr<IDataStorage> clone = cache.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetStorageType(), IDataStorage::StringCacheType);
    EXPECT_EQ(clone->GetCount(), 2u);
    auto& copy = static_cast<ZStringCache&>(*clone);
    // The flag has to be copied along with the texts, because the copy ends in an empty value that
    // trimming would drop.
    EXPECT_EQ(copy.GetKeepTrailingEmptyFlag(), 1);
    EXPECT_EQ(Texts(copy), (QStringList{"a", "<empty>"}));
    EXPECT_NE(PathOf(copy), PathOf(cache));
    // The record of "a" takes 10 bytes and the empty one 8, so 18 bytes cover both. The files
    // differ in name but not in these bytes.
    EXPECT_EQ(StagingFolder::Bytes(PathOf(copy)).left(18), StagingFolder::Bytes(PathOf(cache)).left(18));
}

TEST_F(StringCacheTest, AnswersWhatItIs)
{
    ZStringCache cache(0);
    EXPECT_EQ(cache.GetStorageType(), 7);
    EXPECT_TRUE(cache.IsTextStorage());
    EXPECT_FALSE(cache.IsImplicit());
    EXPECT_FALSE(cache.HasFixedInterval());
    EXPECT_FALSE(cache.IsAscending());
    EXPECT_FALSE(cache.SupportsDataOffset());
    EXPECT_FALSE(cache.HasFixedElementSize());
    // Records vary in length, so an index cannot be turned into a byte position or back. These
    // calls answer with fixed values, 0 or -1, whatever the argument.
    EXPECT_EQ(cache.ElementToByteOffset(5), 0u);
    EXPECT_EQ(cache.ByteOffsetToElementCount(80), -1);
    EXPECT_EQ(cache.BytesToCapacity(80), -1);
    // Growing by a number of elements is refused for the same reason: the count does not say how
    // many bytes are needed.
    EXPECT_FALSE(cache.GrowFor(10));
    EXPECT_EQ(cache.ExtendToValue(ZDataValue(1.0), false), ZDataResultCode::InvalidOperation);
    EXPECT_EQ(cache.Reserved(), ZDataResultCode::InvalidOperation);
    // Text caches have no pending range, so both calls must leave the indexes passed in as they
    // were.
    unsigned first = 5;
    unsigned last = 6;
    cache.CommitPending(first, last);
    cache.RemovePending(first, last);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(last, 6u);
    // Setting an offset is ignored, in line with SupportsDataOffset answering false.
    cache.SetDataOffset(3.0);
    EXPECT_EQ(cache.GetDataOffset(), 0.0);
    EXPECT_EQ(cache.CreateEmpty()->GetStorageType(), 7);
}

}  // namespace

}  // namespace ZStringCacheTests
