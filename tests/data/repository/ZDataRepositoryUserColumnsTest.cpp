/*
 * Checks the repository's factories for keyed-in columns and its list of sensor run numbers. The
 * first test registers a run, creates columns through four factories and resolves the returned
 * tokens back to the column objects to inspect them. The second gives runs to a sensor column, a
 * column of another type and a deleted one, and expects only the first to count.
 */
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/measurements/entered/ZSenseAndControlMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"
#include "data/values/DataSourceTypes.h"

#include <gtest/gtest.h>

namespace {

class RepositoryUserColumnsTest : public TestSupport::IndependentColumnTest {
protected:
    // Gives null both when the id is not registered and when the column is of another class, so
    // callers assert the result before using it.
    ZUserEnteredDataMeasurement* UserColumn(const ZDataToken& token)
    {
        return dynamic_cast<ZUserEnteredDataMeasurement*>(repository->GetDataSource(token.GetEUID()));
    }
};

TEST_F(RepositoryUserColumnsTest, KeyedInFactoriesRegisterColumnsOfTheAskedKind)
{
    const QUuid run = QUuid::createUuid();
    // The run is registered before any column exists; the data set lookups below show that a new
    // column gets a data set for a run already there.
    repository->RegisterRun(run, 1, QString());

    const ZDataToken tracking = repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Notes"), 2, true);
    ZUserEnteredDataMeasurement* notes = UserColumn(tracking);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(tracking.GetDataSourceType(), ZDataSourceType::UserEnteredData);
    EXPECT_EQ(notes->GetLongName(), QStringLiteral("Notes"));
    EXPECT_EQ(notes->GetDeclaredType(), 2);
    EXPECT_NE(notes->GetDataSetByID(run), nullptr);

    const QUuid chosen = QUuid::createUuid();
    EXPECT_EQ(repository->CreateUserEnteredMeasurement(QStringLiteral("Own id"), 3, false, chosen).GetEUID(), chosen);

    ZUserEnteredDataMeasurement* numbers =
        UserColumn(repository->CreateUserEnteredMeasurementOfKind(QStringLiteral("Numbers"), 1, 2, false));
    ASSERT_NE(numbers, nullptr);
    // Both answers follow the first number passed, 1, and not the 2 after it.
    EXPECT_EQ(numbers->GetDeclaredType(), 1);
    EXPECT_EQ(numbers->GetStorageKind(), 1);

    const QUuid senseId = QUuid::createUuid();
    const ZDataToken sense =
        repository->CreateSenseAndControlMeasurement(QStringLiteral("!SenseAndControl!"), 1, 2, 2, senseId);
    EXPECT_EQ(sense.GetEUID(), senseId);
    EXPECT_EQ(sense.GetDataSourceType(), ZDataSourceType::SenseAndControl);
    ZUserEnteredDataMeasurement* senseColumn = UserColumn(sense);
    ASSERT_NE(senseColumn, nullptr);
    EXPECT_NE(senseColumn->GetDataSetByID(run), nullptr);
}

TEST_F(RepositoryUserColumnsTest, SensorRunNumbersComeFromLiveSensorColumnsInAscendingOrder)
{
    TestSupport::FakeDataMeasurement* sensor = AddSource();
    // Run 3 is added before run 1, so the expected order 1, 3 cannot come from insertion. Run 7
    // drops out by its column's type and run 5 by the deletion.
    AddRun(*sensor, QUuid::createUuid(), 3, {1});
    AddRun(*sensor, QUuid::createUuid(), 1, {1});
    TestSupport::FakeDataMeasurement* other = AddSource();
    other->type = ZDataSourceType::UserEnteredData;
    AddRun(*other, QUuid::createUuid(), 7, {1});
    TestSupport::FakeDataMeasurement* deleted = AddSource();
    AddRun(*deleted, QUuid::createUuid(), 5, {1});
    deleted->SetDeleted(true);

    EXPECT_EQ(repository->GetSensorRunNumbers(), (QVector<int>{1, 3}));
}

}  // namespace
