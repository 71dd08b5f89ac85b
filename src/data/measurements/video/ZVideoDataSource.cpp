#include "data/measurements/video/ZVideoDataSource.h"

#include "hardware/api/IVideoSensor.h"

ZVideoDataSource::ZVideoDataSource(const QUuid& euid) : ZVideoSourceBase(euid) {}

ZFileSet* ZVideoDataSource::MakeSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType, bool readOnly)
{
    return new ZFileSet(id, dataGroupNumber, dataGroupType, readOnly, this);
}

void ZVideoDataSource::CreateFileSet(const QUuid& runId, int dataGroupNumber)
{
    AddDataSetInternal(MakeSet(runId, static_cast<quint32>(dataGroupNumber), ZVideoSetBase::RunGroupType, false));
}

bool ZVideoDataSource::GetFileName(const QUuid& dataSetId, QString& fileName)
{
    const ZFileSet* set = GetDataSetByID(dataSetId);
    if (set == nullptr)
        return false;
    fileName = set->GetFileName();
    return true;
}

void ZVideoDataSource::PrepareRecordingSet(ZFileSet& set, Drosk::IVideoSensor& camera)
{
    set.SetFileName(set.GetFileName() + camera.GetFileExtension());
}

void ZVideoDataSource::OnRecordingSetMade(ZFileSet& set, Drosk::IVideoSensor& camera)
{
    camera.SetCaptureFile(set.GetFileName());
}

void ZVideoDataSource::StartReplay(const QUuid& runId)
{
    if (Sets().Contains(runId))
        m_replaySetId = runId;
}
