#pragma once

#include <vector>

#include "data/calculator/tree/CalcSymbol.h"

class CalcSymbolTable;

// Which symbols of a scope a defined symbol depends on, directly and through
// other definitions, and whether it is caught in a circle.
struct DependencyRecord {
    CalcSymbol* symbol = nullptr;
    CalcSymbolVector direct;    // the symbol's dependency list, each once
    CalcSymbolVector indirect;  // reached from those, each once, without the direct ones
    bool marked = false;
    bool circular = false;
};

using DependencyRecordList = std::vector<DependencyRecord>;

// One record per symbol with a dependency list, in table order; functions
// never get one. With skipCircular set circular symbols get none either.
DependencyRecordList BuildDependencyRecords(const CalcSymbolTable& table, bool skipCircular);

CalcSymbol* RecordSymbolAt(const DependencyRecordList& list, int index);
bool IsMarked(const DependencyRecordList& list, int index);
// Sets the symbol's mark when mark is set; true when the symbol has a record.
bool MarkSymbol(DependencyRecordList& list, const CalcSymbol* symbol, bool mark);
bool IsDependedOn(const DependencyRecordList& list, const CalcSymbol* symbol);
// The symbols that depend on the given one; those that depend on it alone
// come first and are counted in count.
bool CollectDependents(const DependencyRecordList& list, const CalcSymbol* symbol, CalcSymbolVector& dependents,
                       int& count);
// How many of the symbols the record at index depends on directly (or, when
// none directly, indirectly); hasOthers tells whether it depends directly on
// anything else as well.
bool CountDependencies(const DependencyRecordList& list, int index, const CalcSymbolVector& symbols, int& count,
                       bool& hasOthers);
// The candidates that depend on any of the symbols; those that depend on
// nothing else come first and are counted in count.
void CollectDependentsOf(const DependencyRecordList& list, const CalcSymbolVector& symbols,
                         const CalcSymbolVector& candidates, CalcSymbolVector& dependents, int& count);
