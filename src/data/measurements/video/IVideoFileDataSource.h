#pragma once

#include "core/events/ZEvent.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace ZData {

// The video column's face: one file set per run, naming the run's video
// file in the staging "videos" folder. Its events are the video face's own;
// the measurement face's events of the same names stay silent.
class IVideoFileDataSource : public IVideoDataSource {
public:
    ZEvent<IVideoDataSource&, ZDataSetAddedEventArgs&> ZDataSetAdded;
    ZEvent<IVideoDataSource&, ZDataSetDeletedEventArgs&> ZDataSetDeleted;
    ZEvent<IVideoDataSource&, ZDataSetUndeletedEventArgs&> ZDataSetUndeleted;

    virtual void CreateFileSet(const QUuid& runId, int dataGroupNumber) = 0;
    // Not kept: the set goes for good, with its file.
    virtual void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) = 0;
    virtual void UndeleteDataSet(const QUuid& dataSetId) = 0;
    virtual bool QueryFileSetFlag() const = 0;
    // The absolute path of the set's video file; false for an unknown id.
    virtual bool GetFileName(const QUuid& dataSetId, QString& fileName) = 0;
    virtual IDataInfo* GetFileSet(const QUuid& dataSetId) = 0;
    virtual int GetFileSetCount() const = 0;
};

}  // namespace ZData
