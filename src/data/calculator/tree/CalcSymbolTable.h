#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include "data/calculator/tree/CalcSymbol.h"

// The symbols of one namespace (functions, data sources, a scope), keyed by
// the exact bytes of their names. The table owns what it holds.
class CalcSymbolTable {
public:
    CalcSymbolTable() = default;
    CalcSymbolTable(const CalcSymbolTable&) = delete;
    CalcSymbolTable& operator=(const CalcSymbolTable&) = delete;
    ~CalcSymbolTable();

    CalcSymbol* Find(const char* name) const;
    // Find; when absent and create is set, inserts a new symbol.
    CalcSymbol* Lookup(const char* name, bool create, bool& created);
    // Inserts under the symbol's name; an entry of that name is freed first.
    // A null symbol or one without a name is ignored.
    CalcSymbol* Insert(CalcSymbol* symbol);
    // Takes out the entry of the symbol's name and frees the given symbol;
    // without such an entry frees it only when freeWhenAbsent is set.
    void Remove(CalcSymbol* symbol, bool freeWhenAbsent);
    // Take the entry out without freeing it; null when absent.
    CalcSymbol* Take(const CalcSymbol* symbol);
    CalcSymbol* TakeByName(const char* name);
    // The first symbol with that EUID in the table's own order.
    CalcSymbol* TakeByEuid(const QUuid& euid);
    int Count() const;
    // Every symbol, in the table's own order.
    QList<CalcSymbol*> Symbols() const;
    // Calls visit with every symbol in that order, without copying the list;
    // visit must not change the table.
    template <class Visit>
    void ForEachSymbol(Visit visit) const
    {
        for (CalcSymbol* symbol : m_symbols)
            visit(symbol);
    }
    void CollectEuids(QList<QUuid>& euids) const;
    // Null starts a walk over a snapshot of the table; passing the symbol last
    // returned gives the next one. Entries taken out of the table meanwhile
    // are passed over, so a freed symbol is never handed out.
    CalcSymbol* NextSymbol(const CalcSymbol* previous);
    void Clear();
    // Debug listing on standard output; returns the number of lines printed.
    int listSymbols(int maximum) const;

private:
    QHash<QByteArray, CalcSymbol*> m_symbols;
    QList<CalcSymbol*> m_snapshot;
    int m_next = 0;
    const CalcSymbol* m_current = nullptr;
};
