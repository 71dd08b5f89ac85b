// The file-backed base, driven through the numeric cache: naming, growth and
// its failures, loading and saving, and closing.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <cfloat>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "core/files/ApplicationFolders.h"
#include "data/storage/CacheTestSupport.h"
#include "data/storage/FailingFileMappingCalls.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZReferenceCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "support/LogCapture.h"

namespace ZStorageCacheBaseTests {

namespace {

using TestSupport::FailingFileMappingCalls;
using TestSupport::LogCapture;
using TestSupport::NumberRecord;
using TestSupport::Saved;
using TestSupport::StagingFolder;

// Reads the name out of a save, so it is the relative form a saved element carries, such as
// data/Z_..., and it is empty when the storage has no file.
QString FileNameOf(const ZStorageCacheBase& storage)
{
    return Saved(storage).element.attribute(QStringLiteral("FileName"));
}

// Consecutive whole numbers make a misplaced value easy to spot: Numbers(7, 3) gives 7, 8 and 9.
QVector<ZDataValue> Numbers(int first, int count)
{
    QVector<ZDataValue> values;
    for (int i = 0; i < count; ++i)
        values.append(ZDataValue(static_cast<double>(first + i)));
    return values;
}

class StorageCacheBaseTest : public testing::Test {
protected:
    QString PathOf(const ZStorageCacheBase& storage) const { return m_staging.PathOf(FileNameOf(storage)); }

    // A cache of 1000 values that fill its 12,000-byte mapping exactly.
    void FillReserved(ZDataCache& cache)
    {
        // Asking for 0 elements still reserves the minimum of 1000, which at 12 bytes each is
        // 12,000 bytes.
        ASSERT_TRUE(cache.Reserve(0));
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(cache.AppendValue(ZDataValue(1.0 * i)), ZDataResultCode::NoError);
        // With the mapping full, the caller's next append has to grow the file. A failed ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_EQ(QFileInfo(PathOf(cache)).size(), 12000);
    }

    // As a fixture member the folder outlives the caches declared in a test body, so they can
    // still reach their files when they close.
    StagingFolder m_staging;
};

// Clamping is read from the first size asked of the system, so the largest case needs no real file
// of that size.
TEST_F(StorageCacheBaseTest, ReserveClampsTheElementCount)
{
    struct Case {
        unsigned asked;
        qint64 firstBytes;
    };
    // The minimum is 1000 elements, so 0 asks for 12,000 bytes, while 1001 is taken as it stands:
    // 1001 * 12 = 12,012. The maximum is 50,000,000 elements, so 60,000,000 asks for 600,000,000
    // bytes.
    for (const Case& c : {Case{0, 12000}, Case{1000, 12000}, Case{1001, 12012}, Case{60000000, 600000000}}) {
        FailingFileMappingCalls calls;
        calls.FailAbove(12012);  // no test writes 600 MB to disk
        ZDataCache cache(0);
        cache.SetFileMappingCalls(calls);
        // The result is not checked, because the largest request is above the limit set on the
        // calls. Only the size first asked for matters here.
        cache.Reserve(c.asked);
        ASSERT_FALSE(calls.AllocatedSizes().isEmpty()) << c.asked;
        EXPECT_EQ(calls.AllocatedSizes().first(), c.firstBytes) << c.asked;
    }
}

TEST_F(StorageCacheBaseTest, ReservedRoomTakesItsElementsWithoutGrowing)
{
    FailingFileMappingCalls calls;
    ZDataCache cache(0);
    cache.SetFileMappingCalls(calls);
    ASSERT_TRUE(cache.Reserve(0));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(cache.AppendValue(ZDataValue(1.0 * i)), ZDataResultCode::NoError);
    // The thousand values fit exactly, so the one allocation is still that of Reserve. The 1001st
    // value is the first to need another.
    EXPECT_EQ(calls.AllocatedSizes(), QList<qint64>{12000});
    ASSERT_EQ(cache.AppendValue(ZDataValue(1000.0)), ZDataResultCode::NoError);
    EXPECT_EQ(calls.AllocatedSizes().size(), 2);
}

// A request of zero, one equal to the mapping and one below it each answer true with a warning,
// and the file keeps its length. Growth never shrinks a file here, even when asked for 500 bytes.
TEST_F(StorageCacheBaseTest, RequestsNotAboveTheMappingChangeNothing)
{
    ZDataCache cache(0);
    ASSERT_TRUE(cache.Reserve(0));
    // The capture starts after Reserve, so the list compared below holds the messages of the three
    // requests alone.
    LogCapture log;
    EXPECT_TRUE(cache.IncreaseStorageBytes(0, 0));
    EXPECT_TRUE(cache.IncreaseStorageBytes(12000, 12000));
    EXPECT_TRUE(cache.IncreaseStorageBytes(500, 100));
    EXPECT_EQ(log.Messages(),
              (QStringList{"ZDataCache WARNING in increase storage bytes: requested new size was ZERO.",
                           "ZDataCache WARNING in increase storage bytes: requested new size is less than or equal "
                           "to existing size: new=12000, existing=12000",
                           "ZDataCache WARNING in increase storage bytes: requested new size is less than or equal "
                           "to existing size: new=500, existing=12000"}));
    EXPECT_EQ(QFileInfo(PathOf(cache)).size(), 12000);
}

TEST_F(StorageCacheBaseTest, GrowthDoublesAndKeepsEveryValueByteForByte)
{
    FailingFileMappingCalls calls;
    ZDataCache cache(0);
    cache.SetFileMappingCalls(calls);
    ASSERT_TRUE(cache.Reserve(0));
    QByteArray expected;
    for (int block = 0; block < 40; ++block) {
        QVector<ZDataValue> values;
        for (int i = 0; i < 500; ++i) {
            const double number = block * 500 + i + 0.25;
            // Each seventh value also carries Pending, so the comparison covers attributes as well
            // as numbers.
            const quint32 attributes = (i % 7 == 0) ? ZDataValue::Pending : 0;
            values.append(ZDataValue(attributes, number));
            // The stored record has KindReal set although the value was built from the bare
            // attributes, so the expected bytes must add it.
            expected += NumberRecord(attributes | ZDataValue::KindReal, number);
        }
        ASSERT_EQ(cache.AppendValues(values), ZDataResultCode::NoError);
    }
    ASSERT_EQ(cache.GetCount(), 20000u);
    // Each growth asks for twice the elements it needs, so the file passes
    // 1000, 2002, 4006, ... elements.
    const QList<qint64>& sizes = calls.AllocatedSizes();
    ASSERT_GE(sizes.size(), 4);
    // Each size must be at least about double the one before, with 100 bytes of slack: after
    // 12,000 the next has to be above 23,900. Growth by a fixed amount would fail here as the
    // sizes rise.
    for (int i = 1; i < sizes.size(); ++i)
        EXPECT_GT(sizes[i], 2 * sizes[i - 1] - 100) << i;
    // The 20,000 records take 240,000 bytes. Growth may have left spare room behind them, so only
    // that front part is compared.
    EXPECT_EQ(StagingFolder::Bytes(PathOf(cache)).left(expected.size()), expected);
    ZDataValue value;
    // Value 12345 was written in block 24 at position 345: 24 * 500 + 345 + 0.25 = 12345.25.
    ASSERT_EQ(cache.GetValue(12345, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 12345.25);
}

// The first argument is the wanted size and the second the size that must be had. Each retry goes
// half of the way back from the last size asked for to the one needed.
TEST_F(StorageCacheBaseTest, RefusedGrowthRetriesHalfwayBackThenGivesUp)
{
    FailingFileMappingCalls calls;
    ZDataCache cache(0);
    cache.SetFileMappingCalls(calls);
    ASSERT_TRUE(cache.Reserve(0));
    calls.FailAbove(12000);
    LogCapture log;
    EXPECT_FALSE(cache.IncreaseStorageBytes(20000, 12000));
    // Skipping the allocation made by Reserve leaves 20000, then (20000 + 12000) / 2 = 16000, then
    // 14000 and 13000. The next halving, 12500, is named in the message as the final retry size
    // but is not asked for.
    EXPECT_EQ(calls.AllocatedSizes().mid(1), (QList<qint64>{20000, 16000, 14000, 13000}));
    EXPECT_EQ(log.Messages().last(),
              QStringLiteral("ZDataCache::IncreaseStorageBytes: Memory mapped file error occured, msg = "
                             "ZStorageCacheBase::IncreaseStorageBytes: Failed to resize file, size=12000, error = %1, "
                             "requested size = 20000, final retry size = 12500, must have size = 12000")
                  .arg(ENOSPC));
}

TEST_F(StorageCacheBaseTest, FailedGrowthKeepsTheDataAndRefusesAppendsUntilClear)
{
    // Growing takes disk space first and a mapping second. A refusal at either step must leave the
    // cache in the same state, so both run through the same checks.
    for (FailingFileMappingCalls::Step step :
         {FailingFileMappingCalls::Step::Allocate, FailingFileMappingCalls::Step::Map}) {
        FailingFileMappingCalls calls;
        ZDataCache cache(0);
        cache.SetFileMappingCalls(calls);
        FillReserved(cache);
        const QString path = PathOf(cache);
        const QByteArray before = StagingFolder::Bytes(path);
        calls.FailAbove(12000, step);

        EXPECT_EQ(cache.AppendValue(ZDataValue(1000.0)), ZDataResultCode::FileSystemError);
        // The refusal shows up in one list or the other depending on the step, so the attempts are
        // counted over both. The later changes must leave this sum as it is.
        const int attempts = calls.AllocatedSizes().size() + calls.MappedSizes().size();
        EXPECT_EQ(cache.AppendValues(Numbers(1000, 3)), ZDataResultCode::FileSystemError);
        EXPECT_EQ(cache.InsertValue(5, ZDataValue(-1.0)), ZDataResultCode::FileSystemError);
        EXPECT_EQ(calls.AllocatedSizes().size() + calls.MappedSizes().size(), attempts)
            << "a failed storage asks the system no more";

        EXPECT_EQ(cache.GetCount(), 1000u);
        // The first, a middle and the last value must still be readable, which needs the old
        // mapping to survive the failed growth.
        for (unsigned i : {0u, 500u, 999u}) {
            ZDataValue value;
            ASSERT_EQ(cache.GetValue(i, value), ZDataResultCode::NoError);
            EXPECT_EQ(value.GetStoredValue(), i);
        }
        EXPECT_EQ(StagingFolder::Bytes(path), before);
        // A save after the failure still gives the count of the values kept, so it matches the
        // bytes in the file.
        EXPECT_EQ(Saved(cache).element.attribute("DataCacheDataSize"), "1000");

        // Clear ends the refusal, and a limit of -1 lets the system calls through again. The 1001
        // values are one more than the minimum room, so this append cannot succeed without more
        // than 12,000 bytes.
        cache.Clear();
        calls.FailAbove(-1);
        EXPECT_EQ(cache.AppendValues(Numbers(0, 1001)), ZDataResultCode::NoError);
        EXPECT_EQ(cache.GetCount(), 1001u);
    }
}

// ReserveAhead sets the file length and the mapping for the whole run at once, but takes disk
// space only in steps. Running out of disk is then an error code from an append.
TEST_F(StorageCacheBaseTest, RoomLaidOutAheadIsReservedAStepAtATimeAndAFullDiskIsAnError)
{
    FailingFileMappingCalls calls;
    ZDataCache cache(0);
    cache.SetFileMappingCalls(calls);
    ASSERT_TRUE(cache.ReserveAhead(100000, 1000));
    EXPECT_EQ(QFileInfo(PathOf(cache)).size(), 1200000) << "the whole run's length";
    EXPECT_EQ(calls.AllocatedSizes(), QList<qint64>{12000}) << "the disk of one step";
    ASSERT_EQ(cache.AppendValues(Numbers(0, 2500)), ZDataResultCode::NoError);
    // 30,012 bytes are 2501 elements: the 2500 values of the block and one more.
    EXPECT_EQ(calls.AllocatedSizes(), (QList<qint64>{12000, 30012})) << "a block reserves what it needs";
    for (int i = 2500; i < 3100; ++i)
        ASSERT_EQ(cache.AppendValue(ZDataValue(1.0 * i)), ZDataResultCode::NoError);
    // The single values fill element 2501 and then reserve a step of 1000 more: 3501 * 12 =
    // 42,012. That holds all 3100 values appended so far.
    EXPECT_EQ(calls.AllocatedSizes(), (QList<qint64>{12000, 30012, 42012})) << "single values a step more";
    EXPECT_EQ(calls.MappedSizes(), QList<qint64>{1200000}) << "the mapping never moves";

    calls.FailAbove(42012);
    // The body is empty because the condition does the appending and stops at the first refusal.
    // The bound of 4000 lies beyond the 3501 reserved elements, so a missing refusal would show in
    // the count.
    for (int i = 3100; i < 4000 && cache.AppendValue(ZDataValue(1.0 * i)) == ZDataResultCode::NoError; ++i) {
    }
    EXPECT_EQ(cache.GetCount(), 42012u / 12) << "the reserved room fills, then the full disk answers";
    EXPECT_EQ(cache.AppendValue(ZDataValue(0.0)), ZDataResultCode::FileSystemError);
    // Index 2499 ends the appended block and 3500 is the last value that fitted before the disk
    // was full.
    for (unsigned i : {0u, 2499u, 3500u}) {
        ZDataValue value;
        ASSERT_EQ(cache.GetValue(i, value), ZDataResultCode::NoError);
        EXPECT_EQ(value.GetStoredValue(), i);
    }
    EXPECT_TRUE(cache.ReserveAhead(5, 5)) << "a mapped storage is left as it is";
}

// Positions and counts beyond the element limit are refused before the system is asked for
// anything, and the one stored value stays.
TEST_F(StorageCacheBaseTest, AStorageFullOfElementsAnswersOverflowWithoutAskingTheSystem)
{
    FailingFileMappingCalls calls;
    ZDataCache cache(0);
    cache.SetFileMappingCalls(calls);
    ASSERT_EQ(cache.AppendValue(ZDataValue(1.0)), ZDataResultCode::NoError);
    const int attempts = calls.AllocatedSizes().size();
    const unsigned limit = static_cast<unsigned>(ZStorageCacheBase::MaxElementCount);
    // Storing at index limit would need limit + 1 elements, so the limit itself is already out of
    // range as an index.
    EXPECT_EQ(cache.InsertValue(limit, ZDataValue(2.0)), ZDataResultCode::StorageBufferOverflow);
    EXPECT_EQ(cache.InsertValue(0xFFFFFFF0u, ZDataValue(2.0)), ZDataResultCode::StorageBufferOverflow);
    // The end of this range does not fit 32 bits: 0xFFFFFFF0 + 100 would wrap to 84 and look like
    // a small request. The check has to be made without that wrap.
    EXPECT_EQ(cache.SetValues(0xFFFFFFF0u, Numbers(0, 100)), ZDataResultCode::StorageBufferOverflow);
    // This is the nearest miss: two values from limit - 1 on end one element past the limit.
    EXPECT_EQ(cache.InsertValues(limit - 1, Numbers(0, 2)), ZDataResultCode::StorageBufferOverflow);
    EXPECT_FALSE(cache.EnsureCapacity(0xFFFFFFFFu));
    EXPECT_FALSE(cache.GrowFor(0xC0000000u));
    EXPECT_EQ(calls.AllocatedSizes().size(), attempts);
    EXPECT_EQ(cache.GetCount(), 1u);
}

TEST_F(StorageCacheBaseTest, FileNamesAreFreshPlainNamesInTheDataFolder)
{
    ZDataCache first(0);
    ZDataCache second(0);
    ASSERT_TRUE(first.Reserve(0));
    ASSERT_TRUE(second.Reserve(0));
    // A name holds the object's address in hexadecimal, with at least eight digits, then a decimal
    // counter. It uses a forward slash and is relative to the staging folder.
    const QRegularExpression pattern(QStringLiteral("^data/Z_([0-9a-f]{8,})_([0-9]+)\\.tmp$"));
    const QRegularExpressionMatch match = pattern.match(FileNameOf(first));
    ASSERT_TRUE(match.hasMatch()) << qPrintable(FileNameOf(first));
    EXPECT_EQ(match.captured(1).toULongLong(nullptr, 16), reinterpret_cast<quintptr>(&first));
    EXPECT_TRUE(pattern.match(FileNameOf(second)).hasMatch());
    EXPECT_NE(FileNameOf(first), FileNameOf(second));
    EXPECT_TRUE(QFileInfo(m_staging.PathOf(FileNameOf(first))).isFile());
    // A cache that already has a file answers with that file's path instead of making up a new
    // name.
    EXPECT_EQ(first.GenerateFilePath(), m_staging.PathOf(FileNameOf(first)));
}

// Caches built one after another can share an address, so the counter alone has to keep their
// names apart, also when several threads draw names at once.
TEST_F(StorageCacheBaseTest, NameCountersStayUniqueAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kNamesPerThread = 2000;
    // The lists are laid out before the threads start and each thread appends only to its own, so
    // no lock is needed around them.
    std::vector<QStringList> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&names, t] {
            for (int i = 0; i < kNamesPerThread; ++i) {
                // A new cache is built in each turn, because one that has a name would hand out
                // the same one again.
                ZDataCache cache(0);
                names[t].append(cache.GenerateFilePath());
            }
        });
    }
    // The lists are read only after the join, when no thread can still be writing to them.
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> counters;
    for (const QStringList& list : names) {
        // Only the part after the last underscore is kept, such as 17.tmp. Comparing whole names
        // would let differing addresses hide a repeated counter. All 4 * 2000 = 8000 parts must
        // differ.
        for (const QString& name : list)
            counters.insert(name.section(QLatin1Char('_'), -1));
    }
    EXPECT_EQ(counters.size(), kThreads * kNamesPerThread);
}

TEST_F(StorageCacheBaseTest, ClosingKeepsTheNameAndReopensTheSameFile)
{
    ZDataCache cache(0);
    ASSERT_EQ(cache.AppendValues(Numbers(7, 3)), ZDataResultCode::NoError);
    const QString name = FileNameOf(cache);
    // Closing without deleting drops the count to 0 but leaves both the file and the name, so the
    // next append opens the same file again. The later CloseFile(true) removes it.
    EXPECT_TRUE(cache.CloseFile(false));
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_TRUE(QFileInfo::exists(m_staging.PathOf(name)));
    ASSERT_EQ(cache.AppendValue(ZDataValue(1.0)), ZDataResultCode::NoError);
    EXPECT_EQ(FileNameOf(cache), name);
    EXPECT_TRUE(cache.CloseFile(true));
    EXPECT_FALSE(QFileInfo::exists(m_staging.PathOf(name)));
}

// Two switches can remove a file: the global one, which counts only for a cache that owns its
// file, and the cache's own, which counts regardless of ownership.
TEST_F(StorageCacheBaseTest, DestructionRemovesTheFileOnlyWhenAsked)
{
    struct Case {
        bool removeOnClose;
        bool deleteOnClose;
        bool ownsFile;
        bool removed;
    };
    // The last two cases tell the switches apart. Without ownership the global switch leaves the
    // file, while the cache's own switch still removes it.
    for (const Case& c : {Case{true, false, true, true}, Case{false, false, true, false},
                          Case{false, true, true, true}, Case{true, false, false, false},
                          Case{false, true, false, true}}) {
        SetRemoveStorageFilesOnClose(c.removeOnClose);
        QString path;
        {
            // The cache lives in an inner block so that its destructor has run before the file is
            // looked for.
            ZDataCache cache(0);
            cache.SetOwnsFile(c.ownsFile);
            cache.SetDeleteFileOnClose(c.deleteOnClose);
            ASSERT_EQ(cache.AppendValue(ZDataValue(3.0)), ZDataResultCode::NoError);
            path = PathOf(cache);
            ASSERT_TRUE(QFileInfo::exists(path));
        }
        EXPECT_EQ(!QFileInfo::exists(path), c.removed)
            << c.removeOnClose << c.deleteOnClose << c.ownsFile;
    }
}

TEST_F(StorageCacheBaseTest, XmlRoundTripReopensTheFileWithItsValues)
{
    SetRemoveStorageFilesOnClose(false);
    TestSupport::StorageElement saved;
    {
        ZDataCache cache(0);
        ASSERT_EQ(cache.AppendValues(Numbers(10, 5)), ZDataResultCode::NoError);
        cache.SetEpsilon(0.1);
        // In doubles 0.1 + 0.2 is not 0.3 but 0.30000000000000004. It reads back as the same
        // number only if the save writes 17 significant digits.
        cache.SetDataOffset(0.1 + 0.2);
        saved = Saved(cache);
    }
    EXPECT_EQ(saved.element.attribute("DataCacheDataSize"), "5");
    EXPECT_EQ(saved.element.attribute("CacheEpsilon"), "0.1");
    EXPECT_EQ(saved.element.attribute("DataOffsetValue"), "0.30000000000000004");

    const QString fileName = saved.element.attribute("FileName");
    // The name is loaded once as saved and once with backslashes. Both must open the same file,
    // and the cache must give the name back with forward slashes.
    for (const QString& written : {fileName, QString(fileName).replace('/', '\\')}) {
        const TestSupport::StorageElement element = TestSupport::ElementWith(
            {{"FileName", written}, {"DataCacheDataSize", "5"}, {"CacheEpsilon", "0.1"},
             {"DataOffsetValue", saved.element.attribute("DataOffsetValue")}});
        ZDataCache loaded;
        ASSERT_TRUE(loaded.LoadFromXml(element.element));
        EXPECT_EQ(loaded.GetCount(), 5u);
        EXPECT_EQ(loaded.GetCommittedCount(), 5u);
        EXPECT_EQ(loaded.GetEpsilon(), 0.1);
        EXPECT_EQ(loaded.GetDataOffset(), 0.1 + 0.2);
        EXPECT_EQ(FileNameOf(loaded), fileName);
        ZDataValue value;
        ASSERT_EQ(loaded.GetValue(4, value), ZDataResultCode::NoError);
        // The file holds 14, the fifth number from 10 on, and the data offset is added when it is
        // read.
        EXPECT_EQ(value.GetStoredValue(), 14.0 + (0.1 + 0.2));
        // Appends go on in the same file.
        ASSERT_EQ(loaded.AppendValue(ZDataValue(15.0)), ZDataResultCode::NoError);
        // Removing the sixth value puts the file back to five, as the second pass loads the same
        // file again.
        ASSERT_EQ(loaded.RemoveValue(5), ZDataResultCode::NoError);
    }
}

TEST_F(StorageCacheBaseTest, EpsilonIsMachineEpsilonUntilSetOrLoaded)
{
    EXPECT_EQ(ZDataCache(0).GetEpsilon(), DBL_EPSILON);
    EXPECT_EQ(ZDataCache().GetEpsilon(), DBL_EPSILON);
    ZDataCache loaded;
    // The element has no CacheEpsilon, and such a load leaves 1e-9 rather than the machine epsilon
    // of a new cache.
    loaded.LoadFromXml(TestSupport::ElementWith({{"DataCacheDataSize", "0"}}).element);
    EXPECT_EQ(loaded.GetEpsilon(), 1e-9);
}

// The count taken is the saved one, cut to the whole 12-byte records the file can hold.
TEST_F(StorageCacheBaseTest, ShortOrOddFilesCutTheCount)
{
    struct Case {
        qint64 fileBytes;
        QString savedCount;
        unsigned count;
        bool logged;
    };
    // 59 bytes hold four whole records and 11 bytes of a fifth, so the count is 4. 24 bytes cut
    // 1000 to 2. An empty file is not taken as short and keeps the saved 5. A count that is
    // negative, no number or too large for 32 bits becomes 0 without a message.
    for (const Case& c : {Case{60, "5", 5, false}, Case{59, "5", 4, true}, Case{24, "1000", 2, true},
                          Case{0, "5", 5, false}, Case{36, "-3", 0, false}, Case{36, "abc", 0, false},
                          Case{36, "99999999999", 0, false}}) {
        const QString name = QStringLiteral("short.tmp");
        ASSERT_TRUE(StagingFolder::Write(m_staging.DataPathOf(name), QByteArray(c.fileBytes, '\0')));
        LogCapture log;
        ZDataCache cache;
        EXPECT_TRUE(cache.LoadFromXml(
            TestSupport::ElementWith({{"FileName", "data/" + name}, {"DataCacheDataSize", c.savedCount}}).element));
        EXPECT_EQ(cache.GetCount(), c.count) << c.fileBytes << " " << qPrintable(c.savedCount);
        if (c.logged) {
            // The message gives the size the saved count would need, not the one kept: for 1000
            // records that is 12,000 bytes against 24.
            EXPECT_EQ(log.Messages(),
                      QStringList(QStringLiteral("Error reading data file in ZStorageCacheBase::Open: mDataSize is "
                                                 "%1 (%2 bytes), file size is %3")
                                      .arg(c.savedCount)
                                      .arg(12 * c.savedCount.toLongLong())
                                      .arg(c.fileBytes)));
        } else {
            EXPECT_TRUE(log.Messages().isEmpty());
        }
        cache.SetDeleteFileOnClose(true);
    }
}

// Names a workbook may carry that must never reach a file outside the
// staging data folder.
class HostileFileNameTest : public StorageCacheBaseTest, public testing::WithParamInterface<const char*> {};

TEST_P(HostileFileNameTest, IsRefusedAndTheStorageStartsEmptyUnderAFreshName)
{
    // The targets are laid out before loading: a file beside the data folder, one in another
    // staging folder, a link in the data folder that leads out of it, and a subfolder.
    const QString outside = m_staging.PathOf("outside.bin");
    const QByteArray outsideBytes = NumberRecord(1, 42.0).repeated(3);
    // Three whole records match the saved count of 3, so a cache that did open this file would
    // show three values instead of none.
    ASSERT_TRUE(StagingFolder::Write(outside, outsideBytes));
    ASSERT_TRUE(StagingFolder::Write(m_staging.PathOf("images/picture.tmp"), outsideBytes));
    ASSERT_TRUE(QFile::link(outside, m_staging.DataPathOf("link.tmp")));
    ASSERT_TRUE(QDir(m_staging.PathOf("data")).mkdir("inner"));
    // The absolute path is known only at run time, so the parameter carries a placeholder for it.
    const QString hostile = QString::fromUtf8(GetParam()).replace("<outside>", outside);

    LogCapture log;
    {
        ZDataCache cache;
        EXPECT_FALSE(cache.LoadFromXml(
            TestSupport::ElementWith({{"FileName", hostile}, {"DataCacheDataSize", "3"}}).element));
        EXPECT_EQ(cache.GetCount(), 0u);
        EXPECT_TRUE(log.Contains("ZStorageCacheBase::Open: refused file name"));
        // The cache will delete whatever file it holds when it closes. The checks after the block
        // therefore also show that it held none of the files laid out above.
        cache.SetDeleteFileOnClose(true);
        ASSERT_EQ(cache.AppendValue(ZDataValue(5.0)), ZDataResultCode::NoError);
        EXPECT_TRUE(QRegularExpression("^data/Z_[0-9a-f]{8,}_[0-9]+\\.tmp$").match(FileNameOf(cache)).hasMatch())
            << qPrintable(FileNameOf(cache));
    }
    EXPECT_EQ(StagingFolder::Bytes(outside), outsideBytes);
    EXPECT_EQ(StagingFolder::Bytes(m_staging.PathOf("images/picture.tmp")), outsideBytes);
    EXPECT_TRUE(QFileInfo(m_staging.DataPathOf("link.tmp")).isSymLink());
}

// The names cover absolute paths, steps upward with either separator, drive and share forms, other
// folders, a link, names without a file part, and names with a colon or a line break.
INSTANTIATE_TEST_SUITE_P(Names, HostileFileNameTest,
                         testing::Values("<outside>", "../outside.bin", "data/../outside.bin",
                                         "data\\..\\outside.bin", "..\\outside.bin", "data/../../../../etc/passwd",
                                         "/etc/passwd", "C:\\Windows\\win.ini", "C:outside.bin",
                                         "images/picture.tmp", "data/inner/x.tmp", "data/link.tmp", "data/.",
                                         "data/", ".", "..", "data/x.tmp:stream", "data/x\n.tmp",
                                         "//server/share/x.tmp"));

// A failed open or mapping leaves the cache empty and without a name, and the file that was named
// stays where it was.
TEST_F(StorageCacheBaseTest, AFileThatCannotBeMappedIsLeftAloneAndTheStorageStartsAfresh)
{
    // A folder where the file should be cannot be opened as a file.
    ASSERT_TRUE(QDir(m_staging.PathOf("data")).mkdir("folder.tmp"));
    const QString keep = m_staging.DataPathOf("keep.tmp");
    ASSERT_TRUE(StagingFolder::Write(keep, NumberRecord(1, 1.0)));
    FailingFileMappingCalls calls;
    // A limit of 0 on the mapping step refuses a mapping of any size, so keep.tmp can be opened
    // but not mapped.
    calls.FailAbove(0, FailingFileMappingCalls::Step::Map);
    struct Case {
        QString name;
        bool failMapping;
    };
    for (const Case& c : {Case{"data/folder.tmp", false}, Case{"data/keep.tmp", true}}) {
        LogCapture log;
        {
            ZDataCache cache;
            if (c.failMapping)
                cache.SetFileMappingCalls(calls);
            EXPECT_FALSE(cache.LoadFromXml(
                TestSupport::ElementWith({{"FileName", c.name}, {"DataCacheDataSize", "1"}}).element));
            EXPECT_EQ(cache.GetCount(), 0u);
            EXPECT_TRUE(log.Contains("ZDataCache::IncreaseStorageBytes: Memory mapped file error occurred, QT error = "));
            // The name must be dropped along with the failure. If it stayed, the deletion on close
            // set below would be aimed at a file the cache never managed to load.
            EXPECT_TRUE(FileNameOf(cache).isEmpty());
            cache.SetDeleteFileOnClose(true);
        }
        EXPECT_TRUE(QFileInfo::exists(m_staging.PathOf(c.name))) << qPrintable(c.name);
    }
    EXPECT_EQ(StagingFolder::Bytes(keep), NumberRecord(1, 1.0));
}

TEST_F(StorageCacheBaseTest, ByteArithmeticIsSixtyFourBit)
{
    ZDataCache cache(0);
    // The product is 51,539,607,540, far beyond 32 bits, so a narrower multiplication would cut
    // it.
    EXPECT_EQ(cache.ElementToByteOffset(0xFFFFFFFFu), 0xFFFFFFFFull * 12);
    EXPECT_EQ(cache.ByteOffsetToElementCount(0xFFFFFFFFull * 12), 0xFFFFFFFFll);
    // The answer is the last index that fits, not the number of elements: 12,000 bytes hold 1000
    // elements, so it is 999. The next line shows it capped at one below the element limit.
    EXPECT_EQ(cache.BytesToCapacity(12000), 999);
    EXPECT_EQ(cache.BytesToCapacity(0xFFFFFFFFull * 12), static_cast<int>(ZStorageCacheBase::MaxElementCount) - 1);
}

// A staging "data" folder that links out of staging, or is missing, must
// not receive the files caches name for themselves: every kind built on the
// base refuses to open and answers FileSystemError.
class UnusableDataFolderTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const QString sentinel = m_outside.path() + QStringLiteral("/sentinel.txt");
        ASSERT_TRUE(StagingFolder::Write(sentinel, "keep"));
        QDir staging(m_staging.Path());
        // QDir::rmdir removes only an empty folder, so this must come before any cache has written
        // there.
        ASSERT_TRUE(staging.rmdir(QStringLiteral("data")));
        // With the parameter true, a link to the outside folder takes the place of data; with
        // false nothing does.
        if (GetParam()) {
            ASSERT_TRUE(QFile::link(m_outside.path(), staging.filePath(QStringLiteral("data"))));
        }
    }

    void ExpectOutsideUntouched() const
    {
        // Hidden entries are listed too, so a file with a leading dot would also show up as a
        // stray.
        EXPECT_EQ(QDir(m_outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList(QStringLiteral("sentinel.txt")));
        EXPECT_EQ(StagingFolder::Bytes(m_outside.path() + QStringLiteral("/sentinel.txt")), QByteArray("keep"));
    }

    StagingFolder m_staging;
    // QTemporaryDir replaces the XXXXXX with characters of its own, so each test gets a separate
    // outside folder.
    QTemporaryDir m_outside{TestSupport::TempHome::Current() + QStringLiteral("/outside-XXXXXX")};
};

TEST_P(UnusableDataFolderTest, CachesCreateNothingAndAnswerTheFileError)
{
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<ZStorageCacheBase>()> make;
        std::function<ZDataResultCode(ZStorageCacheBase&)> append;
    };
    // The kinds differ in how they are built and in the value they take, while the rest of the
    // test drives them through the base class alone.
    const Kind kinds[] = {
        {"numbers", [] { return std::make_unique<ZDataCache>(0); },
         [](ZStorageCacheBase& c) { return c.AppendValue(ZDataValue(1.0)); }},
        {"texts", [] { return std::make_unique<ZStringCache>(0); },
         [](ZStorageCacheBase& c) { return c.AppendString(ZStringDataValue(QStringLiteral("a"))); }},
        {"references", [] { return std::make_unique<ZReferenceCache>(nullptr); },
         [](ZStorageCacheBase& c) { return c.AppendValue(ZDataValue(1.0)); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        LogCapture log;
        {
            std::unique_ptr<ZStorageCacheBase> cache = kind.make();
            EXPECT_EQ(kind.append(*cache), ZDataResultCode::FileSystemError);
            EXPECT_EQ(cache->GetCount(), 0u);
            EXPECT_FALSE(cache->Reserve(10));
            // Clear resets the storage but cannot mend the folder, so the second append has to
            // fail in the same way. CloseFile(true) then runs on a cache that never had a file.
            cache->Clear();
            EXPECT_EQ(kind.append(*cache), ZDataResultCode::FileSystemError);
            cache->CloseFile(true);
        }
        // The warnings are read after the block, when the cache has been destroyed. The first one
        // must name the refused file and the folder.
        const QStringList warnings = log.Messages(QtWarningMsg);
        ASSERT_FALSE(warnings.isEmpty());
        EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("ZStorageCacheBase::OpenFile: no file Z_")));
        EXPECT_TRUE(warnings.first().contains(QStringLiteral(" in the staging folder %1/data: ").arg(m_staging.Path())))
            << qPrintable(warnings.first());
        // Checking after the destructor also catches a file made or removed while closing.
        ExpectOutsideUntouched();
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, UnusableDataFolderTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             // GoogleTest puts this text into the test name, so it may hold only
                             // letters, digits and underscores.
                             return info.param ? "LinkOut" : "Missing";
                         });

}  // namespace

}  // namespace ZStorageCacheBaseTests
