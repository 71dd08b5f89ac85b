#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/calculator/tree/CalcSymbol.h"

class CalcSymbolTable;

// Who depends on whom among the symbols of one scope, read once from their
// dependency lists: for each symbol the symbols whose lists name it. The
// walk from one symbol costs what it visits, so an edit of a long chain of
// formulas does not pay for every pair of rows. Symbols of other scopes
// that the lists name are in the graph too. Entries can be marked (a live
// update marks the inputs it touched).
class ScopeDependencyGraph {
public:
    explicit ScopeDependencyGraph(const CalcSymbolTable& table);

    // What DirectDependents of the table's graph answers, in the same order,
    // from one pass over the lists without making the graph: the question an
    // edit of one row asks.
    static CalcSymbolVector DirectDependentsIn(const CalcSymbolTable& table, const CalcSymbol* symbol);

    bool Contains(const CalcSymbol* symbol) const;
    const CalcSymbolVector& DirectDependents(const CalcSymbol* symbol) const;
    // Every symbol that depends on the given one, directly or not, nearest first.
    CalcSymbolVector AllDependents(const CalcSymbol* symbol) const;
    // The dependents in levels: each level holds the symbols whose own
    // dependencies among the dependents are all in earlier levels. A circle
    // is taken as one level.
    std::vector<CalcSymbolVector> DependentLevels(const CalcSymbol* symbol) const;
    // False for a symbol outside the graph.
    bool Mark(const CalcSymbol* symbol);
    const std::vector<const CalcSymbol*>& Marked() const { return m_marked; }

private:
    std::unordered_map<const CalcSymbol*, CalcSymbolVector> m_dependents;
    std::unordered_set<const CalcSymbol*> m_members;
    std::vector<const CalcSymbol*> m_marked;
};
