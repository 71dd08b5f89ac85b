/*
 * Creates the snapshot sets of a column and passes the replay clock to the set of the replayed
 * run. StartReplay records the run and starts that set's timed fill; StopReplay ends the fill and
 * forgets both ids.
 */
#include "data/measurements/video/ZVideoSnapshotDataSource.h"

#include "core/support/XmlAttributes.h"

namespace {
const QString kHasSensorAttribute = QStringLiteral("VideoSnapshotHasSensor");
}

ZVideoSnapshotDataSource::ZVideoSnapshotDataSource(const QUuid& euid) : ZVideoSnapshotDataSource(euid, false) {}

ZVideoSnapshotDataSource::ZVideoSnapshotDataSource(const QUuid& euid, bool noSensor)
    : ZVideoSourceBase(euid), m_hasSensor(!noSensor)
{
}

bool ZVideoSnapshotDataSource::AttachVideoMeasurement(Drosk::IVideoMeasurement* measurement)
{
    // Without a sensor the base class is not asked at all, so the measurement stays unattached.
    return m_hasSensor && ZVideoSourceBase::AttachVideoMeasurement(measurement);
}

ZVideoSnapshotSet* ZVideoSnapshotDataSource::MakeSet(const QUuid& id, quint32 dataGroupNumber, qint32 dataGroupType,
                                                     bool readOnly)
{
    return new ZVideoSnapshotSet(id, dataGroupNumber, dataGroupType, readOnly, this);
}

void ZVideoSnapshotDataSource::CreateSnapshotSet(const QUuid& runId, int dataGroupNumber)
{
    // The run group type makes the set follow the run parameters, from which it takes its name.
    AddDataSetInternal(MakeSet(runId, static_cast<quint32>(dataGroupNumber), ZVideoSetBase::RunGroupType, false));
}

ZData::IFullReplayDataReadAccess* ZVideoSnapshotDataSource::GetSnapshotReplayAccess(const QUuid& dataSetId)
{
    ZVideoSnapshotSet* set = GetDataSetByID(dataSetId);
    return set != nullptr ? set->GetFullReplayAccess() : nullptr;
}

void ZVideoSnapshotDataSource::StartReplay(const QUuid& runId, ZData::IDataReplayControl* clock)
{
    // The run is remembered even if this column has no set for it; m_replaySetId is set only when
    // a set was found.
    m_replayedRunId = runId;
    if (ZVideoSnapshotSet* set = GetDataSetByID(runId)) {
        m_replaySetId = runId;
        set->StartTimedFill(clock);
    }
}

void ZVideoSnapshotDataSource::StopReplay()
{
    // The set is looked up again by its id, not through a kept pointer, so one removed from the
    // column during the replay is not touched here.
    if (ZVideoSnapshotSet* set = GetReplaySet())
        set->EndTimedFill();
    m_replaySetId = QUuid();
    m_replayedRunId = QUuid();
}

void ZVideoSnapshotDataSource::SaveOwnAttributes(QDomElement& element) const
{
    WriteBoolAttribute(element, kHasSensorAttribute, m_hasSensor);
}

void ZVideoSnapshotDataSource::LoadOwnAttributes(const QDomElement& element)
{
    // A column saved without this attribute keeps the flag it was constructed with.
    ReadBoolAttribute(element, kHasSensorAttribute, m_hasSensor);
}
