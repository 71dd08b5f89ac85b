/*
 * Keeps one file open and mapped from its first byte, and grows the mapping on request. Growth
 * goes through MapAhead: reserve blocks, set the file's length, then map or remap, with the old
 * length restored if a step fails. The start, the mapped size and the reserved size are updated
 * together after success, so the reserved size never exceeds the mapped size. Open must come
 * before mapping, and Close keeps the path so that Remove can still delete the file.
 */
#include "data/storage/MappedFile.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes of zeros one write readies.
constexpr qint64 kZeroWriteBytes = 256 * 1024;

class PosixCalls final : public IFileMappingCalls {
public:
    int Allocate(int descriptor, qint64 from, qint64 to) const override
    {
        // posix_fallocate takes a length, not an end, and returns the error number instead of
        // setting errno.
        return posix_fallocate(descriptor, static_cast<off_t>(from), static_cast<off_t>(to - from));
    }

    uchar* Map(int descriptor, qint64 size) const override
    {
        void* start = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED,
                           descriptor, 0);
        return start == MAP_FAILED ? nullptr : static_cast<uchar*>(start);
    }

    uchar* Remap(uchar* start, qint64 oldSize, qint64 newSize) const override
    {
        void* moved = mremap(start, static_cast<size_t>(oldSize), static_cast<size_t>(newSize), MREMAP_MAYMOVE);
        return moved == MAP_FAILED ? nullptr : static_cast<uchar*>(moved);
    }

    void Unmap(uchar* start, qint64 size) const override
    {
        munmap(start, static_cast<size_t>(size));
    }

    void Prefault(int descriptor, uchar* start, qint64 from, qint64 to) const override
    {
        // Whole pages inside the range only: the page holding its start may
        // hold stored bytes, and the advice needs an aligned start.
        const auto page = static_cast<qint64>(sysconf(_SC_PAGESIZE));
        // Rounds up to a page boundary: with 4096-byte pages, from = 5000 gives 8192, so bytes
        // 5000 to 8191 are left as they are.
        const qint64 first = (from + page - 1) / page * page;
        if (to <= first)
            return;
        // Never written: zeros that take no memory of their own.
        static char zeros[kZeroWriteBytes];
        for (qint64 at = first; at < to;) {
            const ssize_t written = pwrite(descriptor, zeros, static_cast<size_t>(std::min(kZeroWriteBytes, to - at)),
                                           static_cast<off_t>(at));
            if (written <= 0)
                break;
            // A write may be short, so the loop advances by what was really written. The last one
            // stops at to, which leaves the rest of that page untouched.
            at += written;
        }
        (void)madvise(start + first, static_cast<size_t>(to - first), MADV_POPULATE_WRITE);
    }
};

}  // namespace

const IFileMappingCalls& PosixFileMappingCalls()
{
    static const PosixCalls calls;
    return calls;
}

MappedFile::MappedFile(const IFileMappingCalls& calls) : m_calls(&calls) {}

MappedFile::~MappedFile()
{
    Close();
}

void MappedFile::SetCalls(const IFileMappingCalls& calls)
{
    // Only the address is kept, so calls must outlive this object. An existing mapping is resized
    // and unmapped through the new calls from here on.
    m_calls = &calls;
}

bool MappedFile::Open(const QString& path)
{
    // Comes before the open, so after a failure the object is closed with an empty path and Remove
    // cannot reach the previous file.
    Release();
    const int descriptor =
        open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0)
        return Fail(errno);
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno != 0 ? errno : EINVAL;
        close(descriptor);
        return Fail(error);
    }
    m_descriptor = descriptor;
    m_path = path;
    m_openedLength = status.st_size;
    m_error = 0;
    return true;
}

bool MappedFile::IsOpen() const
{
    return m_descriptor >= 0;
}

const QString& MappedFile::Path() const
{
    return m_path;
}

qint64 MappedFile::FileSize() const
{
    struct stat status {};
    if (m_descriptor < 0 || fstat(m_descriptor, &status) != 0)
        return -1;
    return status.st_size;
}

bool MappedFile::Map(qint64 size)
{
    return MapAhead(size, size);
}

bool MappedFile::MapAhead(qint64 size, qint64 reserved)
{
    if (m_descriptor < 0)
        return Fail(EBADF);
    if (size <= 0 || reserved <= 0)
        return Fail(EINVAL);
    // A mapping that covers the size is never shrunk.
    if (m_start != nullptr && size <= m_mappedSize)
        return ReserveUpTo(std::min(reserved, m_mappedSize));
    // What is reserved stays reserved.
    reserved = std::clamp(reserved, m_reservedSize, size);
    const qint64 sizeBefore = FileSize();
    if (sizeBefore < 0)
        return Fail(errno);
    // Reserving starts where the reserved part ends, so a fresh mapping
    // reserves from the first byte: a file that came with a workbook may
    // have holes.
    int error = reserved > m_reservedSize ? m_calls->Allocate(m_descriptor, m_reservedSize, reserved) : 0;
    // Grows the length without blocks, because touching mapped pages beyond the end of the file
    // raises a bus error. With an empty file, size 1048576 and reserved 65536, the reservation
    // makes the file 65536 bytes long and this step extends it to 1048576.
    if (error == 0 && FileSize() < size && ftruncate(m_descriptor, static_cast<off_t>(size)) != 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        RestoreFileSize(sizeBefore);
        return Fail(error);
    }
    // Cleared so that a mapping call that answers null without setting errno is reported as
    // ENOMEM, not as some older error.
    errno = 0;
    uchar* start = m_start != nullptr ? m_calls->Remap(m_start, m_mappedSize, size) : m_calls->Map(m_descriptor, size);
    if (start == nullptr) {
        error = errno != 0 ? errno : ENOMEM;
        RestoreFileSize(sizeBefore);
        return Fail(error);
    }
    m_start = start;
    m_mappedSize = size;
    // Set only after the mapping succeeds: a failure above cuts the new blocks off again, and the
    // next attempt must reserve them anew.
    m_reservedSize = reserved;
    m_error = 0;
    return true;
}

bool MappedFile::ReserveUpTo(qint64 size)
{
    if (m_start == nullptr)
        return Fail(EBADF);
    if (size > m_mappedSize)
        return Fail(EINVAL);
    if (size <= m_reservedSize)
        return true;
    // Inside the file's length: a failure leaves the length as it is.
    const int error = m_calls->Allocate(m_descriptor, m_reservedSize, size);
    if (error != 0)
        return Fail(error);
    m_reservedSize = size;
    m_error = 0;
    return true;
}

void MappedFile::Prefault(qint64 from, qint64 to) const
{
    // The zeros would overwrite stored data below the opened length, and would lengthen the file
    // or take unreserved blocks past the reserved size. With 10000 bytes at opening and 65536
    // reserved, a request for 0 to 100000 becomes 10000 to 65536.
    from = std::max(from, m_openedLength);
    to = std::min(to, m_reservedSize);
    if (m_start != nullptr && to > from)
        m_calls->Prefault(m_descriptor, m_start, from, to);
}

void MappedFile::Unmap()
{
    if (m_start != nullptr)
        m_calls->Unmap(m_start, m_mappedSize);
    m_start = nullptr;
    m_mappedSize = 0;
    // The next mapping therefore reserves from byte 0 again.
    m_reservedSize = 0;
}

void MappedFile::Close()
{
    Unmap();
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
}

void MappedFile::Release()
{
    Close();
    m_path.clear();
}

bool MappedFile::Remove()
{
    Close();
    if (m_path.isEmpty())
        return false;
    // The path is kept whether or not this succeeds, so a failed removal can be tried again.
    if (unlink(QFile::encodeName(m_path).constData()) != 0)
        return Fail(errno);
    return true;
}

uchar* MappedFile::Start() const
{
    return m_start;
}

qint64 MappedFile::MappedSize() const
{
    return m_mappedSize;
}

qint64 MappedFile::ReservedSize() const
{
    return m_reservedSize;
}

int MappedFile::Error() const
{
    return m_error;
}

bool MappedFile::Fail(int error)
{
    m_error = error;
    return false;
}

void MappedFile::RestoreFileSize(qint64 size)
{
    // A failed reservation may leave part of the new blocks behind; only the
    // bytes beyond the old end go, so no stored byte is touched.
    if (FileSize() > size)
        (void)ftruncate(m_descriptor, static_cast<off_t>(size));
}
