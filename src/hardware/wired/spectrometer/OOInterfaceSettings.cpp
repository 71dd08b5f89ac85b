/*
 * Saves and restores the spectrometer's part of a workbook. The settings element carries the
 * serial number and the name of a cache file, while the dark and reference spectra themselves lie
 * in that file. Both directions do their file work on local copies and take the device mutex only
 * to exchange them with the members.
 */
#include "hardware/wired/spectrometer/OOInterface.h"

#include "core/files/ApplicationFolders.h"
#include "core/files/StagingFileResolver.h"
#include "hardware/wired/spectrometer/SpectrometerCacheFile.h"

#include <QtCore/QDebug>
#include <mutex>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <atomic>
#include <cstdint>

namespace {

const QString CalibrationElementName = QStringLiteral("SpectrometerCal");
const QString FileNameAttribute = QStringLiteral("FileName");
const QString SerialNumberAttribute = QStringLiteral("SerialNumber");

// Numbers the cache files of the process, so two interfaces never share one.
std::atomic<int> g_cacheFileCounter{0};

}  // namespace

QString OOInterface::MakeCacheFileName() const
{
    // The low 32 bits of the address give eight hex digits, as in SpecCal_12345678_1.tmp. The
    // counter keeps names apart when a later object gets the same address.
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFFFFFFu);
    const QString name = QStringLiteral("SpecCal_%1_%2.tmp")
                             .arg(address, 8, 16, QLatin1Char('0'))
                             .arg(g_cacheFileCounter.fetch_add(1) + 1);
    return BuildStagingFilePath(StagingSubfolderKind::Data, name);
}

bool OOInterface::SaveSettings(QDomElement& element)
{
    if (m_cacheFileName.isEmpty())
        m_cacheFileName = MakeCacheFileName();
    QVector<double> reference;
    QVector<double> dark;
    QVector<double> wavelengths;
    {
        // Copied under one lock so the three belong together, and released before the slow file
        // write. GetHardwareSerialNumber below takes the same mutex and would deadlock inside this
        // block.
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        reference = m_reference;
        dark = m_dark;
        wavelengths = m_wavelengths;
    }
    const int n = int(reference.size());
    // The file needs all three at one length. A reference without a dark, for example, writes no
    // file and adds no calibration element.
    if (n > 0 && dark.size() == n && wavelengths.size() == n) {
        const StagingFileResolver::Resolution file =
            StagingFileResolver::Check(StagingSubfolderKind::Data, m_cacheFileName);
        if (!file.IsAccepted()) {
            qWarning().noquote() << QStringLiteral("OOInterface::SaveSettings: cache file %1 refused: %2")
                                        .arg(m_cacheFileName, file.refusal);
        } else if (SpectrometerCacheFile::Write(file.path, reference, dark, wavelengths)) {
            // Added only after a complete write, so the element never names a file that failed.
            // The other settings are saved in either case.
            QDomElement calibration = element.ownerDocument().createElement(CalibrationElementName);
            calibration.setAttribute(FileNameAttribute, m_cacheFileName);
            element.appendChild(calibration);
        } else {
            qWarning().noquote()
                << QStringLiteral("OOInterface::SaveSettings: cache file %1 not written whole").arg(file.path);
        }
    }
    element.setAttribute(SerialNumberAttribute, GetHardwareSerialNumber());
    return QuarvoInterface::SaveSettings(element);
}

bool OOInterface::LoadSettings(const QDomElement& element)
{
    const QString serial = element.attribute(SerialNumberAttribute);
    // A missing element yields an empty name, which skips the file.
    const QString name = element.firstChildElement(CalibrationElementName).attribute(FileNameAttribute);
    QVector<double> reference;
    QVector<double> dark;
    bool restored = false;
    m_cacheFileName.clear();
    if (!name.isEmpty()) {
        // A workbook names only files in its own data folder; any other
        // name is dropped, and the next save makes a fresh one.
        const QString path = StagingFileResolver::Resolve(StagingSubfolderKind::Data, name);
        if (path.isEmpty()) {
            qWarning().noquote() << QStringLiteral("OOInterface::LoadSettings: cache file name %1 ignored").arg(name);
        } else {
            // Kept even if the read below fails; the next save then writes under this name.
            m_cacheFileName = name;
            restored = SpectrometerCacheFile::Read(path, reference, dark);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        // AttachUsbDriver compares this with the device's number and keeps the restored spectra
        // only if they match.
        m_serialNumber = serial;
        // Without a successful read the present dark and reference stay.
        if (restored) {
            m_reference = reference;
            m_dark = dark;
        }
    }
    return QuarvoInterface::LoadSettings(element);
}
