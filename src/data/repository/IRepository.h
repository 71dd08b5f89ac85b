#pragma once

#include <QtCore/QString>

namespace ZData {

// The repository's main face. Only what the data sets need is declared so
// far; the repository completes it.
class IRepository {
public:
    virtual ~IRepository() = default;

    // The localisable name of calibration runs, "!CalibrationRun!" until
    // SetCalibrationRunName replaces it; %1 stands for the run number.
    virtual QString GetCalibrationRunName() const = 0;
};

}  // namespace ZData
