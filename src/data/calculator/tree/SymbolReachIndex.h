#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include <unordered_map>

struct CalcSymbol;

// The order in which a depth-first walk over the dependency lists finishes
// the symbols, read once for many "does this symbol depend on that one"
// questions. While the lists form no circle, a symbol can only reach
// symbols that finished before it, so the re-check of a long chain of
// formulas asks each row about its direct inputs in constant time instead
// of walking the chain below it. The walk also follows alias partners,
// which only widens what counts as reachable. The answers stay sound while
// dependencies are removed; one added afterwards needs a new index.
class SymbolReachIndex {
public:
    // Walks from each of the symbols (built-in functions are skipped).
    explicit SymbolReachIndex(const QList<CalcSymbol*>& symbols);

    // False only when no dependency path from the first symbol can reach
    // the target or a symbol with the target's EUID (what DependsOn looks
    // for); true when it may, so the caller must still ask DependsOn.
    bool MayReach(const CalcSymbol* from, const CalcSymbol* target) const;
    bool IsCircular() const { return m_circular; }

private:
    void Walk(const CalcSymbol* root);

    std::unordered_map<const CalcSymbol*, int> m_finish;
    // The earliest finish among the symbols of each EUID.
    QHash<QUuid, int> m_firstFinishOfEuid;
    bool m_circular = false;
};

// DependsOn over the whole chain, skipping the walk when the index (if
// any) rules the path out.
bool DependsOnAny(const CalcSymbol* symbol, const CalcSymbol* other, const SymbolReachIndex* index);
