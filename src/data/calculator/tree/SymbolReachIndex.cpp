#include "data/calculator/tree/SymbolReachIndex.h"

#include <limits>
#include <unordered_set>
#include <vector>

#include "data/calculator/tree/CalcSymbol.h"

namespace {

// One symbol on the walk's stack with the successors it has still to hand out.
struct WalkFrame {
    const CalcSymbol* symbol;
    const SymbolDependency* next;
    bool partnerDone;
};

const CalcSymbol* NextSuccessor(WalkFrame& frame)
{
    while (frame.next) {
        const CalcSymbol* dependency = frame.next->symbol;
        frame.next = frame.next->next;
        if (IsWalked(dependency))
            return dependency;
    }
    if (!frame.partnerDone) {
        frame.partnerDone = true;
        if (frame.symbol->isSourceAlias && IsWalked(frame.symbol->partner))
            return frame.symbol->partner;
    }
    return nullptr;
}

}  // namespace

SymbolReachIndex::SymbolReachIndex(const QList<CalcSymbol*>& symbols)
{
    for (const CalcSymbol* symbol : symbols) {
        if (m_circular)
            return;
        if (IsWalked(symbol) && m_finish.count(symbol) == 0)
            Walk(symbol);
    }
}

void SymbolReachIndex::Walk(const CalcSymbol* root)
{
    // Iterative, so a chain of thousands of formulas costs no call stack.
    std::unordered_set<const CalcSymbol*> open{root};
    std::vector<WalkFrame> stack{{root, root->dependencies, false}};
    while (!stack.empty()) {
        const CalcSymbol* next = NextSuccessor(stack.back());
        if (!next) {
            const CalcSymbol* done = stack.back().symbol;
            const int finish = static_cast<int>(m_finish.size());
            m_finish.emplace(done, finish);
            if (!done->euid.isNull() && !m_firstFinishOfEuid.contains(done->euid))
                m_firstFinishOfEuid.insert(done->euid, finish);
            open.erase(done);
            stack.pop_back();
            continue;
        }
        if (open.count(next) != 0) {
            // A circle: finishing order says nothing, every answer is "may".
            m_circular = true;
            return;
        }
        if (m_finish.count(next) != 0)
            continue;
        open.insert(next);
        stack.push_back({next, next->dependencies, false});
    }
}

bool SymbolReachIndex::MayReach(const CalcSymbol* from, const CalcSymbol* target) const
{
    if (m_circular || !from || !target)
        return true;
    const auto start = m_finish.find(from);
    if (start == m_finish.end())
        return true;
    // Everything reachable from a walked symbol was walked and finished
    // before it; a target finished later (or never walked) is out of reach.
    int earliest = std::numeric_limits<int>::max();
    if (const auto found = m_finish.find(target); found != m_finish.end())
        earliest = found->second;
    if (!target->euid.isNull()) {
        const auto sameEuid = m_firstFinishOfEuid.constFind(target->euid);
        if (sameEuid != m_firstFinishOfEuid.constEnd() && sameEuid.value() < earliest)
            earliest = sameEuid.value();
    }
    return earliest <= start->second;
}

bool DependsOnAny(const CalcSymbol* symbol, const CalcSymbol* other, const SymbolReachIndex* index)
{
    if (index && !index->MayReach(symbol, other))
        return false;
    return DependsOn(symbol, other, false);
}
