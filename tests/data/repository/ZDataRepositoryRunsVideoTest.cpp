// The run steps over the video and picture columns: recording makes each
// its run's set, the pre-start end lets the held capture begin, a stop ends
// the video capture, replays bind the run's set, and deleting or restoring
// the run deletes or restores the sets.
#include "data/measurements/video/VideoColumnSupport.h"

#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"

#include <cfloat>

namespace TestSupport {
namespace {

// Puts a video column and a picture column into the repository, each bound to its own measurement.
// The tests keep raw pointers to both and never delete them.
class RunVideoTest : public VideoColumnTest {
protected:
    void SetUp() override
    {
        VideoColumnTest::SetUp();
        video = new ZVideoDataSource(measurement.uuid);
        ASSERT_TRUE(video->AttachVideoMeasurement(&measurement));
        repository->AddDataSource(video);
        pictureMeasurement.sensor = &pictureCamera;
        pictures = new ZVideoSnapshotDataSource(pictureMeasurement.uuid);
        ASSERT_TRUE(pictures->AttachVideoMeasurement(&pictureMeasurement));
        repository->AddDataSource(pictures);
        // Cleared last, because tests compare the call lists exactly and anything the cameras log
        // while being attached would spoil that.
        camera.calls.clear();
        pictureCamera.calls.clear();
    }
    // Starts a run of group type 1 with DBL_MAX as its limit and returns the run's id, which is
    // also the key of its set in both columns. Mode 4 leaves the run in its pre-start until
    // EndPreStart.
    QUuid Record(unsigned runNumber, int mode = 1)
    {
        repository->StartRecording(1, runNumber, QStringLiteral("Run"), mode, 0.0, false, DBL_MAX);
        return repository->GetCurrentRunId();
    }

    // Separate from the base fixture's camera, so calls for the picture column never land in
    // camera.calls.
    FakeVideoSensor pictureCamera;
    FakeVideoMeasurement pictureMeasurement;
    ZVideoDataSource* video = nullptr;
    ZVideoSnapshotDataSource* pictures = nullptr;
};

TEST_F(RunVideoTest, ARecordingGivesBothColumnsTheRunsSetAndItsStopEndsTheVideoCapture)
{
    EXPECT_FALSE(repository->HasDataSetForGroup(1, 2));
    const QUuid run = Record(2);
    ASSERT_FALSE(run.isNull());
    EXPECT_TRUE(camera.calls.contains(QStringLiteral("SetPaused(false)")));
    EXPECT_NE(video->GetDataSetByID(run), nullptr);
    EXPECT_NE(pictures->GetDataSetByID(run), nullptr);
    EXPECT_TRUE(repository->HasDataSetForGroup(1, 2));
    EXPECT_TRUE(repository->HasRecordedDataForGroup(1, 2));
    // Type 1 with number 3 has no run, so the look-up must match the number as well as the type.
    EXPECT_FALSE(repository->HasDataSetForGroup(1, 3));

    // Emptied after the start so the exact list below holds the stop's calls alone; their order
    // counts too.
    camera.calls.clear();
    repository->StopRecording();
    EXPECT_EQ(camera.calls, (QStringList{"SetCapturePending(false)", "GetSyncOffset"}));
    EXPECT_NE(video->GetDataSetByID(run), nullptr);
}

TEST_F(RunVideoTest, DeletingARunTakesTheVideoSetsAlongAndRestoringBringsTheSameSetsBack)
{
    const QUuid run = Record(1);
    repository->StopRecording();
    // Kept to tell a restored set from a new one: an equal id would not prove it, an equal address
    // does. Neither pointer is used once the run is deleted for good.
    ZData::IDataInfo* videoSet = video->GetDataSetByID(run);
    ZData::IDataInfo* pictureSet = pictures->GetDataSetByID(run);

    repository->DeleteRun(run, true, 0);
    EXPECT_EQ(video->GetDataSetByID(run), nullptr);
    EXPECT_EQ(pictures->GetDataSetByID(run), nullptr);
    EXPECT_FALSE(repository->HasDataSetForGroup(1, 1));

    repository->RestoreRun(run);
    EXPECT_EQ(video->GetDataSetByID(run), videoSet);
    EXPECT_EQ(pictures->GetDataSetByID(run), pictureSet);
    EXPECT_TRUE(repository->HasDataSetForGroup(1, 1));

    repository->DeleteRunForGood(run, 0);
    repository->RestoreRun(run);
    EXPECT_EQ(video->GetDataSetByID(run), nullptr);
    EXPECT_EQ(pictures->GetDataSetByID(run), nullptr);
}

TEST_F(RunVideoTest, APreStartHoldsTheCaptureBackUntilItsEnd)
{
    const QUuid run = Record(1, 4);
    EXPECT_EQ(video->GetDataSetByID(run), nullptr);
    camera.calls.clear();
    repository->EndPreStart(0.5, 1.0);
    EXPECT_EQ(camera.calls, (QStringList{"SetPaused(false)", "StartCapture"}));
    EXPECT_NE(video->GetDataSetByID(run), nullptr);
}

TEST_F(RunVideoTest, AReplayBindsEachColumnToTheRunAndItsStopReleasesThem)
{
    const QUuid run = Record(1);
    repository->StopRecording();
    repository->StartReplay(1);
    // The columns show their binding differently: the video column by a set, the picture column by
    // the run's id, which turns null again at the stop.
    EXPECT_NE(video->GetReplaySet(), nullptr);
    EXPECT_EQ(pictures->GetReplayedRunId(), run);

    repository->StopReplay();
    EXPECT_EQ(video->GetReplaySet(), nullptr);
    EXPECT_TRUE(pictures->GetReplayedRunId().isNull());
}

TEST_F(RunVideoTest, AVideoColumnDeletedDuringARecordingEndsItsCaptureFirst)
{
    const QUuid run = Record(1);
    camera.calls.clear();
    ASSERT_TRUE(repository->DeleteDataSource(video->GetEUID(), true));
    // The same two calls in the same order as a stop makes, here caused by the deletion while the
    // run still records.
    EXPECT_EQ(camera.calls, (QStringList{"SetCapturePending(false)", "GetSyncOffset"}));
    repository->StopRecording();
    EXPECT_NE(video->GetDataSetByID(run), nullptr);
}

}  // namespace
}  // namespace TestSupport
