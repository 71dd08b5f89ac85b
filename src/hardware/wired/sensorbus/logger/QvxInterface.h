#pragma once

#include <QtCore/QStringList>

#include <cstdint>

#include "hardware/wired/sensorbus/QuadrinInterface.h"

// The handheld Qvx logger (interface type 6): a sensor-bus interface whose
// device also keeps experiment files in a small file system of its own,
// which this class lists, copies to and from files on the computer, and
// deletes. Device names that would become part of a path (here or on the
// device) must be plain file names. The operations use the driver from the
// caller's thread and take no lock.
class QvxInterface final : public QuadrinInterface {
public:
    static constexpr int InterfaceType = 6;
    // Names read from one folder at most.
    static constexpr int kMaxListedNames = 200;
    static constexpr std::uint32_t kMaxDownloadBytes = 0x4000000;
    static constexpr int kDownloadPieceBytes = 1024;
    // An upload sends a line at a time, cut after this many bytes.
    static constexpr int kUploadLineBytes = 1023;

    explicit QvxInterface(InterfaceEnvironment environment = {});

    // Reads the names in the root folder and both volumes' experiments
    // folders, in that order, into GetScannedNames.
    void ScanFileSystem() override;
    // Appends the names in the volume's experiments folder.
    void ListExperimentFiles(const QString& volume, QStringList& names) override;
    // Copies the device file to `localPath` (with "\" + name + ".qvx"
    // appended when `appendName` is set), replacing what was there. False
    // for a file of 0 or more than 64 MiB, a failed device read (the copy
    // then holds what came) and a failed local write (the copy is removed).
    bool DownloadExperimentFile(const QString& volume, const QString& name, const QString& localPath,
                                bool appendName) override;
    // Copies localFolder/localFileName, a ".qvx" file, line by line to the
    // volume's experiments folder under its name without the extension,
    // replacing a device file of that name. False for another extension, a
    // local file that cannot be read or is empty (the device untouched), a
    // device file that cannot be made and a failed write (the device file
    // keeps what was written).
    bool UploadExperimentFile(const QString& volume, const QString& localFileName,
                              const QString& localFolder) override;
    bool DeleteExperimentFile(const QString& volume, const QString& name) override;
    QString MakeLocalFileName(const QString& folder, const QString& name) const override;
    QString MakeDeviceFileName(const QString& volume, const QString& localFileName) const override;
    // Whether the device opens the path; the handle is closed at once.
    bool DeviceFileExists(const QString& devicePath) override;

    const QStringList& GetScannedNames() const { return m_names; }

private:
    // Up to kMaxListedNames entry names of the device folder. The folder's
    // and every entry's handle are closed again: how many handles the
    // device can hold open is not known.
    void AppendEntryNames(QuadrinDriver& driver, const QString& folder, QStringList& names);
    // The device file replaced by an empty one opened for writing; 0 when
    // that fails.
    int CreateDeviceFile(QuadrinDriver& driver, const QString& devicePath);

    QStringList m_names;
};
