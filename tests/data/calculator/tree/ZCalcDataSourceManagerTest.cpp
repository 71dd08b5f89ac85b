/*
 * Checks how the calculator's data-source symbols follow repository columns through adding,
 * deleting, undeleting, renaming and replacing, and how watches on data sets are counted. A test
 * causes a change through the repository or a column, or raises just the event. It then looks the
 * symbol up by bracketed name or by EUID and reads the shared log, to which the three recording
 * containers write. The log is cleared right before the step under test, so the expected lines
 * belong to that step alone.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <cmath>

#include "data/calculator/scopes/RecordingContainer.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcDataSourceManager.h"
#include "data/datasets/IDataInfo.h"
#include "data/measurements/single/ZExperimentalConstant.h"
#include "data/measurements/single/ZSingleValueChangedEventArgs.h"
#include "data/repository/RepositoryFixture.h"
#include "data/repository/RunColumns.h"
#include "data/sources/ZDataSourceEventArgs.h"

namespace CalculatorTest {
namespace {

// The real repository with a scope set whose containers 0, 1 and 2 record
// what the data-source symbols ask of them.
class DataSourceSymbolsTest : public TestSupport::RepositoryTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the scope set is built on the repository that the
        // base fixture provides.
        RepositoryTest::SetUp();
        scopes = std::make_unique<CalcScopeSet>(nullptr, repository);
        for (int level : {0, 1, 2})
            scopes->SetContainer(new RecordingContainer(level, log));
        symbols = scopes->GetDataSourceSymbols();
    }
    void TearDown() override
    {
        // The scope set goes while the repository is still there. From here on `symbols` dangles.
        scopes.reset();
        RepositoryTest::TearDown();
    }
    CalcSymbol* Symbol(const char* bracketed) const { return symbols->FindSourceSymbol(bracketed); }
    // Raises the event alone, without asking the repository to delete anything, so a test can
    // still use the column afterwards. The tests pass true for a deletion that keeps the column
    // and false for one that destroys it.
    void RaiseDeleted(ZData::IDataSource* source, bool keep)
    {
        ZData::ZDataSourceDeletedEventArgs args(source, keep);
        repository->DataSourceDeleted.Raise(*repository, args);
    }

    // Declared before `scopes`, so it is destroyed after it: the containers write to this list and
    // must not outlive it.
    QStringList log;
    // What run columns log: it outlives them, which the repository deletes
    // when the test ends.
    QStringList runLog;
    std::unique_ptr<CalcScopeSet> scopes;
    // Borrowed from `scopes`. A test that rebuilds the scope set has to fetch this pointer again.
    ZCalcDataSourceManager* symbols = nullptr;
};

struct TypeCase {
    int sourceType;
    int symbolType;  // -1 none
};

class MapsSourceTypes : public DataSourceSymbolsTest, public ::testing::WithParamInterface<TypeCase> {};

// Asks the static table first, then adds a real column of the type, so that the table and the
// handling of an added column are held to the same answer.
TEST_P(MapsSourceTypes, ToTheirSymbolTypes)
{
    EXPECT_EQ(ZCalcDataSourceManager::SymbolTypeForSource(GetParam().sourceType), GetParam().symbolType);
    TestSupport::TestColumn* column = AddOfType(GetParam().sourceType, QStringLiteral("Column"));
    const CalcSymbol* symbol = symbols->FindByEuid(column->GetEUID());
    if (GetParam().symbolType < 0) {
        EXPECT_EQ(symbol, nullptr);
        return;
    }
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->stype, GetParam().symbolType);
    EXPECT_EQ(symbol->scope, 4);
    EXPECT_EQ(symbol->isSourceAlias, 1);
    // Wrapping both sides in QByteArray compares the characters of the names and not their
    // addresses.
    EXPECT_EQ(QByteArray(symbol->name), QByteArray("[Column]"));
}

// Several source types share one symbol type: 1014 and 1016 both give RunParameterSymbol, 1003 and
// 1013 both give MeasurementSymbol. Type 200 is the case of a column that can be added but gets no
// symbol.
INSTANTIATE_TEST_SUITE_P(ZCalcDataSourceManager, MapsSourceTypes,
                         ::testing::Values(TypeCase{1000, SensorSymbol}, TypeCase{1001, UserEnteredSymbol},
                                           TypeCase{1002, TimeSymbol}, TypeCase{1003, MeasurementSymbol},
                                           TypeCase{1005, ModelRangeSymbol}, TypeCase{1007, CalculationSymbol},
                                           TypeCase{1014, RunParameterSymbol}, TypeCase{1015, TrialParameterSymbol},
                                           TypeCase{1016, RunParameterSymbol}, TypeCase{1017, TrialParameterSymbol},
                                           TypeCase{1013, MeasurementSymbol}, TypeCase{200, -1},
                                           TypeCase{100, NumberSymbol}, TypeCase{101, NumberSymbol}));

TEST(ZCalcDataSourceManagerTypes, GiveNoSymbolOutsideTheMappedTypes)
{
    // The repository keeps no column of these types, so only the table is asked.
    for (int type : {0, 102, 199, 999, 1018})
        EXPECT_EQ(ZCalcDataSourceManager::SymbolTypeForSource(type), -1) << type;
}

TEST_F(DataSourceSymbolsTest, MapsColumnsThatExistedBeforeIt)
{
    // With the scope set gone, no manager hears of the new column. The one built afterwards can
    // know it only by going through the columns already in the repository.
    scopes.reset();
    TestSupport::TestColumn* early = AddOfType(1001, QStringLiteral("Early"));
    scopes = std::make_unique<CalcScopeSet>(nullptr, repository);
    symbols = scopes->GetDataSourceSymbols();
    ASSERT_NE(Symbol("[Early]"), nullptr);
    EXPECT_EQ(Symbol("[Early]")->euid, early->GetEUID());
}

// Two columns may share a name, but a name lookup can give only one symbol. The first column holds
// the name, and the second is reached by its EUID until the first one goes.
TEST_F(DataSourceSymbolsTest, KeepsTheSecondColumnOfANameOnlyByItsEuid)
{
    TestSupport::TestColumn* first = AddOfType(1000, QStringLiteral("Voltage"));
    TestSupport::TestColumn* second = AddOfType(1000, QStringLiteral("Voltage"));
    CalcSymbol* firstSymbol = symbols->FindByEuid(first->GetEUID());
    CalcSymbol* secondSymbol = symbols->FindByEuid(second->GetEUID());
    ASSERT_NE(firstSymbol, nullptr);
    ASSERT_NE(secondSymbol, nullptr);
    EXPECT_NE(firstSymbol, secondSymbol);
    EXPECT_EQ(Symbol("[Voltage]"), firstSymbol);
    EXPECT_EQ(secondSymbol->euid, second->GetEUID());

    // The built-in columns are mapped too; each line is numbered in EUID order.
    const QStringList lines = symbols->DumpMapped(true);
    // Four lines are the least possible: the mapped count, the two Voltage columns and the deleted
    // count.
    ASSERT_GE(lines.size(), 4);
    // The first and last lines are totals, not symbols, so a dump of 10 lines has to report 8
    // mapped symbols.
    EXPECT_EQ(lines.first(), QStringLiteral("# Mapped symbols found = %1").arg(lines.size() - 2));
    EXPECT_EQ(lines.last(), QStringLiteral("# Deleted symbols found = 0"));
    const QString firstLine =
        QStringLiteral("[Voltage] ( stype = 7, ftype = 0, value = 0 ) ID = %1").arg(first->GetEUID().toString());
    // The star before the EUID marks the symbol that is mapped but does not hold its name.
    const QString secondLine =
        QStringLiteral("[Voltage] ( stype = 7, ftype = 0, value = 0 ) ID = *%1").arg(second->GetEUID().toString());
    QStringList voltageLines;
    for (int i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines.at(i).startsWith(QStringLiteral("%1: ").arg(i - 1))) << lines.at(i).toStdString();
        if (lines.at(i).contains(QStringLiteral("[Voltage]")))
            voltageLines << lines.at(i).section(QStringLiteral(": "), 1);
    }
    // The order of the EUIDs does not follow the order in which the columns were added, so the
    // expected order is worked out from the ids themselves.
    const bool firstSorted = first->GetEUID() < second->GetEUID();
    EXPECT_EQ(voltageLines, firstSorted ? QStringList({firstLine, secondLine}) : QStringList({secondLine, firstLine}));

    RaiseDeleted(first, true);
    EXPECT_EQ(Symbol("[Voltage]"), secondSymbol) << "the second column takes the name";
    EXPECT_FALSE(symbols->Mapped().contains(first->GetEUID()));
    // The symbol that held the name is kept among the deleted ones, where an undelete can find it.
    EXPECT_TRUE(symbols->DeletedSymbols().contains(firstSymbol));
}

TEST_F(DataSourceSymbolsTest, DeletingTheSecondColumnOfANameLeavesTheFirstInPlace)
{
    TestSupport::TestColumn* first = AddOfType(1000, QStringLiteral("Voltage"));
    TestSupport::TestColumn* second = AddOfType(1000, QStringLiteral("Voltage"));
    CalcSymbol* firstSymbol = symbols->FindByEuid(first->GetEUID());
    CalcSymbol* secondSymbol = symbols->FindByEuid(second->GetEUID());
    // The same event as in the test before, but for the column without the name: nothing has to be
    // promoted, and the name stays with the first symbol.
    RaiseDeleted(second, true);
    EXPECT_EQ(Symbol("[Voltage]"), firstSymbol);
    EXPECT_FALSE(symbols->Mapped().contains(second->GetEUID()));
    // Unlike a symbol that held its name, this one is not put among the deleted symbols, even
    // though the event says the column is kept.
    EXPECT_FALSE(symbols->DeletedSymbols().contains(secondSymbol));
    EXPECT_EQ(QByteArray(secondSymbol->name), QByteArray("[Voltage]")) << "retired, still readable";
}

TEST_F(DataSourceSymbolsTest, DeleteAndUndeleteGiveBackTheSameRecord)
{
    TestSupport::TestColumn* notes = AddOfType(1001, QStringLiteral("Notes"));
    CalcSymbol* before = Symbol("[Notes]");
    ASSERT_NE(before, nullptr);
    log.clear();
    // Goes through the repository's own delete and not RaiseDeleted, since the undelete below
    // needs a column that the repository really holds as deleted.
    ASSERT_TRUE(repository->DeleteDataSource(notes->GetEUID(), true));
    EXPECT_EQ(Symbol("[Notes]"), nullptr);
    // The whole list is compared, so the order counts as well: level 2 is told first and level 0
    // last.
    EXPECT_EQ(log, QStringList({"2 changed1 stype14 [Notes]", "1 changed1 stype14 [Notes]",
                                "0 changed1 stype14 [Notes]"}));
    EXPECT_EQ(before->stype, UserEnteredSymbol);
    log.clear();
    ASSERT_TRUE(repository->UndeleteDataSource(notes->GetEUID()));
    // The same pointer has to come back, not an equal symbol: whatever still refers to the record
    // by address is then right again.
    EXPECT_EQ(Symbol("[Notes]"), before);
    EXPECT_EQ(symbols->FindByEuid(notes->GetEUID()), before);
    EXPECT_TRUE(symbols->DeletedSymbols().isEmpty());
    EXPECT_EQ(log, QStringList({"2 propagate5 [Notes]", "1 propagate5 [Notes]", "0 propagate5 [Notes]"}));
}

TEST_F(DataSourceSymbolsTest, ADestroyedColumnsSymbolIsRetiredAndStaysReadable)
{
    TestSupport::TestColumn* notes = AddOfType(1001, QStringLiteral("Notes"));
    CalcSymbol* symbol = Symbol("[Notes]");
    // The plain name is the formula's own symbol at level 1. LinkPartner pairs it with the
    // bracketed symbol of the column.
    CalcSymbol* formula = scopes->CreateName("Notes", 1);
    ASSERT_TRUE(symbols->LinkPartner(formula));
    RaiseDeleted(notes, false);
    EXPECT_EQ(Symbol("[Notes]"), nullptr);
    // Both ends of the pair have to be cleared, or one symbol would go on pointing at a partner
    // that no longer belongs to it.
    EXPECT_EQ(formula->partner, nullptr);
    EXPECT_EQ(symbol->partner, nullptr);
    EXPECT_EQ(QByteArray(symbol->name), QByteArray("[Notes]"));
}

TEST_F(DataSourceSymbolsTest, ARenameReachesEveryFormulaThatUsedTheOldName)
{
    TestSupport::TestColumn* calc = AddOfType(1007, QStringLiteral("Calc1"));
    CalcSymbol* old = Symbol("[Calc1]");
    ASSERT_NE(old, nullptr);
    CalcSymbol* formula = scopes->CreateName("Calc1", 1);
    formula->stype = CalculationSymbol;
    formula->euid = calc->GetEUID();
    ASSERT_TRUE(symbols->LinkPartner(formula));
    // The two dependents sit in different containers, levels 1 and 0, so the rename has to repoint
    // references beyond the level of the formula itself.
    CalcSymbol* user = scopes->CreateName("twice", 1);
    AddDependency(user, old);
    CalcSymbol* inner = scopes->CreateName("inner", 0);
    AddDependency(inner, old);
    log.clear();

    calc->SetLongName(QStringLiteral("Speed"));

    CalcSymbol* speed = Symbol("[Speed]");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(Symbol("[Calc1]"), nullptr);
    EXPECT_EQ(speed->stype, CalculationSymbol);
    EXPECT_EQ(speed->euid, calc->GetEUID());
    EXPECT_EQ(symbols->FindByEuid(calc->GetEUID()), speed);
    // The partner is reached from the new symbol and not through `formula`, so the test does not
    // demand that the renamed partner is the same record as before.
    ASSERT_NE(speed->partner, nullptr);
    EXPECT_EQ(QByteArray(speed->partner->name), QByteArray("Speed"));
    EXPECT_EQ(speed->partner->partner, speed);
    EXPECT_EQ(speed->partner->stype, CalculationSymbol);
    EXPECT_EQ(FirstDependencyOfType(user, CalculationSymbol), speed);
    EXPECT_EQ(FirstDependencyOfType(inner, CalculationSymbol), speed);
    // Each line gives the level, the call with the new name, and the old name. Only their presence
    // is checked, not their order or what else was logged.
    EXPECT_TRUE(log.contains("0 rename0->[Speed] [Calc1]"));
    EXPECT_TRUE(log.contains("1 rename0->[Speed] [Calc1]"));
    EXPECT_TRUE(log.contains("2 rename0->[Speed] [Calc1]"));
    EXPECT_EQ(QByteArray(old->name), QByteArray("[Calc1]")) << "the retired symbol stays readable";
}

TEST_F(DataSourceSymbolsTest, AChangedDescriptionMapsTheColumnAgainForEveryFormula)
{
    TestSupport::TestColumn* sensor = AddOfType(1000, QStringLiteral("Voltage"));
    CalcSymbol* before = Symbol("[Voltage]");
    ASSERT_NE(before, nullptr);
    CalcSymbol* user = scopes->CreateName("twice", 1);
    AddDependency(user, before);
    log.clear();

    // Raises the event without changing any name, so the old and the new name in the log are both
    // [Voltage]. Mapping the column again must still move the dependents to the symbol now found.
    ZData::IDataSource& face = *sensor->GetDataSourceInterface();
    face.ChannelNameChanged.Raise(face);

    CalcSymbol* after = Symbol("[Voltage]");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(symbols->FindByEuid(sensor->GetEUID()), after);
    EXPECT_EQ(after->euid, sensor->GetEUID());
    EXPECT_EQ(after->stype, SensorSymbol);
    EXPECT_EQ(FirstDependencyOfType(user, SensorSymbol), after);
    for (const char* line : {"0 rename0->[Voltage] [Voltage]", "1 rename0->[Voltage] [Voltage]",
                             "2 rename0->[Voltage] [Voltage]"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(QByteArray(before->name), QByteArray("[Voltage]")) << "the retired symbol stays readable";

    // After the deletion the same event must reach no container. An empty log shows that the
    // manager has dropped its handler on the column.
    RaiseDeleted(sensor->GetDataSourceInterface(), true);
    log.clear();
    face.ChannelNameChanged.Raise(face);
    EXPECT_TRUE(log.isEmpty()) << "a deleted column is no longer followed";
}

TEST_F(DataSourceSymbolsTest, AnImaginarySingleValueBecomesNaN)
{
    auto* constant = new ZExperimentalConstant(QUuid::createUuid(), true);
    repository->RegisterSingleValueSource(QStringLiteral("g"), constant, ZDataValue(9.81));
    CalcSymbol* g = Symbol("[g]");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->stype, NumberSymbol);
    EXPECT_DOUBLE_EQ(g->value, 9.81);
    EXPECT_EQ(scopes->FindDataSourceSymbolByName("g"), g) << "a constant is found by its plain name";
    log.clear();
    // The arguments are the old and the new value. The square root of -4 is 2i, which a symbol's
    // plain double cannot hold, so NaN takes its place.
    ZData::ZSingleValueChangedEventArgs args(ZDataValue(9.81), ZDataValue::Sqrt(ZDataValue(-4.0)));
    ZData::ISingleValueDataSource* face = constant->GetSingleValueInterface();
    face->ZSingleValueChanged.Raise(*face, args);
    // NaN is unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(g->value));
    // A changed value is passed on from level 0 up to 2, the reverse of the order seen for delete
    // and undelete.
    EXPECT_EQ(log, QStringList({"0 propagate1 [g]", "1 propagate1 [g]", "2 propagate1 [g]"}));
}

TEST_F(DataSourceSymbolsTest, RetargetsReferencesWhenAColumnIsReplaced)
{
    TestSupport::TestColumn* a = AddOfType(1001, QStringLiteral("A"));
    TestSupport::TestColumn* b = AddOfType(1001, QStringLiteral("B"));
    log.clear();
    // Names the replaced column first and its successor second. Only the event is raised, so both
    // columns still exist and each container is asked to move references from [A] to [B].
    ZData::ZDataSourceReplacedEventArgs args(a->GetEUID(), b->GetEUID(), 0, QStringLiteral("B"));
    repository->DataSourceReplaced.Raise(*repository, args);
    EXPECT_EQ(log, QStringList({"2 retarget->[B] [A]", "1 retarget->[B] [A]", "0 retarget->[B] [A]"}));
}

TEST_F(DataSourceSymbolsTest, CountsDataSetWatches)
{
    auto* column = Add<TestSupport::RunColumn>(QStringLiteral("Entered"), runLog, 1001, false);
    // Both ids start out null and are filled in by CreateDataSet. The different watch counts below
    // rely on the two being distinct.
    QUuid first;
    QUuid second;
    column->CreateDataSet(first, QStringLiteral("One"), 1, 1);
    column->CreateDataSet(second, QStringLiteral("Two"), 2, 1);
    ZData::IDataInfo* firstSet = column->GetDataSet(first);
    ZData::IDataInfo* secondSet = column->GetDataSet(second);
    ASSERT_NE(firstSet, nullptr);
    ASSERT_NE(secondSet, nullptr);
    // Others may already listen to the data set, so the checks compare with this count and not
    // with zero.
    const int handlersBefore = firstSet->DataSetNameChanged.HandlerCount();

    // Two watches on the first set and one on the second: the count goes up with each call, while
    // the handler is added only with the first.
    symbols->WatchDataSet(column->GetEUID(), first);
    symbols->WatchDataSet(column->GetEUID(), first);
    symbols->WatchDataSet(column->GetEUID(), second);
    EXPECT_EQ(symbols->WatchCount(column->GetEUID(), first), 2);
    EXPECT_EQ(firstSet->DataSetNameChanged.HandlerCount(), handlersBefore + 1) << "subscribed once";

    log.clear();
    ZData::ZDataSetNameChangedEventArgs renamed(QStringLiteral("Renamed"));
    firstSet->DataSetNameChanged.Raise(*firstSet, renamed);
    // One line from each of the three containers. The second watch on the same set must not double
    // them.
    EXPECT_EQ(log.size(), 3);
    EXPECT_TRUE(log.first().endsWith(first.toString()));

    // The answer tells whether this call ended the last watch: false as the count falls from 2 to
    // 1, true from 1 to 0, when the handler goes too, and false again below once nothing is left
    // to end.
    EXPECT_FALSE(symbols->UnwatchDataSet(column->GetEUID(), first));
    EXPECT_EQ(firstSet->DataSetNameChanged.HandlerCount(), handlersBefore + 1);
    EXPECT_TRUE(symbols->UnwatchDataSet(column->GetEUID(), first)) << "the first record of the list";
    EXPECT_EQ(firstSet->DataSetNameChanged.HandlerCount(), handlersBefore);
    EXPECT_EQ(symbols->WatchCount(column->GetEUID(), second), 1);
    EXPECT_FALSE(symbols->UnwatchDataSet(column->GetEUID(), first));
    symbols->WatchDataSet(column->GetEUID(), QUuid::createUuid());
    EXPECT_EQ(symbols->WatchCount(column->GetEUID(), QUuid()), 0) << "a missing data set is not watched";
}

}  // namespace
}  // namespace CalculatorTest
