// The update manager over the real downloader, against web servers of the
// test's own on the loopback address: what reaches the download folder, and
// in which states, when the servers answer well or badly.
#include <gtest/gtest.h>

#include "core/events/ZEventHandlerHost.h"
#include "support/EventLoop.h"
#include "support/TempHome.h"
#include "updates/application/HttpsUpdateDownloader.h"
#include "updates/application/UpdateFixtures.h"
#include "updates/application/ScriptedDownloader.h"
#include "updates/application/ZUpdateManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QHostAddress>

#include <algorithm>
#include <memory>
#include <vector>

namespace UpdateManagerOverHttpsTests {

using TestSupport::LoopbackHttpsServer;
using UpdateTestSupport::Md5Of;
using UpdateTestSupport::ReadUpdateFixture;

// Keeps the states the manager raises in their order, so that a test can compare the whole
// sequence. The handler is bound to this object, so the fixture lets the log go before the manager
// it listens to.
class StateLog : public ZEventHandlerHost {
public:
    explicit StateLog(ZUpdateManager& manager)
    {
        manager.StateChanged.AddHandler(ZTwoArgDelegate<StateLog, StateLog, ZUpdateManager*, SoftwareUpdateState::Enum>(
            this, &StateLog::OnState));
    }
    // Waits until the manager has settled in one of the states that end a
    // check or a download.
    bool WaitForEndOf(std::initializer_list<int> endStates)
    {
        // Only the last state counts, and it is looked at before anything new needs to happen. An
        // UpdateAvailable left over from a check would therefore end the wait for a download at
        // once, which is why the list is cleared between the two.
        return TestSupport::ProcessEventsUntil(
            [&] { return !states.empty() && std::find(endStates.begin(), endStates.end(), states.back()) != endStates.end(); },
            10000);
    }
    std::vector<int> states;

private:
    void OnState(ZUpdateManager*, SoftwareUpdateState::Enum state) { states.push_back(state); }
};

// 50013 bytes: the filler and a tail of 13 that differs from it, so a body that lost its end
// cannot equal this one.
const QByteArray Installer = QByteArray(50000, 'i') + "installer end";

// Metadata naming one newer revision of this application for this platform.
QByteArray OneUpdateMetadata(const QString& installerUrl, const QString& md5)
{
    return QStringLiteral("<Applications><Application id=\"Kelvane\">"
                          "<Update Platform=\"Linux\" Revision=\"2.0\" InstallerURL=\"%1\" MD5FileHash=\"%2\"/>"
                          "</Application></Applications>")
        .arg(installerUrl, md5)
        .toUtf8();
}

// Three servers share one downloader that is given the certificate of the first alone. A test puts
// metadata and installers on them, builds a manager for one metadata address and compares the
// logged states. The downloader is declared before the manager and the manager before its log, so
// they are destroyed in the opposite order.
class UpdateManagerOverHttpsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // No port is named, so the system picks a free one for each server. Addresses can be built
        // only after this, since Url reads the port back.
        ASSERT_TRUE(trusted.listen(QHostAddress::LocalHost));
        ASSERT_TRUE(untrusted.listen(QHostAddress::LocalHost));
        ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    }

    // A manager reading its metadata from that address, and its state log.
    void MakeManager(const QString& metadataUrl)
    {
        ZUpdateManager::Settings settings;
        settings.metadataUrl = QUrl(metadataUrl);
        settings.applicationId = QStringLiteral("Kelvane");
        settings.platform = QStringLiteral("Linux");
        settings.installedVersion = {1, 0, 0, 0};
        // The old log is bound to the old manager and goes first. The new one is attached before a
        // check starts, so that it misses no state.
        log.reset();
        manager = std::make_unique<ZUpdateManager>(downloader, settings);
        log = std::make_unique<StateLog>(*manager);
    }
    // A check of metadata on the trusted server naming that installer.
    void CheckAgainst(const QString& installerUrl, const QString& md5 = Md5Of(Installer))
    {
        trusted.Serve("/feed/updates.xml", {OneUpdateMetadata(installerUrl, md5)});
        MakeManager(trusted.Url(QStringLiteral("/feed/updates.xml")));
        manager->CheckForUpdates();
        ASSERT_TRUE(log->WaitForEndOf({SoftwareUpdateState::NoUpdate, SoftwareUpdateState::UpdateAvailable}));
        ASSERT_EQ(log->states, std::vector<int>{SoftwareUpdateState::UpdateAvailable});
        // Leaves the log empty for the download that follows, whose wait would otherwise end on
        // this UpdateAvailable.
        log->states.clear();
    }
    // What the download folder holds besides the metadata.
    QStringList DownloadedFiles() const
    {
        QStringList files = QDir(ZUpdateManager::GetDownloadFolder()).entryList(QDir::Files);
        // The metadata file stays in the folder after a check that found an update, so it is taken
        // out of the list.
        files.removeAll(QStringLiteral("updates.xml"));
        return files;
    }

    TestSupport::TempHome home;
    LoopbackHttpsServer trusted{ReadUpdateFixture(QStringLiteral("tls/loopback-cert.pem")),
                                ReadUpdateFixture(QStringLiteral("tls/loopback-key.pem"))};
    LoopbackHttpsServer untrusted{ReadUpdateFixture(QStringLiteral("tls/untrusted-cert.pem")),
                                  ReadUpdateFixture(QStringLiteral("tls/untrusted-key.pem"))};
    LoopbackHttpsServer plain;
    HttpsUpdateDownloader downloader{{ReadUpdateFixture(QStringLiteral("tls/loopback-cert.pem"))}};
    std::unique_ptr<ZUpdateManager> manager;
    std::unique_ptr<StateLog> log;
};

TEST_F(UpdateManagerOverHttpsTest, AGoodInstallerIsFetchedOverHttpsAndReadyToInstall)
{
    trusted.Serve("/Setup.exe", {Installer});
    QString address = trusted.Url(QStringLiteral("/Setup.exe"));
    // The metadata names a plain http address, but the port belongs to the TLS server, which
    // cannot answer plain text. The download succeeds only if the manager turns the address into
    // https. The upper-case digest also shows that case does not matter in the comparison.
    address.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    CheckAgainst(address, Md5Of(Installer).toUpper());

    manager->DownloadUpdate();
    // UpdateAvailable is where a failed download settles. Waiting for it too makes a failure show
    // up in the comparison below instead of running into the time limit.
    ASSERT_TRUE(log->WaitForEndOf({SoftwareUpdateState::ReadyToInstall, SoftwareUpdateState::UpdateAvailable}));
    EXPECT_EQ(log->states, (std::vector<int>{SoftwareUpdateState::Downloading, SoftwareUpdateState::ReadyToInstall}));
    QFile installer(ZUpdateManager::GetDownloadFolder() + QStringLiteral("Setup.exe"));
    ASSERT_TRUE(installer.open(QIODevice::ReadOnly));
    EXPECT_EQ(installer.readAll(), Installer);
}

TEST_F(UpdateManagerOverHttpsTest, ABadInstallerDownloadLeavesNothingToInstall)
{
    trusted.Serve("/Corrupt.exe", {"not the installer"});
    // Declares 50013 bytes but sends 20000 and closes, so the body ends early.
    trusted.Serve("/Short.exe", {Installer.left(20000), Installer.size()});
    // The right bytes with the right digest, so the certificate is the one thing that can make
    // this case fail.
    untrusted.Serve("/Setup.exe", {Installer});
    // A client that resolved "/..%2Fescape" to "/escape" would get a complete installer with a
    // matching digest here. The request as written finds no entry in the server's table.
    trusted.Serve("/escape", {Installer});
    const struct {
        const char* label;
        QString address;
    } cases[] = {
        {"digest differs", trusted.Url(QStringLiteral("/Corrupt.exe"))},
        {"cut short", trusted.Url(QStringLiteral("/Short.exe"))},
        {"untrusted certificate", untrusted.Url(QStringLiteral("/Setup.exe"))},
        {"encoded parent folder", trusted.Url(QStringLiteral("/..%2Fescape"))},
        {"encoded dot-dot", trusted.Url(QStringLiteral("/%2E%2E"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CheckAgainst(c.address);
        manager->DownloadUpdate();
        ASSERT_TRUE(log->WaitForEndOf({SoftwareUpdateState::ReadyToInstall, SoftwareUpdateState::UpdateAvailable}));
        EXPECT_EQ(log->states, (std::vector<int>{SoftwareUpdateState::Downloading, SoftwareUpdateState::DownloadFailed,
                                                 SoftwareUpdateState::UpdateAvailable}));
        EXPECT_FALSE(manager->IsUpdateDownloaded());
        EXPECT_TRUE(DownloadedFiles().isEmpty()) << DownloadedFiles().join(QLatin1Char(' ')).toStdString();
        // DownloadedFiles looks inside the folder alone; this looks beside it, where a decoded
        // "../escape" would land.
        EXPECT_FALSE(QFile::exists(ZUpdateManager::GetDownloadFolder() + QStringLiteral("../escape")));
    }
}

TEST_F(UpdateManagerOverHttpsTest, MetadataFromAServerThatCannotBeTrustedGivesNoUpdate)
{
    // The same document would offer revision 2.0 if it were accepted, so NoUpdate in the first two
    // cases comes from the server and not from the content.
    const QByteArray metadata = OneUpdateMetadata(trusted.Url(QStringLiteral("/Setup.exe")), Md5Of(Installer));
    untrusted.Serve("/feed/updates.xml", {metadata});
    plain.Serve("/feed/updates.xml", {metadata});
    // Spaces after the root element keep the XML well formed, while the document's own length
    // takes the total over MaxMetadataBytes. The size alone is what gets it refused.
    trusted.Serve("/big/updates.xml", {metadata + QByteArray(ZUpdateManager::MaxMetadataBytes, ' ')});
    const QString addresses[] = {untrusted.Url(QStringLiteral("/feed/updates.xml")),
                                 plain.Url(QStringLiteral("/feed/updates.xml")),
                                 trusted.Url(QStringLiteral("/big/updates.xml"))};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        MakeManager(address);
        manager->CheckForUpdates();
        ASSERT_TRUE(log->WaitForEndOf({SoftwareUpdateState::NoUpdate, SoftwareUpdateState::UpdateAvailable}));
        EXPECT_EQ(log->states, std::vector<int>{SoftwareUpdateState::NoUpdate});
    }
}

}  // namespace UpdateManagerOverHttpsTests
