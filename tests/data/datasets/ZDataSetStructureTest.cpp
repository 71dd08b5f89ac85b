/*
 * Checks how a data set manages its list of segments and its links to the objects around it.
 * Segments are added, removed, pruned, converted and copied, and the tests then compare the
 * indices, the values and the recorded notices. Other tests count the handlers on a fake parameter
 * manager and fake stream providers to see when the data set hooks and unhooks itself. The data
 * sets find the fixture's parameter manager without being handed it, so it has to exist before
 * they are made.
 */
#include "core/events/ZDelegate.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/parameters/FakeParameterManager.h"
#include "data/storage/IDataStorage.h"
#include "data/values/DataCodeNames.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/api/FakeStreamProvider.h"

#include <gtest/gtest.h>

namespace {

using namespace TestSupport;

// Answers an empty list both for a data set without values and for a failed read, so a comparison
// with a filled list catches either.
std::vector<double> DependentNumbers(ZDataSet& dataSet)
{
    QVector<ZDataValue> values;
    unsigned count = dataSet.GetSampleCount();
    std::vector<double> numbers;
    if (count == 0 || dataSet.GetDependentValues(0, count, values) != ZDataResultCode::NoError)
        return numbers;
    for (const ZDataValue& value : values)
        numbers.push_back(value.ToDouble());
    return numbers;
}

// Counts the segments, empty ones included.
int SegmentCount(ZDataSet& dataSet)
{
    // The conversion answers the number of segments, including those that already hold numbers. On
    // a data set with interval storages this call also replaces them, so it is not a pure query
    // there.
    return dataSet.ConvertIntervalStorages();
}

// Reaches the segment-list steps that the data set's operations combine.
class SegmentListDataSet : public ZDataSet {
public:
    using ZDataSet::ZDataSet;

    void Prune()
    {
        // The write lock is taken before the step that changes the segment list, since this method
        // calls that step directly.
        ZDataSetWriteLocker locker(GetLock());
        PruneEmptySegments();
    }
};

class DataSetStructure : public ::testing::Test {
protected:
    StagingFolder m_staging;
    // Data sets that a test body holds as locals are destroyed before this member, so they can
    // still remove their handlers from it.
    FakeParameterManager m_parameters;
};

TEST_F(DataSetStructure, LoadingConstructorMakesAnEmptyReadOnlyDataSetThatFollowsNothing)
{
    ZDataSet dataSet(nullptr);
    EXPECT_TRUE(dataSet.GetDataSetID().isNull());
    EXPECT_EQ(dataSet.GetDataGroupType(), 4095);
    EXPECT_EQ(dataSet.GetDataGroupNumber(), 0);
    EXPECT_TRUE(dataSet.IsReadOnly());
    EXPECT_EQ(dataSet.GetIndependentVariableType(), 0);
    EXPECT_EQ(dataSet.FindSegment(0), nullptr);
    // Here there is no segment at all, unlike after DeleteAll, which leaves one empty segment
    // behind.
    EXPECT_EQ(SegmentCount(dataSet), 0);
    EXPECT_EQ(dataSet.GetSampleCount(), 0u);
    EXPECT_EQ(m_parameters.ZRunParameterValueChanged.HandlerCount(), 0);
}

TEST_F(DataSetStructure, FollowsRunParametersWhileItHasADataGroup)
{
    auto run = MakeDataSet(CountingSegments({2}), nullptr, 1);
    auto ungrouped = MakeDataSet(CountingSegments({2}), nullptr, 4095);
    // Two data sets exist but one handler is registered: group type 1 follows the run parameters,
    // 4095 does not.
    EXPECT_EQ(m_parameters.ZRunParameterValueChanged.HandlerCount(), 1);
    run.reset();
    EXPECT_EQ(m_parameters.ZRunParameterValueChanged.HandlerCount(), 0);
}

TEST_F(DataSetStructure, DestructionAnnouncesTheDeletionWhileTheValuesAreStillThere)
{
    struct Listener : ZEventHandlerHost {
        void OnDeleted(ZDataSet& dataSet, ZData::ZDataSetDeletedEventArgs& args)
        {
            id = args.dataSetId;
            set = args.dataSet;
            kept = args.keptForUndelete;
            // Reading the count inside the handler shows that the segments are intact while the
            // event runs; 3 and 2 values give 5.
            countWhenDeleted = dataSet.GetSampleCount();
        }
        QUuid id;
        ZDataSet* set = nullptr;
        // Starts as true, so that the false expected below can only come from the event.
        bool kept = true;
        unsigned countWhenDeleted = 0;
    } listener;
    auto dataSet = MakeDataSet(CountingSegments({3, 2}));
    const QUuid id = dataSet->GetDataSetID();
    // Kept for comparing addresses after the reset; it must not be dereferenced then.
    ZDataSet* raw = dataSet.get();
    dataSet->DataSetDeleted.AddHandler(ZTwoArgDelegate<Listener, Listener, ZDataSet&, ZData::ZDataSetDeletedEventArgs&>(
        &listener, &Listener::OnDeleted));
    dataSet.reset();
    EXPECT_EQ(listener.id, id);
    EXPECT_EQ(listener.set, raw);
    EXPECT_FALSE(listener.kept);
    EXPECT_EQ(listener.countWhenDeleted, 5u);
}

TEST_F(DataSetStructure, ARunNameChangeRenamesWithoutTouchingTheStoredName)
{
    struct Listener : ZEventHandlerHost {
        void OnName(ZData::IDataInfo&, ZData::ZDataSetNameChangedEventArgs& args) { names.append(args.name); }
        // The measurement's restored event also reports renames, so its arguments are recorded
        // here as a rename.
        void OnRenamed(ZData::IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs& args)
        {
            renamedIds.append(args.dataSetId);
            renamedSets.append(args.dataSet);
        }
        QStringList names;
        QList<QUuid> renamedIds;
        QList<ZData::IDataInfo*> renamedSets;
    } listener;
    FakeDataSetContainer owner;
    const QUuid runId = m_parameters.AddRun(3);
    // A second run, so that a name change of a run other than the data set's own can be tried.
    m_parameters.AddRun(4);
    auto dataSet = MakeDataSet(CountingSegments({2}), &owner, 1, 3, 1, runId);
    // Renamed before the handlers are added, so this change does not show up in the recorded
    // names.
    dataSet->Rename(QStringLiteral("Stored"));
    dataSet->DataSetNameChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, ZData::IDataInfo&, ZData::ZDataSetNameChangedEventArgs&>(
            &listener, &Listener::OnName));
    owner.measurement.ZDataSetRestored.AddHandler(
        ZTwoArgDelegate<Listener, Listener, ZData::IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs&>(
            &listener, &Listener::OnRenamed));

    // Neither another parameter of the data set's own run nor the name of another run may count as
    // a rename.
    m_parameters.SetRunParameterValueByRunNumber(3, RunCommentParameterID, QStringLiteral("note"));
    m_parameters.SetRunParameterValueByRunNumber(4, RunNameParameterID, QStringLiteral("Other run"));
    EXPECT_TRUE(listener.names.isEmpty());

    m_parameters.SetRunParameterValueByRunNumber(3, RunNameParameterID, QStringLiteral("Fast"));
    EXPECT_EQ(listener.names, QStringList{QStringLiteral("Fast")});
    // The id in the event is the run id that was passed in when the data set was made.
    EXPECT_EQ(listener.renamedIds, QList<QUuid>{runId});
    EXPECT_EQ(listener.renamedSets, QList<ZData::IDataInfo*>{dataSet.get()});

    // The run's name is what the data set answers; its own stays.
    EXPECT_EQ(dataSet->GetName(), QStringLiteral("Fast"));
    // Without a run name the data set falls back on its own stored name, which the run's name had
    // covered but not replaced.
    m_parameters.SetRunParameterValueByRunNumber(3, RunNameParameterID, QString());
    EXPECT_EQ(dataSet->GetName(), QStringLiteral("Stored"));
}

TEST_F(DataSetStructure, AttachesToOneStreamProviderAtATime)
{
    FakeStreamProvider first;
    FakeStreamProvider second;
    auto dataSet = MakeDataSet(CountingSegments({2}));

    // The handler counts of new data, frame started, frame completed and
    // current value.
    const auto handlers = [](const FakeStreamProvider& provider) {
        return std::vector<int>{provider.NewData.HandlerCount(), provider.FrameStarted.HandlerCount(),
                                provider.FrameCompleted.HandlerCount(), provider.CurrentValue.HandlerCount()};
    };
    const std::vector<int> subscribed{1, 1, 1, 1};
    const std::vector<int> unsubscribed{0, 0, 0, 0};

    dataSet->AttachStreamProvider(&first);
    // Attaching the same provider twice must not double the handlers, or each event would be
    // handled twice.
    dataSet->AttachStreamProvider(&first);
    EXPECT_EQ(handlers(first), subscribed);
    EXPECT_EQ(dataSet->RegistrationCount(&first.NewData), 1);

    // Switching to another provider first releases the four handlers on the old one.
    dataSet->AttachStreamProvider(&second);
    EXPECT_EQ(handlers(first), unsubscribed);
    EXPECT_EQ(handlers(second), subscribed);

    // Null is ignored rather than taken as a request to detach; that needs DetachStreamProvider.
    dataSet->AttachStreamProvider(nullptr);
    EXPECT_EQ(handlers(second), subscribed);

    dataSet->DetachStreamProvider();
    EXPECT_EQ(handlers(second), unsubscribed);

    dataSet->AttachStreamProvider(&first);
    dataSet.reset();
    EXPECT_EQ(handlers(first), unsubscribed) << "the data set unhooks itself before it goes";
}

TEST_F(DataSetStructure, DeleteAllAnnouncesTheClearingAlone)
{
    auto dataSet = MakeDataSet(CountingSegments({3, 4}));
    NoticeRecorder recorder(*dataSet);
    EXPECT_EQ(dataSet->DeleteAll(), ZDataResultCode::NoError);

    const std::vector<RecordedNotice> notices = recorder.Notices();
    ASSERT_EQ(notices.size(), 1u);
    // The 3 and 4 values had indices 0 to 6, and one notice covers them across both segments.
    EXPECT_EQ(Ranges(notices).front(),
              (NoticeRange{QStringLiteral("DataSetCleared"), 0, 6, ZDataChangeKind::Deleted}));
    EXPECT_FALSE(notices[0].fromCollection || notices[0].rebuild || notices[0].dependentOnly ||
                 notices[0].visibilityOnly);
    // One empty segment remains after the clearing.
    EXPECT_EQ(SegmentCount(*dataSet), 1);
    EXPECT_EQ(dataSet->GetSampleCount(), 0u);

    // What is recorded afterwards starts at index 0 again.
    dataSet->AddSegment(NumberStorage({1, 2}), NumberStorage({0, 1}));
    EXPECT_EQ(dataSet->GetSampleCount(), 2u);
    EXPECT_NE(dataSet->FindSegment(0), nullptr);
}

TEST_F(DataSetStructure, DeleteAllOfAnEmptyDataSetAnnouncesNothing)
{
    // A data set with one segment that holds no values, so there is nothing whose deletion could
    // be reported.
    auto dataSet = MakeDataSet({SegmentPoints()});
    NoticeRecorder recorder(*dataSet);
    dataSet->DeleteAll();
    EXPECT_EQ(recorder.Count(), 0u);
}

TEST_F(DataSetStructure, RemovingASegmentClosesTheGapInTheIndices)
{
    auto dataSet = MakeDataSet(CountingSegments({2, 3, 2}));
    // Index 3 lies in the middle segment, which covers indices 2 to 4 with the values 20, 30 and
    // 40. After its removal the values 50 and 60 move down to indices 2 and 3, which is why the
    // same index finds the last segment in the next step.
    dataSet->RemoveSegment(*dataSet->FindSegment(3));
    EXPECT_EQ(DependentNumbers(*dataSet), (std::vector<double>{0, 10, 50, 60}));
    EXPECT_EQ(dataSet->GetEndIndex(), 4u);

    // The new last segment takes over from a removed live segment.
    dataSet->RemoveSegment(*dataSet->FindSegment(3));
    EXPECT_EQ(DependentNumbers(*dataSet), (std::vector<double>{0, 10}));
    EXPECT_EQ(dataSet->GetEndIndex(), 2u);

    dataSet->RemoveSegment(*dataSet->FindSegment(0));
    EXPECT_EQ(dataSet->GetSampleCount(), 0u);
    EXPECT_EQ(dataSet->GetEndIndex(), 0u);
    ZDataValue value;
    // With no segment left, the read reports a missing storage instead of a bad index.
    EXPECT_EQ(dataSet->GetCompletedLastValue(value), ZDataResultCode::UnitializedStorage);
}

TEST_F(DataSetStructure, PruningKeepsTheSegmentsWithValuesOrTheLastOne)
{
    // The constructor takes the independent storage first and the dependent one second, while
    // AddSegment takes them the other way round. Swapping them would still build, so check the
    // order when changing these lines.
    SegmentListDataSet withValues(QUuid::createUuid(), 1, 4095, false, 1, NumberStorage({0, 1, 2, 3, 4}),
                                  NumberStorage({5, 6, 7, 8, 9}), nullptr);
    withValues.AddSegment(NumberStorage({}), NumberStorage({}));
    withValues.AddSegment(NumberStorage({}), NumberStorage({}));
    withValues.Prune();
    EXPECT_EQ(SegmentCount(withValues), 1);
    // The segment with the five values is last again, so the end index is 5.
    EXPECT_EQ(withValues.GetEndIndex(), 5u);

    SegmentListDataSet empty(QUuid::createUuid(), 1, 4095, false, 1, NumberStorage({}), NumberStorage({}), nullptr);
    empty.AddSegment(NumberStorage({}), NumberStorage({}));
    empty.AddSegment(NumberStorage({}), NumberStorage({}));
    empty.Prune();
    // When no segment has values, one of the three is still kept, so pruning does not leave the
    // list empty.
    EXPECT_EQ(SegmentCount(empty), 1);
}

TEST_F(DataSetStructure, RemovingEmptySegmentsDropsOnlyTrailingOnes)
{
    auto dataSet = MakeDataSet(CountingSegments({3, 2}));
    dataSet->AddSegment(NumberStorage({}), NumberStorage({}));
    dataSet->AddSegment(NumberStorage({}), NumberStorage({}));
    // While the last segment is empty the end index reads 0, although five values stand before it.
    // Removing the trailing empty segments brings it back to 5.
    EXPECT_EQ(dataSet->GetEndIndex(), 0u);
    dataSet->RemoveEmptySegments();
    EXPECT_EQ(SegmentCount(*dataSet), 2);
    EXPECT_EQ(dataSet->GetEndIndex(), 5u);
}

TEST_F(DataSetStructure, ResumedRecordingContinuesTheIndices)
{
    auto dataSet = MakeDataSet(CountingSegments({3}));
    // The times jump from 2 to 7, but the indices run on without a gap: the new segment starts at
    // 3, right after the three older values.
    dataSet->AddSegment(NumberStorage({70, 80}), NumberStorage({7, 8}));
    EXPECT_EQ(dataSet->FindSegment(3)->GetStartIndex(), 3u);
    EXPECT_EQ(DependentNumbers(*dataSet), (std::vector<double>{0, 10, 20, 70, 80}));
}

TEST_F(DataSetStructure, IntervalStoragesBecomeStoredNumbers)
{
    ZDataSet dataSet(QUuid::createUuid(), 1, 4095, false, 1, IntervalStorage(0.5, 3), NumberStorage({5, 6, 7}),
                     nullptr);
    EXPECT_TRUE(dataSet.HasUniformIndependentInterval());
    EXPECT_EQ(dataSet.ConvertIntervalStorages(), 1);
    EXPECT_FALSE(dataSet.HasUniformIndependentInterval());
    EXPECT_EQ(dataSet.FindSegment(0)->GetIndependentStorage()->GetStorageType(), 0);
    ZDataValue time;
    ASSERT_EQ(dataSet.GetIndependentValue(2, time), ZDataResultCode::NoError);
    // Index 2 at an interval of 0.5 gives time 1.0, so the conversion kept the times.
    EXPECT_EQ(time.ToDouble(), 1.0);
}

TEST_F(DataSetStructure, CopyTakesTheValuesAndWhatIsAskedFor)
{
    auto source = MakeDataSet(CountingSegments({2, 3}), nullptr, 7, 12);
    source->Rename(QStringLiteral("Source"));
    ZDataSymbol symbol;
    symbol.SetShape(3);
    source->SetSymbol(symbol);

    // Differs from the source in group type, group number and independent variable, so that it
    // shows which of them the copy takes over.
    auto copy = MakeDataSet(CountingSegments({4}), nullptr, 4095, 1, 2);
    NoticeRecorder recorder(*copy);
    const QUuid newId = QUuid::createUuid();
    copy->CopyFrom(*source, newId, true, false, true);

    EXPECT_EQ(copy->GetDataSetID(), newId);
    EXPECT_EQ(copy->GetDataGroupType(), 7);
    // The group number stays at the copy's own 1, although the source has 12, while the group type
    // changes to the source's 7.
    EXPECT_EQ(copy->GetDataGroupNumber(), 1);
    EXPECT_EQ(copy->GetIndependentVariableType(), 1);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Source"));
    EXPECT_EQ(copy->GetSymbol()->GetShape(), 3);
    EXPECT_EQ(DependentNumbers(*copy), DependentNumbers(*source));
    EXPECT_EQ(SegmentCount(*copy), 2);
    // The old content is reported as cleared first, indices 0 to 3, and then the five copied
    // values as appended, indices 0 to 4. A listener that applies both in this order ends up with
    // the right count.
    EXPECT_EQ(Ranges(recorder.Notices()),
              (std::vector<NoticeRange>{{QStringLiteral("DataSetCleared"), 0, 3, ZDataChangeKind::Deleted},
                                        {QStringLiteral("DataSetChanged"), 0, 4, ZDataChangeKind::Appended}}));

    // The copy's storages are its own.
    source->DeleteAll();
    EXPECT_EQ(copy->GetSampleCount(), 5u);
}

TEST_F(DataSetStructure, CopyOfADataSetWithoutSegmentsKeepsTheValues)
{
    ZDataSet source(nullptr);
    auto copy = MakeDataSet(CountingSegments({4}));
    NoticeRecorder recorder(*copy);
    // The group and the read-only state come from the source, but a source without a segment has
    // no storages to give, so the four values stay and no notice is sent.
    copy->CopyFrom(source, QUuid(), false, true, true);
    EXPECT_EQ(copy->GetDataGroupType(), 4095);
    EXPECT_EQ(copy->GetDataGroupNumber(), 0);
    EXPECT_TRUE(copy->IsReadOnly());
    EXPECT_EQ(copy->GetSampleCount(), 4u);
    EXPECT_EQ(recorder.Count(), 0u);
}

}  // namespace
