#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

namespace Drosk {

// A camera of the hardware manager as the video columns drive it: paused or
// capturing, with a capture held back until recording resumes, and the file
// its capture goes to. What the calls do inside the camera is the hardware
// manager's; the video columns only fix their order.
class IVideoSensor {
public:
    virtual ~IVideoSensor() = default;

    virtual QUuid GetUuid() const = 0;
    virtual bool IsConnected() const = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void SetCapturePending(bool pending) = 0;
    virtual bool CanCaptureToFile() const = 0;
    // Part of the video file names.
    virtual QString GetName() const = 0;
    // Appended to a video file name, with its dot.
    virtual QString GetFileExtension() const = 0;
    // The full path of the run's video file.
    virtual void SetCaptureFile(const QString& path) = 0;
    virtual void StartCapture() = 0;
    // Seconds between the video's start and the run's.
    virtual double GetSyncOffset() const = 0;
    // Whether the camera takes still pictures rather than a video.
    virtual bool TakesSnapshots() const = 0;
};

}  // namespace Drosk
