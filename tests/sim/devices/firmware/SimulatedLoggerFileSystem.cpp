#include "sim/devices/firmware/SimulatedLoggerFileSystem.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace FirmwareSim {

namespace {

constexpr std::uint8_t kLoggerSimFileRequest = 0x90;
constexpr std::uint16_t kLoggerSimOpen = 1;
constexpr std::uint16_t kLoggerSimClose = 2;
constexpr std::uint16_t kLoggerSimWrite = 5;
constexpr std::uint16_t kLoggerSimInfo = 9;
constexpr std::uint16_t kLoggerSimNextEntry = 10;
constexpr std::uint16_t kLoggerSimOpenedHandle = 14;
constexpr std::uint16_t kLoggerSimDelete = 15;
constexpr int kLoggerSimNameOffset = 28;
constexpr int kLoggerSimRecordBytes = 540;

QString LoggerSimName(const std::uint8_t* data, int length, int offset)
{
    QString name;
    for (int at = offset; at + 1 < length; at += 2) {
        const quint16 unit = qFromLittleEndian<quint16>(data + at);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

}  // namespace

SimulatedLoggerFileSystem::SimulatedLoggerFileSystem(int productId) : m_productId(productId) {}

std::array<std::uint8_t, 18> SimulatedLoggerFileSystem::Descriptor() const
{
    std::array<std::uint8_t, 18> descriptor{18, 1};
    qToLittleEndian<quint16>(quint16(kVendorId), descriptor.data() + 8);
    qToLittleEndian<quint16>(quint16(m_productId), descriptor.data() + 10);
    return descriptor;
}

QString SimulatedLoggerFileSystem::FolderOf(const QString& path) const
{
    return path.left(path.lastIndexOf(QLatin1Char('\\')));
}

bool SimulatedLoggerFileSystem::OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                             const std::uint8_t* data, int length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (request != kLoggerSimFileRequest)
        return false;
    switch (value) {
    case kLoggerSimOpen: {
        if (length < kLoggerSimNameOffset + 2)
            return false;
        const QString path = LoggerSimName(data, length, kLoggerSimNameOffset);
        const bool create = qFromLittleEndian<quint32>(data + 16) != 0;
        std::vector<QString> listing;
        for (const auto& file : m_files)
            if (FolderOf(file.first) == path)
                listing.push_back(file.first);
        const bool isFolder = !listing.empty() || (!create && !m_files.count(path));
        if (m_failOpen.count(path) || (!create && !isFolder && !m_files.count(path))) {
            m_openedHandles[index] = 0;
            return true;
        }
        const int handle = m_nextHandle++;
        m_openedHandles[index] = handle;
        m_handlePaths[handle] = path;
        if (isFolder && !create)
            m_listings[handle] = listing;
        else
            m_files[path] = QByteArray();
        return true;
    }
    case kLoggerSimClose:
        m_handlePaths.erase(index);
        m_listings.erase(index);
        return true;
    case kLoggerSimWrite: {
        const auto path = m_handlePaths.find(index);
        if (path == m_handlePaths.end() || m_failWrite.count(path->second))
            return false;
        m_files[path->second].append(reinterpret_cast<const char*>(data), length);
        m_writes[path->second].push_back(length);
        return true;
    }
    case kLoggerSimDelete: {
        const QString path = LoggerSimName(data, length, 0);
        if (m_failDelete.count(path) || !m_files.count(path))
            return false;
        m_files.erase(path);
        return true;
    }
    default:
        return false;
    }
}

bool SimulatedLoggerFileSystem::OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                            std::uint8_t* buffer, int length, int& actual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    actual = 0;
    if (request != kLoggerSimFileRequest)
        return false;
    switch (value) {
    case kLoggerSimOpenedHandle: {
        const auto opened = m_openedHandles.find(index);
        if (opened == m_openedHandles.end() || length < 2)
            return false;
        qToLittleEndian<quint16>(quint16(opened->second), buffer);
        actual = 2;
        return true;
    }
    case kLoggerSimNextEntry: {
        const auto listing = m_listings.find(index);
        if (listing == m_listings.end() || length < 2)
            return false;
        int entry = 0;
        if (!listing->second.empty()) {
            entry = m_nextEntry++;
            m_entries[entry] = listing->second.front();
            listing->second.erase(listing->second.begin());
        }
        qToLittleEndian<quint16>(quint16(entry), buffer);
        actual = 2;
        return true;
    }
    case kLoggerSimInfo: {
        const auto entry = m_entries.find(index);
        if (entry == m_entries.end() || length < kLoggerSimRecordBytes)
            return false;
        std::fill_n(buffer, kLoggerSimRecordBytes, 0);
        const QString name = entry->second.mid(FolderOf(entry->second).size() + 1);
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name.at(i).unicode(), buffer + kLoggerSimNameOffset + 2 * i);
        actual = kLoggerSimRecordBytes;
        return true;
    }
    default:
        return false;
    }
}

void SimulatedLoggerFileSystem::PutFile(const QString& path, const QByteArray& content)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files[path] = content;
}

std::map<QString, QByteArray> SimulatedLoggerFileSystem::Files() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_files;
}

std::vector<int> SimulatedLoggerFileSystem::WritesTo(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto writes = m_writes.find(path);
    return writes == m_writes.end() ? std::vector<int>() : writes->second;
}

void SimulatedLoggerFileSystem::FailOpenOf(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failOpen.insert(path);
}

void SimulatedLoggerFileSystem::FailWritesTo(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failWrite.insert(path);
}

void SimulatedLoggerFileSystem::FailDeleteOf(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failDelete.insert(path);
}

}  // namespace FirmwareSim
