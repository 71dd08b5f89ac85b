#pragma once

#include <QtCore/QtGlobal>

#include <cerrno>

#include "core/files/ZAtomicFileWriter.h"

// The real calls, with failures and awkward answers switched on by the test:
// writes cut short or interrupted, the disk full after a number of bytes, and
// a failing create, sync, close or rename.
class FailingFileWriteCalls final : public IFileWriteCalls {
public:
    // The system error of each failure; 0 leaves the step alone.
    int createError = 0;
    int syncError = 0;
    int closeError = 0;
    int renameError = 0;
    // The file takes this many bytes, then every write fails with ENOSPC.
    qint64 bytesUntilFull = -1;
    // No write passes more than this many bytes on (0: no limit).
    qint64 largestWrite = 0;
    // Every other write is interrupted before it writes anything.
    bool interruptEveryOtherWrite = false;

    qint64 BytesWritten() const { return m_written; }
    int WriteCalls() const { return m_writeCalls; }

    int Create(const QByteArray& path, int mode) const override
    {
        if (createError != 0)
            return Refuse(createError);
        return Real().Create(path, mode);
    }

    qint64 Write(int descriptor, const char* data, qint64 size) const override
    {
        ++m_writeCalls;
        if (interruptEveryOtherWrite && m_writeCalls % 2 == 1)
            return Refuse(EINTR);
        if (largestWrite > 0)
            size = qMin(size, largestWrite);
        if (bytesUntilFull >= 0) {
            if (m_written >= bytesUntilFull)
                return Refuse(ENOSPC);
            size = qMin(size, bytesUntilFull - m_written);
        }
        const qint64 written = Real().Write(descriptor, data, size);
        if (written > 0)
            m_written += written;
        return written;
    }

    int Sync(int descriptor) const override
    {
        return syncError != 0 ? Refuse(syncError) : Real().Sync(descriptor);
    }

    int Close(int descriptor) const override
    {
        // The descriptor goes even when close reports an error.
        const int result = Real().Close(descriptor);
        return closeError != 0 ? Refuse(closeError) : result;
    }

    int Rename(const QByteArray& from, const QByteArray& to) const override
    {
        return renameError != 0 ? Refuse(renameError) : Real().Rename(from, to);
    }

private:
    static const IFileWriteCalls& Real() { return PosixFileWriteCalls(); }

    static int Refuse(int error)
    {
        errno = error;
        return -1;
    }

    mutable qint64 m_written = 0;
    mutable int m_writeCalls = 0;
};
