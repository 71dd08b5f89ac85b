/*
 * Checks two kinds of measurement column: one that holds a data set per run and remembers a
 * camera, and one that holds snapshot sets and follows the channel text of a base source. A test
 * builds a column, creates sets whose id travels through a QUuid reference, and then reads back
 * the set, the saved XML or the events raised. A run has to be registered in the repository before
 * a run data set can be made for it. XML checks save one column and load the element into a new
 * one.
 */
#include "data/measurements/video/ZVideoAnalysisMeasurement.h"

#include "data/datasets/ZDataSet.h"
#include "data/storage/IDataStorage.h"
#include "data/measurements/video/VideoColumnSupport.h"
#include "data/measurements/video/ZSnapshotMeasurement.h"
#include "data/sources/ConstantAnswerColumn.h"
#include "data/sources/ZDataSourceFace.h"
#include "core/events/ZDelegate.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <cmath>
#include <memory>

namespace {

class VideoAnalysisTest : public TestSupport::VideoColumnTest {
protected:
    std::unique_ptr<ZVideoAnalysisMeasurement> Make()
    {
        return std::make_unique<ZVideoAnalysisMeasurement>(QUuid::createUuid(), 42, 1);
    }
};

TEST_F(VideoAnalysisTest, RunDataSetsStoreTimesEvenlyOrExplicitly)
{
    // CreateRunDataSet is given a run number, not an id, so run 1 must be known to the repository
    // first. An unknown number leaves the caller with a null id and no set.
    repository->RegisterRun(QUuid::createUuid(), 1, QString());
    auto column = Make();
    struct Case {
        double interval;
        // The kind of the saved independent storage.
        int storageType;
    };
    // An interval of 0.05 is saved as an interval cache and 0.0 as a data cache with explicit
    // times. NaN counts as an interval as well: it compares unequal to 0.0, while a test such as
    // interval > 0 would be false for it and send it the wrong way.
    for (const Case& c : {Case{0.05, IDataStorage::IntervalCacheType}, Case{0.0, IDataStorage::DataCacheType},
                          Case{std::nan(""), IDataStorage::IntervalCacheType}}) {
        SCOPED_TRACE(c.interval);
        // The cases share one column, and the XML lookup below takes the first storage element it
        // meets. A set left from the previous case could be the one that is found.
        column->DeleteAllDataSets();
        QUuid id;
        column->CreateRunDataSet(id, 1, c.interval);
        ASSERT_FALSE(id.isNull());
        const ZDataSet* dataSet = column->GetDataSetByID(id);
        ASSERT_NE(dataSet, nullptr);
        EXPECT_EQ(dataSet->GetDataGroupType(), 1);
        EXPECT_EQ(dataSet->GetDataGroupNumber(), 1);
        // A set is live exactly when its times are evenly spaced, so the two answers are compared
        // with each other and the table needs no extra flag.
        EXPECT_EQ(column->IsDataSetLive(id), dataSet->HasUniformIndependentInterval());
        EXPECT_NE(column->GetRunReplayAccess(id), nullptr);
        QDomElement element = NewElement(QStringLiteral("DataSource"));
        column->SaveToXml(element);
        // If nothing was saved, at(0) gives a null node and the attribute reads as empty, so the
        // test fails on the comparison and does not crash.
        const QDomElement independent =
            element.elementsByTagName(QStringLiteral("IndependentStorageElement")).at(0).toElement();
        EXPECT_EQ(independent.attribute(QStringLiteral("StorageType")), QString::number(c.storageType));
    }
}

TEST_F(VideoAnalysisTest, AnUnknownRunMakesNoDataSet)
{
    auto column = Make();
    // The id starts out non-null so that the check below proves the call cleared it. A null start
    // would also pass if the call had left it alone.
    QUuid id = QUuid::createUuid();
    column->CreateRunDataSet(id, 9, 0.1);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(column->GetDataSetCount(13), 0);
    EXPECT_EQ(column->GetRunReplayAccess(QUuid::createUuid()), nullptr);
}

TEST_F(VideoAnalysisTest, TheObjectNameIsTheChannelTextAndJoinsTheNames)
{
    auto column = Make();
    column->SetLongName(QStringLiteral("Position"));
    int notices = 0;
    struct Listener : ZEventHandlerHost {
        // A local class cannot use the local variables of the function around it, so the counter
        // is reached through a pointer. It must be set before the first event, because OnChanged
        // dereferences it unchecked.
        int* count = nullptr;
        void OnChanged(ZData::IDataSource&) { ++*count; }
    } listener;
    listener.count = &notices;
    column->ChannelNameChanged.AddHandler(
        ZOneArgDelegate<Listener, Listener, ZData::IDataSource&>(&listener, &Listener::OnChanged));
    column->SetObjectName(QStringLiteral("Ball"));
    // Setting the same name again must stay silent, which keeps the count at 1.
    column->SetObjectName(QStringLiteral("Ball"));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(column->GetChannelIDName(), QStringLiteral("Ball"));
    EXPECT_TRUE(column->GetShowChannelIDName());
    EXPECT_EQ(column->GetDisplayLongName(), FormatTwoPartText(QStringLiteral("Position"), QStringLiteral("Ball")));
    // The second argument picks the form: 1 gives the long name joined with the object name, 0 the
    // bare long name.
    EXPECT_EQ(column->GetName(2, 1), column->GetDisplayLongName());
    EXPECT_EQ(column->GetName(2, 0), QStringLiteral("Position"));
}

TEST_F(VideoAnalysisTest, XmlFindsTheCameraAgainAmongTheHardwaresCameras)
{
    auto column = Make();
    column->SetObjectName(QStringLiteral("Cart"));
    column->SetVideoSensor(&camera);
    QDomElement element = NewElement(QStringLiteral("DataSource"));
    column->SaveToXml(element);
    // The camera is saved as its id text, so loading has to look the object up again.
    EXPECT_EQ(element.attribute(QStringLiteral("VideoAnalysisSensorEUID")), camera.uuid.toString());
    EXPECT_EQ(element.attribute(QStringLiteral("UserBuffStorageType")), QStringLiteral("1"));
    EXPECT_EQ(element.attribute(QStringLiteral("MeasurementIndVarType")), QStringLiteral("1"));
    {
        // No hardware manager, or one without this camera: no camera.
        ZVideoAnalysisMeasurement loaded;
        ASSERT_TRUE(loaded.LoadFromXml(element));
        EXPECT_EQ(loaded.GetVideoSensor(), nullptr);
        EXPECT_EQ(loaded.GetObjectName(), QStringLiteral("Cart"));
        EXPECT_EQ(loaded.GetIndependentVariableType(), 1);
        EXPECT_EQ(loaded.GetValueStorageKind(), 1);
    }
    TestSupport::FakeVideoSensor other;
    // The loader is never handed this object. It finds the cameras because the hardware exists at
    // that moment, so this must be built before LoadFromXml and after the block that expects no
    // camera.
    TestSupport::FakeVideoDrosk hardware;
    // The wanted camera comes second, so a loader that simply took the first one would fail.
    hardware.sensors = {&other, &camera};
    ZVideoAnalysisMeasurement loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetVideoSensor(), &camera);
}

TEST_F(VideoAnalysisTest, FixedAnswers)
{
    auto column = Make();
    EXPECT_EQ(column->GetDataSourceType(), 1009);
    EXPECT_EQ(column->GetIndependentVariableTypes(), 1);
    EXPECT_TRUE(column->TracksRuns());
    EXPECT_FALSE(column->IsUserEditable());
    EXPECT_EQ(column->GetGenericType(), 42);
    int context = 0;
    column->SetCallerContext(&context);
    EXPECT_EQ(column->GetCallerContext(), &context);
}

class SnapshotMeasurementTest : public TestSupport::VideoColumnTest {};

TEST_F(SnapshotMeasurementTest, TheSnapshotTypeGivesTheDataGroupAlsoAfterLoading)
{
    struct Case {
        int snapshotType;
        int dataGroup;
    };
    // Snapshot type 1 gives data group 11, type 2 gives 8 and type 3 gives 4095. The set created
    // below must carry the same group as the column reports.
    for (const Case& c : {Case{1, 11}, Case{2, 8}, Case{3, 4095}}) {
        SCOPED_TRACE(c.snapshotType);
        ZSnapshotMeasurement column(QUuid::createUuid(), 7, QUuid(), c.snapshotType);
        EXPECT_EQ(column.GetIndependentVariableTypes(), c.dataGroup);
        QUuid id;
        column.CreateSnapshotDataSet(QStringLiteral("Shot"), id, 4);
        ASSERT_FALSE(id.isNull());
        const ZDataSet* dataSet = column.GetDataSetByID(id);
        ASSERT_NE(dataSet, nullptr);
        EXPECT_EQ(dataSet->GetDataGroupType(), c.dataGroup);
        EXPECT_EQ(dataSet->GetDataGroupNumber(), 4);
        EXPECT_EQ(dataSet->GetName(), QStringLiteral("Shot"));
        EXPECT_NE(column.GetDataEdit(id), nullptr);
        QDomElement element = NewElement(QStringLiteral("DataSource"));
        column.SaveToXml(element);
        ZSnapshotMeasurement loaded;
        // A column not yet loaded already answers 4095, the same as type 3. For that case the
        // check of GetSnapshotType is the one that proves the type was read.
        EXPECT_EQ(loaded.GetIndependentVariableTypes(), 4095);
        ASSERT_TRUE(loaded.LoadFromXml(element));
        EXPECT_EQ(loaded.GetSnapshotType(), c.snapshotType);
        EXPECT_EQ(loaded.GetIndependentVariableTypes(), c.dataGroup);
        // Without the attribute the type falls back to 1, and so the group to 11, even when the
        // column was saved with type 2 or 3.
        element.removeAttribute(QStringLiteral("MeasurementSnapshotType"));
        ZSnapshotMeasurement untyped;
        ASSERT_TRUE(untyped.LoadFromXml(element));
        EXPECT_EQ(untyped.GetSnapshotType(), 1);
        EXPECT_EQ(untyped.GetIndependentVariableTypes(), 11);
    }
}

TEST_F(SnapshotMeasurementTest, AGivenIdIsKeptAndANullOneReplaced)
{
    ZSnapshotMeasurement column(QUuid::createUuid(), 7, QUuid(), 2);
    const QUuid given = QUuid::createUuid();
    // The id is passed by reference and may be overwritten, so the comparison needs the separate
    // copy in given.
    QUuid id = given;
    column.CreateSnapshotDataSet(QStringLiteral("A"), id, 1);
    EXPECT_EQ(id, given);
    QUuid fresh;
    column.CreateSnapshotDataSet(QStringLiteral("B"), fresh, 2);
    EXPECT_FALSE(fresh.isNull());
    EXPECT_NE(fresh, given);
    EXPECT_EQ(column.GetDataSetCount(13), 2);
    // Passing true keeps the set for undo, which is why the undelete below can bring the count
    // from 1 back to 2.
    column.DeleteSnapshotDataSet(given, true);
    EXPECT_EQ(column.GetDataSetCount(13), 1);
    column.UndeleteSnapshotDataSet(given);
    EXPECT_EQ(column.GetDataSetCount(13), 2);
}

TEST_F(SnapshotMeasurementTest, TheNaturalSourceGoesWithAnotherType)
{
    ZSnapshotMeasurement column(QUuid::createUuid(), 7, QUuid(), 1);
    const QUuid source = QUuid::createUuid();
    column.SetIndependentVariableSource(source);
    QUuid euid;
    // While a source is set the answer is 5 and euid receives the source's id.
    EXPECT_EQ(column.GetIndependentVariable(euid), 5);
    EXPECT_EQ(euid, source);
    column.SetIndependentVariableType(1);
    // euid still holds the source here, so finding it null shows that the call overwrote it. The
    // answer for a null set id is 1, although GetIndependentVariableType reads 2 afterwards; the
    // two calls are not interchangeable.
    EXPECT_EQ(column.GetDataSetIndependentVariable(QUuid(), euid), 1);
    EXPECT_TRUE(euid.isNull());
    EXPECT_EQ(column.GetIndependentVariableType(), 2);
}

// A sensor-like base column whose channel texts the test sets.
class ChannelColumn final : public TestSupport::ConstantAnswerColumn<ZDataSourceFace<ZDataSource>> {
public:
    ChannelColumn() : ConstantAnswerColumn(QUuid::createUuid()) {}
    int GetDataSourceType() const override { return 1000; }
    int GetIndependentVariableTypes() const override { return 1; }
    QString GetChannelIDName() const override { return channel; }
    bool GetShowChannelIDName() const override { return show; }
    bool GetChannelIDInSymbol() const override { return inSymbol; }
    // Writing these fields raises no event. A test changes them first and then calls one of the
    // Raise methods, so that a listener reads the new values.
    QString channel = QStringLiteral("CH 1");
    bool show = false;
    bool inSymbol = false;
};

TEST_F(SnapshotMeasurementTest, TheBaseSourcesChannelTextIsFollowed)
{
    auto* base = Add<ChannelColumn>();
    // The column gets just the id of the base, which is why the base is added before the column is
    // built.
    ZSnapshotMeasurement column(QUuid::createUuid(), 7, base->GetEUID(), 2);
    column.SetLongName(QStringLiteral("Pressure"));
    column.SetSymbolName(QStringLiteral("P"));
    // The base has a channel text already, but show is false, so the long name stays bare.
    EXPECT_EQ(column.GetDisplayLongName(), QStringLiteral("Pressure"));
    QStringList heard;
    struct Listener : ZEventHandlerHost {
        QStringList* heard = nullptr;
        void OnChannel(ZData::IDataSource&) { *heard << QStringLiteral("channel"); }
        void OnName(ZData::IDataSource&, ZData::ZNameChangedEventArgs& args)
        {
            *heard << args.oldName + QStringLiteral(">") + args.newName;
        }
    } listener;
    listener.heard = &heard;
    column.ChannelNameChanged.AddHandler(
        ZOneArgDelegate<Listener, Listener, ZData::IDataSource&>(&listener, &Listener::OnChannel));
    column.NameChanged.AddHandler(ZTwoArgDelegate<Listener, Listener, ZData::IDataSource&, ZData::ZNameChangedEventArgs&>(
        &listener, &Listener::OnName));
    // A channel text change alone leaves the copy untouched.
    base->channel = QStringLiteral("CH 2");
    base->RaiseChannelNameChanged();
    EXPECT_TRUE(heard.isEmpty());
    // Turning show on changes the displayed name, and this time the column passes the event on,
    // exactly once.
    base->show = true;
    base->RaiseChannelNameChanged();
    EXPECT_EQ(heard, QStringList{QStringLiteral("channel")});
    EXPECT_EQ(column.GetDisplayLongName(), FormatNameWithChannel(QStringLiteral("Pressure"), QStringLiteral("CH 2"), false, false));
    base->inSymbol = true;
    // The texts x and y never reach the column's listeners. The base's rename makes the column
    // read the channel flags again, and with inSymbol now true it reports a change of its own
    // symbol, starting from P.
    ZData::ZNameChangedEventArgs renamed(QStringLiteral("x"), QStringLiteral("y"), 3);
    base->RaiseNameChanged(renamed);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard.at(1), QStringLiteral("P>") + FormatNameWithChannel(QStringLiteral("P"), QStringLiteral("CH 2"), true, false));
}

}  // namespace
