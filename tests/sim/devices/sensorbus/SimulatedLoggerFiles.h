#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace SensorBusSim {

// What a handheld logger keeps, as the sensor-bus device answers for it:
// the numbered logged-data files of requests 0x85-0x88 (counts, size,
// position, read), and the file system of request 0x90 (open and create by
// path, folder entries, file records, read, write, close, delete). Paths
// are the device's own, "\" separated; a folder lists the files and folders
// directly in it, in name order. Safe to use from any thread.
class SimulatedLoggerFiles {
public:
    // Whether a request code is one of these.
    static bool Answers(std::uint8_t request);
    bool AnswerIn(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* buffer, int length,
                  int& actual);
    bool TakeOut(std::uint8_t request, std::uint16_t value, std::uint16_t index, const std::uint8_t* data,
                 int length);

    // ---- Logged-data files ----
    void SetLoggedFileCounts(int datasheetFiles, int logFiles);
    void SetLoggedFile(int number, const QByteArray& bytes);
    // Reads of the file from this offset on stall.
    void FailLoggedFileFrom(int number, int offset);

    // ---- File system ----
    void AddFolder(const QString& path);
    void SetFile(const QString& path, const QByteArray& bytes);
    // The record of the file gives this size instead of its own.
    void DeclareFileSize(const QString& path, std::uint32_t size);
    // After this many more successful ones, requests 0x90 of the operation
    // (its value: 4 read, 5 write, ...) stall.
    void FailOperationAfter(int operation, int successes);
    std::optional<QByteArray> File(const QString& path) const;
    // Handles opened and not yet closed (entry handles included).
    int OpenHandles() const;

private:
    struct Open {
        QString path;
        // A folder's entries still to list.
        QStringList entries;
        qint64 position = 0;
    };

    bool FileIn(std::uint16_t operation, std::uint16_t index, std::uint8_t* buffer, int length, int& actual);
    bool FileOut(std::uint16_t operation, std::uint16_t index, const std::uint8_t* data, int length);
    bool LoggedIn(std::uint8_t request, std::uint16_t file, std::uint8_t* buffer, int length, int& actual);
    bool Proceeds(std::uint16_t operation);
    int OpenPath(const QString& path, bool create);
    QStringList EntriesOf(const QString& folder) const;
    QByteArray RecordOf(const QString& path) const;

    mutable std::mutex m_mutex;
    std::uint16_t m_counts[2] = {};
    std::map<int, QByteArray> m_logged;
    std::map<int, qint64> m_loggedPositions;
    std::map<int, int> m_loggedFailFrom;

    std::set<QString> m_folders;
    std::map<QString, QByteArray> m_files;
    std::map<QString, std::uint32_t> m_declaredSizes;
    std::map<int, int> m_successesLeft;
    std::map<int, Open> m_open;
    // The handle an open number gave, until it is asked for.
    std::map<int, int> m_opened;
    int m_nextHandle = 1;
};

}  // namespace SensorBusSim
