#pragma once

#include "data/measurements/video/IVideoSnapshotDataSource.h"
#include "data/measurements/video/ZVideoSnapshotSet.h"
#include "data/measurements/video/ZVideoSourceBase.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtXml/QDomElement>

namespace ZData {
class IDataReplayControl;
}

// The column of the runs' still pictures: one snapshot set per run, which
// the application fills as pictures are taken. A column made without a
// camera of its own ("no sensor") records its runs without one and can
// never be bound to a video measurement. During a replay the replayed
// run's set releases its pictures as the replay clock passes their times.
class ZVideoSnapshotDataSource : public ZVideoSourceBase<ZData::IVideoSnapshotDataSource, ZVideoSnapshotSet, true> {
public:
    // With a camera.
    explicit ZVideoSnapshotDataSource(const QUuid& euid);
    ZVideoSnapshotDataSource(const QUuid& euid, bool noSensor);

    int GetDataSourceType() const override { return 202; }
    bool HasSensor() const { return m_hasSensor; }

    // Refused without a camera of its own.
    bool AttachVideoMeasurement(Drosk::IVideoMeasurement* measurement) override;

    // ---- ZData::IVideoDataSource ----
    ZData::IVideoSnapshotDataSource* GetVideoSnapshotDataSource() override { return this; }

    // ---- ZData::IVideoSnapshotDataSource ----
    void CreateSnapshotSet(const QUuid& runId, int dataGroupNumber) override;
    ZData::IDataInfo* GetSnapshotSet(const QUuid& dataSetId) override { return GetDataSet(dataSetId); }
    int GetSnapshotSetCount() const override { return Sets().Count(); }
    ZData::IFullReplayDataReadAccess* GetSnapshotReplayAccess(const QUuid& dataSetId) override;

    // ---- Replay, driven by the repository ----
    void StartReplay(const QUuid& runId, ZData::IDataReplayControl* clock);
    void StopReplay();
    QUuid GetReplayedRunId() const { return m_replayedRunId; }
    ZVideoSnapshotSet* GetReplaySet() const { return GetDataSetByID(m_replaySetId); }

protected:
    ZVideoSnapshotSet* MakeSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType,
                               bool readOnly) override;
    QString SetTag() const override { return QStringLiteral("VideoSnapshotSet"); }
    // "VideoSnapshotHasSensor".
    void SaveOwnAttributes(QDomElement& element) const override;
    void LoadOwnAttributes(const QDomElement& element) override;
    bool HasOwnCamera() const override { return m_hasSensor; }

private:
    QUuid m_replaySetId;
    QUuid m_replayedRunId;
    bool m_hasSensor;
};
