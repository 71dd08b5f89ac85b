/*
 * Exercises a file mapping against real files in a temporary folder: growing, reserving ahead,
 * prefaulting, refusing paths, closing and removing. Tests that need a failure, or need to see
 * which system calls were made, construct the mapping over a recording set of calls, which passes
 * requests on to the real ones up to a chosen size. Each test opens first and then maps, because a
 * mapping without an open file is refused. Contents are read back through a separate file handle,
 * so the checks cover what reached the file and not only what the mapping shows.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "data/storage/FailingFileMappingCalls.h"
#include "data/storage/MappedFile.h"

namespace {

using TestSupport::FailingFileMappingCalls;

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder
// and may reuse file names freely.
class MappedFileTest : public testing::Test {
protected:
    QString PathOf(const QString& name) const { return QDir(m_folder.path()).filePath(name); }

    // A file that can't be opened reads as an empty array, just like an empty file, so callers
    // compare sizes or contents, not just success.
    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
};

TEST_F(MappedFileTest, GrowingKeepsTheBytesAndWritesThrough)
{
    MappedFile file;
    ASSERT_TRUE(file.Open(PathOf("a.tmp")));
    ASSERT_TRUE(file.Map(16));
    std::memcpy(file.Start(), "0123456789abcdef", 16);
    // Growth may place the mapping at another address, so Start() is asked again below instead of
    // being kept from before.
    ASSERT_TRUE(file.Map(1 << 20));
    EXPECT_EQ(file.MappedSize(), 1 << 20);
    EXPECT_EQ(file.FileSize(), 1 << 20);
    EXPECT_EQ(std::memcmp(file.Start(), "0123456789abcdef", 16), 0);
    // Touches the very last byte, index 1048575, which works only if the file itself was extended
    // along with the mapping.
    file.Start()[(1 << 20) - 1] = 'z';
    file.Close();
    const QByteArray bytes = FileBytes(PathOf("a.tmp"));
    // The size must be asserted before back() is called, since back() on an empty array is not
    // allowed.
    ASSERT_EQ(bytes.size(), 1 << 20);
    EXPECT_EQ(bytes.left(16), QByteArray("0123456789abcdef"));
    EXPECT_EQ(bytes.back(), 'z');
}

TEST_F(MappedFileTest, FailedGrowthLeavesFileMappingAndBytesAsTheyWere)
{
    // Growth can fail at two points. With Step::Map the reservation of 8192 bytes goes through and
    // only the resize of the mapping is refused, yet FileSize() must still answer 4096 afterwards.
    for (FailingFileMappingCalls::Step step : {FailingFileMappingCalls::Step::Allocate,
                                               FailingFileMappingCalls::Step::Map}) {
        FailingFileMappingCalls calls;
        MappedFile file(calls);
        ASSERT_TRUE(file.Open(PathOf("b.tmp")));
        ASSERT_TRUE(file.Map(4096));
        std::memcpy(file.Start(), "kept", 4);
        uchar* const before = file.Start();
        // Set only after the first mapping. The limit itself still passes: 4096 succeeds, 8192
        // fails.
        calls.FailAbove(4096, step);

        EXPECT_FALSE(file.Map(8192));
        EXPECT_NE(file.Error(), 0);
        EXPECT_EQ(file.Start(), before);
        EXPECT_EQ(file.MappedSize(), 4096);
        EXPECT_EQ(file.FileSize(), 4096);
        EXPECT_EQ(std::memcmp(file.Start(), "kept", 4), 0);
        file.Start()[4095] = 'e';  // the old mapping is still usable
        file.Close();
        EXPECT_EQ(FileBytes(PathOf("b.tmp")).left(4), QByteArray("kept"));
        // The second round needs a new file, not the one left by the first.
        QFile::remove(PathOf("b.tmp"));
    }
}

TEST_F(MappedFileTest, ASystemRefusalIsAnErrorCodeNotASignal)
{
    // A file size limit makes the real reservation fail, as a full disk would.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the system call fails with EFBIG instead.
    const sighandler_t previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process may raise
    // the soft one back later. At 65536 bytes, the mapping of 4096 fits and the one of 1048576
    // does not.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    // Until the limit is restored, results are kept in variables: a failing ASSERT returns from
    // the test at once and would leave the lowered limit to the tests that follow.
    MappedFile file;
    const bool opened = file.Open(PathOf("limited.tmp"));
    const bool small = opened && file.Map(4096);
    if (small)
        std::memcpy(file.Start(), "kept", 4);
    const bool large = opened && file.Map(1 << 20);
    const int error = file.Error();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(small);
    EXPECT_FALSE(large);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(file.MappedSize(), 4096);
    EXPECT_EQ(file.FileSize(), 4096);
    EXPECT_EQ(std::memcmp(file.Start(), "kept", 4), 0);
}

TEST_F(MappedFileTest, ReservesBlocksBeforeMapping)
{
    FailingFileMappingCalls calls;
    MappedFile file(calls);
    ASSERT_TRUE(file.Open(PathOf("c.tmp")));
    ASSERT_TRUE(file.Map(12000));
    ASSERT_TRUE(file.Map(24000));
    // Sizes are passed on as asked, not rounded to pages. MappedSizes() also lists resizes, so
    // 24000 appears both there and in RemappedSizes().
    EXPECT_EQ(calls.AllocatedSizes(), (QList<qint64>{12000, 24000}));
    EXPECT_EQ(calls.MappedSizes(), (QList<qint64>{12000, 24000}));
    EXPECT_EQ(calls.RemappedSizes(), QList<qint64>{24000}) << "growth resizes the mapping it has";
    file.Close();
    // The same object can be opened again after Close(). The old mapping is gone by then, so the
    // new request must go to Map, not Remap.
    ASSERT_TRUE(file.Open(PathOf("c.tmp")));
    ASSERT_TRUE(file.Map(100));
    EXPECT_EQ(calls.RemappedSizes(), QList<qint64>{24000}) << "a closed file is mapped afresh";
}

// Bytes of disk blocks the file holds.
qint64 AllocatedBytes(const QString& path)
{
    // st_blocks counts units of 512 bytes whatever the block size of the file system. The file
    // length would not do here, as it includes laid-out parts that have no blocks yet. A failing
    // stat gives -1.
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_blocks) * 512 : -1;
}

TEST_F(MappedFileTest, AMappingLaidOutAheadReservesItsBlocksStepByStep)
{
    // 67108864 bytes of mapping, of which only the first 65536 are reserved at the start.
    constexpr qint64 Whole = 64 << 20;
    FailingFileMappingCalls calls;
    MappedFile file(calls);
    ASSERT_TRUE(file.Open(PathOf("ahead.tmp")));
    ASSERT_TRUE(file.MapAhead(Whole, 1 << 16));
    EXPECT_EQ(file.MappedSize(), Whole);
    EXPECT_EQ(file.FileSize(), Whole) << "the length is laid out at once";
    EXPECT_EQ(file.ReservedSize(), 1 << 16);
    EXPECT_LE(AllocatedBytes(PathOf("ahead.tmp")), 1 << 17) << "but not the disk";
    uchar* const start = file.Start();
    std::memcpy(start, "kept", 4);

    ASSERT_TRUE(file.ReserveUpTo(1 << 20));
    // 524288 lies below the 1048576 bytes already reserved, so this succeeds without another
    // Allocate call, as the recorded sizes below show.
    ASSERT_TRUE(file.Map(1 << 19)) << "a smaller size is already there";
    EXPECT_EQ(file.MappedSize(), Whole) << "and never shrinks the mapping";
    calls.FailAbove(2 << 20);
    EXPECT_FALSE(file.ReserveUpTo(4 << 20)) << "a full disk";
    EXPECT_EQ(file.Error(), ENOSPC);
    EXPECT_EQ(file.ReservedSize(), 1 << 20);
    // One byte past the mapping is refused before the system is asked: no Allocate entry for this
    // size is expected.
    EXPECT_FALSE(file.ReserveUpTo(Whole + 1)) << "beyond the mapping";
    EXPECT_EQ(file.Start(), start) << "reserving never moves the mapping";
    EXPECT_EQ(calls.MappedSizes(), QList<qint64>{Whole});
    EXPECT_EQ(calls.AllocatedSizes(), (QList<qint64>{1 << 16, 1 << 20, 4 << 20}));
    EXPECT_EQ(std::memcmp(file.Start(), "kept", 4), 0);
    // The refused step to 4194304 must not have taken blocks, so the file holds at least the
    // 1048576 reserved bytes but less than the refused size.
    const qint64 allocated = AllocatedBytes(PathOf("ahead.tmp"));
    EXPECT_GE(allocated, 1 << 20);
    EXPECT_LT(allocated, 4 << 20);
}

TEST_F(MappedFileTest, MappingLessThanTheFileNeverShortensIt)
{
    {
        // The inner scope closes the file, which flushes Qt's write buffer before the mapping
        // opens it.
        QFile existing(PathOf("d.tmp"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(QByteArray(10000, 'x'));
    }
    MappedFile file;
    ASSERT_TRUE(file.Open(PathOf("d.tmp")));
    EXPECT_EQ(file.FileSize(), 10000);
    ASSERT_TRUE(file.Map(100));
    EXPECT_EQ(file.FileSize(), 10000);
    EXPECT_EQ(file.Start()[99], 'x');
}

TEST_F(MappedFileTest, PrefaultingReachesOnlyReservedBytesTheFileDidNotHold)
{
    // The file holds bytes 0 to 9999 and the reservation ends at 65536, so a request for
    // everything is cut down to 10000..65535, which is 55536 bytes. The second request starts at
    // 65536, where nothing is reserved, and must lead to no call.
    constexpr int Held = 10000;
    constexpr qint64 Reserved = 1 << 16;
    {
        QFile existing(PathOf("held.tmp"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(QByteArray(Held, 'x'));
    }
    FailingFileMappingCalls calls;
    MappedFile file(calls);
    ASSERT_TRUE(file.Open(PathOf("held.tmp")));
    ASSERT_TRUE(file.MapAhead(1 << 20, Reserved));
    file.Prefault(0, 1 << 20);
    file.Prefault(Reserved, 1 << 20);
    ASSERT_EQ(calls.PrefaultedRanges().size(), 1) << "nothing past the reserved bytes";
    EXPECT_EQ(calls.PrefaultedRanges()[0].first, file.Start() + Held);
    EXPECT_EQ(calls.PrefaultedRanges()[0].second, Reserved - Held);
    file.Close();
    const QByteArray bytes = FileBytes(PathOf("held.tmp"));
    EXPECT_EQ(bytes.left(Held), QByteArray(Held, 'x'));
    EXPECT_EQ(bytes.mid(Held, 16), QByteArray(16, '\0'));
}

// The bytes written before a readied range stay, also on the page the range
// starts in, and what is written into the range after reaches the file.
TEST_F(MappedFileTest, PrefaultingKeepsTheBytesBeforeAndPassesTheWritesAfter)
{
    // With pages of 4096 bytes, offset 5000 falls inside the second page, so bytes 4096 to 4999
    // share a page with the start of the prefaulted range.
    constexpr qint64 Written = 5000;
    constexpr qint64 Reserved = 1 << 16;
    MappedFile file;
    ASSERT_TRUE(file.Open(PathOf("fresh.tmp")));
    ASSERT_TRUE(file.MapAhead(1 << 20, Reserved));
    std::memset(file.Start(), 'a', Written);
    file.Prefault(Written, Reserved);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file.Start()), Written), QByteArray(Written, 'a'));
    std::memset(file.Start() + Written, 'b', Reserved - Written);
    file.Close();
    const QByteArray bytes = FileBytes(PathOf("fresh.tmp"));
    EXPECT_EQ(bytes.left(Written), QByteArray(Written, 'a'));
    EXPECT_EQ(bytes.mid(Written, Reserved - Written), QByteArray(Reserved - Written, 'b'));
}

TEST_F(MappedFileTest, RefusesWhatIsNotAPlainFile)
{
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("folder"));
    QFile outside(PathOf("outside.bin"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("data");
    outside.close();
    ASSERT_TRUE(QFile::link(PathOf("outside.bin"), PathOf("link.tmp")));

    // A folder, a symbolic link and a path whose parent folder does not exist. Each must leave an
    // error code and an object that also refuses to map.
    for (const char* name : {"folder", "link.tmp", "missing/inside.tmp"}) {
        MappedFile file;
        EXPECT_FALSE(file.Open(PathOf(name))) << name;
        EXPECT_FALSE(file.IsOpen()) << name;
        EXPECT_NE(file.Error(), 0) << name;
        EXPECT_FALSE(file.Map(4096)) << name;
    }
    // The link's target keeps its contents: the refused open neither truncated it nor wrote to it.
    EXPECT_EQ(FileBytes(PathOf("outside.bin")), QByteArray("data"));
}

TEST_F(MappedFileTest, CloseKeepsTheFileAndRemoveDeletesIt)
{
    MappedFile file;
    ASSERT_TRUE(file.Open(PathOf("e.tmp")));
    ASSERT_TRUE(file.Map(64));
    file.Close();
    EXPECT_TRUE(QFileInfo::exists(PathOf("e.tmp")));
    EXPECT_EQ(file.Start(), nullptr);
    EXPECT_EQ(file.MappedSize(), 0);
    // Remove() works on a file that is open but not mapped, and leaves the object closed.
    ASSERT_TRUE(file.Open(PathOf("e.tmp")));
    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(QFileInfo::exists(PathOf("e.tmp")));
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
