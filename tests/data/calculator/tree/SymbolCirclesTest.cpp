#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include <random>
#include <string>
#include <vector>

#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/SymbolCircles.h"

namespace CalculatorTest {
namespace {

// What the checker asks of one row defining target from references: a
// reference to the target or its partner, or a walk from a reference (or
// an alias's partner) that reaches the target.
bool RowIsCircular(const SymbolCircles::Definition& definition)
{
    const CalcSymbol* target = definition.target;
    for (const CalcSymbol* reference : definition.references) {
        if (reference == target || reference->partner == target || DependsOn(reference, target, false))
            return true;
        if (reference->isSourceAlias && reference->partner && DependsOn(reference->partner, target, false))
            return true;
    }
    return false;
}

// Symbols a to h; "xy" links are dependency lists, as a defined row leaves them.
class SymbolCirclesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (char name = 'a'; name <= 'h'; ++name)
            symbols.push_back(NewSymbol(std::string(1, name).c_str()));
    }
    void TearDown() override
    {
        for (CalcSymbol* symbol : symbols)
            FreeSymbol(symbol);
    }
    CalcSymbol* S(char name) const { return symbols[static_cast<std::size_t>(name - 'a')]; }
    // Each two letters: the first needs the second ("dc cb" is d needs c, c needs b).
    void NeedsAll(const char* pairs)
    {
        for (const char* pair = pairs; pair[0] && pair[1]; pair += pair[2] ? 3 : 2)
            AddDependency(S(pair[0]), S(pair[1]));
    }
    // A defined row: its references are the target's dependency list.
    SymbolCircles::Definition Defined(char target) const
    {
        SymbolCircles::Definition definition;
        definition.target = S(target);
        for (const SymbolDependency* link = S(target)->dependencies; link; link = link->next)
            definition.references.push_back(link->symbol);
        return definition;
    }
    // A row still waiting: it has references, its target no list yet.
    SymbolCircles::Definition Waiting(char target, const char* references) const
    {
        SymbolCircles::Definition definition;
        definition.target = S(target);
        for (const char* name = references; *name; ++name)
            definition.references.push_back(S(*name));
        return definition;
    }
    std::string OnCircle(const SymbolCircles& circles) const
    {
        std::string names;
        for (char name = 'a'; name <= 'h'; ++name)
            if (circles.IsOnCircle(S(name)))
                names += name;
        return names;
    }

    std::vector<CalcSymbol*> symbols;
};

TEST_F(SymbolCirclesTest, ChainsAndCirclesOfDependencyLists)
{
    const struct {
        const char* name;
        const char* links;
        const char* defined;
        const char* onCircle;
    } cases[] = {
        {"a chain", "dc cb ba", "abcd", ""},
        {"a pair", "ab ba", "ab", "ab"},
        {"a circle beside a chain that reads it", "ab bc ca dc ed fe", "abcdef", "abc"},
        {"a circle below a name that is not defined in the load", "ab bc ca", "a", "abc"},
        {"two circles joined by a link", "ab ba cd dc ca", "abcd", "abcd"},
        {"a diamond", "ab ac bd cd", "abcd", ""},
        {"nothing defined", "ab ba", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        symbols.clear();
        SetUp();
        NeedsAll(c.links);
        std::vector<SymbolCircles::Definition> definitions;
        for (const char* name = c.defined; *name; ++name)
            definitions.push_back(Defined(*name));
        EXPECT_EQ(OnCircle(SymbolCircles(definitions)), c.onCircle);
    }
}

TEST_F(SymbolCirclesTest, ASelfReferenceIsACircleOfOne)
{
    SymbolCircles::Definition self;
    self.target = S('a');
    self.references = {S('b'), S('a')};
    const SymbolCircles circles({self});
    EXPECT_TRUE(circles.IsOnCircle(S('a')));
    EXPECT_FALSE(circles.IsOnCircle(S('b')));
}

TEST_F(SymbolCirclesTest, RowsWaitingForEachOtherCloseACircleThroughTheirReferences)
{
    // Neither name has a list yet: only the rows' references join them.
    const SymbolCircles waiting({Waiting('a', "b"), Waiting('b', "a"), Waiting('c', "a")});
    EXPECT_EQ(OnCircle(waiting), "ab");
    // A name defined twice joins the references of both rows.
    NeedsAll("ca");
    const SymbolCircles twice({Defined('c'), Waiting('a', "d"), Waiting('a', "c")});
    EXPECT_EQ(OnCircle(twice), "ac");
}

TEST_F(SymbolCirclesTest, AnAliasLeadsThroughItsPartnerAndAnEqualEuidCountsAsTheName)
{
    // b is the bracketed symbol of the column that a computes; a needs c, c needs b.
    S('b')->isSourceAlias = 1;
    S('b')->partner = S('a');
    S('a')->partner = S('b');
    NeedsAll("ac cb");
    EXPECT_EQ(OnCircle(SymbolCircles({Defined('a'), Defined('c')})), "abc");

    // e carries d's EUID, as a column's symbol and its formula's name do; d needs f, f needs e.
    const QUuid column = QUuid::createUuid();
    S('d')->euid = column;
    S('e')->euid = column;
    NeedsAll("df fe");
    const SymbolCircles byEuid({Defined('d'), Defined('f')});
    EXPECT_TRUE(byEuid.IsOnCircle(S('d')));
    EXPECT_TRUE(byEuid.IsOnCircle(S('f')));
    EXPECT_TRUE(RowIsCircular(Defined('d'))) << "the walk agrees";
}

TEST_F(SymbolCirclesTest, ALongChainIsSearchedWithoutRecursionAndACircleBesideItIsFound)
{
    std::vector<CalcSymbol*> chain;
    std::vector<SymbolCircles::Definition> definitions;
    for (int i = 0; i < 200000; ++i) {
        chain.push_back(NewSymbol(("x" + std::to_string(i)).c_str()));
        // Each name carries the EUID of its own column, which is no circle.
        chain.back()->euid = QUuid::createUuid();
        SymbolCircles::Definition definition;
        definition.target = chain.back();
        if (i > 0) {
            AddDependency(chain[i], chain[i - 1]);
            definition.references.push_back(chain[i - 1]);
        }
        definitions.push_back(definition);
    }
    NeedsAll("ab ba");
    definitions.push_back(Defined('a'));
    definitions.push_back(Defined('b'));
    const SymbolCircles circles(definitions);
    EXPECT_TRUE(circles.IsOnCircle(S('a')));
    EXPECT_TRUE(circles.IsOnCircle(S('b')));
    int chainOnCircle = 0;
    for (const CalcSymbol* symbol : chain)
        chainOnCircle += circles.IsOnCircle(symbol) ? 1 : 0;
    EXPECT_EQ(chainOnCircle, 0);
    for (auto symbol = chain.rbegin(); symbol != chain.rend(); ++symbol)
        FreeSymbol(*symbol);
}

// Random graphs with aliases, shared EUIDs and waiting rows: every row the
// checker's walk would call circular has its name reported; with plain
// lists only (no alias, no EUID, every row defined) the two answers agree.
TEST_F(SymbolCirclesTest, EveryNameTheWalkFindsCircularIsReported)
{
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> pick(0, 7);
    std::bernoulli_distribution link(0.18);
    std::bernoulli_distribution often(0.3);
    for (int round = 0; round < 400; ++round) {
        TearDown();
        symbols.clear();
        SetUp();
        const bool plain = round % 2 == 0;
        for (CalcSymbol* from : symbols)
            for (CalcSymbol* to : symbols)
                if (from != to && link(random))
                    AddDependency(from, to);
        if (!plain) {
            CalcSymbol* alias = S(static_cast<char>('a' + pick(random)));
            CalcSymbol* computed = S(static_cast<char>('a' + pick(random)));
            if (alias != computed) {
                alias->isSourceAlias = 1;
                alias->partner = computed;
                computed->partner = alias;
            }
            const QUuid shared = QUuid::createUuid();
            S(static_cast<char>('a' + pick(random)))->euid = shared;
            S(static_cast<char>('a' + pick(random)))->euid = shared;
        }
        std::vector<SymbolCircles::Definition> definitions;
        for (char name = 'a'; name <= 'h'; ++name) {
            if (!often(random) && !plain)
                continue;
            if (plain || often(random)) {
                definitions.push_back(Defined(name));
                continue;
            }
            SymbolCircles::Definition waiting;
            waiting.target = S(name);
            waiting.references.push_back(S(static_cast<char>('a' + pick(random))));
            definitions.push_back(waiting);
        }
        const SymbolCircles circles(definitions);
        for (const SymbolCircles::Definition& definition : definitions) {
            const bool walkFinds = RowIsCircular(definition);
            if (plain) {
                EXPECT_EQ(circles.IsOnCircle(definition.target), walkFinds)
                    << "round " << round << ", " << definition.target->name;
            } else if (walkFinds) {
                EXPECT_TRUE(circles.IsOnCircle(definition.target))
                    << "round " << round << ", " << definition.target->name;
            }
        }
    }
}

}  // namespace
}  // namespace CalculatorTest
