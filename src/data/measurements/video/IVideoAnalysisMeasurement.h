#pragma once

#include "data/measurements/base/IDataMeasurement.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace Drosk {
class IVideoSensor;
}

namespace ZData {

class IFullReplayDataReadAccess;

// The column of one object analysed in a video: its run data sets hold the
// values the analysis hands in, against time.
class IVideoAnalysisMeasurement : public IDataMeasurement {
public:
    // The out id is the run's id, or null for a run number the parameter
    // manager does not know. A non-zero interval (NaN included) stores the
    // times as evenly spaced.
    virtual void CreateRunDataSet(QUuid& dataSetId, int runNumber, double interval) = 0;
    virtual void DeleteRunDataSet(const QUuid& dataSetId, bool keepForUndelete) = 0;
    virtual void UndeleteRunDataSet(const QUuid& dataSetId) = 0;
    virtual void SetVideoSensor(Drosk::IVideoSensor* sensor) = 0;
    virtual Drosk::IVideoSensor* GetVideoSensor() const = 0;
    // The caller's own; neither read nor saved here.
    virtual void SetCallerContext(void* context) = 0;
    virtual void* GetCallerContext() const = 0;
    virtual void SetObjectName(const QString& name) = 0;
    // Null for an unknown id.
    virtual IFullReplayDataReadAccess* GetRunReplayAccess(const QUuid& dataSetId) = 0;
};

}  // namespace ZData
