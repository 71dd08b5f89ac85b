/*
 * Lists, downloads, uploads and deletes experiment files on the logger through the driver from
 * GetDriver, which is fetched again for each operation and may be null. Device handles sit in a
 * small scope guard, so an early return closes them too. A download reads the file's record for
 * its size and then copies that many bytes in pieces; an upload replaces the device file and sends
 * the local one line by line. Names must pass IsPlainExperimentName before a download, upload or
 * delete touches a device file.
 */
#include "hardware/wired/sensorbus/logger/QvxInterface.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <array>

#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/logger/QvxDevicePaths.h"
#include "hardware/wired/sensorbus/logger/QvxFileRecord.h"

namespace {

using QvxRecord = std::array<std::uint8_t, QuadrinDriver::kFileRecordBytes>;

// Closes the device handle when the copy ends, however it ends.
class QvxOpenDeviceFile {
public:
    QvxOpenDeviceFile(QuadrinDriver& driver, int handle) : m_driver(driver), m_handle(handle) {}
    ~QvxOpenDeviceFile()
    {
        // A handle of 0 means the open failed, so a guard around a failed open closes nothing.
        if (m_handle != 0)
            m_driver.CloseFile(m_handle);
    }
    // A copied guard would close the same handle a second time.
    QvxOpenDeviceFile(const QvxOpenDeviceFile&) = delete;
    QvxOpenDeviceFile& operator=(const QvxOpenDeviceFile&) = delete;

    int Handle() const { return m_handle; }

private:
    QuadrinDriver& m_driver;
    int m_handle;
};

}  // namespace

QvxInterface::QvxInterface(InterfaceEnvironment environment) : QuadrinInterface(InterfaceType, environment) {}

// Appends without clearing, which lets ScanFileSystem gather three folders in one list. A folder
// that does not open adds no names and reports nothing.
void QvxInterface::AppendEntryNames(QuadrinDriver& driver, const QString& folder, QStringList& names)
{
    const QvxOpenDeviceFile opened(driver, driver.OpenFile(folder, 0, 0, 0));
    if (opened.Handle() == 0)
        return;
    for (int i = 0; i < kMaxListedNames; ++i) {
        // Declared inside the loop so that each entry is closed before the next is asked for. The
        // folder's own handle stays open for the whole walk, since GetNextEntry works from it.
        const QvxOpenDeviceFile entry(driver, driver.GetNextEntry(opened.Handle()));
        QvxRecord record{};
        // A zero handle ends the list. An entry whose record cannot be read ends it as well.
        if (entry.Handle() == 0 || !driver.ReadFileInfo(entry.Handle(), record.data(), false, false))
            break;
        names.append(QvxFileRecord::NameOf(record.data(), int(record.size())));
    }
}

void QvxInterface::ScanFileSystem()
{
    QuadrinDriver* driver = GetDriver();
    if (!driver)
        return;
    // Cleared only once there is a driver, so a scan without one keeps the names of the scan
    // before.
    m_names.clear();
    AppendEntryNames(*driver, QvxDevicePaths::RootFolder(), m_names);
    for (const QString& volume : {QvxDevicePaths::kRamVolume, QvxDevicePaths::kFlashVolume})
        AppendEntryNames(*driver, QvxDevicePaths::ExperimentsFolder(volume), m_names);
}

void QvxInterface::ListExperimentFiles(const QString& volume, QStringList& names)
{
    if (QuadrinDriver* driver = GetDriver())
        AppendEntryNames(*driver, QvxDevicePaths::ExperimentsFolder(volume), names);
}

bool QvxInterface::DownloadExperimentFile(const QString& volume, const QString& name, const QString& localPath,
                                          bool appendName)
{
    QuadrinDriver* driver = GetDriver();
    if (!driver || !QvxDevicePaths::IsPlainExperimentName(name, "DownloadExperimentFile"))
        return false;
    const QvxOpenDeviceFile device(*driver, driver->OpenFile(QvxDevicePaths::ExperimentFile(volume, name), 0, 0, 0));
    QvxRecord record{};
    if (device.Handle() == 0 || !driver->ReadFileInfo(device.Handle(), record.data(), false, false))
        return false;
    // The size in the record alone decides how much is copied; the loop below does not look for an
    // end of file.
    const std::uint32_t size = QvxFileRecord::SizeOf(record.data(), int(record.size()));
    // A size of exactly kMaxDownloadBytes is still accepted.
    if (size < 1 || size > kMaxDownloadBytes)
        return false;

    // The copy goes to a temporary file beside the target and replaces it
    // only once whole, so a cut-off download leaves the old local file as it was.
    QSaveFile local(appendName ? MakeLocalFileName(localPath, name) : QvxDevicePaths::ToLocalSeparators(localPath));
    if (!local.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "QvxInterface::DownloadExperimentFile: cannot write" << local.fileName();
        return false;
    }
    std::array<char, kDownloadPieceBytes> piece;
    // A size of 2500 is read as 1024, 1024 and 452 bytes. Since the last piece asks only for what
    // is left, any count other than the requested one is a failure.
    for (std::uint32_t remaining = size; remaining > 0;) {
        const int count = int(std::min<std::uint32_t>(remaining, kDownloadPieceBytes));
        int got = 0;
        if (!driver->ReadFile(device.Handle(), piece.data(), count, &got) || got != count) {
            qDebug().noquote() << "QvxInterface::DownloadExperimentFile: the device file ended early, keeping"
                               << local.fileName();
            local.cancelWriting();
            return false;
        }
        // Flushed piece by piece: a failed flush at commit would pass
        // unnoticed and put a short copy in the file's place.
        if (local.write(piece.data(), count) != count || !local.flush()) {
            qDebug().noquote() << "QvxInterface::DownloadExperimentFile: writing failed, keeping" << local.fileName();
            local.cancelWriting();
            return false;
        }
        remaining -= std::uint32_t(count);
    }
    // Only here does the target change; each earlier return leaves it alone.
    if (!local.commit()) {
        qDebug().noquote() << "QvxInterface::DownloadExperimentFile: cannot replace" << local.fileName();
        return false;
    }
    return true;
}

int QvxInterface::CreateDeviceFile(QuadrinDriver& driver, const QString& devicePath)
{
    // The first open only probes whether the file exists. Its handle is closed before the delete,
    // so the file is not removed while open here.
    if (const int existing = driver.OpenFile(devicePath, 0, 0, 0)) {
        driver.CloseFile(existing);
        driver.DeleteFile(devicePath);
    }
    return driver.OpenFile(devicePath, 0, 0, 1);
}

bool QvxInterface::UploadExperimentFile(const QString& volume, const QString& localFileName,
                                        const QString& localFolder)
{
    QuadrinDriver* driver = GetDriver();
    // An empty path means the local name has no device counterpart, and the upload is refused
    // below before any file is opened.
    const QString devicePath = MakeDeviceFileName(volume, localFileName);
    if (!driver || devicePath.isEmpty() ||
        !QvxDevicePaths::IsPlainExperimentName(localFileName, "UploadExperimentFile"))
        return false;
    // The local file is checked before the device file is replaced, so a
    // file that cannot be sent costs the device nothing.
    QFile local(QvxDevicePaths::ToLocalSeparators(localFolder + QLatin1Char('\\') + localFileName));
    // Opened without text mode, so line ends reach the device byte for byte. Being at the end
    // right after opening means the file is empty.
    if (!local.open(QIODevice::ReadOnly) || local.atEnd())
        return false;
    const QvxOpenDeviceFile device(*driver, CreateDeviceFile(*driver, devicePath));
    if (device.Handle() == 0)
        return false;
    // The extra byte is for the terminating 0 that readLine stores. A line of 1500 bytes goes out
    // as 1023 and then 477 bytes.
    std::array<char, kUploadLineBytes + 1> line;
    bool written = true;
    while (written && !local.atEnd()) {
        const qint64 count = local.readLine(line.data(), qint64(line.size()));
        // A read error gives a negative count and ends the loop as a failure. The count leaves out
        // the terminating 0, so that byte is not sent.
        written = count > 0 && driver->WriteFile(device.Handle(), line.data(), int(count));
    }
    return written;
}

bool QvxInterface::DeleteExperimentFile(const QString& volume, const QString& name)
{
    QuadrinDriver* driver = GetDriver();
    // The order of the checks matters: the name is tested before it becomes part of a path, and
    // the driver before it is used.
    return driver && QvxDevicePaths::IsPlainExperimentName(name, "DeleteExperimentFile") &&
           driver->DeleteFile(QvxDevicePaths::ExperimentFile(volume, name));
}

QString QvxInterface::MakeLocalFileName(const QString& folder, const QString& name) const
{
    return QvxDevicePaths::LocalFileName(folder, name);
}

QString QvxInterface::MakeDeviceFileName(const QString& volume, const QString& localFileName) const
{
    return QvxDevicePaths::DeviceFileName(volume, localFileName);
}

bool QvxInterface::DeviceFileExists(const QString& devicePath)
{
    QuadrinDriver* driver = GetDriver();
    if (devicePath.isEmpty() || !driver)
        return false;
    // The temporary guard lives until the end of the statement, so the handle is compared first
    // and closed afterwards.
    return QvxOpenDeviceFile(*driver, driver->OpenFile(devicePath, 0, 0, 0)).Handle() != 0;
}
