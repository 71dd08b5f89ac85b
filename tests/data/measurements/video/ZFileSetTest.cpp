/*
 * Checks which file names a video file set accepts, how names are made, when the file on disk is
 * removed, and what a set writes to and reads from XML. Several tests go through a column loaded
 * from a hand-built workbook element and then look at the disk; the others build a ZFileSet
 * directly on a column. Removal depends on both the deletion call and the remove-on-close flag, so
 * the flag has to be set before the column is destroyed.
 */
#include "data/measurements/video/ZFileSet.h"

#include "core/events/ZDelegate.h"

#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/VideoColumnSupport.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/values/FixedIdentifiers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

#include <memory>

namespace {

using TestSupport::LogCapture;

class FileSetTest : public TestSupport::VideoColumnTest {
protected:
    // A file set element naming that file, as a workbook holds it.
    QDomElement FileSetElement(const QUuid& id, const QString& fileName)
    {
        QDomElement element = NewElement(QStringLiteral("FileSet"));
        element.setAttribute(QStringLiteral("FileSetID"), id.toString());
        element.setAttribute(QStringLiteral("FileSetDataGroupNumber"), QStringLiteral("1"));
        element.setAttribute(QStringLiteral("FileName"), fileName);
        return element;
    }
    // A video column read from a workbook element holding those sets.
    std::unique_ptr<ZVideoDataSource> LoadColumn(const QList<QDomElement>& sets)
    {
        QDomElement element = NewElement(QStringLiteral("DataSource"));
        for (const QDomElement& set : sets)
            element.appendChild(set);
        auto column = std::make_unique<ZVideoDataSource>(QUuid::createUuid());
        // EXPECT, since the function returns a value; a failed load still hands the column back.
        EXPECT_TRUE(column->LoadFromXml(element));
        return column;
    }
};

TEST_F(FileSetTest, HostileNamesFromAWorkbookAreRefusedAndNothingOutsideIsDeleted)
{
    const QString outside = TestSupport::TempHome::Current() + QStringLiteral("/outside.txt");
    ASSERT_TRUE(TestSupport::StagingFolder::Write(outside, QByteArrayLiteral("keep me")));
    // The link sits in the videos folder under an ordinary name but leads to the sentinel, so
    // checking the text of the name is not enough.
    ASSERT_TRUE(QFile::link(SentinelPath(), VideoPath(QStringLiteral("link.mp4"))));
    const QString hostileNames[] = {
        QStringLiteral("../sentinel.txt"),
        QStringLiteral("videos/../sentinel.txt"),
        QStringLiteral("videos\\..\\sentinel.txt"),
        QStringLiteral("..\\sentinel.txt"),
        SentinelPath(),
        outside,
        QStringLiteral("\\sentinel.txt"),
        QStringLiteral("C:\\sentinel.txt"),
        QStringLiteral("images/sentinel.txt"),
        QStringLiteral("videos/link.mp4"),
    };
    for (const QString& name : hostileNames) {
        SCOPED_TRACE(name.toStdString());
        const QUuid id = QUuid::createUuid();
        LogCapture log;
        {
            auto column = LoadColumn({FileSetElement(id, name)});
            // A preset text shows that GetFileName really cleared the name; the call still returns
            // true because the set itself exists.
            QString fileName = QStringLiteral("unset");
            ASSERT_TRUE(column->GetFileName(id, fileName));
            EXPECT_TRUE(fileName.isEmpty());
            EXPECT_TRUE(log.Contains(QStringLiteral("StagingFileResolver::Resolve: refused")));
            // The user's deletion for good, then the column's own end.
            column->DeleteDataSet(id, false);
            // The first set is gone by now, so the same name is loaded again to try the other way
            // of deleting.
            auto reloaded = LoadColumn({FileSetElement(id, name)});
            reloaded->DeleteAllDataSets();
        }
        // Checked after both columns are destroyed, so a removal on closing would show too.
        EXPECT_TRUE(SentinelIntact());
        EXPECT_EQ(TestSupport::StagingFolder::Bytes(outside), QByteArrayLiteral("keep me"));
        // The link itself must stay, not just the file it leads to.
        EXPECT_TRUE(QFileInfo(VideoPath(QStringLiteral("link.mp4"))).isSymLink());
    }
}

TEST_F(FileSetTest, SetFileNameOutsideTheVideosFolderIsRefused)
{
    ZVideoDataSource column(QUuid::createUuid());
    ZFileSet set(QUuid::createUuid(), 1, 1, false, &column);
    const QString inside = VideoPath(QStringLiteral("run.mp4"));
    struct Case {
        QString path;
        bool accepted;
    };
    // The accepted path comes first, as every refused one after it must leave that name in place.
    // The relative videos/run.mp4 is refused although it names the same file: SetFileName wants
    // the full path, while GetRelativeFileName gives the short form.
    const Case cases[] = {
        {inside, true},
        {SentinelPath(), false},
        {VideoPath(QStringLiteral("../sentinel.txt")), false},
        {ImagePath(QStringLiteral("run.mp4")), false},
        {QStringLiteral("videos/run.mp4"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        LogCapture log;
        EXPECT_EQ(set.SetFileName(c.path), c.accepted);
        EXPECT_EQ(set.GetFileName(), inside);
        EXPECT_EQ(log.Contains(QStringLiteral("Attempt to set ZFileSet File Name outside of Experiment Staging Area!")),
                  !c.accepted);
    }
    EXPECT_EQ(set.GetRelativeFileName(), QStringLiteral("videos/run.mp4"));
}

TEST_F(FileSetTest, TheFileGoesOnlyWithThePermanentDeletionOrADiscardedStagingArea)
{
    struct Case {
        const char* name;
        bool removeOnClose;
        bool deleteForGood;
        bool fileRemains;
    };
    // The flag is off in the first case, so only DeleteDataSet can remove the file there; in the
    // other two the column is merely destroyed and the flag alone decides.
    const Case cases[] = {
        {"deleted for good", false, true, false},
        {"column closed, workbook kept", false, false, true},
        {"column closed, staging discarded", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRemoveStorageFilesOnClose(c.removeOnClose);
        const QUuid id = QUuid::createUuid();
        const QString file = VideoPath(id.toString(QUuid::WithoutBraces) + QStringLiteral(".mp4"));
        ASSERT_TRUE(Touch(file));
        {
            // The bare file name is enough; it resolves into the videos folder.
            auto column = LoadColumn({FileSetElement(id, QFileInfo(file).fileName())});
            QString fileName;
            ASSERT_TRUE(column->GetFileName(id, fileName));
            EXPECT_EQ(fileName, file);
            if (c.deleteForGood)
                column->DeleteDataSet(id, false);
        }
        // Comes after the inner block, because the third case removes the file only when the
        // column is destroyed.
        EXPECT_EQ(QFile::exists(file), c.fileRemains);
    }
}

TEST_F(FileSetTest, ASecondSetWithTheSameIdIsDroppedWithoutTouchingTheFile)
{
    SetRemoveStorageFilesOnClose(false);
    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(Touch(VideoPath(QStringLiteral("first.mp4"))));
    ASSERT_TRUE(Touch(VideoPath(QStringLiteral("second.mp4"))));
    // Both a name with the videos prefix and a bare one are used; the first set read keeps the
    // identifier, and dropping the second leaves second.mp4 on disk.
    auto column = LoadColumn({FileSetElement(id, QStringLiteral("videos/first.mp4")),
                              FileSetElement(id, QStringLiteral("second.mp4"))});
    EXPECT_EQ(column->GetFileSetCount(), 1);
    QString fileName;
    ASSERT_TRUE(column->GetFileName(id, fileName));
    EXPECT_EQ(fileName, VideoPath(QStringLiteral("first.mp4")));
    EXPECT_TRUE(QFile::exists(VideoPath(QStringLiteral("second.mp4"))));
    EXPECT_TRUE(QFile::exists(VideoPath(QStringLiteral("first.mp4"))));
}

TEST_F(FileSetTest, NamesComeFromTheCameraOrAreTemporary)
{
    ZVideoDataSource column(QUuid::createUuid());
    const QUuid id = QUuid::createUuid();
    {
        ZFileSet set(id, 1, 1, false, &column);
        // No measurement is attached yet, so there is no camera name to build from.
        EXPECT_EQ(set.GetFileName(), VideoPath(QStringLiteral("TempFname")));
        EXPECT_EQ(set.GetRelativeFileName(), QStringLiteral("videos/TempFname"));
    }
    ASSERT_TRUE(column.AttachVideoMeasurement(&measurement));
    // Only the part after the slash enters the file name; the whole name would otherwise point
    // into a subfolder.
    camera.name = QStringLiteral("Cam/Front");
    ZFileSet set(id, 1, 1, false, &column);
    EXPECT_EQ(set.GetFileName(), VideoPath(QStringLiteral("Front_mID_") + measurement.uuid.toString() +
                                           QStringLiteral("_rID_") + id.toString()));
}

TEST_F(FileSetTest, SyncOffsetsAreSavedWhenSetAndDamagedOnesReadAsZero)
{
    ZVideoDataSource column(QUuid::createUuid());
    struct Case {
        double offset;
        bool attributeWritten;
        bool logged;
        double readBack;
    };
    // An offset of 2e12 still gets its attribute, along with a log message, yet it loads as 0. A
    // zero offset writes no attribute, and the missing attribute reads back as zero.
    const Case cases[] = {
        {0.0, false, false, 0.0},
        {0.125, true, false, 0.125},
        {-3.5, true, false, -3.5},
        {2e12, true, true, 0.0},
        {-2e12, true, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ZFileSet set(QUuid::createUuid(), 4, 1, true, &column);
        set.SetSyncOffset(c.offset);
        QDomElement element = NewElement(QStringLiteral("FileSet"));
        LogCapture log;
        set.SaveToXml(element);
        EXPECT_EQ(element.hasAttribute(QStringLiteral("FileSetSyncOffset")), c.attributeWritten);
        EXPECT_EQ(log.Contains(QStringLiteral("Suspicious Sync offset in ZFileSet::Save!!!")), c.logged);
        EXPECT_EQ(element.attribute(QStringLiteral("FileSetReadOnly")), QStringLiteral("TRUE"));
        // Starts with a null identifier, group 0 and not read-only, so the matching values checked
        // below can only come from the element.
        ZFileSet loaded(QUuid(), 0, 1, false, &column);
        ASSERT_TRUE(loaded.LoadFromXml(element));
        EXPECT_EQ(loaded.GetSyncOffset(), c.readBack);
        EXPECT_EQ(loaded.GetDataSetID(), set.GetDataSetID());
        EXPECT_EQ(loaded.GetDataGroupNumber(), 4);
        EXPECT_TRUE(loaded.IsReadOnly());
        EXPECT_EQ(loaded.GetFileName(), set.GetFileName());
        EXPECT_EQ(loaded.GetSymbol()->GetColor(), set.GetSymbol()->GetColor());
    }
}

TEST_F(FileSetTest, ARunSetTakesTheRunsNameAndFollowsItsRenaming)
{
    const QUuid run = QUuid::createUuid();
    // Registered before the set is built, since the set takes its name from the run with its
    // identifier.
    repository->RegisterRun(run, 3, QStringLiteral("First"));
    ZVideoDataSource column(QUuid::createUuid());
    ZFileSet set(run, 3, 1, false, &column);
    EXPECT_EQ(set.GetName(), QStringLiteral("First"));
    QStringList heard;
    struct Listener : ZEventHandlerHost {
        QStringList* names = nullptr;
        void OnRenamed(ZData::IDataInfo&, ZData::ZDataSetNameChangedEventArgs& args) { names->append(args.name); }
    } listener;
    listener.names = &heard;
    // Attached after construction, so the first naming is not heard and the list must hold the
    // renaming alone.
    set.DataSetNameChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, ZData::IDataInfo&, ZData::ZDataSetNameChangedEventArgs&>(
            &listener, &Listener::OnRenamed));
    set.SetName(QStringLiteral("Second"));
    EXPECT_EQ(set.GetName(), QStringLiteral("Second"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("Second")});
}

}  // namespace
