/*
 * Drives the update manager through checks, downloads and installs without a network or a real
 * process. A scripted downloader hands over its bytes when Finish is called, and a launcher double
 * notes what would be started, so each step is over when its call returns. The results are mostly
 * read as sequences of state numbers: 1 is NoUpdate, 2 UpdateAvailable, 3 Downloading, 4
 * DownloadFailed and 5 ReadyToInstall. An install depends on the steps before it: a check has to
 * find an update and the installer has to be in the download folder with the digest the metadata
 * gave.
 */
#include <gtest/gtest.h>

#include "core/events/ZEventHandlerHost.h"
#include "platform/launcher/ProcessLauncher.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "updates/application/ScriptedDownloader.h"
#include "updates/application/ZUpdateManager.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <map>
#include <vector>

namespace UpdateManagerTests {

using UpdateTestSupport::Md5Of;
using UpdateTestSupport::ScriptedDownloader;
using UpdateTestSupport::WriteFile;

// Takes the place of the installed process launcher for as long as it lives. Install hands back
// the launcher that was there before, and the destructor puts that one back, so several of these
// would have to be destroyed in the reverse order of their creation.
class RecordingLauncher final : public Platform::ProcessLauncher {
public:
    RecordingLauncher() : m_previous(Install(this)) {}
    ~RecordingLauncher() override { Install(m_previous); }
    bool StartDetached(const QString& program, const QStringList& arguments, QString& error) override
    {
        // The parameters hide the members of the same name, hence this->. The call is noted even
        // when it is then refused, so a test can look at the arguments of a failed start.
        this->program = program;
        this->arguments = arguments;
        if (!starts)
            error = QStringLiteral("refused");
        return starts;
    }
    bool starts = true;
    QString program;
    QStringList arguments;

private:
    ProcessLauncher* m_previous;
};

// Notes the states in the order they are raised. It needs no waiting, because the scripted
// downloader raises its completion inside Finish.
class StateRecorder : public ZEventHandlerHost {
public:
    explicit StateRecorder(ZUpdateManager& manager)
    {
        manager.StateChanged.AddHandler(
            ZTwoArgDelegate<StateRecorder, StateRecorder, ZUpdateManager*, SoftwareUpdateState::Enum>(
                this, &StateRecorder::OnState));
    }
    std::vector<int> states;

private:
    void OnState(ZUpdateManager*, SoftwareUpdateState::Enum state) { states.push_back(state); }
};

const QByteArray Installer = "installer bytes";

QByteArray Metadata(const QString& revision, const QString& installerUrl = QStringLiteral("https://updates.example/Setup.exe"),
                    const QString& md5 = Md5Of(Installer), const QString& platform = QStringLiteral("Linux"))
{
    return QStringLiteral("<Applications>"
                          "<Application id=\"other\"><Update Platform=\"Linux\" Revision=\"9.0\"/></Application>"
                          "<Application id=\"KELVANE\">"
                          "<Update Platform=\"Windows\" Revision=\"9.9.9.9\"/>"
                          "<Update Platform=\"%4\" Revision=\"%1\" InstallerURL=\"%2\" "
                          "ApplicationPageURL=\"https://updates.example/page\" MD5FileHash=\"%3\"/>"
                          "</Application></Applications>")
        .arg(revision, installerUrl, md5, platform)
        .toUtf8();
}

class UpdateManagerTest : public testing::Test {
protected:
    // Members are built in the order they are declared: the downloader has to exist before the
    // manager that is given it, and the manager before the recorder that attaches to its event.
    UpdateManagerTest() : manager(downloader, Settings()), recorder(manager) {}

    static ZUpdateManager::Settings Settings()
    {
        ZUpdateManager::Settings settings;
        settings.metadataUrl = QUrl(QStringLiteral("https://updates.example/feed/updates.xml"));
        settings.applicationId = QStringLiteral("Kelvane");
        settings.platform = QStringLiteral("linux");
        settings.installedVersion = {1, 2, 3, 4};
        settings.oldAppPath = QStringLiteral("/opt/kelvane");
        return settings;
    }
    QString InstallerPath(const QString& name = QStringLiteral("Setup.exe")) const
    {
        return ZUpdateManager::GetDownloadFolder() + name;
    }
    // A check against the metadata, answered at once.
    void Check(const QByteArray& metadata)
    {
        downloader.files[QStringLiteral("https://updates.example/feed/updates.xml")] = metadata;
        manager.CheckForUpdates();
        // Raises the completion within the call, so the state has settled and can be tested as
        // soon as Check returns.
        downloader.Finish();
    }

    TestSupport::TempHome home;
    ScriptedDownloader downloader;
    ZUpdateManager manager;
    StateRecorder recorder;
};

TEST_F(UpdateManagerTest, NewerRevisionIsFoundByItsVersionKey)
{
    struct Case {
        const char* revision;
        int state;
    };
    const Case cases[] = {{"1.2.3.5", 2}, {"1.2.3.4", 1}, {"1.3", 2}, {"1.2.3", 1}, {"0.9.9.9", 1}, {"2", 2}};
    for (const Case& c : cases) {
        Check(Metadata(QString::fromLatin1(c.revision)));
        EXPECT_EQ(manager.GetState(), c.state) << c.revision;
    }
    // The loop ended on revision "2", so 1.3 is checked again to see how the short form is filled
    // up with zeros.
    Check(Metadata(QStringLiteral("1.3")));
    EXPECT_EQ(manager.GetAvailableVersion(), (VersionRecord{1, 3, 0, 0}));
    // The installed revision is the one the settings gave, whatever the
    // metadata offers.
    EXPECT_EQ(manager.GetInstalledVersion(), (VersionRecord{1, 2, 3, 4}));
    EXPECT_EQ(manager.GetApplicationPageUrl(), QUrl(QStringLiteral("https://updates.example/page")));
}

TEST_F(UpdateManagerTest, MatchesIgnoreCaseAndTheFirstChildIsVisitedWhateverItsName)
{
    // Neither element has its usual name, and both are still read by their attributes. The missing
    // digest does not keep the update from being offered.
    Check("<Applications><First id=\"kelvane\"><AnyUpdate Platform=\"LINUX\" Revision=\"5.0\" "
          "InstallerURL=\"https://h/Setup.exe\"/></First></Applications>");
    EXPECT_EQ(manager.GetState(), SoftwareUpdateState::UpdateAvailable);
}

TEST_F(UpdateManagerTest, InstallerAddressAndFileName)
{
    struct Case {
        const char* platform;
        const char* address;
        const char* url;
        const char* fileName;
    };
    // An address without a usable file name is kept, and just the name comes out empty. The name
    // is judged after decoding: "..%2F..%2Fevil" becomes "../../evil" and "a%5Cb" holds a
    // backslash, so both are refused. "Setup..exe" is refused for its two dots alone. Query and
    // fragment are not part of the path, so the "/.." in them does no harm to "Setup.exe".
    const Case cases[] = {
        {"Linux", "http://h/dir/Setup.exe", "https://h/dir/Setup.exe", "Setup.exe"},
        {"Linux", "https://h/Setup.exe", "https://h/Setup.exe", "Setup.exe"},
        {"Linux", "https://h/dir/", "https://h/dir/", ""},
        {"Linux", "https://h/dir/..", "https://h/dir/..", ""},
        {"Linux", "https://h/dir/..%2F..%2Fevil", "https://h/dir/..%2F..%2Fevil", ""},
        {"Linux", "https://h/a%5Cb", "https://h/a%5Cb", ""},
        // Dots and escapes of them inside the name, which the launched path
        // may not hold either.
        {"Linux", "https://h/..%4Fevil", "https://h/..Oevil", ""},
        {"Linux", "https://h/%2E%2E", "https://h/..", ""},
        {"Linux", "https://h/Setup..exe", "https://h/Setup..exe", ""},
        // The path's last segment alone names the file, decoded.
        {"Linux", "https://h/dir/Setup.exe?from=/../x#/..", "https://h/dir/Setup.exe?from=/../x#/..", "Setup.exe"},
        {"Linux", "https://h/Kelvane%20Setup.exe", "https://h/Kelvane Setup.exe", "Kelvane Setup.exe"},
    };
    for (const Case& c : cases) {
        Check(Metadata(QStringLiteral("5.0"), QString::fromLatin1(c.address)));
        // QUrl's toString decodes what it can without changing the meaning: "%20" shows as a space
        // and "%2E" as a dot, while "%2F" and "%5C" stay encoded. That is why some expected
        // addresses differ from the ones given.
        EXPECT_EQ(manager.GetInstallerUrl().toString(), QString::fromLatin1(c.url)) << c.address;
        EXPECT_EQ(manager.GetInstallerFileName(), QString::fromLatin1(c.fileName)) << c.address;
    }

    ZUpdateManager::Settings settings = Settings();
    settings.platform = QStringLiteral("MacOS");
    ZUpdateManager mac(downloader, settings);
    downloader.files[settings.metadataUrl.toString()] =
        Metadata(QStringLiteral("5.0"), QStringLiteral("https://h/Setup.exe.zip"), Md5Of(Installer), QStringLiteral("macos"));
    mac.CheckForUpdates();
    downloader.Finish();
    // For this platform the ".exe" in front of ".zip" is dropped from the name: "Setup.exe.zip"
    // becomes "Setup.zip".
    EXPECT_EQ(mac.GetInstallerFileName(), QStringLiteral("Setup.zip"));
}

TEST_F(UpdateManagerTest, UnusableMetadataGivesNoUpdate)
{
    TestSupport::LogCapture log;
    Check("not xml <");
    EXPECT_EQ(manager.GetState(), SoftwareUpdateState::NoUpdate);
    EXPECT_TRUE(log.Contains(QStringLiteral(": Update data received, but is bad formatted.")));
    Check("<Other/>");
    EXPECT_TRUE(log.Contains(QStringLiteral(": Update data missing root element.")));
    // The first check raises 1 alone. The second starts from a settled state and raises 0 before
    // it comes to 1 again.
    EXPECT_EQ(recorder.states, (std::vector<int>{1, 0, 1}));

    // With nothing to serve, Finish reports a failed download, which ends in NoUpdate just as
    // unreadable metadata does.
    downloader.files.clear();
    manager.CheckForUpdates();
    downloader.Finish();
    EXPECT_EQ(manager.GetState(), SoftwareUpdateState::NoUpdate);
    EXPECT_TRUE(log.Contains(QStringLiteral("ZUpdateManager::OnMetadataDownloadComplete: Failed downloading update metadata.")));
}

TEST_F(UpdateManagerTest, NothingNewerRemovesTheLeftOverFiles)
{
    Check(Metadata(QStringLiteral("5.0")));
    ASSERT_TRUE(WriteFile(InstallerPath(), Installer));
    Check(Metadata(QStringLiteral("1.0")));
    EXPECT_EQ(manager.GetState(), SoftwareUpdateState::NoUpdate);
    EXPECT_FALSE(QFile::exists(InstallerPath()));
    EXPECT_FALSE(QFile::exists(ZUpdateManager::GetDownloadFolder() + QStringLiteral("updates.xml")));
}

TEST_F(UpdateManagerTest, StateSequences)
{
    // A verified installer already there: 2 -> 7 -> 5.
    QDir().mkpath(ZUpdateManager::GetDownloadFolder());
    // WriteFile does not create folders, and no check has run yet, so the folder had to be made
    // first.
    ASSERT_TRUE(WriteFile(InstallerPath(), Installer));
    Check(Metadata(QStringLiteral("5.0"), QStringLiteral("https://h/Setup.exe"), Md5Of(Installer).toUpper()));
    EXPECT_EQ(recorder.states, (std::vector<int>{2, 7, 5}));

    // One that does not match is not offered, and is fetched again: 3 -> 5.
    ASSERT_TRUE(WriteFile(InstallerPath(), "tampered"));
    recorder.states.clear();
    Check(Metadata(QStringLiteral("5.0")));
    // The digest of "tampered" differs from the one in the metadata, so the check stops at 2
    // instead of going on to 7 and 5.
    EXPECT_EQ(recorder.states, (std::vector<int>{0, 2}));
    downloader.files[QStringLiteral("https://updates.example/Setup.exe")] = Installer;
    recorder.states.clear();
    manager.DownloadUpdate();
    downloader.Finish();
    EXPECT_EQ(recorder.states, (std::vector<int>{3, 5}));
    EXPECT_EQ(downloader.requests.back(), QStringLiteral("https://updates.example/Setup.exe"));

    // Already there and verified: no download.
    const std::size_t requests = downloader.requests.size();
    manager.DownloadUpdate();
    // The count of requests is compared because the state would be 5 with or without a second
    // download.
    EXPECT_EQ(downloader.requests.size(), requests);
}

TEST_F(UpdateManagerTest, FailedCancelledAndCorruptDownloads)
{
    Check(Metadata(QStringLiteral("5.0")));
    recorder.states.clear();
    manager.DownloadUpdate();
    // No bytes are served for the installer's address yet, so the download fails. The sequence
    // ends in 2, from which another try is possible.
    downloader.Finish();
    EXPECT_EQ(recorder.states, (std::vector<int>{3, 4, 2}));

    recorder.states.clear();
    manager.DownloadUpdate();
    manager.CancelDownload();
    EXPECT_TRUE(downloader.cancelled);
    // The scripted Cancel just sets a flag, so the completion still has to be raised here; it
    // reports failure. The manager takes it as a cancel and goes back to 2 without passing 4.
    downloader.Finish();
    EXPECT_EQ(recorder.states, (std::vector<int>{3, 2}));
    // The downloader does not reset this flag itself, and while it is set each later Finish fails.
    downloader.cancelled = false;

    TestSupport::LogCapture log;
    // The transfer itself succeeds this time. The 4 comes from the manager's own comparison with
    // the digest in the metadata, after which the file is removed.
    downloader.files[QStringLiteral("https://updates.example/Setup.exe")] = "corrupt";
    recorder.states.clear();
    manager.DownloadUpdate();
    downloader.Finish();
    EXPECT_EQ(recorder.states, (std::vector<int>{3, 4, 2}));
    EXPECT_FALSE(QFile::exists(InstallerPath()));
    EXPECT_TRUE(log.Contains(QStringLiteral("ZUpdateManager::OnUpdateDownloadComplete Installer  file hash is: ")
                             + Md5Of(Installer)));
    EXPECT_TRUE(log.Contains(QStringLiteral("Removing corrupt local package: 1")));

    // No safe file name: nothing is fetched.
    Check(Metadata(QStringLiteral("5.0"), QStringLiteral("https://h/..")));
    recorder.states.clear();
    const std::size_t requests = downloader.requests.size();
    manager.DownloadUpdate();
    EXPECT_EQ(downloader.requests.size(), requests);
    // The same sequence as for a failed transfer, but raised within DownloadUpdate itself: no
    // request was made and Finish was not called.
    EXPECT_EQ(recorder.states, (std::vector<int>{3, 4, 2}));
}

TEST_F(UpdateManagerTest, InstallStartsTheVerifiedInstallerWithSeparateArguments)
{
    RecordingLauncher launcher;
    Check(Metadata(QStringLiteral("5.0")));
    downloader.files[QStringLiteral("https://updates.example/Setup.exe")] = Installer;
    manager.DownloadUpdate();
    EXPECT_EQ(downloader.PendingLimit(), ZUpdateManager::MaxInstallerBytes);
    downloader.Finish();

    recorder.states.clear();
    TestSupport::LogCapture log;
    manager.InstallUpdate(QStringLiteral("/home/user/my run.kvw"));
    EXPECT_EQ(recorder.states, (std::vector<int>{6, 8}));
    EXPECT_TRUE(log.Contains(QStringLiteral("ShellExecute() = 1; GetLastError() = 0")));
    EXPECT_EQ(launcher.program, InstallerPath());
    // Each argument is an element of its own, so the space in "my run.kvw" needs no quoting and
    // cannot split the path in two.
    EXPECT_EQ(launcher.arguments,
              (QStringList{QStringLiteral("/v"), QStringLiteral("/log"),
                           ZUpdateManager::GetDownloadFolder() + QStringLiteral("KelvaneLog.Txt"),
                           QStringLiteral("/qb"), QStringLiteral("START_APPLICATION=1"),
                           QStringLiteral("OPEN_FILE=/home/user/my run.kvw"), QStringLiteral("OLD_APP_PATH=/opt/kelvane")}));

    // Quotes or control characters in the document: refused, 6 -> 7 -> 5.
    for (const QString& refused : {QStringLiteral("a\" /evil"), QStringLiteral("a\nb")}) {
        launcher.program.clear();
        recorder.states.clear();
        manager.InstallUpdate(refused);
        EXPECT_EQ(recorder.states, (std::vector<int>{6, 7, 5}));
        // The name was cleared before the call, so an empty one shows that the launcher was not
        // reached. The state returns to 5, and the same installer can be started with another
        // document.
        EXPECT_TRUE(launcher.program.isEmpty());
    }

    // The program does not start: the installer stays for another try.
    launcher.starts = false;
    recorder.states.clear();
    manager.InstallUpdate(QString());
    EXPECT_EQ(recorder.states, (std::vector<int>{6, 7, 5}));
    // One fewer than the seven above: without a document there is no OPEN_FILE argument. The
    // launcher noted the list although it refused to start.
    EXPECT_EQ(launcher.arguments.size(), 6);
    EXPECT_TRUE(QFile::exists(InstallerPath()));

    // Changed since it was checked: never started, removed.
    launcher.starts = true;
    launcher.program.clear();
    ASSERT_TRUE(WriteFile(InstallerPath(), "changed"));
    recorder.states.clear();
    manager.InstallUpdate(QString());
    // The file is compared with the digest again at install time, so the earlier 5 does not count
    // any more. The mismatch leads through 4 back to 2, where the installer has to be fetched
    // anew.
    EXPECT_EQ(recorder.states, (std::vector<int>{6, 4, 2}));
    EXPECT_TRUE(launcher.program.isEmpty());
    EXPECT_FALSE(QFile::exists(InstallerPath()));
}

// Without a digest in the metadata nothing can be verified: the installer
// is not fetched, and none is ever started, even when no file is there to
// give a digest of its own.
TEST_F(UpdateManagerTest, AnEmptyHashIsRefusedBeforeAnyDownload)
{
    RecordingLauncher launcher;
    TestSupport::LogCapture log;
    Check(Metadata(QStringLiteral("5.0"), QStringLiteral("https://updates.example/Setup.exe"), QString()));
    ASSERT_EQ(manager.GetState(), SoftwareUpdateState::UpdateAvailable);
    downloader.files[QStringLiteral("https://updates.example/Setup.exe")] = Installer;
    const std::size_t requests = downloader.requests.size();
    recorder.states.clear();
    manager.DownloadUpdate();
    // No new request was made, so this completes the earlier metadata request a second time. The
    // sequence below shows that it brings no further state.
    downloader.Finish();
    EXPECT_EQ(downloader.requests.size(), requests);
    EXPECT_EQ(recorder.states, (std::vector<int>{3, 4, 2}));
    EXPECT_TRUE(log.Contains(QStringLiteral("ZUpdateManager::DownloadUpdate: the metadata gives no \"MD5FileHash\"")));

    ASSERT_FALSE(QFile::exists(InstallerPath()));
    manager.InstallUpdate(QString());
    EXPECT_TRUE(launcher.program.isEmpty());
    // Now the right installer is in place, and it is still not started, because there is no digest
    // to compare it with.
    ASSERT_TRUE(WriteFile(InstallerPath(), Installer));
    manager.InstallUpdate(QString());
    EXPECT_TRUE(launcher.program.isEmpty());
}

}  // namespace UpdateManagerTests
