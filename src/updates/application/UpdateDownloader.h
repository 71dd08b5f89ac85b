#pragma once

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QtGlobal>

#include <limits>

class DownloadProgressEventArgs : public ZEventArgs {
public:
    DownloadProgressEventArgs(qint64 received, qint64 total) : bytesReceived(received), bytesTotal(total) {}
    qint64 bytesReceived;
    // -1 while the size is not known.
    qint64 bytesTotal;
};

class DownloadCompleteEventArgs : public ZEventArgs {
public:
    DownloadCompleteEventArgs(bool succeeded, QString digest) : success(succeeded), md5(std::move(digest)) {}
    bool success;
    // The hexadecimal MD5 digest of the file as written; empty on failure.
    QString md5;
};

// Fetches one file at a time into a local path, asynchronously: the events
// come on the thread that asked, from its event loop, never from inside
// Download. The local file is replaced only by a complete download.
class UpdateDownloader {
public:
    static constexpr qint64 NoSizeLimit = std::numeric_limits<qint64>::max();

    virtual ~UpdateDownloader() = default;

    // A download longer than maxBytes fails.
    virtual void Download(const QUrl& source, const QString& localPath, qint64 maxBytes = NoSizeLimit) = 0;
    // Ends the running download; it completes as failed.
    virtual void Cancel() = 0;

    ZEvent<const DownloadProgressEventArgs&, ZNullTypelist> Progress;
    ZEvent<const DownloadCompleteEventArgs&, ZNullTypelist> Complete;
};
