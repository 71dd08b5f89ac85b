// The magnetic-model coefficient file is replaceable, so its bytes are
// outside input: read as WMM.COF (or, starting with '%', as the
// spherical-harmonic data format), and when a model comes out, its
// declination is computed at a few places and dates.
//
// Input: the bytes of a coefficient file.
#include "hardware/bluetooth/geomagnetic/MagneticDeclination.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("WMM.COF"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    // A fresh query each time: the cache keys on size and time, which two
    // inputs may share.
    MagneticDeclination declination(path);
    for (const double latitude : {-90.0, -33.3, 0.0, 51.5, 90.0}) {
        const MagneticDeclination::Result result = declination.Compute(latitude, 120.0, 0.2, QDate(2026, 6, 1));
        // A declination is given only when it is one.
        if (result.outcome == MagneticDeclination::Outcome::Computed && !std::isfinite(result.degrees))
            std::abort();
    }
    return 0;
}
