/*
 * Answers a logger's file requests from in-memory maps that a test fills. AnswerIn and TakeOut are
 * the entries: each takes the mutex once and hands over to the logged-file part or the file-system
 * part, whose private helpers rely on that lock being held. Opening a path takes two requests: an
 * OUT open stores a handle under the caller's open number, and an IN request then fetches it. An
 * open handle holds a path and not the bytes, so reads, writes and records look the file up
 * afresh. A false result stands for a stall.
 */
#include "sim/devices/sensorbus/SimulatedLoggerFiles.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/QuadrinRequestCodes.h"
#include "hardware/wired/sensorbus/logger/QvxFileRecord.h"

namespace SensorBusSim {

namespace {

constexpr int kSimCreateOffset = 16;

// The root is two backslashes and so ends in a separator itself, which is why the path helpers
// below treat it apart.
const QString& SimRoot()
{
    static const QString root = QStringLiteral("\\\\");
    return root;
}

// Index 1 is the root's own second backslash, so a last separator at 0 or 1, or none at all, gives
// the root: "\\A" yields the root, "\\A\b" has its last one at 3 and yields "\\A". The root is its
// own parent, so a walk upwards has to compare against it to end.
QString SimParentOf(const QString& path)
{
    const int separator = path.lastIndexOf(QLatin1Char('\\'));
    return separator <= 1 ? SimRoot() : path.left(separator);
}

QString SimLeafOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

// A second separator after the root would give "\\\A", a key that matches no entry stored as
// "\\A".
QString SimJoin(const QString& folder, const QString& name)
{
    if (folder == SimRoot())
        return folder + name;
    return folder + QLatin1Char('\\') + name;
}

// An answer longer than the buffer is cut, a shorter one leaves the rest of the buffer untouched,
// and a negative length copies nothing.
int SimCopy(const QByteArray& bytes, std::uint8_t* buffer, int length)
{
    const int given = std::max(0, std::min(length, int(bytes.size())));
    if (given > 0)
        std::memcpy(buffer, bytes.constData(), std::size_t(given));
    return given;
}

QByteArray SimWord(std::uint16_t word)
{
    std::uint8_t bytes[2];
    qToLittleEndian<quint16>(word, bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), 2);
}

}  // namespace

bool SimulatedLoggerFiles::Answers(std::uint8_t request)
{
    switch (request) {
    case QuadrinRequest::kLoggedFileCounts:
    case QuadrinRequest::kLoggedFileSize:
    case QuadrinRequest::kLoggedFilePosition:
    case QuadrinRequest::kLoggedFile:
    case QuadrinRequest::kFile:
        return true;
    default:
        return false;
    }
}

// For the file system, value is the operation and index the handle or open number; for the logged
// files, value is the file number and index is not used.
bool SimulatedLoggerFiles::AnswerIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                    std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    actual = 0;
    if (request == QuadrinRequest::kFile)
        return FileIn(value, index, buffer, length, actual);
    return LoggedIn(request, value, buffer, length, actual);
}

bool SimulatedLoggerFiles::TakeOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                   const std::uint8_t* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (request == QuadrinRequest::kFile)
        return FileOut(value, index, data, length);
    // Setting the read position is the one OUT request the logged files accept, and only for a
    // file that exists and with a full 32-bit offset.
    if (request != QuadrinRequest::kLoggedFilePosition || !m_logged.count(value) || length < 4)
        return false;
    m_loggedPositions[value] = qFromLittleEndian<quint32>(data);
    return true;
}

bool SimulatedLoggerFiles::LoggedIn(std::uint8_t request, std::uint16_t file, std::uint8_t* buffer, int length,
                                    int& actual)
{
    // The counts belong to no single file, so they are answered before the file number is looked
    // up.
    if (request == QuadrinRequest::kLoggedFileCounts) {
        actual = SimCopy(SimWord(m_counts[0]) + SimWord(m_counts[1]), buffer, length);
        return true;
    }
    const auto found = m_logged.find(file);
    if (found == m_logged.end())
        return false;
    if (request == QuadrinRequest::kLoggedFileSize) {
        std::uint8_t size[4];
        qToLittleEndian<quint32>(quint32(found->second.size()), size);
        actual = SimCopy(QByteArray(reinterpret_cast<const char*>(size), 4), buffer, length);
        return true;
    }
    // The first read of a file creates its position at 0; later reads carry on where the last one
    // ended.
    qint64& position = m_loggedPositions[file];
    const qint64 end = std::min<qint64>(found->second.size(), position + length);
    const auto failing = m_loggedFailFrom.find(file);
    // The whole read stalls when its end passes the failing offset, and the position stays put.
    // With 200 bytes, failure from 100 and position 64, a read of 64 would end at 128 and stalls,
    // while a read of 36 ends at exactly 100 and succeeds.
    if (failing != m_loggedFailFrom.end() && end > failing->second)
        return false;
    actual = SimCopy(found->second.mid(int(position), int(end - position)), buffer, length);
    position += actual;
    return true;
}

// Counts down per operation before the operation runs, so one that then fails by itself still uses
// up a success. With 2 left, two calls pass (2, 1, 0) and the third and later ones stall; an
// operation without an entry is unlimited.
bool SimulatedLoggerFiles::Proceeds(std::uint16_t operation)
{
    const auto left = m_successesLeft.find(operation);
    if (left == m_successesLeft.end())
        return true;
    if (left->second == 0)
        return false;
    --left->second;
    return true;
}

bool SimulatedLoggerFiles::FileIn(std::uint16_t operation, std::uint16_t index, std::uint8_t* buffer, int length,
                                  int& actual)
{
    if (!Proceeds(operation))
        return false;
    if (operation == QuadrinFileOperation::kOpenedHandle) {
        const auto opened = m_opened.find(index);
        // An open that failed, or an open number never used, answers handle 0, which is no handle
        // because numbering starts at 1. The entry is erased, so a handle is given out once.
        actual = SimCopy(SimWord(std::uint16_t(opened != m_opened.end() ? opened->second : 0)), buffer, length);
        if (opened != m_opened.end())
            m_opened.erase(opened);
        return true;
    }
    const auto open = m_open.find(index);
    if (open == m_open.end())
        return false;
    switch (operation) {
    // Fails for a folder's handle and for a file deleted since it was opened, as neither path is
    // in m_files. At the end of the file the read succeeds with 0 bytes.
    case QuadrinFileOperation::kRead: {
        const auto file = m_files.find(open->second.path);
        if (file == m_files.end())
            return false;
        actual = SimCopy(file->second.mid(int(open->second.position), length), buffer, length);
        open->second.position += actual;
        return true;
    }
    case QuadrinFileOperation::kInfo:
    case QuadrinFileOperation::kInfoAlternative1:
    case QuadrinFileOperation::kInfoAlternative2:
        actual = SimCopy(RecordOf(open->second.path), buffer, length);
        return true;
    // Each call takes one name off the folder's list and opens a handle for it; 0 says the list is
    // used up. An entry handle starts with no entries of its own, so a subfolder must be opened by
    // path to be listed. Adding to the map leaves the iterator "open" valid.
    case QuadrinFileOperation::kNextEntry: {
        int entry = 0;
        if (!open->second.entries.isEmpty()) {
            entry = m_nextHandle++;
            m_open[entry] = Open{SimJoin(open->second.path, open->second.entries.takeFirst()), {}, 0};
        }
        actual = SimCopy(SimWord(std::uint16_t(entry)), buffer, length);
        return true;
    }
    default:
        return false;
    }
}

bool SimulatedLoggerFiles::FileOut(std::uint16_t operation, std::uint16_t index, const std::uint8_t* data,
                                   int length)
{
    if (!Proceeds(operation))
        return false;
    switch (operation) {
    case QuadrinFileOperation::kOpen: {
        // The flag counts only when the data is long enough to hold all four of its bytes, and
        // only the value 1 creates.
        const bool create = length >= kSimCreateOffset + 4 && qFromLittleEndian<quint32>(data + kSimCreateOffset) == 1;
        // The request succeeds even when the path can't be opened; the caller learns of it from
        // the handle 0 it fetches next.
        m_opened[index] = OpenPath(QvxFileRecord::NameAt(data, length, QvxFileRecord::kNameOffset), create);
        return true;
    }
    case QuadrinFileOperation::kClose:
        return m_open.erase(index) != 0;
    case QuadrinFileOperation::kWrite: {
        const auto open = m_open.find(index);
        // Checked before the m_files[] below, which would otherwise bring a deleted file back as
        // an empty one.
        if (open == m_open.end() || !m_files.count(open->second.path))
            return false;
        QByteArray& bytes = m_files[open->second.path];
        const QByteArray written(reinterpret_cast<const char*>(data), length);
        // Overwrites in place and keeps what follows: "ABCDEF" at position 2 with "xyz" written
        // becomes "AB" + "xyz" + "F". At the end of the file this appends.
        bytes = bytes.left(int(open->second.position)) + written + bytes.mid(int(open->second.position) + length);
        open->second.position += length;
        return true;
    }
    case QuadrinFileOperation::kDelete:
        return m_files.erase(QvxFileRecord::NameAt(data, length, 0)) != 0;
    default:
        return false;
    }
}

// Returns a new handle, or 0 if the path can't be opened. Creating needs a parent in m_folders,
// refuses a path that is a folder, and empties a file that is already there.
int SimulatedLoggerFiles::OpenPath(const QString& path, bool create)
{
    const bool folder = path == SimRoot() || m_folders.count(path);
    if (create) {
        if (folder || !m_folders.count(SimParentOf(path)))
            return 0;
        m_files[path] = QByteArray();
    } else if (!folder && !m_files.count(path)) {
        return 0;
    }
    const int handle = m_nextHandle++;
    // A folder's listing is taken now, so files added or deleted later don't change what this
    // handle lists.
    m_open[handle] = Open{path, folder ? EntriesOf(path) : QStringList(), 0};
    return handle;
}

QStringList SimulatedLoggerFiles::EntriesOf(const QString& folder) const
{
    QStringList entries;
    for (const QString& path : m_folders)
        if (SimParentOf(path) == folder)
            entries.append(SimLeafOf(path));
    for (const auto& file : m_files)
        if (SimParentOf(file.first) == folder)
            entries.append(SimLeafOf(file.first));
    entries.sort();
    return entries;
}

QByteArray SimulatedLoggerFiles::RecordOf(const QString& path) const
{
    QByteArray record(QuadrinDriver::kFileRecordBytes, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(record.data());
    const auto declared = m_declaredSizes.find(path);
    const auto file = m_files.find(path);
    // A declared size wins over the real one, so a record can disagree with what reads deliver. A
    // path that is no file, such as a folder, gets 0.
    const std::uint32_t size = declared != m_declaredSizes.end() ? declared->second
                               : file != m_files.end()           ? std::uint32_t(file->second.size())
                                                                 : 0;
    qToLittleEndian<quint32>(size, bytes + QvxFileRecord::kSizeOffset);
    // The name is cut to the record's limit before its UTF-16 units are written, two bytes each;
    // the zero fill stays behind a shorter name.
    const QString leaf = SimLeafOf(path).left(QuadrinDriver::kMaxFileNameCharacters);
    for (int i = 0; i < leaf.size(); ++i)
        qToLittleEndian<quint16>(leaf.at(i).unicode(), bytes + QvxFileRecord::kNameOffset + 2 * i);
    return record;
}

void SimulatedLoggerFiles::SetLoggedFileCounts(int datasheetFiles, int logFiles)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counts[0] = std::uint16_t(datasheetFiles);
    m_counts[1] = std::uint16_t(logFiles);
}

// Leaves the file's read position as it is, so replaced bytes are read from where the last read
// ended.
void SimulatedLoggerFiles::SetLoggedFile(int number, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logged[number] = bytes;
}

void SimulatedLoggerFiles::FailLoggedFileFrom(int number, int offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loggedFailFrom[number] = offset;
}

void SimulatedLoggerFiles::AddFolder(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Adds every missing folder on the way up but never the root: as its own parent it would turn
    // up in its own listing.
    for (QString folder = path; folder != SimRoot(); folder = SimParentOf(folder))
        m_folders.insert(folder);
}

void SimulatedLoggerFiles::SetFile(const QString& path, const QByteArray& bytes)
{
    // Must come before the lock: AddFolder takes the same mutex, which is not recursive, and would
    // deadlock.
    AddFolder(SimParentOf(path));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files[path] = bytes;
}

void SimulatedLoggerFiles::DeclareFileSize(const QString& path, std::uint32_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_declaredSizes[path] = size;
}

void SimulatedLoggerFiles::FailOperationAfter(int operation, int successes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_successesLeft[operation] = successes;
}

std::optional<QByteArray> SimulatedLoggerFiles::File(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto file = m_files.find(path);
    if (file == m_files.end())
        return std::nullopt;
    return file->second;
}

int SimulatedLoggerFiles::OpenHandles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_open.size());
}

}  // namespace SensorBusSim
