#pragma once

#include "data/measurements/base/IDataMeasurement.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {

// The face of a clock-timer column: a regular sequence of times generated
// while data is collected, and data sets of a chosen length on request.
class IClockTimerMeasurement : public IDataMeasurement {
public:
    // Rebuilds every data set on the new spacing; answers true.
    virtual bool SetPeriod(double period) = 0;
    virtual double GetPeriod() const = 0;
    // A new data set named from the template ("%1" the group number),
    // reaching the end value when the column keeps fixed-length data sets.
    // Nothing, and the id untouched, on a column that tracks runs.
    virtual void CreateFixedLengthDataSet(QUuid& dataSetId, const QString& nameTemplate, double endValue) = 0;
    virtual void CreateFixedLengthDataSet(QUuid& dataSetId, const QString& nameTemplate) = 0;
};

}  // namespace ZData
