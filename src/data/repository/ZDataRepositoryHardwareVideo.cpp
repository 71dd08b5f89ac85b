#include "data/repository/ZDataRepository.h"

#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/sources/ZDataSource.h"
#include "hardware/api/IVideoMeasurement.h"
#include "hardware/api/IVideoSensor.h"

#include <QtCore/QDebug>

#include <memory>

namespace {

// The video or picture column a camera's measurement shows: one face for
// binding and letting go.
class VideoBinding {
public:
    explicit VideoBinding(ZDataSource* source)
        : m_file(dynamic_cast<ZVideoDataSource*>(source)), m_pictures(dynamic_cast<ZVideoSnapshotDataSource*>(source))
    {
    }
    bool IsVideoSource() const { return m_file != nullptr || m_pictures != nullptr; }
    bool Attach(Drosk::IVideoMeasurement* measurement) const
    {
        return m_file != nullptr ? m_file->AttachVideoMeasurement(measurement)
                                 : m_pictures != nullptr && m_pictures->AttachVideoMeasurement(measurement);
    }
    void Detach() const
    {
        if (m_file != nullptr)
            m_file->DetachVideoMeasurement();
        else if (m_pictures != nullptr)
            m_pictures->DetachVideoMeasurement();
    }
    Drosk::IVideoSensor* GetVideoSensor() const
    {
        if (m_file != nullptr)
            return m_file->GetVideoSensor();
        return m_pictures != nullptr ? m_pictures->GetVideoSensor() : nullptr;
    }
    bool HasData() const
    {
        return m_file != nullptr ? m_file->HasData() : m_pictures != nullptr && m_pictures->HasData();
    }

private:
    ZVideoDataSource* m_file;
    ZVideoSnapshotDataSource* m_pictures;
};

}  // namespace

void ZDataRepository::AddVideoSource(Drosk::IVideoMeasurement* measurement)
{
    if (measurement == nullptr)
        return;
    const QUuid euid = measurement->GetUuid();
    // Two sources under one EUID would hide each other in every look-up.
    if (FindDataSource(euid) != nullptr || FindDeletedDataSource(euid) != nullptr) {
        qWarning() << "ZDataRepository::AddVideoSource: a source has the EUID already" << euid;
        return;
    }
    const Drosk::IVideoSensor* camera = measurement->GetVideoSensor();
    std::unique_ptr<ZDataSource> source;
    if (camera != nullptr && camera->TakesSnapshots())
        source = std::make_unique<ZVideoSnapshotDataSource>(euid);
    else
        source = std::make_unique<ZVideoDataSource>(euid);
    if (!VideoBinding(source.get()).Attach(measurement))
        return;
    source->SetLongName(measurement->GetName());
    AppendAndAnnounce(source.release());
}

// The Part's removal and showing speak of the video column (200) only; a
// picture column made for a camera's measurement lets go of it as well, so
// that neither keeps a measurement the hardware destroys.
void ZDataRepository::RemoveVideoSource(Drosk::IVideoMeasurement* measurement, bool keep)
{
    if (measurement == nullptr)
        return;
    const QUuid euid = measurement->GetUuid();
    ZDataSource* source = FindDataSource(euid);
    if (source == nullptr || !VideoBinding(source).IsVideoSource())
        source = FindDeletedDataSource(euid);
    if (source == nullptr || !VideoBinding(source).IsVideoSource())
        return;
    // A running recording is ended through the camera first; a source
    // deleted for good is gone afterwards.
    const VideoBinding binding(source);
    MarkDataSourceDeleted(euid, keep);
    if (keep)
        binding.Detach();
}

void ZDataRepository::ShowVideoSource(Drosk::IVideoMeasurement* measurement)
{
    if (measurement == nullptr)
        return;
    ZDataSource* source = FindDeletedDataSource(measurement->GetUuid());
    const VideoBinding binding(source);
    if (!binding.IsVideoSource())
        return;
    binding.Detach();
    binding.Attach(measurement);
    UndeleteDataSource(source->GetEUID());
}

bool ZDataRepository::MayRemoveVideoSensor(const Drosk::IVideoSensor* sensor) const
{
    int uses = 0;
    for (ZDataSource* source : LiveVideoSources(false)) {
        const VideoBinding binding(source);
        if (sensor == nullptr || binding.GetVideoSensor() != sensor)
            continue;
        uses += source->GetUseCount();
        if (binding.HasData())
            return false;
    }
    return uses <= 0;
}
