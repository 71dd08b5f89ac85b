/*
 * Lets tests run video capture code without a camera and check the calls it made. FakeVideoDrosk
 * hands out the listed cameras, a FakeVideoMeasurement points to one of them, and the camera logs
 * into calls. None of these classes owns the cameras it points to, so the test keeps them alive.
 */
#pragma once

#include "hardware/api/FakeDrosk.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IVideoMeasurement.h"
#include "hardware/api/IVideoSensor.h"
#include "hardware/api/IVideoSensorList.h"

#include <QtCore/QStringList>

namespace TestSupport {

// A camera that records every call made to it, in order, as "Name(argument)"
// texts; its answers are the test's to set.
class FakeVideoSensor final : public Drosk::IVideoSensor {
public:
    // Leaves no entry in calls, so looking a camera up by its uuid does not disturb an expected
    // call list.
    QUuid GetUuid() const override { return uuid; }
    bool IsConnected() const override { return Record(QStringLiteral("IsConnected"), connected); }
    void SetPaused(bool paused) override { calls << QStringLiteral("SetPaused(%1)").arg(Text(paused)); }
    void SetCapturePending(bool pending) override
    {
        calls << QStringLiteral("SetCapturePending(%1)").arg(Text(pending));
    }
    bool CanCaptureToFile() const override { return Record(QStringLiteral("CanCaptureToFile"), capturesToFile); }
    QString GetName() const override { return Record(QStringLiteral("GetName"), name); }
    QString GetFileExtension() const override { return Record(QStringLiteral("GetFileExtension"), extension); }
    void SetCaptureFile(const QString& path) override
    {
        // Logs the bare name without the path, which goes to captureFile, so expected lists need
        // not contain a path that varies.
        calls << QStringLiteral("SetCaptureFile");
        captureFile = path;
    }
    void StartCapture() override { calls << QStringLiteral("StartCapture"); }
    double GetSyncOffset() const override { return Record(QStringLiteral("GetSyncOffset"), syncOffset); }
    bool TakesSnapshots() const override { return Record(QStringLiteral("TakesSnapshots"), snapshots); }

    QUuid uuid = QUuid::createUuid();
    bool connected = true;
    bool capturesToFile = true;
    QString name = QStringLiteral("Camera");
    QString extension = QStringLiteral(".mp4");
    double syncOffset = 0.25;
    bool snapshots = false;
    QString captureFile;
    // Mutable because the const getters log here too, through Record.
    mutable QStringList calls;

private:
    static QString Text(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }
    template <class Answer>
    Answer Record(const QString& call, Answer answer) const
    {
        // The answer is a copy taken at the call, so appending to the log cannot change what is
        // returned.
        calls << call;
        return answer;
    }
};

// A video measurement with a camera the test may take away.
class FakeVideoMeasurement final : public Drosk::IVideoMeasurement {
public:
    QString GetName() const override { return name; }
    int GetGenericType() const override { return genericType; }
    int GetUnit() const override { return unit; }
    QUuid GetUuid() const override { return uuid; }
    Drosk::IVideoSensor* GetVideoSensor() const override { return sensor; }

    QString name = QStringLiteral("Video");
    int genericType = 77;
    int unit = 5;
    QUuid uuid = QUuid::createUuid();
    Drosk::IVideoSensor* sensor = nullptr;
};

// A hardware root that offers the cameras the test lists.
class FakeVideoDrosk final : public FakeDrosk, public Drosk::IVideoSensorList {
public:
    // Cameras appear only here: GetSensors, inherited from FakeDrosk, stays empty whatever this
    // list holds.
    QList<Drosk::IVideoSensor*> GetVideoSensors() const override { return sensors; }

    QList<Drosk::IVideoSensor*> sensors;
};

}  // namespace TestSupport
