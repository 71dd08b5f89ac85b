#pragma once

#include <QtCore/QString>

// For the data sources' block below.
#include <QtCore/QUuid>
#include "core/events/ZEvent.h"
#include "data/sources/ZDataSourceEventArgs.h"

namespace ZData {

// The repository's main face. Only what the data sets need is declared so
// far; the repository completes it.
class IRepository {
public:
    virtual ~IRepository() = default;

    // The localisable name of calibration runs, "!CalibrationRun!" until
    // SetCalibrationRunName replaces it; %1 stands for the run number.
    virtual QString GetCalibrationRunName() const = 0;

    // What the data sources need of the repository.
    // Raised on a column's behalf when its generic type or base unit changed.
    ZEvent<IRepository&, ZDataSourceGenericTypeUnitChangedArgs&> DataSourceGenericTypeUnitChanged;
    // The live (not deleted) column with that EUID; null when none.
    virtual IDataSource* GetDataSource(const QUuid& euid) const = 0;
};

}  // namespace ZData
