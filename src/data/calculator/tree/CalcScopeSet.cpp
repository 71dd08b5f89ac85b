/*
 * Keeps the containers of the scope levels and answers the name and formula questions that cross
 * them. Lookups run from an inner level outwards, while news of a changed symbol goes from the
 * level it belongs to down to the levels that see it. Data-source symbols live apart, in a manager
 * made only when there is a repository; without it, questions about them get neutral answers such
 * as null, -1 or false. Formulas of one level can point at symbols of another, so removing a
 * container tells the levels that see it before its symbols are freed.
 */
#include "data/calculator/tree/CalcScopeSet.h"

#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/ZCalcDataSourceManager.h"
#include "data/sources/IDataSource.h"

#include <initializer_list>

namespace {

constexpr int kConstantsLevel = 2;

// The levels whose containers see a name of the level, outermost first.
struct SeeingLevels {
    // Only the first count entries are levels. The zeros behind them are filler and must not be
    // read as level 0: for level 3 the count is 1, so a loop visits 3 and stops.
    int count = 0;
    int levels[3] = {0, 0, 0};
    const int* begin() const { return levels; }
    const int* end() const { return levels + count; }
};

SeeingLevels LevelsSeeing(int level)
{
    switch (level) {
    case 2: return {3, {2, 1, 0}};
    case 1: return {2, {1, 0, 0}};
    case 0: return {1, {0, 0, 0}};
    case 3: return {1, {3, 0, 0}};
    case 5: return {1, {5, 0, 0}};
    // A count of 0 makes the loops over the result do nothing, so level 4 or -1 reaches no
    // container.
    default: return {};
    }
}

QByteArray Bracketed(const char* name)
{
    return '[' + QByteArray(name) + ']';
}

}  // namespace

CalcScopeSet::CalcScopeSet(ZCalcParser* parser, ZData::IRepository* repository) : m_parser(parser)
{
    if (repository)
        m_dataSources = std::make_unique<ZCalcDataSourceManager>(*this, repository);
}

// Since 0 goes before 1 and both go before 2, ContainerRemoved finds no inner container left to
// tell when the outer ones are released.
CalcScopeSet::~CalcScopeSet()
{
    // Rows go before the tables their trees point into: the levels that see
    // another level's symbols first, the constants next, the data-source
    // symbols last.
    for (int level : {0, 1, 3, 5, kConstantsLevel})
        RemoveContainer(level);
    m_dataSources.reset();
}

bool CalcScopeSet::IsContainerLevel(int level)
{
    return (level >= 0 && level <= 3) || level == 5;
}

int CalcScopeSet::FanOutLevel(const CalcSymbol* symbol)
{
    if (!symbol || !symbol->partner || symbol->partner->scope == -1)
        return kConstantsLevel;
    return symbol->partner->scope;
}

ZCalcScopeContainer* CalcScopeSet::GetContainer(int level) const
{
    return IsContainerLevel(level) ? m_containers[static_cast<std::size_t>(level)] : nullptr;
}

// A container already in the slot is returned as it is; ownsDataSources counts only when a new one
// is made. Null for a level that can have no container, such as 4.
ZCalcScopeContainer* CalcScopeSet::GetOrCreateContainer(int level, bool ownsDataSources)
{
    if (!IsContainerLevel(level))
        return nullptr;
    ZCalcScopeContainer*& slot = m_containers[static_cast<std::size_t>(level)];
    if (!slot) {
        slot = new ZCalcScopeContainer(level, ownsDataSources);
        slot->SetParser(m_parser);
        slot->SetScopeSet(this);
    }
    return slot;
}

void CalcScopeSet::SetContainer(ZCalcScopeContainer* container)
{
    if (!container || !IsContainerLevel(container->GetLevel()))
        return;
    // The old container must go before the slot is overwritten, because RemoveContainer deletes
    // whatever the slot holds. Setting the container that is already there skips this step;
    // otherwise it would be deleted and then stored again as a dangling pointer.
    if (GetContainer(container->GetLevel()) != container)
        RemoveContainer(container->GetLevel());
    m_containers[static_cast<std::size_t>(container->GetLevel())] = container;
    container->SetParser(m_parser);
    container->SetScopeSet(this);
}

// Only the slot is emptied: the container keeps its pointers to the parser and to this set.
ZCalcScopeContainer* CalcScopeSet::ClearContainer(int level)
{
    ZCalcScopeContainer* container = GetContainer(level);
    if (container)
        m_containers[static_cast<std::size_t>(level)] = nullptr;
    return container;
}

// The level counts only for null, since a container goes to the level it reports itself. Null
// empties the slot without deleting, and the pointer is not handed back here, so the caller must
// already hold it.
void CalcScopeSet::SetScopeContainer(int level, ZCalcScopeContainer* container)
{
    if (container)
        SetContainer(container);
    else
        ClearContainer(level);
}

void CalcScopeSet::RemoveContainer(int level)
{
    ZCalcScopeContainer* container = GetContainer(level);
    if (!container)
        return;
    // Out of the set first: each row's column going raises a deletion that
    // would otherwise make the dying container settle its whole scope again,
    // once a row.
    m_containers[static_cast<std::size_t>(level)] = nullptr;
    container->ReleaseScopeSymbols(this);
    delete container;
}

void CalcScopeSet::ForEachContainerSeeing(int level, const std::function<void(ZCalcScopeContainer&)>& call) const
{
    for (int seeing : LevelsSeeing(level))
        if (ZCalcScopeContainer* container = GetContainer(seeing))
            call(*container);
}

CalcSymbol* CalcScopeSet::Lookup(const char* name, int level)
{
    if (!name || !IsContainerLevel(level))
        return nullptr;
    // A side level without its container sees nothing.
    if ((level == 3 || level == 5) && !GetContainer(level))
        return nullptr;
    // Each level's chain ends in the constants; a missing inner level is
    // passed over.
    const int chain[] = {level, level == 0 ? 1 : -1, level == kConstantsLevel ? -1 : kConstantsLevel};
    // Level 0 gives the chain 0, 1, 2; level 1 gives 1, -1, 2; level 3 gives 3, -1, 2.
    // GetContainer answers null for -1, which skips that place. The first match wins, so an inner
    // name hides an outer one.
    for (int at : chain) {
        if (const ZCalcScopeContainer* container = GetContainer(at))
            if (CalcSymbol* symbol = container->FindSymbol(name))
                return symbol;
    }
    return nullptr;
}

// Asks the level's own container only; unlike Lookup, it does not go on to the outer levels.
CalcSymbol* CalcScopeSet::CreateName(const char* name, int level)
{
    ZCalcScopeContainer* container = GetContainer(level);
    return container ? container->FindOrCreateSymbol(name) : nullptr;
}

CalcSymbol* CalcScopeSet::FindContainerSymbol(int level, const char* name)
{
    const ZCalcScopeContainer* container = GetContainer(level);
    return container ? container->FindSymbol(name) : nullptr;
}

int CalcScopeSet::FindBadAssignmentRow(int level, const CalcSymbol* symbol)
{
    const ZCalcScopeContainer* container = GetContainer(level);
    return container ? container->FindBadAssignmentRow(symbol) : -1;
}

const ASTNode* CalcScopeSet::StoredExpressionRoot(int level, int row)
{
    const ZCalcScopeContainer* container = GetContainer(level);
    const ZCalcScopedExpression* scoped = container ? container->GetRow(row) : nullptr;
    return scoped && scoped->GetExpression() ? scoped->GetExpression()->GetRoot() : nullptr;
}

CalcSymbol* CalcScopeSet::FindDataSourceSymbolByEUID(const QUuid& euid)
{
    return m_dataSources ? m_dataSources->FindByEuid(euid) : nullptr;
}

bool CalcScopeSet::AddDataSourceSymbol(const char* name, const QUuid& euid)
{
    return m_dataSources && m_dataSources->AddNamedSource(name, euid);
}

QStringList CalcScopeSet::ListDataSourceSymbols(bool detailed)
{
    return m_dataSources ? m_dataSources->DumpMapped(detailed) : QStringList();
}

CalcSymbol* CalcScopeSet::FindDataSourceSymbolByName(const char* name)
{
    // Speed is looked up as [Speed]. The temporary byte array lives until the end of the full
    // expression, so its text is valid during the call but not after it.
    return m_dataSources && name ? m_dataSources->FindNumberSymbol(Bracketed(name).constData()) : nullptr;
}

CalcSymbol* CalcScopeSet::FindDataSourceSymbol(const char* bracketedName)
{
    return m_dataSources && bracketedName ? m_dataSources->FindSourceSymbol(bracketedName) : nullptr;
}

CalcSymbol* CalcScopeSet::FindBracketedDataSourceSymbol(const char* name)
{
    return name ? FindDataSourceSymbol(Bracketed(name).constData()) : nullptr;
}

int CalcScopeSet::GetDefaultUnit(const CalcSymbol* symbol)
{
    return m_dataSources ? m_dataSources->SourceUnit(symbol) : -1;
}

int CalcScopeSet::GetUnitByName(const CalcSymbol* symbol, const char* unitName)
{
    return m_dataSources ? m_dataSources->FindUnitByName(symbol, unitName) : -1;
}

QUuid CalcScopeSet::GetDataGroupId(const CalcSymbol* symbol, const char* groupName)
{
    return m_dataSources ? m_dataSources->FindDataSetByName(symbol, groupName) : QUuid();
}

bool CalcScopeSet::DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number)
{
    if (!m_dataSources || dataGroupId.isNull())
        return false;
    // The keys are a list of their own, so the loop does not depend on the mapping staying
    // unchanged while columns are asked. The first column that resolves the data set ends the
    // search and leaves its type and number in the outputs.
    const QList<QUuid> columns = m_dataSources->Mapped().keys();
    for (const QUuid& euid : columns)
        if (m_dataSources->ResolveDataSet(false, euid, dataGroupId, type, number))
            return true;
    return false;
}

void CalcScopeSet::ForgetSymbol(CalcSymbol* symbol)
{
    // A symbol whose partner has scope 1 reaches the containers 1 and 0; one without a partner
    // reaches 2, 1 and 0.
    ForEachContainerSeeing(FanOutLevel(symbol), [symbol](ZCalcScopeContainer& c) { c.ForgetSymbol(symbol); });
}

void CalcScopeSet::SymbolChanged(CalcSymbol* symbol)
{
    ForEachContainerSeeing(FanOutLevel(symbol),
                           [symbol](ZCalcScopeContainer& c) { c.PropagateDefinitionChange(symbol, 5); });
}

void CalcScopeSet::SymbolRemoved(CalcSymbol* symbol, bool kept)
{
    if (!symbol)
        return;
    // The symbol is not freed here, so its type must come back afterwards: ReleaseSymbol decides
    // by the type what a symbol owns. For the same reason the callbacks must leave the symbol
    // alive, as it is written to once more after them.
    const int ownType = symbol->stype;
    symbol->stype = DeletingSymbol;
    ForEachContainerSeeing(FanOutLevel(symbol),
                           [symbol, kept](ZCalcScopeContainer& c) { c.OnSymbolDefinitionChanged(symbol, kept); });
    symbol->stype = ownType;
}

void CalcScopeSet::ContainerRemoved(CalcSymbol* symbol, int level)
{
    if (level != 1 && level != kConstantsLevel)
        return;
    // The level's own container is the one being removed and is passed over. A symbol of level 2
    // is thus reported to 1 and then 0, one of level 1 to 0 only. Levels 0, 3 and 5 are seen by no
    // other container, hence the early return.
    for (int seeing : LevelsSeeing(level)) {
        ZCalcScopeContainer* container = seeing == level ? nullptr : GetContainer(seeing);
        if (!container)
            continue;
        container->OnSymbolDefinitionChanged(symbol, false);
        container->ForgetSymbol(symbol);
    }
}

int CalcScopeSet::SourceType(const CalcSymbol* symbol)
{
    return m_dataSources ? m_dataSources->SourceType(symbol) : 0;
}

int CalcScopeSet::GetRunDataSetCount(const QUuid& euid, bool& tracksRuns)
{
    return ZCalcParserLib::GetRunDataSetCount(euid, tracksRuns);
}

bool CalcScopeSet::DescribeModelRange(const CalcSymbol* symbol, bool& hasStep, bool& bounded)
{
    const ZCalculationSupport::ICalculationExpression* expression = DefiningExpressionOf(symbol);
    bool withoutStep = false;
    bool unbounded = false;
    // The referenced form is asked for only when the expression has no range form itself. When
    // neither applies, hasStep and bounded keep the caller's values.
    if (!expression ||
        !(expression->GetRangeForm(withoutStep, unbounded) || expression->GetReferencedRangeForm(withoutStep, unbounded)))
        return false;
    hasStep = !withoutStep;
    bounded = !unbounded;
    return true;
}

// The search for a defining row goes through the partner of an alias, but the fallback uses the
// EUID of the symbol passed in. Null when neither way finds a formula.
ZCalculationSupport::ICalculationExpression* CalcScopeSet::DefiningExpressionOf(const CalcSymbol* symbol) const
{
    if (!symbol)
        return nullptr;
    // A column's symbol stands for the formula variable that computes it.
    CalcSymbol* defined = symbol->isSourceAlias && symbol->partner ? symbol->partner : const_cast<CalcSymbol*>(symbol);
    // A scope without a container, such as -1, skips the row search and goes straight to the
    // column.
    if (const ZCalcScopeContainer* container = GetContainer(defined->scope)) {
        bool viaTree = false;
        if (ZCalculationSupport::ICalculationExpression* row =
                container->GetExpression(container->FindDefinition(defined, false, viaTree)))
            return row;
    }
    // Without a defining row, the formula the column itself holds.
    const auto* computed = dynamic_cast<const ZData::ICommonCalculationSource*>(ZCalcParserLib::GetSource(symbol->euid));
    return computed ? computed->GetExpression() : nullptr;
}
