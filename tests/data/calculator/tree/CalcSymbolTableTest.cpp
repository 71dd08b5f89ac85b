/*
 * Tests a table that finds calculator symbols by name, and the free functions that link symbols
 * through dependency lists, partners and vectors. The table tests mostly let the table create its
 * symbols; a symbol that is taken out belongs to the test, which frees it. The later tests make
 * symbols without a table and free them by hand. DependsOn and IsCircular are asked about
 * hand-built graphs with circles, aliases and a long chain, and an answer must not depend on the
 * walks made before it.
 */
#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include <string>
#include <vector>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/calculator/tree/FormulaText.h"

namespace CalcSymbolTableTests {

namespace {

// Returns the symbol of that name, creating it when it is absent because the second argument of
// Lookup is true. The created flag is dropped, since the callers need just the pointer.
CalcSymbol* Add(CalcSymbolTable& table, const char* name)
{
    bool created = false;
    return table.Lookup(name, true, created);
}

TEST(CalcSymbolTable, KeysNamesByTheirExactBytes)
{
    CalcSymbolTable table;
    CalcSymbol* upper = Add(table, "Voltage");
    CalcSymbol* lower = Add(table, "voltage");
    EXPECT_NE(upper, lower);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Find("Voltage"), upper);
    EXPECT_EQ(table.Find("VOLTAGE"), nullptr);
    // Starts as true so that the check after the lookup proves that Lookup writes false for a name
    // it finds, rather than leaving the variable alone.
    bool created = true;
    EXPECT_EQ(table.Lookup("voltage", true, created), lower);
    EXPECT_FALSE(created);
    EXPECT_EQ(table.Lookup("absent", false, created), nullptr);
    EXPECT_EQ(upper->stype, UnknownSymbol);
    EXPECT_EQ(upper->scope, -1);
}

TEST(CalcSymbolTable, InsertFreesThePreviousSymbolOfTheNameWithItsDefinition)
{
    CalcSymbolTable table;
    CalcSymbol* first = Add(table, "x");
    first->stype = NumberSymbol;
    // The old symbol gets a definition node with its own text, so the replacement has more than
    // the bare symbol to release.
    first->definition = NewNode(Number);
    first->definition->right.text = DuplicateText("1");
    // Made outside the table under the same name. Insert puts this pointer in the place of the old
    // one, so the count stays 1 and first must not be used any more.
    CalcSymbol* second = NewSymbol("x");
    EXPECT_EQ(table.Insert(second), second);
    EXPECT_EQ(table.Find("x"), second);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Insert(nullptr), nullptr);
}

TEST(CalcSymbolTable, RemoveLeavesASymbolOfAnAbsentNameAliveUnlessAsked)
{
    CalcSymbolTable table;
    // The table never holds this symbol. With false, Remove leaves it alone and its name can still
    // be read; with true it is freed all the same, so the test needs no FreeSymbol.
    CalcSymbol* outside = NewSymbol("free");
    table.Remove(outside, false);
    EXPECT_STREQ(outside->name, "free");
    table.Remove(outside, true);  // freed here
    CalcSymbol* inside = Add(table, "inside");
    // For a symbol the table does hold, false is enough to take it out, and the pointer is not
    // used again.
    table.Remove(inside, false);
    EXPECT_EQ(table.Count(), 0);
}

TEST(CalcSymbolTable, TakesSymbolsOutByNameAndByEuid)
{
    CalcSymbolTable table;
    // Both symbols carry the same EUID, so the test cannot know which of them TakeByEuid finds
    // first. That is why it later asks Find which name is left.
    const QUuid euid = QUuid::createUuid();
    Add(table, "a")->euid = euid;
    Add(table, "b")->euid = euid;
    CalcSymbol* taken = table.TakeByEuid(euid);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(table.Count(), 1) << "only the first of the two";
    QList<QUuid> euids;
    table.CollectEuids(euids);
    EXPECT_EQ(euids, QList<QUuid>{euid});
    FreeSymbol(taken);
    CalcSymbol* byName = table.TakeByName(table.Find("a") ? "a" : "b");
    EXPECT_NE(byName, nullptr);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.TakeByName("a"), nullptr);
    FreeSymbol(byName);
}

TEST(CalcSymbolTable, CursorWalksASnapshotAndSkipsSymbolsTakenOut)
{
    CalcSymbolTable table;
    for (const char* name : {"a", "b", "c"})
        Add(table, name);
    int seen = 0;
    // Null starts a walk, and the symbol last returned carries it on to the next one.
    for (CalcSymbol* symbol = table.NextSymbol(nullptr); symbol; symbol = table.NextSymbol(symbol)) {
        ++seen;
        if (seen == 1) {
            // Take out one not yet visited: the walk must not hand it out.
            for (CalcSymbol* other : table.Symbols()) {
                // Exactly one other symbol goes. Of a, b and c that leaves the current one and one
                // more, hence the expected count of 2; without the break both others would go and
                // the count would be 1.
                if (other != symbol) {
                    table.Remove(other, true);
                    break;
                }
            }
        }
    }
    EXPECT_EQ(seen, 2);
    CalcSymbol* first = table.NextSymbol(nullptr);
    // The address of a local variable stands for a pointer that the cursor did not return, for
    // which the walk gives null instead of going on.
    EXPECT_EQ(table.NextSymbol(reinterpret_cast<CalcSymbol*>(&seen)), nullptr) << "not the symbol last returned";
    EXPECT_NE(first, nullptr);
}

TEST(CalcSymbolTable, ListsItsSymbolsOnStandardOutput)
{
    CalcSymbolTable table;
    for (const char* name : {"a", "b", "c", "d", "e"})
        Add(table, name);
    AddDependency(table.Find("a"), table.Find("b"));
    testing::internal::CaptureStdout();
    // An argument of 0 sets no limit, so all five symbols are listed; the 2 further down stops
    // after two.
    EXPECT_EQ(table.listSymbols(0), 5);
    const std::string listing = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the listing begins with this heading.
    EXPECT_EQ(listing.rfind("Inside listSymbols; find up to 5 symbols\n", 0), 0u);
    // The entries are numbered from 0, so the fifth and last one carries a 4.
    EXPECT_NE(listing.find("  4: "), std::string::npos);
    EXPECT_NE(listing.find("a ( stype = 0, ftype = 0, value = 0.000000 ) ref:b \n"), std::string::npos);
    // The second listing is captured just to keep it out of the test's own output; its text is
    // thrown away and the returned count is what matters.
    testing::internal::CaptureStdout();
    EXPECT_EQ(table.listSymbols(2), 2);
    testing::internal::GetCapturedStdout();
}

TEST(CalcSymbol, KeepsDependencyListsUniqueAndWithoutItself)
{
    CalcSymbol* a = NewSymbol("a");
    CalcSymbol* b = NewSymbol("b");
    CalcSymbol* c = NewSymbol("c");
    AddDependency(a, a);
    AddDependency(a, b);
    AddDependency(a, b);
    AddDependency(a, c);
    // The link of a to itself and the second link to b added nothing. New links go to the front,
    // so adding b and then c gives the order c, b, which the copy keeps.
    SymbolDependency* copy = CopyDependencies(a->dependencies);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->symbol, c);
    EXPECT_EQ(copy->next->symbol, b);
    EXPECT_EQ(copy->next->next, nullptr);
    FreeDependencies(copy);
    // The type changes after the link was made, and the search still sees it, because the list
    // holds a pointer to the symbol.
    c->stype = SensorSymbol;
    EXPECT_EQ(FirstDependencyOfType(a, FirstMeasurementSymbol), c);
    RemoveDependency(a, c);
    EXPECT_EQ(FirstDependencyOfType(a, FirstMeasurementSymbol), nullptr);
    EXPECT_TRUE(DependenciesEqualVector(a->dependencies, CalcSymbolVector{b}));
    CalcSymbolVector all{a, b, c};
    FreeSymbolVector(all);
    EXPECT_TRUE(all.empty());
}

TEST(CalcSymbol, FindsCirclesThroughDefinitionsAndDataSourceAliases)
{
    CalcSymbol* a = NewSymbol("A");
    CalcSymbol* b = NewSymbol("B");
    AddDependency(a, b);
    AddDependency(b, a);
    // A symbol is not reported as depending on itself, even though a leads to b and b leads back
    // to a.
    EXPECT_FALSE(DependsOn(a, a, false));
    EXPECT_TRUE(DependsOn(a, b, true));
    // With false the dependencies of the listed symbols are followed, so b leads to a. With true
    // just the listed symbols themselves are compared with the target: {b} does not hold a, {a}
    // does.
    EXPECT_TRUE(IsCircular({b}, a, false));
    EXPECT_FALSE(IsCircular({b}, a, true));
    EXPECT_TRUE(IsCircular({a}, a, true));

    // A -> [X]; [X] is the alias of X, which is defined from A.
    CalcSymbol* c = NewSymbol("C");
    CalcSymbol* alias = NewSymbol("[X]");
    CalcSymbol* x = NewSymbol("X");
    alias->isSourceAlias = 1;
    // The alias has no dependencies of its own. A walk that reaches it goes on through its
    // partner, which gives the path from C over [X] and X back to C.
    alias->partner = x;
    x->partner = alias;
    AddDependency(c, alias);
    AddDependency(x, c);
    EXPECT_TRUE(DependsOn(c, c, false) == false);
    EXPECT_TRUE(IsCircular({alias}, c, false));
    EXPECT_TRUE(DependsOn(x, c, false));
    // No list names twin. It counts as reached because x leads to c, and c carries the same EUID.
    const QUuid shared = QUuid::createUuid();
    CalcSymbol* twin = NewSymbol("twin");
    twin->euid = shared;
    c->euid = shared;
    EXPECT_TRUE(IsCircular({x}, twin, false)) << "an equal EUID is the same target";
    for (CalcSymbol* symbol : {a, b, c, alias, x, twin})
        FreeSymbol(symbol);
}

// The walks skip a target that no list has named; every way of making a
// link marks the symbol it names, so no path is skipped that way.
TEST(CalcSymbol, AWalkFindsATargetWhateverMadeTheLinkToIt)
{
    enum Link { Added, FromVector, Copied };
    for (Link link : {Added, FromVector, Copied}) {
        SCOPED_TRACE(static_cast<int>(link));
        CalcSymbol* top = NewSymbol("top");
        CalcSymbol* middle = NewSymbol("middle");
        CalcSymbol* target = NewSymbol("target");
        // Just the upper half of the path exists at first, so the target cannot be reached until
        // one of the three branches adds the link from middle.
        AddDependency(top, middle);
        EXPECT_FALSE(target->isListed);
        EXPECT_FALSE(DependsOn(top, target, false));
        if (link == Added) {
            AddDependency(middle, target);
        } else if (link == FromVector) {
            middle->dependencies = DependenciesFromVector({target});
        } else {
            SymbolDependency* original = DependenciesFromVector({target});
            target->isListed = 0;  // as if only the copy had named it
            middle->dependencies = CopyDependencies(original);
            // The original goes before the walk is asked, so the copy must have links of its own.
            FreeDependencies(original);
        }
        EXPECT_TRUE(target->isListed);
        EXPECT_TRUE(DependsOn(top, target, false));
        EXPECT_TRUE(IsCircular({top}, target, false));
        // The mark stays once the link is gone: the walk then answers itself.
        RemoveDependency(middle, target);
        EXPECT_TRUE(target->isListed);
        EXPECT_FALSE(DependsOn(top, target, false));
        for (CalcSymbol* symbol : {top, middle, target})
            FreeSymbol(symbol);
    }
}

// The walks share their marks from one question to the next: a symbol
// marked by an earlier walk must not hide a path from a later one, and a
// chain long enough to grow the marks many times is walked to its end.
TEST(CalcSymbol, EachWalkStartsWithNoSymbolMarked)
{
    // Each symbol depends on the one before it, so a start reaches every lower index and no higher
    // one: 1500 reaches 1499 and 0, but 1499 does not reach 1500.
    std::vector<CalcSymbol*> chain;
    for (int i = 0; i < 3000; ++i) {
        chain.push_back(NewSymbol(("x" + std::to_string(i)).c_str()));
        if (i > 0)
            AddDependency(chain[i], chain[i - 1]);
    }
    CalcSymbol* unrelated = NewSymbol("unrelated");
    const struct {
        int from;
        int target;
        bool reaches;
    } cases[] = {
        {2999, 0, true},    {2999, 2998, true}, {0, 2999, false}, {1500, 1499, true},
        {1500, 0, true},    {1499, 1500, false}, {2, 0, true},    {1, 0, true},
    };
    for (const auto& c : cases) {
        // Marks every symbol below the start before the real question.
        EXPECT_FALSE(DependsOn(chain[c.from], unrelated, false));
        EXPECT_EQ(DependsOn(chain[c.from], chain[c.target], false), c.reaches) << c.from << " -> " << c.target;
        EXPECT_EQ(IsCircular({chain[c.from]}, chain[c.target], false), c.reaches) << c.from << " -> " << c.target;
    }
    // Going backwards frees a symbol before the one it depends on, so no list left in the chain
    // names a freed symbol.
    for (auto symbol = chain.rbegin(); symbol != chain.rend(); ++symbol)
        FreeSymbol(*symbol);
    FreeSymbol(unrelated);
}

TEST(CalcSymbol, FreeingAPartnerUnlinksTheOtherSide)
{
    CalcSymbol* alias = NewSymbol("[X]");
    CalcSymbol* x = NewSymbol("X");
    alias->partner = x;
    x->partner = alias;
    FreeSymbol(x);
    // Without the unlinking, the alias would be left pointing at a freed symbol.
    EXPECT_EQ(alias->partner, nullptr);
    FreeSymbol(alias);
}

TEST(CalcSymbol, EditsVectorsOfSymbols)
{
    CalcSymbol* a = NewSymbol("a");
    CalcSymbol* b = NewSymbol("b");
    CalcSymbol* c = NewSymbol("c");
    CalcSymbolVector symbols{a};
    EXPECT_TRUE(PrependSymbol(symbols, b));
    // Prepending a symbol that is already there changes nothing and still returns true, so true
    // does not mean that the vector grew.
    EXPECT_TRUE(PrependSymbol(symbols, b));
    EXPECT_EQ(symbols, (CalcSymbolVector{b, a}));
    EXPECT_TRUE(ReplaceSymbol(symbols, a, c));
    EXPECT_EQ(symbols, (CalcSymbolVector{b, c}));
    EXPECT_TRUE(ReplaceSymbol(symbols, b, c)) << "the new one is there: the old one goes";
    EXPECT_EQ(symbols, CalcSymbolVector{c});
    // By now a has been replaced, so there is nothing to exchange and the vector stays as it is.
    EXPECT_FALSE(ReplaceSymbol(symbols, a, b));
    EXPECT_TRUE(RemoveSymbolNamed(symbols, "c"));
    EXPECT_FALSE(RemoveSymbolNamed(symbols, "c"));
    // The list keeps the order of the vector, unlike repeated calls of AddDependency, which turn
    // it round. The comparison below ignores the order but not a missing symbol.
    SymbolDependency* list = DependenciesFromVector({a, b});
    EXPECT_EQ(list->symbol, a);
    EXPECT_TRUE(DependenciesEqualVector(list, {b, a}));
    EXPECT_FALSE(DependenciesEqualVector(list, {a}));
    FreeDependencies(list);
    EXPECT_EQ(FirstSymbolOfType({a, b}, UnknownSymbol), a);
    for (CalcSymbol* symbol : {a, b, c})
        FreeSymbol(symbol);
}

}  // namespace

}  // namespace CalcSymbolTableTests
