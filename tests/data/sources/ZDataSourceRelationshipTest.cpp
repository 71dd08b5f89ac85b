/*
 * Follows the ids a calculation keeps of the columns it depends on while those columns are
 * deleted, restored or destroyed. AddRelationship stores the id and, for a column the repository
 * knows, attaches to its deletion event; raising that event moves the id to the deleted list or
 * drops it. The tests raise the events by hand through Delete and Undelete, then read both lists
 * and the handler counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "data/repository/FakeSourceRepository.h"
#include "data/sources/DataSourceTestColumn.h"

namespace {

using TestSupport::TestColumn;

constexpr int Input = 1;
constexpr int Reference = 2;
constexpr int CalculationType = ZDataSourceType::Calculation;
constexpr int SensorType = ZDataSourceType::SensorMeasurement;

// A calculation that depends on two registered columns.
class DataSourceRelationshipTest : public testing::Test {
protected:
    // Only the related columns are registered. The calculation looks them up to follow them, but
    // need not be known itself.
    DataSourceRelationshipTest()
    {
        repository.Register(sensor);
        repository.Register(other);
    }

    // Only raises the notice. The column object lives on, so a test can restore it or delete it a
    // second time.
    void Delete(TestColumn& related, bool kept)
    {
        ZData::ZDataSourceDeletedEventArgs args(&related, kept);
        related.RaiseDataSourceDeleted(args);
    }

    void Undelete(TestColumn& related)
    {
        ZData::ZDataSourceUndeletedEventArgs args(&related);
        related.RaiseDataSourceUndeleted(args);
    }

    QList<QUuid> Active(int type) const { return calculation.GetRelatedSourceIDsOfType(type, false); }
    QList<QUuid> Deleted(int type) const { return calculation.GetRelatedSourceIDsOfType(type, true); }

    // The repository takes the log, so the log comes first. The calculation is declared last and
    // so destroyed first, while the columns it is attached to still exist.
    QStringList log;
    TestSupport::FakeSourceRepository repository{log};
    TestColumn sensor{SensorType};
    TestColumn other{SensorType};
    TestColumn calculation{CalculationType};
};

TEST_F(DataSourceRelationshipTest, RelationshipsAreKeptOnceInOrderAndFoundByType)
{
    calculation.AddRelationship(Input, SensorType, sensor.GetEUID());
    // The type is kept as given and not taken from the column: other is a sensor but is filed here
    // as a calculation. The next call repeats the first one and adds nothing.
    calculation.AddRelationship(Input, CalculationType, other.GetEUID());
    calculation.AddRelationship(Input, SensorType, sensor.GetEUID());
    calculation.AddRelationship(Reference, SensorType, other.GetEUID());

    EXPECT_EQ(calculation.GetRelatedSourceIDs(Input, SensorType), QList<QUuid>{sensor.GetEUID()});
    EXPECT_EQ(calculation.GetRelatedSourceIDs(Input, CalculationType), QList<QUuid>{other.GetEUID()});
    EXPECT_EQ(Active(Input), (QList<QUuid>{sensor.GetEUID(), other.GetEUID()}));
    EXPECT_EQ(Active(Reference), QList<QUuid>{other.GetEUID()});
    EXPECT_TRUE(Deleted(Input).isEmpty());
    EXPECT_TRUE(calculation.GetRelatedSourceIDs(Reference, CalculationType).isEmpty());
}

TEST_F(DataSourceRelationshipTest, ColumnKeptForUndeleteMovesToTheDeletedListAndBack)
{
    calculation.AddRelationship(Input, SensorType, sensor.GetEUID());
    calculation.AddRelationship(Input, SensorType, other.GetEUID());

    Delete(sensor, true);
    EXPECT_EQ(Active(Input), QList<QUuid>{other.GetEUID()});
    EXPECT_EQ(Deleted(Input), QList<QUuid>{sensor.GetEUID()});

    Undelete(sensor);
    EXPECT_EQ(Active(Input), (QList<QUuid>{other.GetEUID(), sensor.GetEUID()}));  // back at the end
    EXPECT_TRUE(Deleted(Input).isEmpty());
    // The handler for the restoration is attached only while the column is on the deleted list,
    // and is gone once it is back.
    EXPECT_EQ(sensor.DataSourceUndeleted.HandlerCount(), 0);

    // Still following its deletion after the restoration.
    Delete(sensor, false);
    EXPECT_EQ(Active(Input), QList<QUuid>{other.GetEUID()});
}

TEST_F(DataSourceRelationshipTest, ColumnDeletedForGoodTakesItsRelationshipsAlong)
{
    calculation.AddRelationship(Input, SensorType, sensor.GetEUID());
    calculation.AddRelationship(Reference, SensorType, sensor.GetEUID());
    calculation.AddRelationship(Input, SensorType, other.GetEUID());

    // Deleted without being kept, the id leaves both relationship types at once and does not enter
    // the deleted list.
    Delete(sensor, false);
    EXPECT_EQ(Active(Input), QList<QUuid>{other.GetEUID()});
    EXPECT_TRUE(Active(Reference).isEmpty());
    EXPECT_TRUE(Deleted(Input).isEmpty());
}

// One deletion notice reaches the dependent column once, however many
// relationships name the deleted column; all of them follow it.
TEST_F(DataSourceRelationshipTest, EveryRelationshipToTheColumnFollowsItsDeletion)
{
    calculation.AddRelationship(Input, SensorType, sensor.GetEUID());
    calculation.AddRelationship(Reference, SensorType, sensor.GetEUID());
    // The second relationship to the same column must not attach a second handler, or one deletion
    // would be handled twice.
    EXPECT_EQ(sensor.DataSourceDeleted.HandlerCount(), 1);

    Delete(sensor, true);
    EXPECT_TRUE(Active(Input).isEmpty());
    EXPECT_TRUE(Active(Reference).isEmpty());
    EXPECT_EQ(Deleted(Reference), QList<QUuid>{sensor.GetEUID()});

    // The calculation still listens for deletion while the id is on the deleted list, so this
    // second notice clears it there.
    Delete(sensor, false);  // the kept column goes for good
    EXPECT_TRUE(Deleted(Input).isEmpty());
    EXPECT_TRUE(Deleted(Reference).isEmpty());
}

TEST_F(DataSourceRelationshipTest, ColumnsTheRepositoryDoesNotKnowAreNotFollowed)
{
    TestColumn unregistered(SensorType);
    // The id is stored, but the repository finds no column for it and no handler is attached. The
    // deletion below goes unnoticed and the id stays active.
    calculation.AddRelationship(Input, SensorType, unregistered.GetEUID());
    EXPECT_EQ(unregistered.DataSourceDeleted.HandlerCount(), 0);
    Delete(unregistered, false);
    EXPECT_EQ(Active(Input), QList<QUuid>{unregistered.GetEUID()});
}

TEST_F(DataSourceRelationshipTest, DestroyedColumnStopsFollowingItsRelatedColumns)
{
    auto dependent = std::make_unique<TestColumn>(CalculationType);
    dependent->AddRelationship(Input, SensorType, sensor.GetEUID());
    dependent->AddRelationship(Input, SensorType, other.GetEUID());
    // Keeps the column for a restoration, so the dependent column now also waits for its undelete
    // event. Its destructor then has both kinds of handler to remove.
    Delete(other, true);
    ASSERT_EQ(other.DataSourceUndeleted.HandlerCount(), 1);

    dependent.reset();
    EXPECT_EQ(sensor.DataSourceDeleted.HandlerCount(), 0);
    EXPECT_EQ(other.DataSourceDeleted.HandlerCount(), 0);
    EXPECT_EQ(other.DataSourceUndeleted.HandlerCount(), 0);
    // Raises both events after the dependent column is gone. A handler left behind would be called
    // on a destroyed object here.
    Delete(sensor, false);
    Undelete(other);
}

}  // namespace
