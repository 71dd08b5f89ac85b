#pragma once

#include <QtCore/QString>

// For the data sources' block below.
#include <QtCore/QUuid>
#include "core/events/ZEvent.h"
#include "data/sources/ZDataSourceEventArgs.h"

// For the measurements' block below.
#include <QtCore/QVector>
#include "data/measurements/ZDataMeasurementEventArgs.h"
#include "data/values/ZDataToken.h"
class ZDataMeasurement;

namespace ZData {

class IDataMeasurement;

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

    // ---- What the measurements and the run and trial parameters need ----
    // The live column with that EUID when its type keeps data sets (200, 202,
    // 1000 to 1017), else null.
    virtual IDataMeasurement* GetSourceWithDataSets(const QUuid& euid) const = 0;
    // The measurement object behind a face; null for other sources and for
    // the types 1006 and 1008.
    virtual ZDataMeasurement* GetDataMeasurementObject(IDataSource* source) const = 0;
    // The recording mode of the collection under way; 0 between collections.
    virtual int GetCollectionState() const = 0;
    // The kind of the last collection: 0 none, 1 recording, 2 manual
    // sampling, 3 logged data, 4 replaying a run.
    virtual int GetDataMode() const = 0;
    // -1 keep the hardware's default units, 0 metric, 1 US customary.
    virtual int GetDefaultUnitSystem() const = 0;
    // The localisable names of the across-runs data sets, "!CrossRun!" and
    // "!CrossRunStandardDeviation!" until their setters replace them.
    virtual QString GetCrossRunName() const = 0;
    virtual QString GetCrossRunStandardDeviationName() const = 0;
    // The cross-run columns of a source follow these runs.
    virtual void UpdateCrossRunDataSource(const QUuid& sourceId, const QVector<int>& runNumbers) = 0;
    virtual void UpdateCrossRunSourceForRun(const QUuid& sourceId, int runNumber, bool include) = 0;
    // Raised on a measurement's behalf when a data set's colour changed.
    ZEvent<IRepository&, ZDataSourceColorChangedEventArgs&> DataSourceColorChanged;
    // Starts the refresh (error) timer unless the repository switched it off.
    virtual void StartErrorTimer() = 0;
    // When every source with an end limit reached it, the replay clock is
    // told its end is reached.
    virtual void CheckEndLimits() = 0;
    // The token of the persistent row-index column.
    virtual ZDataToken GetMasterIndexToken() const = 0;
    // Registers a run with the parameter manager; an empty name becomes
    // "!Run %1!" with the run number.
    virtual void RegisterRun(const QUuid& runId, unsigned runNumber, const QString& name) = 0;
    // The current trial's number; 0 when there is none.
    virtual unsigned GetCurrentTrialNumber() const = 0;
};

}  // namespace ZData
