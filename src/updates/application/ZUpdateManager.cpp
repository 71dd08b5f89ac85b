#include "updates/application/ZUpdateManager.h"

#include "core/support/XmlDocumentLoader.h"
#include "platform/folders/StandardFolders.h"
#include "platform/launcher/ProcessLauncher.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <atomic>

namespace {

using State = SoftwareUpdateState::Enum;

std::atomic<ZUpdateManager*>& InstalledManager()
{
    static std::atomic<ZUpdateManager*> manager{nullptr};
    return manager;
}

quint64 VersionKey(const VersionRecord& version)
{
    const auto field = [](int part) { return static_cast<quint64>(static_cast<quint16>(part)); };
    return (((field(version.major) << 16 | field(version.minor)) << 16) | field(version.build)) << 16
           | field(version.revision);
}

// A name that stays inside the folder it is put in: not empty, no
// separators, no "..", no control characters.
bool IsSafeBaseName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString FileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// A document to open may not carry quotes or control characters into the
// installer's arguments.
bool IsAcceptableFileToOpen(const QString& fileToOpen)
{
    for (const QChar c : fileToOpen) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

}  // namespace

ZUpdateManager::ZUpdateManager(UpdateDownloader& downloader, Settings settings)
    : m_downloader(downloader), m_settings(std::move(settings))
{
}

ZUpdateManager::~ZUpdateManager()
{
    if (InstalledManager().load() == this)
        InstalledManager().store(nullptr);
}

ZUpdateManager* ZUpdateManager::Instance()
{
    return InstalledManager().load();
}

void ZUpdateManager::SetInstance(ZUpdateManager* manager)
{
    InstalledManager().store(manager);
}

void ZUpdateManager::SetState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    StateChanged.Raise(this, state);
}

QString ZUpdateManager::GetDownloadFolder()
{
    return QDir::toNativeSeparators(Platform::CommonAppDataFolder() + QStringLiteral("/QUARVO Scientific/"));
}

QString ZUpdateManager::GetInstallerFileName() const
{
    // The last segment of the address's path alone (no query or fragment),
    // decoded, so that an escaped slash or dot is judged as what it is.
    const QString segment = m_installerUrl.fileName(QUrl::FullyEncoded);
    QString name = QUrl::fromPercentEncoding(segment.toUtf8());
    if (m_settings.platform.toLower() == QLatin1String("macos"))
        name.remove(QStringLiteral(".exe"));
    return IsSafeBaseName(name) ? name : QString();
}

QString ZUpdateManager::MetadataPath() const
{
    const QString name = m_settings.metadataUrl.fileName(QUrl::FullyDecoded);
    return IsSafeBaseName(name) ? QDir::toNativeSeparators(GetDownloadFolder() + name) : QString();
}

QString ZUpdateManager::InstallerPath() const
{
    const QString name = GetInstallerFileName();
    return name.isEmpty() ? QString() : QDir::toNativeSeparators(GetDownloadFolder() + name);
}

bool ZUpdateManager::IsUpdateDownloaded() const
{
    const QString path = InstallerPath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool ZUpdateManager::IsVerifiedUpdateDownloaded() const
{
    return IsUpdateDownloaded() && MatchesMetadataHash(FileMd5(InstallerPath()));
}

bool ZUpdateManager::MatchesMetadataHash(const QString& md5) const
{
    // No digest to check against verifies nothing, and neither does a file
    // that could not be read.
    return !m_md5.isEmpty() && md5.compare(m_md5, Qt::CaseInsensitive) == 0;
}

void ZUpdateManager::CheckForUpdates()
{
    qInfo().noquote() << "Checking for updates at: " + m_settings.metadataUrl.toString();
    SetState(SoftwareUpdateState::Idle);
    const QString path = MetadataPath();
    if (path.isEmpty() || !QDir().mkpath(GetDownloadFolder())) {
        qWarning() << "ZUpdateManager::CheckForUpdates: no safe local name for the metadata";
        SetState(SoftwareUpdateState::NoUpdate);
        return;
    }
    m_downloader.Complete.AddHandler(ZOneArgDelegate<ZUpdateManager, ZUpdateManager, const DownloadCompleteEventArgs&>(
        this, &ZUpdateManager::OnMetadataDownloadComplete));
    m_downloader.Download(m_settings.metadataUrl, path, MaxMetadataBytes);
}

void ZUpdateManager::OnMetadataDownloadComplete(const DownloadCompleteEventArgs& args)
{
    static const QString context = QStringLiteral("ZUpdateManager::OnMetadataDownloadComplete");
    m_downloader.Complete.RemoveHandler(
        ZOneArgDelegate<ZUpdateManager, ZUpdateManager, const DownloadCompleteEventArgs&>(
            this, &ZUpdateManager::OnMetadataDownloadComplete));
    if (!args.success) {
        SetState(SoftwareUpdateState::NoUpdate);
        qWarning().noquote() << context + QStringLiteral(": Failed downloading update metadata.");
        return;
    }
    const QString path = MetadataPath();
    qInfo().noquote() << context + QStringLiteral(" Loading local update metadata from ") + path;
    if (ReadMetadata(path) != MetadataResult::NoNewerUpdate)
        return;
    qInfo().noquote() << context + QStringLiteral(": No update available.");
    // A listener may move on from "no update"; only then does nothing stay.
    SetState(SoftwareUpdateState::NoUpdate);
    if (m_state == SoftwareUpdateState::NoUpdate) {
        if (IsUpdateDownloaded())
            QFile::remove(InstallerPath());
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}

ZUpdateManager::MetadataResult ZUpdateManager::ReadMetadata(const QString& metadataPath)
{
    static const QString context = QStringLiteral("ZUpdateManager::OnMetadataDownloadComplete");
    QFile file(metadataPath);
    if (!file.open(QIODevice::ReadOnly)) {
        SetState(SoftwareUpdateState::NoUpdate);
        qWarning().noquote() << context + QStringLiteral(": Error reading local metadata from file ") + metadataPath;
        return MetadataResult::Unreadable;
    }
    QDomDocument document;
    if (!XmlDocumentLoader::Load(document, file.read(MaxMetadataBytes), metadataPath)) {
        SetState(SoftwareUpdateState::NoUpdate);
        qWarning().noquote() << context + QStringLiteral(": Update data received, but is bad formatted.");
        return MetadataResult::Unreadable;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("Applications")) {
        SetState(SoftwareUpdateState::NoUpdate);
        qWarning().noquote() << context + QStringLiteral(": Update data missing root element.");
        return MetadataResult::Unreadable;
    }
    qInfo().noquote() << context + QStringLiteral(": Checking metadata.");
    // The first child of each level is visited whatever its name.
    for (QDomElement application = root.firstChildElement(); !application.isNull();
         application = application.nextSiblingElement(QStringLiteral("Application"))) {
        if (application.attribute(QStringLiteral("id")).compare(m_settings.applicationId, Qt::CaseInsensitive) != 0)
            continue;
        for (QDomElement update = application.firstChildElement(); !update.isNull();
             update = update.nextSiblingElement(QStringLiteral("Update"))) {
            if (update.attribute(QStringLiteral("Platform")).compare(m_settings.platform, Qt::CaseInsensitive) != 0)
                continue;
            const VersionRecord available = SplitVersionString(update.attribute(QStringLiteral("Revision")));
            if (VersionKey(m_settings.installedVersion) >= VersionKey(available))
                continue;
            m_availableVersion = available;
            SetState(SoftwareUpdateState::UpdateAvailable);
            QString installer = update.attribute(QStringLiteral("InstallerURL"));
            if (installer.contains(QLatin1String("http://")))
                installer.replace(QLatin1String("http://"), QLatin1String("https://"));
            m_installerUrl = QUrl(installer);
            m_applicationPageUrl = QUrl(update.attribute(QStringLiteral("ApplicationPageURL")));
            m_md5 = update.attribute(QStringLiteral("MD5FileHash"));
            const QString version = QStringLiteral("%1.%2.%3.%4")
                                        .arg(available.major)
                                        .arg(available.minor)
                                        .arg(available.build)
                                        .arg(available.revision);
            qInfo().noquote() << QStringLiteral(" Found software update ") + version + QStringLiteral(" at ")
                                     + m_installerUrl.toString();
            if (IsVerifiedUpdateDownloaded()) {
                SetState(SoftwareUpdateState::Downloaded);
                SetState(SoftwareUpdateState::ReadyToInstall);
                qInfo().noquote() << context + QStringLiteral(": Software update was downloaded and ready to install.")
                                  << version << m_installerUrl.toString();
            }
            return MetadataResult::NewerUpdate;
        }
    }
    return MetadataResult::NoNewerUpdate;
}

void ZUpdateManager::DownloadUpdate()
{
    if (IsVerifiedUpdateDownloaded()) {
        qInfo().noquote() << "Update already downloaded: " + m_installerUrl.toString();
        return;
    }
    qInfo().noquote() << "Downloading update at: " + m_installerUrl.toString();
    m_cancelled = false;
    SetState(SoftwareUpdateState::Downloading);
    const QString path = InstallerPath();
    if (m_md5.isEmpty()) {
        qWarning().noquote() << "ZUpdateManager::DownloadUpdate: the metadata gives no \"MD5FileHash\" for"
                             << m_installerUrl.toString();
        SetState(SoftwareUpdateState::DownloadFailed);
        SetState(SoftwareUpdateState::UpdateAvailable);
        return;
    }
    if (path.isEmpty() || !QDir().mkpath(GetDownloadFolder())) {
        qWarning().noquote() << "ZUpdateManager::DownloadUpdate: no safe local name for" << m_installerUrl.toString();
        SetState(SoftwareUpdateState::DownloadFailed);
        SetState(SoftwareUpdateState::UpdateAvailable);
        return;
    }
    m_downloader.Complete.AddHandler(ZOneArgDelegate<ZUpdateManager, ZUpdateManager, const DownloadCompleteEventArgs&>(
        this, &ZUpdateManager::OnUpdateDownloadComplete));
    m_downloader.Progress.AddHandler(ZOneArgDelegate<ZUpdateManager, ZUpdateManager, const DownloadProgressEventArgs&>(
        this, &ZUpdateManager::ForwardDownloadProgress));
    m_downloader.Download(m_installerUrl, path, MaxInstallerBytes);
}

void ZUpdateManager::CancelDownload()
{
    if (m_state != SoftwareUpdateState::Downloading)
        return;
    m_cancelled = true;
    m_downloader.Cancel();
}

void ZUpdateManager::ForwardDownloadProgress(const DownloadProgressEventArgs& args)
{
    Progress.Raise(args);
}

void ZUpdateManager::OnUpdateDownloadComplete(const DownloadCompleteEventArgs& args)
{
    static const QString context = QStringLiteral("ZUpdateManager::OnUpdateDownloadComplete");
    m_downloader.Complete.RemoveHandler(
        ZOneArgDelegate<ZUpdateManager, ZUpdateManager, const DownloadCompleteEventArgs&>(
            this, &ZUpdateManager::OnUpdateDownloadComplete));
    m_downloader.Progress.RemoveHandler(
        ZOneArgDelegate<ZUpdateManager, ZUpdateManager, const DownloadProgressEventArgs&>(
            this, &ZUpdateManager::ForwardDownloadProgress));
    if (!args.success) {
        if (!m_cancelled)
            SetState(SoftwareUpdateState::DownloadFailed);
        SetState(SoftwareUpdateState::UpdateAvailable);
        qInfo() << "Installer download complete.";
        return;
    }
    if (MatchesMetadataHash(args.md5)) {
        SetState(SoftwareUpdateState::ReadyToInstall);
        return;
    }
    qWarning() << "Downloaded package corrupted.";
    qWarning().noquote() << context + QStringLiteral(" Downloaded file hash is: ") + args.md5;
    qWarning().noquote() << context + QStringLiteral(" Installer  file hash is: ") + m_md5;
    DiscardCorruptInstaller();
}

void ZUpdateManager::DiscardCorruptInstaller()
{
    const bool removed = QFile::remove(InstallerPath());
    qWarning().noquote() << QStringLiteral("Removing corrupt local package: %1").arg(removed ? 1 : 0);
    SetState(SoftwareUpdateState::DownloadFailed);
    SetState(SoftwareUpdateState::UpdateAvailable);
}

void ZUpdateManager::InstallUpdate(const QString& fileToOpen)
{
    SetState(SoftwareUpdateState::Installing);
    const QString installer = InstallerPath();
    if (!IsAcceptableFileToOpen(fileToOpen)) {
        qWarning() << "ZUpdateManager::InstallUpdate: refused the document to open: quotes or control characters";
        SetState(SoftwareUpdateState::Downloaded);
        SetState(SoftwareUpdateState::ReadyToInstall);
        return;
    }
    // The file may have changed since it was checked.
    if (installer.isEmpty() || !MatchesMetadataHash(FileMd5(installer))) {
        qWarning() << "Downloaded package corrupted.";
        DiscardCorruptInstaller();
        return;
    }
    // The "/v" form: the options after it are the package's own; each is
    // its own argument, so no text of them is read as another.
    QStringList arguments{QStringLiteral("/v"), QStringLiteral("/log"),
                          QDir::toNativeSeparators(GetDownloadFolder() + m_settings.applicationId
                                                   + QStringLiteral("Log.Txt")),
                          QStringLiteral("/qb"), QStringLiteral("START_APPLICATION=1")};
    if (!fileToOpen.isEmpty())
        arguments << QStringLiteral("OPEN_FILE=") + QDir::toNativeSeparators(fileToOpen);
    arguments << QStringLiteral("OLD_APP_PATH=") + m_settings.oldAppPath;
    qInfo().noquote() << "Installing package from " + installer;
    qInfo().noquote() << "Command arguments: " + arguments.join(QLatin1Char(' '));
    QString error;
    const bool started = Platform::ProcessLauncher::Instance().StartDetached(installer, arguments, error);
    qInfo().noquote() << QStringLiteral("ShellExecute() = %1; GetLastError() = %2")
                             .arg(QString::number(started ? 1 : 0, 16), error.isEmpty() ? QStringLiteral("0") : error);
    if (!started) {
        qWarning().noquote() << "Installation canceled by UAC or process failed to start" << error;
        SetState(SoftwareUpdateState::Downloaded);
        SetState(SoftwareUpdateState::ReadyToInstall);
        return;
    }
    qInfo() << "Installation started.";
    SetState(SoftwareUpdateState::InstallStarted);
}
