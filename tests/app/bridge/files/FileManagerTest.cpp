/*
 * Checks file, folder, archive and dialog operations against real temporary folders, and reads
 * results back mostly through PutFile's companions FileText, IsFolder and IsThere instead of the
 * code under test. Some tests change state that belongs to the whole process: environment
 * variables, the installation folder, the process launcher and the delegate of the FileManager
 * singleton. That state is put back by scope-bound helpers, by TearDown or by an explicit reset at
 * the end of the test, so tests in one process must run one after the other.
 */
#include "app/bridge/files/FileManager.h"

#include "app/bridge/files/FilesTestSupport.h"
#include "app/shell/InterfaceLanguage.h"
#include "platform/folders/StandardFolders.h"
#include "platform/launcher/ProcessLauncher.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "support/ZipTestArchive.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <optional>

namespace {

using namespace FilesTestSupport;

// Sets or clears environment variables for the life of the object.
class ScopedEnvironment {
public:
    // Puts back what Remember saved. A variable that was not set before is unset again, not left
    // empty, because code that asks qEnvironmentVariableIsSet can tell the two apart.
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_previous) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }
    void Set(const char* name, const QByteArray& value)
    {
        // Must come before the write: once qputenv has run, the earlier value can no longer be
        // read.
        Remember(name);
        qputenv(name, value);
    }
    void Clear(const char* name)
    {
        Remember(name);
        qunsetenv(name);
    }

private:
    void Remember(const char* name)
    {
        // Saves a name the first time it is touched and not again. After Clear("HOME") and then
        // Set("HOME", x), the destructor still restores the value from before the Clear.
        if (m_previous.count(name) == 0)
            m_previous[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }
    // Earlier values by variable name; nullopt stands for "was not set", which differs from a set
    // but empty value.
    std::map<std::string, std::optional<QByteArray>> m_previous;
};

// Gives the process an installation folder of the test's own, so that the expected paths don't
// depend on where the test program lies. The folder is a member, so it still exists while TearDown
// takes the setting back.
class ApplicationPathsTest : public testing::Test {
protected:
    void SetUp() override { Platform::SetInstallationFolder(m_installation.path()); }
    void TearDown() override { Platform::SetInstallationFolder(QString()); }

    std::string Installation() const { return m_installation.path().toStdString(); }

    QTemporaryDir m_installation;
};

// Builds the whole answer, so that comparing with it also catches a missing or an extra key. The
// local, temporary and support paths are all the data folder. An installation at "/opt/k" gives
// "/opt/k/Assets/www" as htmlFilePath.
JsonObject ExpectedPaths(const std::string& data, const std::string& installation, const std::string& documents)
{
    return {{"localAppPath", data},
            {"rootFilePath", installation},
            {"htmlFilePath", installation + "/Assets/www"},
            {"resourcePath", installation + "/Assets/BundleResources"},
            {"documentsPath", documents},
            {"experimentsPath", installation + "/Assets/BundleResources/Assets/Experiments"},
            {"tempPath", data},
            {"supportPath", data}};
}

TEST_F(ApplicationPathsTest, TheEightFoldersUnderTheHomeVariableAreReportedAndNotMade)
{
    TestSupport::TempHome home;
    const std::string root = home.Path().toStdString();
    const std::string data = root + "/QUARVO Scientific/Kelvane";
    // The user name changes the documents path alone: the data folder is shared by all users of
    // the home.
    EXPECT_EQ(FileManager::getApplicationPaths("ann"), ExpectedPaths(data, Installation(), root + "/Documents/ann"));
    EXPECT_EQ(FileManager::getAppDataFolderPath(), data);
    EXPECT_EQ(FileManager::getPreferencesFilePath(), data + "/preferences.json");
    // Comes after the three path calls above: a home that is still empty shows that asking for a
    // path makes no folder.
    EXPECT_EQ(QDir(home.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(ApplicationPathsTest, WithoutTheHomeVariableTheFoldersComeFromTheUsersHome)
{
    // A home of the test's own, so that nothing of the real one is read.
    QTemporaryDir userHome;
    // Declared after userHome, and so destroyed first: HOME points back to its earlier value
    // before the temporary folder is deleted.
    ScopedEnvironment environment;
    environment.Clear("KELVANE_HOME");
    environment.Set("HOME", userHome.path().toUtf8());
    // These variables would take precedence over the defaults derived from HOME. Left set on the
    // machine that runs the test, they would lead the paths out of userHome.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
        environment.Clear(variable);
    const std::string root = userHome.path().toStdString();
    // "system" adds no folder of its own, so documentsPath ends at "/Documents".
    EXPECT_EQ(FileManager::getApplicationPaths("system"),
              ExpectedPaths(root + "/.local/share/QUARVO Scientific/Kelvane", Installation(), root + "/Documents"));
}

TEST(DocumentsPath, TheUserNameIsAppendedUnlessItIsEmptyOrSystem)
{
    TestSupport::TempHome home;
    const std::string documents = home.Path().toStdString() + "/Documents";
    struct UserCase {
        const char* name;
        std::string path;
    };
    // The comparison with "system" is case-sensitive: "System" counts as an ordinary user name and
    // gets a folder.
    for (const UserCase& user : {UserCase{"", documents}, UserCase{"system", documents},
                                 UserCase{"ann", documents + "/ann"}, UserCase{"System", documents + "/System"}})
        EXPECT_EQ(FileManager::getApplicationDocumentsPathForUser(user.name), user.path) << user.name;
}

TEST(PreferencesFile, TheHostReadsTheLanguageFromTheFileManagersPath)
{
    TestSupport::TempHome home;
    const QStringList systemLanguages{QStringLiteral("fr-CA")};
    // No preferences file exists yet, so the answer falls back to the system language.
    EXPECT_EQ(ReadPreferredLanguage(PreferencesFilePath(), SystemLanguageCode(systemLanguages)), "fr-CA");
    // The file is written at FileManager's path and read at the one from PreferencesFilePath(). If
    // the two ever differed, the read below would still answer "fr-CA".
    ASSERT_TRUE(PutFile(FileManager::getPreferencesFilePath(), R"({"LanguageCode":"de-DE"})"));
    EXPECT_EQ(ReadPreferredLanguage(PreferencesFilePath(), SystemLanguageCode(systemLanguages)), "de-DE");
}

TEST(FileManagerListing, FoldersComeFirstAndEachGroupKeepsTheListingOrder)
{
    TempTree tree;
    // Four files are made but three are expected further down: ".hidden" must not be listed. The
    // names are out of alphabetical order, as are the folders' names.
    for (const char* file : {"z.txt", "a.txt", "m.txt", ".hidden"})
        ASSERT_TRUE(PutFile(tree / file, "x"));
    for (const char* folder : {"beta", "alpha", "gamma"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tree / folder)));

    // The expected order comes from the adapter's own listing, not from sorting names here.
    // Splitting it by type and joining the parts keeps the order within each: a listing of z.txt,
    // beta, a.txt would become beta, z.txt, a.txt.
    std::vector<FolderListingEntry> folders;
    std::vector<FolderListingEntry> files;
    for (const FolderListingEntry& entry : FileAdapter::getFolderContents(tree.Root()))
        (entry.at("type") == "folder" ? folders : files).push_back(entry);
    ASSERT_EQ(folders.size(), 3u);
    ASSERT_EQ(files.size(), 3u);
    std::vector<FolderListingEntry> expected = folders;
    expected.insert(expected.end(), files.begin(), files.end());
    const JsonArray contents = FileManager::getFolderContents(tree.Root());
    ASSERT_EQ(contents.size(), expected.size());
    for (std::size_t at = 0; at < contents.size(); ++at) {
        ASSERT_TRUE(contents[at].IsObject());
        const JsonObject& entry = contents[at].AsObject();
        // Together with the three lookups below, this rules out any further key in an entry.
        EXPECT_EQ(entry.size(), 3u);
        for (const char* key : {"filename", "filePath", "type"})
            EXPECT_EQ(entry.at(key), JsonValue(expected[at].at(key))) << at << " " << key;
    }
    std::vector<std::string> filePaths;
    for (const FolderListingEntry& entry : files)
        filePaths.push_back(entry.at("filePath"));
    // Folders are left out here, and the files keep the same order as in the full listing.
    EXPECT_EQ(FileManager::getFilePathsInFolder(tree.Root()), filePaths);
    // A missing folder gives an empty list, the same answer as a folder with nothing to list.
    EXPECT_TRUE(FileManager::getFolderContents(tree / "missing").empty());
}

TEST(FileManagerRemove, FilesAndWholeTreesGoButNothingALinkPointsAt)
{
    TempTree tree;
    // The links below lead to this file or its folder. It must outlive all removals, which shows
    // that links were deleted and not followed.
    ASSERT_TRUE(PutFile(tree / "outside/kept.txt", "kept"));
    ASSERT_TRUE(PutFile(tree / "lab/run/data.txt", "data"));
    ASSERT_TRUE(PutFile(tree / "lab/.settings", "s"));
    ASSERT_TRUE(PutFile(tree / "single.txt", "one"));
    // A folder link deep inside the tree: a recursive removal that entered it would delete
    // outside/kept.txt.
    ASSERT_TRUE(QFile::link(QString::fromStdString(tree / "outside"), QString::fromStdString(tree / "lab/run/out")));
    ASSERT_TRUE(
        QFile::link(QString::fromStdString(tree / "outside/kept.txt"), QString::fromStdString(tree / "lab/kept")));
    // A link without a target. An existence check that follows links reports nothing there, yet
    // remove has to delete the link and answer true.
    ASSERT_TRUE(QFile::link(QString::fromStdString(tree / "nowhere"), QString::fromStdString(tree / "dangling")));
    ASSERT_TRUE(QFile::link(QString::fromStdString(tree / "outside"), QString::fromStdString(tree / "folderLink")));

    EXPECT_TRUE(FileManager::remove(tree / "lab"));
    EXPECT_FALSE(IsThere(tree / "lab"));
    EXPECT_TRUE(FileManager::remove(tree / "single.txt"));
    EXPECT_FALSE(IsThere(tree / "single.txt"));
    EXPECT_TRUE(FileManager::remove(tree / "dangling"));
    EXPECT_FALSE(IsThere(tree / "dangling"));
    // Here the path given is itself a link to a folder. The link goes, while the folder behind it
    // keeps its contents.
    EXPECT_TRUE(FileManager::remove(tree / "folderLink"));
    EXPECT_FALSE(IsThere(tree / "folderLink"));
    EXPECT_EQ(FileText(tree / "outside/kept.txt"), "kept");

    // Nothing to remove counts as failure, so true means that something was really deleted.
    EXPECT_FALSE(FileManager::remove(tree / "missing"));
    EXPECT_FALSE(FileManager::remove(""));
}

TEST(FileManagerFolders, CreateDirectoryAnswersWhetherTheFolderIsThere)
{
    TempTree tree;
    ASSERT_TRUE(PutFile(tree / "plain", "x"));
    EXPECT_TRUE(FileManager::createDirectory(tree / "one/two/three"));
    EXPECT_TRUE(IsFolder(tree / "one/two/three"));
    // A folder that already exists is a success, so callers may repeat the call.
    EXPECT_TRUE(FileManager::createDirectory(tree / "one/two"));
    // A plain file in the way gives false, both as the last part of the path and as a parent of
    // it.
    EXPECT_FALSE(FileManager::createDirectory(tree / "plain"));
    EXPECT_FALSE(FileManager::createDirectory(tree / "plain/below"));
    EXPECT_TRUE(FileManager::exists(tree / "one/two"));
    EXPECT_TRUE(FileManager::exists(tree / "plain"));
    EXPECT_FALSE(FileManager::exists(tree / "plain/below"));
}

TEST(FileManagerMove, MovesNeverReplaceAndNeedTheDestinationsFolder)
{
    TempTree tree;
    ASSERT_TRUE(PutFile(tree / "a.txt", "a"));
    ASSERT_TRUE(PutFile(tree / "b.txt", "b"));
    ASSERT_TRUE(PutFile(tree / "lab/run.txt", "run"));

    // A bare POSIX rename would silently replace b.txt, so a taken destination has to be refused.
    // Both files are read back to show that neither was touched.
    EXPECT_FALSE(FileManager::move(tree / "a.txt", tree / "b.txt"));
    EXPECT_EQ(FileText(tree / "a.txt"), "a");
    EXPECT_EQ(FileText(tree / "b.txt"), "b");
    // The destination's folder is not made on the way, unlike in writeTextFile.
    EXPECT_FALSE(FileManager::move(tree / "a.txt", tree / "missing/a.txt"));
    EXPECT_FALSE(IsThere(tree / "missing"));
    EXPECT_FALSE(FileManager::move(tree / "none.txt", tree / "c.txt"));
    // The refusal also holds when a folder would land on an existing file.
    EXPECT_FALSE(FileManager::move(tree / "lab", tree / "b.txt"));

    EXPECT_TRUE(FileManager::move(tree / "a.txt", tree / "c.txt"));
    EXPECT_EQ(FileText(tree / "c.txt"), "a");
    EXPECT_FALSE(IsThere(tree / "a.txt"));
    EXPECT_TRUE(FileManager::move(tree / "lab", tree / "moved"));
    EXPECT_EQ(FileText(tree / "moved/run.txt"), "run");
    EXPECT_FALSE(IsThere(tree / "lab"));
}

TEST(FileManagerMove, AcrossFileSystemsAFileIsCopiedAndRemovedAndAFolderStays)
{
    TempTree tree;
    QTemporaryDir other(QStringLiteral("/dev/shm/kelvane-move-XXXXXX"));
    struct stat here {};
    struct stat there {};
    // The test means something only if the two folders have different device numbers; on one file
    // system the move would be an ordinary rename. Without a usable /dev/shm, or with the
    // temporary folder on the same device, the test is skipped instead of passing for the wrong
    // reason.
    if (!other.isValid() || ::stat(tree.Root().c_str(), &here) != 0 ||
        ::stat(other.path().toUtf8().constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const std::string elsewhere = other.path().toStdString();
    ASSERT_TRUE(PutFile(tree / "a.txt", "across"));
    ASSERT_TRUE(PutFile(tree / "lab/run.txt", "run"));
    ASSERT_TRUE(PutFile(elsewhere + "/taken.txt", "taken"));

    // A rename can't cross file systems, so the bytes have to be copied and the source removed
    // afterwards.
    EXPECT_TRUE(FileManager::move(tree / "a.txt", elsewhere + "/a.txt"));
    EXPECT_EQ(FileText(elsewhere + "/a.txt"), "across");
    EXPECT_FALSE(IsThere(tree / "a.txt"));
    // The copying route keeps the same rule as a rename: an existing destination is refused and
    // keeps its bytes.
    EXPECT_FALSE(FileManager::move(elsewhere + "/a.txt", tree / "lab/run.txt"));
    EXPECT_EQ(FileText(tree / "lab/run.txt"), "run");
    // A folder is not copied across. The move answers false, the source stays whole and no partial
    // folder is left at the destination.
    EXPECT_FALSE(FileManager::move(tree / "lab", elsewhere + "/lab"));
    EXPECT_EQ(FileText(tree / "lab/run.txt"), "run");
    EXPECT_FALSE(IsThere(elsewhere + "/lab"));
}

TEST(FileManagerText, WholeTextWritesMakeTheirFoldersAndStopAtTheFirstZero)
{
    TempTree tree;
    const std::string path = tree / "one/two/prefs.json";
    EXPECT_TRUE(FileManager::writeTextFile(path, "{\n\"a\":1\n}\n"));
    EXPECT_EQ(FileText(path), "{\n\"a\":1\n}\n");
    EXPECT_EQ(FileManager::readTextFile(path), "{\n\"a\":1\n}\n");
    // The length is given because a plain literal would already end at its zero: 5 + 1 + 7 = 13
    // bytes go in, and the 5 before the zero reach the file. The longer text from the first write
    // is fully replaced.
    EXPECT_TRUE(FileManager::writeTextFile(path, std::string("short\0ignored", 13)));
    EXPECT_EQ(FileText(path), "short");
    // Only the new file itself is left: the text was written beside it.
    EXPECT_EQ(QDir(QString::fromStdString(tree / "one/two")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries |
                                                                       QDir::Hidden),
              QStringList{QStringLiteral("prefs.json")});

    ASSERT_TRUE(PutFile(tree / "plain", "x"));
    // The parent is a plain file, so its folder can't be made and the write fails.
    EXPECT_FALSE(FileManager::writeTextFile(tree / "plain/below.txt", "text"));
    // A folder at the target path is neither replaced nor removed.
    EXPECT_FALSE(FileManager::writeTextFile(tree / "one", "a folder is no text file"));
    EXPECT_TRUE(IsFolder(tree / "one"));
    // A missing file reads as empty text, so callers can't tell it from an empty file by this
    // answer.
    EXPECT_EQ(FileManager::readTextFile(tree / "missing.txt"), "");
}

TEST(FileManagerText, AppendsMakeTheFileButNoFolder)
{
    TempTree tree;
    // Appending opens the file but does not prepare its folder, so a missing folder is a failure
    // and stays missing.
    EXPECT_FALSE(FileManager::append(tree / "missing/log.txt", "line\n"));
    EXPECT_FALSE(IsThere(tree / "missing"));
    EXPECT_TRUE(FileManager::append(tree / "log.txt", "one\n"));
    // Of these 10 bytes, the 4 before the zero are appended. The text rule is the same as for
    // whole writes.
    EXPECT_TRUE(FileManager::append(tree / "log.txt", std::string("two\n\0three", 10)));
    EXPECT_EQ(FileText(tree / "log.txt"), "one\ntwo\n");
    // Unlike append, this call makes the missing folder. What stands before the comma is not
    // decoded, and the decoded zeros are kept, since this is binary data: "AAEA" becomes the three
    // bytes 0, 1, 0.
    EXPECT_TRUE(FileManager::appendBase64(tree / "made/data.bin", "base64,AAEA"));
    EXPECT_EQ(FileText(tree / "made/data.bin"), std::string("\0\x01\0", 3));
    // The whole prefix of a data URL, up to the comma, is dropped before decoding; the remaining
    // "Zm9v" gives "foo".
    EXPECT_TRUE(FileManager::saveScreenshotToDisk("data:image/png;base64,Zm9v", tree / "shot.png"));
    EXPECT_EQ(FileText(tree / "shot.png"), "foo");
}

TEST(FileManagerFixedAnswers, MailPrintingAndExternalFilesAreNotHere)
{
    // The paths and texts passed here need not exist or make sense: mailing and printing answer
    // false, while clearing the external path counts as done although there is none.
    EXPECT_FALSE(FileManager::emailAttachment("/tmp/run.qmbl"));
    EXPECT_FALSE(FileManager::printDocument("<html></html>"));
    EXPECT_EQ(FileManager::checkExternalFilePath(), "");
    EXPECT_TRUE(FileManager::clearExternalFilePath());
}

// Stands in for the process launcher while it lives, so that no real program is started. Install
// returns the launcher it replaces, and the destructor puts that one back. Nested instances must
// therefore end in reverse order, as locals do.
class RecordingUrlLauncher final : public Platform::ProcessLauncher {
public:
    RecordingUrlLauncher() : m_previous(Install(this)) {}
    ~RecordingUrlLauncher() override { Install(m_previous); }
    bool StartDetached(const QString& program, const QStringList& arguments, QString& error) override
    {
        // Each start is recorded, including those that are reported as failed. The error text is
        // filled in either way, so the caller has to go by the returned flag.
        starts.push_back({program, arguments});
        error = QStringLiteral("no desktop");
        return succeeds;
    }
    bool succeeds = true;
    std::vector<std::pair<QString, QStringList>> starts;

private:
    ProcessLauncher* m_previous;
};

TEST(FileManagerOpenUrl, TheTextGoesToTheDesktopOpenerAsOneArgument)
{
    RecordingUrlLauncher launcher;
    // Blanks, a semicolon and quotes would be split or run by a shell. The text must arrive
    // unchanged as a single argument, which shows that no command line is put together from it.
    const std::string text = "https://example.org/a b?c=1;rm -rf ~ \"quoted\"";
    FileManager::openUrl(text);
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0].first, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.starts[0].second, QStringList{QString::fromStdString(text)});

    // The second call fails, and openUrl returns nothing to show for it: the launcher's error text
    // has to appear in the log exactly once.
    launcher.succeeds = false;
    TestSupport::LogCapture log;
    FileManager::openUrl("/home/ann/report.pdf");
    EXPECT_EQ(log.Count(QStringLiteral("FileManager::openUrl: no desktop")), 1);
}

TEST(FileManagerArchive, OneEntryIsReadAsItsBytes)
{
    TempTree tree;
    const QString archive = QString::fromStdString(tree / "workbook.zip");
    // The length covers the zero in the middle: 8 + 2 + 8 + 1 + 1 + 3 = 23 bytes. Without it the
    // array would end after 19, and the test could not show that the text goes on past a zero.
    const QByteArray text("line one\r\nline two\n\0end", 23);
    // One entry is deflated and the other merely stored, so both ways of reading are used.
    ASSERT_TRUE(TestSupport::WriteZipTestArchive(
        archive, {{QStringLiteral("EPUB/config/experiment.xml"), text, TestSupport::ZipTestEntry::Method::Deflate, {}},
                  {QStringLiteral("empty.txt"), QByteArray(), TestSupport::ZipTestEntry::Method::Store, {}}}));
    ASSERT_TRUE(PutFile(tree / "notes.zip", "no archive"));
    struct ExtractCase {
        std::string archive;
        const char* entry;
        bool found;
        std::string text;
    };
    // An empty entry and a missing one both leave an empty text, so the returned flag alone tells
    // them apart. Entry names are case-sensitive: "epub/..." does not find "EPUB/...". A file that
    // is no archive and an absent archive fail in the same way.
    for (const ExtractCase& extract : {ExtractCase{tree / "workbook.zip", "EPUB/config/experiment.xml", true,
                                                   text.toStdString()},
                                       ExtractCase{tree / "workbook.zip", "empty.txt", true, ""},
                                       ExtractCase{tree / "workbook.zip", "missing.xml", false, ""},
                                       ExtractCase{tree / "workbook.zip", "epub/config/experiment.xml", false, ""},
                                       ExtractCase{tree / "notes.zip", "empty.txt", false, ""},
                                       ExtractCase{tree / "absent.zip", "empty.txt", false, ""}}) {
        // Starts with other content, so that the failing cases prove the output is cleared and not
        // just left alone.
        std::string out = "left over";
        EXPECT_EQ(FileManager::extractFileFromArchiveAsText(extract.archive, extract.entry, out), extract.found)
            << extract.entry;
        EXPECT_EQ(out, extract.text) << extract.entry;
    }
}

class RecordingDialogDelegate final : public FileManagerDelegate {
public:
    void onFileDialogCompleted(const std::string& path) override { paths.push_back(path); }
    std::vector<std::string> paths;
};

TEST(FileManagerDialogs, DialogResultsReachTheDelegateWhenOneIsSet)
{
    // The manager outlives this test, so a delegate set here would stay set for the tests that
    // follow.
    FileManager& manager = FileManager::Instance();
    // With no delegate set the result is dropped; the final comparison shows that it is not kept
    // for a later delegate either.
    manager.onFileDialogCompleted("/nobody/listens.qmbl");
    RecordingDialogDelegate delegate;
    manager.setDelegate(&delegate);
    // Calls through the adapter's delegate interface, to show that a result arriving there is
    // passed on to the manager's own delegate.
    FileAdapterDelegate& asAdapterDelegate = manager;
    asAdapterDelegate.onFileDialogCompleted("/home/ann/run.qmbl");
    // An empty path is passed on like any other and not filtered out.
    asAdapterDelegate.onFileDialogCompleted("");
    // Has to happen before the local delegate goes out of scope, or the manager would keep a
    // pointer to a destroyed object.
    manager.setDelegate(nullptr);
    manager.onFileDialogCompleted("/after.qmbl");
    EXPECT_EQ(delegate.paths, (std::vector<std::string>{"/home/ann/run.qmbl", ""}));
}

}  // namespace
