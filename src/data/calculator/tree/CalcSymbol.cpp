/*
 * Creates and frees calculator symbols, keeps their dependency lists and finds out whether one
 * definition leads to another. Each symbol heads a singly linked list of the symbols it uses; the
 * links belong to the list, the symbols do not. DependsOn and IsCircular put their starting
 * symbols into a per-thread scratch area and let Search follow the lists from there. The remaining
 * functions handle symbol vectors, which hold plain pointers: taking a symbol out does not free
 * it, only FreeSymbolVector does.
 */
#include "data/calculator/tree/CalcSymbol.h"

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/FormulaText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool Contains(const CalcSymbolVector& symbols, const CalcSymbol* symbol)
{
    return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
}

// FirstMeasurementSymbol stands for the whole range of measurement types here, not just for its
// own value; other types must match exactly.
bool HasType(const CalcSymbol* symbol, int stype)
{
    if (stype == FirstMeasurementSymbol)
        return IsMeasurementSymbolType(symbol->stype);
    return symbol->stype == stype;
}

bool MatchesTarget(const CalcSymbol* candidate, const CalcSymbol* target)
{
    // Two different symbols count as one when they carry the same EUID. The null test keeps
    // symbols without a column from all matching each other.
    return candidate == target || (!candidate->euid.isNull() && candidate->euid == target->euid);
}

// Only a listed symbol, or one found by its EUID, can be matched by a walk.
bool MayBeReached(const CalcSymbol* target)
{
    return target->isListed || !target->euid.isNull();
}

SymbolDependency* NewLink(CalcSymbol* symbol, SymbolDependency* next)
{
    // MayBeReached relies on this mark, so links have to be made here. Freeing a link does not
    // clear it: a set mark means the symbol has been listed at some time, and a stale one costs
    // only a needless walk.
    if (symbol)
        symbol->isListed = 1;
    return new SymbolDependency{symbol, next};
}

// The symbols one walk has marked: an open-addressing table kept per thread
// between walks and emptied slot by slot, so the checker's walk down a long
// chain of formulas allocates nothing once the table has grown to fit it.
class VisitedSymbols {
public:
    void Clear()
    {
        // Emptying only the used slots keeps a short walk cheap even after a long one has made the
        // table large.
        for (const std::size_t slot : m_used)
            m_slots[slot] = nullptr;
        m_used.clear();
    }

    bool Contains(const CalcSymbol* symbol) const
    {
        // Without slots Mask would wrap around to all ones, so the empty table has to be answered
        // before probing.
        if (m_slots.empty())
            return false;
        // Linear probing with wrap-around. It ends because Insert keeps at least half of the slots
        // null. Null marks a free slot, so a null symbol must not be inserted.
        for (std::size_t slot = SlotOf(symbol);; slot = (slot + 1) & Mask()) {
            if (m_slots[slot] == symbol)
                return true;
            if (!m_slots[slot])
                return false;
        }
    }

    void Insert(const CalcSymbol* symbol)
    {
        // The test counts the symbol about to be added: with 64 slots the 32nd still fits (64 is
        // not above 64), while the 33rd (66) doubles the table to 128. An empty table grows on the
        // first insertion.
        if ((m_used.size() + 1) * 2 > m_slots.size())
            Grow();
        std::size_t slot = SlotOf(symbol);
        for (; m_slots[slot]; slot = (slot + 1) & Mask()) {
            if (m_slots[slot] == symbol)
                return;
        }
        m_slots[slot] = symbol;
        m_used.push_back(slot);
    }

private:
    std::size_t Mask() const { return m_slots.size() - 1; }

    std::size_t SlotOf(const CalcSymbol* symbol) const
    {
        // Aligned objects differ little in their lowest address bits, so these are shifted out
        // before the rest is multiplied and cut down to a slot.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(symbol));
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull) & Mask();
    }

    void Grow()
    {
        // A symbol's slot depends on the table size, so the symbols are collected first and
        // inserted anew. Insert does not grow again meanwhile, because the old symbols fill at
        // most a quarter of a doubled table.
        std::vector<const CalcSymbol*> marked;
        marked.reserve(m_used.size());
        for (const std::size_t slot : m_used)
            marked.push_back(m_slots[slot]);
        m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), nullptr);
        m_used.clear();
        for (const CalcSymbol* symbol : marked)
            Insert(symbol);
    }

    // Size a power of two, never more than half full.
    std::vector<const CalcSymbol*> m_slots;
    // Indexes of the filled slots; their number is also the fill count that Insert checks.
    std::vector<std::size_t> m_used;
};

// What one walk needs, reused by the next walk on the same thread.
struct WalkScratch {
    std::vector<const CalcSymbol*> pending;
    VisitedSymbols visited;
};

WalkScratch& EmptyScratch()
{
    // There is one scratch per thread, so a second walk must not start on it before the first has
    // ended. Clearing keeps the memory for the next walk.
    thread_local WalkScratch scratch;
    scratch.pending.clear();
    scratch.visited.Clear();
    return scratch;
}

// Marks the symbol visited and gives the symbol whose dependencies carry the
// search on: an alias of a data source continues through its partner.
const CalcSymbol* Visit(const CalcSymbol* symbol, VisitedSymbols& visited)
{
    // Both the alias and its partner are marked, so meeting either one later does not queue the
    // definition again.
    visited.Insert(symbol);
    if (symbol->isSourceAlias && symbol->partner) {
        visited.Insert(symbol->partner);
        return symbol->partner;
    }
    return symbol;
}

// Breadth-first over the dependency lists from the scratch's pending
// symbols with one visited set, so a long chain of definitions costs no
// stack and each link is looked up in constant time.
bool Search(WalkScratch& scratch, const CalcSymbol* target)
{
    std::vector<const CalcSymbol*>& pending = scratch.pending;
    // Goes by index because push_back may move the vector's storage. With a using b and b using c,
    // a search from a for c queues b and then finds c in b's list. Cycles end the walk too, since
    // a marked symbol is not queued again.
    for (std::size_t next = 0; next < pending.size(); ++next) {
        for (const SymbolDependency* link = pending[next]->dependencies; link; link = link->next) {
            const CalcSymbol* dependency = link->symbol;
            if (!dependency)
                continue;
            if (MatchesTarget(dependency, target))
                return true;
            if (scratch.visited.Contains(dependency))
                continue;
            pending.push_back(Visit(dependency, scratch.visited));
        }
    }
    return false;
}

}  // namespace

bool IsMeasurementSymbolType(int stype)
{
    return stype >= FirstMeasurementSymbol && stype <= LastMeasurementSymbol;
}

CalcSymbol* NewSymbol(const char* name)
{
    auto* symbol = new CalcSymbol;
    symbol->name = DuplicateText(name);
    return symbol;
}

// The old contents are overwritten without being freed, so this is for a symbol that owns nothing
// yet.
void InitSymbol(CalcSymbol* symbol, const char* name)
{
    if (!symbol)
        return;
    *symbol = CalcSymbol();
    symbol->name = DuplicateText(name);
}

void ReleaseSymbol(CalcSymbol* symbol)
{
    if (!symbol)
        return;
    const int stype = symbol->stype;
    // The type decides whether the definition tree belongs to the symbol. An alias of a data
    // source does not own its tree, so only the pointer is dropped.
    const bool ownsDefinition = ((stype >= UndefinedSymbol && stype <= ParameterSymbol) && !symbol->isSourceAlias) ||
                                stype == UserFunctionSymbol;
    if (ownsDefinition)
        FreeTree(symbol->definition);
    symbol->definition = nullptr;
    // Every type but the built-in functions keeps a dependency list in this
    // field, whatever type the symbol has reached by now.
    if (stype != BuiltInFunctionSymbol)
        FreeDependencies(symbol->dependencies);
    symbol->dependencies = nullptr;
    delete[] symbol->name;
    symbol->name = nullptr;
    // The partner's pointer is cleared only if it leads back here; a partner that has since been
    // paired with another symbol keeps that link.
    if (symbol->partner && symbol->partner->partner == symbol)
        symbol->partner->partner = nullptr;
    symbol->partner = nullptr;
}

// Only the partner link is undone. Dependency lists of other symbols that name this one must be
// cleaned beforehand, or they keep a dangling pointer.
void FreeSymbol(CalcSymbol* symbol)
{
    if (!symbol)
        return;
    ReleaseSymbol(symbol);
    delete symbol;
}

void AddDependency(CalcSymbol* symbol, CalcSymbol* other)
{
    // A symbol is not listed as its own dependency, and one already listed is not added twice. New
    // links go to the front.
    if (!symbol || other == symbol)
        return;
    for (const SymbolDependency* link = symbol->dependencies; link; link = link->next) {
        if (link->symbol == other)
            return;
    }
    symbol->dependencies = NewLink(other, symbol->dependencies);
}

void RemoveDependency(CalcSymbol* symbol, CalcSymbol* other)
{
    if (!symbol || other == symbol)
        return;
    // Walking over the pointers to the links lets the first link be taken out like any other,
    // without a special case for the head.
    for (SymbolDependency** link = &symbol->dependencies; *link; link = &(*link)->next) {
        if ((*link)->symbol == other) {
            SymbolDependency* found = *link;
            *link = found->next;
            delete found;
            return;
        }
    }
}

SymbolDependency* CopyDependencies(const SymbolDependency* head)
{
    SymbolDependency* copy = nullptr;
    // Appending through the tail pointer keeps the order of the original list. The copy has links
    // of its own but shares the symbols.
    SymbolDependency** tail = &copy;
    for (; head; head = head->next) {
        *tail = NewLink(head->symbol, nullptr);
        tail = &(*tail)->next;
    }
    return copy;
}

void FreeDependencies(SymbolDependency* head)
{
    while (head) {
        // The successor must be read before the link is deleted.
        SymbolDependency* next = head->next;
        delete head;
        head = next;
    }
}

CalcSymbol* FirstDependencyOfType(const CalcSymbol* symbol, int stype)
{
    if (!symbol)
        return nullptr;
    for (const SymbolDependency* link = symbol->dependencies; link; link = link->next) {
        if (link->symbol && HasType(link->symbol, stype))
            return link->symbol;
    }
    return nullptr;
}

// False for a symbol and itself, even when its definition leads back to it. With directOnly just
// the pointers in the first list are compared; the full walk also accepts another symbol with the
// same EUID.
bool DependsOn(const CalcSymbol* symbol, const CalcSymbol* other, bool directOnly)
{
    if (!symbol || !other || symbol == other || !symbol->dependencies)
        return false;
    if (directOnly) {
        for (const SymbolDependency* link = symbol->dependencies; link; link = link->next) {
            if (link->symbol == other)
                return true;
        }
        return false;
    }
    if (!MayBeReached(other))
        return false;
    WalkScratch& scratch = EmptyScratch();
    scratch.pending.push_back(symbol);
    return Search(scratch, other);
}

// Tells whether a formula using these symbols would lead back to the target. If a is to be defined
// by b and b already uses a, the search from b finds a in its list. With directOnly only the given
// symbols themselves count.
bool IsCircular(const CalcSymbolVector& symbols, const CalcSymbol* target, bool directOnly)
{
    if (!target)
        return false;
    if (Contains(symbols, target))
        return true;
    if (directOnly)
        return false;
    // A referenced data-source alias stands for the formula that computes
    // its column, so the search also starts from its partner.
    WalkScratch& scratch = EmptyScratch();
    for (const CalcSymbol* symbol : symbols) {
        if (!symbol)
            continue;
        scratch.pending.push_back(symbol);
        if (symbol->isSourceAlias && symbol->partner) {
            if (MatchesTarget(symbol->partner, target))
                return true;
            scratch.pending.push_back(symbol->partner);
        }
    }
    // Tested after the loop, because a partner of a given symbol can match the target without ever
    // having been listed.
    return MayBeReached(target) && Search(scratch, target);
}

void FreeSymbolVector(CalcSymbolVector& symbols)
{
    // No symbol may occur twice, or it would be freed twice. Two partners that point at each other
    // may both be in the vector: freeing the first clears the other's pointer to it.
    for (auto symbol = symbols.rbegin(); symbol != symbols.rend(); ++symbol)
        FreeSymbol(*symbol);
    symbols.clear();
}

CalcSymbol* FirstSymbolOfType(const CalcSymbolVector& symbols, int stype)
{
    for (CalcSymbol* symbol : symbols) {
        if (symbol && HasType(symbol, stype))
            return symbol;
    }
    return nullptr;
}

SymbolDependency* DependenciesFromVector(const CalcSymbolVector& symbols)
{
    SymbolDependency* head = nullptr;
    // Each link goes to the front, so running backwards gives the list the order of the vector: a,
    // b, c becomes a, b, c.
    for (auto symbol = symbols.rbegin(); symbol != symbols.rend(); ++symbol)
        head = NewLink(*symbol, head);
    return head;
}

// The order does not matter: the list a, b equals the vector b, a. Membership plus equal length is
// enough only while neither side repeats a symbol.
bool DependenciesEqualVector(const SymbolDependency* head, const CalcSymbolVector& symbols)
{
    std::size_t length = 0;
    for (; head; head = head->next, ++length) {
        if (!Contains(symbols, head->symbol))
            return false;
    }
    return length == symbols.size();
}

// Also true when the symbol was already there, in which case it keeps its place.
bool PrependSymbol(CalcSymbolVector& symbols, CalcSymbol* symbol)
{
    if (!Contains(symbols, symbol))
        symbols.insert(symbols.begin(), symbol);
    return true;
}

bool RemoveSymbolNamed(CalcSymbolVector& symbols, const char* name)
{
    if (!name)
        return false;
    for (auto symbol = symbols.begin(); symbol != symbols.end(); ++symbol) {
        if (*symbol && (*symbol)->name && std::strcmp((*symbol)->name, name) == 0) {
            // Erasing invalidates the iterator, so the function returns at once; only the first
            // symbol of that name goes, and it is not freed.
            symbols.erase(symbol);
            return true;
        }
    }
    return false;
}

bool ReplaceSymbol(CalcSymbolVector& symbols, CalcSymbol* oldSymbol, CalcSymbol* newSymbol)
{
    const auto found = std::find(symbols.begin(), symbols.end(), oldSymbol);
    // When the new symbol is already present the old one is just taken out, so no repeat arises:
    // replacing a by c in a, b, c leaves b, c.
    if (Contains(symbols, newSymbol)) {
        if (found == symbols.end())
            return false;
        symbols.erase(found);
        return true;
    }
    if (found == symbols.end())
        return false;
    *found = newSymbol;
    return true;
}
