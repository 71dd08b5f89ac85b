/*
 * Computes the magnetic declination for a place and day from a coefficient file that may be
 * replaced while the program runs. Each Compute first lets LoadModel compare the file with what
 * was last read, then converts the height and position, moves the model to the date and
 * synthesises the field. The timed model and the working space are reused between calls, so one
 * object must not serve two threads at once.
 */
#include "hardware/bluetooth/geomagnetic/MagneticDeclination.h"

#include "core/files/ApplicationFolders.h"
#include "hardware/bluetooth/geomagnetic/EmbeddedGeoid.h"

#include <QtCore/QFile>

#include <sys/stat.h>

#include <cmath>
#include <vector>

QString MagneticDeclination::DefaultCoefficientFile()
{
    return GetCommonResourcePath() + QStringLiteral("/WorldMagneticModel/") + QStringLiteral("WMM.COF");
}

MagneticDeclination::MagneticDeclination(QString coefficientFile)
    : m_coefficientFile(QFile::encodeName(coefficientFile).toStdString())
{
}

// The size and time are recorded only after a successful read. A failed read leaves m_model null,
// so the next query tries the file again even if it has not changed.
bool MagneticDeclination::LoadModel()
{
    // One stat per query, without a QDateTime: converting file times would
    // cost more than the synthesis.
    struct stat status {};
    if (::stat(m_coefficientFile.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_model.reset();
        return false;
    }
    const std::int64_t size = status.st_size;
    // Seconds and nanoseconds are joined into one number, so 2 s and 5 ns become 2000000005; two
    // writes within the same second can still be told apart.
    const std::int64_t modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    if (m_model && size == m_loadedSize && modified == m_loadedModifiedNs)
        return true;
    std::vector<std::unique_ptr<MagModel>> models;
    m_model.reset();
    // The timed model was sized for the old model's degree, so it goes too and Compute allocates a
    // new one.
    m_timedModel.reset();
    if (MAG_ReadCoefficientFile(m_coefficientFile, models, 1) != 1 || models.empty() || !models[0])
        return false;
    m_model = std::move(models[0]);
    m_loadedSize = size;
    m_loadedModifiedNs = modified;
    return true;
}

MagneticDeclination::Result MagneticDeclination::Compute(double latitude, double longitude, double heightKm,
                                                         const QDate& date)
{
    Result result;
    if (!LoadModel())
        return result;
    if (!m_timedModel) {
        // Degree 12 gives 13 * 14 / 2 = 91 terms, enough for the indexes 0 to 90; a degree below 1
        // still gives one term.
        const int degree = m_model->maxDegree < 1 ? 0 : m_model->maxDegree;
        m_timedModel = MAG_AllocateModelMemory(static_cast<long>(degree + 1) * (degree + 2) / 2);
        if (!m_timedModel) {
            result.outcome = Outcome::NoTimedModel;
            return result;
        }
    }
    // Set ahead of the checks so that each early return below reports Failed. The range tests are
    // written as negations so that NaN, which fails every comparison, is refused too.
    result.outcome = Outcome::Failed;
    // The geoid correction folds a latitude past a pole back instead of
    // refusing it; the model takes neither.
    if (!(latitude >= -90.0 && latitude <= 90.0) || !(longitude >= -180.0 && longitude <= 360.0))
        return result;
    MagEllipsoid ellipsoid;
    MagGeoid geoid;
    MAG_InitDefaults(ellipsoid, geoid);
    EmbeddedGeoid::Give(geoid);
    MagGeodetic geodetic;
    geodetic.latitude = latitude;
    geodetic.longitude = longitude;
    geodetic.heightAboveGeoid = heightKm;
    if (!MAG_GeoidToEllipsoidHeight(geodetic, geoid))
        return result;
    // An invalid date reads as year 0, month 0, which the model would take.
    if (!date.isValid())
        return result;
    MagDate day;
    day.year = date.year();
    day.month = date.month();
    day.day = date.day();
    if (!MAG_DecimalYear(day))
        return result;
    MagSpherical spherical;
    MAG_ToSphericalCoords(ellipsoid, geodetic, spherical);
    MagElements elements;
    // The order matters: MAG_ModelAtDate fills m_timedModel, which MAG_ComputeField then reads.
    if (!MAG_ModelAtDate(day, *m_model, *m_timedModel)
        || !MAG_ComputeField(ellipsoid, spherical, geodetic, *m_timedModel, m_space, elements)
        || !std::isfinite(elements.declination))
        return result;
    result.outcome = Outcome::Computed;
    result.degrees = elements.declination;
    return result;
}
