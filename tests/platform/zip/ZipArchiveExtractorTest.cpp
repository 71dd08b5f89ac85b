/*
 * Builds small zip archives in a temporary folder, unpacks them with the extractor and checks what
 * lands on the disk. The fixture fixes one archive path and one target folder beside it, and its
 * Extract helper runs with a name check that refuses dot names and colons. Refusals are tables of
 * cases: write the archive, patch its bytes where a case asks for it, extract, then require an
 * error text and no target folder.
 */
#include "platform/zip/ZipArchiveExtractor.h"

#include "support/ZipTestArchive.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using TestSupport::ZipTestEntry;

// The name check handed to the extractor: nullptr accepts a path component, any other result is
// the reason, which the tests look for in the error text.
const char* RefuseDriveAndDotNames(const QString& component)
{
    if (component == QLatin1String(".") || component == QLatin1String(".."))
        return "a dot name";
    return component.contains(QLatin1Char(':')) ? "a drive or stream mark" : nullptr;
}

QByteArray ReadExtractedFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker, so it cannot pass for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteRawFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The archive's bytes with every occurrence of one text replaced by another
// of the same length: names and sizes that the library would never write.
bool PatchArchive(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    // Missing text counts as a failure, so a case cannot go on with an archive that was not
    // changed.
    if (!bytes.contains(from))
        return false;
    // Equal lengths keep the offsets stored in the archive valid. Replacing every occurrence
    // changes a name in its local header and in the central directory alike.
    bytes.replace(from, to);
    return WriteRawFile(path, bytes);
}

// The defaults give a deflated entry without password or mode, so a case spells out just what it
// is about.
ZipTestEntry Entry(const QString& name, const QByteArray& bytes,
                   ZipTestEntry::Method method = ZipTestEntry::Method::Deflate, const QByteArray& password = {},
                   unsigned unixMode = 0)
{
    return {name, bytes, method, password, unixMode};
}

class ZipArchiveExtractorTest : public testing::Test {
protected:
    QString ArchivePath() const { return m_folder.filePath(QStringLiteral("in.vrlab")); }
    // Not created here: the refusal tests take its existence as a sign that something was written.
    QString Target() const { return m_folder.filePath(QStringLiteral("target")); }

    bool Extract(QString& error, const Platform::ZipExtractionLimits& limits = {}) const
    {
        return Platform::ZipArchiveExtractor(&RefuseDriveAndDotNames, limits).ExtractInto(ArchivePath(), Target(),
                                                                                         error);
    }

    QTemporaryDir m_folder;
};

TEST_F(ZipArchiveExtractorTest, FoldersWithAndWithoutTheirSlashAndFilesAreMadeWithOurModes)
{
    // The first folder is known by its slash, the second by S_IFDIR in its mode alone. EPUB/config
    // has no entry of its own, so the file's parent folder must be made on the way.
    ASSERT_TRUE(TestSupport::WriteZipTestArchive(
        ArchivePath(), {Entry(QStringLiteral("EPUB/"), {}, ZipTestEntry::Method::Store, {}, 0),
                        Entry(QStringLiteral("EPUB/images"), {}, ZipTestEntry::Method::Store, {}, S_IFDIR | 0755),
                        Entry(QStringLiteral("EPUB/config/main.xml"), "<r/>", ZipTestEntry::Method::Deflate, {},
                         S_IFREG | 04777)}));
    QString error;
    ASSERT_TRUE(Extract(error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(Target() + QStringLiteral("/EPUB/images")).isDir());
    EXPECT_EQ(ReadExtractedFile(Target() + QStringLiteral("/EPUB/config/main.xml")), QByteArray("<r/>"));
    // QFileInfo has no flags for the setuid, setgid and sticky bits, so the mode comes from stat.
    // The entry asks for 04777; masked with 07000 that would leave 04000, and 0 is required.
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(Target() + QStringLiteral("/EPUB/config/main.xml")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07000, 0u);
}

// Each archive is refused before anything is written: the target folder
// never comes into being, and nothing appears beside it.
TEST_F(ZipArchiveExtractorTest, HostileArchivesAreRefusedWholeWithTheReason)
{
    // 30000 is 0x7530, stored low byte first as 30 75 00 00; the lying case below turns that into
    // 2f 75 00 00, which is 29999.
    const QByteArray packed(30000, 'z');
    struct Case {
        const char* what;
        std::vector<ZipTestEntry> entries;
        // Patched into the written archive (same lengths) when not empty.
        QByteArray patchFrom;
        QByteArray patchTo;
        Platform::ZipExtractionLimits limits;
        // Text the error must contain; nullptr asks just for some error.
        const char* reason;
    };
    Platform::ZipExtractionLimits fewEntries;
    fewEntries.maxEntries = 2;
    Platform::ZipExtractionLimits smallTotal;
    // Neither 800-byte file passes 1000 alone; together they come to 1600, so the limit is on the
    // sum.
    smallTotal.maxTotalBytes = 1000;
    Platform::ZipExtractionLimits lowRatio;
    // A mebibyte of zeros deflates to around a thousandth of its size, well beyond 100 to 1.
    lowRatio.maxRatio = 100;
    // The first name would lead from target/EPUB up two folders to "escaped" beside the target,
    // which the listing check in the loop would show. The duplicate case writes EPUB/a and EPUB/b
    // and then turns b into a by patching.
    const Case cases[] = {
        {"zip slip", {Entry(QStringLiteral("EPUB/../../escaped"), "x")}, {}, {}, {}, "dot name"},
        {"absolute", {Entry(QStringLiteral("/tmp/escaped"), "x")}, {}, {}, {}, "absolute"},
        {"drive letter", {Entry(QStringLiteral("C:/escaped"), "x")}, {}, {}, {}, "drive"},
        {"backslash", {Entry(QStringLiteral("EPUB\\..\\escaped"), "x")}, {}, {}, {}, "backslash"},
        {"empty part", {Entry(QStringLiteral("EPUB//x"), "x")}, {}, {}, {}, "empty part"},
        {"link", {Entry(QStringLiteral("EPUB/link"), "/etc/passwd", ZipTestEntry::Method::Store, {}, S_IFLNK | 0777)},
         {}, {}, {}, "link"},
        {"device", {Entry(QStringLiteral("EPUB/dev"), "", ZipTestEntry::Method::Store, {}, S_IFCHR | 0666)},
         {}, {}, {}, "neither"},
        {"duplicate", {Entry(QStringLiteral("EPUB/a"), "1"), Entry(QStringLiteral("EPUB/b"), "2")}, "EPUB/b", "EPUB/a", {},
         nullptr},
        {"file and folder of one path", {Entry(QStringLiteral("EPUB/a"), "1"), Entry(QStringLiteral("EPUB/a/b"), "2")},
         {}, {}, {}, "also a file"},
        {"folder then file of one path", {Entry(QStringLiteral("EPUB/a/"), {}), Entry(QStringLiteral("EPUB/a"), "2")},
         {}, {}, {}, "taken"},
        {"bzip2", {Entry(QStringLiteral("EPUB/b"), "bbbbbb", ZipTestEntry::Method::Bzip2)}, {}, {}, {}, "method"},
        {"encrypted", {Entry(QStringLiteral("EPUB/e"), "secret", ZipTestEntry::Method::Deflate, "pw")},
         {}, {}, {}, "encrypted"},
        {"too many entries", {Entry(QStringLiteral("a"), "1"), Entry(QStringLiteral("b"), "2"), Entry(QStringLiteral("c"), "3")},
         {}, {}, fewEntries, "entries"},
        {"bomb past the total", {Entry(QStringLiteral("a"), QByteArray(800, 'a')), Entry(QStringLiteral("b"), QByteArray(800, 'b'))},
         {}, {}, smallTotal, "more than 1000"},
        {"ratio", {Entry(QStringLiteral("zeros"), QByteArray(1024 * 1024, '\0'))}, {}, {}, lowRatio, "far more"},
        // 30000 bytes declared as 29999: the bytes are counted as they come.
        {"lying size", {Entry(QStringLiteral("packed"), packed)}, QByteArray("\x30\x75\x00\x00", 4),
         QByteArray("\x2f\x75\x00\x00", 4), {}, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(TestSupport::WriteZipTestArchive(ArchivePath(), c.entries)) << c.what;
        if (!c.patchFrom.isEmpty()) {
            ASSERT_TRUE(PatchArchive(ArchivePath(), c.patchFrom, c.patchTo)) << c.what;
        }
        QString error;
        EXPECT_FALSE(Extract(error, c.limits)) << c.what;
        if (c.reason != nullptr) {
            EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
        }
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(Target())) << c.what;
        // Clears what a failed expectation may have left, so that one bad case does not spoil the
        // next; the listing below then shows just what lies beside the target.
        QDir(Target()).removeRecursively();
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("in.vrlab")})
            << c.what;
    }
}

TEST_F(ZipArchiveExtractorTest, BrokenFilesAreRefused)
{
    ASSERT_TRUE(TestSupport::WriteZipTestArchive(ArchivePath(), {Entry(QStringLiteral("EPUB/a"), QByteArray(500, 'a'))}));
    QFile archive(ArchivePath());
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    // Held in memory because the loop writes the broken versions over the same archive path.
    const QByteArray whole = archive.readAll();
    archive.close();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Without an archive comment the end record is 22 bytes long, so dropping 30 removes it and
    // the last 8 bytes of the central directory too.
    const Case cases[] = {
        {"truncated central directory", whole.left(whole.size() - 30)},
        {"no archive", QByteArray("this is no archive at all, only text")},
        {"empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteRawFile(ArchivePath(), c.bytes)) << c.what;
        QString error;
        EXPECT_FALSE(Extract(error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(Target())) << c.what;
    }
}

}  // namespace
