#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The operating-system steps of writing a file, kept apart so that tests can
// make any of them fail on purpose. Each answers like its system call.
class IFileWriteCalls {
public:
    virtual ~IFileWriteCalls() = default;

    // Creates a new file for writing only; fails with EEXIST when the name is
    // taken. Answers the descriptor, or -1 and sets errno.
    virtual int Create(const QByteArray& path, int mode) const = 0;

    // Writes up to size bytes. Answers how many were written, which may be
    // fewer, or -1 and sets errno.
    virtual qint64 Write(int descriptor, const char* data, qint64 size) const = 0;

    // Puts the file's bytes on the disk. Answers 0, or -1 and sets errno.
    virtual int Sync(int descriptor) const = 0;

    // Answers 0, or -1 and sets errno; the descriptor is gone either way.
    virtual int Close(int descriptor) const = 0;

    // Renames from over to, replacing to in one step. Answers 0, or -1 and
    // sets errno.
    virtual int Rename(const QByteArray& from, const QByteArray& to) const = 0;
};

// open, write, fsync, close and rename.
const IFileWriteCalls& PosixFileWriteCalls();

// Writes a file so that it is either replaced whole or not touched at all.
//
// The bytes go to a new temporary file in the target's folder; every write is
// checked. Commit puts them on the disk, closes the temporary and renames it
// over the target. A failed step, Discard, or destruction before a commit
// removes the temporary and leaves an existing target as it was. A target
// reached through a symbolic link is replaced at the link's end, so the link
// stays; an existing target keeps its permission bits. Failures are logged
// with the target's path and the system's reason.
//
// Writes go straight to the system: callers hand over blocks, not bytes.
class ZAtomicFileWriter {
public:
    explicit ZAtomicFileWriter(const QString& path, const IFileWriteCalls& calls = PosixFileWriteCalls());
    ~ZAtomicFileWriter();
    ZAtomicFileWriter(const ZAtomicFileWriter&) = delete;
    ZAtomicFileWriter& operator=(const ZAtomicFileWriter&) = delete;

    // Creates the temporary file. Refuses a target that exists but is not a
    // plain file, and a folder that is missing or cannot be written.
    bool Open();
    bool IsOpen() const;

    // Appends the bytes, continuing after partial writes. After the first
    // failure every later write and the commit answer false.
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& bytes);

    // Syncs, closes and renames the temporary over the target. True only when
    // every write, the sync, the close and the rename succeeded.
    bool Commit();

    // Closes and removes the temporary; the target stays as it was.
    void Discard();

    // The target as given.
    const QString& Path() const;
    // The temporary while open, else empty.
    const QString& TemporaryPath() const;
    // errno of the first failure, 0 when none.
    int Error() const;

private:
    bool Fail(const char* method, const char* step, int error);
    void CloseAndRemoveTemporary();
    QString ResolveTarget() const;

    const IFileWriteCalls* m_calls;
    QString m_path;
    QString m_target;
    QString m_temporaryPath;
    int m_descriptor = -1;
    int m_error = 0;
};
