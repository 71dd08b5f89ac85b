/*
 * Checks how the repository answers for one data set of one column: which token names it, which
 * reader or data set stands behind it, and what an offset write returns. The fixture keeps one
 * sensor column with one data set, and several answers are compared with the same lookup made on
 * the column directly. A failed lookup shows in the returned value: a token with null ids, a null
 * pointer or the code 12.
 */
#include "data/repository/RepositoryFixture.h"

#include "data/datasets/ZDataSet.h"
#include "data/inputs/InputTestSupport.h"
#include "data/parameters/FakeParameterManager.h"
#include "data/values/FixedIdentifiers.h"

namespace TestSupport {
namespace {

class DataSetLookupTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        sensor = Add<InputTests::FakeMeasurement>(ZDataSourceType::SensorMeasurement);
        dataSetId = sensor->AddDataSet(5);
    }

    StagingFolder staging;
    InputTests::FakeMeasurement* sensor = nullptr;
    QUuid dataSetId;
};

TEST_F(DataSetLookupTest, DataSetTokensComeFromTheDataSetOrTheColumn)
{
    const ZDataToken own = repository->GetDataSetToken(sensor->GetEUID(), dataSetId);
    EXPECT_EQ(own.GetDataSetID(), dataSetId);
    EXPECT_EQ(own.GetDataSetID(), sensor->DataSet(dataSetId)->GetDataToken().GetDataSetID());

    // The column is known but the data set is not: the token still names the column and only its
    // data set id is null.
    const ZDataToken missing = repository->GetDataSetToken(sensor->GetEUID(), QUuid::createUuid());
    EXPECT_EQ(missing.GetEUID(), sensor->GetEUID());
    EXPECT_TRUE(missing.GetDataSetID().isNull());

    // User-entered columns take any id: they make the data set on the first write.
    TestColumn* entered = AddOfType(ZDataSourceType::UserEnteredData);
    const QUuid anyId = QUuid::createUuid();
    const ZDataToken enteredToken = repository->GetDataSetTokenWithUnit(entered->GetEUID(), anyId, 0x0E01);
    EXPECT_EQ(enteredToken.GetEUID(), entered->GetEUID());
    EXPECT_EQ(enteredToken.GetDataSetID(), anyId);
    EXPECT_EQ(enteredToken.GetDataSourceType(), static_cast<quint32>(ZDataSourceType::UserEnteredData));
    EXPECT_EQ(enteredToken.GetUnitType(), 0x0E01);

    // The same unknown id that a user-entered column accepts is dropped for a constant. With an
    // unknown column even the EUID of the token is null.
    TestColumn* constant = AddOfType(ZDataSourceType::ExperimentalConstant);
    EXPECT_TRUE(repository->GetDataSetToken(constant->GetEUID(), anyId).GetDataSetID().isNull());
    EXPECT_TRUE(repository->GetDataSetToken(QUuid::createUuid(), anyId).GetEUID().isNull());
}

TEST_F(DataSetLookupTest, TheRunSelectorKeepsOnlyIdsOfRunRows)
{
    // The fake takes the place of the manager the repository made.
    ZDataParameterManager::DestroyCurrent();
    // Constructing the fake is all that installs it; it is not handed to the repository. That is
    // why the earlier manager is destroyed first.
    auto* parameters = new FakeParameterManager();
    const QUuid run = parameters->AddRun(1);
    const ZDataToken ofRun = repository->GetDataSetToken(RunSelectorEUID, run);
    EXPECT_EQ(ofRun.GetEUID(), RunSelectorEUID);
    EXPECT_EQ(ofRun.GetDataSetID(), run);
    EXPECT_EQ(ofRun.GetDataSourceType(), 0u);
    // An id that is no run still gives a token of the run selector, so a caller has to test the
    // data set id and not the EUID.
    const ZDataToken ofNothing = repository->GetDataSetToken(RunSelectorEUID, QUuid::createUuid());
    EXPECT_EQ(ofNothing.GetEUID(), RunSelectorEUID);
    EXPECT_TRUE(ofNothing.GetDataSetID().isNull());
}

TEST_F(DataSetLookupTest, ReadersAndDataSetsOfLiveMeasurementsOnly)
{
    const ZDataToken token(sensor->GetEUID(), dataSetId, ZDataSourceType::SensorMeasurement, -1);
    EXPECT_EQ(repository->GetDataReadByToken(token), sensor->GetDataRead(dataSetId));
    // Without this check the comparison above would also pass with null on both sides.
    EXPECT_NE(repository->GetDataReadByToken(token), nullptr);
    EXPECT_EQ(repository->GetDataReadByToken(ZDataToken(sensor->GetEUID(), QUuid(), 1000, -1)), nullptr);
    EXPECT_EQ(repository->GetDataSetOfMeasurement(sensor->GetEUID(), dataSetId), sensor->GetDataSet(dataSetId));

    // Only the deleted state changes; the token and the ids stay the same, so the null answers
    // below come from that state alone.
    sensor->SetDeleted(true);
    EXPECT_EQ(repository->GetDataReadByToken(token), nullptr);
    EXPECT_EQ(repository->GetDataSetOfMeasurement(sensor->GetEUID(), dataSetId), nullptr);
}

TEST_F(DataSetLookupTest, OffsetsGoToTheDataSetAndAnswerTwelveWithoutOne)
{
    // 0 reports success. The values are read back from the data set itself, 2.5 for the dependent
    // offset and -1.0 for the independent one, so a mix-up of the two would show.
    EXPECT_EQ(repository->SetDependentDataOffset(sensor->GetEUID(), dataSetId, 2.5), 0);
    EXPECT_EQ(sensor->DataSet(dataSetId)->GetDependentDataOffset(), 2.5);
    EXPECT_TRUE(sensor->DataSet(dataSetId)->HasOffsetTransactions());
    EXPECT_EQ(repository->SetIndependentDataOffset(sensor->GetEUID(), dataSetId, -1.0), 0);
    EXPECT_EQ(sensor->DataSet(dataSetId)->GetIndependentDataOffset(), -1.0);

    // Either missing half gives the same 12: here a known column with an unknown data set, next an
    // unknown column with an existing data set id.
    EXPECT_EQ(repository->SetDependentDataOffset(sensor->GetEUID(), QUuid::createUuid(), 1.0), 12);
    EXPECT_EQ(repository->SetIndependentDataOffset(QUuid::createUuid(), dataSetId, 1.0), 12);
}

}  // namespace
}  // namespace TestSupport
