/*
 * Checks how the repository compares two data tokens under a set of match flags, and what its
 * any-source token holds. The fixture swaps in a fake parameter manager with three run rows and
 * adds six columns that differ in source type and kind; a table of cases then sends token pairs
 * through TokensMatch. One further test repeats two matching pairs with a deleted column, and the
 * last looks at the any-source token on the plain repository fixture.
 */
#include "data/repository/RepositoryColumns.h"
#include "data/repository/RepositoryFixture.h"

#include "data/parameters/FakeParameterManager.h"
#include "data/values/FixedIdentifiers.h"

namespace TestSupport {
namespace {

using Flags = ZData::IRepository::TokenMatchFlag;

class TokensMatchTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it provides the repository whose manager is replaced
        // next and to which the columns are added.
        RepositoryTest::SetUp();
        // Takes the place of the manager the repository made; destroyed with
        // the repository.
        ZDataParameterManager::DestroyCurrent();
        parameters = new FakeParameterManager();
        // Two run rows that carry one run number, and a third with another.
        runOneA = parameters->AddRun(1);
        runOneB = parameters->AddRun(3);
        runTwo = parameters->AddRun(2);
        // Rows 1 and 3 get the value 1 and row 2 gets 2, so runOneA and runOneB differ as ids but
        // agree in run number, while runTwo agrees with neither.
        parameters->SetRunParameterValueByRunNumber(1, RunNumberParameterID, 1);
        parameters->SetRunParameterValueByRunNumber(3, RunNumberParameterID, 1);
        parameters->SetRunParameterValueByRunNumber(2, RunNumberParameterID, 2);
        time = Add<FakeIndependentColumn>(ZDataSourceType::Time, ZData::IIndependentMeasurement::TimeKind);
        otherTime = Add<FakeIndependentColumn>(ZDataSourceType::Time, ZData::IIndependentMeasurement::TimeKind);
        index = Add<FakeIndependentColumn>(ZDataSourceType::Index, ZData::IIndependentMeasurement::IndexKind);
        // force and otherForce share generic type 7 but not their source type, and pressure has
        // generic type 8. A match by kind therefore has to come from the generic type and not from
        // the source type.
        force = AddOfType(ZDataSourceType::SensorMeasurement);
        force->SetGenericTypeAndUnits(7, -1, true, false, 0);
        otherForce = AddOfType(ZDataSourceType::Calculation);
        otherForce->SetGenericTypeAndUnits(7, -1, true, false, 0);
        pressure = AddOfType(ZDataSourceType::SensorMeasurement);
        pressure->SetGenericTypeAndUnits(8, -1, true, false, 0);
    }

    // Takes the id and type straight from the column without asking the repository, so it also
    // makes a token for a column already marked deleted.
    static ZDataToken Token(const ZDataSource* column, const QUuid& dataSet = QUuid(), int unit = -1)
    {
        return ZDataToken(column->GetEUID(), dataSet, column->GetDataSourceType(), unit);
    }

    FakeParameterManager* parameters = nullptr;
    QUuid runOneA, runOneB, runTwo;
    FakeIndependentColumn* time = nullptr;
    FakeIndependentColumn* otherTime = nullptr;
    FakeIndependentColumn* index = nullptr;
    TestColumn* force = nullptr;
    TestColumn* otherForce = nullptr;
    TestColumn* pressure = nullptr;
};

TEST_F(TokensMatchTest, TheFiveStepsDecideInTurn)
{
    // Neither id belongs to a run row of the fake manager, which is what the unknown-run case
    // relies on.
    const QUuid setA = QUuid::createUuid();
    const QUuid setB = QUuid::createUuid();
    const ZDataToken any = repository->GetAnySourceToken();
    struct Case {
        const char* what;
        ZDataToken a, b;
        int flags;
        bool match;
    };
    // Several rows repeat a pair with other flags to show which step decides. runOneA against
    // runOneB matches under 0x12, as both rows carry run number 1, but fails under 0x32, where the
    // differing data set ids count. force against otherForce matches by kind alone and fails under
    // 0x11.
    const Case cases[] = {
        {"two null EUIDs, whatever the flags", ZDataToken(), ZDataToken(), 0x73, true},
        {"one null EUID", ZDataToken(), Token(force), 0, false},
        {"no flags", Token(force), Token(pressure), 0, true},
        {"same source", Token(force, setA), Token(force, setB), Flags::MatchSameSource, true},
        {"other source", Token(force), Token(otherForce), Flags::MatchSameSource, false},
        {"any-source id", any, Token(force), Flags::MatchSameSource, true},
        {"any-source id second", Token(pressure), any, Flags::MatchSameSource, true},
        {"two time columns", Token(time), Token(otherTime), Flags::MatchSameSource, true},
        {"time against index", Token(time), Token(index), Flags::MatchSameSource, false},
        {"time against a sensor", Token(time), Token(force), Flags::MatchSameSource, false},
        {"same kind", Token(force), Token(otherForce), Flags::MatchSameKind, true},
        {"other kind", Token(force), Token(pressure), Flags::MatchSameKind, false},
        {"same source wins over kind", Token(force), Token(otherForce), 0x11, false},
        {"same data set", Token(force, setA), Token(force, setA), 0x30, true},
        {"other data set", Token(force, setA), Token(force, setB), 0x30, false},
        {"equal run numbers", Token(force, runOneA), Token(force, runOneB), 0x12, true},
        {"other run numbers", Token(force, runOneA), Token(force, runTwo), 0x12, false},
        {"unknown run", Token(force, setA), Token(force, runOneA), 0x12, false},
        {"run numbers only when the data set is not asked", Token(force, runOneA), Token(force, runOneB), 0x32,
         false},
        {"same unit", Token(force, QUuid(), 3), Token(force, QUuid(), 3), Flags::MatchSameUnit, true},
        {"other unit", Token(force, QUuid(), 3), Token(force, QUuid(), 4), Flags::MatchSameUnit, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repository->TokensMatch(c.a, c.b, c.flags), c.match) << c.what;
}

TEST_F(TokensMatchTest, KindAndIndependentMatchesNeedLiveColumns)
{
    const ZDataToken forceToken = Token(force);
    const ZDataToken otherTimeToken = Token(otherTime);
    // Both pairs match in the table above while their columns are live, so the deletion alone
    // turns the results to false.
    otherForce->SetDeleted(true);
    otherTime->SetDeleted(true);
    EXPECT_FALSE(repository->TokensMatch(forceToken, Token(otherForce), Flags::MatchSameKind));
    EXPECT_FALSE(repository->TokensMatch(Token(time), otherTimeToken, Flags::MatchSameSource));
}

TEST_F(RepositoryTest, TheAnySourceTokenIsTheSameForTheProcessAndNamesNoColumn)
{
    const ZDataToken any = repository->GetAnySourceToken();
    // The id must not be null: a null id on just one side is a mismatch, so such a token could not
    // stand for any source.
    EXPECT_FALSE(any.GetEUID().isNull());
    EXPECT_TRUE(any.GetDataSetID().isNull());
    EXPECT_EQ(any.GetDataSourceType(), 0u);
    EXPECT_EQ(any.GetUnitType(), -1);
    EXPECT_EQ(repository->GetAnySourceToken().GetEUID(), any.GetEUID());
    EXPECT_EQ(repository->GetDataSource(any.GetEUID()), nullptr);
    EXPECT_NE(any.GetEUID(), RunSelectorEUID);
}

}  // namespace
}  // namespace TestSupport
