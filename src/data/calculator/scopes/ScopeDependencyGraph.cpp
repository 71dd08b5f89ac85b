/*
 * Turns the symbols' dependency lists round: a list names what its symbol reads, and the graph
 * answers who reads a symbol. The constructor makes one pass over the table; AllDependents then
 * walks the stored dependents breadth first, and DependentLevels sorts that result by what each
 * symbol still waits for. The graph keeps plain pointers and DependentLevels reads the lists
 * again, so symbols and lists must stay as they were between building and asking.
 */
#include "data/calculator/scopes/ScopeDependencyGraph.h"

#include <algorithm>
#include <deque>

#include "data/calculator/tree/CalcSymbolTable.h"

namespace {

// The symbols whose lists the graph reads.
bool HasGraphedDependencies(const CalcSymbol* symbol)
{
    return symbol->dependencies && symbol->stype != BuiltInFunctionSymbol;
}

}  // namespace

CalcSymbolVector ScopeDependencyGraph::DirectDependentsIn(const CalcSymbolTable& table, const CalcSymbol* symbol)
{
    CalcSymbolVector dependents;
    if (!symbol)
        return dependents;
    table.ForEachSymbol([&](CalcSymbol* candidate) {
        if (candidate == symbol || !HasGraphedDependencies(candidate))
            return;
        // There is no break after a match: a list naming the symbol twice would add the candidate
        // twice, just as the constructor does, so the two answers agree.
        for (const SymbolDependency* link = candidate->dependencies; link; link = link->next)
            if (link->symbol == symbol)
                dependents.push_back(candidate);
    });
    return dependents;
}

ScopeDependencyGraph::ScopeDependencyGraph(const CalcSymbolTable& table)
{
    table.ForEachSymbol([this](CalcSymbol* symbol) {
        if (!HasGraphedDependencies(symbol))
            return;
        m_members.insert(symbol);
        for (const SymbolDependency* link = symbol->dependencies; link; link = link->next)
            if (link->symbol && link->symbol != symbol) {
                // The symbol read becomes a member too, which lets Mark accept an input that has
                // no dependencies of its own.
                m_members.insert(link->symbol);
                m_dependents[link->symbol].push_back(symbol);
            }
    });
}

bool ScopeDependencyGraph::Contains(const CalcSymbol* symbol) const
{
    return symbol && m_members.count(symbol) > 0;
}

const CalcSymbolVector& ScopeDependencyGraph::DirectDependents(const CalcSymbol* symbol) const
{
    static const CalcSymbolVector none;
    const auto found = m_dependents.find(symbol);
    return found == m_dependents.end() ? none : found->second;
}

CalcSymbolVector ScopeDependencyGraph::AllDependents(const CalcSymbol* symbol) const
{
    CalcSymbolVector out;
    // Seeding the set with the start symbol keeps it out of the result when a circle leads back to
    // it.
    std::unordered_set<const CalcSymbol*> seen{symbol};
    std::deque<const CalcSymbol*> queue{symbol};
    while (!queue.empty()) {
        const CalcSymbol* next = queue.front();
        queue.pop_front();
        for (CalcSymbol* dependent : DirectDependents(next))
            if (seen.insert(dependent).second) {
                out.push_back(dependent);
                queue.push_back(dependent);
            }
    }
    return out;
}

std::vector<CalcSymbolVector> ScopeDependencyGraph::DependentLevels(const CalcSymbol* symbol) const
{
    const CalcSymbolVector all = AllDependents(symbol);
    std::unordered_map<const CalcSymbol*, int> waiting;
    for (const CalcSymbol* dependent : all)
        waiting[dependent] = 0;
    // Counts the links to other dependents; links to the start symbol are not counted. If B reads
    // A, and C reads A and B, then from A the counts are B 0 and C 1, giving the levels {B} and
    // {C}.
    for (const CalcSymbol* dependent : all)
        for (const SymbolDependency* link = dependent->dependencies; link; link = link->next)
            if (link->symbol != dependent && waiting.count(link->symbol))
                ++waiting[dependent];
    std::vector<CalcSymbolVector> levels;
    std::size_t visited = 0;
    CalcSymbolVector ready;
    for (CalcSymbol* dependent : all)
        if (waiting[dependent] == 0)
            ready.push_back(dependent);
    while (visited < all.size()) {
        if (ready.empty()) {
            // A circle: whatever is left forms the last level.
            CalcSymbolVector rest;
            // Symbols that merely read from the circle land here as well, since their counts
            // cannot reach zero either.
            for (CalcSymbol* dependent : all)
                if (waiting[dependent] > 0)
                    rest.push_back(dependent);
            levels.push_back(rest);
            break;
        }
        levels.push_back(ready);
        visited += ready.size();
        CalcSymbolVector next;
        for (const CalcSymbol* done : levels.back()) {
            waiting[done] = -1;
            for (CalcSymbol* dependent : DirectDependents(done))
                if (waiting.count(dependent) && waiting[dependent] > 0 && --waiting[dependent] == 0)
                    next.push_back(dependent);
        }
        ready.swap(next);
    }
    return levels;
}

bool ScopeDependencyGraph::Mark(const CalcSymbol* symbol)
{
    if (!Contains(symbol))
        return false;
    // A symbol marked again keeps its first position, and the answer is still true.
    if (std::find(m_marked.begin(), m_marked.end(), symbol) == m_marked.end())
        m_marked.push_back(symbol);
    return true;
}
