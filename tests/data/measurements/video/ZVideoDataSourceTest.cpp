/*
 * Drives two video columns, one holding a file set per run and one holding sets of timed pictures,
 * against a fake camera and a fake measurement. A measurement is attached first; recording then
 * goes from StartVideoRecording, through ResumeVideoRecording when it was held back, to
 * StopVideoRecording. Tests compare the camera's call log, the sets that remain and the events
 * collected by SetEventLog. Deletion, undo, replay and XML loading address the same sets by run
 * id. The last tests put files on disk to see which of them a deletion may remove.
 */
#include "data/measurements/video/ZVideoDataSource.h"

#include "core/events/ZDelegate.h"
#include "data/measurements/base/FakeReplayControl.h"
#include "data/measurements/video/VideoColumnSupport.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/storage/IDataStorage.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZStringDataValue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <memory>

namespace {

// What the faces of a video column announce, as "Face:Event id" texts.
struct SetEventLog : ZEventHandlerHost {
    // The caller casts the column to one interface, and Face is deduced from that cast, so the
    // handlers join that face's events. Both kinds of video face send an IVideoDataSource, so one
    // set of handlers serves them.
    template <class Face>
    void FollowVideoFace(Face& face)
    {
        face.ZDataSetAdded.AddHandler(
            ZTwoArgDelegate<SetEventLog, SetEventLog, ZData::IVideoDataSource&, ZData::ZDataSetAddedEventArgs&>(
                this, &SetEventLog::OnVideoAdded));
        face.ZDataSetDeleted.AddHandler(
            ZTwoArgDelegate<SetEventLog, SetEventLog, ZData::IVideoDataSource&, ZData::ZDataSetDeletedEventArgs&>(
                this, &SetEventLog::OnVideoDeleted));
        face.ZDataSetUndeleted.AddHandler(
            ZTwoArgDelegate<SetEventLog, SetEventLog, ZData::IVideoDataSource&, ZData::ZDataSetUndeletedEventArgs&>(
                this, &SetEventLog::OnVideoUndeleted));
    }
    // Undeletes are not followed on this face, so a log without such an entry says nothing about
    // whether one was raised here.
    void FollowMeasurementFace(ZData::IDataMeasurement& face)
    {
        face.ZDataSetAdded.AddHandler(
            ZTwoArgDelegate<SetEventLog, SetEventLog, ZData::IDataMeasurement&, ZData::ZDataSetAddedEventArgs&>(
                this, &SetEventLog::OnAdded));
        face.ZDataSetDeleted.AddHandler(
            ZTwoArgDelegate<SetEventLog, SetEventLog, ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs&>(
                this, &SetEventLog::OnDeleted));
    }
    void OnVideoAdded(ZData::IVideoDataSource&, ZData::ZDataSetAddedEventArgs&) { events << QStringLiteral("video:added"); }
    void OnVideoDeleted(ZData::IVideoDataSource&, ZData::ZDataSetDeletedEventArgs& args)
    {
        // The flag goes into the text because it separates a deletion that can be undone from a
        // final one; both arrive through the same event.
        events << QStringLiteral("video:deleted kept=%1").arg(args.keptForUndelete ? "yes" : "no");
    }
    void OnVideoUndeleted(ZData::IVideoDataSource&, ZData::ZDataSetUndeletedEventArgs&)
    {
        events << QStringLiteral("video:undeleted");
    }
    void OnAdded(ZData::IDataMeasurement&, ZData::ZDataSetAddedEventArgs&) { events << QStringLiteral("measurement:added"); }
    void OnDeleted(ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs&)
    {
        events << QStringLiteral("measurement:deleted");
    }
    QStringList events;
};

class VideoDataSourceTest : public TestSupport::VideoColumnTest {
protected:
    // The base fixture goes first because the column is attached to its measurement. If the attach
    // fails, the fatal assertion keeps the test body from running with an unbound column.
    void SetUp() override
    {
        VideoColumnTest::SetUp();
        video = std::make_unique<ZVideoDataSource>(QUuid::createUuid());
        ASSERT_TRUE(video->AttachVideoMeasurement(&measurement));
    }
    void TearDown() override
    {
        // The column is destroyed while the measurement and camera it refers to are still set up,
        // in the reverse order of SetUp.
        video.reset();
        VideoColumnTest::TearDown();
    }
    std::unique_ptr<ZVideoDataSource> video;
    // Each test gets its own fixture object and so its own run id, which stays the same throughout
    // that test.
    const QUuid run = QUuid::createUuid();
};

TEST_F(VideoDataSourceTest, RecordingCallsTheCameraInItsOrder)
{
    struct Case {
        const char* name;
        int mode;
        bool resume;
        QStringList calls;
        int setsAfterStop;
    };
    // The expected logs are put together from shared pieces. Mode 1, for example, gives
    // IsConnected, SetPaused(false), the four calls of makeSet and then the two calls made on
    // stopping, eight in all.
    const QStringList start{"IsConnected"};
    const QStringList makeSet{"CanCaptureToFile", "GetName", "GetFileExtension", "SetCaptureFile"};
    // Modes 1 and 3 make the set at the start. Mode 4 pauses the camera, marks the capture pending
    // and prepares the file, but the set counts only after a resume. Modes 2 and 0 just pause.
    // Without a resume, stopping in mode 4 clears the pending mark and asks for no sync offset,
    // because no set is kept.
    const Case cases[] = {
        {"mode 1", 1, false, start + QStringList{"SetPaused(false)"} + makeSet +
                                 QStringList{"SetCapturePending(false)", "GetSyncOffset"}, 1},
        {"mode 3", 3, false, start + QStringList{"SetPaused(false)"} + makeSet +
                                 QStringList{"SetCapturePending(false)", "GetSyncOffset"}, 1},
        {"mode 4 resumed", 4, true, start + QStringList{"SetPaused(true)", "SetCapturePending(true)"} + makeSet +
                                        QStringList{"SetPaused(false)", "StartCapture", "SetCapturePending(false)",
                                                    "GetSyncOffset"}, 1},
        {"mode 4 not resumed", 4, false, start + QStringList{"SetPaused(true)", "SetCapturePending(true)"} + makeSet +
                                             QStringList{"SetCapturePending(false)"}, 0},
        {"mode 2", 2, false, start + QStringList{"SetPaused(true)"}, 0},
        {"mode 0", 0, false, start + QStringList{"SetPaused(true)"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases record the same run, and a second set for a run already held is refused, so
        // the column must be emptied between them.
        video->DeleteAllDataSets();
        camera.calls.clear();
        video->StartVideoRecording(run, 1, 2, c.mode);
        // Checked before resuming: in mode 4 the camera already has its file name, yet no set is
        // counted.
        EXPECT_EQ(video->GetFileSetCount(), c.mode == 1 || c.mode == 3 ? 1 : 0);
        if (c.resume)
            video->ResumeVideoRecording(5.0, false, 1);
        video->StopVideoRecording();
        EXPECT_EQ(camera.calls, c.calls);
        EXPECT_EQ(video->GetFileSetCount(), c.setsAfterStop);
    }
}

TEST_F(VideoDataSourceTest, ARecordedSetNamesTheCapturedFileAndKeepsTheSyncOffset)
{
    video->StartVideoRecording(run, 1, 2, 1);
    // The file name contains both the measurement id and the run id, so recordings of different
    // runs cannot share a file, while a repeated run would produce the same name again.
    const QString expected = VideoPath(QStringLiteral("Camera_mID_") + measurement.uuid.toString() +
                                       QStringLiteral("_rID_") + run.toString() + QStringLiteral(".mp4"));
    EXPECT_EQ(camera.captureFile, expected);
    QString fileName;
    // LatestDataSetID is resolved to the newest set, and its file name can be read while the
    // recording is still going on.
    ASSERT_TRUE(video->GetFileName(LatestDataSetID, fileName));
    EXPECT_EQ(fileName, expected);
    video->StopVideoRecording();
    const ZFileSet* set = video->GetDataSetByID(run);
    ASSERT_NE(set, nullptr);
    // The offset is fetched from the camera on stopping, so it is checked after the stop. 0.25 is
    // exact in binary, which makes plain equality reliable.
    EXPECT_EQ(set->GetSyncOffset(), 0.25);
    EXPECT_TRUE(set->IsReadOnly());
    EXPECT_EQ(set->GetDataGroupNumber(), 2);
}

TEST_F(VideoDataSourceTest, AHeldBackRecordingThatNeverResumesIsDiscardedWithItsFile)
{
    video->StartVideoRecording(run, 1, 2, 4);
    ASSERT_FALSE(camera.captureFile.isEmpty());
    // The file is put there by the test, so that its absence after the stop proves a deletion.
    // Otherwise the check would pass without anything having been removed.
    ASSERT_TRUE(Touch(camera.captureFile));
    EXPECT_EQ(video->GetFileSetCount(), 0);
    video->StopVideoRecording();
    EXPECT_FALSE(QFile::exists(camera.captureFile));
    EXPECT_TRUE(SentinelIntact());
}

TEST_F(VideoDataSourceTest, ASecondSetForARunAlreadyHeldIsRefusedAndLeavesTheFirstsFile)
{
    video->StartVideoRecording(run, 1, 2, 1);
    video->StopVideoRecording();
    const QString first = camera.captureFile;
    ASSERT_TRUE(Touch(first));
    camera.calls.clear();
    camera.captureFile.clear();
    video->StartVideoRecording(run, 1, 2, 1);
    // The refusal has to come before the camera is given a file. Measurement and run are
    // unchanged, so the name would be that of the first recording, which could then be
    // overwritten.
    EXPECT_FALSE(camera.calls.contains(QStringLiteral("SetCaptureFile")));
    video->StopVideoRecording();
    // Creating a set directly is held to the same rule of one set per run.
    video->CreateFileSet(run, 2);
    EXPECT_EQ(video->GetFileSetCount(), 1);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_EQ(video->GetDataSetByID(run)->GetSyncOffset(), 0.25);
}

TEST_F(VideoDataSourceTest, NoSetWithoutAConnectedCameraThatCapturesToFiles)
{
    struct Case {
        const char* name;
        bool connected;
        bool capturesToFile;
        bool hasCamera;
    };
    // Each case breaks just one condition, so a missing check cannot hide behind another.
    for (const Case& c : {Case{"disconnected", false, true, true}, Case{"no file capture", true, false, true},
                          Case{"no camera", true, true, false}}) {
        SCOPED_TRACE(c.name);
        camera.connected = c.connected;
        camera.capturesToFile = c.capturesToFile;
        // The sensor is swapped after SetUp has attached the measurement. The column must
        // therefore ask the measurement for its camera when recording starts; one remembered from
        // the attach would still make a set.
        measurement.sensor = c.hasCamera ? &camera : nullptr;
        video->StartVideoRecording(run, 1, 1, 1);
        video->StopVideoRecording();
        EXPECT_EQ(video->GetFileSetCount(), 0);
    }
}

TEST_F(VideoDataSourceTest, BindingCopiesTheMeasurementOnce)
{
    EXPECT_EQ(video->GetLongName(), QStringLiteral("Video"));
    EXPECT_EQ(video->GetMeasurementName(), QStringLiteral("Video"));
    EXPECT_EQ(video->GetGenericType(), 77);
    EXPECT_EQ(video->GetBaseUnit(), 5);
    EXPECT_EQ(video->GetDefaultUnit(), 5);
    EXPECT_EQ(video->GetVideoSensor(), &camera);
    TestSupport::FakeVideoMeasurement other;
    // A bound column refuses another measurement and also null. It must be detached first, after
    // which it has no camera and accepts a new binding.
    EXPECT_FALSE(video->AttachVideoMeasurement(&other));
    EXPECT_FALSE(video->AttachVideoMeasurement(nullptr));
    video->DetachVideoMeasurement();
    EXPECT_EQ(video->GetVideoSensor(), nullptr);
    EXPECT_TRUE(video->AttachVideoMeasurement(&other));
}

TEST_F(VideoDataSourceTest, TheLatestSetIsTheOneOfTheHighestRun)
{
    EXPECT_EQ(video->GetDataSet(LatestDataSetID), nullptr);
    const QUuid third = QUuid::createUuid();
    const QUuid fifth = QUuid::createUuid();
    // Run 5 is created before run 3, so that order of creation and run number disagree. Choosing
    // the set created last would give the wrong answer.
    video->CreateFileSet(fifth, 5);
    video->CreateFileSet(third, 3);
    EXPECT_EQ(video->GetLatestDataSetID(), fifth);
    EXPECT_EQ(video->GetDataSet(LatestDataSetID)->GetDataSetID(), fifth);
    EXPECT_EQ(video->GetCurrentDataSetID(), fifth);
    EXPECT_EQ(video->FindDataSetByGroup(1, 3)->GetDataSetID(), third);
    QList<ZData::IDataInfo*> sets;
    video->GetAllDataSets(sets);
    ASSERT_EQ(sets.size(), 2);
    // The list is ordered by run number, not by creation, so run 3 comes first.
    EXPECT_EQ(sets.at(0)->GetDataSetID(), third);
    EXPECT_EQ(video->GetDataSetByID(QUuid()), nullptr);
}

TEST_F(VideoDataSourceTest, TheMonitorSetIsCountedButNotListed)
{
    video->CreateFileSet(MonitorDataSetID, 1);
    video->CreateFileSet(run, 2);
    QList<QUuid> ids;
    video->GetDataSetIDsOfGroupType(ids, 1);
    EXPECT_EQ(ids, QList<QUuid>{run});
    // The list still holds the run's id from the call above. Expecting the monitor id alone shows
    // that the call replaces the contents and does not append.
    video->GetDataSetIDsOfGroupType(ids, 8);
    EXPECT_EQ(ids, QList<QUuid>{MonitorDataSetID});
    // The count is 2 for both arguments: unlike the id lists, it does not separate the monitor set
    // from the run's set.
    EXPECT_EQ(video->GetDataSetCount(1), 2);
    EXPECT_EQ(video->GetDataSetCount(8), 2);
}

TEST_F(VideoDataSourceTest, DeletingAndUndeletingAnnounceOnTheVideoFace)
{
    SetEventLog log;
    log.FollowVideoFace(static_cast<ZData::IVideoFileDataSource&>(*video));
    // This face is followed to show that it stays silent. The expected log has no measurement
    // entry, whereas the snapshot column announces on both faces.
    log.FollowMeasurementFace(*video);
    video->CreateFileSet(run, 1);
    video->DeleteDataSet(run, true);
    EXPECT_EQ(video->GetFileSetCount(), 0);
    video->UndeleteDataSet(run);
    EXPECT_NE(video->GetFileSet(run), nullptr);
    video->DeleteDataSet(run, true);
    // Only in the undo list: purged, on the video face.
    video->DeleteDataSet(run, false);
    // After the purge there is nothing left to restore, so this adds neither a set nor an event.
    video->UndeleteDataSet(run);
    EXPECT_EQ(video->GetFileSet(run), nullptr);
    EXPECT_EQ(log.events, (QStringList{"video:added", "video:deleted kept=yes", "video:undeleted",
                                       "video:deleted kept=yes", "video:deleted kept=no"}));
}

TEST_F(VideoDataSourceTest, RenamingAnnouncesOnlyToListeners)
{
    struct Listener : ZEventHandlerHost {
        void OnRenamed(ZData::IDataSource&, ZData::ZNameChangedEventArgs& args)
        {
            heard << args.oldName + QStringLiteral(">") + args.newName + QString::number(args.nameKind);
        }
        QStringList heard;
    } listener;
    // With no handler attached the new name is dropped altogether: the old name stays, and not
    // just the event is missing.
    video->SetMeasurementName(QStringLiteral("Unheard"));
    EXPECT_EQ(video->GetMeasurementName(), QStringLiteral("Video"));
    video->ZMeasurementNameChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, ZData::IDataSource&, ZData::ZNameChangedEventArgs&>(&listener,
                                                                                              &Listener::OnRenamed));
    video->SetMeasurementName(QStringLiteral("Front"));
    // Repeating the current name raises nothing, so one entry is expected: old name, new name and
    // then the name kind, 4.
    video->SetMeasurementName(QStringLiteral("Front"));
    EXPECT_EQ(video->GetMeasurementName(), QStringLiteral("Front"));
    EXPECT_EQ(listener.heard, QStringList{QStringLiteral("Video>Front4")});
}

TEST_F(VideoDataSourceTest, ReplayPicksTheRunsSet)
{
    video->CreateFileSet(run, 1);
    // A run without a set is accepted but selects nothing.
    video->StartReplay(QUuid::createUuid());
    EXPECT_EQ(video->GetReplaySet(), nullptr);
    video->StartReplay(run);
    ASSERT_NE(video->GetReplaySet(), nullptr);
    EXPECT_EQ(video->GetReplaySet()->GetDataSetID(), run);
    // Deleting the set under replay must also clear the replay pointer, or it would refer to a set
    // that is gone. StopReplay then has to cope with having no set.
    video->DeleteDataSet(run, false);
    EXPECT_EQ(video->GetReplaySet(), nullptr);
    video->StopReplay();
}

TEST_F(VideoDataSourceTest, XmlRoundTripKeepsEverySet)
{
    video->CreateFileSet(run, 1);
    const QUuid second = QUuid::createUuid();
    video->CreateFileSet(second, 2);
    QDomElement element = NewElement(QStringLiteral("DataSource"));
    video->SaveToXml(element);
    EXPECT_EQ(element.elementsByTagName(QStringLiteral("FileSet")).size(), 2);
    ZVideoDataSource loaded(QUuid::createUuid());
    ASSERT_TRUE(loaded.LoadFromXml(element));
    // The new column was built with an id of its own, so equality shows that loading takes over
    // the saved one.
    EXPECT_EQ(loaded.GetEUID(), video->GetEUID());
    EXPECT_EQ(loaded.GetFileSetCount(), 2);
    QString first;
    QString original;
    ASSERT_TRUE(loaded.GetFileName(run, first));
    ASSERT_TRUE(video->GetFileName(run, original));
    EXPECT_EQ(first, original);
    // The latest set is found by run number, so this also shows that the numbers 1 and 2 survived
    // the save.
    EXPECT_EQ(loaded.GetLatestDataSetID(), second);
}

TEST_F(VideoDataSourceTest, FixedAnswers)
{
    EXPECT_EQ(video->GetDataSourceType(), 200);
    EXPECT_EQ(video->GetSourceKind(), 2);
    EXPECT_EQ(video->GetValueType(), 4);
    EXPECT_EQ(video->GetIndependentVariableTypes(), 1);
    EXPECT_TRUE(video->TracksRuns());
    EXPECT_EQ(video->GetVideoFileDataSource(), video.get());
    EXPECT_EQ(video->GetVideoSnapshotDataSource(), nullptr);
    EXPECT_FALSE(video->HasData());
    // The set alone makes HasData true, although nothing has been recorded into it.
    video->CreateFileSet(run, 1);
    EXPECT_TRUE(video->HasData());
    ZDataValue low;
    ZDataValue high;
    EXPECT_EQ(video->GetTypicalRange(low, high), ZDataResultCode::TextReadNotSupported);
}

class SnapshotDataSourceTest : public TestSupport::VideoColumnTest {};

TEST_F(SnapshotDataSourceTest, AColumnWithoutCameraRecordsNoSetAndSavesItsFlag)
{
    // The second argument makes a column without a camera. It then refuses a measurement, and
    // starting a recording makes no call to the camera.
    ZVideoSnapshotDataSource pictures(QUuid::createUuid(), true);
    EXPECT_FALSE(pictures.AttachVideoMeasurement(&measurement));
    pictures.StartVideoRecording(QUuid::createUuid(), 1, 1, 1);
    EXPECT_EQ(pictures.GetSnapshotSetCount(), 0);
    EXPECT_TRUE(camera.calls.isEmpty());
    QDomElement element = NewElement(QStringLiteral("DataSource"));
    pictures.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("VideoSnapshotHasSensor")), QStringLiteral("FALSE"));
    // Built without that argument, a column accepts a measurement, so the false answer below has
    // to come from the saved attribute.
    ZVideoSnapshotDataSource loaded(QUuid::createUuid());
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_FALSE(loaded.HasSensor());
}

TEST_F(SnapshotDataSourceTest, SetsAreAnnouncedOnBothFacesAndReplayedWithATimedFill)
{
    ZVideoSnapshotDataSource pictures(QUuid::createUuid());
    ASSERT_TRUE(pictures.AttachVideoMeasurement(&measurement));
    SetEventLog log;
    log.FollowVideoFace(static_cast<ZData::IVideoSnapshotDataSource&>(pictures));
    log.FollowMeasurementFace(pictures);
    const QUuid run = QUuid::createUuid();
    pictures.StartVideoRecording(run, 1, 1, 1);
    // Unlike the file column, this one never names a capture file. It checks that the camera can
    // capture and makes a set to which pictures are added one at a time.
    EXPECT_EQ(camera.calls, (QStringList{"IsConnected", "SetPaused(false)", "CanCaptureToFile"}));
    pictures.StopVideoRecording();
    ZVideoSnapshotSet* set = pictures.GetDataSetByID(run);
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->AddSnapshot(1.0, QStringLiteral("one.jpeg")));
    ASSERT_TRUE(set->AddSnapshot(2.0, QStringLiteral("two.jpeg")));
    TestSupport::FakeReplayControl clock;
    pictures.StartReplay(run, &clock);
    EXPECT_EQ(pictures.GetReplayedRunId(), run);
    clock.MoveTo(1.5);
    // At 1.5 the replay has reached the picture at 1.0 but not the one at 2.0, so the set shows
    // one sample. The replay access still reports both, and stopping gives the set its full count
    // again.
    EXPECT_EQ(set->GetSampleCount(), 1u);
    EXPECT_EQ(pictures.GetSnapshotReplayAccess(LatestDataSetID)->GetSampleCount(), 2u);
    pictures.StopReplay();
    EXPECT_EQ(set->GetSampleCount(), 2u);
    EXPECT_TRUE(pictures.GetReplayedRunId().isNull());
    pictures.DeleteDataSet(run, false);
    // The measurement face is told before the video face, for the addition as well as the
    // deletion. The false passed to DeleteDataSet shows up as kept=no.
    EXPECT_EQ(log.events, (QStringList{"measurement:added", "video:added", "measurement:deleted",
                                       "video:deleted kept=no"}));
}

TEST_F(SnapshotDataSourceTest, PicturesGoWithThePermanentDeletionOnlyWhenInsideTheImagesFolder)
{
    // With this off, destroying a column leaves its pictures on disk, which the inner block
    // depends on.
    SetRemoveStorageFilesOnClose(false);
    ZVideoSnapshotDataSource pictures(QUuid::createUuid());
    const QUuid run = QUuid::createUuid();
    pictures.CreateSnapshotSet(run, 1);
    ASSERT_TRUE(Touch(ImagePath(QStringLiteral("kept.jpeg"))));
    // The picture is stored by its bare name, which is looked up in the images folder.
    ASSERT_TRUE(pictures.GetDataSetByID(run)->AddSnapshot(1.0, QStringLiteral("kept.jpeg")));
    {
        // Closing the column with the workbook kept leaves the picture.
        QDomElement element = NewElement(QStringLiteral("DataSource"));
        pictures.SaveToXml(element);
        ZVideoSnapshotDataSource reloaded(QUuid::createUuid());
        // The reloaded column refers to the same picture and is destroyed at the end of this
        // block. That is the closing under test.
        ASSERT_TRUE(reloaded.LoadFromXml(element));
    }
    EXPECT_TRUE(QFile::exists(ImagePath(QStringLiteral("kept.jpeg"))));
    pictures.DeleteDataSet(run, false);
    EXPECT_FALSE(QFile::exists(ImagePath(QStringLiteral("kept.jpeg"))));
    EXPECT_TRUE(SentinelIntact());
}

TEST_F(SnapshotDataSourceTest, HostilePictureNamesFromAWorkbookNeverDeleteAnything)
{
    // The link lies inside the images folder but points to the sentinel outside it, so comparing
    // the folder part of the name is not enough to refuse it.
    ASSERT_TRUE(QFile::link(SentinelPath(), ImagePath(QStringLiteral("link.jpeg"))));
    // Each name tries another way out of the folder: a parent step, a full path, backslashes, a
    // link, a path from the root and a drive letter.
    const QStringList hostile{QStringLiteral("../sentinel.txt"), SentinelPath(),
                              QStringLiteral("images\\..\\sentinel.txt"), QStringLiteral("link.jpeg"),
                              QStringLiteral("/sentinel.txt"), QStringLiteral("C:\\sentinel.txt")};
    std::unique_ptr<IDataStorage> names(repository->CreateDataCache(-1, 10, 1e-9, false, false));
    std::unique_ptr<IDataStorage> times(repository->CreateDataCache(1, 10, 1e-9, false, false));
    ASSERT_TRUE(names && times);
    for (int index = 0; index < hostile.size(); ++index) {
        ASSERT_EQ(names->AppendString(ZStringDataValue(hostile.at(index))), ZDataResultCode::NoError);
        // The index serves as the time, so names and times have the same length and each name
        // forms one sample.
        ASSERT_EQ(times->AppendValue(ZDataValue(index)), ZDataResultCode::NoError);
    }
    const QUuid run = QUuid::createUuid();
    // The set is written by hand, names as the dependent storage and times as the independent one,
    // so the names enter through loading, as from a saved workbook, and not through AddSnapshot.
    QDomElement column = NewElement(QStringLiteral("DataSource"));
    QDomElement set = NewElement(QStringLiteral("VideoSnapshotSet"));
    set.setAttribute(QStringLiteral("VideoSnapshotSetID"), run.toString());
    QDomElement dependent = NewElement(QStringLiteral("DependentStorageElement"));
    names->SaveToXml(dependent);
    QDomElement independent = NewElement(QStringLiteral("IndependentStorageElement"));
    times->SaveToXml(independent);
    set.appendChild(dependent);
    set.appendChild(independent);
    column.appendChild(set);
    TestSupport::LogCapture log;
    // The first pass deletes the set for good. The second just lets the column be destroyed, since
    // closing is another moment at which files could be removed.
    for (bool deleteForGood : {true, false}) {
        ZVideoSnapshotDataSource pictures(QUuid::createUuid());
        ASSERT_TRUE(pictures.LoadFromXml(column));
        ASSERT_NE(pictures.GetDataSetByID(run), nullptr);
        // The names are still loaded as samples, all six of them. What gets refused is turning
        // them into a file path.
        EXPECT_EQ(pictures.GetDataSetByID(run)->GetSampleCount(), static_cast<unsigned>(hostile.size()));
        if (deleteForGood)
            pictures.DeleteDataSet(run, false);
    }
    EXPECT_TRUE(log.Contains(QStringLiteral("StagingFileResolver::Resolve: refused")));
    EXPECT_TRUE(SentinelIntact());
    // The link itself must survive too. Removing it would leave the sentinel untouched and so go
    // unnoticed by the check above.
    EXPECT_TRUE(QFileInfo(ImagePath(QStringLiteral("link.jpeg"))).isSymLink());
}

}  // namespace
