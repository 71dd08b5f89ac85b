/*
 * Exercises the set of scope containers: along which levels a name is looked up, where names and
 * containers can be created, and which containers hear about a changed or removed symbol. The
 * fixture fills the set with containers that write their calls to one shared log, and the tests
 * compare its lines, often including their order. Names such as "at2" exist at one level alone, so
 * a lookup reveals how far it went, while "x" exists at each level and shows which one wins.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <initializer_list>

#include "data/calculator/scopes/RecordingContainer.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcScopeSet.h"

namespace CalculatorTest {
namespace {

// A scope set without repository whose containers of the levels given
// record their calls; each level defines a name "at<level>" and all define
// "x" (level 2 also "k").
class ScopeSetTest : public ::testing::Test {
protected:
    ScopeSetTest() : scopes(nullptr, nullptr) {}

    // A container goes into the set before its names are created. Creating names may be logged, so
    // tests that read the log clear it after this call.
    void Make(std::initializer_list<int> levels)
    {
        for (int level : levels) {
            auto* container = new RecordingContainer(level, log);
            scopes.SetContainer(container);
            // The temporary byte array lives until the end of the full statement, so the pointer
            // from constData stays valid during the call.
            container->FindOrCreateSymbol(QStringLiteral("at%1").arg(level).toUtf8().constData());
            container->FindOrCreateSymbol("x");
        }
    }
    // Turns the symbol found into its level, with -1 for none, so a table of cases can state the
    // result as a plain number.
    int LevelFound(const char* name, int level)
    {
        const CalcSymbol* symbol = scopes.Lookup(name, level);
        return symbol ? symbol->scope : -1;
    }

    // Declared before scopes and so destroyed after it, because the containers were handed this
    // list to write to.
    QStringList log;
    CalcScopeSet scopes;
};

struct ChainCase {
    const char* name;
    int level;
    int found;  // the level of the symbol found, -1 none
};

class LooksUpAlongChains : public ScopeSetTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(LooksUpAlongChains, FromEachLevel)
{
    // Level 4 is left out because it has no container; the last case of the table shows that a
    // lookup from there finds nothing, not even "x".
    Make({0, 1, 2, 3, 5});
    EXPECT_EQ(LevelFound(GetParam().name, GetParam().level), GetParam().found)
        << GetParam().name << " from " << GetParam().level;
}

// A lookup from 0 goes on to 1 and 2, and one from 1 goes on to 2. Levels 3 and 5 each go straight
// to 2, so "at1" is not found from 3, nor "at3" from 5. The level asked comes first: "x" from 5 is
// found at 5.
INSTANTIATE_TEST_SUITE_P(CalcScopeSet, LooksUpAlongChains,
                         ::testing::Values(ChainCase{"x", 0, 0}, ChainCase{"at1", 0, 1}, ChainCase{"at2", 0, 2},
                                           ChainCase{"at0", 1, -1}, ChainCase{"at2", 1, 2}, ChainCase{"at1", 2, -1},
                                           ChainCase{"at2", 3, 2}, ChainCase{"at0", 3, -1}, ChainCase{"at1", 3, -1},
                                           ChainCase{"at2", 5, 2}, ChainCase{"at3", 5, -1}, ChainCase{"x", 5, 5},
                                           ChainCase{"x", 4, -1}));

TEST_F(ScopeSetTest, SkipsMissingInnerLevelsButNotMissingSideLevels)
{
    Make({0, 2});
    EXPECT_EQ(LevelFound("at2", 0), 2) << "level 0 goes straight to level 2";
    // With a container at level 3 the same lookup reaches level 2, as the table above shows.
    // Without one the search ends at once.
    EXPECT_EQ(scopes.Lookup("at2", 3), nullptr) << "no container of level 3, nothing at level 3";
}

TEST_F(ScopeSetTest, CreatesNamesOnlyAtContainerLevels)
{
    Make({1});
    EXPECT_EQ(scopes.CreateName("y", 4), nullptr);
    EXPECT_EQ(scopes.CreateName("y", 0), nullptr) << "no container of level 0";
    CalcSymbol* y = scopes.CreateName("y", 1);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->scope, 1);
    // Creating a name again returns the existing symbol, so pointers to it held elsewhere remain
    // valid.
    EXPECT_EQ(scopes.CreateName("y", 1), y);
    EXPECT_EQ(scopes.GetOrCreateContainer(4, 0), nullptr);
    ZCalcScopeContainer* made = scopes.GetOrCreateContainer(3, true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->OwnsDataSources());
    // An existing container is returned as it is, even though the flag differs from the one it was
    // made with.
    EXPECT_EQ(scopes.GetOrCreateContainer(3, false), made);
}

// The levels are listed in the order in which the containers must be told.
struct FanOutCase {
    int partnerScope;  // -2: no partner
    const char* levels;
};

class FansOutByThePartnersLevel : public ScopeSetTest, public ::testing::WithParamInterface<FanOutCase> {};

TEST_P(FansOutByThePartnersLevel, ToTheContainersThatSeeIt)
{
    Make({0, 1, 2, 3, 5});
    // Drops whatever filling the containers logged, so the lines that remain come from
    // SymbolChanged.
    log.clear();
    CalcSymbol* source = NewSymbol("[Voltage]");
    source->stype = SensorSymbol;
    CalcSymbol* partner = NewSymbol("Voltage");
    partner->scope = GetParam().partnerScope;
    // The link is set on both symbols. A partner of scope -1 is linked too, unlike the -2 case,
    // which leaves the source without a partner.
    if (GetParam().partnerScope != -2) {
        source->partner = partner;
        partner->partner = source;
    }
    scopes.SymbolChanged(source);
    QStringList levels;
    // A log line begins with the container's level, so its first word is enough to recover the
    // order.
    for (const QString& line : log)
        levels << line.section(' ', 0, 0);
    EXPECT_EQ(levels.join(' '), QString::fromLatin1(GetParam().levels));
    for (const QString& line : log)
        EXPECT_TRUE(line.endsWith(QStringLiteral(" propagate5 [Voltage]"))) << line.toStdString();
    FreeSymbol(partner);
    FreeSymbol(source);
}

// The change goes from the partner's level inwards: a partner at 1 reaches 1 and then 0. Levels 3
// and 5 hear of it only when the partner is at that very level, and level 4 has no container to
// tell. Without a partner, or with one of scope -1, it starts at 2.
INSTANTIATE_TEST_SUITE_P(CalcScopeSet, FansOutByThePartnersLevel,
                         ::testing::Values(FanOutCase{-2, "2 1 0"}, FanOutCase{-1, "2 1 0"}, FanOutCase{2, "2 1 0"},
                                           FanOutCase{1, "1 0"}, FanOutCase{0, "0"}, FanOutCase{3, "3"},
                                           FanOutCase{5, "5"}, FanOutCase{4, ""}));

TEST_F(ScopeSetTest, MarksARemovedSymbolAsDeletingWhileTheContainersLook)
{
    Make({1, 2});
    log.clear();
    CalcSymbol* source = NewSymbol("[Speed]");
    source->stype = CalculationSymbol;
    scopes.SymbolRemoved(source, true);
    // The containers saw type 14 during the call, while the next check finds the old type again,
    // so the mark is temporary. Level 2 is told before level 1.
    EXPECT_EQ(log, QStringList({"2 changed1 stype14 [Speed]", "1 changed1 stype14 [Speed]"}));
    EXPECT_EQ(source->stype, CalculationSymbol);
    FreeSymbol(source);
}

TEST_F(ScopeSetTest, ARemovedConstantsContainerIsForgottenByTheLevelsThatSawIt)
{
    Make({0, 1, 2});
    CalcSymbol* inner = scopes.CreateName("uses", 0);
    CalcSymbol* constant = scopes.FindContainerSymbol(2, "at2");
    // The name at level 0 now depends on a symbol that will be freed together with the level 2
    // container.
    AddDependency(inner, constant);
    log.clear();
    scopes.RemoveContainer(2);
    EXPECT_EQ(scopes.GetContainer(2), nullptr);
    EXPECT_TRUE(log.contains("1 changed0 stype0 at2"));
    EXPECT_TRUE(log.contains("0 changed0 stype0 at2"));
    EXPECT_TRUE(log.contains("0 forget at2"));
    // This was its one dependency, so the list has to be empty afterwards.
    EXPECT_EQ(inner->dependencies, nullptr) << "no dependency list points at a freed symbol";
}

TEST_F(ScopeSetTest, ClearContainerForgetsWithoutDeleting)
{
    Make({1});
    // Unlike RemoveContainer, this hands the container back still alive, and the caller then has
    // to delete it.
    ZCalcScopeContainer* container = scopes.ClearContainer(1);
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(scopes.HasContainer(1));
    EXPECT_NE(container->FindSymbol("at1"), nullptr);
    delete container;
}

// No containers are made here and the set has no repository, so each question must fall back to
// its neutral answer: a null pointer, -1, a null id or false.
TEST_F(ScopeSetTest, AnswersDataSourceQuestionsNeutrallyWithoutSymbols)
{
    int type = 0;
    int number = 0;
    EXPECT_EQ(scopes.FindDataSourceSymbolByEUID(QUuid::createUuid()), nullptr);
    EXPECT_EQ(scopes.FindBracketedDataSourceSymbol("x"), nullptr);
    EXPECT_EQ(scopes.GetDefaultUnit(nullptr), -1);
    EXPECT_EQ(scopes.GetUnitByName(nullptr, "m"), -1);
    EXPECT_TRUE(scopes.GetDataGroupId(nullptr, "Run 1").isNull());
    EXPECT_FALSE(scopes.DescribeDataGroup(QUuid::createUuid(), type, number));
}

}  // namespace
}  // namespace CalculatorTest
