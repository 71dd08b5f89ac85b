/*
 * Opens small archives written by a test helper and checks what the reader gives back: the index
 * for a name, the bytes for an index, and the error text when something is refused. The order of
 * calls is Open, then FindEntry, then ReadEntry with the index found; -1 stands for a name that is
 * not there. Opening succeeds even when an entry cannot be read, so encryption, method and size
 * are refused at ReadEntry, while files that are no archive fail at Open.
 */
#include "platform/zip/ZipArchiveReader.h"

#include "platform/zip/ZipLimits.h"
#include "support/ZipTestArchive.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestSupport::ZipTestEntry;

class ZipArchiveReaderTest : public testing::Test {
protected:
    QString ArchivePath() const { return m_folder.filePath(QStringLiteral("test.zip")); }

    // Opens an archive of these entries; the reader is ready to be asked.
    void OpenArchiveOf(const std::vector<ZipTestEntry>& entries)
    {
        // ASSERT needs a function that returns void, and a failure here ends this helper, not the
        // test that called it.
        ASSERT_TRUE(TestSupport::WriteZipTestArchive(ArchivePath(), entries));
        QString error;
        ASSERT_TRUE(m_reader.Open(ArchivePath(), error)) << error.toStdString();
    }

    QTemporaryDir m_folder;
    Platform::ZipArchiveReader m_reader;
};

TEST_F(ZipArchiveReaderTest, StoredAndDeflatedEntriesComeBackByteForByte)
{
    // The length is given because the text holds zero bytes; read as a plain C string it would end
    // at the first.
    const QByteArray binary("\x00\x01\xff\r\n\x00z", 7);
    QByteArray repeated;
    for (int line = 0; line < 2000; ++line)
        repeated += "line " + QByteArray::number(line) + "\n";
    OpenArchiveOf({{QStringLiteral("stored.bin"), binary, ZipTestEntry::Method::Store, {}},
                   {QStringLiteral("EPUB/config/long.txt"), repeated, ZipTestEntry::Method::Deflate, {}},
                   {QStringLiteral("empty.txt"), QByteArray(), ZipTestEntry::Method::Deflate, {}}});
    struct Expected {
        const char* name;
        QByteArray bytes;
    };
    for (const Expected& expected : {Expected{"stored.bin", binary}, Expected{"EPUB/config/long.txt", repeated},
                                     Expected{"empty.txt", QByteArray()}}) {
        const qint64 index = m_reader.FindEntry(QString::fromLatin1(expected.name));
        ASSERT_GE(index, 0) << expected.name;
        // Old content must be replaced, which matters most for the empty entry, where no new bytes
        // would overwrite it.
        QByteArray bytes("left over");
        QString error;
        EXPECT_TRUE(m_reader.ReadEntry(index, bytes, error)) << expected.name << ": " << error.toStdString();
        EXPECT_EQ(bytes, expected.bytes) << expected.name;
    }
}

TEST_F(ZipArchiveReaderTest, NamesMatchExactly)
{
    OpenArchiveOf({{QStringLiteral("config/Notes.txt"), "n", ZipTestEntry::Method::Deflate, {}}});
    EXPECT_GE(m_reader.FindEntry(QStringLiteral("config/Notes.txt")), 0);
    // A wrong letter case, a missing folder, a missing extension and the empty name: no loose
    // match may count.
    for (const char* other : {"config/notes.txt", "Notes.txt", "config/Notes", ""})
        EXPECT_EQ(m_reader.FindEntry(QString::fromLatin1(other)), -1) << other;
}

TEST_F(ZipArchiveReaderTest, EncryptedEntriesAndOtherMethodsAreRefusedWithTheLibrarysText)
{
    // Both entries are listed and the archive opens; the refusal comes when the content is asked
    // for.
    OpenArchiveOf({{QStringLiteral("secret.txt"), "hidden text", ZipTestEntry::Method::Deflate, "pass"},
                   {QStringLiteral("packed.txt"), "bzip2 text", ZipTestEntry::Method::Bzip2, {}}});
    struct Refusal {
        const char* name;
        const char* text;
    };
    for (const Refusal& refusal :
         {Refusal{"secret.txt", "No password provided"}, Refusal{"packed.txt", "Compression method not supported"}}) {
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(m_reader.ReadEntry(m_reader.FindEntry(QString::fromLatin1(refusal.name)), bytes, error));
        EXPECT_EQ(error, QString::fromLatin1(refusal.text)) << refusal.name;
        EXPECT_TRUE(bytes.isEmpty()) << refusal.name;
    }
}

TEST_F(ZipArchiveReaderTest, AnEntryDeclaredLargerThanTheCapIsNotRead)
{
    ASSERT_TRUE(TestSupport::WriteZipTestArchive(
        ArchivePath(), {{QStringLiteral("big.bin"), QByteArray(300, '\0'), ZipTestEntry::Method::Deflate, {}}}));
    QFile file(ArchivePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The uncompressed size in the local header and in the central directory.
    const quint32 declared = static_cast<quint32>(Platform::MaxZipEntryBytes + 1);
    // Zip fields are stored low byte first: 0x01020304 is written as 04 03 02 01.
    const auto declareSizeAt = [&bytes, declared](int at) {
        for (int byte = 0; byte < 4; ++byte)
            bytes[at + byte] = static_cast<char>(declared >> (8 * byte));
    };
    // The single local header starts at byte 0 and keeps its uncompressed size at offset 22; a
    // central directory record keeps it 24 bytes from its signature.
    declareSizeAt(22);
    const int central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    declareSizeAt(central + 24);
    // readAll left the position at the end. The length is unchanged, so writing from 0 replaces
    // the old bytes fully.
    file.seek(0);
    file.write(bytes);
    file.close();

    QString error;
    ASSERT_TRUE(m_reader.Open(ArchivePath(), error)) << error.toStdString();
    QByteArray read;
    EXPECT_FALSE(m_reader.ReadEntry(m_reader.FindEntry(QStringLiteral("big.bin")), read, error));
    EXPECT_TRUE(error.contains(QStringLiteral("larger than"))) << error.toStdString();
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(ZipArchiveReaderTest, FilesThatAreNoArchiveAnswerTheLibrarysText)
{
    ASSERT_TRUE(TestSupport::WriteZipTestArchive(
        ArchivePath(), {{QStringLiteral("a.txt"), QByteArray(4000, 'a'), ZipTestEntry::Method::Store, {}}}));
    QFile archive(ArchivePath());
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    // The entry is stored without compression, so its 4000 bytes make up most of the file, and the
    // first half lacks the end record at the tail.
    const QByteArray whole = archive.readAll();
    struct BadFile {
        const char* name;
        QByteArray bytes;  // null: no file
        const char* text;
    };
    for (const BadFile& bad : {BadFile{"missing.zip", QByteArray(), "No such file"},
                               BadFile{"text.zip", "just some text, no archive", "Not a zip archive"},
                               BadFile{"empty.zip", QByteArray(""), "Not a zip archive"},
                               BadFile{"cut.zip", whole.left(whole.size() / 2), "Not a zip archive"}}) {
        const QString path = m_folder.filePath(QString::fromLatin1(bad.name));
        // QByteArray("") is empty but not null, so empty.zip is created with no bytes while
        // missing.zip is not created.
        if (!bad.bytes.isNull()) {
            // Closed at the end of this block, so the bytes are written out before the reader
            // opens the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bad.bytes);
        }
        // A reader whose Open failed must still answer the later calls, with -1 and false.
        Platform::ZipArchiveReader reader;
        QString error;
        EXPECT_FALSE(reader.Open(path, error)) << bad.name;
        EXPECT_EQ(error, QString::fromLatin1(bad.text)) << bad.name;
        EXPECT_FALSE(reader.IsOpen()) << bad.name;
        EXPECT_EQ(reader.FindEntry(QStringLiteral("a.txt")), -1) << bad.name;
        QByteArray bytes;
        EXPECT_FALSE(reader.ReadEntry(0, bytes, error)) << bad.name;
    }
}

}  // namespace
