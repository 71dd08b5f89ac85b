#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/usb/SimulatedUsbBus.h"

namespace FirmwareSim {

// The handheld logger's flash file system behind request 0x90: open (a
// folder lists its files, a file with the create flag starts empty),
// handle, close, next directory entry, entry block (the name in UTF-16 from
// byte 28), delete and write. Paths are the logger's, with backslashes.
class SimulatedLoggerFileSystem final : public Platform::SimulatedUsbDevice {
public:
    static constexpr int kVendorId = 0x0945;

    explicit SimulatedLoggerFileSystem(int productId);

    std::array<std::uint8_t, 18> Descriptor() const override;
    bool OnControlIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer,
                     int length, int& actual) override;
    bool OnControlOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                      int length) override;
    bool OnBulk(std::uint8_t, std::uint8_t*, int, int&) override { return false; }

    // Files by full path; a folder is every path under it.
    void PutFile(const QString& path, const QByteArray& content);
    std::map<QString, QByteArray> Files() const;
    // The sizes of the writes to each file, in order.
    std::vector<int> WritesTo(const QString& path) const;

    // ---- Faults ----
    void FailOpenOf(const QString& path);
    void FailWritesTo(const QString& path);
    void FailDeleteOf(const QString& path);

private:
    QString FolderOf(const QString& path) const;

    const int m_productId;
    mutable std::mutex m_mutex;
    std::map<QString, QByteArray> m_files;
    std::map<QString, std::vector<int>> m_writes;
    std::map<int, int> m_openedHandles;
    std::map<int, QString> m_handlePaths;
    std::map<int, std::vector<QString>> m_listings;
    std::map<int, QString> m_entries;
    int m_nextHandle = 1;
    int m_nextEntry = 1;
    std::set<QString> m_failOpen;
    std::set<QString> m_failWrite;
    std::set<QString> m_failDelete;
};

}  // namespace FirmwareSim
