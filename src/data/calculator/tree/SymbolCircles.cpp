#include "data/calculator/tree/SymbolCircles.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "data/calculator/tree/CalcSymbol.h"

namespace {

// The graph below the definitions, handing out each symbol's successors.
class DefinitionGraph {
public:
    explicit DefinitionGraph(const std::vector<SymbolCircles::Definition>& definitions)
    {
        for (const SymbolCircles::Definition& definition : definitions) {
            if (!IsWalked(definition.target))
                continue;
            const auto [entry, added] = m_referencesOf.try_emplace(definition.target);
            if (added && !definition.target->euid.isNull())
                m_targetsOfEuid[definition.target->euid].push_back(definition.target);
            entry->second.insert(entry->second.end(), definition.references.begin(), definition.references.end());
        }
    }

    std::vector<const CalcSymbol*> Targets() const
    {
        std::vector<const CalcSymbol*> targets;
        targets.reserve(m_referencesOf.size());
        for (const auto& entry : m_referencesOf)
            targets.push_back(entry.first);
        return targets;
    }

    void Successors(const CalcSymbol* symbol, std::vector<const CalcSymbol*>& out) const
    {
        out.clear();
        if (const auto found = m_referencesOf.find(symbol); found != m_referencesOf.end())
            AppendWalked(found->second, out);
        for (const SymbolDependency* link = symbol->dependencies; link; link = link->next)
            if (IsWalked(link->symbol))
                out.push_back(link->symbol);
        // A reference whose partner is the defined name is refused as
        // the name itself.
        if (IsWalked(symbol->partner) && (symbol->isSourceAlias || m_referencesOf.count(symbol->partner) != 0))
            out.push_back(symbol->partner);
        if (!symbol->euid.isNull()) {
            const auto sameEuid = m_targetsOfEuid.constFind(symbol->euid);
            if (sameEuid != m_targetsOfEuid.constEnd())
                for (const CalcSymbol* target : sameEuid.value())
                    if (target != symbol)
                        out.push_back(target);
        }
    }

private:
    static void AppendWalked(const std::vector<const CalcSymbol*>& symbols, std::vector<const CalcSymbol*>& out)
    {
        for (const CalcSymbol* symbol : symbols)
            if (IsWalked(symbol))
                out.push_back(symbol);
    }

    std::unordered_map<const CalcSymbol*, std::vector<const CalcSymbol*>> m_referencesOf;
    QHash<QUuid, std::vector<const CalcSymbol*>> m_targetsOfEuid;
};

// Strongly connected components (Tarjan), with an explicit stack of frames.
class ComponentSearch {
public:
    ComponentSearch(const DefinitionGraph& graph, std::unordered_set<const CalcSymbol*>& onCircle)
        : m_graph(graph), m_onCircle(onCircle)
    {
    }

    void From(const CalcSymbol* root)
    {
        if (m_index.count(root) != 0)
            return;
        Open(root);
        while (!m_frames.empty()) {
            const std::size_t top = m_frames.size() - 1;
            if (m_frames[top].next < m_frames[top].successors.size()) {
                const CalcSymbol* next = m_frames[top].successors[m_frames[top].next++];
                Follow(top, next);
                continue;
            }
            Close(top);
        }
    }

private:
    struct Frame {
        const CalcSymbol* symbol;
        int index;
        std::size_t stackPosition;
        std::vector<const CalcSymbol*> successors;
        std::size_t next;
    };

    void Open(const CalcSymbol* symbol)
    {
        const int index = static_cast<int>(m_low.size());
        m_index.emplace(symbol, index);
        m_low.push_back(index);
        m_onStack.push_back(true);
        Frame frame{symbol, index, m_stack.size(), {}, 0};
        m_stack.push_back(symbol);
        m_graph.Successors(symbol, frame.successors);
        m_frames.push_back(std::move(frame));
    }

    void Follow(std::size_t top, const CalcSymbol* next)
    {
        const int from = m_frames[top].index;
        if (next == m_frames[top].symbol)
            m_selfReaching.insert(next);
        const auto found = m_index.find(next);
        if (found == m_index.end()) {
            Open(next);
            return;
        }
        if (m_onStack[static_cast<std::size_t>(found->second)])
            m_low[static_cast<std::size_t>(from)] = std::min(m_low[static_cast<std::size_t>(from)], found->second);
    }

    void Close(std::size_t top)
    {
        const CalcSymbol* symbol = m_frames[top].symbol;
        const int index = m_frames[top].index;
        const auto first = m_stack.begin() + static_cast<std::ptrdiff_t>(m_frames[top].stackPosition);
        const int low = m_low[static_cast<std::size_t>(index)];
        m_frames.pop_back();
        if (!m_frames.empty()) {
            int& parentLow = m_low[static_cast<std::size_t>(m_frames.back().index)];
            parentLow = std::min(parentLow, low);
        }
        if (low != index)
            return;
        // The symbols above and including this one form one component.
        const bool circle = m_stack.end() - first > 1 || m_selfReaching.count(symbol) != 0;
        for (auto member = first; member != m_stack.end(); ++member) {
            m_onStack[static_cast<std::size_t>(m_index.at(*member))] = false;
            if (circle)
                m_onCircle.insert(*member);
        }
        m_stack.erase(first, m_stack.end());
    }

    const DefinitionGraph& m_graph;
    std::unordered_set<const CalcSymbol*>& m_onCircle;
    std::unordered_map<const CalcSymbol*, int> m_index;
    std::vector<int> m_low;
    std::vector<bool> m_onStack;
    std::vector<const CalcSymbol*> m_stack;
    std::vector<Frame> m_frames;
    std::unordered_set<const CalcSymbol*> m_selfReaching;
};

}  // namespace

SymbolCircles::SymbolCircles(const std::vector<Definition>& definitions)
{
    const DefinitionGraph graph(definitions);
    ComponentSearch search(graph, m_onCircle);
    for (const CalcSymbol* target : graph.Targets())
        search.From(target);
}
