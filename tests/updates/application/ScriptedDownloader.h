#pragma once

#include "updates/application/UpdateDownloader.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <map>
#include <vector>

namespace UpdateTestSupport {

inline QString Md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Serves bytes by address; a download completes when the caller says, as a
// real one does from the event loop.
class ScriptedDownloader final : public UpdateDownloader {
public:
    void Download(const QUrl& source, const QString& localPath, qint64 maxBytes) override
    {
        requests.push_back(source.toString());
        m_pending = {source.toString(), localPath, maxBytes};
    }
    void Cancel() override { cancelled = true; }

    // Completes the pending download with the served bytes (none, a cancel
    // or more than the limit: failure).
    void Finish()
    {
        const auto served = files.find(m_pending.source);
        const bool success = served != files.end() && !cancelled && served->second.size() <= m_pending.maxBytes
                             && WriteFile(m_pending.localPath, served->second);
        Complete.Raise(DownloadCompleteEventArgs(success, success ? Md5Of(served->second) : QString()));
    }

    // The limit the pending download was given.
    qint64 PendingLimit() const { return m_pending.maxBytes; }

    std::map<QString, QByteArray> files;
    std::vector<QString> requests;
    bool cancelled = false;

private:
    struct Pending {
        QString source;
        QString localPath;
        qint64 maxBytes = 0;
    } m_pending;
};

}  // namespace UpdateTestSupport
