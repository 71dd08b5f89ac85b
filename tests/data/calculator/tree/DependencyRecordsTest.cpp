/*
 * Tests the records that BuildDependencyRecords derives from a symbol table: what a symbol names
 * directly, what it reaches through others, and whether it lies on a circle. The fixture builds
 * small graphs in a table, which keeps the symbols, so the tests free none. A test sets up its
 * whole graph first and builds the list afterwards, since the queries work on the finished list.
 * The last test takes one graph through the queries for dependents, counts and marks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/calculator/tree/DependencyRecords.h"

namespace {

// A scope whose symbols are defined by assignments with dependency lists.
class DependencyRecordsTest : public ::testing::Test {
protected:
    // Reuses a symbol that exists already, so a circle can be built by making its members with
    // Plain first and defining them afterwards. The definition is made once; a later call adds
    // just the links.
    CalcSymbol* Defined(const char* name, std::initializer_list<CalcSymbol*> uses)
    {
        CalcSymbol* symbol = Plain(name);
        symbol->stype = NumberSymbol;
        if (!symbol->definition) {
            symbol->definition = NewNode(Assignment);
            symbol->definition->left.symbol = symbol;
        }
        // AddDependency puts a new link at the front, so going through the uses backwards leaves
        // the list in the order written by the caller: {t, other} gives t, then other.
        for (auto use = std::rbegin(uses); use != std::rend(uses); ++use)
            AddDependency(symbol, *use);
        return symbol;
    }
    CalcSymbol* Plain(const char* name)
    {
        bool created = false;
        return m_table.Lookup(name, true, created);
    }
    // Finds the record of a symbol by its pointer, so the tests need not rely on the order of the
    // records. The result is -1 when the symbol has no record, which callers rule out before
    // indexing.
    static int IndexOf(const DependencyRecordList& list, const CalcSymbol* symbol)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].symbol == symbol)
                return static_cast<int>(i);
        }
        return -1;
    }

    CalcSymbolTable m_table;
};

TEST_F(DependencyRecordsTest, ListsDirectAndIndirectDependencies)
{
    CalcSymbol* c = Defined("C", {});
    CalcSymbol* b = Defined("B", {c});
    CalcSymbol* a = Defined("A", {b});
    const DependencyRecordList list = BuildDependencyRecords(m_table, false);
    EXPECT_EQ(list.size(), 2u) << "C depends on nothing";
    const int index = IndexOf(list, a);
    ASSERT_GE(index, 0);
    // A names just B, and C is reached only through B, so C counts as indirect.
    EXPECT_EQ(list[index].direct, CalcSymbolVector{b});
    EXPECT_EQ(list[index].indirect, CalcSymbolVector{c});
    EXPECT_FALSE(list[index].circular);
    EXPECT_FALSE(IsMarked(list, index));
    EXPECT_TRUE(IsDependedOn(list, c));
    EXPECT_FALSE(IsDependedOn(list, a));
}

TEST_F(DependencyRecordsTest, FindsCircles)
{
    // All three must exist before the first is defined, because each definition needs a pointer to
    // the next symbol in the circle.
    CalcSymbol* a = Plain("A");
    CalcSymbol* b = Plain("B");
    CalcSymbol* c = Plain("C");
    Defined("A", {b});
    Defined("B", {c});
    Defined("C", {a});
    const DependencyRecordList all = BuildDependencyRecords(m_table, false);
    ASSERT_EQ(all.size(), 3u);
    for (const DependencyRecord& record : all)
        EXPECT_TRUE(record.circular) << record.symbol->name;
    // With true, circular symbols are left out, and here that is all of them.
    EXPECT_TRUE(BuildDependencyRecords(m_table, true).empty());
}

TEST_F(DependencyRecordsTest, ASymbolNamingItselfIsCircular)
{
    CalcSymbol* self = Plain("S");
    // AddDependency ignores a link from a symbol to itself, so this one is built by hand.
    self->dependencies = new SymbolDependency{self, nullptr};
    EXPECT_TRUE(BuildDependencyRecords(m_table, true).empty());
    EXPECT_EQ(BuildDependencyRecords(m_table, false).size(), 1u);
}

TEST_F(DependencyRecordsTest, GoesThroughTheScopeSymbolOfADataSource)
{
    CalcSymbol* column = Plain("[X]");
    CalcSymbol* x = Defined("X", {});
    column->scope = 4;
    // The column symbol has no dependencies of its own; its partner is what takes the walk from U
    // on to X.
    column->partner = x;
    x->partner = column;
    CalcSymbol* user = Defined("U", {column});
    const DependencyRecordList list = BuildDependencyRecords(m_table, false);
    const int index = IndexOf(list, user);
    ASSERT_GE(index, 0);
    EXPECT_EQ(list[index].indirect, CalcSymbolVector{x});
}

TEST_F(DependencyRecordsTest, FunctionsNeverGetARecord)
{
    CalcSymbol* x = Plain("x");
    // This function does have a dependency, so it is its type, not an empty list, that keeps it
    // out of the records.
    Defined("f", {x})->stype = UserFunctionSymbol;
    CalcSymbol* builtIn = Plain("sin");
    builtIn->stype = BuiltInFunctionSymbol;
    EXPECT_TRUE(BuildDependencyRecords(m_table, false).empty());
}

TEST_F(DependencyRecordsTest, PutsDependentsOnTheOneSymbolFirst)
{
    CalcSymbol* t = Defined("T", {});
    CalcSymbol* other = Defined("O", {});
    // Both uses T and O, Only uses T alone, and Far reaches T through Only. T and O use nothing
    // and so get no records.
    CalcSymbol* both = Defined("Both", {t, other});
    CalcSymbol* only = Defined("Only", {t});
    CalcSymbol* far = Defined("Far", {only});
    DependencyRecordList list = BuildDependencyRecords(m_table, false);
    CalcSymbolVector dependents;
    int count = -1;
    EXPECT_TRUE(CollectDependents(list, t, dependents, count));
    // Just Only names T and nothing else. Both also names O, and Far names Only instead of T, so
    // these two follow in an order the test leaves open.
    EXPECT_EQ(count, 1);
    ASSERT_EQ(dependents.size(), 3u);
    EXPECT_EQ(dependents.front(), only);
    EXPECT_NE(std::find(dependents.begin(), dependents.end(), both), dependents.end());
    EXPECT_NE(std::find(dependents.begin(), dependents.end(), far), dependents.end());

    int counted = 0;
    bool others = false;
    // Of the two dependencies of Both, T is in the given set and is counted, while O is not and
    // sets the flag for others.
    EXPECT_TRUE(CountDependencies(list, IndexOf(list, both), {t}, counted, others));
    EXPECT_EQ(counted, 1);
    EXPECT_TRUE(others);
    EXPECT_TRUE(CountDependencies(list, IndexOf(list, far), {t}, counted, others)) << "counted indirectly";
    EXPECT_FALSE(CountDependencies(list, 99, {t}, counted, others));

    CalcSymbolVector candidates;
    // The candidates are filtered and reordered: O drops out because it does not depend on T, and
    // Only moves ahead of Both.
    CollectDependentsOf(list, {t}, {both, only, other}, candidates, count);
    EXPECT_EQ(candidates, (CalcSymbolVector{only, both}));
    EXPECT_EQ(count, 1);

    EXPECT_TRUE(MarkSymbol(list, only, true));
    EXPECT_FALSE(MarkSymbol(list, other, true)) << "O has no record";
    EXPECT_TRUE(IsMarked(list, IndexOf(list, only)));
    // An index of -1, as IndexOf gives for a missing record, is answered with false, just as index
    // 99 is answered with null below.
    EXPECT_FALSE(IsMarked(list, -1));
    EXPECT_EQ(RecordSymbolAt(list, 99), nullptr);
    EXPECT_EQ(RecordSymbolAt(list, IndexOf(list, far)), far);
}

}  // namespace
