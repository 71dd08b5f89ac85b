#include "data/calculator/scopes/ZCalcScopeContainer.h"

#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/FormulaText.h"

ZCalcScopeContainer::ZCalcScopeContainer(int level, int argument) : m_level(level), m_argument(argument) {}

ZCalcScopeContainer::~ZCalcScopeContainer() = default;

CalcSymbol* ZCalcScopeContainer::FindSymbol(const char* name) const
{
    return name ? m_symbols.Find(name) : nullptr;
}

CalcSymbol* ZCalcScopeContainer::FindOrCreateSymbol(const char* name)
{
    if (!name)
        return nullptr;
    bool created = false;
    CalcSymbol* symbol = m_symbols.Lookup(name, true, created);
    if (created && symbol) {
        symbol->scope = m_level;
        symbol->nameClass = ClassifyName(name, m_parser);
    }
    return symbol;
}

void ZCalcScopeContainer::ForgetSymbol(CalcSymbol* symbol)
{
    ReplaceInDependencies(symbol, nullptr);
}

void ZCalcScopeContainer::ReleaseScopeSymbols(CalcScopeSet* scopes)
{
    if (scopes)
        for (CalcSymbol* symbol : m_symbols.Symbols())
            scopes->ContainerRemoved(symbol, m_level);
    m_symbols.Clear();
}

void ZCalcScopeContainer::PropagateDefinitionChange(CalcSymbol*, int) {}

void ZCalcScopeContainer::OnSymbolDefinitionChanged(CalcSymbol*, bool) {}

void ZCalcScopeContainer::RetargetReferences(CalcSymbol* from, CalcSymbol* to)
{
    ReplaceInDependencies(from, to);
}

void ZCalcScopeContainer::RenameSymbolReferences(CalcSymbol* from, CalcSymbol* to, bool)
{
    ReplaceInDependencies(from, to);
}

bool ZCalcScopeContainer::IsPendingRename(const CalcSymbol*, const char*) const
{
    return false;
}

void ZCalcScopeContainer::PushRenameRecord(CalcSymbol*) {}

void ZCalcScopeContainer::PopRenameRecord() {}

void ZCalcScopeContainer::ReparseRenameRecord() {}

int ZCalcScopeContainer::FindDefinition(const CalcSymbol*) const
{
    return -1;
}

int ZCalcScopeContainer::FindRowByEuid(const QUuid&) const
{
    return -1;
}

int ZCalcScopeContainer::FindBadAssignmentRow(const CalcSymbol*) const
{
    return -1;
}

void ZCalcScopeContainer::ClearRowTexts(int) {}

void ZCalcScopeContainer::MarkRowChanged(int, bool) {}

void ZCalcScopeContainer::RaiseRowsChanged() {}

void ZCalcScopeContainer::MarkRowsUsingDataSet(const ZDataToken&) {}

void ZCalcScopeContainer::ReplaceInDependencies(CalcSymbol* from, CalcSymbol* to)
{
    if (!from)
        return;
    for (CalcSymbol* symbol : m_symbols.Symbols()) {
        bool listed = false;
        for (const SymbolDependency* link = symbol->dependencies; link && !listed; link = link->next)
            listed = link->symbol == from;
        if (!listed)
            continue;
        RemoveDependency(symbol, from);
        if (to)
            AddDependency(symbol, to);
    }
}

int ZCalcScopeContainer::FindExpressionRow(const ZCalcParserLib::ICalculationExpressionAccess*) const
{
    return -1;
}

void ZCalcScopeContainer::CollectReferencers(const CalcSymbol*, int, QList<QUuid>&) const {}

void ZCalcScopeContainer::BeginLiveUpdate(const QUuid& source)
{
    if (!m_liveUpdateSources.contains(source))
        m_liveUpdateSources.append(source);
}

void ZCalcScopeContainer::EndLiveUpdate(const QUuid& source)
{
    m_liveUpdateSources.removeAll(source);
}

bool ZCalcScopeContainer::IsLiveUpdateInput(const QUuid& source, bool) const
{
    return m_liveUpdateSources.contains(source);
}
