#pragma once

#include "core/events/ZEvent.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/sources/ZDataSourceEventArgs.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Drosk {
class IVideoMeasurement;
class IVideoSensor;
}  // namespace Drosk

namespace ZData {

class IDataInfo;
class IVideoFileDataSource;
class IVideoSnapshotDataSource;

// A column of pictures rather than numbers: one set per run (a video file,
// or a list of still pictures), keyed by the run's id, so that the
// repository saves, deletes and replays them with the runs.
class IVideoDataSource : public IDataMeasurement {
public:
    // Name kind 4; raised only while somebody listens.
    ZEvent<IDataSource&, ZNameChangedEventArgs&> ZMeasurementNameChanged;

    // The name changes, with ZMeasurementNameChanged, only while somebody
    // listens to that event.
    virtual void SetMeasurementName(const QString& name) = 0;
    // Ordered by data-group number.
    virtual void GetAllDataSets(QList<IDataInfo*>& dataSets) = 0;
    // The bound video measurement's camera; null without one.
    virtual Drosk::IVideoSensor* GetVideoSensor() const = 0;
    virtual Drosk::IVideoMeasurement* GetVideoMeasurement() const = 0;
    // The column's own face of that kind, or null.
    virtual IVideoFileDataSource* GetVideoFileDataSource() = 0;
    virtual IVideoSnapshotDataSource* GetVideoSnapshotDataSource() = 0;
};

}  // namespace ZData
