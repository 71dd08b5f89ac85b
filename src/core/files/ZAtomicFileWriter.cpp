#include "core/files/ZAtomicFileWriter.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PosixCalls final : public IFileWriteCalls {
public:
    int Create(const QByteArray& path, int mode) const override
    {
        return open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    static_cast<mode_t>(mode));
    }

    qint64 Write(int descriptor, const char* data, qint64 size) const override
    {
        return write(descriptor, data, static_cast<size_t>(size));
    }

    int Sync(int descriptor) const override { return fsync(descriptor); }

    int Close(int descriptor) const override { return close(descriptor); }

    int Rename(const QByteArray& from, const QByteArray& to) const override
    {
        return rename(from.constData(), to.constData());
    }
};

// Room kept in a file name for ".<8 hex digits>.tmp".
constexpr int kTemporarySuffixLength = 13;
constexpr int kFileNameLimit = 255;
constexpr int kNameAttempts = 16;

// The target's name with a random suffix, cut so that it stays a legal name.
QByteArray TemporaryFileName(const QString& targetName)
{
    QByteArray name = QFile::encodeName(targetName);
    name.truncate(kFileNameLimit - kTemporarySuffixLength);
    const quint32 tag = QRandomGenerator::global()->generate();
    return name + '.' + QByteArray::number(tag, 16).rightJustified(8, '0') + ".tmp";
}

// A rename is only durable once its folder is on the disk; the new file is in
// place either way, so a failure here is worth a warning, not a false.
void SyncFolder(const QString& folder)
{
    const int descriptor = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || fsync(descriptor) != 0)
        qWarning().nospace() << "ZAtomicFileWriter::Commit: cannot sync the folder " << folder << ": "
                             << std::strerror(errno);
    if (descriptor >= 0)
        close(descriptor);
}

}  // namespace

const IFileWriteCalls& PosixFileWriteCalls()
{
    static const PosixCalls calls;
    return calls;
}

ZAtomicFileWriter::ZAtomicFileWriter(const QString& path, const IFileWriteCalls& calls)
    : m_calls(&calls), m_path(path)
{
}

ZAtomicFileWriter::~ZAtomicFileWriter()
{
    CloseAndRemoveTemporary();
}

bool ZAtomicFileWriter::Open()
{
    CloseAndRemoveTemporary();
    m_error = 0;
    if (m_path.isEmpty())
        return Fail("Open", "write a file without a name", ENOENT);
    m_target = ResolveTarget();
    int mode = 0666;  // narrowed by the process's umask, as for any new file
    struct stat status {};
    const bool replacing = stat(QFile::encodeName(m_target).constData(), &status) == 0;
    if (replacing) {
        if (!S_ISREG(status.st_mode))
            return Fail("Open", "replace a folder or device at", S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        mode = static_cast<int>(status.st_mode & 07777);
    }
    const QFileInfo target(m_target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray temporary =
            QFile::encodeName(target.absolutePath()) + '/' + TemporaryFileName(target.fileName());
        const int descriptor = m_calls->Create(temporary, mode);
        if (descriptor >= 0) {
            m_descriptor = descriptor;
            m_temporaryPath = QFile::decodeName(temporary);
            // Create's mode went through the umask; an existing file's bits
            // are restored exactly.
            if (replacing)
                fchmod(descriptor, static_cast<mode_t>(mode));
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return Fail("Open", "create a temporary file for", errno);
}

bool ZAtomicFileWriter::IsOpen() const
{
    return m_descriptor >= 0;
}

bool ZAtomicFileWriter::Write(const char* data, qint64 size)
{
    if (!IsOpen())
        return m_error == 0 ? Fail("Write", "write to", EBADF) : false;
    while (size > 0) {
        const qint64 written = m_calls->Write(m_descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Fail("Write", "write to", errno);
        if (written == 0)
            return Fail("Write", "write to", EIO);
        data += written;
        size -= written;
    }
    return true;
}

bool ZAtomicFileWriter::Write(const QByteArray& bytes)
{
    return Write(bytes.constData(), bytes.size());
}

bool ZAtomicFileWriter::Commit()
{
    if (!IsOpen())
        return m_error == 0 ? Fail("Commit", "commit", EBADF) : false;
    if (m_calls->Sync(m_descriptor) != 0)
        return Fail("Commit", "sync", errno);
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (m_calls->Close(descriptor) != 0)
        return Fail("Commit", "close", errno);
    if (m_calls->Rename(QFile::encodeName(m_temporaryPath), QFile::encodeName(m_target)) != 0)
        return Fail("Commit", "rename the temporary file over", errno);
    m_temporaryPath.clear();
    SyncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void ZAtomicFileWriter::Discard()
{
    CloseAndRemoveTemporary();
}

const QString& ZAtomicFileWriter::Path() const
{
    return m_path;
}

const QString& ZAtomicFileWriter::TemporaryPath() const
{
    return m_temporaryPath;
}

int ZAtomicFileWriter::Error() const
{
    return m_error;
}

bool ZAtomicFileWriter::Fail(const char* method, const char* step, int error)
{
    if (m_error == 0)
        m_error = error;
    qWarning().nospace() << "ZAtomicFileWriter::" << method << ": cannot " << step << " " << m_path << ": "
                         << std::strerror(error);
    CloseAndRemoveTemporary();
    return false;
}

void ZAtomicFileWriter::CloseAndRemoveTemporary()
{
    if (m_descriptor >= 0) {
        m_calls->Close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporaryPath.isEmpty()) {
        unlink(QFile::encodeName(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
}

QString ZAtomicFileWriter::ResolveTarget() const
{
    const QFileInfo path(m_path);
    if (!path.isSymLink())
        return path.absoluteFilePath();
    // The end of a chain of links; a dangling link is written at its target,
    // as opening it for writing would.
    const QString canonical = path.canonicalFilePath();
    return canonical.isEmpty() ? path.symLinkTarget() : canonical;
}
