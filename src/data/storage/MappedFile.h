#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The operating-system steps that can fail while a mapped file grows, kept
// apart so that tests can make them fail on purpose.
class IFileMappingCalls {
public:
    virtual ~IFileMappingCalls() = default;

    // Reserves the file's blocks for bytes from..to, growing the file to at
    // least to bytes. Answers 0 or an errno value.
    virtual int Allocate(int descriptor, qint64 from, qint64 to) const = 0;

    // Maps bytes 0..size of the file shared for reading and writing. Answers
    // null and sets errno on failure.
    virtual uchar* Map(int descriptor, qint64 size) const = 0;

    // Resizes the mapping at start from oldSize to newSize bytes of the same
    // file, moving it when it cannot grow in place. Answers the new start, or
    // null with errno set and the old mapping untouched.
    virtual uchar* Remap(uchar* start, qint64 oldSize, qint64 newSize) const = 0;

    virtual void Unmap(uchar* start, qint64 size) const = 0;

    // Readies bytes from..to of the file, mapped at start, for writes that
    // follow at once, in a few calls instead of one fault a page: their whole
    // pages are written with zeros through the descriptor (on a fresh file a
    // fraction of what faulting each page in costs) and then faulted in
    // writable. A hint, whose failure changes nothing but the time; what the
    // bytes held is not kept.
    virtual void Prefault(int /*descriptor*/, uchar* /*start*/, qint64 /*from*/, qint64 /*to*/) const {}
};

// posix_fallocate, mmap, mremap, munmap, pwrite and madvise.
const IFileMappingCalls& PosixFileMappingCalls();

// A file mapped into memory in one piece from its first byte.
//
// Mapping a larger size reserves the disk blocks first, so a full disk is an
// error code and never a fault on a later write. An existing mapping is
// resized in place where the system can, otherwise moved with its pages, so
// growth copies nothing and faults no page in again; on failure the file, its
// size, its mapping and its contents stay as they were. Closing never removes
// the file; only Remove does.
//
// A mapping can also be laid out ahead of the disk: the file's length and
// the mapping cover the whole size at once (so a long recording never moves
// or remaps), while disk blocks are reserved only for a first part and then
// step by step. Only the reserved part may be written: it is what
// ReservedSize answers.
class MappedFile {
public:
    explicit MappedFile(const IFileMappingCalls& calls = PosixFileMappingCalls());
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    void SetCalls(const IFileMappingCalls& calls);

    // Opens the file for reading and writing, creating it when missing. A
    // symbolic link as the last path element and anything but a plain file
    // are refused. Releases any file that was open before.
    bool Open(const QString& path);
    bool IsOpen() const;
    const QString& Path() const;

    // Size of the file on disk; -1 when no file is open.
    qint64 FileSize() const;

    // Maps bytes 0..size after reserving their disk blocks, growing the file
    // when it is shorter (it is never shortened). The mapping may move, so
    // pointers into it must be taken again after success; a failure keeps the
    // previous mapping where it was.
    bool Map(qint64 size);
    // Lays out a mapping of size bytes (the file's length grows to it without
    // blocks) and reserves the blocks of the first reserved bytes; what is
    // reserved already stays. A mapping that covers the size only reserves.
    // A failure keeps the previous mapping where it was.
    bool MapAhead(qint64 size, qint64 reserved);
    // Reserves the blocks up to size, at most the mapped size; the mapping
    // stays where it is. A failure (a full disk) keeps what was reserved.
    bool ReserveUpTo(qint64 size);
    // Readies the reserved bytes from..to for writes that follow at once, so
    // the writer does not stop at each fresh page; they are the writer's to
    // fill, and what they held is not kept. Bytes the file held when it was
    // opened are left alone: readying them would mark them all for writing
    // back.
    void Prefault(qint64 from, qint64 to) const;

    void Unmap();
    // Unmaps and closes; the file stays on disk.
    void Close();
    // Closes and forgets the file, so that Remove no longer reaches it.
    void Release();
    // Closes and deletes the file last opened; answers whether it is gone.
    bool Remove();

    uchar* Start() const;
    qint64 MappedSize() const;
    // The leading bytes of the mapping whose blocks are reserved.
    qint64 ReservedSize() const;

    // errno of the last failure (0 when none).
    int Error() const;

private:
    bool Fail(int error);
    void RestoreFileSize(qint64 size);

    const IFileMappingCalls* m_calls;
    QString m_path;
    int m_descriptor = -1;
    uchar* m_start = nullptr;
    qint64 m_mappedSize = 0;
    qint64 m_reservedSize = 0;
    // The file's length when it was opened: bytes below it may hold data.
    qint64 m_openedLength = 0;
    int m_error = 0;
};
