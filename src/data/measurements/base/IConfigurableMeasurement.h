#pragma once

#include "data/measurements/base/IDataMeasurement.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {

// The face of a configurable column: editable values of a kind fixed by its
// maker, in one data set or one per data group.
class IConfigurableMeasurement : public IDataMeasurement {
public:
    // "%1" in the template becomes the number; a null id gets a new one.
    // Nothing when the column keeps a single data set that exists.
    virtual void CreateNamedDataSet(QUuid& dataSetId, const QString& nameTemplate, int number) = 0;
    // The run's data set, keyed by the run's id; the id stays null when the
    // run is unknown or the column does not take run data sets.
    virtual void CreateRunDataSet(QUuid& dataSetId, int runNumber) = 0;
    virtual void CreateDataSetWithID(QUuid& dataSetId) = 0;
    virtual void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) = 0;
    virtual void UndeleteDataSet(const QUuid& dataSetId) = 0;
};

}  // namespace ZData
