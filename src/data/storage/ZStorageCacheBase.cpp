/*
 * Stores elements back to back in a memory-mapped temporary file and manages that file's name,
 * growth, loading and removal. An append asks EnsureRoom or EnsureCapacity for space; these first
 * reserve more of a mapping laid out ahead and otherwise grow the file through GrowFor and
 * IncreaseStorageBytes. After the file is mapped or more of it is reserved, AdoptMapping must
 * refresh the start, end, write position and capacity together, because the mapping may have
 * moved. A failed growth sets m_growthFailed, which blocks further growth until Clear, CloseFile
 * or a load resets it.
 */
#include "data/storage/ZStorageCacheBase.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>

#include "core/files/ApplicationFolders.h"
#include "core/files/StagingFileResolver.h"
#include "core/support/XmlAttributes.h"
#include "data/storage/CacheXmlAttributes.h"
#include "data/storage/ZSavedStorageFiles.h"

namespace {

const QString kFileNameAttribute = QStringLiteral("FileName");

// Replaces the constructor's DBL_EPSILON when a loaded element carries no readable epsilon.
constexpr double kLoadedEpsilon = 1e-9;
// Growth retries stop when less than this many bytes would be gained.
constexpr quint64 kSmallestRetryGain = 1000;

// Process-wide, so two storages never share a file name; storages are also
// made on the polling thread, hence atomic.
std::atomic<quint64> g_fileNameCounter{1};

QDir StagingFolder()
{
    return GetExperimentStagingSubfolder(StagingSubfolderKind(0));
}

}  // namespace

ZStorageCacheBase::ZStorageCacheBase(int keepTrailingEmpty)
    : m_epsilon(DBL_EPSILON), m_keepTrailingEmpty(static_cast<quint8>(keepTrailingEmpty))
{
}

ZStorageCacheBase::ZStorageCacheBase() : m_elementSize(0), m_epsilon(DBL_EPSILON) {}

ZStorageCacheBase::~ZStorageCacheBase()
{
    // A file marked for deletion is removed even when the storage does not own it; an owned file
    // without the mark is removed only if the global setting says so. CloseFile is virtual, but
    // during this destructor the call reaches this class's version, so an override in a derived
    // class does not run here.
    if (m_ownsFile || m_deleteFileOnClose)
        CloseFile(GetRemoveStorageFilesOnClose() || m_deleteFileOnClose);
    else
        m_file.Close();
}

void ZStorageCacheBase::SaveToXml(QDomElement& element) const
{
    element.setAttribute(kFileNameAttribute, m_relativeName);
    element.setAttribute(kDataSizeAttribute, QString::number(m_count));
    // An empty name means that no file has been generated or accepted yet, so there is nothing to
    // report to the save.
    if (!m_relativeName.isEmpty())
        ZSavedStorageFiles::Note(StagingFolder().absoluteFilePath(m_relativeName), StoredFileBytes());
    WriteDoubleAttribute(element, kEpsilonAttribute, m_epsilon);
}

bool ZStorageCacheBase::LoadFromXml(const QDomElement& element)
{
    m_file.Close();
    ForgetMapping();
    m_count = 0;
    m_growthFailed = false;
    // A refused name does not return at once: the epsilon and the element size are still set
    // below, so the empty storage that results can be used.
    const bool nameAccepted = AcceptFileName(element.attribute(kFileNameAttribute));
    bool countIsNumber = false;
    const unsigned count = element.attribute(kDataSizeAttribute).toUInt(&countIsNumber);
    if (!ReadDoubleAttribute(element, kEpsilonAttribute, m_epsilon))
        m_epsilon = kLoadedEpsilon;
    // Must be settled before MapLoadedFile, which divides the file size by it.
    if (m_elementSize == 0)
        m_elementSize = ValueElementSize;
    if (!nameAccepted)
        return false;
    m_count = countIsNumber ? count : 0;
    if (MapLoadedFile())
        return true;
    qDebug().noquote() << QStringLiteral(
                              "ZDataCache::IncreaseStorageBytes: Memory mapped file error occurred, QT error = %1")
                              .arg(m_file.Error());
    // The named file may hold a workbook's values: leave it on disk and
    // continue empty under a name of our own.
    m_file.Release();
    // Comes before Clear, which takes the write position from the mapping start: the position
    // becomes null instead of pointing into the mapping just released.
    ForgetMapping();
    Clear();
    StartOverUnderFreshName();
    return false;
}

bool ZStorageCacheBase::AcceptFileName(const QString& fileName)
{
    // Dropping the old name first means that both a refusal and an empty attribute leave the
    // storage nameless, and the next OpenFile then generates a name.
    StartOverUnderFreshName();
    if (fileName.isEmpty())
        return true;
    const QString path = StagingFileResolver::Resolve(StagingSubfolderKind::Data, fileName);
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ZStorageCacheBase::Open: refused file name %1").arg(fileName);
        return false;
    }
    // Both names are rebuilt from the resolved path, so the raw attribute text is not kept.
    m_fileName = QFileInfo(path).fileName();
    m_relativeName = BuildStagingFilePath(StagingSubfolderKind::Data, m_fileName);
    return true;
}

bool ZStorageCacheBase::MapLoadedFile()
{
    if (!OpenFile())
        return false;
    qint64 size = m_file.FileSize();
    if (size < 0)
        return false;
    const quint64 largest = MaxElementCount * m_elementSize;
    if (static_cast<quint64>(size) > largest)
        size = static_cast<qint64>(largest);
    // An empty file has no bytes to map, so it gets room for MinReserveCount elements, 12000 bytes
    // at element size 12.
    if (size == 0)
        size = static_cast<qint64>(m_elementSize) * MinReserveCount;
    if (!m_file.Map(size))
        return false;
    // Cuts a count that the file cannot back. With 12-byte elements, a count of 100 needs 1200
    // bytes; a file of 1000 bytes lowers it to 83, and the 4 bytes left over are ignored.
    const quint64 countBytes = static_cast<quint64>(m_elementSize) * m_count;
    if (static_cast<quint64>(size) < countBytes) {
        qDebug().noquote()
            << QStringLiteral("Error reading data file in ZStorageCacheBase::Open: mDataSize is %1 (%2 bytes), "
                              "file size is %3")
                   .arg(m_count)
                   .arg(countBytes)
                   .arg(size);
        m_count = static_cast<unsigned>(static_cast<quint64>(size) / m_elementSize);
    }
    // Adopted with zero used bytes first, because GetWritePointer needs the new mapping start; the
    // next line then moves the write position past the loaded elements, so appends do not
    // overwrite them.
    AdoptMapping(0);
    m_writePosition = GetWritePointer();
    return true;
}

double ZStorageCacheBase::GetEpsilon() const
{
    return m_epsilon;
}

void ZStorageCacheBase::SetEpsilon(double epsilon)
{
    m_epsilon = epsilon;
}

void ZStorageCacheBase::Clear()
{
    m_writePosition = m_mappingStart;
    m_count = 0;
    m_growthFailed = false;
}

bool ZStorageCacheBase::Reserve(unsigned count)
{
    // A request for 10 elements becomes 1000, and one for 60000000 becomes 50000000. A true answer
    // therefore does not promise room for a count above MaxReserveCount.
    const quint64 clamped = std::clamp(count, MinReserveCount, MaxReserveCount);
    // Room that is already there needs no growth (which would warn); the
    // capacity counts one element less than fits.
    if (!m_growthFailed && m_mappingStart != nullptr && m_capacity >= 0
        && static_cast<quint64>(m_capacity) + 1 >= clamped)
        return true;
    // Request and minimum are equal, so a refused mapping is not retried at a smaller size.
    const quint64 bytes = clamped * m_elementSize;
    return IncreaseStorageBytes(bytes, bytes);
}

void ZStorageCacheBase::PrefaultUpTo(unsigned count)
{
    // The range starts at the used bytes, so the zeroing leaves stored values alone.
    if (HasFixedElementSize() && m_mappingStart != nullptr)
        m_file.Prefault(static_cast<qint64>(UsedBytes()), static_cast<qint64>(ElementToByteOffset(count)));
}

bool ZStorageCacheBase::ReserveAhead(unsigned count, unsigned step)
{
    if (!HasFixedElementSize() || m_elementSize == 0)
        return false;
    const quint64 clamped = std::clamp(count, MinReserveCount, MaxReserveCount);
    // The first clamp makes clamped at least MinReserveCount, which keeps these bounds in order as
    // std::clamp requires. A step above the count is cut to it.
    const quint64 stepCount = std::clamp<quint64>(step, MinReserveCount, clamped);
    if (m_mappingStart != nullptr && static_cast<quint64>(m_file.MappedSize()) >= clamped * m_elementSize)
        return true;
    if (m_growthFailed || (m_mappingStart == nullptr && !OpenFile()))
        return false;
    // The reservation must cover the values already stored. For an empty storage with count
    // 1000000, step 10000 and 12-byte elements, the mapping spans 12000000 bytes, 120000 are
    // reserved and the capacity is 9999.
    const quint64 reserved = std::max(UsedBytes(), stepCount * m_elementSize);
    if (!m_file.MapAhead(static_cast<qint64>(clamped * m_elementSize), static_cast<qint64>(reserved))) {
        // m_growthFailed stays clear here, so ordinary growth through GrowFor can still be tried.
        LogGrowthFailure(QStringLiteral("ZStorageCacheBase::ReserveAhead: Failed to lay out file, path=%1").arg(m_fullPath),
                         clamped * m_elementSize, stepCount * m_elementSize, stepCount * m_elementSize);
        return false;
    }
    m_reserveStepBytes = stepCount * m_elementSize;
    // UsedBytes is evaluated before AdoptMapping replaces the pointers, so it measures the
    // distance within the old mapping and carries over even if the mapping moved.
    AdoptMapping(UsedBytes());
    return true;
}

bool ZStorageCacheBase::ReserveAheadFor(unsigned count)
{
    const quint64 mapped = static_cast<quint64>(m_file.MappedSize());
    const quint64 reserved = static_cast<quint64>(m_file.ReservedSize());
    const quint64 needed = static_cast<quint64>(count) * m_elementSize;
    // These cases return false without marking a failure, so EnsureCapacity goes on to GrowFor.
    // When the disk is full, the flag set below makes that same GrowFor refuse at once.
    if (m_growthFailed || m_mappingStart == nullptr || reserved >= mapped || needed > mapped)
        return false;
    // A step, or a quarter of what is held when that is more: a fast run
    // asks the system a few dozen times, not once every few seconds, and
    // holds at most a quarter more than it recorded.
    const quint64 step = std::max(m_reserveStepBytes, reserved / 4);
    // With a step of 120000 bytes and 1200000 reserved, the quarter (300000) wins and the target
    // is 1500000, unless more is needed or the mapping ends sooner.
    const quint64 target = std::min(mapped, std::max(needed, reserved + step));
    if (!m_file.ReserveUpTo(static_cast<qint64>(target))) {
        // The disk is full: what is stored stays, further growth is refused.
        m_growthFailed = true;
        LogGrowthFailure(QStringLiteral("ZStorageCacheBase::ReserveAheadFor: Failed to reserve file blocks, size=%1")
                             .arg(reserved),
                         target, target, needed);
        return false;
    }
    // Raises the mapping end and the capacity to the new reserved size; until then the added
    // blocks do not count as room.
    AdoptMapping(UsedBytes());
    return true;
}

void ZStorageCacheBase::SetOwnsFile(bool ownsFile)
{
    m_ownsFile = ownsFile;
}

void ZStorageCacheBase::SetDeleteFileOnClose(bool deleteFileOnClose)
{
    m_deleteFileOnClose = deleteFileOnClose;
}

bool ZStorageCacheBase::GetDeleteFileOnClose() const
{
    return m_deleteFileOnClose;
}

int ZStorageCacheBase::GetKeepTrailingEmptyFlag() const
{
    return m_keepTrailingEmpty;
}

bool ZStorageCacheBase::HasFixedElementSize() const
{
    return true;
}

quint64 ZStorageCacheBase::ElementToByteOffset(unsigned index) const
{
    return HasFixedElementSize() ? static_cast<quint64>(index) * m_elementSize : 0;
}

qint64 ZStorageCacheBase::ByteOffsetToElementCount(quint64 bytes) const
{
    if (!HasFixedElementSize() || m_elementSize == 0)
        return -1;
    return static_cast<qint64>(bytes / m_elementSize);
}

uchar* ZStorageCacheBase::GetWritePointer() const
{
    return m_mappingStart + ElementToByteOffset(m_count);
}

unsigned ZStorageCacheBase::GetStoredElementCount() const
{
    if (m_elementSize == 0)
        return 0;
    // Derived from the write position, not from m_count, so it reflects the bytes actually passed
    // over.
    return static_cast<unsigned>(UsedBytes() / m_elementSize);
}

// One less than what fits, to match EnsureCapacity, which is asked with the count before an
// append: 12000 bytes at 12 each give 999. Fewer bytes than one element give -1, the same as no
// mapping.
int ZStorageCacheBase::BytesToCapacity(quint64 bytes) const
{
    const qint64 elements = ByteOffsetToElementCount(bytes);
    if (elements < 0)
        return -1;
    return static_cast<int>(std::min<quint64>(static_cast<quint64>(elements), MaxElementCount)) - 1;
}

bool ZStorageCacheBase::GrowFor(unsigned count)
{
    if (!HasFixedElementSize() || count > MaxElementCount)
        return false;
    // Doubled in 64 bits so the product cannot wrap before the cap applies. For 1001 elements of
    // 12 bytes, this requests 24024 bytes and insists on 12012.
    const quint64 requested = std::min<quint64>(2 * static_cast<quint64>(count), MaxElementCount);
    return IncreaseStorageBytes(requested * m_elementSize, static_cast<quint64>(count) * m_elementSize);
}

bool ZStorageCacheBase::IncreaseStorageBytes(quint64 requestedBytes, quint64 mustHaveBytes)
{
    if (m_growthFailed)
        return false;
    const quint64 originalRequest = requestedBytes;
    if (HasFixedElementSize()) {
        const quint64 largest = MaxElementCount * m_elementSize;
        if (mustHaveBytes > largest) {
            LogGrowthFailure(QStringLiteral("ZStorageCacheBase::IncreaseStorageBytes: the storage is full"),
                             originalRequest, requestedBytes, mustHaveBytes);
            return false;
        }
        requestedBytes = std::min(requestedBytes, largest);
    }
    // Both sizes are read before Map is called, since the mapping may move and AdoptMapping needs
    // the old used size.
    const quint64 current = MappedBytes();
    const quint64 used = UsedBytes();
    // A zero request, as an element size of 0 produces, answers true without gaining room; callers
    // must check the capacity, as EnsureCapacity does.
    if (requestedBytes == 0 || (m_mappingStart != nullptr && requestedBytes <= current)) {
        const QString reason = requestedBytes == 0
                                   ? QStringLiteral("requested new size was ZERO.")
                                   : QStringLiteral("requested new size is less than or equal to existing size: "
                                                    "new=%1, existing=%2")
                                         .arg(requestedBytes)
                                         .arg(current);
        qDebug().noquote() << QStringLiteral("ZDataCache WARNING in increase storage bytes: ") + reason;
        return true;
    }
    if (m_mappingStart == nullptr && !OpenFile()) {
        LogGrowthFailure(
            QStringLiteral("ZStorageCacheBase::IncreaseStorageBytes: Failed to open temp file, path=%1").arg(m_fullPath),
            originalRequest, requestedBytes, mustHaveBytes);
        return false;
    }
    // Each refusal halves the gain over the current size. From 12000 bytes with 100000 requested
    // and 50000 required, the second try is 56000; the next value, 34000, is below the minimum and
    // ends the loop. The request stays at or above the current size, so the unsigned subtractions
    // do not wrap.
    for (;;) {
        if (m_file.Map(static_cast<qint64>(requestedBytes))) {
            AdoptMapping(used);
            return true;
        }
        requestedBytes -= (requestedBytes - current) / 2;
        if (requestedBytes - current < kSmallestRetryGain || requestedBytes < mustHaveBytes)
            break;
    }
    // The old mapping, its file and the values in it are untouched; further
    // growth is refused until the storage is cleared or closed.
    m_growthFailed = true;
    LogGrowthFailure(QStringLiteral("ZStorageCacheBase::IncreaseStorageBytes: Failed to resize file, size=%1").arg(current),
                     originalRequest, requestedBytes, mustHaveBytes);
    return false;
}

void ZStorageCacheBase::LogGrowthFailure(const QString& message, quint64 requested, quint64 finalRetry,
                                         quint64 mustHave) const
{
    qDebug().noquote() << QStringLiteral("ZDataCache::IncreaseStorageBytes: Memory mapped file error occured, msg = %1, "
                                         "error = %2, requested size = %3, final retry size = %4, must have size = %5")
                              .arg(message, QString::number(m_file.Error()), QString::number(requested),
                                   QString::number(finalRetry), QString::number(mustHave));
}

bool ZStorageCacheBase::CloseFile(bool remove)
{
    bool removed = true;
    if (remove)
        removed = m_file.Remove();
    else
        m_file.Close();
    // The pointers and the count are reset even when the removal failed; the result reports only
    // the removal.
    ForgetMapping();
    m_count = 0;
    m_growthFailed = false;
    return removed;
}

bool ZStorageCacheBase::EnsureCapacity(unsigned count)
{
    // The sign is tested before the cast, because -1 as unsigned would look like enormous room. A
    // capacity of 999 accepts a count of 999, the 1000th element, while a count of 1000 needs
    // growth.
    if (m_capacity >= 0 && static_cast<unsigned>(m_capacity) >= count)
        return true;
    // Tried before GrowFor so that a mapping laid out ahead is filled in place instead of being
    // resized.
    if (count < MaxElementCount && ReserveAheadFor(count + 1))
        return m_capacity >= 0 && static_cast<unsigned>(m_capacity) >= count;
    // One more than the count, so that even a growth cut back to its minimum
    // leaves room for count + 1 elements; the check after it covers a storage
    // whose element size is not known yet (made for loading, never loaded).
    return count < MaxElementCount && GrowFor(count + 1) && m_capacity >= 0
           && static_cast<unsigned>(m_capacity) >= count;
}

ZDataResultCode ZStorageCacheBase::EnsureRoom(quint64 count)
{
    // Checked in 64 bits before the cast below, which would cut a very large count down to a small
    // one.
    if (count >= MaxElementCount)
        return ZDataResultCode::StorageBufferOverflow;
    return EnsureCapacity(static_cast<unsigned>(count)) ? ZDataResultCode::NoError : ZDataResultCode::FileSystemError;
}

std::unique_ptr<ZStorageCacheBase> ZStorageCacheBase::CloneStoredElements() const
{
    std::unique_ptr<ZStorageCacheBase> clone = CreateEmpty();
    // Leaves about a tenth spare: 20000 elements ask for 22000. The answer is not needed, since
    // EnsureRoom below decides whether the values fit.
    clone->Reserve(static_cast<unsigned>(m_count * 1.1 + 0.5));
    // Must precede the m_count - 1 below, which would wrap for an empty storage.
    if (m_count == 0)
        return clone;
    if (clone->EnsureRoom(m_count - 1) != ZDataResultCode::NoError) {
        qDebug().noquote() << QStringLiteral("ZStorageCacheBase::Clone: no room for %1 elements").arg(m_count);
        return nullptr;
    }
    std::memcpy(clone->m_mappingStart, m_mappingStart, ElementToByteOffset(m_count));
    clone->m_count = m_count;
    // Needs the clone's count set first, because GetWritePointer computes the position from it.
    clone->m_writePosition = clone->GetWritePointer();
    return clone;
}

QString ZStorageCacheBase::GenerateFilePath()
{
    if (m_relativeName.isEmpty()) {
        // The counter keeps names distinct when a new storage is made at the address of a
        // destroyed one. Address 0x1a2b3c with counter 7 gives Z_001a2b3c_7.tmp.
        const quint64 number = g_fileNameCounter.fetch_add(1);
        m_fileName = QStringLiteral("Z_") + QStringLiteral("%1_%2.tmp")
                                                 .arg(reinterpret_cast<quintptr>(this), 8, 16, QLatin1Char('0'))
                                                 .arg(number);
        m_relativeName = BuildStagingFilePath(StagingSubfolderKind::Data, m_fileName);
    }
    // Rebuilt on each call, even for an existing name, so the path follows the staging folder as
    // it is now.
    m_fullPath = StagingFolder().absoluteFilePath(m_relativeName);
    return m_fullPath;
}

void ZStorageCacheBase::SetFileMappingCalls(const IFileMappingCalls& calls)
{
    m_file.SetCalls(calls);
}

bool ZStorageCacheBase::CountStrided(const double* first, const double* last, int stride, quint64& n)
{
    n = 0;
    if (first >= last)
        return true;
    if (stride < 1)
        return false;
    // Rounds up so that a last partial stride still counts: 10 doubles with stride 3 give (10 + 2)
    // / 3 = 4, at indexes 0, 3, 6 and 9.
    n = static_cast<quint64>((last - first + stride - 1) / stride);
    return true;
}

quint64 ZStorageCacheBase::MappedBytes() const
{
    // The end is set from the reserved size, so in a mapping laid out ahead this counts only the
    // reserved part.
    return static_cast<quint64>(m_mappingEnd - m_mappingStart);
}

quint64 ZStorageCacheBase::StoredFileBytes() const
{
    return UsedBytes();
}

quint64 ZStorageCacheBase::UsedBytes() const
{
    // The comparison also covers the unmapped state, where both pointers are null and the answer
    // is 0.
    return m_writePosition > m_mappingStart ? static_cast<quint64>(m_writePosition - m_mappingStart) : 0;
}

void ZStorageCacheBase::AdoptMapping(quint64 usedBytes)
{
    // Only the reserved part is room: nothing is written to blocks the disk
    // may not have.
    m_mappingStart = m_file.Start();
    m_mappingEnd = m_mappingStart + m_file.ReservedSize();
    m_writePosition = m_mappingStart + usedBytes;
    m_capacity = BytesToCapacity(static_cast<quint64>(m_file.ReservedSize()));
}

void ZStorageCacheBase::ForgetMapping()
{
    m_mappingStart = nullptr;
    m_mappingEnd = nullptr;
    m_writePosition = nullptr;
    // A capacity of -1 sends the next EnsureCapacity into growth, and the null start makes that
    // growth open the file again.
    m_capacity = -1;
}

bool ZStorageCacheBase::OpenFile()
{
    GenerateFilePath();
    // Generated names pass the same gate as names from workbooks: a "data"
    // folder that is missing or links out of staging refuses them, so the
    // file is never made elsewhere.
    const StagingFileResolver::Resolution resolution =
        StagingFileResolver::Check(StagingSubfolderKind::Data, m_fileName);
    if (!resolution.IsAccepted()) {
        qWarning().noquote() << QStringLiteral("ZStorageCacheBase::OpenFile: no file %1 in the staging folder %2: %3")
                                    .arg(m_fileName, GetExperimentStagingSubfolder(StagingSubfolderKind::Data)
                                                         .absolutePath(),
                                         resolution.refusal);
        m_file.Release();
        return false;
    }
    // Opens the path that the check answered, not m_fullPath, so the file opened is the one that
    // was accepted.
    return m_file.Open(resolution.path);
}

void ZStorageCacheBase::StartOverUnderFreshName()
{
    m_fileName.clear();
    // An empty relative name is what tells GenerateFilePath to make a new one, so clearing only
    // the other two would keep the old file in use.
    m_relativeName.clear();
    m_fullPath.clear();
}
