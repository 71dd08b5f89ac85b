/*
 * Attaches a ZDataAssociation to a fake source and records, as lines of text, which of the
 * source's notices reach the association's owner. Data flows from a data set or the source through
 * the association to OwnerLog, and the tests compare the exact list of lines, so a missing, extra
 * or reordered notice fails. What gets through depends on the association's state: the data-set id
 * it is bound to, the group number it follows, whether it is the driver and whether it is attached
 * at all.
 */
#include "data/measurements/independent/ZDataAssociation.h"

#include "data/datasets/DataSetTestSupport.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/FakeDataMeasurement.h"
#include "data/measurements/independent/ZDataAssociationContainer.h"
#include "data/measurements/base/ZDataMeasurementEventArgs.h"
#include "data/repository/FakeRepository.h"
#include "data/storage/StagingFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace {

// Writes each call it hears as "<operation> <data-set name>".
class OwnerLog final : public ZDataAssociationContainer {
public:
    // The association calls its owner through this interface. Notices that no test here expects
    // still write a line, so an unexpected one makes the comparison fail instead of going
    // unnoticed.
    void OnAssociatedBaseUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZUnitChangedEventArgs&) override
    {
        lines.append(QStringLiteral("BaseUnit"));
    }
    void OnAssociatedDefaultUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                        ZData::ZUnitChangedEventArgs&) override
    {
        lines.append(QStringLiteral("DefaultUnit"));
    }
    void OnAssociatedDataSetAdded(ZDataAssociation&, ZData::ZDataSetAddedEventArgs& args) override
    {
        lines.append(QStringLiteral("Added %1").arg(args.dataGroupNumber));
    }
    void OnAssociatedDataSetDeleted(ZDataAssociation&, ZData::ZDataSetDeletedEventArgs& args) override
    {
        // The deleted data set is still readable during this call, as its group number is taken
        // from it here.
        lines.append(QStringLiteral("Deleted %1").arg(args.dataSet->GetDataGroupNumber()));
    }
    void OnAssociatedDataSetUndeleted(ZDataAssociation&, ZData::ZDataSetUndeletedEventArgs&) override
    {
        lines.append(QStringLiteral("Undeleted"));
    }
    void OnAssociatedDataSetReplaced(ZDataAssociation&, ZData::ZDataSetAddedEventArgs& args) override
    {
        lines.append(QStringLiteral("Replaced %1").arg(args.dataGroupNumber));
    }
    void OnAssociatedDataSetsTrackRunsChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                              ZData::ZDataSetsTrackRunsChangedEventArgs&) override
    {
        lines.append(QStringLiteral("TracksRuns"));
    }
    void OnAssociatedSingletonValueChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                           ZData::ZDataSetSingletonValueChangedEventArgs&) override
    {
        lines.append(QStringLiteral("Singleton"));
    }
    void OnAssociatedTrialAdded(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override
    {
        lines.append(QStringLiteral("TrialAdded"));
    }
    void OnAssociatedTrialDeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override
    {
        lines.append(QStringLiteral("TrialDeleted"));
    }
    void OnAssociatedTrialUndeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override
    {
        lines.append(QStringLiteral("TrialUndeleted"));
    }
    void OnAssociationReleased(ZDataAssociation&, ZData::IDataMeasurement&,
                               ZData::ZDataSourceDeletedEventArgs&) override
    {
        lines.append(QStringLiteral("Released"));
    }
    void OnAssociatedSourceUndeleted(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZDataSourceUndeletedEventArgs&) override
    {
        lines.append(QStringLiteral("SourceUndeleted"));
    }
    void OnAssociatedDataChanged(ZDataAssociation&, ZDataSet& dataSet, ZData::ZDataChangedEventArgs&) override
    {
        lines.append(QStringLiteral("Changed %1").arg(dataSet.GetDataGroupNumber()));
    }
    void OnAssociatedDataResync(ZDataAssociation&, ZDataSet& dataSet, ZData::ZDataChangedEventArgs&) override
    {
        lines.append(QStringLiteral("Resync %1").arg(dataSet.GetDataGroupNumber()));
    }
    void OnAssociatedRefillBegun(ZDataAssociation&, ZDataSet& dataSet) override
    {
        lines.append(QStringLiteral("RefillBegun %1").arg(dataSet.GetDataGroupNumber()));
    }
    void OnAssociatedRefillEnded(ZDataAssociation&, ZDataSet& dataSet) override
    {
        lines.append(QStringLiteral("RefillEnded %1").arg(dataSet.GetDataGroupNumber()));
    }

    QStringList lines;
};

class AssociationTest : public ::testing::Test {
protected:
    // A run data set of the source with three points, group number as given.
    ZDataSet* AddRun(int groupNumber)
    {
        // The points are (0, 5), (1, 6) and (2, 7), which is why Touch can rewrite index 1 with
        // the independent value 1.0 and leave the order as it was.
        auto made = TestSupport::MakeDataSet({{{0.0, 1.0, 2.0}, {5.0, 6.0, 7.0}}}, &source,
                                             ZDataMeasurement::RunGroupType, groupNumber);
        // The unique_ptr gives up the set before the source gets it; otherwise the set would be
        // deleted at the end of this function while the source still lists it.
        ZDataSet* dataSet = made.release();
        source.AddDataSet(dataSet);
        return dataSet;
    }

    // A new value each time: a write of the same value raises no notice.
    void Touch(ZDataSet* dataSet)
    {
        m_written += 1.0;
        // A failed ASSERT leaves only this helper and not the calling test, which then carries on
        // without the expected line.
        ASSERT_EQ(dataSet->SetPoint(1, ZDataValue(1.0), ZDataValue(m_written), true), ZDataResultCode::NoError);
    }

    TestSupport::StagingFolder staging;
    // Finds the measurement object behind the face as the repository does.
    TestSupport::FakeRepository repository;
    TestSupport::FakeDataMeasurement source;
    OwnerLog owner;
    // Declared after the repository, the source and the owner, so it is destroyed before them and
    // can still reach them while it goes.
    ZDataAssociation association{&owner};

private:
    // Starts well above the 5, 6 and 7 that the runs are made with, so the first write, 101, is
    // already a change.
    double m_written = 100.0;
};

TEST_F(AssociationTest, AnIdSetBeforeAttachingBindsToThatDataSetOnly)
{
    ZDataSet* first = AddRun(1);
    ZDataSet* second = AddRun(2);
    // The id is set while there is no source to look it up in. Attaching has to resolve it, which
    // the comparison of GetDataRead confirms.
    association.SetDataSetID(second->GetDataSetID());
    association.AttachDataSource(source.GetDataMeasurementInterface());
    EXPECT_EQ(association.GetSourceObject(), &source);
    EXPECT_EQ(association.GetDataRead(), second->GetDataRead());
    Touch(first);
    // Both sets are changed, but the line for set 1 must be absent.
    Touch(second);
    EXPECT_EQ(owner.lines, QStringList{QStringLiteral("Changed 2")});
}

TEST_F(AssociationTest, UnboundFollowsEveryDataSetAndHearsNewOnes)
{
    AddRun(1);
    // The run that was already there when the association attached is not announced as added; only
    // the later one is.
    association.AttachDataSource(source.GetDataMeasurementInterface());
    ZDataSet* second = AddRun(2);
    Touch(second);
    EXPECT_EQ(owner.lines, (QStringList{QStringLiteral("Added 2"), QStringLiteral("Changed 2")}));
    // Without an id there is no single set to read from, so the result is null although changes of
    // the sets are heard.
    EXPECT_EQ(association.GetDataRead(), nullptr);
}

TEST_F(AssociationTest, ANewDataSetOfAnotherIdReachesTheBoundOwnerNotAtAll)
{
    ZDataSet* first = AddRun(1);
    association.AttachDataSource(source.GetDataMeasurementInterface());
    association.SetDataSetID(first->GetDataSetID());
    // While bound, the association passes on neither the arrival of another set nor the changes
    // made to it.
    ZDataSet* second = AddRun(2);
    Touch(second);
    EXPECT_TRUE(owner.lines.isEmpty()) << owner.lines.join(QLatin1Char(',')).toStdString();
}

TEST_F(AssociationTest, TheFollowedGroupNumberMovesTheBindingAndLeavesTheOldSetBehind)
{
    ZDataSet* old = AddRun(5);
    association.AttachDataSource(source.GetDataMeasurementInterface());
    association.SetDataSetID(old->GetDataSetID());
    // From here on, a new set with group number 5 takes over the binding, even though its id
    // differs from the bound one.
    association.SetFollowedGroupNumber(5);
    ZDataSet* rerecorded = AddRun(5);
    EXPECT_EQ(association.GetDataSetID(), rerecorded->GetDataSetID());
    // Both sets carry the number 5, so a change heard from the old set would also read "Changed
    // 5". It is the number of lines that shows the old set is no longer heard.
    Touch(old);
    // A refill of the followed set would clear the refilled flag. The old set is no longer
    // followed, so the flag checked at the end stays true.
    old->BeginRefill();
    Touch(rerecorded);
    EXPECT_EQ(owner.lines, (QStringList{QStringLiteral("Replaced 5"), QStringLiteral("Changed 5")}));
    EXPECT_TRUE(association.IsRefilled());
}

TEST_F(AssociationTest, DeletionsAlwaysReachTheOwnerAndEndTheSubscription)
{
    ZDataSet* first = AddRun(1);
    ZDataSet* second = AddRun(2);
    association.AttachDataSource(source.GetDataMeasurementInterface());
    association.SetDataSetID(first->GetDataSetID());
    // The association is bound to the first set, yet the deletion of the second is reported too,
    // unlike the addition of a foreign set.
    source.DeleteDataSet(second->GetDataSetID(), true);
    source.DeleteDataSet(first->GetDataSetID(), true);
    // The deleted set still exists as an object and can be written to, but its changes are no
    // longer heard until it is undeleted.
    Touch(first);
    EXPECT_EQ(owner.lines, (QStringList{QStringLiteral("Deleted 2"), QStringLiteral("Deleted 1")}));
    source.UndeleteDataSet(first->GetDataSetID());
    Touch(first);
    // mid(2) skips the two deletion lines checked above. The binding has survived the deletion, so
    // changes are heard again without setting the id anew.
    EXPECT_EQ(owner.lines.mid(2), (QStringList{QStringLiteral("Undeleted"), QStringLiteral("Changed 1")}));
}

TEST_F(AssociationTest, OnlyTheDriverHearsPendingValuesCommittedOrRemoved)
{
    ZDataSet* run = AddRun(1);
    OwnerLog followerLog;
    // The log is declared before the follower and therefore outlives it. The two associations
    // share one source and differ only in the driver setting.
    ZDataAssociation follower{&followerLog};
    association.SetDriver(true);
    association.AttachDataSource(source.GetDataMeasurementInterface());
    follower.AttachDataSource(source.GetDataMeasurementInterface());
    const auto pending = [](double number) {
        ZDataValue value(number);
        // The mark is added to the attributes the value already has instead of replacing them.
        value.SetAttributes(value.GetAttributes() | ZDataValue::Pending);
        return value;
    };

    ASSERT_EQ(run->AppendPoint(pending(3.0), pending(8.0), true), ZDataResultCode::NoError);
    // The commit must come before the second append, so that the first value is kept and only the
    // second is still pending when the pending values are removed.
    run->CommitPendingValues();
    ASSERT_EQ(run->AppendPoint(pending(4.0), pending(9.0), true), ZDataResultCode::NoError);
    run->RemovePendingValues();
    Touch(run);

    const QString changed = QStringLiteral("Changed 1");
    EXPECT_EQ(owner.lines, QStringList({changed, changed, changed, changed, changed}))
        << "the driver: two appends, commit, removal, edit";
    EXPECT_EQ(followerLog.lines, QStringList({changed, changed, changed})) << "the other: the appends and the edit";
    // Three points from the start plus the committed one make four.
    EXPECT_EQ(run->GetSampleCount(), 4u) << "the committed value stays, the removed one went";
}

TEST_F(AssociationTest, RefillsOfTheFollowedSetClearAndSetTheRefilledFlag)
{
    ZDataSet* run = AddRun(1);
    association.AttachDataSource(source.GetDataMeasurementInterface());
    association.SetDataSetID(run->GetDataSetID());
    // The flag falls at the beginning of a refill and rises again at its end, so in between an
    // owner can tell that the values are incomplete.
    run->BeginRefill();
    EXPECT_FALSE(association.IsRefilled());
    run->EndRefill();
    EXPECT_TRUE(association.IsRefilled());
    EXPECT_EQ(owner.lines, (QStringList{QStringLiteral("RefillBegun 1"), QStringLiteral("RefillEnded 1")}));
}

TEST_F(AssociationTest, AttachingTwiceKeepsTheFirstSourceAndDetachingEndsEverything)
{
    ZDataSet* run = AddRun(1);
    TestSupport::FakeDataMeasurement other;
    association.AttachDataSource(source.GetDataMeasurementInterface());
    // The second source is ignored without an error; a caller who wants to change the source has
    // to detach first.
    association.AttachDataSource(other.GetDataMeasurementInterface());
    EXPECT_EQ(association.GetDataSource(), source.GetDataMeasurementInterface());
    association.SetDataSetID(run->GetDataSetID());
    // Detaching also clears the data-set id, so a later attachment starts unbound. The change and
    // the new run below must then leave no line.
    association.DetachDataSource();
    EXPECT_EQ(association.GetDataSource(), nullptr);
    EXPECT_TRUE(association.GetDataSetID().isNull());
    Touch(run);
    AddRun(2);
    EXPECT_TRUE(owner.lines.isEmpty()) << owner.lines.join(QLatin1Char(',')).toStdString();
}

}  // namespace
