/*
 * Keeps the symbols of one namespace in a hash keyed by a copy of each name, and frees them when
 * an entry is replaced, removed or cleared. The Take methods hand a symbol out unfreed, and
 * ownership goes with it. The key does not follow a later change of the name, so a symbol has to
 * be taken out before it is renamed. NextSymbol keeps its position in the table itself, so only
 * one walk can run at a time.
 */
#include "data/calculator/tree/CalcSymbolTable.h"

#include <algorithm>
#include <cstdio>

CalcSymbolTable::~CalcSymbolTable()
{
    Clear();
}

CalcSymbol* CalcSymbolTable::Find(const char* name) const
{
    if (!name)
        return nullptr;
    return m_symbols.value(QByteArray(name), nullptr);
}

CalcSymbol* CalcSymbolTable::Lookup(const char* name, bool create, bool& created)
{
    created = false;
    CalcSymbol* symbol = Find(name);
    if (symbol || !create || !name)
        return symbol;
    created = true;
    return Insert(NewSymbol(name));
}

CalcSymbol* CalcSymbolTable::Insert(CalcSymbol* symbol)
{
    if (!symbol || !symbol->name)
        return symbol;
    const QByteArray key(symbol->name);
    CalcSymbol* previous = m_symbols.value(key, nullptr);
    // Inserting a symbol that is already the entry must not free it; another holder of the name
    // leaves the hash before it is freed, so the table never points to a dead record.
    if (previous != symbol) {
        m_symbols.remove(key);
        FreeSymbol(previous);
    }
    m_symbols.insert(key, symbol);
    return symbol;
}

void CalcSymbolTable::Remove(CalcSymbol* symbol, bool freeWhenAbsent)
{
    if (!symbol)
        return;
    if (symbol->name && m_symbols.contains(QByteArray(symbol->name))) {
        CalcSymbol* entry = m_symbols.take(QByteArray(symbol->name));
        // The entry was found by name and may be another record than the one given; both are freed
        // then.
        if (entry != symbol)
            FreeSymbol(entry);
        FreeSymbol(symbol);
        return;
    }
    if (freeWhenAbsent)
        FreeSymbol(symbol);
}

CalcSymbol* CalcSymbolTable::Take(const CalcSymbol* symbol)
{
    return symbol ? TakeByName(symbol->name) : nullptr;
}

CalcSymbol* CalcSymbolTable::TakeByName(const char* name)
{
    if (!name)
        return nullptr;
    return m_symbols.take(QByteArray(name));
}

CalcSymbol* CalcSymbolTable::TakeByEuid(const QUuid& euid)
{
    for (auto entry = m_symbols.begin(); entry != m_symbols.end(); ++entry) {
        // A null EUID matches the first symbol that has none.
        if (entry.value()->euid == euid) {
            CalcSymbol* symbol = entry.value();
            m_symbols.erase(entry);
            return symbol;
        }
    }
    return nullptr;
}

int CalcSymbolTable::Count() const
{
    return m_symbols.size();
}

QList<CalcSymbol*> CalcSymbolTable::Symbols() const
{
    return m_symbols.values();
}

void CalcSymbolTable::CollectEuids(QList<QUuid>& euids) const
{
    for (const CalcSymbol* symbol : m_symbols) {
        if (!symbol->euid.isNull())
            euids.append(symbol->euid);
    }
}

CalcSymbol* CalcSymbolTable::NextSymbol(const CalcSymbol* previous)
{
    if (!previous) {
        m_snapshot = Symbols();
        m_next = 0;
    } else if (previous != m_current) {
        // Only the symbol returned last continues the walk; after the end m_current is null, so a
        // further call with a symbol gives null too.
        return nullptr;
    }
    m_current = nullptr;
    // With a snapshot of A, B and C, taking out B after A was returned makes the next call return
    // C. Symbols inserted during the walk are not visited.
    while (m_next < m_snapshot.size()) {
        CalcSymbol* candidate = m_snapshot.at(m_next++);
        // Compared by pointer only: a symbol taken out may be freed already.
        if (std::find(m_symbols.cbegin(), m_symbols.cend(), candidate) != m_symbols.cend()) {
            m_current = candidate;
            return candidate;
        }
    }
    return nullptr;
}

void CalcSymbolTable::Clear()
{
    // The hash is emptied before the first symbol is freed; the shared copy keeps the pointers for
    // the loop.
    const QHash<QByteArray, CalcSymbol*> symbols = m_symbols;
    m_symbols.clear();
    m_snapshot.clear();
    m_current = nullptr;
    for (CalcSymbol* symbol : symbols)
        FreeSymbol(symbol);
}

int CalcSymbolTable::listSymbols(int maximum) const
{
    if (maximum == 0)
        maximum = Count();
    std::printf("Inside listSymbols; find up to %d symbols\n", maximum);
    int lines = 0;
    int visited = 0;
    for (const CalcSymbol* symbol : m_symbols) {
        // The maximum limits the symbols visited, not the lines printed; a negative one stops
        // before the first.
        if (visited++ >= maximum)
            break;
        if (!symbol->name)
            continue;
        std::printf("%3d: %s ( stype = %d, ftype = %d, value = %f ) ref:", lines, symbol->name, symbol->stype,
                    symbol->ftype, symbol->value);
        for (const SymbolDependency* link = symbol->dependencies; link; link = link->next) {
            if (link->symbol && link->symbol->name)
                std::printf("%s ", link->symbol->name);
        }
        std::printf("\n");
        ++lines;
    }
    std::fflush(stdout);
    return lines;
}
