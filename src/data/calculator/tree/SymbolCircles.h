#pragma once

#include <unordered_set>
#include <vector>

#include "data/calculator/tree/CalcSymbol.h"

// One search over the whole dependency graph below a set of definitions for
// the defined names that may reach themselves. A load defines its rows
// without asking each one about circles (that walk would cover the chain
// below every row again) and asks this once instead.
//
// The graph is the one DependsOn walks: dependency lists, an alias of a data
// source continuing through its partner, and a symbol sharing a defined
// name's EUID counting as that name. A definition's own references stand
// for its name's dependency list as well, so a row still waiting for its
// names is covered. The answer is a superset of what the checker finds:
// every name that a walk from its references would reach (or whose partner
// they name) is reported, and the caller asks the full walk again for those
// alone. Iterative, so a chain of any length costs no call stack.
class SymbolCircles {
public:
    struct Definition {
        CalcSymbol* target = nullptr;
        CalcSymbolVector references;
    };

    explicit SymbolCircles(const std::vector<Definition>& definitions);

    bool IsOnCircle(const CalcSymbol* symbol) const { return m_onCircle.count(symbol) != 0; }

private:
    std::unordered_set<const CalcSymbol*> m_onCircle;
};
