/*
 * Exercises the common measurement base through FakeDataMeasurement: numbering and filters,
 * deletion with and without undelete, deferred events, colors, and saving and loading. Most tests
 * add data sets by group and number, act on them, and compare the lines of a DataSetEventLog with
 * the state the measurement reports. A deletion either sets the data set aside under its id or
 * destroys it, and between BeginDeferredEvents and FlushDeferredEvents the events wait in a queue
 * where later calls can still change them.
 */
#include "data/measurements/base/MeasurementTestSupport.h"
#include "data/repository/StorageMakingRepository.h"
#include "data/storage/StagingFolder.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <memory>

using namespace TestSupport;

namespace {

// The order of the members matters: the log is bound to the measurement, so it's declared after it
// and destroyed before it. The repository and the staging folder come first and so outlive both.
class MeasurementTest : public ::testing::Test {
protected:
    StagingFolder m_staging;
    StorageMakingRepository m_repository;
    FakeDataMeasurement m_measurement;
    DataSetEventLog m_log{m_measurement};

    static QString Name(const QUuid& id) { return DataSetEventLog::Name(id); }
};

TEST_F(MeasurementTest, TheCurrentDataSetIsTheHighestNumberOfItsGroupOutsideTheMonitor)
{
    EXPECT_TRUE(m_measurement.GetCurrentDataSetID().isNull());
    // Number 5 is higher than any run added below, so the monitor would win if it weren't passed
    // over by its id.
    m_measurement.Add(1, 5, MonitorDataSetID);
    EXPECT_TRUE(m_measurement.GetDataSetIDForDataGroup(1).isNull()) << "the monitor data set is never current";
    m_measurement.Add(1, 1);
    const QUuid third = m_measurement.Add(1, 3);
    m_measurement.Add(1, 2);
    // Number 9 belongs to group 12 and doesn't compete in group 1, where 3 wins although 2 was
    // added after it.
    m_measurement.Add(12, 9);
    EXPECT_EQ(m_measurement.GetDataSetIDForDataGroup(1), third);
    EXPECT_EQ(m_measurement.GetCurrentDataSetID(), third);
    EXPECT_EQ(m_measurement.GetIndependentVariableTypes(), 1);
    EXPECT_EQ(m_measurement.GetDataRead(third), m_measurement.GetDataReadForDataGroup(1));
    EXPECT_EQ(m_measurement.FindDataSetByGroup(1, 3), m_measurement.GetDataSet(third));
    EXPECT_EQ(m_measurement.FindDataSetByGroup(1, 7), nullptr);
    EXPECT_EQ(m_measurement.GetDataSet(QUuid()), nullptr);
}

TEST_F(MeasurementTest, FiltersSelectTheMonitorAndTheMonitorRun)
{
    // The monitor is recognized by its id. The data set with number -4 in group 1 is the monitor
    // run, which filter 0x1 still includes.
    const QUuid monitor = m_measurement.Add(1, 0, MonitorDataSetID);
    const QUuid monitorRun = m_measurement.Add(1, -4);
    const QUuid run = m_measurement.Add(1, 2);
    const QUuid created = m_measurement.Add(12, 1);
    const QUuid crossRun = m_measurement.Add(14, 0);

    struct Case {
        int filter;
        int count;
        QList<QUuid> ids;
    };
    // The expected ids run by group and then by number: -4, 0 and 2 in group 1, then groups 12 and
    // 14. Filter 13 is 0x1, 0x4 and 0x8 together. Bit 0x1 selects everything but the monitor and
    // bit 0x8 the monitor alone, so 0x9 already gives all five.
    const Case cases[] = {
        {13, 5, {monitorRun, monitor, run, created, crossRun}},
        {0x1, 4, {monitorRun, run, created, crossRun}},
        {0x8, 1, {monitor}},
        {0x9, 5, {monitorRun, monitor, run, created, crossRun}},
        // 0x1000 leaves the monitor run out of the listings, not of the count.
        {0x1001, 4, {run, created, crossRun}},
    };
    for (const Case& c : cases) {
        QList<QUuid> ids;
        m_measurement.GetDataSetIDsOfGroupType(ids, c.filter);
        EXPECT_EQ(ids, c.ids) << "filter " << c.filter;
        EXPECT_EQ(m_measurement.GetDataSetCount(c.filter), c.count) << "filter " << c.filter;
        QList<ZData::IDataInfo*> sets;
        m_measurement.GetDataSetsOfGroupType(sets, c.filter);
        EXPECT_EQ(sets.size(), c.ids.size()) << "filter " << c.filter;
    }

    // The list comes in holding 2, so run 2 isn't added again and only -4 is appended. The numbers
    // from groups 12 and 14 stay out, and so does the monitor's 0, which filter 0x1 excludes.
    QVector<int> numbers{2};
    m_measurement.GetDataSetsForGroups(numbers, 0x1);
    EXPECT_EQ(numbers, (QVector<int>{2, -4})) << "run numbers not yet listed, in key order";
}

TEST_F(MeasurementTest, OfTwoDataSetsOfOneGroupTheLaterKeyIsListed)
{
    const QUuid low("{00000000-0000-0000-0000-000000000001}");
    const QUuid high("{f0000000-0000-0000-0000-000000000001}");
    // The higher key is added first, so the result below can't come from the order of adding. The
    // map is filled in key order, and for number 4 the later entry overwrites the earlier one.
    m_measurement.Add(1, 4, high);
    m_measurement.Add(1, 4, low);
    QMap<int, QUuid> numbers;
    m_measurement.BuildGroupNumberMap(numbers, 1, 0x1);
    EXPECT_EQ(numbers.value(4), high);
    QList<QUuid> ids;
    m_measurement.GetDataSetIDsOfGroupType(ids, 13);
    EXPECT_EQ(ids, QList<QUuid>{high});
    // Listings go through the number map and show one data set per number, while the count looks
    // at the data sets themselves and finds both.
    EXPECT_EQ(m_measurement.GetDataSetCount(13), 2);
}

// The two data sets have reserved places, number 10000000 in group 14 and 10000001 in group 15.
// The second call finds them there, so the count stays at 2 and the log holds a single addition.
TEST_F(MeasurementTest, SpecialDataSetsAreMadeOnceAndOnlyTheAcrossRunsOneIsAnnounced)
{
    m_repository.crossRunName = QStringLiteral("Mean");
    m_measurement.EnsureSpecialDataSets();
    m_measurement.EnsureSpecialDataSets();
    ASSERT_EQ(m_measurement.GetDataSetCount(13), 2);
    ZData::IDataInfo* mean = m_measurement.FindDataSetByGroup(14, 10000000);
    ZData::IDataInfo* deviation = m_measurement.FindDataSetByGroup(15, 10000001);
    ASSERT_NE(mean, nullptr);
    ASSERT_NE(deviation, nullptr);
    EXPECT_EQ(mean->GetName(), QStringLiteral("Mean"));
    EXPECT_EQ(deviation->GetName(), QStringLiteral("!CrossRunStandardDeviation!"));
    EXPECT_EQ(m_log.lines, QStringList{QStringLiteral("Added ") + Name(mean->GetDataSetID())});

    // The column passes the groups on to the repository under its own id and creates nothing, as
    // the unchanged count shows.
    m_measurement.SetCrossRunGroups(QVector<int>{1, 3});
    ASSERT_EQ(m_repository.crossRunUpdates.size(), 1);
    EXPECT_EQ(m_repository.crossRunUpdates[0].first, m_measurement.GetEUID());
    EXPECT_EQ(m_repository.crossRunUpdates[0].second, (QVector<int>{1, 3}));
    EXPECT_EQ(m_measurement.GetDataSetCount(13), 2);
}

TEST_F(MeasurementTest, CreateDataSetPutsTheNumberInPlaceOfItsMark)
{
    struct Case {
        QString name;
        int number;
        QString expected;
    };
    // Each mark is replaced, not just the first, and a negative number keeps its sign. A name
    // without a mark stays as it is.
    const Case cases[] = {
        {QStringLiteral("Prediction %1"), 3, QStringLiteral("Prediction 3")},
        {QStringLiteral("Plain"), 3, QStringLiteral("Plain")},
        {QStringLiteral("%1 of %1"), -2, QStringLiteral("-2 of -2")},
    };
    for (const Case& c : cases) {
        QUuid id;
        m_measurement.CreateDataSet(id, c.name, c.number, 1);
        ASSERT_FALSE(id.isNull()) << "a null id is replaced";
        ZData::IDataInfo* dataSet = m_measurement.GetDataSet(id);
        ASSERT_NE(dataSet, nullptr);
        EXPECT_EQ(dataSet->GetName(), c.expected);
        EXPECT_EQ(dataSet->GetDataGroupType(), 12);
        EXPECT_EQ(dataSet->GetDataGroupNumber(), c.number);
    }
    // An id that isn't null is the caller's choice and is kept, unlike the null ids in the loop
    // above.
    const QUuid given = QUuid::createUuid();
    QUuid id = given;
    m_measurement.CreateDataSet(id, QStringLiteral("x"), 1, 1);
    EXPECT_EQ(id, given);
}

TEST_F(MeasurementTest, UndeleteGivesBackTheSameDataSet)
{
    const QUuid id = m_measurement.Add(1, 1);
    ZData::IDataInfo* before = m_measurement.GetDataSet(id);
    // Set so that the deletion hits the data set being recorded; the measurement must not go on
    // pointing at one that has left its live data sets.
    m_measurement.SetRecordingDataSet(id, 1);
    ASSERT_EQ(m_measurement.GetRecordingDataSet(), before);

    // With true the object is only moved to the deleted ones. Its address stays the same, so the
    // later lookups can compare against the pointer taken before.
    m_measurement.DeleteDataSet(id, true);
    EXPECT_EQ(m_measurement.GetDataSet(id), nullptr);
    EXPECT_EQ(m_measurement.GetRecordingDataSet(), nullptr) << "deleting the recording data set clears it";
    EXPECT_EQ(m_measurement.GetDeletedDataSet(id), before);
    EXPECT_EQ(m_measurement.FindDeletedDataSetByGroup(1, 1), before);

    m_measurement.UndeleteDataSet(id);
    EXPECT_EQ(m_measurement.GetDataSet(id), before);
    EXPECT_EQ(m_measurement.GetDeletedDataSet(id), nullptr);
    EXPECT_EQ(m_log.lines, (QStringList{"Added " + Name(id), "Deleted " + Name(id) + " kept", "Undeleted " + Name(id)}));
}

TEST_F(MeasurementTest, AnUndeleteInsideABatchWithdrawsTheQueuedDeletion)
{
    const QUuid id = m_measurement.Add(1, 1);
    ZData::IDataInfo* before = m_measurement.GetDataSet(id);
    // Drops the line of the addition, so an empty log at the end means that neither the deletion
    // nor the undelete was announced.
    m_log.lines.clear();
    m_measurement.BeginDeferredEvents();
    m_measurement.DeleteDataSet(id, true);
    m_measurement.UndeleteDataSet(id);
    m_measurement.FlushDeferredEvents();
    EXPECT_TRUE(m_log.lines.isEmpty()) << m_log.lines.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(m_measurement.GetDataSet(id), before);
}

// While a deleted data set waits for undelete, another may be added under its id. The undelete
// then can't put the old one back without displacing the live one, so the old one is destroyed and
// reported as gone. The outcome is the same whether the deletion was still queued or already
// announced.
TEST_F(MeasurementTest, AWithdrawnDeletionLeavesTheSetThatTookTheIdMeanwhile)
{
    for (const bool deferred : {true, false}) {
        SCOPED_TRACE(deferred ? "in a batch" : "at once");
        const QUuid id = m_measurement.Add(1, 1);
        DataSetDestructionCounter oldSet;
        // Watched before the deletion, because afterwards the id no longer leads to the old data
        // set, and later it leads to the newer one.
        oldSet.Watch(*m_measurement.GetDataSetByID(id));
        m_log.lines.clear();
        if (deferred)
            m_measurement.BeginDeferredEvents();
        m_measurement.DeleteDataSet(id, true);
        m_measurement.Add(1, 1, id);
        ZData::IDataInfo* newer = m_measurement.GetDataSet(id);
        m_measurement.UndeleteDataSet(id);
        if (deferred)
            m_measurement.FlushDeferredEvents();
        EXPECT_EQ(m_measurement.GetDataSet(id), newer) << "the live set keeps the id";
        EXPECT_EQ(oldSet.destroyed, 1) << "the old set is freed";
        EXPECT_EQ(m_measurement.GetDeletedDataSet(id), nullptr);
        // Counting compares whole lines, so a line ending in "kept" for the same id doesn't add to
        // this number.
        EXPECT_EQ(m_log.lines.count("Deleted " + Name(id) + " gone"), 1) << m_log.lines.join(',').toStdString();
        EXPECT_EQ(m_log.lines.count("Undeleted " + Name(id)), 0);
        // Removes the newer data set, so the second round also starts with an empty measurement.
        m_measurement.DeleteDataSet(id, false);
    }
}

TEST_F(MeasurementTest, PurgingADeletedDataSetDestroysItAndSaysItIsGone)
{
    const QUuid id = m_measurement.Add(1, 1);
    DataSetDestructionCounter counter;
    counter.Watch(*m_measurement.GetDataSetByID(id));
    m_measurement.DeleteDataSet(id, true);
    EXPECT_EQ(counter.destroyed, 0);
    // The same call that deletes a live data set also purges one set aside. Only now does the
    // object go, so the counter moves from 0 to 1.
    m_measurement.DeleteDataSet(id, false);
    EXPECT_EQ(counter.destroyed, 1);
    EXPECT_EQ(m_measurement.GetDeletedDataSet(id), nullptr);
    EXPECT_EQ(m_log.lines.last(), "Deleted " + Name(id) + " gone");
    m_measurement.DeleteDataSet(id, false);
    m_measurement.UndeleteDataSet(id);
    // The three lines are the addition, the deletion that kept the data set and the purge. The
    // last two calls find the id neither live nor deleted and raise nothing.
    EXPECT_EQ(m_log.lines.size(), 3) << "an absent id changes nothing";
}

TEST_F(MeasurementTest, DeferredEventsComeOnceEachInOrder)
{
    m_measurement.BeginDeferredEvents();
    const QUuid first = m_measurement.Add(1, 1);
    const QUuid second = m_measurement.Add(1, 2);
    // Adds a data set the measurement already holds. This must not queue a second addition, so the
    // flush below still gives one "Added" line for it.
    m_measurement.AddDataSetInternal(m_measurement.GetDataSetByID(first));
    m_measurement.DeleteDataSet(second, true);
    EXPECT_TRUE(m_log.lines.isEmpty());
    m_measurement.FlushDeferredEvents();
    // The second data set is already deleted by now, yet its addition is still announced, and
    // before its deletion, so listeners never hear of the end of something they weren't told
    // about.
    EXPECT_EQ(m_log.lines, (QStringList{"Added " + Name(first), "Added " + Name(second),
                                        "Deleted " + Name(second) + " kept"}));
    m_measurement.DeleteDataSet(first, false);
    EXPECT_EQ(m_log.lines.last(), "Deleted " + Name(first) + " gone") << "raised at once after the flush";
}

// Both deletions concern one id and end up as one queued record. The later call must turn it from
// kept to gone; a record left at "kept" would announce an undelete that is no longer possible.
TEST_F(MeasurementTest, APurgeQueuedAfterAKeptDeletionStillDestroysTheDataSet)
{
    const QUuid id = m_measurement.Add(1, 1);
    DataSetDestructionCounter counter;
    counter.Watch(*m_measurement.GetDataSetByID(id));
    m_log.lines.clear();
    m_measurement.BeginDeferredEvents();
    m_measurement.DeleteDataSet(id, true);
    m_measurement.DeleteDataSet(id, false);
    m_measurement.FlushDeferredEvents();
    EXPECT_EQ(m_log.lines, QStringList{"Deleted " + Name(id) + " gone"}) << "one record, and it tells the truth";
    EXPECT_EQ(counter.destroyed, 1);
}

TEST_F(MeasurementTest, ADataSetReplacedUnderItsIdIsDeletedForGood)
{
    const QUuid id = m_measurement.Add(1, 1);
    DataSetDestructionCounter counter;
    counter.Watch(*m_measurement.GetDataSetByID(id));
    // An id names one live data set at a time. Adding under an id in use first removes the old
    // data set without keeping it, so its "gone" line stands between the two additions.
    m_measurement.Add(1, 2, id);
    EXPECT_EQ(counter.destroyed, 1);
    EXPECT_EQ(m_measurement.GetDataSetCount(13), 1);
    EXPECT_EQ(m_measurement.GetDataSet(id)->GetDataGroupNumber(), 2);
    EXPECT_EQ(m_log.lines, (QStringList{"Added " + Name(id), "Deleted " + Name(id) + " gone", "Added " + Name(id)}));
}

TEST_F(MeasurementTest, DeleteAllReachesDataSetsSharingAGroupAndTheDeletedOnes)
{
    m_measurement.Add(1, 4);
    // Shares group 1 and number 4 with the one before. A listing by number shows only one of such
    // a pair, so deleting by that listing would leave the other behind.
    m_measurement.Add(1, 4);
    const QUuid kept = m_measurement.Add(1, 5);
    m_measurement.DeleteDataSet(kept, true);
    m_log.lines.clear();
    m_measurement.DeleteAllDataSets();
    EXPECT_EQ(m_measurement.GetDataSetCount(13), 0);
    EXPECT_EQ(m_measurement.GetDeletedDataSet(kept), nullptr);
    // Two live data sets and the one set aside make three lines. The earlier "kept" line isn't
    // among them, since the log was cleared after it.
    EXPECT_EQ(m_log.lines.size(), 3);
    EXPECT_EQ(m_log.lines.filter(QStringLiteral(" gone")).size(), 3);
}

TEST(MeasurementLifetime, DataSetsHeldOnlyByQueuedDeletionsAreFreed)
{
    StagingFolder staging;
    StorageMakingRepository repository;
    // Declared outside the inner block because it's notified while the measurement is being
    // destroyed.
    DataSetDestructionCounter counter;
    int heard = 0;
    {
        FakeDataMeasurement measurement;
        DataSetEventLog log(measurement);
        const QUuid id = measurement.Add(1, 1);
        counter.Watch(*measurement.GetDataSetByID(id));
        // The batch is never flushed, so when the block ends the queue is all that still holds the
        // data set, and the measurement's destructor has to free it from there.
        measurement.BeginDeferredEvents();
        measurement.DeleteDataSet(id, false);
        // Copied here because the log ends with the block. At this point the deletion is still
        // waiting in the queue.
        heard = log.lines.size();
    }
    EXPECT_EQ(heard, 1) << "only the addition was heard";
    EXPECT_EQ(counter.destroyed, 1);
}

// Records the deletion of the whole source, separately from the lines DataSetEventLog writes for
// its data sets.
struct SourceDeletionLog : ZEventHandlerHost {
    void OnDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs& args)
    {
        lines.append(args.keptForUndelete ? QStringLiteral("source kept") : QStringLiteral("source gone"));
    }
    QStringList lines;
};

// The owner announces the deletion while the column is whole; the
// destructor, which could only hand out a column half gone, raises nothing.
TEST(MeasurementLifetime, TheAnnouncedDeletionDeletesEveryDataSetAtOnceThenTheSource)
{
    StagingFolder staging;
    StorageMakingRepository repository;
    auto measurement = std::make_unique<FakeDataMeasurement>();
    DataSetEventLog log(*measurement);
    SourceDeletionLog sourceLog;
    measurement->DataSourceDeleted.AddHandler(
        ZTwoArgDelegate<SourceDeletionLog, SourceDeletionLog, ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs&>(
            &sourceLog, &SourceDeletionLog::OnDeleted));
    const QUuid run = measurement->Add(1, 1);
    const QUuid created = measurement->Add(12, 1);
    // Left open on purpose: the announcement has to end the deferral itself, or the deletions
    // would wait for a flush that never comes.
    measurement->BeginDeferredEvents();
    log.lines.clear();
    measurement->AnnounceDeletion();
    // A second announcement must be harmless; the lists below hold each deletion just once.
    measurement->AnnounceDeletion();
    EXPECT_TRUE(measurement->IsBeingDeleted());
    QStringList expected{"Deleted " + DataSetEventLog::Name(run) + " gone",
                         "Deleted " + DataSetEventLog::Name(created) + " gone"};
    // The ids are random, so both lists are sorted, and the test leaves the order of the two
    // deletions open.
    expected.sort();
    log.lines.sort();
    EXPECT_EQ(log.lines, expected) << "deferral is switched off first";
    EXPECT_EQ(sourceLog.lines, QStringList{QStringLiteral("source gone")}) << "once";
    measurement.reset();
    EXPECT_EQ(log.lines.size(), expected.size());
    EXPECT_EQ(sourceLog.lines.size(), 1);
}

// Each pair of group and number has its own count, and kinds 9 and 8 count apart: after 1 and 2
// for (1, 2, 9), kind 8 starts at 1 again. Kind 7 isn't counted at all and gives 1 every time.
TEST_F(MeasurementTest, SnapshotNumbersCountPerSourceGroupAndKind)
{
    EXPECT_EQ(m_measurement.NextSnapshotNumber(1, 2, 9), 1);
    EXPECT_EQ(m_measurement.NextSnapshotNumber(1, 2, 9), 2);
    EXPECT_EQ(m_measurement.NextSnapshotNumber(1, 3, 9), 1);
    EXPECT_EQ(m_measurement.NextSnapshotNumber(1, 2, 8), 1) << "the FFT numbers are their own";
    EXPECT_EQ(m_measurement.NextSnapshotNumber(1, 2, 7), 1);
    EXPECT_EQ(m_measurement.NextSnapshotNumber(1, 2, 7), 1);
}

TEST_F(MeasurementTest, ColoursFollowThePreferredColourAndTellTheRepository)
{
    const QUuid id = m_measurement.Add(1, 1);
    // Applies to the data sets already there and also becomes the color for new ones.
    m_measurement.ApplyPreferredColor(0xFF00AA00);
    EXPECT_TRUE(m_measurement.GetUsePreferredColor());
    EXPECT_EQ(m_measurement.GetDataSet(id)->GetSymbolColor(), 0xFF00AA00u);
    EXPECT_EQ(m_measurement.GetNewDataSetColor(), 0xFF00AA00u);

    struct ColorLog : ZEventHandlerHost {
        void OnChanged(ZData::IRepository&, ZData::ZDataSourceColorChangedEventArgs& args)
        {
            changes.append(qMakePair(args.dataSetId, args.color));
            source = args.source;
        }
        QList<QPair<QUuid, ColorValue>> changes;
        ZData::IDataSource* source = nullptr;
    } colorLog;
    // Hooked up only now, so the color set by ApplyPreferredColor above can't appear among the
    // changes.
    m_repository.DataSourceColorChanged.AddHandler(
        ZTwoArgDelegate<ColorLog, ColorLog, ZData::IRepository&, ZData::ZDataSourceColorChangedEventArgs&>(
            &colorLog, &ColorLog::OnChanged));
    m_measurement.SetDataSetColor(id, 0xFF0000FF);
    // The same color again is no change, and the random id below belongs to no data set, so only
    // the first of the three calls is reported.
    m_measurement.SetDataSetColor(id, 0xFF0000FF);
    m_measurement.SetDataSetColor(QUuid::createUuid(), 0xFF0000FF);
    ASSERT_EQ(colorLog.changes.size(), 1) << "only a change of a data set the column has";
    EXPECT_EQ(colorLog.changes[0].first, id);
    EXPECT_EQ(colorLog.source, static_cast<ZData::IDataSource*>(&m_measurement));

    QMap<QUuid, ZDataSymbol> symbols;
    ZDataSymbol symbol;
    symbol.SetColor(0xFF123456);
    symbols.insert(id, symbol);
    // Giving data sets symbols of their own ends the use of the preferred color, so new data sets
    // get kNoColor again.
    m_measurement.SetDataSetSymbols(symbols);
    EXPECT_FALSE(m_measurement.GetUsePreferredColor());
    EXPECT_EQ(m_measurement.GetDataSet(id)->GetSymbolColor(), 0xFF123456u);
    EXPECT_EQ(m_measurement.GetNewDataSetColor(), kNoColor);
}

TEST_F(MeasurementTest, TheContainerTellsTheRepositoryOfFullStoragesAndEndLimits)
{
    m_measurement.StartRepositoryTimer();
    EXPECT_EQ(m_repository.errorTimerStarts, 1);
    m_measurement.NotifyEndLimitReached();
    EXPECT_TRUE(m_measurement.IsEndLimitReached());
    EXPECT_EQ(m_repository.endLimitChecks, 1);
    // Stopping also clears the end limit, so the next recording doesn't begin with it already
    // reached.
    m_measurement.StopRecording();
    EXPECT_FALSE(m_measurement.IsEndLimitReached());
    EXPECT_EQ(m_measurement.GetRecordingState(), 0);
}

TEST_F(MeasurementTest, SavedAndLoadedTheDataSetsAndSnapshotNumbersComeBack)
{
    const QUuid saved = m_measurement.Add(12, 2, QUuid::createUuid(), QStringLiteral("Set 2"));
    // The monitor and the data set of group 1536 below are there to be left out of the file; only
    // the one in group 12 is written.
    m_measurement.Add(1, 0, MonitorDataSetID);
    m_measurement.Add(1536, 1);
    m_measurement.SetNeverPreviews(true);
    m_measurement.NextSnapshotNumber(1, -4, 9);
    m_measurement.NextSnapshotNumber(1, -4, 9);
    m_measurement.NextSnapshotNumber(2, 7, 8);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Measurement"));
    document.appendChild(element);
    m_measurement.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("DataGroup")), QStringLiteral("1"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataMeasNeverPreviews")), QStringLiteral("TRUE"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataMeasExpectsFramedData")), QStringLiteral("FALSE"));
    EXPECT_EQ(element.elementsByTagName(QStringLiteral("DataSet")).size(), 1) << "neither monitor nor group 1536";
    const QDomElement scope = element.firstChildElement(QStringLiteral("NextScopeSnapshotMap"))
                                  .firstChildElement(QStringLiteral("NextSnapshotElement"));
    // The negative number is written as an unsigned 32-bit value: 4294967296 - 4 = 4294967292.
    // Reading has to turn it back into -4, or the count would be filed under another key.
    EXPECT_EQ(scope.attribute(QStringLiteral("KeyDataGroupNumber")), QStringLiteral("4294967292"));
    // The file holds the last number given out, here 2, so the loaded measurement continues with
    // 3.
    EXPECT_EQ(scope.attribute(QStringLiteral("DataGroupNumber")), QStringLiteral("2"));

    FakeDataMeasurement loaded(m_measurement.GetEUID());
    DataSetEventLog loadedLog(loaded);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetDefaultDataGroupType(), 1);
    EXPECT_TRUE(loaded.IsNeverPreviews());
    ASSERT_NE(loaded.GetDataSet(saved), nullptr);
    EXPECT_EQ(loaded.GetDataSet(saved)->GetName(), QStringLiteral("Set 2"));
    EXPECT_EQ(loaded.GetDataSetCount(13), 1);
    EXPECT_EQ(loadedLog.lines, QStringList{"Added " + Name(saved)});
    EXPECT_EQ(loaded.NextSnapshotNumber(1, -4, 9), 3) << "-4 survives the unsigned form";
    EXPECT_EQ(loaded.NextSnapshotNumber(2, 7, 8), 2);

    element.removeAttribute(QStringLiteral("DataGroup"));
    // Loads into a measurement that is already filled, without the group attribute. The group must
    // fall back to 0 instead of keeping the 1 from the first load.
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetDefaultDataGroupType(), 0) << "a missing data group reads as 0";
    EXPECT_EQ(loaded.GetDataSetCount(13), 1) << "the data sets are replaced, not added to";
}

}  // namespace
