#pragma once

#include "hardware/bluetooth/geomagnetic/MagneticModel.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <string>

// The magnetic declination at a place and day, from the coefficient file
// the program ships (the World Magnetic Model). The parsed model is kept
// until the file changes, so a query costs the synthesis, not a file read.
class MagneticDeclination {
public:
    enum class Outcome {
        Computed,
        // The coefficient file is missing or unreadable.
        NoModel,
        // The model moved to the date could not be had.
        NoTimedModel,
        // The position or date is outside what the model takes.
        Failed,
    };
    struct Result {
        Outcome outcome = Outcome::NoModel;
        // Degrees, east positive; meaningful only when computed.
        double degrees = 0.0;
    };

    // The coefficient file under the common resource folder:
    // "<resources>/WorldMagneticModel/WMM.COF".
    static QString DefaultCoefficientFile();

    explicit MagneticDeclination(QString coefficientFile = DefaultCoefficientFile());

    // Latitude and longitude in degrees, height above mean sea level in km,
    // which the built-in geoid turns into the height above the ellipsoid.
    Result Compute(double latitude, double longitude, double heightKm, const QDate& date);

private:
    bool LoadModel();

    std::string m_coefficientFile;
    // What the loaded model was read from: a file of another size or time
    // is read again.
    std::int64_t m_loadedModifiedNs = 0;
    std::int64_t m_loadedSize = -1;
    std::unique_ptr<MagModel> m_model;
    std::unique_ptr<MagModel> m_timedModel;
    MagSynthesisSpace m_space;
};
