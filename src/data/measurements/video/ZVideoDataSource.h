#pragma once

#include "data/measurements/video/IVideoFileDataSource.h"
#include "data/measurements/video/ZFileSet.h"
#include "data/measurements/video/ZVideoSourceBase.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

// The column of the runs' videos: one file set per run, naming the video
// file its camera recorded during that run.
class ZVideoDataSource : public ZVideoSourceBase<ZData::IVideoFileDataSource, ZFileSet, false> {
public:
    explicit ZVideoDataSource(const QUuid& euid);

    int GetDataSourceType() const override { return 200; }

    // ---- ZData::IVideoDataSource ----
    ZData::IVideoFileDataSource* GetVideoFileDataSource() override { return this; }

    // ---- ZData::IVideoFileDataSource ----
    void CreateFileSet(const QUuid& runId, int dataGroupNumber) override;
    bool QueryFileSetFlag() const override { return false; }
    bool GetFileName(const QUuid& dataSetId, QString& fileName) override;
    ZData::IDataInfo* GetFileSet(const QUuid& dataSetId) override { return GetDataSet(dataSetId); }
    int GetFileSetCount() const override { return Sets().Count(); }

    // ---- Replay, driven by the repository ----
    void StartReplay(const QUuid& runId);
    void StopReplay() { m_replaySetId = QUuid(); }
    // The set of the run being replayed, or null.
    ZFileSet* GetReplaySet() const { return GetDataSetByID(m_replaySetId); }

protected:
    ZFileSet* MakeSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly) override;
    QString SetTag() const override { return QStringLiteral("FileSet"); }
    // The video file takes the camera's extension, and the camera its path.
    void PrepareRecordingSet(ZFileSet& set, Drosk::IVideoSensor& camera) override;
    void OnRecordingSetMade(ZFileSet& set, Drosk::IVideoSensor& camera) override;

private:
    QUuid m_replaySetId;
};
