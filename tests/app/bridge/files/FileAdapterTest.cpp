/*
 * Exercises the file operations behind the page's file requests: listing, copying, making folders,
 * reading text, decoding Base64 and turning pictures into data URLs and back. Each test works in a
 * temporary tree and judges the outcome by the return value, by what is on disk afterwards and
 * often by the captured log. Many cases aim at what must stay untouched when an operation fails,
 * such as an old file or a folder that should not appear.
 */
#include "app/bridge/files/FileAdapter.h"

#include "app/bridge/files/FilesTestSupport.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <set>

namespace {

using namespace FilesTestSupport;

// A tree with a dot-file, a subfolder, an empty folder and a folder that
// holds only a dot-file.
class FileTreeTest : public testing::Test {
protected:
    // Each entry stands for one copying or listing rule: "a.txt" and "sub/b.txt" are visible,
    // ".settings" is hidden, "empty" has nothing in it, and "dotted" looks empty once its dot-file
    // is left out.
    void SetUp() override
    {
        ASSERT_TRUE(PutFile(m_tree / "lab/a.txt", "alpha"));
        ASSERT_TRUE(PutFile(m_tree / "lab/.settings", "hidden"));
        ASSERT_TRUE(PutFile(m_tree / "lab/sub/b.txt", "beta"));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_tree / "lab/empty")));
        ASSERT_TRUE(PutFile(m_tree / "lab/dotted/.only", "dot"));
    }

    TempTree m_tree;
};

// A set makes the comparison independent of the order in which the folder is listed.
std::set<std::string> NamesOf(const std::vector<FolderListingEntry>& listing)
{
    std::set<std::string> names;
    for (const FolderListingEntry& entry : listing)
        names.insert(entry.at("filename"));
    return names;
}

TEST_F(FileTreeTest, ListingLeavesOutDotNamesAndJoinsTheFolderTextUnchanged)
{
    const std::string folder = m_tree / "lab";
    const std::vector<FolderListingEntry> listing = FileAdapter::getFolderContents(folder);
    ASSERT_EQ(NamesOf(listing), (std::set<std::string>{"a.txt", "sub", "empty", "dotted"}));
    for (const FolderListingEntry& entry : listing) {
        const std::string& name = entry.at("filename");
        // Three keys and no more: "filename", "filePath" and "type".
        EXPECT_EQ(entry.size(), 3u) << name;
        EXPECT_EQ(entry.at("filePath"), folder + "/" + name);
        EXPECT_EQ(entry.at("type"), name == "a.txt" ? "file" : "folder") << name;
    }

    // The folder text is joined as given, so a trailing slash is doubled: "lab/" and "a.txt"
    // become "lab//a.txt".
    const std::vector<FolderListingEntry> slashed = FileAdapter::getFolderContents(folder + "/");
    ASSERT_FALSE(slashed.empty());
    EXPECT_EQ(slashed.front().at("filePath"), folder + "//" + slashed.front().at("filename"));

    // A folder with only hidden names, an empty one, a missing one and a plain file give the same
    // empty list, so a caller cannot tell them apart by it.
    for (const char* nothing : {"lab/dotted", "lab/empty", "lab/missing", "lab/a.txt"})
        EXPECT_TRUE(FileAdapter::getFolderContents(m_tree / nothing).empty()) << nothing;
}

TEST_F(FileTreeTest, CopyingAFolderTakesItsVisibleFilesAndMakesNoEmptyFolders)
{
    TestSupport::LogCapture log;
    EXPECT_TRUE(FileAdapter::copy(m_tree / "lab", m_tree / "copy"));
    EXPECT_EQ(FileText(m_tree / "copy/a.txt"), "alpha");
    EXPECT_EQ(FileText(m_tree / "copy/sub/b.txt"), "beta");
    for (const char* absent : {"copy/.settings", "copy/empty", "copy/dotted"})
        EXPECT_FALSE(IsThere(m_tree / absent)) << absent;

    // Copying an empty folder counts as success although no destination is made: folders come into
    // being only for the files copied into them.
    EXPECT_TRUE(FileAdapter::copy(m_tree / "lab/empty", m_tree / "nothing"));
    EXPECT_FALSE(IsThere(m_tree / "nothing"));
    EXPECT_TRUE(log.Messages().isEmpty());
}

TEST_F(FileTreeTest, CopyingAFileReplacesTheDestinationAndMakesItsFolders)
{
    // The old text is longer than "alpha", so a copy that did not cut the file first would leave a
    // tail behind.
    ASSERT_TRUE(PutFile(m_tree / "old.txt", "a much longer old text"));
    EXPECT_TRUE(FileAdapter::copy(m_tree / "lab/a.txt", m_tree / "old.txt"));
    EXPECT_EQ(FileText(m_tree / "old.txt"), "alpha");
    EXPECT_TRUE(FileAdapter::copy(m_tree / "lab/a.txt", m_tree / "new/deeper/a.txt"));
    EXPECT_EQ(FileText(m_tree / "new/deeper/a.txt"), "alpha");
}

TEST_F(FileTreeTest, CopyFailuresAnswerFalse)
{
    TestSupport::LogCapture log;
    EXPECT_FALSE(FileAdapter::copy(m_tree / "lab/missing.txt", m_tree / "to.txt"));
    EXPECT_FALSE(IsThere(m_tree / "to.txt"));
    EXPECT_TRUE(log.Messages().isEmpty()) << "a missing source is not reported";

    EXPECT_FALSE(FileAdapter::copy(m_tree / "lab/sub/b.txt", m_tree / "lab/a.txt/b.txt"));
    EXPECT_EQ(log.Count(QStringLiteral("FileAdapter::copy Error: 20")), 1);
    // section('/', 0, -2) drops the last component, so ".../lab/a.txt/b.txt" becomes
    // ".../lab/a.txt", the path the folder message would have named.
    EXPECT_EQ(log.Count(QStringLiteral("+++ Inside createDirectoryForFilePath(), got error 20 when creating path ") +
                        QString::fromStdString(m_tree / "lab/a.txt/b.txt").section('/', 0, -2)),
              0) << "the plain file itself exists, so only the copy fails";
    EXPECT_EQ(FileText(m_tree / "lab/a.txt"), "alpha");

    // Into itself it would copy its own copies without end.
    EXPECT_FALSE(FileAdapter::copy(m_tree / "lab", m_tree / "lab/sub/again"));
    // The trailing slash on the source must not hide that the destination lies inside it.
    EXPECT_FALSE(FileAdapter::copy(m_tree / "lab/", m_tree / "lab/inner"));
    // One message for each of the two refused copies. The checks that follow show that the refusal
    // comes before anything is created.
    EXPECT_EQ(log.Count(QStringLiteral("FileAdapter::copy Error: 22")), 2);
    EXPECT_FALSE(IsThere(m_tree / "lab/sub/again"));
    EXPECT_FALSE(IsThere(m_tree / "lab/inner"));
}

TEST_F(FileTreeTest, ALinkedFolderIsCopiedAsTheLink)
{
    ASSERT_TRUE(PutFile(m_tree / "outside/kept.txt", "outside"));
    // This link leads out of the copied tree; the copy must hold a link to the same target and not
    // the files behind it.
    ASSERT_TRUE(QFile::link(QString::fromStdString(m_tree / "outside"), QString::fromStdString(m_tree / "lab/out")));
    // A link back up would be a circle.
    ASSERT_TRUE(QFile::link(QString::fromStdString(m_tree / "lab"), QString::fromStdString(m_tree / "lab/sub/up")));
    // If links were followed, "lab/sub/up" would lead back to "lab" and the copy would descend
    // through sub/up again and again.
    EXPECT_TRUE(FileAdapter::copy(m_tree / "lab", m_tree / "copy"));
    EXPECT_EQ(QFileInfo(QString::fromStdString(m_tree / "copy/out")).symLinkTarget().toStdString(), m_tree / "outside");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(m_tree / "copy/sub/up")).isSymLink());
    EXPECT_EQ(FileText(m_tree / "copy/sub/b.txt"), "beta");
}

TEST(CreateDirectoryForFilePath, MakesEveryFolderAboveTheFileButNotTheFile)
{
    TempTree tree;
    createDirectoryForFilePath(tree / "one/two/three.txt");
    EXPECT_TRUE(IsFolder(tree / "one/two"));
    EXPECT_FALSE(IsThere(tree / "one/two/three.txt"));
    // With a slash at the end, the part after the last slash is empty, so the whole path counts as
    // folders. They exist already, and repeating the call does no harm.
    createDirectoryForFilePath(tree / "one/two/");
    EXPECT_TRUE(IsFolder(tree / "one/two"));

    const QString current = QDir::currentPath();
    // A bare name is resolved against the current folder, so the test moves into its tree to see
    // whether anything appears there. The current folder belongs to the whole process and is put
    // back right after the call.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(tree.Root())));
    createDirectoryForFilePath("plain");
    QDir::setCurrent(current);
    EXPECT_FALSE(IsThere(tree / "plain"));

    ASSERT_TRUE(PutFile(tree / "file", "x"));
    TestSupport::LogCapture log;
    createDirectoryForFilePath(tree / "file/below/name.txt");
    // The message names the first folder that could not be made, "file/below", because "file" is a
    // plain file.
    EXPECT_EQ(log.Count(QStringLiteral("+++ Inside createDirectoryForFilePath(), got error 20 when creating path ") +
                        QString::fromStdString(tree / "file/below")),
              1);
}

TEST(FileAdapterPaths, TheParentFolderDropsTheLastComponentAndKeepsTheRoot)
{
    struct ParentCase {
        const char* path;
        const char* parent;
    };
    // The cut is made at the last slash, so "/data/lab/" loses only its empty last part. A slash
    // at the very start is kept as the root, and a name without any slash gives an empty parent.
    for (const ParentCase& parent : {ParentCase{"/data/lab/run.txt", "/data/lab"}, ParentCase{"/data", "/"},
                                     ParentCase{"/", "/"}, ParentCase{"lab/run.txt", "lab"},
                                     ParentCase{"run.txt", ""}, ParentCase{"/data/lab/", "/data/lab"}})
        EXPECT_EQ(FileAdapter::getParentFolder(parent.path), parent.parent) << parent.path;
}

TEST(FileAdapterFiles, TextFilesAreReadByteForByte)
{
    TempTree tree;
    // The explicit length of 21 is needed to keep the zero byte: 10 for the first line with its
    // \r\n, 9 for the second with its \n, then the zero and 0xFF.
    const std::string bytes("line one\r\nline two\n\0\xff", 21);
    ASSERT_TRUE(PutFile(tree / "text.txt", bytes));
    EXPECT_EQ(FileAdapter::readTextFile(tree / "text.txt"), bytes);
    // A missing file reads as empty text, the same result as an empty file.
    EXPECT_EQ(FileAdapter::readTextFile(tree / "missing.txt"), "");
}

TEST(FileAdapterBase64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    struct DecodeCase {
        const char* text;
        std::string bytes;
    };
    // Stricter than the Base64Decode of the page service: a blank, a line break or "=" ends the
    // text here, so "Zm9v YmFy" gives "foo" and not "foobar". A single left-over character, as in
    // "Zm9vY", again adds no byte.
    for (const DecodeCase& decode :
         {DecodeCase{"Zm9vYmFy", "foobar"}, DecodeCase{"Zm9vYg==", "foob"}, DecodeCase{"Zm9vYg", "foob"},
          DecodeCase{"Zm9v=YmFy", "foo"}, DecodeCase{"Zm9v YmFy", "foo"}, DecodeCase{"Zm9v\nYmFy", "foo"},
          DecodeCase{"Zm9vY", "foo"}, DecodeCase{"AAEA", std::string("\0\x01\0", 3)}, DecodeCase{"", ""}})
        EXPECT_EQ(FileAdapter::base64Decode(decode.text), decode.bytes) << decode.text;
}

TEST(FileAdapterBase64, AppendingPutsThePayloadsOneAfterTheOther)
{
    TempTree tree;
    const std::string path = tree / "made/here/data.bin";
    EXPECT_TRUE(FileAdapter::appendBase64(path, "data:application/octet-stream;base64,AAEA"));
    // Only the part after "base64," matters, so a "data:" header is not required. "/wD/" holds 63,
    // 48, 3, 63, which makes FF 00 FF and follows the 00 01 00 of the first call.
    EXPECT_TRUE(FileAdapter::appendBase64(path, "base64,/wD/"));
    EXPECT_EQ(FileText(path), std::string("\0\x01\0\xff\0\xff", 6));

    TestSupport::LogCapture log;
    EXPECT_FALSE(FileAdapter::appendBase64(tree / "none.bin", "data:text/plain,AAEA"));
    EXPECT_EQ(log.Count(QStringLiteral("contents is not base64 string")), 1);
    // The text is checked before the file is opened, so a refused payload leaves no empty file.
    EXPECT_FALSE(IsThere(tree / "none.bin"));

    ASSERT_TRUE(PutFile(tree / "plain", "x"));
    EXPECT_FALSE(FileAdapter::appendBase64(tree / "plain/below.bin", "base64,AAEA"));
    EXPECT_EQ(FileText(tree / "plain"), "x");
}

// Encodes in memory, so the tests need no picture files of their own.
QByteArray EncodedPicture(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

TEST(FileAdapterPictures, PicturesBecomePngDataUrls)
{
    TempTree tree;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    image.setPixel(2, 1, qRgb(250, 0, 0));
    ASSERT_TRUE(PutFile(tree / "picture.png", EncodedPicture(image, "PNG").toStdString()));
    ASSERT_TRUE(PutFile(tree / "photo.jpg", EncodedPicture(image, "JPEG").toStdString()));
    const std::string prefix = "data:image/png;base64,";
    for (const char* name : {"picture.png", "photo.jpg"}) {
        const std::string url = FileAdapter::readImageDataBase64(tree / name);
        ASSERT_EQ(url.substr(0, prefix.size()), prefix) << name;
        // Decodes with Qt and not with the adapter's own decoder, so an error shared by its
        // encoding and decoding could not cancel out.
        const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(url.substr(prefix.size())));
        EXPECT_TRUE(png.startsWith("\x89PNG")) << name;
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png, "PNG")) << name;
        EXPECT_EQ(decoded.size(), QSize(3, 2)) << name;
        // Only the PNG source is compared by pixel; JPEG is lossy, so its colours may shift before
        // they get here.
        if (QLatin1String(name) == QLatin1String("picture.png")) {
            EXPECT_EQ(decoded.pixel(2, 1), qRgb(250, 0, 0));
        }
    }
}

TEST(FileAdapterPictures, WhatIsNoReadablePictureGivesThePrefixAlone)
{
    TempTree tree;
    ASSERT_TRUE(PutFile(tree / "notes.png", "not a picture at all"));
    // One pixel over the limit in width and only one high. At one bit per pixel the image stays
    // small although its side is too long.
    QImage wide(FileAdapter::MaxImageSide + 1, 1, QImage::Format_Mono);
    wide.fill(0);
    ASSERT_TRUE(PutFile(tree / "wide.png", EncodedPicture(wide, "PNG").toStdString()));
    QImage edge(FileAdapter::MaxImageSide, 1, QImage::Format_Mono);
    edge.fill(0);
    ASSERT_TRUE(PutFile(tree / "edge.png", EncodedPicture(edge, "PNG").toStdString()));
    for (const char* name : {"notes.png", "wide.png", "missing.png"})
        EXPECT_EQ(FileAdapter::readImageDataBase64(tree / name), "data:image/png;base64,") << name;
    // The prefix "data:image/png;base64," is 22 characters long, so anything longer carries
    // picture data.
    EXPECT_GT(FileAdapter::readImageDataBase64(tree / "edge.png").size(), 22u) << "the limit itself is allowed";
}

struct DataUrlCase {
    const char* name;
    int format;
    const char* dataUrl;
    bool saved;
    const char* bytes;  // what the file holds afterwards; null: no file
};

class SaveDataUrlTest : public testing::TestWithParam<DataUrlCase> {};

TEST_P(SaveDataUrlTest, WritesThePayloadOfAnImageDataUrlOnly)
{
    const DataUrlCase& save = GetParam();
    TempTree tree;
    const std::string path = tree / "shots/latest.png";
    // The path lies in a folder that does not exist yet, so a successful save must make "shots" as
    // well.
    EXPECT_EQ(FileAdapter::saveScreenshotToDisk(save.format, save.dataUrl, path), save.saved);
    if (save.bytes == nullptr)
        EXPECT_FALSE(IsThere(path));
    else
        EXPECT_EQ(FileText(path), save.bytes);
}

// The format decides only how long the URL must be: more than 22 characters for 0 and more than 23
// for 1, the lengths of the two prefixes. That is why the 23 characters of
// "data:image/png;base64,Z" fail with format 1. A PNG URL saved with format 1 still gives the
// whole "foobar", so the payload is found from the URL itself and not by cutting off 23
// characters. The last three refused texts are long enough and fail by their content.
INSTANTIATE_TEST_SUITE_P(
    Urls, SaveDataUrlTest,
    testing::Values(DataUrlCase{"Png", 0, "data:image/png;base64,Zm9vYmFy", true, "foobar"},
                    DataUrlCase{"Jpeg", 1, "data:image/jpeg;base64,Zm9vYmFy", true, "foobar"},
                    DataUrlCase{"PngAsTheJpegFormat", 1, "data:image/png;base64,Zm9vYmFy", true, "foobar"},
                    DataUrlCase{"JpegAsThePngFormat", 0, "data:image/jpeg;base64,Zm9vYmFy", true, "foobar"},
                    DataUrlCase{"JunkInThePayloadIsSkipped", 0, "data:image/png;base64,Zm9v\r\nYm Fy==", true,
                                "foobar"},
                    DataUrlCase{"ShorterThanThePrefix", 0, "data:image/png;base64", false, nullptr},
                    DataUrlCase{"ExactlyThePrefix", 0, "data:image/png;base64,", false, nullptr},
                    DataUrlCase{"NoLongerThanTheJpegPrefix", 1, "data:image/png;base64,Z", false, nullptr},
                    DataUrlCase{"NotAnImage", 0, "data:text/plain;base64,Zm9vYmFy", false, nullptr},
                    DataUrlCase{"NoTypeGiven", 0, "data:image/;base64,Zm9vYmFyZm9v", false, nullptr},
                    DataUrlCase{"NotBase64", 0, "data:image/png,Zm9vYmFyZm9vYmFy", false, nullptr},
                    DataUrlCase{"NoDataUrl", 0, "Zm9vYmFyZm9vYmFyZm9vYmFyZm9v", false, nullptr}),
    [](const testing::TestParamInfo<DataUrlCase>& info) { return std::string(info.param.name); });

TEST(SaveDataUrl, AnExistingFileIsReplacedAndAFileThatCannotBeMadeAnswersFalse)
{
    TempTree tree;
    ASSERT_TRUE(PutFile(tree / "shot.png", "an older and longer picture"));
    EXPECT_TRUE(FileAdapter::saveScreenshotToDisk(0, "data:image/png;base64,Zm9v", tree / "shot.png"));
    EXPECT_EQ(FileText(tree / "shot.png"), "foo");

    TestSupport::LogCapture log;
    // The first path runs through a plain file and the second is a folder; neither can be written
    // as a file.
    EXPECT_FALSE(FileAdapter::saveScreenshotToDisk(0, "data:image/png;base64,Zm9v", tree / "shot.png/below.png"));
    EXPECT_EQ(FileText(tree / "shot.png"), "foo");
    EXPECT_FALSE(FileAdapter::saveScreenshotToDisk(0, "data:image/png;base64,Zm9v", tree.Root()));
    EXPECT_TRUE(log.Contains(QStringLiteral("FileAdapter::saveScreenshotToDisk: could not write")));
}

// A picture that cannot be written whole leaves the one it was to replace.
TEST(SaveDataUrl, AWriteThatFailsHalfWayKeepsTheOldPicture)
{
    TempTree tree;
    const std::string path = tree / "shot.png";
    ASSERT_TRUE(PutFile(path, "the old picture"));
    // The payload decodes to 8192 bytes, twice the 4096 allowed below, so the write has to fail
    // after it has begun.
    const std::string dataUrl = "data:image/png;base64," + QByteArray(8192, 'p').toBase64().toStdString();
    // The size limit applies to the whole process and, once the hard limit is lowered, an ordinary
    // process cannot raise it again. It is therefore set in a child process.
    const int answer = TestSupport::RunInChild([&] {
        // By default this signal ends the process when a file grows past the limit. Ignored, it
        // lets the write fail with an error that the adapter can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        // The answer 3 keeps a failed setup apart from 0, the refused save that the test expects.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        return FileAdapter::saveScreenshotToDisk(0, dataUrl, path) ? 1 : 0;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(FileText(path), "the old picture");
    // Hidden files are listed too, so a half-written temporary file left beside the picture would
    // be noticed.
    EXPECT_EQ(QDir(QString::fromStdString(tree.Root())).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("shot.png")});
}

}  // namespace
