/*
 * Writes exports into a temporary folder and compares the bytes that end up on disk. A
 * ZAtomicFileWriter is opened on the target, a ZExportTextOutput turns texts into UTF-8 on top of
 * it, and the output is flushed before the writer commits. FailingFileWriteCalls stands in for the
 * disk calls to count the writes or to run out of space.
 */
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include "core/files/FailingFileWriteCalls.h"
#include "core/files/ZAtomicFileWriter.h"
#include "data/repository/export/ZExportTextOutput.h"
#include "support/LogCapture.h"

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

class ZExportTextOutputTest : public testing::Test {
protected:
    QString Target() const { return m_folder.filePath(QStringLiteral("export.csv")); }

    // The placeholder differs from empty bytes, so an export that was never created cannot pass in
    // the cases that expect an empty file.
    QByteArray Read() const
    {
        QFile file(Target());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_folder;
};

TEST_F(ZExportTextOutputTest, TheByteOrderMarkComesWithTheFirstText)
{
    struct Case {
        bool byteOrderMark;
        QStringList texts;
        QByteArray bytes;
    };
    const Case cases[] = {
        {true, {QStringLiteral("\"a\",\"b\"\n"), QStringLiteral("1;2\n")}, kByteOrderMark + "\"a\",\"b\"\n1;2\n"},
        {false, {QStringLiteral("<?xml?>\n")}, "<?xml?>\n"},
        // Nothing written: the file stays empty, without a mark.
        {true, {}, ""},
        {true, {QString(), QString()}, ""},
        {true, {QString(), QStringLiteral("x")}, kByteOrderMark + "x"},
        {true, {QStringLiteral("\u00b0C \u20ac \U0001F600")}, kByteOrderMark + "\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bytes.toStdString());
        ZAtomicFileWriter file(Target());
        ASSERT_TRUE(file.Open());
        ZExportTextOutput out(file, test.byteOrderMark);
        for (const QString& text : test.texts)
            out.Write(text);
        // The output holds text back to write it in blocks, so it has to be flushed before the
        // commit or the last texts would be missing.
        ASSERT_TRUE(out.Flush());
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(Read(), test.bytes);
    }
}

TEST_F(ZExportTextOutputTest, LongTextsGoOutInBlocksWithoutSplittingACharacter)
{
    FailingFileWriteCalls calls;
    ZAtomicFileWriter file(Target(), calls);
    ASSERT_TRUE(file.Open());
    ZExportTextOutput out(file, true);
    QString expected;
    for (int row = 0; row < 20000; ++row) {
        // The row number grows from one to five digits, which shifts the two-byte and four-byte
        // characters against the block edges. A character cut in two would differ in the
        // comparison at the end.
        const QString line = QString::number(row) + QStringLiteral("\t\u00e4\U0001F600\n");
        out.Write(line);
        expected += line;
    }
    // Blocks went out while the rows were written, not only at the end.
    EXPECT_GT(calls.WriteCalls(), 1);
    ASSERT_TRUE(out.Flush());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(), kByteOrderMark + expected.toUtf8());
}

TEST_F(ZExportTextOutputTest, AFullDiskFailsTheOutputAndKeepsTheOldFile)
{
    {
        QFile old(Target());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old export\n");
    }
    FailingFileWriteCalls calls;
    calls.bytesUntilFull = 50000;
    TestSupport::LogCapture log;
    ZAtomicFileWriter file(Target(), calls);
    ASSERT_TRUE(file.Open());
    ZExportTextOutput out(file, true);
    // A row is 16 bytes, so 20000 rows are 320000 bytes against a limit of 50000. The loop
    // therefore ends by the failure, not by its count.
    for (int row = 0; row < 20000 && !out.HasFailed(); ++row)
        out.Write(QStringLiteral("12345.678\t0.001\n"));
    EXPECT_TRUE(out.HasFailed());
    const int writesAtFailure = calls.WriteCalls();
    out.Write(QString(40000, QLatin1Char('x')));
    EXPECT_FALSE(out.Flush());
    EXPECT_EQ(calls.WriteCalls(), writesAtFailure);  // dropped, not tried again
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(Read(), QByteArrayLiteral("old export\n"));
    // Only the old export is left in the folder: the failed commit leaves no partial file beside
    // it.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(log.Messages().size(), 1);
}

}  // namespace
