// The workbook requests of "ApplicationService" through the real dispatcher
// and data-engine thread, over a hardware root that records its detection
// switches and keeps a mark in its settings.
#include "app/bridge/ApplicationService.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/bridge/workbook/WorkbookStaging.h"
#include "app/support/BackEndFixture.h"
#include "app/support/FakeEngineLibraries.h"
#include "core/files/ApplicationFolders.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/ZipTestArchive.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomElement>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

using AppTestSupport::RequestText;
using TestSupport::ZipTestEntry;

// Keeps the last detection switch, not a count of them, so a test can see whether detection was
// left paused but not how often it was switched.
class DetectionRecordingDrosk final : public TestSupport::FakeDrosk {
public:
    void PauseDetection(bool, bool) override { paused = true; }
    void ResumeDetection() override { paused = false; }
    int SaveSettings(QDomElement& element) override
    {
        // Saving and loading share the attribute "mark", so this text shows up in loadedMark only
        // if the saved element found its way back to LoadSettings.
        element.setAttribute(QStringLiteral("mark"), QStringLiteral("saved hardware"));
        return 0;
    }
    int LoadSettings(const QDomElement& element) override
    {
        loadedMark = element.attribute(QStringLiteral("mark"));
        // Counted apart from the mark, so that a load of an element without a mark still shows.
        ++loads;
        return 0;
    }

    // Atomic because the switches can arrive on another thread than the one the test reads from.
    // The mark and the count are plain members, which the tests read only after the reply to their
    // request has come.
    std::atomic<bool> paused{false};
    QString loadedMark;
    int loads = 0;
};

class RecordingHardwareLibraries final : public AppTestSupport::NoExtraEngineLibraries {
public:
    explicit RecordingHardwareLibraries(DetectionRecordingDrosk& hardware) : m_hardware(hardware) {}
    Drosk::IDrosk* GetHardware() override { return &m_hardware; }

private:
    // A reference and not ownership: the test keeps the hardware to inspect it afterwards, so it
    // must outlive this object.
    DetectionRecordingDrosk& m_hardware;
};

QByteArray ReadWorkbookFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives a text of its own, so a comparison can tell it from an
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteWorkbookFile(const QString& path, const QByteArray& bytes)
{
    // QFile does not create folders, so the path is made first. An existing folder is no error for
    // mkpath.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every folder and file below the root with the file's bytes.
std::map<QString, QByteArray> WorkbookTree(const QString& root)
{
    std::map<QString, QByteArray> tree;
    // The walk starts at the root, whose relative path is empty. Queued folders end in a slash, so
    // a child's key is made by plain appending: "EPUB/", then "EPUB/config/", then
    // "EPUB/config/main.xml".
    QStringList queue{QString()};
    while (!queue.isEmpty()) {
        const QString relative = queue.takeFirst();
        const QDir folder(root + QLatin1Char('/') + relative);
        // Without the Hidden flag QDir leaves out names that begin with a dot, and a lost
        // "data/.dotted" would go unnoticed when two trees are compared.
        for (const QFileInfo& child : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString name = relative + child.fileName();
            if (child.isDir()) {
                // Folders get keys of their own, so a lost empty folder makes two trees differ.
                // The trailing slash keeps a folder apart from a file of the same name.
                tree[name + QLatin1Char('/')] = QByteArray();
                queue.append(name + QLatin1Char('/'));
            } else {
                tree[name] = ReadWorkbookFile(child.filePath());
            }
        }
    }
    return tree;
}

std::string QuotedPath(const QString& path)
{
    // Adds the quotes but escapes nothing, so it fits only paths without quotes, backslashes or
    // control characters. Other names go through ParamsText, where the JSON writer escapes them.
    return "\"" + path.toStdString() + "\"";
}

std::string ParamsText(const JsonObject& params)
{
    std::string text;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(WriteJson(params, text));
    return text;
}

class WorkbookRequestsTest : public AppTestSupport::BackEndFixture {
protected:
    std::unique_ptr<IDataEngineLibraries> MakeLibraries() override
    {
        // Hands the back end the fixture's own hardware object, so what the requests do to it can
        // be checked in m_hardware.
        return std::make_unique<RecordingHardwareLibraries>(m_hardware);
    }

    void SetUp() override
    {
        // The base fixture comes first, because Ask below already needs m_page. If the assertion
        // after it fails, GoogleTest skips the test's body.
        BackEndFixture::SetUp();
        ASSERT_EQ(Ask("staging", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    }

    // Sends one request and waits for its answer. Tests that need several requests under way at
    // once send them through m_page and collect the answers with Reply.
    JsonValue Ask(const std::string& id, const std::string& method, const std::string& params = "{}",
                  int timeoutMs = 5000)
    {
        m_page->Send(RequestText(id, "ApplicationService", method, params));
        return Reply(id, method, timeoutMs);
    }

    JsonValue Reply(const std::string& id, const std::string& method, int timeoutMs = 5000)
    {
        const auto reply = m_page->WaitReply(id, timeoutMs);
        EXPECT_TRUE(reply.has_value()) << method;
        // A missing reply becomes a string, which equals neither true nor false and is not null,
        // so the caller's own check fails too instead of passing by chance.
        return reply ? reply->result : JsonValue("no reply");
    }

    JsonValue AskFiles(const std::string& id, const std::string& method, const JsonObject& params)
    {
        m_page->Send(RequestText(id, "FileHandler", method, ParamsText(params)));
        return Reply(id, method);
    }

    QString Staging() const { return WorkbookStaging::Root(WorkbookStaging::WorkbookFolderName()); }
    // Ends in a slash, so the tests append a file name or "data/..." directly.
    QString Config() const { return Staging() + QStringLiteral("/EPUB/config/"); }
    QString Outside(const QString& name) const { return m_outside.filePath(name); }

    DetectionRecordingDrosk m_hardware;
    QTemporaryDir m_outside;
};

TEST_F(WorkbookRequestsTest, CleaningRemovesOnlyPlainJsonFilesOfTheConfigFolder)
{
    struct Case {
        const char* name;
        bool kept;
    };
    // The suffix is matched with its case, so "b.JSON" stays. It must be the end of the name, so
    // "c.json.txt" stays. Folders below are not searched, so "data/d.json" stays. A name that is
    // nothing but the suffix still counts and goes.
    const Case cases[] = {{"a.json", false}, {"b.JSON", true}, {"c.json.txt", true}, {"data/d.json", true},
                          {"main.xml", true}, {".json", false}};
    for (const Case& c : cases)
        WriteWorkbookFile(Config() + QLatin1String(c.name), "x");
    EXPECT_EQ(Ask("clean", "cleanStagingArea"), JsonValue(true));
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(Config() + QLatin1String(c.name)), c.kept) << c.name;
}

TEST_F(WorkbookRequestsTest, ASavedWorkbookOpensAgainAsItWasSaved)
{
    WriteWorkbookFile(Config() + QStringLiteral("data/cache.tmp"), QByteArray(5000, 'c'));
    WriteWorkbookFile(Config() + QStringLiteral("images/tiny"), "abc");
    WriteWorkbookFile(Config() + QStringLiteral("data/.dotted"), "a file like any other");
    const QString saved = Outside(QStringLiteral("saved.vrlab"));
    // The target already exists, so the save has to replace it and not merely create it.
    WriteWorkbookFile(saved, "an older file of that name");
    // What a save killed before its rename left beside the target.
    WriteWorkbookFile(Outside(QStringLiteral(".saved.vrlab.saving-k1ll3d")), "half an archive");
    // A file of the target's name in the data folder is not touched.
    WriteWorkbookFile(QString::fromStdString(FileAdapter::getAppDataFolderPath()) + QStringLiteral("/saved.vrlab"),
                      "bystander");
    ASSERT_EQ(Ask("save", "save", "{\"sourceFilePath\":" + QuotedPath(saved) + "}"), JsonValue(true));
    EXPECT_EQ(ReadWorkbookFile(QString::fromStdString(FileAdapter::getAppDataFolderPath()) +
                               QStringLiteral("/saved.vrlab")),
              QByteArray("bystander"));
    EXPECT_FALSE(m_hardware.paused);
    // Only the archive may remain, hidden files included: both the leftover planted above and the
    // temporary of this save must be gone.
    EXPECT_EQ(QDir(m_outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("saved.vrlab")});
    // Taken after the save and not before it, because the save itself writes main.xml into the
    // staging tree.
    const std::map<QString, QByteArray> savedTree = WorkbookTree(Staging());
    EXPECT_TRUE(savedTree.count(QStringLiteral("EPUB/config/main.xml")));
    EXPECT_TRUE(savedTree.count(QStringLiteral("EPUB/config/data/.dotted")));

    // The tree is changed both ways, one file removed and one added. Equality after the open then
    // shows that the old tree was replaced: merging the archive into it would leave later.tmp
    // behind.
    QFile::remove(Config() + QStringLiteral("data/cache.tmp"));
    WriteWorkbookFile(Config() + QStringLiteral("data/later.tmp"), "made after the save");
    ASSERT_EQ(Ask("open", "open", "{\"sourceFilePath\":" + QuotedPath(saved) + "}"), JsonValue(true));
    EXPECT_EQ(WorkbookTree(Staging()), savedTree);
    // The mark has made the whole trip: SaveSettings, the main document, the archive, the
    // extraction and LoadSettings.
    EXPECT_EQ(m_hardware.loadedMark, QStringLiteral("saved hardware"));
    EXPECT_FALSE(m_hardware.paused);
    // Nothing of the open is left beside the staging tree.
    EXPECT_EQ(QDir(QString::fromStdString(FileAdapter::getAppDataFolderPath()))
                  .entryList({QStringLiteral(".workbook-opening-*")}, QDir::Dirs | QDir::Hidden),
              QStringList());
}

// A long recording or a video makes one file larger than a whole archive
// may be read into memory; extraction streams it to disk.
TEST_F(WorkbookRequestsTest, AWorkbookWithAnEntryPast256MebibytesOpensAgain)
{
    const QString large = Config() + QStringLiteral("videos/long.bin");
    // 257 MiB is 269484032 bytes, one MiB past the limit in the test's name. The product is formed
    // in 64 bits.
    constexpr qint64 largeBytes = qint64(257) * 1024 * 1024;
    const QByteArray ending("the last bytes");
    {
        WriteWorkbookFile(large, QByteArray());
        QFile file(large);
        // Sparse: the disk holds only the ending.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is stretched to 14 bytes short of its full size, and the 14 bytes of the ending
        // then bring it to exactly largeBytes.
        ASSERT_TRUE(file.resize(largeBytes - ending.size()));
        ASSERT_TRUE(file.seek(largeBytes - ending.size()));
        ASSERT_EQ(file.write(ending), ending.size());
    }
    const QString saved = Outside(QStringLiteral("large.vrlab"));
    // Packing and unpacking this much can outlast the usual five seconds, so both requests get
    // five minutes.
    ASSERT_EQ(Ask("save", "save", "{\"sourceFilePath\":" + QuotedPath(saved) + "}", 300000), JsonValue(true));
    // With the staged file gone, only the archive can bring it back.
    ASSERT_TRUE(QFile::remove(large));
    ASSERT_EQ(Ask("open", "open", "{\"sourceFilePath\":" + QuotedPath(saved) + "}", 300000), JsonValue(true));
    QFile reopened(large);
    ASSERT_TRUE(reopened.open(QIODevice::ReadOnly));
    EXPECT_EQ(reopened.size(), largeBytes);
    // Comparing the size and the last bytes shows that the entry was not cut short, without
    // holding the whole file in memory.
    ASSERT_TRUE(reopened.seek(largeBytes - ending.size()));
    EXPECT_EQ(reopened.readAll(), ending);
}

// Two opens at once: each comes whole, one after the other, and neither
// removes the other's extraction on its way.
TEST_F(WorkbookRequestsTest, TwoOpensAtOnceEachOpenWholeOneAfterTheOther)
{
    // Maps each archive's path to the tree it was saved from.
    std::map<QString, std::map<QString, QByteArray>> trees;
    for (const char* name : {"first", "second"}) {
        // Eight MiB in each workbook give an extraction some length, so that two opens sent
        // together can overlap. The first letter of the name shifts the pattern: the bytes start
        // with 102 >> 3 = 12 for "first" and 115 >> 3 = 14 for "second".
        QByteArray noise(8 * 1024 * 1024, '\0');
        // Unsigned, so the product wraps instead of overflowing.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>((static_cast<unsigned>(i) * 7919u + static_cast<unsigned>(name[0])) >> 3);
        WriteWorkbookFile(Config() + QStringLiteral("data/recorded.bin"), noise);
        // Both workbooks use the same file names with different contents, so a mixture of the two
        // would match neither saved tree.
        WriteWorkbookFile(Config() + QStringLiteral("data/which"), name);
        const QString archive = Outside(QLatin1String(name) + QStringLiteral(".vrlab"));
        ASSERT_EQ(Ask(std::string("save ") + name, "save", "{\"sourceFilePath\":" + QuotedPath(archive) + "}", 60000),
                  JsonValue(true));
        trees[archive] = WorkbookTree(Staging());
    }
    for (int round = 0; round < 3; ++round) {
        // The round's number goes into the request ids, so a reply from an earlier round cannot be
        // taken for one of this round.
        const std::string suffix = std::to_string(round);
        for (const auto& [archive, tree] : trees)
            m_page->Send(RequestText("open " + archive.toStdString() + suffix, "ApplicationService", "open",
                                     "{\"sourceFilePath\":" + QuotedPath(archive) + "}"));
        // Waiting starts only after both requests are sent; an Ask in the loop above would have
        // run the opens strictly one by one.
        for (const auto& [archive, tree] : trees)
            EXPECT_EQ(Reply("open " + archive.toStdString() + suffix, "open", 60000), JsonValue(true)) << round;
        // Either workbook may be the one that stays, but the tree has to equal one of them
        // completely.
        const std::map<QString, QByteArray> opened = WorkbookTree(Staging());
        EXPECT_TRUE(opened == trees.begin()->second || opened == trees.rbegin()->second) << round;
        EXPECT_EQ(QDir(QString::fromStdString(FileAdapter::getAppDataFolderPath()))
                      .entryList({QStringLiteral(".workbook-opening-*")}, QDir::Dirs | QDir::Hidden),
                  QStringList())
            << round;
    }
}

// The page names a picture as its user did; the saved workbook carries the
// name and opens with it again.
TEST_F(WorkbookRequestsTest, FilesThePageNamesWithAColonOrABackslashSurviveASaveAndAnOpen)
{
    const QString picture = Outside(QStringLiteral("picture.png"));
    WriteWorkbookFile(picture, "png bytes");
    const std::string colon = QString(Config() + QStringLiteral("images/Shot 10:30.png")).toStdString();
    // The doubled backslash is C++ escaping: the file name holds a single one, which is an
    // ordinary character in a Linux file name.
    const std::string backslash = QString(Config() + QStringLiteral("images/Shot 10\\30.txt")).toStdString();
    // These paths go through ParamsText because a bare backslash before the 3 would not be valid
    // JSON.
    ASSERT_EQ(AskFiles("copy", "copy", {{"sourceFilePath", picture.toStdString()}, {"destinationFilePath", colon}}),
              JsonValue(true));
    ASSERT_EQ(AskFiles("write", "writeTextFile", {{"destinationFilePath", backslash}, {"contents", "notes"}}),
              JsonValue(true));
    const QString saved = Outside(QStringLiteral("named.vrlab"));
    ASSERT_EQ(Ask("save", "save", ParamsText({{"sourceFilePath", saved.toStdString()}})), JsonValue(true));
    const std::map<QString, QByteArray> savedTree = WorkbookTree(Staging());
    // Both files are removed from the staging tree, so the contents checked at the end can only
    // come from the archive.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(colon)));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(backslash)));

    ASSERT_EQ(Ask("open", "open", ParamsText({{"sourceFilePath", saved.toStdString()}})), JsonValue(true));
    EXPECT_EQ(WorkbookTree(Staging()), savedTree);
    EXPECT_EQ(ReadWorkbookFile(QString::fromStdString(colon)), QByteArray("png bytes"));
    EXPECT_EQ(ReadWorkbookFile(QString::fromStdString(backslash)), QByteArray("notes"));
}

// A name no workbook could give back is refused where it comes in, and a
// tree that holds one anyway is not saved, so no saved workbook fails to open.
TEST_F(WorkbookRequestsTest, NamesNoWorkbookCouldGiveBackAreRefusedByTheFileRequestsAndTheSave)
{
    const QString picture = Outside(QStringLiteral("picture.png"));
    WriteWorkbookFile(picture, "png bytes");
    // One name holds a line break, the other the private-use character U+F03A. Both are valid on
    // disk, so it is the request that has to refuse them.
    const QString unusable[] = {Config() + QStringLiteral("images/line\nbreak.png"),
                                Config() + QStringLiteral("images/Shot 10") + QChar(0xF03A) + QStringLiteral("30.png")};
    for (const QString& path : unusable) {
        // The log shows the control character escaped.
        const QString logged = QString(path).replace(QLatin1Char('\n'), QStringLiteral("\\x0a"));
        TestSupport::LogCapture log;
        EXPECT_EQ(AskFiles("write", "writeTextFile", {{"destinationFilePath", path.toStdString()}, {"contents", "x"}}),
                  JsonValue(false));
        EXPECT_EQ(AskFiles("copy", "copy",
                           {{"sourceFilePath", picture.toStdString()}, {"destinationFilePath", path.toStdString()}}),
                  JsonValue(false));
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(log.Contains(QStringLiteral("FileHandler::writeTextFile: ") + logged));
        EXPECT_TRUE(log.Contains(QStringLiteral("FileHandler::copy: ") + logged));
    }
    // Outside the staging tree the page names files as it likes.
    const std::string outside = Outside(QStringLiteral("line\nbreak.txt")).toStdString();
    EXPECT_EQ(AskFiles("out", "writeTextFile", {{"destinationFilePath", outside}, {"contents", "x"}}),
              JsonValue(true));

    // Put there by something other than the page.
    WriteWorkbookFile(unusable[0], "x");
    const QString saved = Outside(QStringLiteral("kept.vrlab"));
    WriteWorkbookFile(saved, "the workbook saved before");
    TestSupport::LogCapture log;
    // The save must fail without harm to its target: the older workbook of that name keeps its
    // bytes.
    EXPECT_EQ(Ask("save", "save", ParamsText({{"sourceFilePath", saved.toStdString()}})), JsonValue(false));
    EXPECT_TRUE(log.Contains(QStringLiteral("ApplicationService::saveEpub: ") + saved));
    EXPECT_EQ(ReadWorkbookFile(saved), QByteArray("the workbook saved before"));
}

// Where no folder can be made (a file stands where the data folder would be,
// which binds root as well) the staging area is not there, and the request
// says so.
TEST_F(WorkbookRequestsTest, AStagingAreaThatCannotBeMadeAnswersFalse)
{
    const QString data = QString::fromStdString(FileAdapter::getAppDataFolderPath());
    // The real folder is moved aside and not deleted, so that it can be put back at the end of the
    // test.
    const QString kept = data + QStringLiteral(".kept");
    ASSERT_TRUE(QDir().rename(data, kept));
    WriteWorkbookFile(data, "a file, not a folder");
    // The request must answer false with either setting: neither the clearing nor the plain
    // creation may report a folder that is not there.
    for (const char* params : {R"({"clearExistingStaging":false})", R"({"clearExistingStaging":true})"}) {
        TestSupport::LogCapture log;
        EXPECT_EQ(Ask("staging", "createStagingArea", params), JsonValue(false)) << params;
        EXPECT_TRUE(log.Contains(QStringLiteral("ApplicationService::createStagingArea: ") + Staging())) << params;
        EXPECT_FALSE(QFileInfo(Config()).isDir()) << params;
    }
    // The file has to go first, since the folder cannot take its name back while it stands there.
    // The request after it shows that the failure leaves nothing behind that blocks a later
    // success.
    ASSERT_TRUE(QFile::remove(data));
    ASSERT_TRUE(QDir().rename(kept, data));
    EXPECT_EQ(Ask("staging", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    EXPECT_TRUE(QFileInfo(Config() + QStringLiteral("data")).isDir());
}

// A folder from the user's disk comes in whole or not at all: a name inside
// that no workbook could carry (not UTF-8, or a control character) refuses
// the copy or move before anything is copied, naming it; a staged file with
// such a name, put there otherwise, fails the save, which names it too.
TEST_F(WorkbookRequestsTest, AFolderHoldingANameNoWorkbookCarriesIsRefusedWholeAndTheSaveNamesIt)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Kept as raw bytes, because a QString holds UTF-16 and would not carry a byte that is not
        // valid UTF-8 unchanged to the disk.
        std::string name;
        QString logged;
    };
    // The second name is split into two literals because a hex escape takes all hex digits that
    // follow: "\x01b" would be read as one escape including the b.
    const Case cases[] = {
        {"a Latin-1 name", "caf\xe9.png", QStringLiteral("caf\\xe9.png")},
        {"a control character", "a\x01" "b.png", QStringLiteral("a\\x01b.png")},
    };
    const std::string destination = QString(Config() + QStringLiteral("images/pictures")).toStdString();
    int number = 0;
    for (const Case& c : cases) {
        const std::string source = Outside(QStringLiteral("pictures%1").arg(++number)).toStdString();
        // Also creates the source folder, which the stream on the next line needs, as it makes no
        // folders itself.
        WriteWorkbookFile(QString::fromStdString(source + "/good.png"), "good");
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before any request looks at it.
        std::ofstream(source + "/" + c.name, std::ios::binary) << "bad";
        for (const char* method : {"copy", "move"}) {
            TestSupport::LogCapture log;
            EXPECT_EQ(AskFiles(method, method, {{"sourceFilePath", source}, {"destinationFilePath", destination}}),
                      JsonValue(false))
                << method << " " << c.what;
            // The destination folder itself must be absent: good.png, which could have been
            // copied, must not have been brought over either.
            EXPECT_FALSE(fs::exists(destination)) << method << " " << c.what;
            // The log names the path the file would have had in the destination, not its source,
            // with the offending byte escaped.
            EXPECT_TRUE(log.Contains(QStringLiteral("FileHandler::%1: %2/").arg(QLatin1String(method),
                                                                               QString::fromStdString(destination)) +
                                     c.logged))
                << method << " " << c.what;
            // The copy and the move use the same source folder. After a refused move both files
            // must still stand in it.
            EXPECT_EQ(ReadWorkbookFile(QString::fromStdString(source + "/good.png")), QByteArray("good"));
            EXPECT_TRUE(fs::exists(source + "/" + c.name)) << method << " " << c.what;
        }
    }

    // As a copy put it there before names were checked.
    const std::string staged = QString(Config() + QStringLiteral("images/")).toStdString() + cases[0].name;
    std::ofstream(staged, std::ios::binary) << "bad";
    const QString saved = Outside(QStringLiteral("kept.vrlab"));
    WriteWorkbookFile(saved, "the workbook saved before");
    TestSupport::LogCapture log;
    EXPECT_EQ(Ask("save", "save", ParamsText({{"sourceFilePath", saved.toStdString()}})), JsonValue(false));
    EXPECT_TRUE(log.Contains(QStringLiteral("EPUB/config/images/") + cases[0].logged));
    EXPECT_EQ(ReadWorkbookFile(saved), QByteArray("the workbook saved before"));

    // A new workbook clears it with the rest, and saves again.
    EXPECT_EQ(Ask("new", "createStagingArea", R"({"clearExistingStaging":true})"), JsonValue(true));
    // symlink_status looks at the entry itself and does not follow links, so anything left under
    // that name would count.
    EXPECT_FALSE(fs::exists(fs::symlink_status(staged)));
    EXPECT_EQ(Ask("save again", "save", ParamsText({{"sourceFilePath", saved.toStdString()}})), JsonValue(true));
}

// A save holds the workbook until its archive is in place: the requests that
// rewrite the main document or reset the libraries wait for it, so the
// archive never holds two versions of the workbook.
TEST_F(WorkbookRequestsTest, HardwareStateRequestsAndTheResetWaitForASaveInProgress)
{
    // Bytes deflate cannot shrink, enough that the archive takes a while.
    QByteArray noise(64 * 1024 * 1024, '\0');
    // The start value must not be zero: the shifts and exclusive-ors below would then give zero
    // for every byte, which deflate shrinks to almost nothing. A fixed value gives the same bytes
    // in each run.
    quint64 state = 88172645463325252ull;
    for (char& byte : noise) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Only the lowest eight bits of the state are used for each byte.
        byte = static_cast<char>(state);
    }
    WriteWorkbookFile(Config() + QStringLiteral("videos/long.bin"), noise);
    const QString saved = Outside(QStringLiteral("busy.vrlab"));
    const QDir outside(m_outside.path());
    for (const char* method : {"saveHardwareState", "restoreHardwareState", "resetSubsystems"}) {
        // Removes the archive of the previous round, so that finding it further down proves that
        // this round's save has finished it.
        QFile::remove(saved);
        const std::string saveId = std::string("save before ") + method;
        // Sent without waiting for the reply, since the next request has to arrive while this save
        // is still at work.
        m_page->Send(RequestText(saveId, "ApplicationService", "save", "{\"sourceFilePath\":" + QuotedPath(saved) + "}"));
        // The temporary beside the target shows the archive being written.
        ASSERT_TRUE(TestSupport::ProcessEventsUntil(
            [&outside] {
                return !outside.entryList({QStringLiteral(".busy.vrlab.saving-*")}, QDir::Files | QDir::Hidden)
                            .isEmpty();
            },
            60000))
            << method;
        // Returns when the second request is answered. The wait is long because that answer may
        // come only after the rest of the archive is written.
        EXPECT_EQ(Ask(method, method, "{}", 60000), JsonValue(true)) << method;
        // Checked before the save's own reply is collected: waiting for that first would let the
        // archive be finished in the meantime and prove nothing about the order.
        EXPECT_TRUE(QFileInfo(saved).isFile()) << method << " answered while the save was still archiving";
        EXPECT_EQ(Reply(saveId, "save", 60000), JsonValue(true)) << method;
        ASSERT_TRUE(WaitUntilDrained());
    }
}

// The workspace takes an archive below its EPUB folder and becomes the
// experiment staging folder; the libraries are not touched.
TEST_F(WorkbookRequestsTest, AnOpenedWorkspaceHoldsTheArchiveAndTakesTheDataFiles)
{
    WriteWorkbookFile(Config() + QStringLiteral("data/recorded.bin"), QByteArray(3000, 'r'));
    const QString archive = Outside(QStringLiteral("space.vrlab"));
    ASSERT_EQ(Ask("save", "save", "{\"sourceFilePath\":" + QuotedPath(archive) + "}"), JsonValue(true));
    const std::map<QString, QByteArray> saved = WorkbookTree(Staging());
    const QString workspace = WorkbookStaging::Root(WorkbookStaging::WorkspaceFolderName());
    ASSERT_EQ(Ask("space", "openWorkspace",
                  "{\"sourceFilePath\":" + QuotedPath(archive) + R"(,"subStagePath":"lab","importRootNode":""})"),
              JsonValue(true));
    // The archive keeps its own EPUB folder below the sub-path, so its main document lands in
    // "EPUB/lab/EPUB/config/main.xml" of the workspace.
    EXPECT_EQ(WorkbookTree(workspace + QStringLiteral("/EPUB/lab")), saved);
    // New data goes to the workspace's own config folder, not to the one of the archive under
    // "lab".
    EXPECT_EQ(GetExperimentStagingSubfolder(StagingSubfolderKind::Data).absolutePath(),
              QDir(workspace + QStringLiteral("/EPUB/config/data")).absolutePath());
    EXPECT_EQ(m_hardware.loads, 0);
    ASSERT_EQ(Ask("back", "createStagingArea", R"({"clearExistingStaging":false})"), JsonValue(true));
}

// A refused archive leaves the open workbook's files as they were, reads
// nothing into the libraries and leaves detection running.
TEST_F(WorkbookRequestsTest, HostileOrBrokenArchivesAreRefusedBeforeTheWorkbookIsTouched)
{
    // The open workbook gets known contents without a Hardware element, and the snapshot below is
    // what each refusal must leave as it was.
    WriteWorkbookFile(Config() + QStringLiteral("main.xml"), "<QuarvoSuiteApplication/>");
    WriteWorkbookFile(Config() + QStringLiteral("data/recorded.tmp"), "recorded values");
    const std::map<QString, QByteArray> before = WorkbookTree(Staging());
    // Carries a Hardware element, so a document that was read in spite of the refusal would show
    // in the hardware's load count.
    const QByteArray mainDocument("<QuarvoSuiteApplication><Hardware mark='hostile'/></QuarvoSuiteApplication>");
    // A valid main document stands beside each bad entry, so that the archive is refused for that
    // entry and not for lack of a document.
    const ZipTestEntry goodMain{QStringLiteral("EPUB/config/main.xml"), mainDocument, ZipTestEntry::Method::Deflate,
                                {}, 0};
    auto entry = [](const char* name, const QByteArray& bytes) {
        return ZipTestEntry{QLatin1String(name), bytes, ZipTestEntry::Method::Deflate, {}, 0};
    };
    struct Case {
        const char* what;
        std::vector<ZipTestEntry> entries;
        QByteArray rawBytes;
    };
    // In the link entry, 0120777 is the Unix mode of a symbolic link with full permissions, and
    // the entry's bytes "/etc" are its target. In the case after it, "EPUB/x" would have to be a
    // file and also the folder of "y". The last case has no entries, so its raw bytes are written
    // as the file itself.
    const Case cases[] = {
        {"zip slip", {goodMain, entry("EPUB/../../../escaped", "x")}, {}},
        {"absolute name", {goodMain, entry("/tmp/escaped", "x")}, {}},
        {"drive letter", {goodMain, entry("C:/escaped", "x")}, {}},
        {"link entry",
         {goodMain, ZipTestEntry{QStringLiteral("EPUB/link"), "/etc", ZipTestEntry::Method::Store, {}, 0120777}},
         {}},
        {"file and folder of one name", {goodMain, entry("EPUB/x", "1"), entry("EPUB/x/y", "2")}, {}},
        {"no main document", {entry("EPUB/config/data/only.tmp", "x")}, {}},
        {"a main document of another root", {entry("EPUB/config/main.xml", "<Other/>")}, {}},
        {"a main document 10000 levels deep",
         {entry("EPUB/config/main.xml", "<QuarvoSuiteApplication>" + QByteArray("<a>").repeated(10000) +
                                            QByteArray("</a>").repeated(10000) + "</QuarvoSuiteApplication>")},
         {}},
        {"no archive at all", {}, "PK but nothing more"},
    };
    const QString archive = Outside(QStringLiteral("hostile.vrlab"));
    for (const Case& c : cases) {
        if (c.entries.empty())
            WriteWorkbookFile(archive, c.rawBytes);
        else
            ASSERT_TRUE(TestSupport::WriteZipTestArchive(archive, c.entries)) << c.what;
        TestSupport::LogCapture log;
        EXPECT_EQ(Ask(c.what, "open", "{\"sourceFilePath\":" + QuotedPath(archive) + "}"), JsonValue(false))
            << c.what;
        EXPECT_TRUE(log.Contains(QStringLiteral("ApplicationService::openEpub: ") + archive)) << c.what;
        // The trees are compared inside EXPECT_TRUE, so a failure prints the case's name and not
        // every file's bytes.
        EXPECT_TRUE(WorkbookTree(Staging()) == before) << c.what;
        EXPECT_EQ(m_hardware.loads, 0) << c.what;
        // Shows only that detection is not left paused; a pause that was lifted again before the
        // answer would pass as well.
        EXPECT_FALSE(m_hardware.paused) << c.what;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped"))) << c.what;
    }
}

TEST_F(WorkbookRequestsTest, RequestsWithMissingOrMistypedKeysAnswerNull)
{
    struct Case {
        const char* method;
        const char* params;
    };
    // Null marks a request whose parameters do not fit, while false is the answer of a well-formed
    // request that failed. The cases cover an absent key, a number for a path, a key of another
    // name, and an importRootNode that is left out or is not a string.
    const Case cases[] = {
        {"save", "{}"},
        {"save", R"({"sourceFilePath":3})"},
        {"open", R"({"sourceFile":"x"})"},
        {"import", R"({"sourceFilePath":"x","subStagePath":""})"},
        {"move", R"({"sourcePubPath":"x"})"},
        {"openWorkspace", R"({"sourceFilePath":"x","subStagePath":"","importRootNode":false})"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Ask(c.method, c.method, c.params).IsNull()) << c.method << " " << c.params;
}

TEST_F(WorkbookRequestsTest, FailuresAnswerFalseAndKeepWhatWasThere)
{
    // The main document is written before the archive fails.
    EXPECT_EQ(Ask("save", "save", "{\"sourceFilePath\":" + QuotedPath(Outside(QStringLiteral("missing/x.vrlab"))) + "}"),
              JsonValue(false));
    // The save must not create the missing folder on its way to failing.
    EXPECT_FALSE(QFileInfo::exists(Outside(QStringLiteral("missing"))));

    // Taken after the failed save, which has already rewritten main.xml in the staging tree. A
    // snapshot from before it could differ from what the cases below find.
    const std::map<QString, QByteArray> before = WorkbookTree(Staging());
    const QString folderWithout = Outside(QStringLiteral("EPUB"));
    // The folder has the outline of a workbook, EPUB with config inside, and lacks only the main
    // document.
    ASSERT_TRUE(QDir().mkpath(folderWithout + QStringLiteral("/config")));
    struct Case {
        const char* what;
        const char* method;
        std::string params;
    };
    const Case cases[] = {
        {"move from a folder without a main document", "move",
         "{\"sourcePubPath\":" + QuotedPath(folderWithout) + ",\"importRootNode\":\"\"}"},
        {"import into a path leaving the staging tree", "import",
         "{\"sourceFilePath\":\"x\",\"subStagePath\":\"../up\",\"importRootNode\":\"\"}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(c.what, c.method, c.params), JsonValue(false)) << c.what;
        // Refusal has to come before any file is moved or imported, so the staging tree stays
        // equal to the snapshot and the hardware sees no load.
        EXPECT_TRUE(WorkbookTree(Staging()) == before) << c.what;
        EXPECT_EQ(m_hardware.loads, 0) << c.what;
    }
}

}  // namespace
