/*
 * Carries the shared state of one load and works out when each formula can be evaluated.
 * SetPendingDependencies records which symbols an expression index waits for, SymbolDefined
 * strikes a symbol from those lists, and PopReady hands out the indexes whose lists have become
 * empty. m_pending (index to symbols) and m_waiters (symbol to indexes) describe the same waits
 * from two sides and must change together.
 */
#include "data/calculator/printers/ZCalcXmlContext.h"

#include <QtXml/QDomElement>

#include <algorithm>

#include "data/calculator/printers/SyntaxTreeXmlReader.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcDataSourceManager.h"

namespace {

constexpr int kConstantsScope = 2;

// Leaves out untouched when nothing is stored, so the caller can tell a stored 0 from no entry.
template <typename Value>
bool Remembered(const QMap<const ZCalcScopedExpression*, Value>& map, const ZCalcScopedExpression* expression,
                Value& out)
{
    const auto found = map.constFind(expression);
    if (found == map.cend())
        return false;
    out = *found;
    return true;
}

}  // namespace

ZCalcXmlContext::ZCalcXmlContext(CalcScopeSet* scopes, int scopeIndex, double rulesVersion)
    : m_scopes(scopes), m_scopeIndex(scopeIndex), m_rulesVersion(rulesVersion)
{
    // GetParser returns null without a scope set, so this test also covers the use of m_scopes
    // below.
    if (scopeIndex == kConstantsScope || !GetParser())
        return;
    if (const ZCalcScopeContainer* constants = m_scopes->GetContainer(kConstantsScope)) {
        for (const CalcSymbol* symbol : constants->Symbols().Symbols()) {
            if (symbol->name)
                m_constantNames << QString::fromUtf8(symbol->name);
        }
    }
}

ZCalcXmlContext::~ZCalcXmlContext()
{
    Clear();
}

ZCalcParser* ZCalcXmlContext::GetParser() const
{
    return m_scopes ? m_scopes->GetParser() : nullptr;
}

ZCalcDataSourceManager* ZCalcXmlContext::GetDataSources() const
{
    return m_scopes ? m_scopes->GetDataSourceSymbols() : nullptr;
}

CalcSymbol* ZCalcXmlContext::LocalizeFunction(int functionId, CalcSymbol* symbol) const
{
    return m_localizer ? m_localizer(functionId, symbol) : symbol;
}

void ZCalcXmlContext::SetDecimalMode(bool fileUsesComma, bool currentUsesComma)
{
    // With equal separators nothing changes. A file with points read where commas are in use gives
    // PointToComma, the reverse CommaToPoint.
    if (fileUsesComma == currentUsesComma)
        m_decimalMode = KeepSeparator;
    else
        m_decimalMode = currentUsesComma ? PointToComma : CommaToPoint;
}

ASTNode* ZCalcXmlContext::LoadTree(const QDomElement& element)
{
    SyntaxTreeXmlReader reader(*this);
    return reader.ReadTree(element);
}

void ZCalcXmlContext::SetValidity(const ZCalcScopedExpression* expression, int value)
{
    m_validities.insert(expression, value);
}

bool ZCalcXmlContext::GetValidity(const ZCalcScopedExpression* expression, int& out) const
{
    return Remembered(m_validities, expression, out);
}

void ZCalcXmlContext::SetUnknownChar(const ZCalcScopedExpression* expression, QChar character)
{
    m_unknownCharacters.insert(expression, character);
}

bool ZCalcXmlContext::GetUnknownChar(const ZCalcScopedExpression* expression, QChar& out) const
{
    return Remembered(m_unknownCharacters, expression, out);
}

void ZCalcXmlContext::SetPendingDependencies(int index, const CalcSymbolVector& symbols)
{
    const auto earlier = m_pending.find(index);
    if (earlier != m_pending.end()) {
        // The index is taken from the waiters of its earlier symbols before the old list goes, so
        // that no symbol keeps an outdated waiter.
        for (const CalcSymbol* symbol : *earlier)
            m_waiters[symbol].removeAll(index);
        m_pending.erase(earlier);
    }
    // An empty list is neither stored nor made ready; the caller must deal with such an expression
    // itself.
    if (symbols.empty())
        return;
    m_pending.insert(index, symbols);
    for (const CalcSymbol* symbol : symbols) {
        QVector<int>& waiting = m_waiters[symbol];
        // A symbol listed twice still enters the index once.
        if (!waiting.contains(index))
            waiting.append(index);
    }
}

void ZCalcXmlContext::RemoveDefined(CalcSymbolVector& symbols) const
{
    symbols.erase(std::remove_if(symbols.begin(), symbols.end(),
                                 [this](const CalcSymbol* symbol) { return m_defined.contains(symbol); }),
                  symbols.end());
}

bool ZCalcXmlContext::SymbolDefined(CalcSymbol* symbol)
{
    if (!symbol)
        return !m_ready.isEmpty();
    // Linking comes before the releases, so that expressions waiting for a partner found just now
    // are released too.
    if (!symbol->partner)
        LinkSymbolToSource(symbol);
    Release(symbol);
    if (symbol->partner)
        Release(symbol->partner);
    m_defined.insert(symbol);
    return !m_ready.isEmpty();
}

// Suppose index 3 waits for a and b. Defining a leaves b in its list; defining b empties the list,
// removes the entry and makes 3 ready.
void ZCalcXmlContext::Release(CalcSymbol* symbol)
{
    // Taking the entry out means that a second release of the same symbol finds no waiters.
    const QVector<int> waiting = m_waiters.take(symbol);
    for (const int index : waiting) {
        auto pending = m_pending.find(index);
        if (pending == m_pending.end())
            continue;
        CalcSymbolVector& symbols = *pending;
        symbols.erase(std::remove(symbols.begin(), symbols.end(), symbol), symbols.end());
        if (symbols.empty()) {
            m_pending.erase(pending);
            m_ready.append(index);
        }
    }
}

int ZCalcXmlContext::PopReady()
{
    if (m_ready.isEmpty())
        return -1;
    const int index = m_ready.last();
    m_ready.removeLast();
    return index;
}

void ZCalcXmlContext::LinkSymbolToSource(CalcSymbol* symbol)
{
    if (ZCalcDataSourceManager* sources = GetDataSources())
        sources->LinkPartner(symbol);
}

// The scopes, the decimal mode and the localizer stay. The constant names are filled by the
// constructor alone and do not come back.
void ZCalcXmlContext::Clear()
{
    m_pending.clear();
    m_waiters.clear();
    m_unknownCharacters.clear();
    m_validities.clear();
    m_ready.clear();
    m_defined.clear();
    m_constantNames.clear();
}
