/*
 * Checks an index column in which row n reads n + 1 and whose length follows the data sets
 * associated with it. The fixture builds a fresh column for each test on top of the base fixture's
 * repository. Tests usually associate runs of known length, then read the column's own data set
 * through Rows(), singly, in blocks or as text. The same rows are also reached through an adapter
 * and a bundle input, which must agree with the column while it lives. Other cases cover the fixed
 * identity of that data set and the names shared with the repository's built-in index.
 */
#include "data/measurements/independent/ZIndexMeasurement.h"

#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/independent/ZIndexDataSetAdapter.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZStringDataValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TestSupport::FakeDataMeasurement;

class IndexMeasurementTest : public TestSupport::IndependentColumnTest {
protected:
    void SetUp() override
    {
        IndependentColumnTest::SetUp();
        index = std::make_unique<ZIndexMeasurement>(QUuid::createUuid());
    }
    void TearDown() override
    {
        // The reverse of the set-up order: the column goes first, while everything the base
        // fixture provides still stands.
        index.reset();
        IndependentColumnTest::TearDown();
    }

    // A source column holding one run of count values, shown against the index.
    FakeDataMeasurement* AssociateRun(int count, const QUuid& id = QUuid::createUuid())
    {
        FakeDataMeasurement* source = AddSource();
        ZDataSet* run = AddRun(*source, id, 1, {});
        // Only the number of samples matters to the index, so every value is the same 1.0.
        const QVector<ZDataValue> values(count, ZDataValue(1.0));
        // This helper returns a value, and the ASSERT macros work only in functions returning
        // void, so a failure here is recorded and the test runs on.
        EXPECT_EQ(run->AppendPoints(values, values, true), ZDataResultCode::NoError);
        // The token carries the run's id, which binds the association to that data set. With a
        // null id it would be listed but add no rows.
        index->AddAssociation(ZDataToken(source->GetEUID(), id, ZDataSourceType::SensorMeasurement, -1));
        return source;
    }

    // A constant is named by its column id alone, with a null data set id. No column is added to
    // the repository under that id.
    static ZDataToken ConstantToken(const QUuid& euid)
    {
        return ZDataToken(euid, QUuid(), ZDataSourceType::ExperimentalConstant, -1);
    }

    // The count goes in as the number of rows wanted and comes back as the number answered. A
    // failed read gives an empty vector and leaves the count as the call left it.
    std::vector<double> Block(unsigned first, unsigned& count)
    {
        QVector<ZDataValue> values;
        std::vector<double> numbers;
        if (index->Rows().GetDependentValues(first, count, values) == ZDataResultCode::NoError) {
            for (const ZDataValue& value : values)
                numbers.push_back(value.ToDouble());
        }
        return numbers;
    }

    std::unique_ptr<ZIndexMeasurement> index;
};

TEST_F(IndexMeasurementTest, WithNothingAssociatedTheIndexHasNoRowsAndRowZeroIsPastTheEnd)
{
    EXPECT_EQ(index->Rows().GetSampleCount(), 0u);
    // Starting from 5.0 shows that the failed read clears the output instead of leaving the old
    // value in it.
    ZDataValue value(5.0);
    EXPECT_EQ(index->Rows().GetDependentValue(0, value), ZDataResultCode::InvalidIndex);
    EXPECT_FALSE(value.IsPresent());
    ZDataValue last;
    // Unlike a read of row 0, asking for the last value of an empty index succeeds and gives 0,
    // the same number as the row count.
    EXPECT_EQ(index->Rows().GetLastDependentValue(last), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(last.ToDouble(), 0.0);
}

TEST_F(IndexMeasurementTest, AConstantAloneMakesOneRowListedOnceAndRemovedByItsToken)
{
    const QUuid constant = QUuid::createUuid();
    index->AddAssociation(ConstantToken(constant));
    // The second, identical token must not be listed again. If it were, the single removal below
    // would leave one entry behind and the row count would not drop to 0.
    index->AddAssociation(ConstantToken(constant));
    EXPECT_EQ(index->GetRowCount(), 1u);
    ZDataValue value;
    EXPECT_EQ(index->Rows().GetDependentValue(0, value), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 1.0);

    index->RemoveAssociation(ConstantToken(constant));
    EXPECT_EQ(index->GetRowCount(), 0u);
}

TEST_F(IndexMeasurementTest, RowsFollowTheLargestBoundDataSetAndAnUnboundAssociationAddsNone)
{
    AssociateRun(5);
    AssociateRun(12);
    // This source holds 20 samples, more than either bound run, so counting it by mistake would
    // give 20 rows instead of 12.
    FakeDataMeasurement* unbound = AddSource();
    AddRun(*unbound, QUuid::createUuid(), 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    index->AddAssociation(ZDataToken(unbound->GetEUID(), QUuid(), ZDataSourceType::SensorMeasurement, -1));
    ASSERT_EQ(index->GetAssociationCount(), 3);

    EXPECT_EQ(index->GetRowCount(), 12u);
    ZDataValue value;
    // Row 11 is the last of 12 and reads 11 + 1 = 12; row 12 is already past the end.
    EXPECT_EQ(index->Rows().GetDependentValue(11, value), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 12.0);
    EXPECT_EQ(index->Rows().GetDependentValue(12, value), ZDataResultCode::InvalidIndex);
    ZStringDataValue text;
    EXPECT_EQ(index->Rows().GetDependentValueText(11, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), ZNumberFormatter().FormatToText(12.0));
    ZDataValue last;
    index->Rows().GetLastDependentValue(last);
    EXPECT_DOUBLE_EQ(last.ToDouble(), 12.0);
}

TEST_F(IndexMeasurementTest, BlockRequestsAreCutToTheRowsLeft)
{
    AssociateRun(12);
    struct Case {
        unsigned first;
        unsigned requested;
        // The count expected after the call, which differs from the request when fewer rows are
        // left.
        unsigned answered;
        std::vector<double> values;
    };
    // With 12 rows, a request for 10 from row 8 is cut to 12 - 8 = 4, and those rows read 9 to 12.
    const Case cases[] = {
        {8, 10, 4, {9, 10, 11, 12}},
        {0, 3, 3, {1, 2, 3}},
        {11, 1, 1, {12}},
        {12, 5, 5, {}},  // past the end: InvalidIndex, count untouched
    };
    for (const Case& c : cases) {
        // A copy, because the call writes the answered number back into it.
        unsigned count = c.requested;
        EXPECT_EQ(Block(c.first, count), c.values) << c.first;
        EXPECT_EQ(count, c.answered) << c.first;
    }
    // The text form is cut in the same way: from row 9 three rows are left, reading 10, 11 and 12.
    unsigned count = 10;
    QVector<ZStringDataValue> texts;
    ASSERT_EQ(index->Rows().GetDependentValueTexts(9, count, texts), ZDataResultCode::NoError);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[2].GetText(), QStringLiteral("12"));
    count = 1;
    EXPECT_EQ(index->Rows().GetDependentValueTexts(12, count, texts), ZDataResultCode::InvalidIndex);
}

TEST_F(IndexMeasurementTest, NearestIndexTruncatesAndChecksTheRangeWhenAsked)
{
    AssociateRun(3);
    struct Case {
        double value;
        bool valueIsIndex;
        bool mustBeInside;
        unsigned expected;
    };
    // The rows read 1, 2 and 3. A value is truncated and lowered by one, so 3.7 becomes 3 and then
    // row 2, where rounding would have led to row 3. A value that is already an index is used as
    // it stands: 2.0 is row 2, while 3.0 is outside. The value 0.0 would fall before row 0, so the
    // range check refuses it.
    const Case cases[] = {
        {3.7, false, false, 2},
        {4.0, false, true, ZData::IDataRead::NoIndex},
        {3.0, false, true, 2},
        {2.0, true, true, 2},
        {3.0, true, true, ZData::IDataRead::NoIndex},
        {0.0, false, true, ZData::IDataRead::NoIndex},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index->Rows().FindNearestIndex(ZDataValue(c.value), c.valueIsIndex, c.mustBeInside), c.expected)
            << c.value;
}

TEST_F(IndexMeasurementTest, TheOwnDataSetAnswersOnlyToItsFixedIdAndGroup)
{
    EXPECT_EQ(index->GetDataRead(IndexDataSetID), &index->Rows());
    EXPECT_EQ(index->GetDataRead(QUuid::createUuid()), nullptr);
    EXPECT_EQ(index->GetDataSet(IndexDataSetID), &index->Rows());
    // Both parts of the group must match: type 7 with number 1 finds the rows, type 7 with number
    // 2 finds nothing.
    EXPECT_EQ(index->FindDataSetByGroup(7, 1), &index->Rows());
    EXPECT_EQ(index->FindDataSetByGroup(7, 2), nullptr);
    EXPECT_EQ(index->GetDataSetIDForDataGroup(7), IndexDataSetID);
    EXPECT_TRUE(index->GetDataSetIDForDataGroup(1).isNull());
    EXPECT_EQ(index->CreateDataSetAdapter(QUuid::createUuid()), nullptr);
    QList<QUuid> ids;
    index->GetDataSetIDsOfGroupType(ids, 0x1);
    EXPECT_EQ(ids, QList<QUuid>{IndexDataSetID});
    EXPECT_EQ(index->GetDataSourceType(), 1006);
    EXPECT_EQ(index->Rows().GetDataGroupType(), 7);
    EXPECT_TRUE(index->Rows().MatchesToken(ZDataToken(index->GetEUID(), IndexDataSetID, 1006, -1)));
    // A null data set id is no wildcard here; the token must name the fixed id.
    EXPECT_FALSE(index->Rows().MatchesToken(ZDataToken(index->GetEUID(), QUuid(), 1006, -1)));
}

TEST_F(IndexMeasurementTest, RebindingMovesTheRowCountToTheOtherDataSet)
{
    const QUuid first = QUuid::createUuid();
    FakeDataMeasurement* source = AssociateRun(4, first);
    const QUuid second = QUuid::createUuid();
    AddRun(*source, second, 2, {1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(index->GetRowCount(), 4u);

    // The old data set id in this token belongs to no association, so nothing is rebound and the
    // count stays at 4.
    index->UpdateAssociationDataSet(ZDataToken(source->GetEUID(), QUuid::createUuid(), 1000, -1), second);
    EXPECT_EQ(index->GetRowCount(), 4u);
    index->UpdateAssociationDataSet(ZDataToken(source->GetEUID(), first, 1000, -1), second);
    EXPECT_EQ(index->GetRowCount(), 7u);

    // After the rebinding the association is known by the second id, so the removal has to name
    // that one.
    index->RemoveAssociation(ZDataToken(source->GetEUID(), second, 1000, -1));
    EXPECT_EQ(index->GetAssociationCount(), 0);
    EXPECT_EQ(index->GetRowCount(), 0u);
}

TEST_F(IndexMeasurementTest, DeletingAnAssociatedColumnRemovesItsAssociationAtOnce)
{
    FakeDataMeasurement* longer = AssociateRun(9);
    AssociateRun(2);
    ASSERT_EQ(index->GetRowCount(), 9u);
    // Sensor columns cannot be deleted; a keyed-in one can.
    longer->type = ZDataSourceType::UserEnteredData;
    ASSERT_TRUE(repository->DeleteDataSource(longer->GetEUID(), true));
    // Nothing was called on the index itself; deleting the column in the repository is enough to
    // take the count from 2 to 1 and leave the run of 2 samples to set the length.
    EXPECT_EQ(index->GetAssociationCount(), 1);
    EXPECT_EQ(index->GetRowCount(), 2u);
}

TEST_F(IndexMeasurementTest, AFollowerShowsTheNamesOfTheBuiltInIndexAlsoAfterItIsRenamed)
{
    ZData::IDataSource* master = repository->GetDataSource(repository->GetMasterIndexToken().GetEUID());
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->GetEUID(), MasterIndexEUID);
    EXPECT_EQ(index->GetLongName(), QStringLiteral("Index"));
    master->SetLongName(QStringLiteral("Row"));
    EXPECT_EQ(index->GetLongName(), QStringLiteral("Row"));
    // The qualified call bypasses the override and reads the name stored in the follower itself.
    // It is still the old one, so the master's name is looked up when asked for and not copied.
    EXPECT_EQ(index->ZDataSource::GetLongName(), QStringLiteral("Index"));
    // The name test has to go by the displayed name, or a search by name would disagree with what
    // the column shows.
    EXPECT_TRUE(index->HasLongName(QStringLiteral("Row")));
    EXPECT_FALSE(index->HasLongName(QStringLiteral("Index")));
    master->SetShortName(QStringLiteral("r"));
    EXPECT_EQ(index->GetShortName(), QStringLiteral("r"));
    EXPECT_EQ(master->GetLongName(), QStringLiteral("Row"));
}

TEST_F(IndexMeasurementTest, TheAdapterReadsTheRowsAndLosesItsConnectionWithTheColumn)
{
    AssociateRun(3);
    // The caller owns the adapter, which lets it outlive the column further down.
    std::unique_ptr<ZDataAdapter> adapter(index->CreateDataSetAdapter(IndexDataSetID));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetAdapterType(), 1000);
    EXPECT_EQ(adapter->GetSampleCount(), 3u);
    EXPECT_EQ(adapter->GetDataInfo(), &index->Rows());
    ZDataValue value;
    EXPECT_EQ(adapter->GetDependentValue(2, value), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 3.0);
    // The value 2.0 stands in row 1, the same answer that Rows() would give.
    EXPECT_EQ(adapter->FindNearestIndex(ZDataValue(2.0), false, true), 1u);
    EXPECT_EQ(adapter->GetDataExtent(value), ZDataResultCode::UndefinedResult);
    // Both start at 7 so that the zeros below prove the call wrote them. They stay zero although
    // the adapter has 3 samples.
    unsigned visible = 7;
    unsigned committed = 7;
    adapter->GetSampleCounts(visible, committed);
    EXPECT_EQ(visible, 0u);
    EXPECT_EQ(committed, 0u);
    unsigned count = 2;
    QVector<ZStringDataValue> texts;
    EXPECT_EQ(adapter->GetDependentValueTexts(0, count, texts), ZDataResultCode::NoDataConnection);

    // The column goes while the adapter lives on. From here the adapter must answer with empty
    // results or NoDataConnection and not reach for the destroyed rows.
    index.reset();
    EXPECT_EQ(adapter->GetSampleCount(), 0u);
    EXPECT_EQ(adapter->GetDataInfo(), nullptr);
    EXPECT_EQ(adapter->GetDependentValue(0, value), ZDataResultCode::NoDataConnection);
    EXPECT_EQ(adapter->FindNearestIndex(ZDataValue(1.0), false, false), ZData::IDataRead::NoIndex);
}

TEST_F(IndexMeasurementTest, ABundleInputOnTheRowsKnowsTheirStatisticsWithoutCounting)
{
    AssociateRun(11);
    ZDataInput input(nullptr);
    input.SetDataSource(index.get(), IndexDataSetID, false);
    const ZDataStatsResult result = input.GetStatistics();
    EXPECT_EQ(result.State, 1);
    EXPECT_EQ(result.Id, IndexDataSetID);
    // Rows 0 to 10: minimum, maximum, mean, deviation and count.
    const double expected[] = {0.0, 10.0, 5.0, 0.0, 11.0};
    ASSERT_EQ(result.Quantities.size(), ZDataStatsResult::QuantityCount);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(result.Quantities[i].IsValid()) << "entry " << i;
        EXPECT_EQ(result.Quantities[i].ToDouble(), expected[i]) << "entry " << i;
    }
}

}  // namespace
