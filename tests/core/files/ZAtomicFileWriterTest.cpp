/*
 * Checks that ZAtomicFileWriter replaces a file completely or leaves it as it was. The writer is
 * driven through Open, Write and Commit: bytes collect in a temporary file beside the target, and
 * Commit syncs, closes and renames it over the target. FailingFileWriteCalls stands in for the
 * system calls to make a chosen step fail or a write fall short. Tests that change user rights or
 * process limits run in a child process, which reports through its exit code. Most tests end by
 * comparing the target's bytes and the folder's listing, where a leftover temporary would show.
 */
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/ZAtomicFileWriter.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "core/files/FailingFileWriteCalls.h"

namespace {

// Differs from everything the tests write, so reading the target tells which version is there.
const QByteArray kOldBytes = QByteArrayLiteral("the old file\n");

// 40 KiB in several blocks, so a failure can fall in the middle of the file.
QList<QByteArray> NewBlocks()
{
    QList<QByteArray> blocks;
    // Ten blocks, 'a' to 'j', of 4096 bytes each make 40960 bytes. Each block has its own letter,
    // so a lost, repeated or swapped block changes the joined result.
    for (char c = 'a'; c < 'k'; ++c)
        blocks.append(QByteArray(4096, c));
    return blocks;
}

QByteArray Joined(const QList<QByteArray>& blocks)
{
    QByteArray all;
    for (const QByteArray& block : blocks)
        all += block;
    return all;
}

// Writes every block and commits; false at the first refusal.
bool WriteAll(ZAtomicFileWriter& writer, const QList<QByteArray>& blocks)
{
    // Stops without discarding or closing anything itself, so the caller sees Error() and IsOpen()
    // just as the failed step left them.
    if (!writer.Open())
        return false;
    for (const QByteArray& block : blocks) {
        if (!writer.Write(block))
            return false;
    }
    return writer.Commit();
}

class ZAtomicFileWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_target = PathOf(QStringLiteral("data.csv"));
    }

    QString PathOf(const QString& name) const { return m_folder.filePath(name); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // The marker keeps a missing file apart from an empty one, which reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static void Put(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // QFile buffers the bytes; they are flushed when the local file object closes at the end
        // of this function, before the caller goes on.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QStringList FilesIn(const QString& folder) const
    {
        // Hidden and System bring in dot files and broken links, so a leftover temporary shows up
        // whatever its name. Subfolders are not listed, and sorting by name gives a fixed order to
        // compare with.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir m_folder;
    QString m_target;
};

TEST_F(ZAtomicFileWriterTest, TheTargetChangesOnlyAtTheCommit)
{
    Put(m_target, kOldBytes);
    const QList<QByteArray> blocks = NewBlocks();
    ZAtomicFileWriter writer(m_target);
    ASSERT_TRUE(writer.Open());
    for (const QByteArray& block : blocks)
        ASSERT_TRUE(writer.Write(block));

    // Until then the bytes wait beside the target, in the same folder.
    EXPECT_EQ(Read(m_target), kOldBytes);
    // A rename replaces a file atomically only within one file system, which sharing the folder
    // ensures.
    EXPECT_EQ(QFileInfo(writer.TemporaryPath()).absolutePath(), QFileInfo(m_target).absolutePath());
    // Read through a second handle while the writer is still open, so the bytes must already have
    // been handed to the system and not wait in a buffer of the writer.
    EXPECT_EQ(Read(writer.TemporaryPath()), Joined(blocks));

    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Read(m_target), Joined(blocks));
    EXPECT_EQ(FilesIn(m_folder.path()), QStringList{QStringLiteral("data.csv")});
    EXPECT_TRUE(writer.TemporaryPath().isEmpty());
    EXPECT_EQ(writer.Error(), 0);
}

TEST_F(ZAtomicFileWriterTest, AnEmptyCommitMakesAnEmptyFile)
{
    ZAtomicFileWriter writer(m_target);
    ASSERT_TRUE(writer.Open());
    ASSERT_TRUE(writer.Commit());
    EXPECT_TRUE(QFileInfo::exists(m_target));
    // A missing file would read as "<unreadable>", so this also needs the file to be there.
    EXPECT_EQ(Read(m_target), QByteArray());
}

TEST_F(ZAtomicFileWriterTest, AFailedStepLeavesTheOldFileAndNoTemporary)
{
    struct Case {
        const char* name;
        // Sets up one failure on a fresh set of calls; the errno value in error must then come
        // back unchanged from Error().
        std::function<void(FailingFileWriteCalls&)> arrange;
        int error;
        const char* logged;
    };
    // A limit of 10000 bytes falls in the third block (8192 to 12287), after two blocks went
    // through whole. The remaining cases refuse one step each, so every stage from creating to
    // renaming has to clean up after itself.
    const Case cases[] = {
        {"disk full mid-file", [](FailingFileWriteCalls& c) { c.bytesUntilFull = 10000; }, ENOSPC,
         "ZAtomicFileWriter::Write: cannot write to"},
        {"disk full at the first byte", [](FailingFileWriteCalls& c) { c.bytesUntilFull = 0; }, ENOSPC,
         "ZAtomicFileWriter::Write: cannot write to"},
        {"sync refused", [](FailingFileWriteCalls& c) { c.syncError = EIO; }, EIO,
         "ZAtomicFileWriter::Commit: cannot sync"},
        {"close refused", [](FailingFileWriteCalls& c) { c.closeError = EDQUOT; }, EDQUOT,
         "ZAtomicFileWriter::Commit: cannot close"},
        {"rename refused", [](FailingFileWriteCalls& c) { c.renameError = EACCES; }, EACCES,
         "ZAtomicFileWriter::Commit: cannot rename the temporary file over"},
        {"create refused", [](FailingFileWriteCalls& c) { c.createError = EROFS; }, EROFS,
         "ZAtomicFileWriter::Open: cannot create a temporary file for"},
    };
    for (const bool oldFileExists : {true, false}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << test.name << (oldFileExists ? ", replacing" : ", new file"));
            // Clears what the previous round left. Without it the first "new file" round would
            // still find the old file of the last "replacing" round.
            QFile::remove(m_target);
            if (oldFileExists)
                Put(m_target, kOldBytes);
            FailingFileWriteCalls calls;
            test.arrange(calls);
            // Declared outside the inner block so that it outlives the writer and also records
            // anything the destructor logs.
            TestSupport::LogCapture log;
            {
                ZAtomicFileWriter writer(m_target, calls);
                EXPECT_FALSE(WriteAll(writer, NewBlocks()));
                EXPECT_EQ(writer.Error(), test.error);
                EXPECT_FALSE(writer.IsOpen());
                // Nothing sticks to a failed writer: later calls are refused too.
                EXPECT_FALSE(writer.Write(QByteArrayLiteral("more")));
                EXPECT_FALSE(writer.Commit());
            }
            // One message for the failure itself: the refused Write and Commit after it, and the
            // destructor, add none.
            EXPECT_EQ(log.Messages().size(), 1) << log.Messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(log.Contains(QLatin1String(test.logged)));
            EXPECT_TRUE(log.Contains(m_target));
            if (oldFileExists) {
                EXPECT_EQ(Read(m_target), kOldBytes);
                EXPECT_EQ(FilesIn(m_folder.path()), QStringList{QStringLiteral("data.csv")});
            } else {
                EXPECT_TRUE(FilesIn(m_folder.path()).isEmpty());
            }
        }
    }
}

TEST_F(ZAtomicFileWriterTest, ShortAndInterruptedWritesAreContinued)
{
    FailingFileWriteCalls calls;
    // A block of 4096 bytes takes at least five writes at this limit, four of 1000 and one of 96,
    // with interrupted calls on top.
    calls.largestWrite = 1000;
    calls.interruptEveryOtherWrite = true;
    const QList<QByteArray> blocks = NewBlocks();
    ZAtomicFileWriter writer(m_target, calls);
    ASSERT_TRUE(WriteAll(writer, blocks));
    EXPECT_EQ(Read(m_target), Joined(blocks));
    // Equal totals mean that continuing after a short write resends nothing that was already
    // taken.
    EXPECT_EQ(calls.BytesWritten(), Joined(blocks).size());
    // Guards the test itself: 40960 bytes in pieces of at most 1000 need at least 41 calls, so a
    // count of 20 or fewer would mean the limit had no effect.
    EXPECT_GT(calls.WriteCalls(), 2 * blocks.size());
}

TEST_F(ZAtomicFileWriterTest, DiscardAndDestructionLeaveTheOldFile)
{
    Put(m_target, kOldBytes);
    {
        ZAtomicFileWriter writer(m_target);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(QByteArrayLiteral("cancelled")));
        // Discard ends the write for good: the Commit below has nothing left to rename and must
        // fail.
        writer.Discard();
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_FALSE(writer.Commit());
    }
    {
        // Here neither Commit nor Discard is called; the end of the block runs the destructor,
        // which has to remove the temporary.
        ZAtomicFileWriter writer(m_target);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(QByteArrayLiteral("abandoned")));
    }
    EXPECT_EQ(Read(m_target), kOldBytes);
    EXPECT_EQ(FilesIn(m_folder.path()), QStringList{QStringLiteral("data.csv")});
}

TEST_F(ZAtomicFileWriterTest, AnUnusableFolderOrTargetIsRefusedAtOpen)
{
    Put(PathOf(QStringLiteral("plain.txt")), kOldBytes);
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("folder.csv")));
    // Open must catch all of these itself, before any byte is accepted. /dev/null exists and can
    // be written to but is not a regular file, and a rename over it would put a plain file in
    // place of the device.
    const QString cases[] = {
        PathOf(QStringLiteral("missing/data.csv")),
        PathOf(QStringLiteral("plain.txt/data.csv")),  // a file where a folder should be
        PathOf(QStringLiteral("folder.csv")),          // a folder where the file should be
        QStringLiteral("/dev/null"),
        QString(),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        TestSupport::LogCapture log;
        ZAtomicFileWriter writer(path);
        EXPECT_FALSE(writer.Open());
        EXPECT_NE(writer.Error(), 0);
        EXPECT_FALSE(writer.Write(QByteArrayLiteral("x")));
        EXPECT_FALSE(writer.Commit());
        // Only the common start is matched, as the rest of the message may differ between these
        // cases.
        EXPECT_TRUE(log.Contains(QStringLiteral("ZAtomicFileWriter::Open: cannot ")));
    }
    EXPECT_EQ(Read(PathOf(QStringLiteral("plain.txt"))), kOldBytes);
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("folder.csv"))).isDir());
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists());
}

TEST_F(ZAtomicFileWriterTest, AFolderWithoutWriteAccessIsRefused)
{
    // Permission bits do not bind the superuser, so the child process gives
    // up its rights first.
    const QString folder = PathOf(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("readonly")));
    const QString target = folder + QStringLiteral("/data.csv");
    Put(target, kOldBytes);
    // QTemporaryDir creates its folder for the owner alone, so the child, once it has given up its
    // rights, could not even reach the subfolder. The target is made writable for everyone, which
    // leaves the subfolder's 0555 as the reason for the refusal.
    ASSERT_EQ(chmod(QFile::encodeName(m_folder.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0666), 0);
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);

    // Exit codes: 0 for the expected EACCES, 1 if the file was replaced, 2 if a step after Open
    // failed, 3 if the rights could not be given up, 4 for another error.
    const int result = TestSupport::RunInChild([&target]() {
        if (!TestSupport::GiveUpRootRights())
            return 3;
        ZAtomicFileWriter writer(target);
        if (writer.Open())
            return writer.Write(QByteArrayLiteral("new")) && writer.Commit() ? 1 : 2;
        return writer.Error() == EACCES ? 0 : 4;
    });
    // Gives back write access so that QTemporaryDir can delete the contents later.
    chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read(target), kOldBytes);
    EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("data.csv")});
}

TEST_F(ZAtomicFileWriterTest, AFileSizeLimitIsAFailureNotASignal)
{
    Put(m_target, kOldBytes);
    const QString target = m_target;
    const int result = TestSupport::RunInChild([&target]() {
        // By default SIGXFSZ ends the process; once it is ignored, a write beyond the limit fails
        // with EFBIG instead.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        // Lowers the soft limit only, and only in the child, so the test process can still write
        // larger files. 10000 bytes again end inside the third block.
        limit.rlim_cur = 10000;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        ZAtomicFileWriter writer(target);
        if (WriteAll(writer, NewBlocks()))
            return 1;
        return writer.Error() == EFBIG ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read(m_target), kOldBytes);
    EXPECT_EQ(FilesIn(m_folder.path()), QStringList{QStringLiteral("data.csv")});
}

TEST_F(ZAtomicFileWriterTest, ALinkStaysALinkAndTheFileKeepsItsPermissions)
{
    const QString real = PathOf(QStringLiteral("real.csv"));
    Put(real, kOldBytes);
    ASSERT_EQ(chmod(QFile::encodeName(real).constData(), 0640), 0);
    // data.csv becomes a link to real.csv. Renaming over the link's own name would replace the
    // link and leave real.csv old, so the writer has to follow it first.
    ASSERT_TRUE(QFile::link(real, m_target));

    ZAtomicFileWriter writer(m_target);
    ASSERT_TRUE(WriteAll(writer, {QByteArrayLiteral("new")}));
    EXPECT_TRUE(QFileInfo(m_target).isSymLink());
    EXPECT_EQ(Read(real), QByteArrayLiteral("new"));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(real).constData(), &status), 0);
    // The mask drops the file type bits. A new temporary starts with its own mode, so 0640
    // survives only if the writer carries it over.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(FilesIn(m_folder.path()), (QStringList{QStringLiteral("data.csv"), QStringLiteral("real.csv")}));
}

TEST_F(ZAtomicFileWriterTest, AVeryLongNameStillGetsATemporary)
{
    // 254 characters, one below the usual limit of 255 bytes for a file name. A temporary named by
    // appending a longer suffix to the full name could not be created.
    const QString target = PathOf(QString(250, QLatin1Char('n')) + QStringLiteral(".csv"));
    ZAtomicFileWriter writer(target);
    ASSERT_TRUE(WriteAll(writer, {QByteArrayLiteral("long")}));
    EXPECT_EQ(Read(target), QByteArrayLiteral("long"));
}

}  // namespace
