#pragma once

#include "core/events/ZEvent.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/measurements/video/IVideoDataSource.h"
#include "data/measurements/base/ZDataSetUndeletedEventArgs.h"

#include <QtCore/QUuid>

namespace ZData {

class IFullReplayDataReadAccess;

// The picture column's face: one snapshot set per run, the still pictures
// taken during it. The data-set events are raised on this face and on the
// measurement face.
class IVideoSnapshotDataSource : public IVideoDataSource {
public:
    ZEvent<IVideoDataSource&, ZDataSetAddedEventArgs&> ZDataSetAdded;
    ZEvent<IVideoDataSource&, ZDataSetDeletedEventArgs&> ZDataSetDeleted;
    ZEvent<IVideoDataSource&, ZDataSetUndeletedEventArgs&> ZDataSetUndeleted;

    virtual void CreateSnapshotSet(const QUuid& runId, int dataGroupNumber) = 0;
    // Not kept: the set goes for good, with its picture files.
    virtual void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) = 0;
    virtual void UndeleteDataSet(const QUuid& dataSetId) = 0;
    virtual IDataInfo* GetSnapshotSet(const QUuid& dataSetId) = 0;
    virtual int GetSnapshotSetCount() const = 0;
    // Every picture of the set, past a timed fill's limit; null for an
    // unknown id.
    virtual IFullReplayDataReadAccess* GetSnapshotReplayAccess(const QUuid& dataSetId) = 0;
};

}  // namespace ZData
