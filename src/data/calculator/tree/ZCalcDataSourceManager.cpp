/*
 * Keeps one calculator symbol per repository column, found by bracketed name in m_symbols and by
 * EUID in m_byEuid, and keeps both in step with repository events. A source arrives through
 * MapSource, gets its symbol from FindOrMake and is entered by SetMapped; deletion and renaming
 * take the symbol out again before it is kept for undelete, replaced or retired. A column computed
 * by a formula is partnered with the symbol that formula defines, so changes pass between the two.
 * Replaced symbols are not freed on the spot: they wait in m_droppedSymbols for a bulk release or
 * the destructor.
 */
#include "data/calculator/tree/ZCalcDataSourceManager.h"

#include <QtCore/QDebug>
#include <QtCore/QSet>
#include "core/events/EventSubscription.h"

#include "core/events/ZDelegate.h"
#include "data/analysis/ZDataSummary.h"
#include "data/analysis/ZDataSummaryDefinition.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/FormulaDebugOutput.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSetEventArgs.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/single/ISingleValueDataSource.h"
#include "data/measurements/single/ZSingleValueChangedEventArgs.h"
#include "data/repository/IRepository.h"
#include "data/repository/RepositoryEventArgs.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataValue.h"

namespace {

// Handlers are built afresh at each use, with the same object and method for hooking as for
// unhooking.
template <class Sender, class Args>
using Handler = ZTwoArgDelegate<ZCalcDataSourceManager, ZCalcDataSourceManager, Sender, Args>;

// Scope number given to column symbols; it lies outside the levels 0 to 2 that the container walks
// below visit.
constexpr int kDataSourceScope = 4;
constexpr int kRunDataSetGroup = 13;
// Symbols are keyed by long name, so name changes of any other kind are ignored.
constexpr int kLongNameKind = 2;
constexpr int kSingleValueReason = 1;

// The long name Speed gives the key [Speed], which keeps a column apart from a scope symbol
// plainly called Speed.
QByteArray BracketedName(const QString& longName)
{
    return '[' + longName.toUtf8() + ']';
}

// The key includes the brackets, and a symbol without a name matches nothing.
bool HasNameAndEuid(const CalcSymbol* symbol, const QByteArray& key, const QUuid& euid)
{
    return symbol->euid == euid && symbol->name && key == symbol->name;
}

void Unpartner(CalcSymbol* symbol)
{
    // The far side is cleared only if it still points back; a partner that has since been joined
    // to another symbol keeps that newer link.
    if (symbol->partner && symbol->partner->partner == symbol)
        symbol->partner->partner = nullptr;
    symbol->partner = nullptr;
}

// to stands for what from stood for. The definition moves: only one symbol
// may own it.
void TakeOver(CalcSymbol* to, CalcSymbol* from)
{
    // The name, partner and dependencies of the receiving symbol are left alone; callers that need
    // those changed do it themselves.
    to->stype = from->stype;
    to->scope = from->scope;
    StoreSymbolValue(*to, LoadSymbolValue(*from));
    to->isSourceAlias = from->isSourceAlias;
    to->definition = from->definition;
    from->definition = nullptr;
    to->euid = from->euid;
}

// Partners point at each other or at nothing: a symbol freed with its
// partner's link cleared leaves no pointer to it behind, so a new
// partnership ends the old ones on both sides.
void Partner(CalcSymbol* a, CalcSymbol* b)
{
    Unpartner(a);
    Unpartner(b);
    a->partner = b;
    b->partner = a;
}

}  // namespace

ZCalcDataSourceManager::ZCalcDataSourceManager(CalcScopeSet& scopes, ZData::IRepository* repository)
    : m_scopes(scopes), m_repository(repository)
{
    // With no repository both calls return at once and the manager starts out empty.
    SubscribeRepository(true);
    MapAllSources();
}

ZCalcDataSourceManager::~ZCalcDataSourceManager()
{
    // Subscriptions are dropped before any symbol is freed, because the sources are found through
    // the EUIDs the symbols carry.
    SubscribeRepository(false);
    UnwatchAllDataSets();
    for (CalcSymbol* symbol : m_symbols.Symbols()) {
        // Symbols held by the table leave the EUID map here, so the walk over the map further down
        // does not free them. The test for identity matters: the map may hold a different symbol
        // under the same EUID.
        if (m_byEuid.Value(symbol->euid) == symbol)
            m_byEuid.Remove(symbol->euid);
        SubscribeSource(LiveSource(symbol->euid), false);
    }
    // One symbol can sit in more than one of the three collections, so those already freed are
    // remembered to prevent a second free.
    QSet<CalcSymbol*> freed;
    auto freeOnce = [&freed](CalcSymbol* symbol) {
        if (symbol && !freed.contains(symbol)) {
            freed.insert(symbol);
            FreeSymbol(symbol);
        }
    };
    for (CalcSymbol* symbol : m_byEuid)
        freeOnce(symbol);
    for (CalcSymbol* symbol : m_deletedSymbols)
        freeOnce(symbol);
    for (CalcSymbol* symbol : m_droppedSymbols)
        freeOnce(symbol);
}

// Fixed types are matched first, then the families tested by predicate; -1 means the source type
// has no symbol. An experimental constant and an immediate calculation both become plain numbers.
int ZCalcDataSourceManager::SymbolTypeForSource(int sourceType)
{
    switch (sourceType) {
    case ZDataSourceType::SensorMeasurement: return SensorSymbol;
    case ZDataSourceType::UserEnteredData: return UserEnteredSymbol;
    case ZDataSourceType::Time: return TimeSymbol;
    case ZDataSourceType::ModelRange: return ModelRangeSymbol;
    case ZDataSourceType::Calculation: return CalculationSymbol;
    case ZDataSourceType::ExperimentalConstant:
    case ZDataSourceType::ImmediateCalculation: return NumberSymbol;
    default: break;
    }
    const quint32 type = static_cast<quint32>(sourceType);
    if (IsRunParameterSourceType(type))
        return RunParameterSymbol;
    if (IsTrialParameterSourceType(type))
        return TrialParameterSymbol;
    return IsMeasurementSourceType(type) ? MeasurementSymbol : -1;
}

// ---- Bulk operations ----

void ZCalcDataSourceManager::MapAllSources()
{
    if (!m_repository)
        return;
    // The summary is asked for data sources only, one level deep, and children of another kind or
    // null are passed over. Nothing is announced to the scopes, since MapSource gets false.
    ZDataSummaryDefinition definition;
    definition.AddChild(new ZDataSummaryDefinition(ZDataSummaryDefinition::DataSourceKind));
    ZDataSummary summary;
    m_repository->ConstructDataSummary(&summary, &definition, 2, -1, -1, -1, {});
    for (int index = 0; index < summary.GetChildCount(); ++index) {
        const ZDataSummary* entry = summary.GetChildSummary(index);
        if (entry && entry->GetKind() == ZDataSummaryDefinition::DataSourceKind)
            MapSource(entry->GetDataSource(), false);
    }
}

void ZCalcDataSourceManager::RebuildSymbols()
{
    ReleaseSymbols(true);
}

// Leaves the manager without mapped symbols, yet the repository subscription stays, so sources
// added later are still mapped.
void ZCalcDataSourceManager::ResetSymbols()
{
    ReleaseSymbols(false);
}

// Symbols kept for undelete and the data-set watches survive this. When mapping again, MapSource
// subscribes to every source it maps, so the old source subscriptions have to go first.
void ZCalcDataSourceManager::ReleaseSymbols(bool mapAgain)
{
    for (CalcSymbol* symbol : m_symbols.Symbols()) {
        if (m_byEuid.Value(symbol->euid) == symbol)
            m_byEuid.Remove(symbol->euid);
        SubscribeSource(LiveSource(symbol->euid), false);
        // The scopes must let go of the symbol while it still exists, hence before the table
        // removes it.
        m_scopes.ForgetSymbol(symbol);
        m_symbols.Remove(symbol, true);
    }
    FreeRetired();
    if (mapAgain)
        MapAllSources();
}

void ZCalcDataSourceManager::FreeRetired()
{
    QSet<CalcSymbol*> freed;
    // A symbol waiting for undelete is spared even if it is also listed as dropped or mapped,
    // because TakeDeleted may hand it out later.
    const QSet<CalcSymbol*> kept(m_deletedSymbols.cbegin(), m_deletedSymbols.cend());
    auto freeOnce = [&](CalcSymbol* symbol) {
        if (!symbol || freed.contains(symbol) || kept.contains(symbol))
            return;
        freed.insert(symbol);
        m_scopes.ForgetSymbol(symbol);
        FreeSymbol(symbol);
    };
    for (CalcSymbol* symbol : m_droppedSymbols)
        freeOnce(symbol);
    m_droppedSymbols.clear();
    for (CalcSymbol* symbol : m_byEuid)
        freeOnce(symbol);
    // Emptied only after the walk, as the map's entries now point to freed symbols, apart from
    // those kept for undelete.
    m_byEuid.Clear();
}

// ---- Mapping ----

void ZCalcDataSourceManager::MapSource(ZData::IDataSource* source, bool notify)
{
    // Measurements become aliases and single-value sources become numbers; a source of any other
    // type gets neither a symbol nor a subscription.
    if (!source)
        return;
    const QString longName = source->GetLongName();
    const QUuid euid = source->GetEUID();
    const int type = source->GetDataSourceType();
    if (IsMeasurementSourceType(static_cast<quint32>(type))) {
        bool created = false;
        CalcSymbol* symbol = FindOrMake(BracketedName(longName), euid, created);
        MakeSourceAlias(symbol, SymbolTypeForSource(type), euid, source, notify);
        SubscribeSource(source, true);
    } else if (IsSingleValueSourceType(static_cast<quint32>(type))) {
        if (MapSingleValueSource(longName, euid, source))
            SubscribeSource(source, true);
    }
}

// The name comes without brackets, which are added here. Unlike MapSource this does not subscribe
// to the source, and with a null source no partner is sought.
bool ZCalcDataSourceManager::AddSourceSymbol(const char* name, const QUuid& euid, ZData::IDataSource* source,
                                             int symbolType, bool notify)
{
    if (!name)
        return false;
    bool created = false;
    CalcSymbol* symbol = FindOrMake('[' + QByteArray(name) + ']', euid, created);
    if (!symbol)
        return false;
    MakeSourceAlias(symbol, symbolType, euid, source, notify);
    return true;
}

bool ZCalcDataSourceManager::AddNamedSource(const char* name, const QUuid& euid)
{
    if (!name)
        return false;
    // The given name is used rather than the source's own. An EUID the repository does not know is
    // taken for a measurement, while a known source whose type has no symbol (-1) is refused.
    ZData::IDataSource* source = LiveSource(euid);
    const int type = source ? source->GetDataSourceType() : 0;
    if (source && IsSingleValueSourceType(static_cast<quint32>(type)))
        return MapSingleValueSource(QString::fromUtf8(name), euid, source);
    const int symbolType = source ? SymbolTypeForSource(type) : MeasurementSymbol;
    return symbolType >= 0 && AddSourceSymbol(name, euid, nullptr, symbolType, false);
}

bool ZCalcDataSourceManager::MapSingleValueSource(const QString& name, const QUuid& euid, ZData::IDataSource* source)
{
    bool created = false;
    CalcSymbol* symbol = FindOrMake(BracketedName(name), euid, created);
    if (!symbol)
        return false;
    double value = 0.0;
    // The value is read from the live source of the EUID, not from the pointer passed in. A failed
    // read or an absent value leaves 0.
    const auto* single = dynamic_cast<const ZData::ISingleValueDataSource*>(LiveSource(euid));
    ZDataValue held;
    if (single && single->GetValue(held) == ZDataResultCode::NoError && held.IsPresent())
        value = held.ToDouble();
    StoreSymbolValue(*symbol, value);
    // The type has to be set before PartnerFor is called, which decides by it whether the symbol
    // can have a formula behind it.
    symbol->stype = NumberSymbol;
    symbol->scope = kDataSourceScope;
    symbol->euid = euid;
    symbol->isSourceAlias = 1;
    // A partnership that already exists is kept, for instance on a symbol brought back by
    // undelete.
    if (!symbol->partner && source && source->GetDataSourceType() == static_cast<int>(ZDataSourceType::ImmediateCalculation))
        if (CalcSymbol* partner = PartnerFor(symbol, source))
            Partner(symbol, partner);
    SetMapped(euid, symbol);
    return true;
}

// The type is written before PartnerFor reads it. SetMapped comes last, because it may retire the
// symbol that held the EUID until now.
void ZCalcDataSourceManager::MakeSourceAlias(CalcSymbol* symbol, int symbolType, const QUuid& euid,
                                             ZData::IDataSource* source, bool notify)
{
    if (!symbol)
        return;
    symbol->stype = symbolType;
    symbol->scope = kDataSourceScope;
    symbol->value = 0.0;
    symbol->euid = euid;
    symbol->isSourceAlias = 1;
    if (!symbol->partner)
        if (CalcSymbol* partner = PartnerFor(symbol, source))
            Partner(symbol, partner);
    // Calculated columns are not announced to the scopes here, even when the caller asks for it.
    if (notify && symbolType != CalculationSymbol)
        m_scopes.SymbolChanged(symbol);
    SetMapped(euid, symbol);
}

// The table holds one symbol per name, but two columns may share one. If the first Speed owns
// [Speed] in the table, a second Speed with another EUID gets its own symbol, which lives only in
// the EUID map once the caller has run SetMapped.
CalcSymbol* ZCalcDataSourceManager::FindOrMake(const QByteArray& key, const QUuid& euid, bool& created)
{
    created = false;
    CalcSymbol* symbol = m_symbols.Find(key.constData());
    if (!symbol) {
        // A symbol kept for undelete is preferred to a new one, so trees that still point to it
        // refer to the column again.
        if (CalcSymbol* deleted = TakeDeleted(key, euid))
            return m_symbols.Insert(deleted);
        return m_symbols.Lookup(key.constData(), true, created);
    }
    if (symbol->euid == euid)
        return symbol;
    if (CalcSymbol* deleted = TakeDeleted(key, euid))
        return deleted;
    // Mapping the second column of a name once more finds its symbol here instead of making
    // another.
    if (CalcSymbol* mapped = m_byEuid.Value(euid))
        return mapped;
    CalcSymbol* second = NewSymbol(key.constData());
    second->euid = euid;
    return second;
}

// Hands the symbol over to the caller, who must file it again. The count per EUID saves walking
// the list when nothing is kept: two symbols kept for one EUID count 2, and the entry goes when
// the second is taken. A kept symbol's EUID must therefore not change while it is in the list.
CalcSymbol* ZCalcDataSourceManager::TakeDeleted(const QByteArray& key, const QUuid& euid)
{
    if (!m_deletedCountOfEuid.contains(euid))
        return nullptr;
    for (int index = 0; index < m_deletedSymbols.size(); ++index)
        if (HasNameAndEuid(m_deletedSymbols.at(index), key, euid)) {
            if (--m_deletedCountOfEuid[euid] == 0)
                m_deletedCountOfEuid.remove(euid);
            return m_deletedSymbols.takeAt(index);
        }
    return nullptr;
}

// The test of TakeDeleted without the taking; it stops a second symbol of the same name and EUID
// from being kept.
bool ZCalcDataSourceManager::IsKeptDeleted(const QByteArray& key, const QUuid& euid) const
{
    return m_deletedCountOfEuid.contains(euid) &&
           std::any_of(m_deletedSymbols.cbegin(), m_deletedSymbols.cend(),
                       [&](const CalcSymbol* kept) { return HasNameAndEuid(kept, key, euid); });
}

// List and count are changed together, as TakeDeleted relies on both.
void ZCalcDataSourceManager::KeepDeleted(CalcSymbol* symbol)
{
    m_deletedSymbols.append(symbol);
    ++m_deletedCountOfEuid[symbol->euid];
}

// Only computed symbols qualify: calculations, model ranges, and numbers whose source is an
// immediate calculation, so an experimental constant gets no partner. Without the
// m_definedSymbolOf callback there are no partners at all.
CalcSymbol* ZCalcDataSourceManager::PartnerFor(const CalcSymbol* symbol, ZData::IDataSource* source) const
{
    if (!symbol || symbol->partner || !source || !m_definedSymbolOf)
        return nullptr;
    const int type = source->GetDataSourceType();
    const bool computed = symbol->stype == CalculationSymbol || symbol->stype == ModelRangeSymbol ||
                          (symbol->stype == NumberSymbol && type == static_cast<int>(ZDataSourceType::ImmediateCalculation));
    const auto* calculation = computed ? dynamic_cast<const ZData::ICommonCalculationSource*>(source) : nullptr;
    ZCalculationSupport::ICalculationExpression* expression = calculation ? calculation->GetExpression() : nullptr;
    return expression ? m_definedSymbolOf(expression) : nullptr;
}

void ZCalcDataSourceManager::SetMapped(const QUuid& euid, CalcSymbol* symbol)
{
    CalcSymbol* previous = m_byEuid.Insert(euid, symbol);
    if (!previous || previous == symbol)
        return;
    // The displaced symbol leaves the table only if it is itself the entry of its name; the name
    // may belong to another column's symbol.
    if (previous->name && m_symbols.Find(previous->name) == previous)
        m_symbols.Take(previous);
    RetireSymbol(previous, true);
}

// Removes the symbol of an EUID from both the map and the table. notInTable tells the caller that
// the result lived only in the map; it is also true when nothing was found.
CalcSymbol* ZCalcDataSourceManager::TakeMapped(const QUuid& euid, bool& notInTable)
{
    CalcSymbol* mapped = m_byEuid.Take(euid);
    // The mapped symbol is nearly always the table's entry of its name: take
    // it by name, and walk the table for the EUID only otherwise.
    const bool mappedInTable = mapped && mapped->name && mapped->euid == euid && m_symbols.Find(mapped->name) == mapped;
    CalcSymbol* inTable = mappedInTable ? m_symbols.Take(mapped) : m_symbols.TakeByEuid(euid);
    notInTable = false;
    if (mapped && mapped->name) {
        // Another column holds the name in the table, so there is no vacancy to fill and the
        // symbol was a second column's.
        if (!inTable && m_symbols.Find(mapped->name)) {
            notInTable = true;
            return mapped;
        }
        // A second column of the name takes the name's place in the table.
        if (CalcSymbol* other = m_byEuid.FirstOtherNamed(
                mapped->name, mapped, [this](const CalcSymbol* named) { return !m_symbols.Find(named->name); }))
            m_symbols.Insert(other);
    }
    // Where map and table disagree about the EUID, the table's symbol is returned and the mapped
    // one is retired.
    if (inTable) {
        if (mapped && mapped != inTable)
            RetireSymbol(mapped, true);
        return inTable;
    }
    notInTable = true;
    return mapped;
}

// Falls back on the name when the EUID leads to no symbol. A rename passes the old name, since the
// table still files the symbol under it.
CalcSymbol* ZCalcDataSourceManager::TakeSymbolOf(const QUuid& euid, const QString& longName, bool& notInTable)
{
    if (CalcSymbol* mapped = TakeMapped(euid, notInTable))
        return mapped;
    const QByteArray key = BracketedName(longName);
    CalcSymbol* named = m_symbols.Find(key.constData());
    if (named && named->euid == euid) {
        notInTable = false;
        return m_symbols.Take(named);
    }
    // The name belongs to another column: a symbol kept for undelete under this name and EUID is
    // retired, and the caller is told there is nothing to work on.
    if (named)
        if (CalcSymbol* deleted = TakeDeleted(key, euid))
            RetireSymbol(deleted, true);
    return nullptr;
}

// The symbol stays allocated because trees may still point to it. It is listed once however often
// it is retired, and callers pass false when the partner link is to stay or is already gone.
void ZCalcDataSourceManager::RetireSymbol(CalcSymbol* symbol, bool unlinkPartner)
{
    if (!symbol)
        return;
    if (unlinkPartner)
        Unpartner(symbol);
    if (std::find(m_droppedSymbols.begin(), m_droppedSymbols.end(), symbol) == m_droppedSymbols.end())
        m_droppedSymbols.push_back(symbol);
}

bool ZCalcDataSourceManager::LinkPartner(CalcSymbol* scopeSymbol)
{
    if (!scopeSymbol)
        return false;
    // The EUID is tried first, then the name: a scope symbol called Force is matched with the
    // column [Force]. An EUID that is set but not mapped also falls through to the name.
    CalcSymbol* found = !scopeSymbol->euid.isNull() ? m_byEuid.Value(scopeSymbol->euid) : nullptr;
    if (!found && scopeSymbol->name)
        found = m_symbols.Find(QByteArray('[' + QByteArray(scopeSymbol->name) + ']').constData());
    if (found)
        Partner(found, scopeSymbol);
    return found != nullptr;
}

// ---- Queries ----

ZData::IDataSource* ZCalcDataSourceManager::LiveSource(const QUuid& euid) const
{
    // Symbols carry an EUID rather than a pointer to their source, so each use looks the source up
    // again and must allow for null.
    return m_repository && !euid.isNull() ? m_repository->GetDataSource(euid) : nullptr;
}

CalcSymbol* ZCalcDataSourceManager::FindByEuid(const QUuid& euid) const
{
    if (euid.isNull())
        return nullptr;
    if (CalcSymbol* mapped = m_byEuid.Value(euid))
        return mapped;
    const ZData::IDataSource* source = LiveSource(euid);
    return source ? m_symbols.Find(BracketedName(source->GetLongName()).constData()) : nullptr;
}

// Expects the name with its brackets, as the table stores it.
CalcSymbol* ZCalcDataSourceManager::FindSourceSymbol(const char* name) const
{
    return name ? m_symbols.Find(name) : nullptr;
}

CalcSymbol* ZCalcDataSourceManager::FindNumberSymbol(const char* name) const
{
    CalcSymbol* symbol = FindSourceSymbol(name);
    return symbol && symbol->stype == NumberSymbol ? symbol : nullptr;
}

// Without a live source the unit is -1, the same value FindUnitByName gives for no match.
int ZCalcDataSourceManager::SourceUnit(const CalcSymbol* symbol) const
{
    const ZData::IDataSource* source = symbol ? LiveSource(symbol->euid) : nullptr;
    return source ? source->GetDefaultUnit() : -1;
}

int ZCalcDataSourceManager::SourceType(const CalcSymbol* symbol) const
{
    const ZData::IDataSource* source = symbol ? LiveSource(symbol->euid) : nullptr;
    return source ? source->GetDataSourceType() : 0;
}

QUuid ZCalcDataSourceManager::FindDataSetByName(const CalcSymbol* symbol, const char* name) const
{
    if (!symbol || !name || !m_repository)
        return QUuid();
    ZData::IDataMeasurement* measurement = m_repository->GetSourceWithDataSets(symbol->euid);
    if (!measurement)
        return QUuid();
    QList<ZData::IDataInfo*> runs;
    measurement->GetDataSetsOfGroupType(runs, kRunDataSetGroup);
    // Names are compared exactly, case included, and the first data set of that name wins. A null
    // id means none was found.
    const QString wanted = QString::fromUtf8(name);
    for (const ZData::IDataInfo* dataSet : runs)
        if (dataSet->GetName() == wanted)
            return dataSet->GetDataSetID();
    return QUuid();
}

int ZCalcDataSourceManager::FindUnitByName(const CalcSymbol* symbol, const char* name) const
{
    const ZData::IDataSource* source = symbol && name ? LiveSource(symbol->euid) : nullptr;
    if (!source)
        return -1;
    const QString wanted = QString::fromUtf8(name);
    for (const UnitWithName& unit : source->GetCompatibleUnits())
        if (unit.name == wanted)
            return unit.unit;
    return -1;
}

// The first argument is ignored, and the two results are left untouched when the data set is not
// found.
bool ZCalcDataSourceManager::ResolveDataSet(bool, const QUuid& euid, const QUuid& dataSetId, int& groupType,
                                            int& groupNumber) const
{
    const ZData::IDataInfo* dataSet = DataSetInfo(euid, dataSetId);
    if (!dataSet)
        return false;
    groupType = dataSet->GetDataGroupType();
    groupNumber = dataSet->GetDataGroupNumber();
    return true;
}

ZData::IDataInfo* ZCalcDataSourceManager::DataSetInfo(const QUuid& euid, const QUuid& dataSetId) const
{
    const ZData::IDataSource* source = LiveSource(euid);
    // Only measurement types are asked for data sets. A source found here also proves that
    // m_repository is set, which the next call depends on.
    if (!source || !IsMeasurementSourceType(static_cast<quint32>(source->GetDataSourceType())))
        return nullptr;
    ZData::IDataMeasurement* measurement = m_repository->GetSourceWithDataSets(euid);
    return measurement ? measurement->GetDataSet(dataSetId) : nullptr;
}

bool ZCalcDataSourceManager::ConvertFromSourceUnit(const QUuid& euid, int unit, ZDataValue& value) const
{
    return ZCalcParserLib::ConvertFromBaseUnitOf(LiveSource(euid), unit, value);
}

QStringList ZCalcDataSourceManager::DumpMapped(bool detailed) const
{
    QStringList lines;
    // The short form prints straight from the table and returns an empty list.
    if (!detailed) {
        m_symbols.listSymbols(0);
        return lines;
    }
    auto describe = [this](int index, const CalcSymbol* symbol, const QUuid& euid) {
        // An asterisk marks a symbol whose name does not lead to its EUID in the table, such as
        // the second column of a name or a deleted one. Values show six significant digits:
        // 1234567 becomes 1.23457e+06.
        const CalcSymbol* named = m_symbols.Find(symbol->name);
        const QString id = named && named->euid == euid ? euid.toString() : QStringLiteral("*") + euid.toString();
        return QStringLiteral("%1: %2 ( stype = %3, ftype = %4, value = %5 ) ID = %6")
            .arg(index)
            .arg(QString::fromUtf8(symbol->name))
            .arg(symbol->stype)
            .arg(symbol->ftype)
            .arg(QString::number(symbol->value, 'g', 6))
            .arg(id);
    };
    lines << QStringLiteral("# Mapped symbols found = %1").arg(m_byEuid.Size());
    int index = 0;
    // Nameless symbols are left out of the lines and the numbering, though the heading counts
    // them.
    for (auto entry = m_byEuid.Entries().cbegin(); entry != m_byEuid.Entries().cend(); ++entry)
        if (entry.value()->name)
            lines << describe(index++, entry.value(), entry.key());
    lines << QStringLiteral("# Deleted symbols found = %1").arg(m_deletedSymbols.size());
    index = 0;
    for (const CalcSymbol* symbol : m_deletedSymbols)
        lines << describe(index++, symbol, symbol->euid);
    for (const QString& line : lines)
        qCDebug(lcFormulaDebug).noquote() << line;
    return lines;
}

// ---- Data-set watches ----

ZCalcDataSourceManager::DataSetWatch* ZCalcDataSourceManager::FindWatch(const QUuid& euid, const QUuid& dataSetId,
                                                                        int* index)
{
    // The pointer returned goes into m_dataSetWatches and is invalid after an append or removal.
    // The index is written only on a match.
    for (int at = 0; at < m_dataSetWatches.size(); ++at) {
        DataSetWatch& watch = m_dataSetWatches[at];
        if (watch.euid == euid && watch.dataSetId == dataSetId) {
            if (index)
                *index = at;
            return &watch;
        }
    }
    return nullptr;
}

void ZCalcDataSourceManager::HookDataSet(ZData::IDataInfo* dataSet, bool hook)
{
    // The data set may be gone by the time it is unhooked, so null is accepted.
    if (dataSet)
        SetSubscribed(dataSet->DataSetNameChanged,
                      Handler<ZData::IDataInfo&, ZData::ZDataSetNameChangedEventArgs&>(
                          this, &ZCalcDataSourceManager::OnDataSetNameChanged),
                      hook);
}

void ZCalcDataSourceManager::WatchDataSet(const QUuid& euid, const QUuid& dataSetId)
{
    // Watches are counted, with one handler per data set: two calls give a count of 2 and a single
    // subscription. A data set that cannot be found is not recorded.
    if (DataSetWatch* watch = FindWatch(euid, dataSetId)) {
        ++watch->uses;
        return;
    }
    ZData::IDataInfo* dataSet = DataSetInfo(euid, dataSetId);
    if (!dataSet)
        return;
    m_dataSetWatches.append({euid, dataSetId, 1});
    HookDataSet(dataSet, true);
}

// True only when the last use ends. After two watches the first call returns false and the second
// unhooks the handler and returns true.
bool ZCalcDataSourceManager::UnwatchDataSet(const QUuid& euid, const QUuid& dataSetId)
{
    int index = -1;
    DataSetWatch* watch = FindWatch(euid, dataSetId, &index);
    if (!watch)
        return false;
    if (--watch->uses > 0)
        return false;
    // From here on the watch pointer must not be used, since its entry is gone.
    m_dataSetWatches.removeAt(index);
    HookDataSet(DataSetInfo(euid, dataSetId), false);
    return true;
}

void ZCalcDataSourceManager::UnwatchAllDataSets()
{
    // Counts do not matter here: each data set has one handler, whatever its number of uses.
    for (const DataSetWatch& watch : m_dataSetWatches)
        HookDataSet(DataSetInfo(watch.euid, watch.dataSetId), false);
    m_dataSetWatches.clear();
}

int ZCalcDataSourceManager::WatchCount(const QUuid& euid, const QUuid& dataSetId) const
{
    for (const DataSetWatch& watch : m_dataSetWatches)
        if (watch.euid == euid && watch.dataSetId == dataSetId)
            return watch.uses;
    return 0;
}

// ---- Subscriptions ----

void ZCalcDataSourceManager::SubscribeRepository(bool subscribe)
{
    if (!m_repository)
        return;
    ZData::IRepository& repository = *m_repository;
    SetSubscribed(
        repository.DataSourceAdded,
        Handler<ZData::IRepository&, ZData::ZDataSourceEventArgs&>(this, &ZCalcDataSourceManager::OnDataSourceAdded),
        subscribe);
    SetSubscribed(repository.DataSourceDeleted,
                  Handler<ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs&>(
                      this, &ZCalcDataSourceManager::OnDataSourceDeleted),
                  subscribe);
    SetSubscribed(repository.DataSourceUndeleted,
                  Handler<ZData::IRepository&, ZData::ZDataSourceUndeletedEventArgs&>(
                      this, &ZCalcDataSourceManager::OnDataSourceUndeleted),
                  subscribe);
    SetSubscribed(repository.DataSourceReplaced,
                  Handler<ZData::IRepository&, ZData::ZDataSourceReplacedEventArgs&>(
                      this, &ZCalcDataSourceManager::OnDataSourceReplaced),
                  subscribe);
}

void ZCalcDataSourceManager::SubscribeSource(ZData::IDataSource* source, bool subscribe)
{
    // The same conditions choose the events on subscribing and on unsubscribing, so a source's
    // type must not change in between, or the number-format handler would stay hooked.
    if (!source)
        return;
    SetSubscribed(
        source->NameChanged,
        Handler<ZData::IDataSource&, ZData::ZNameChangedEventArgs&>(this, &ZCalcDataSourceManager::OnNameChanged),
        subscribe);
    SetSubscribed(
        source->DefaultUnitChanged,
        Handler<ZData::IDataSource&, ZData::ZUnitChangedEventArgs&>(this, &ZCalcDataSourceManager::OnUnitChanged),
        subscribe);
    SetSubscribed(source->ChannelNameChanged,
                  ZOneArgDelegate<ZCalcDataSourceManager, ZCalcDataSourceManager, ZData::IDataSource&>(
                      this, &ZCalcDataSourceManager::OnSourceChanged),
                  subscribe);
    if (source->GetDataSourceType() == static_cast<int>(ZDataSourceType::ImmediateCalculation))
        SetSubscribed(source->NumberFormatterChanged,
                      Handler<ZData::IDataSource&, ZData::ZNumberFormatterChangedEventArgs&>(
                          this, &ZCalcDataSourceManager::OnNumberFormatterChanged),
                      subscribe);
    if (auto* single = dynamic_cast<ZData::ISingleValueDataSource*>(source))
        SetSubscribed(single->ZSingleValueChanged,
                      Handler<ZData::ISingleValueDataSource&, ZData::ZSingleValueChangedEventArgs&>(
                          this, &ZCalcDataSourceManager::OnSingleValueChanged),
                      subscribe);
}

void ZCalcDataSourceManager::ForEachContainer(std::initializer_list<int> levels,
                                              const std::function<void(ZCalcScopeContainer&)>& call) const
{
    // Containers are visited in the order the levels are listed, and levels without a container
    // are skipped.
    for (int level : levels)
        if (ZCalcScopeContainer* container = m_scopes.GetContainer(level))
            call(*container);
}

// ---- Event handlers ----

void ZCalcDataSourceManager::OnDataSourceAdded(ZData::IRepository&, ZData::ZDataSourceEventArgs& args)
{
    MapSource(args.source, false);
}

void ZCalcDataSourceManager::OnDataSourceUndeleted(ZData::IRepository&, ZData::ZDataSourceUndeletedEventArgs& args)
{
    // Unlike an addition this notifies the scopes, since formulas may still refer to the column.
    // FindOrMake picks up the symbol kept at deletion.
    MapSource(args.source, true);
}

void ZCalcDataSourceManager::OnDataSourceDeleted(ZData::IRepository&, ZData::ZDataSourceDeletedEventArgs& args)
{
    ZData::IDataSource* source = args.source;
    if (!source)
        return;
    const QUuid euid = source->GetEUID();
    bool notInTable = false;
    // The symbol leaves the table and map first, so nothing called below can find it there by name
    // or EUID.
    CalcSymbol* symbol = TakeSymbolOf(euid, source->GetLongName(), notInTable);
    SubscribeSource(source, false);
    if (!symbol || symbol->euid != euid)
        return;
    // The scopes are told while the partner link is still in place; it is cut afterwards, and only
    // for a final deletion.
    m_scopes.SymbolRemoved(symbol, args.keptForUndelete);
    if (!args.keptForUndelete) {
        RetireSymbol(symbol, true);
        return;
    }
    // A second column's symbol that lived only in the EUID map is retired,
    // not freed: trees may still point to it.
    const QByteArray key(symbol->name ? symbol->name : "");
    // The partner link is left alone on both paths, so a symbol brought back by undelete still has
    // its formula. A symbol equal in name and EUID to one already kept is retired instead.
    if (notInTable || IsKeptDeleted(key, euid))
        RetireSymbol(symbol, false);
    else
        KeepDeleted(symbol);
}

void ZCalcDataSourceManager::OnDataSourceReplaced(ZData::IRepository&, ZData::ZDataSourceReplacedEventArgs& args)
{
    // Both columns must be mapped already. Only the references move; the two symbols stay where
    // they are.
    CalcSymbol* from = m_byEuid.Value(args.oldId);
    CalcSymbol* to = m_byEuid.Value(args.newId);
    if (!from || !to)
        return;
    ForEachContainer({2, 1, 0}, [&](ZCalcScopeContainer& c) { c.RetargetReferences(from, to); });
}

void ZCalcDataSourceManager::OnNameChanged(ZData::IDataSource& source, ZData::ZNameChangedEventArgs& args)
{
    if (args.nameKind == kLongNameKind)
        Resync(source, args.oldName);
}

void ZCalcDataSourceManager::OnSourceChanged(ZData::IDataSource& source)
{
    // This event brings no old name, and the empty string makes Resync go by the EUID alone.
    Resync(source, QString());
}

void ZCalcDataSourceManager::OnUnitChanged(ZData::IDataSource& source, ZData::ZUnitChangedEventArgs&)
{
    // Only a column with a formula behind it has a row to update. That row is sought in container
    // 1 through the partner, the symbol the formula defines.
    const CalcSymbol* symbol = m_symbols.Find(BracketedName(source.GetLongName()).constData());
    ZCalcScopeContainer* page = m_scopes.GetContainer(1);
    if (!symbol || !symbol->partner || !page)
        return;
    const int row = page->FindDefinition(symbol->partner);
    if (row < 0)
        return;
    page->MarkRowChanged(row, false);
    page->RaiseRowsChanged();
}

void ZCalcDataSourceManager::OnNumberFormatterChanged(ZData::IDataSource& source,
                                                      ZData::ZNumberFormatterChangedEventArgs&)
{
    const CalcSymbol* symbol = m_symbols.Find(BracketedName(source.GetLongName()).constData());
    // The row is sought in the container of the partner's own scope and by EUID, not by definition
    // as for a unit change.
    ZCalcScopeContainer* container = symbol && symbol->partner ? m_scopes.GetContainer(symbol->partner->scope)
                                                               : nullptr;
    const int row = container ? container->FindRowByEuid(source.GetEUID()) : -1;
    if (row < 0)
        return;
    container->ClearRowTexts(row);
    container->MarkRowChanged(row, true);
}

void ZCalcDataSourceManager::OnSingleValueChanged(ZData::ISingleValueDataSource& source,
                                                  ZData::ZSingleValueChangedEventArgs& args)
{
    // The single-value interface is cast across to the data source to get at the long name, by
    // which the symbol is found.
    const auto* column = dynamic_cast<const ZData::IDataSource*>(&source);
    CalcSymbol* symbol = column ? m_symbols.Find(BracketedName(column->GetLongName()).constData()) : nullptr;
    if (!symbol)
        return;
    // The new value is stored before the containers hear of the change, so that whatever they
    // recompute from the symbol sees it.
    StoreSymbolValue(*symbol, args.newValue.ToDouble());
    ForEachContainer({0, 1, 2},
                     [symbol](ZCalcScopeContainer& c) { c.PropagateDefinitionChange(symbol, kSingleValueReason); });
}

void ZCalcDataSourceManager::OnDataSetNameChanged(ZData::IDataInfo& dataSet, ZData::ZDataSetNameChangedEventArgs&)
{
    const ZDataToken token = dataSet.GetDataToken();
    ForEachContainer({0, 1, 2}, [&token](ZCalcScopeContainer& c) { c.MarkRowsUsingDataSet(token); });
}

// ---- Renames ----

void ZCalcDataSourceManager::Resync(ZData::IDataSource& source, const QString& oldName)
{
    const QUuid euid = source.GetEUID();
    bool notInTable = false;
    // Example: the column Speed, computed by the scope symbol Speed, is renamed Velocity. Here
    // previous is [Speed] and formula is Speed; below, renamed becomes [Velocity] and scopeName
    // becomes Velocity.
    CalcSymbol* previous = oldName.isEmpty() ? TakeMapped(euid, notInTable) : TakeSymbolOf(euid, oldName, notInTable);
    if (!previous)
        return;
    const QString newName = source.GetLongName();
    CalcSymbol* formula = previous->partner;
    int level = formula ? formula->scope : -1;
    // A formula symbol without a scope number is located by asking each container whether its
    // entry of that name is this very symbol.
    if (formula && level == -1)
        for (int candidate : {0, 1, 2}) {
            const ZCalcScopeContainer* c = m_scopes.GetContainer(candidate);
            if (c && formula->name && c->FindSymbol(formula->name) == formula) {
                level = candidate;
                break;
            }
        }
    ZCalcScopeContainer* container = level >= 0 ? m_scopes.GetContainer(level) : nullptr;

    const QByteArray key = BracketedName(newName);
    bool created = false;
    CalcSymbol* renamed = m_byEuid.Value(euid);
    if (!renamed) {
        renamed = m_symbols.Lookup(key.constData(), true, created);
        // The new name already belongs to another column, so this one gets a symbol outside the
        // table, reachable by EUID only.
        if (!created && renamed->euid != euid) {
            renamed = NewSymbol(key.constData());
            renamed->euid = euid;
        }
    }

    // The scope name of the formula that computes the column follows too.
    CalcSymbol* scopeName = nullptr;
    bool scopeNameIsNew = false;
    bool pushed = false;
    if (container && formula) {
        const QByteArray plain = newName.toUtf8();
        // The plain name may be missing, and is then created. It may exist as an unknown symbol,
        // which then takes the formula's type and EUID unless that rename is already pending.
        // Otherwise the existing symbol is used as it is, and it may be the formula's own.
        scopeName = container->FindSymbol(plain.constData());
        if (!scopeName) {
            scopeName = container->FindOrCreateSymbol(plain.constData());
            scopeNameIsNew = true;
        } else if (!container->IsPendingRename(formula, plain.constData()) && scopeName->stype == UnknownSymbol) {
            container->PushRenameRecord(scopeName, formula);
            pushed = true;
            scopeName->stype = formula->stype;
            scopeName->euid = formula->euid;
        }
    }

    // TakeOver does not carry the partner, so the old pair is parted here and the new one joined
    // further down, once it is clear which scope symbol stands for the formula.
    TakeOver(renamed, previous);
    Unpartner(previous);
    ForEachContainer({0, 1, 2}, [&](ZCalcScopeContainer& c) { c.RenameSymbolReferences(previous, renamed, false); });
    if (scopeName && scopeName != formula) {
        // A dependency of the new name on the formula is lifted for the transfer and put back
        // after it.
        if (DependsOn(scopeName, formula, true)) {
            RemoveDependency(scopeName, formula);
            TransferSymbol(level, formula, scopeName, true, false);
            AddDependency(scopeName, formula);
        } else {
            // Only a symbol just created takes over the definition; one that existed keeps its own
            // and merely receives the references. The EUID is passed on in both cases.
            TransferSymbol(level, formula, scopeName, scopeNameIsNew, false);
            scopeName->euid = formula->euid;
            if (!scopeName->dependencies)
                scopeName->dependencies = CopyDependencies(formula->dependencies);
        }
    }
    m_byEuid.Insert(euid, renamed);
    CalcSymbol* newPartner = scopeName ? scopeName : formula;
    if (newPartner)
        Partner(renamed, newPartner);
    // Once another scope symbol is the partner, the formula must not keep a one-sided link to the
    // renamed column.
    if (formula && formula != newPartner && formula->partner == renamed)
        formula->partner = nullptr;
    // The link was already cut above, so nothing is left to unlink; the symbol itself must outlive
    // any tree that points to it.
    RetireSymbol(previous, false);
    // Runs after names, references and partners are settled. The container is set whenever a
    // record was pushed.
    if (pushed)
        container->ReparseRenameRecord();
}

void ZCalcDataSourceManager::TransferSymbol(int scope, CalcSymbol* from, CalcSymbol* to, bool copy, bool ownRename)
{
    if (copy) {
        TakeOver(to, from);
        // This link is one-sided, as the partner still points to the old symbol; the caller has to
        // settle it, as Resync does with Partner.
        to->partner = from->partner;
    }
    auto rename = [&](ZCalcScopeContainer& c) { c.RenameSymbolReferences(from, to, ownRename); };
    // References are renamed in the symbol's own level and those numbered below it: a symbol of
    // level 1 touches containers 1 and 0, one of level 0 only container 0. Any other scope changes
    // no references.
    switch (scope) {
    case 2: ForEachContainer({2, 1, 0}, rename); break;
    case 1: ForEachContainer({1, 0}, rename); break;
    case 0: ForEachContainer({0}, rename); break;
    default: break;
    }
    // The rename record is popped only after the references have been moved.
    if (ownRename)
        if (ZCalcScopeContainer* container = m_scopes.GetContainer(scope))
            container->PopRenameRecord();
}
