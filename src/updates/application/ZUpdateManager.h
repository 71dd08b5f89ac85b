#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/support/VersionRecord.h"
#include "updates/application/SoftwareUpdateState.h"
#include "updates/application/UpdateDownloader.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

// Keeps the installed application up to date: reads the update metadata
// (XML listing applications, platforms and revisions), finds a newer
// revision for this application and platform, downloads its installer into
// the user's download folder, checks it against the metadata's MD5 and, on
// the user's request, starts it. Every step is a state number; the state
// event is raised only on a change.
//
// Both downloads go over HTTPS with certificate checks; local file names are
// reduced to safe base names; the installer gets its arguments one by one,
// is never elevated, and its digest is checked again just before it starts.
class ZUpdateManager : public ZEventHandlerHost {
public:
    struct Settings {
        QUrl metadataUrl;
        // Compared with the metadata's ids without regard to case; also
        // names the installer's log file.
        QString applicationId;
        QString platform;
        VersionRecord installedVersion;
        // Handed to the installer.
        QString oldAppPath;
    };
    // The largest metadata file taken.
    static constexpr qint64 MaxMetadataBytes = 1 << 20;
    // The largest installer taken: far above any package, far below a disk.
    static constexpr qint64 MaxInstallerBytes = qint64(1) << 31;

    // The downloader is not owned and must outlive the manager.
    ZUpdateManager(UpdateDownloader& downloader, Settings settings);
    virtual ~ZUpdateManager();

    // The process-wide manager the update view reads; null when none exists.
    static ZUpdateManager* Instance();
    static void SetInstance(ZUpdateManager* manager);

    void CheckForUpdates();
    void DownloadUpdate();
    void CancelDownload();
    // fileToOpen, possibly empty, is a document the new version is to open;
    // one holding quotes or control characters is refused.
    void InstallUpdate(const QString& fileToOpen);

    SoftwareUpdateState::Enum GetState() const { return m_state; }
    VersionRecord GetAvailableVersion() const { return m_availableVersion; }
    // The revision this application runs, as its settings name it.
    VersionRecord GetInstalledVersion() const { return m_settings.installedVersion; }
    QUrl GetInstallerUrl() const { return m_installerUrl; }
    QUrl GetApplicationPageUrl() const { return m_applicationPageUrl; }

    // The user's download folder, "<application data>/QUARVO Scientific/"
    // with native separators.
    static QString GetDownloadFolder();
    // The last segment of the installer address's path, percent-decoded
    // (".exe" dropped for "macos"); empty when it is no plain file name
    // (empty, a separator, "..", a control character).
    QString GetInstallerFileName() const;
    bool IsUpdateDownloaded() const;

    ZEvent<ZUpdateManager*, SoftwareUpdateState::Enum> StateChanged;
    ZEvent<const DownloadProgressEventArgs&, ZNullTypelist> Progress;

private:
    void SetState(SoftwareUpdateState::Enum state);
    void OnMetadataDownloadComplete(const DownloadCompleteEventArgs& args);
    void OnUpdateDownloadComplete(const DownloadCompleteEventArgs& args);
    void ForwardDownloadProgress(const DownloadProgressEventArgs& args);
    enum class MetadataResult { Unreadable, NoNewerUpdate, NewerUpdate };
    // Reads the local metadata copy; the first newer update for this
    // application and platform is taken. An unreadable copy sets NoUpdate.
    MetadataResult ReadMetadata(const QString& metadataPath);
    QString MetadataPath() const;
    QString InstallerPath() const;
    // The installer is present and its digest matches the metadata's.
    bool IsVerifiedUpdateDownloaded() const;
    // The metadata names a digest and md5 is it, in either case.
    bool MatchesMetadataHash(const QString& md5) const;
    void DiscardCorruptInstaller();

    UpdateDownloader& m_downloader;
    Settings m_settings;
    SoftwareUpdateState::Enum m_state = SoftwareUpdateState::Idle;
    QUrl m_installerUrl;
    QUrl m_applicationPageUrl;
    VersionRecord m_availableVersion;
    QString m_md5;
    bool m_cancelled = false;
};
