/*
 * Works out from the dependency lists of a table which symbols each defined symbol reaches, and
 * answers queries on the result. BuildDependencyRecords makes a snapshot that the other functions
 * search, so it has to be built again once definitions change. The records point to symbols the
 * table owns and must not be used after those are freed. Direct and indirect dependencies stay
 * apart because only a direct one can make a symbol depend on something alone.
 */
#include "data/calculator/tree/DependencyRecords.h"

#include <algorithm>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/calculator/tree/NodeLists.h"

namespace {

// The data-source value of CalcSymbol::scope.
constexpr int kDependencyDataSourceScope = 4;

bool Holds(const CalcSymbolVector& symbols, const CalcSymbol* symbol)
{
    return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
}

// What one dependency brings in beyond the direct ones: the dependencies of
// an assigned symbol, or the scope symbol linked to a data-source symbol.
void AddReachedFrom(const CalcSymbol* element, const CalcSymbolVector& direct, CalcSymbolVector& indirect)
{
    if (!element)
        return;
    // Only an assignment passes its dependencies on; a symbol with another kind of definition, or
    // with none, ends the path here unless it is a linked data-source symbol.
    if (element->definition && element->definition->kind == Assignment) {
        for (const SymbolDependency* link = element->dependencies; link; link = link->next) {
            if (!Holds(direct, link->symbol))
                AppendUnique(indirect, link->symbol);
        }
    } else if (element->scope == kDependencyDataSourceScope && element->partner && !Holds(direct, element->partner)) {
        AppendUnique(indirect, element->partner);
    }
}

int IndexOf(const DependencyRecordList& list, const CalcSymbol* symbol)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].symbol == symbol)
            return static_cast<int>(i);
    }
    return -1;
}

// Symbols that depend on nothing else go to the front, the others to the end. With records B={A},
// C={A,D} and E={A}, collecting the dependents of A into an empty vector gives E, B, C and a count
// of 2. The vector is not cleared first, and count rises even when the symbol was already in it.
void AddDependent(CalcSymbolVector& dependents, CalcSymbol* symbol, bool alone, int& count)
{
    if (alone) {
        if (!Holds(dependents, symbol))
            dependents.insert(dependents.begin(), symbol);
        ++count;
    } else {
        AppendUnique(dependents, symbol);
    }
}

}  // namespace

DependencyRecordList BuildDependencyRecords(const CalcSymbolTable& table, bool skipCircular)
{
    DependencyRecordList records;
    for (CalcSymbol* symbol : table.Symbols()) {
        if (symbol->stype == BuiltInFunctionSymbol || symbol->stype == UserFunctionSymbol || !symbol->dependencies ||
            IndexOf(records, symbol) >= 0)
            continue;
        DependencyRecord record;
        record.symbol = symbol;
        for (const SymbolDependency* link = symbol->dependencies; link; link = link->next)
            AppendUnique(record.direct, link->symbol);
        // A symbol in its own list is circular at once; its indirect list then stays empty.
        record.circular = Holds(record.direct, symbol);
        if (!record.circular) {
            for (const CalcSymbol* element : record.direct)
                AddReachedFrom(element, record.direct, record.indirect);
            // The indirect list grows while it is walked: a breadth-first closure.
            for (std::size_t i = 0; i < record.indirect.size() && !record.circular; ++i) {
                record.circular = record.indirect[i] == symbol;
                AddReachedFrom(record.indirect[i], record.direct, record.indirect);
            }
        }
        if (!record.circular || !skipCircular)
            records.push_back(std::move(record));
    }
    return records;
}

CalcSymbol* RecordSymbolAt(const DependencyRecordList& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)].symbol;
}

bool IsMarked(const DependencyRecordList& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return false;
    return list[static_cast<std::size_t>(index)].marked;
}

bool MarkSymbol(DependencyRecordList& list, const CalcSymbol* symbol, bool mark)
{
    const int index = IndexOf(list, symbol);
    if (index < 0)
        return false;
    // A false mark clears nothing; the call then only tells whether a record exists.
    if (mark)
        list[static_cast<std::size_t>(index)].marked = true;
    return true;
}

bool IsDependedOn(const DependencyRecordList& list, const CalcSymbol* symbol)
{
    return std::any_of(list.begin(), list.end(), [symbol](const DependencyRecord& record) {
        return Holds(record.direct, symbol) || Holds(record.indirect, symbol);
    });
}

bool CollectDependents(const DependencyRecordList& list, const CalcSymbol* symbol, CalcSymbolVector& dependents,
                       int& count)
{
    count = 0;
    bool matched = false;
    for (const DependencyRecord& record : list) {
        const bool direct = Holds(record.direct, symbol);
        if (!direct && !Holds(record.indirect, symbol))
            continue;
        matched = true;
        // A symbol reached only indirectly never counts as depending on it alone, even if its
        // record lists nothing else there.
        AddDependent(dependents, record.symbol, direct && record.direct.size() == 1, count);
    }
    return matched;
}

bool CountDependencies(const DependencyRecordList& list, int index, const CalcSymbolVector& symbols, int& count,
                       bool& hasOthers)
{
    count = 0;
    hasOthers = false;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return false;
    const DependencyRecord& record = list[static_cast<std::size_t>(index)];
    for (const CalcSymbol* dependency : record.direct) {
        if (Holds(symbols, dependency))
            ++count;
        else
            hasOthers = true;
    }
    // Indirect dependencies count only when no direct one matched, and hasOthers still speaks of
    // the direct ones. With direct {A}, indirect {X} and symbols {X}, count is 1 and hasOthers is
    // true, so CollectDependentsOf puts that candidate at the end.
    if (count == 0) {
        for (const CalcSymbol* dependency : record.indirect)
            count += Holds(symbols, dependency) ? 1 : 0;
    }
    return count > 0;
}

void CollectDependentsOf(const DependencyRecordList& list, const CalcSymbolVector& symbols,
                         const CalcSymbolVector& candidates, CalcSymbolVector& dependents, int& count)
{
    count = 0;
    for (CalcSymbol* candidate : candidates) {
        const int index = IndexOf(list, candidate);
        int counted = 0;
        bool hasOthers = false;
        // A candidate without a record is passed over, as functions and symbols without
        // dependencies are.
        if (index >= 0 && CountDependencies(list, index, symbols, counted, hasOthers))
            AddDependent(dependents, candidate, !hasOthers, count);
    }
}
