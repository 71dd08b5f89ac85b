#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QUuid>

#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/SymbolReachIndex.h"

namespace CalculatorTest {
namespace {

// Symbols a to e where each named pair "x needs y" is a dependency link.
class SymbolReachIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a", "b", "c", "d", "e"})
            symbols.append(NewSymbol(name));
    }
    void TearDown() override
    {
        for (CalcSymbol* symbol : symbols)
            FreeSymbol(symbol);
    }
    CalcSymbol* S(char name) const { return symbols[name - 'a']; }
    void Needs(char symbol, char other) { AddDependency(S(symbol), S(other)); }
    // Each two letters: the first needs the second ("dc cb" is d needs c, c needs b).
    void NeedsAll(const char* pairs)
    {
        for (const char* pair = pairs; pair[0] && pair[1]; pair += pair[2] ? 3 : 2)
            Needs(pair[0], pair[1]);
    }

    QList<CalcSymbol*> symbols;
};

TEST_F(SymbolReachIndexTest, AChainRulesOutEveryPathUpwardsAndKeepsThoseDownwards)
{
    // d needs c needs b needs a; e stands apart. "May" is only a filter: e
    // finished after a, so the walk still has to answer for e and a.
    NeedsAll("dc cb ba");
    const SymbolReachIndex index(symbols);
    ASSERT_FALSE(index.IsCircular());
    struct Case {
        char from, target;
        bool mayReach;
    };
    for (const Case& c : {Case{'a', 'b', false}, Case{'b', 'd', false}, Case{'c', 'd', false}, Case{'d', 'a', true},
                          Case{'c', 'a', true}, Case{'e', 'a', true}, Case{'a', 'e', false}}) {
        EXPECT_EQ(index.MayReach(S(c.from), S(c.target)), c.mayReach) << c.from << " to " << c.target;
        // The index never answers "no" where a walk finds a path.
        EXPECT_EQ(DependsOnAny(S(c.from), S(c.target), &index), DependsOn(S(c.from), S(c.target), false))
            << c.from << " to " << c.target;
    }
}

TEST_F(SymbolReachIndexTest, ASymbolSharingTheTargetsEuidCountsAsTheTarget)
{
    // b needs a; e carries c's EUID, as a column's symbol and its formula's name do.
    Needs('b', 'a');
    Needs('c', 'e');
    const QUuid column = QUuid::createUuid();
    S('e')->euid = column;
    S('d')->euid = column;
    const SymbolReachIndex index(symbols);
    EXPECT_TRUE(index.MayReach(S('c'), S('d'))) << "c reaches e, which has d's EUID";
    EXPECT_TRUE(DependsOnAny(S('c'), S('d'), &index));
    EXPECT_FALSE(index.MayReach(S('b'), S('d')));
}

TEST_F(SymbolReachIndexTest, AnAliasLeadsOnThroughItsPartner)
{
    // a is the bracketed symbol of a column whose formula b needs c.
    S('a')->isSourceAlias = 1;
    S('a')->partner = S('b');
    S('b')->partner = S('a');
    Needs('d', 'a');
    Needs('b', 'c');
    const SymbolReachIndex index(symbols);
    EXPECT_TRUE(index.MayReach(S('d'), S('c')));
    EXPECT_TRUE(DependsOnAny(S('d'), S('c'), &index));
    EXPECT_FALSE(index.MayReach(S('c'), S('d')));
}

TEST_F(SymbolReachIndexTest, ACircleOrAnUnwalkedSymbolLeavesTheAnswerToTheWalk)
{
    NeedsAll("ab bc ca");
    const SymbolReachIndex circular(symbols);
    EXPECT_TRUE(circular.IsCircular());
    EXPECT_TRUE(circular.MayReach(S('e'), S('d')));
    EXPECT_TRUE(DependsOnAny(S('a'), S('c'), &circular));

    const SymbolReachIndex partial(QList<CalcSymbol*>{S('d')});
    EXPECT_TRUE(partial.MayReach(S('a'), S('d'))) << "a was not walked";
    EXPECT_TRUE(DependsOnAny(S('b'), S('a'), nullptr));
}

}  // namespace
}  // namespace CalculatorTest
