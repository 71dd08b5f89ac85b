/*
 * Saves folder trees as zip archives and checks the archive, the file it replaces and what is left
 * beside it. A case lays out a tree, calls Write, then reads the result through libzip or unpacks
 * it with the extractor and compares the trees. Write returns a bool and fills an error text; a
 * failed save must leave the old target and no temporary. Optional arguments add a rule for how
 * much of a file is kept, limits and a name check. Later tests use symlinks, file modes and a
 * forked child, so they need a POSIX system.
 */
#include "platform/zip/ZipFolderArchiver.h"

#include "platform/zip/ZipArchiveExtractor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace {

const char* RefuseDotNames(const QString& component)
{
    // The conditional binds more loosely than ||, so both names give the reason and any other name
    // gives nullptr, which accepts it.
    return component == QLatin1String(".") || component == QLatin1String("..") ? "a dot name" : nullptr;
}

// The workbook's rule in small: drive and stream marks refused as well.
const char* RefuseDriveAndDotNames(const QString& component)
{
    if (component.contains(QLatin1Char(':')))
        return "a drive or stream mark";
    // The word has nothing odd in it, so its refusal can come from this check alone.
    if (component == QLatin1String("refused"))
        return "refused by the caller";
    return RefuseDotNames(component);
}

void WriteTreeFile(const QString& path, const QByteArray& bytes)
{
    // Makes the missing parent folders, so a test can name a deep path at once.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Truncate drops the old tail when a shorter text goes over a longer file, as when the old
    // workbook is put back over a finished archive.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// For names that are not UTF-8, which no QString path can give.
void WriteRawTreeFile(const QByteArray& path, const QByteArray& bytes)
{
    // The bytes become the path as they are, without the conversion a QString would need.
    const std::filesystem::path file(path.toStdString());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    ASSERT_TRUE(out.write(bytes.constData(), bytes.size())) << path.toStdString();
}

QByteArray ReadTreeFile(const QString& path)
{
    QFile file(path);
    // The marker tells a file that is absent or cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every folder (with a trailing "/") and file below the root, with the
// file's bytes.
std::map<QString, QByteArray> TreeContents(const QString& root)
{
    // Sorted by name, so two trees compare equal whatever order the disk lists them in.
    std::map<QString, QByteArray> contents;
    // Starts with the empty path, the root itself. Later paths end in a slash and can be put
    // straight before a child's name.
    QStringList queue{QString()};
    while (!queue.isEmpty()) {
        const QString relative = queue.takeFirst();
        const QDir folder(root + QLatin1Char('/') + relative);
        // Hidden is needed for names that start with a dot.
        for (const QFileInfo& child : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString name = relative + child.fileName();
            if (child.isDir()) {
                // Folders get a key of their own with no bytes, so an empty one counts:
                // "EPUB/images/" is there though nothing lies in it.
                contents[name + QLatin1Char('/')] = QByteArray();
                queue.append(name + QLatin1Char('/'));
            } else {
                contents[name] = ReadTreeFile(child.filePath());
            }
        }
    }
    return contents;
}

struct ArchivedEntry {
    QString name;
    int method;
};

// Lists entries in the order the archive holds them, which the ordering test relies on. An archive
// that cannot be opened gives an empty list, so callers that compare the count fail.
std::vector<ArchivedEntry> ArchivedEntries(const QString& path)
{
    std::vector<ArchivedEntry> entries;
    int code = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &code);
    if (archive == nullptr)
        return entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        // The name in stat belongs to the archive, so it is copied into a QString before
        // zip_discard frees it.
        zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat);
        entries.push_back({QString::fromUtf8(stat.name), stat.comp_method});
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return entries;
}

class ZipFolderArchiverTest : public testing::Test {
protected:
    QString Root() const { return m_folder.filePath(QStringLiteral("workbook")); }
    // Lies beside the tree, not in it, so neither the archive nor a temporary next to it becomes
    // part of what is archived.
    QString Target() const { return m_folder.filePath(QStringLiteral("saved.vrlab")); }

    QTemporaryDir m_folder;
};

TEST_F(ZipFolderArchiverTest, EntriesComeBreadthFirstInCaseInsensitiveOrderAndSmallFilesAreStored)
{
    const QString epub = Root() + QStringLiteral("/EPUB/");
    WriteTreeFile(epub + QStringLiteral("b.txt"), "");
    // Five bytes, one more than A.txt: this one is expected deflated and that one stored.
    WriteTreeFile(epub + QStringLiteral("a.txt"), "12345");
    WriteTreeFile(epub + QStringLiteral("A.txt"), "1234");
    WriteTreeFile(epub + QStringLiteral("B/d.bin"), QByteArray(100, 'd'));
    WriteTreeFile(epub + QStringLiteral("B/c1"), "1");
    WriteTreeFile(epub + QStringLiteral(".dotted"), "a file like any other");
    ASSERT_TRUE(QDir().mkpath(epub + QStringLiteral("c")));
    // Both links are absent from the expected list: neither the linked file nor the linked folder
    // is archived.
    ASSERT_TRUE(QFile::link(epub + QStringLiteral("a.txt"), epub + QStringLiteral("link.txt")));
    ASSERT_TRUE(QFile::link(epub + QStringLiteral("B"), epub + QStringLiteral("linked folder")));

    QString error;
    ASSERT_TRUE(Platform::ZipFolderArchiver::Write(Root(), Target(), error)) << error.toStdString();
    // Whole levels come in turn: EPUB's children, folders and files mixed, before what lies in B.
    // Letter case does not count at first, so B/ falls between a.txt and b.txt; names that differ
    // by case alone still have a fixed order, A.txt before a.txt.
    const std::vector<ArchivedEntry> expected{
        {QStringLiteral("EPUB/"), ZIP_CM_STORE},        {QStringLiteral("EPUB/.dotted"), ZIP_CM_DEFLATE},
        {QStringLiteral("EPUB/A.txt"), ZIP_CM_STORE},
        {QStringLiteral("EPUB/a.txt"), ZIP_CM_DEFLATE}, {QStringLiteral("EPUB/B/"), ZIP_CM_STORE},
        {QStringLiteral("EPUB/b.txt"), ZIP_CM_STORE},   {QStringLiteral("EPUB/c/"), ZIP_CM_STORE},
        {QStringLiteral("EPUB/B/c1"), ZIP_CM_STORE},    {QStringLiteral("EPUB/B/d.bin"), ZIP_CM_DEFLATE},
    };
    const std::vector<ArchivedEntry> archived = ArchivedEntries(Target());
    // Must stop here on a mismatch, as the loop indexes both lists by the expected size.
    ASSERT_EQ(archived.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(archived[index].name, expected[index].name) << index;
        EXPECT_EQ(archived[index].method, expected[index].method) << expected[index].name.toStdString();
    }
}

TEST_F(ZipFolderArchiverTest, ATreeWithEmptyFoldersComesBackWhole)
{
    QByteArray binary;
    // Random bytes hardly shrink under Deflate, and zeros and line ends turn up among them.
    for (int index = 0; index < 70000; ++index)
        binary.append(static_cast<char>(QRandomGenerator::global()->bounded(256)));
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/main.xml"), "<QuarvoSuiteApplication/>");
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/cache.bin"), binary);
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/empty"), "");
    // Deflated in several chunks on several threads, joined into one stream.
    // Built in place: a sum of pieces added on would reserve its exact new
    // size, and so copy the whole text, on every row.
    constexpr int longCacheBytes = 3 * 1024 * 1024 + 12345;
    QByteArray longCache;
    // The loop tests the size before it adds a row, so the text can end a little past the wanted
    // length; the 32 spare bytes cover that last row.
    longCache.reserve(longCacheBytes + 32);
    // Row 1000 gives "1.000,23", since 1000 % 977 is 23.
    for (int row = 0; longCache.size() < longCacheBytes; ++row)
        longCache.append(QByteArray::number(row * 0.001, 'f', 3)).append(',').append(QByteArray::number(row % 977)).append('\n');
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/long.csv"), longCache);
    // Folders without files have to be carried by entries of their own, or the comparison at the
    // end would miss them.
    ASSERT_TRUE(QDir().mkpath(Root() + QStringLiteral("/EPUB/images")));
    ASSERT_TRUE(QDir().mkpath(Root() + QStringLiteral("/EPUB/config/videos/deeper/still")));

    QString error;
    ASSERT_TRUE(Platform::ZipFolderArchiver::Write(Root(), Target(), error)) << error.toStdString();
    const QString extracted = m_folder.filePath(QStringLiteral("extracted"));
    ASSERT_TRUE(Platform::ZipArchiveExtractor(&RefuseDotNames).ExtractInto(Target(), extracted, error))
        << error.toStdString();
    EXPECT_EQ(TreeContents(extracted), TreeContents(Root()));
}

TEST_F(ZipFolderArchiverTest, TheExtentRuleCutsOrLeavesOutFiles)
{
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/main.xml"), "<QuarvoSuiteApplication/>");
    // 4102 bytes on disk, of which the rule keeps the first 6.
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/laid-out"), QByteArray("stored") + QByteArray(4096, '\0'));
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/emptied"), QByteArray(64, '\0'));
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/short"), "abc");
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/orphan"), "nobody's");
    // An extent past the end, 100 for a file of 3 bytes, keeps the whole file. An extent of 0
    // keeps an empty entry, while LeftOut drops the entry altogether.
    const QHash<QString, qint64> extents{{QStringLiteral("EPUB/config/data/laid-out"), 6},
                                         {QStringLiteral("EPUB/config/data/emptied"), 0},
                                         {QStringLiteral("EPUB/config/data/short"), 100},
                                         {QStringLiteral("EPUB/config/data/orphan"), Platform::ZipFolderArchiver::LeftOut}};
    // Called with the entry's name and the path on disk, which must belong together. Names missing
    // from the table, such as main.xml, fall back to WholeFile.
    const auto rule = [&](const QString& name, const QString& path) {
        EXPECT_EQ(path, Root() + QLatin1Char('/') + name);
        return extents.value(name, Platform::ZipFolderArchiver::WholeFile);
    };

    QString error;
    ASSERT_TRUE(Platform::ZipFolderArchiver::Write(Root(), Target(), error, rule)) << error.toStdString();
    const QString extracted = m_folder.filePath(QStringLiteral("extracted"));
    ASSERT_TRUE(Platform::ZipArchiveExtractor(&RefuseDotNames).ExtractInto(Target(), extracted, error))
        << error.toStdString();
    const QString data = extracted + QStringLiteral("/EPUB/config/data/");
    EXPECT_EQ(ReadTreeFile(data + QStringLiteral("laid-out")), QByteArray("stored"));
    EXPECT_EQ(ReadTreeFile(data + QStringLiteral("emptied")), QByteArray());
    EXPECT_EQ(ReadTreeFile(data + QStringLiteral("short")), QByteArray("abc"));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("orphan")));
    EXPECT_EQ(ReadTreeFile(extracted + QStringLiteral("/EPUB/config/main.xml")), QByteArray("<QuarvoSuiteApplication/>"));
}

TEST_F(ZipFolderArchiverTest, AFailedWriteLeavesTheTargetAndNoTemporary)
{
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/main.xml"), "<new/>");
    struct Case {
        const char* what;
        QString root;
        QString target;
    };
    // A folder in the target's place cannot be replaced by the archive.
    const QString folderTarget = m_folder.filePath(QStringLiteral("folder.vrlab"));
    // The file inside keeps the folder from being empty, and its text later shows that the folder
    // was not touched.
    WriteTreeFile(folderTarget + QStringLiteral("/inside"), "kept");
    WriteTreeFile(Target(), "old workbook");
    // The paths are just strings at this point; the empty tree is made below, before the loop
    // runs.
    const Case cases[] = {
        {"missing tree", m_folder.filePath(QStringLiteral("missing")), Target()},
        {"empty tree", m_folder.filePath(QStringLiteral("empty")), Target()},
        {"folder in the target's place", Root(), folderTarget},
    };
    ASSERT_TRUE(QDir().mkpath(m_folder.filePath(QStringLiteral("empty"))));
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(Platform::ZipFolderArchiver::Write(c.root, c.target, error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    EXPECT_EQ(ReadTreeFile(Target()), QByteArray("old workbook"));
    EXPECT_EQ(ReadTreeFile(folderTarget + QStringLiteral("/inside")), QByteArray("kept"));
    // Just files are listed, so folder.vrlab and the trees do not count; a temporary would, hidden
    // or not.
    const QStringList left = QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("saved.vrlab")});
}

// The tree is refused whole before anything is written, so no archive is
// saved that opening would refuse.
TEST_F(ZipFolderArchiverTest, ATreePastWhatAnArchiveMayHoldIsRefusedBeforeAnythingIsWritten)
{
    // With the next file this makes five entries, as folders count too: EPUB/, EPUB/config/,
    // EPUB/config/data/, main.xml and cache. The contents add up to 600 + 600 = 1200 bytes.
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/main.xml"), QByteArray(600, 'm'));
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/cache"), QByteArray(600, 'c'));
    WriteTreeFile(Target(), "old workbook");
    Platform::ZipExtractionLimits fewEntries;
    fewEntries.maxEntries = 4;
    Platform::ZipExtractionLimits smallTotal;
    smallTotal.maxTotalBytes = 1000;
    struct Case {
        const char* what;
        Platform::ZipExtractionLimits limits;
        const char* reason;
    };
    // The error has to give both numbers, what the tree holds and what is allowed, so the count
    // must be complete and not stop at the first excess.
    const Case cases[] = {{"five entries past four", fewEntries, "5 entries, more than the 4"},
                          {"1200 bytes past 1000", smallTotal, "1200 bytes, more than the 1000"}};
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(Platform::ZipFolderArchiver::Write(Root(), Target(), error, {}, c.limits)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(ReadTreeFile(Target()), QByteArray("old workbook")) << c.what;
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("saved.vrlab")})
            << c.what;
    }
}

// Names the disk allows and an entry name may not come back as they were;
// the archive holds none of the marks the extractor refuses.
TEST_F(ZipFolderArchiverTest, NamesWithAColonOrABackslashComeBackAsTheyWere)
{
    WriteTreeFile(Root() + QStringLiteral("/EPUB/images/Shot 10:30.png"), "colon");
    WriteTreeFile(Root() + QStringLiteral("/EPUB/images/a\\b.png"), "backslash");
    WriteTreeFile(Root() + QStringLiteral("/EPUB/C:/inside"), "drive-like folder");
    // U+FFFD is what decoders put in place of bad bytes, yet here it is a real character of a
    // valid name and must not be taken for an error.
    WriteTreeFile(Root() + QStringLiteral("/EPUB/images/caf\u00e9 \U0001F600 \uFFFD.png"), "UTF-8 beyond ASCII");

    QString error;
    // The check refuses a colon, and the save must still succeed, so the plain colon of a disk
    // name must not reach it.
    ASSERT_TRUE(Platform::ZipFolderArchiver::Write(Root(), Target(), error, {}, {}, &RefuseDriveAndDotNames))
        << error.toStdString();
    // Reads the names as the archive holds them, before the extractor turns anything back.
    for (const ArchivedEntry& entry : ArchivedEntries(Target())) {
        EXPECT_FALSE(entry.name.contains(QLatin1Char(':'))) << entry.name.toStdString();
        EXPECT_FALSE(entry.name.contains(QLatin1Char('\\'))) << entry.name.toStdString();
    }
    const QString extracted = m_folder.filePath(QStringLiteral("extracted"));
    ASSERT_TRUE(Platform::ZipArchiveExtractor(&RefuseDriveAndDotNames).ExtractInto(Target(), extracted, error))
        << error.toStdString();
    // Equal trees mean that the extractor restored the colons and backslashes.
    EXPECT_EQ(TreeContents(extracted), TreeContents(Root()));
}

// What opening would refuse, and names that are not UTF-8 (which would be
// left out or come back as other names), are refused before anything is
// written, and the error names the file with what it holds escaped.
TEST_F(ZipFolderArchiverTest, NamesAnArchiveCannotCarryAreRefusedBeforeAnythingIsWritten)
{
    WriteTreeFile(Target(), "old workbook");
    struct Case {
        const char* what;
        // The path below the root as raw bytes, since some of the names are not UTF-8.
        QByteArray name;
        const char* reason;
        // How the error must show the name: control characters and bad bytes as \x with two hex
        // digits, valid characters as they are.
        QString logged;
    };
    const QString colonStandIn = QStringLiteral("EPUB/a") + QChar(0xF03A) + QStringLiteral("b");
    const QString backslashStandIn = QStringLiteral("EPUB/a") + QChar(0xF05C) + QStringLiteral("b");
    // The literal with \x01 is split, as the b after it would count as a further hex digit. The
    // Latin-1 folder's text ends in a quote, so the error has to name the folder and not the file
    // inside. The bytes c0 af are a two-byte spelling of the slash, ed a0 80 encodes U+D800, and
    // e2 82 lacks the last byte of three.
    const Case cases[] = {
        {"a control character", "EPUB/line\nbreak", "control character", QStringLiteral("EPUB/line\\x0abreak")},
        {"another control character", "EPUB/a\x01" "b.png", "control character", QStringLiteral("EPUB/a\\x01b.png")},
        {"the stand-in for a colon", colonStandIn.toUtf8(), "keeps for", colonStandIn},
        {"the stand-in for a backslash", backslashStandIn.toUtf8(), "keeps for", backslashStandIn},
        {"a name the caller's check refuses", "EPUB/refused", "refused by the caller", QStringLiteral("EPUB/refused")},
        {"a Latin-1 name", "EPUB/images/caf\xe9.png", "not UTF-8", QStringLiteral("EPUB/images/caf\\xe9.png")},
        {"a Latin-1 folder", "EPUB/caf\xe9/inside.png", "not UTF-8", QStringLiteral("EPUB/caf\\xe9\"")},
        {"an overlong form", "EPUB/\xc0\xaf", "not UTF-8", QStringLiteral("EPUB/\\xc0\\xaf")},
        {"a surrogate", "EPUB/\xed\xa0\x80.png", "not UTF-8", QStringLiteral("EPUB/\\xed\\xa0\\x80.png")},
        {"a cut sequence", "EPUB/a\xe2\x82", "not UTF-8", QStringLiteral("EPUB/a\\xe2\\x82")},
    };
    for (const Case& c : cases) {
        // Qt cannot name what is not UTF-8, so it could not remove it.
        std::filesystem::remove_all(QFile::encodeName(Root()).toStdString());
        // A proper file stands beside the bad name, so that name alone can be the cause of the
        // refusal.
        WriteTreeFile(Root() + QStringLiteral("/EPUB/main.xml"), "<QuarvoSuiteApplication/>");
        WriteRawTreeFile(QFile::encodeName(Root()) + '/' + c.name, "x");
        QString error;
        EXPECT_FALSE(Platform::ZipFolderArchiver::Write(Root(), Target(), error, {}, {}, &RefuseDriveAndDotNames))
            << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(c.logged)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(ReadTreeFile(Target()), QByteArray("old workbook")) << c.what;
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("saved.vrlab")})
            << c.what;
    }
    // The last case leaves a name that Qt cannot remove, so it has to go before the fixture's
    // folder is deleted.
    std::filesystem::remove_all(QFile::encodeName(Root()).toStdString());
}

// A save through a link replaces the file the link leads to, its temporary
// beside that file, and leaves the link a link.
TEST_F(ZipFolderArchiverTest, ASaveThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink)
{
    char linkText[256];
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/main.xml"), "<QuarvoSuiteApplication/>");
    // A relative link is read from the folder it really lies in, not from
    // the way there: "alias" leads to "deep/sub".
    ASSERT_TRUE(QDir().mkpath(m_folder.filePath(QStringLiteral("deep/sub"))));
    ASSERT_EQ(::symlink("deep/sub", QFile::encodeName(m_folder.filePath(QStringLiteral("alias"))).constData()), 0);
    struct Case {
        const char* what;
        QString link;
        QString linkTarget;
        // The file the save must replace.
        QString real;
    };
    const QString kept = m_folder.filePath(QStringLiteral("kept/real.vrlab"));
    // In the third case alias/wb.vrlab really lies in deep/sub, so ../target.vrlab means
    // deep/target.vrlab. Read from the path as written, it would mean target.vrlab in the top
    // folder, which is checked after the loop.
    const Case cases[] = {
        {"absolute link", QStringLiteral("link.vrlab"), kept, kept},
        {"relative link", QStringLiteral("link.vrlab"), QStringLiteral("kept/real.vrlab"), kept},
        {"relative link through a linked folder", QStringLiteral("alias/wb.vrlab"), QStringLiteral("../target.vrlab"),
         m_folder.filePath(QStringLiteral("deep/target.vrlab"))},
    };
    for (const Case& c : cases) {
        WriteTreeFile(c.real, "old workbook");
        const QString link = m_folder.filePath(c.link);
        // Removes the link and not the file behind it. The first two cases share a name, and
        // symlink fails when the name is taken.
        QFile::remove(link);
        ASSERT_EQ(::symlink(QFile::encodeName(c.linkTarget).constData(), QFile::encodeName(link).constData()), 0);
        QString error;
        ASSERT_TRUE(Platform::ZipFolderArchiver::Write(Root(), link, error)) << c.what << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.what;
        // readlink adds no terminating zero, so the length it returns bounds the text. On failure
        // it returns -1, which becomes 0 and an empty text that matches no case.
        const ssize_t linkLength = ::readlink(QFile::encodeName(link).constData(), linkText, sizeof linkText);
        EXPECT_EQ(QByteArray(linkText, static_cast<int>(std::max<ssize_t>(linkLength, 0))),
                  QFile::encodeName(c.linkTarget))
            << c.what;
        // The three are EPUB/, EPUB/config/ and main.xml, so the new archive went into the real
        // file.
        EXPECT_EQ(ArchivedEntries(c.real).size(), 3u) << c.what;
        // A temporary left beside the real file would show up here.
        EXPECT_EQ(QDir(QFileInfo(c.real).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(c.real).fileName()})
            << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("target.vrlab"))))
        << "the link was read from the way to its folder";
    // Links in a circle lead to no file: nothing is written.
    const QString circle = m_folder.filePath(QStringLiteral("circle.vrlab"));
    // The shortest circle, a link that leads to itself.
    ASSERT_EQ(::symlink("circle.vrlab", QFile::encodeName(circle).constData()), 0);
    QString error;
    EXPECT_FALSE(Platform::ZipFolderArchiver::Write(Root(), circle, error));
    EXPECT_TRUE(QFileInfo(circle).isSymLink());
}

TEST_F(ZipFolderArchiverTest, ASavedFileTakesTheModeOfTheFileItReplacesOrTheUsualModeOfANewOne)
{
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/main.xml"), "<QuarvoSuiteApplication/>");
    // New files usually ask for 0666; the mask 027 takes away group write and the rights of
    // others, which leaves 0640. The mask belongs to the whole process, so the old one is kept to
    // be set again.
    const mode_t previousMask = ::umask(027);
    struct Case {
        const char* what;
        // The mode of a file already at the target, or 0 for none.
        mode_t replaced;
        mode_t expected;
    };
    // 0664 has to survive a mask that would cut it to 0640, and 0600 must not be widened to the
    // mode of a new file.
    const Case cases[] = {{"a new file", 0, 0640}, {"a shared file", 0664, 0664}, {"a private file", 0600, 0600}};
    for (const Case& c : cases) {
        QFile::remove(Target());
        if (c.replaced != 0) {
            WriteTreeFile(Target(), "old");
            // The mask applies to files being created and not to chmod, so the exact mode can be
            // set here.
            ASSERT_EQ(::chmod(QFile::encodeName(Target()).constData(), c.replaced), 0);
        }
        QString error;
        ASSERT_TRUE(Platform::ZipFolderArchiver::Write(Root(), Target(), error)) << c.what << error.toStdString();
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(Target()).constData(), &status), 0);
        // Drops the file type bits and compares the permissions together with the setuid, setgid
        // and sticky bits.
        EXPECT_EQ(status.st_mode & 07777, c.expected) << c.what;
    }
    ::umask(previousMask);
}

TEST_F(ZipFolderArchiverTest, TheTemporariesAKilledSaveLeftGoWithTheNextSaveOfThatTarget)
{
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/main.xml"), "<QuarvoSuiteApplication/>");
    // Both names are a dot, the target's file name, ".saving-" and some suffix, which marks them
    // as temporaries of saved.vrlab.
    const QStringList stale{QStringLiteral(".saved.vrlab.saving-1a2b3c"), QStringLiteral(".saved.vrlab.saving-x")};
    // One belongs to another target and the other lacks the leading dot, so the clean-up must pass
    // them by.
    const QStringList kept{QStringLiteral(".other.vrlab.saving-1a2b3c"), QStringLiteral("saved.vrlab.saving-x")};
    for (const QString& name : stale + kept)
        WriteTreeFile(m_folder.filePath(name), "half an archive");
    QString error;
    ASSERT_TRUE(Platform::ZipFolderArchiver::Write(Root(), Target(), error)) << error.toStdString();
    QStringList expected = kept + QStringList{QStringLiteral("saved.vrlab")};
    // Both lists are sorted, so the order of the listing does not matter.
    expected.sort();
    QStringList left = QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, expected);
}

// A save killed at any moment leaves the file that was there byte for byte.
TEST_F(ZipFolderArchiverTest, ASaveKilledMidwayLeavesTheOldFile)
{
    // Random bytes do not compress, so 24 MiB of them give the save enough work that it can still
    // be running when the signal comes.
    QByteArray noise(24 * 1024 * 1024, '\0');
    // The size is a multiple of 4, so whole quint32 values fill the buffer and leave no tail of
    // zeros.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    WriteTreeFile(Root() + QStringLiteral("/EPUB/config/data/big.bin"), noise);
    const QByteArray old("PK old workbook bytes");
    WriteTreeFile(Target(), old);
    // The waits catch the save at different stages. A fast machine may finish first, which the
    // check below allows for.
    for (const int delayMs : {5, 40, 120}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, which runs no destructors or exit handlers. If it ran
        // on, its copy of the fixture would delete the temporary folder that the parent still
        // uses.
        if (child == 0) {
            QString error;
            Platform::ZipFolderArchiver::Write(Root(), Target(), error);
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(delayMs * 1000));
        ::kill(child, SIGKILL);
        // Waiting makes sure that the child is gone before the target is read. The signal may also
        // come after the child ended, and then the status is that of a normal exit.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A killed save must have left the old bytes. One that got to its end must have left a
        // whole archive, with EPUB/, EPUB/config/, EPUB/config/data/ and big.bin as its four
        // entries.
        if (WIFSIGNALED(status))
            EXPECT_EQ(ReadTreeFile(Target()), old) << delayMs;
        else
            EXPECT_EQ(ArchivedEntries(Target()).size(), 4u) << delayMs;
        // A finished save has replaced the target, so the old bytes are put back for the next
        // delay.
        WriteTreeFile(Target(), old);
    }
}

}  // namespace
