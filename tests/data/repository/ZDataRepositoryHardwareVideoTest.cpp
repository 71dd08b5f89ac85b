// The repository follows the cameras' measurements: a new one gets a video
// or picture column, a kept removal hides it, showing brings it back, a
// removal for good drops it, and the camera may go only while its columns
// are unused and hold no video.
#include "data/measurements/video/VideoColumnSupport.h"
#include "data/repository/SourceEventLog.h"

#include "data/measurements/sensor/ZSensorMeasurementHardwareColumns.h"
#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/FakeDrosk.h"

#include <cfloat>
#include <memory>

namespace TestSupport {
namespace {

class HardwareVideoTest : public VideoColumnTest {
protected:
    void SetUp() override
    {
        VideoColumnTest::SetUp();
        // The snapshot flag on the camera decides the kind of column, so it is set before any
        // measurement is announced.
        stills.snapshots = true;
        still.sensor = &stills;
        repository->BindHardware(&drosk, &columns);
        events = std::make_unique<SourceEventLog>(*repository);
    }
    void TearDown() override
    {
        // The log was built on the repository and has to go before the base tear-down. Unbinding
        // follows while the fake device and the column factory, both members of this fixture,
        // still exist.
        events.reset();
        repository->UnbindHardware();
        VideoColumnTest::TearDown();
    }
    void Add(FakeVideoMeasurement& m)
    {
        Drosk::VideoMeasurementEventArgs args(&m);
        drosk.VideoMeasurementAdded.Raise(drosk, args);
    }
    void Remove(FakeVideoMeasurement& m, bool kept)
    {
        Drosk::VideoMeasurementRemovedEventArgs args(&m, kept);
        drosk.VideoMeasurementRemoved.Raise(drosk, args);
    }
    void Show(FakeVideoMeasurement& m)
    {
        Drosk::VideoMeasurementEventArgs args(&m);
        // Showing is the changed event, not the added one, so this path tests bringing back a
        // hidden column and not announcing a new measurement.
        drosk.VideoMeasurementChanged.Raise(drosk, args);
    }
    bool MayRemove(FakeVideoSensor& sensor)
    {
        Drosk::VideoSensorQueryEventArgs args(&sensor);
        drosk.VideoSensorQuery.Raise(drosk, args);
        return args.answer;
    }
    ZData::IVideoDataSource* SourceOf(const FakeVideoMeasurement& m) const
    {
        // Null both when no column has the EUID and when the column found is not a video source,
        // so one null check covers the two.
        return dynamic_cast<ZData::IVideoDataSource*>(repository->GetDataSource(m.uuid));
    }

    // A camera taking still pictures and its measurement.
    FakeVideoSensor stills;
    FakeVideoMeasurement still;
    FakeDrosk drosk;
    ZSensorMeasurementHardwareColumns columns;
    // Held by pointer so that it can be made after binding in SetUp and dropped at a chosen point
    // in TearDown.
    std::unique_ptr<SourceEventLog> events;
};

TEST_F(HardwareVideoTest, ACameraMeasurementGetsAVideoColumnOrAPictureColumnForASnapshotCamera)
{
    measurement.name = QStringLiteral("Front camera");
    Add(measurement);
    ZData::IVideoDataSource* source = SourceOf(measurement);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetDataSourceType(), ZDataSourceType::Video);
    EXPECT_EQ(source->GetLongName(), QStringLiteral("Front camera"));
    EXPECT_EQ(source->GetVideoMeasurement(), &measurement);

    Add(still);
    ASSERT_NE(SourceOf(still), nullptr);
    EXPECT_EQ(SourceOf(still)->GetDataSourceType(), ZDataSourceType::VideoSnapshot);
    // The lines carry the column types in order of announcement: 200 for the video column, 202 for
    // the picture column.
    EXPECT_EQ(events->lines, (QStringList{"added 200", "added 202"}));

    // A second announcement of the same measurement makes no second column.
    Add(measurement);
    EXPECT_EQ(repository->CountDataSourcesOfType(ZDataSourceType::Video), 1);
}

TEST_F(HardwareVideoTest, AKeptRemovalHidesTheColumnWithItsSetsAndShowingBindsItAgain)
{
    Add(measurement);
    auto* video = dynamic_cast<ZVideoDataSource*>(repository->FindDataSource(measurement.uuid));
    ASSERT_NE(video, nullptr);
    // Starting and stopping without delivering a frame is enough to give the column a data set for
    // the run. The run's id is read while the recording is still on.
    repository->StartRecording(1, 1, QString(), 1, 0.0, false, DBL_MAX);
    const QUuid run = repository->GetCurrentRunId();
    repository->StopRecording();
    // Drops the lines of the set-up so that the final comparison starts with the first removal.
    events->lines.clear();

    Remove(measurement, true);
    EXPECT_EQ(repository->FindDataSource(measurement.uuid), nullptr);
    // The same column object moves to the deleted list and lets go of its measurement, but keeps
    // its data sets; the run is looked up again once the column is back.
    EXPECT_EQ(repository->FindDeletedDataSource(measurement.uuid), video);
    EXPECT_EQ(video->GetVideoMeasurement(), nullptr);

    Show(measurement);
    EXPECT_EQ(repository->FindDataSource(measurement.uuid), video);
    EXPECT_EQ(video->GetVideoMeasurement(), &measurement);
    EXPECT_NE(video->GetDataSetByID(run), nullptr);

    // The column goes from both lists although it still holds the recorded run. This differs from
    // a sensor column, which stays listed when it has data sets.
    Remove(measurement, false);
    EXPECT_EQ(repository->FindDataSource(measurement.uuid), nullptr);
    EXPECT_EQ(repository->FindDeletedDataSource(measurement.uuid), nullptr);
    // The number closing a deleted line tells the removals apart: 1 for the kept one, 0 for the
    // one for good.
    EXPECT_EQ(events->lines, (QStringList{"deleted 200 1", "undeleted 200", "deleted 200 0"}));
}

TEST_F(HardwareVideoTest, APictureColumnLetsGoOfItsMeasurementToo)
{
    Add(still);
    // The cast names the picture class, so the check below also proves the kind of column.
    auto* pictures = dynamic_cast<ZVideoSnapshotDataSource*>(repository->FindDataSource(still.uuid));
    ASSERT_NE(pictures, nullptr);
    Remove(still, true);
    EXPECT_EQ(repository->FindDeletedDataSource(still.uuid), pictures);
    EXPECT_EQ(pictures->GetVideoMeasurement(), nullptr);
    // The pointer taken before the removal is checked again, so the hidden column itself must be
    // bound anew.
    Show(still);
    EXPECT_EQ(pictures->GetVideoMeasurement(), &still);
}

TEST_F(HardwareVideoTest, ACameraMayGoOnlyWhileItsColumnsAreUnusedAndHoldNoVideo)
{
    FakeVideoSensor other;
    // A camera without columns may go.
    EXPECT_TRUE(MayRemove(camera));
    Add(measurement);
    EXPECT_TRUE(MayRemove(camera));
    ZDataSource* source = repository->FindDataSource(measurement.uuid);
    source->IncrementUseCount();
    EXPECT_FALSE(MayRemove(camera));
    // The other camera has no column, so use of this camera's column must not hold it back.
    EXPECT_TRUE(MayRemove(other));
    // Returned to unused so that the next refusal comes from the recorded video alone.
    source->DecrementUseCount();

    repository->StartRecording(1, 1, QString(), 1, 0.0, false, DBL_MAX);
    repository->StopRecording();
    EXPECT_FALSE(MayRemove(camera));
    EXPECT_TRUE(MayRemove(other));
}

}  // namespace
}  // namespace TestSupport
