// A spectrometer's calibration cache file comes with a workbook: outside
// input. The bytes are read as such a file, directly and through a
// spectrometer interface's settings; a file that is accepted must write back
// to the same two spectra.
//
// Input: the bytes of the cache file.
#include "hardware/wired/spectrometer/OOInterface.h"
#include "hardware/wired/spectrometer/SpectrometerCacheFile.h"

#include "core/files/ApplicationFolders.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QVector<double> reference;
    QVector<double> dark;
    if (SpectrometerCacheFile::Parse(bytes, reference, dark)) {
        if (reference.size() != dark.size() || reference.size() < SpectrometerCacheFile::MinimumPixels)
            std::abort();
        const QString path = GetExperimentStagingSubfolder(StagingSubfolderKind::Data).filePath(QStringLiteral("again.tmp"));
        QVector<double> readReference;
        QVector<double> readDark;
        if (!SpectrometerCacheFile::Write(path, reference, dark, reference)
            || !SpectrometerCacheFile::Read(path, readReference, readDark))
            std::abort();
        // Compared bit for bit: a NaN read must come back as the same NaN.
        if (std::memcmp(readReference.constData(), reference.constData(), sizeof(double) * size_t(reference.size()))
            || std::memcmp(readDark.constData(), dark.constData(), sizeof(double) * size_t(dark.size())))
            std::abort();
    }

    FuzzSupport::WriteDataFile(bytes);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Interface"));
    QDomElement calibration = document.createElement(QStringLiteral("SpectrometerCal"));
    calibration.setAttribute(QStringLiteral("FileName"), QStringLiteral("data/fuzz.tmp"));
    element.appendChild(calibration);
    document.appendChild(element);
    OOInterface interface(12, {}, [](int) {});
    interface.LoadSettings(element);
    if (interface.HasDark() != !dark.isEmpty() || interface.HasReference() != !reference.isEmpty())
        std::abort();
    return 0;
}
