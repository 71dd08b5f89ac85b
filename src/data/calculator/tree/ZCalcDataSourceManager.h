#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/events/ZEventHandlerHost.h"
#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/calculator/tree/MappedSourceSymbols.h"

class CalcScopeSet;
class ZCalcScopeContainer;
class ZDataValue;

namespace ZData {
class IDataInfo;
class IDataSource;
class IRepository;
class ISingleValueDataSource;
class ZDataSetNameChangedEventArgs;
class ZDataSourceDeletedEventArgs;
class ZDataSourceEventArgs;
class ZDataSourceReplacedEventArgs;
class ZDataSourceUndeletedEventArgs;
class ZNameChangedEventArgs;
class ZNumberFormatterChangedEventArgs;
class ZSingleValueChangedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

namespace ZCalculationSupport {
class ICalculationExpression;
}

// The bracketed symbols of the repository's columns ("[" + long name + "]"),
// one per name in the table; a second column of a name has its symbol only
// in the EUID map. The symbols follow the columns through additions,
// deletions, undeletions, replacements and renames, and the scope set hears
// which formulas must be re-examined. Symbols retired by renames and by
// destroyed columns stay alive, because trees may still point to them,
// until RebuildSymbols or ResetSymbols. Data-engine thread only.
class ZCalcDataSourceManager : public ZEventHandlerHost {
public:
    // The symbol that the formula of a computed column defines; null when
    // none. Set by the calculation manager, which knows the formulas.
    using DefinedSymbolOf = std::function<CalcSymbol*(ZCalculationSupport::ICalculationExpression*)>;

    // Subscribes to the repository's column events and maps every column it
    // has. A null repository maps nothing.
    ZCalcDataSourceManager(CalcScopeSet& scopes, ZData::IRepository* repository);
    ZCalcDataSourceManager(const ZCalcDataSourceManager&) = delete;
    ZCalcDataSourceManager& operator=(const ZCalcDataSourceManager&) = delete;
    ~ZCalcDataSourceManager() override;

    // The symbol type of a column type; -1 for types without a symbol.
    static int SymbolTypeForSource(int sourceType);

    void SetDefinedSymbolOf(DefinedSymbolOf resolver) { m_definedSymbolOf = std::move(resolver); }

    // ---- Bulk operations ----
    void MapAllSources();

    // ---- Mapping ----
    void MapSource(ZData::IDataSource* source, bool notify);
    bool AddSourceSymbol(const char* name, const QUuid& euid, ZData::IDataSource* source, int symbolType, bool notify);
    bool MapSingleValueSource(const QString& name, const QUuid& euid, ZData::IDataSource* source);
    // The parser's way in: the column of the EUID under the plain name, its
    // symbol typed as MapSource types it (a column the repository does not
    // know is a measurement). False when the column's type has no symbol.
    bool AddNamedSource(const char* name, const QUuid& euid);
    // Partners the scope symbol with the column symbol of its EUID or of its
    // name.
    bool LinkPartner(CalcSymbol* scopeSymbol);

    // ---- Queries ----
    // The symbol mapped for the EUID, else the table's symbol of the live
    // column's long name; null when none. This is how the evaluator finds
    // the symbol of an internal formula's column.
    CalcSymbol* FindByEuid(const QUuid& euid) const;
    CalcSymbol* FindSourceSymbol(const char* name) const;
    CalcSymbol* FindNumberSymbol(const char* name) const;
    int SourceUnit(const CalcSymbol* symbol) const;
    int SourceType(const CalcSymbol* symbol) const;
    QUuid FindDataSetByName(const CalcSymbol* symbol, const char* name) const;
    int FindUnitByName(const CalcSymbol* symbol, const char* name) const;
    bool ResolveDataSet(bool askProviders, const QUuid& euid, const QUuid& dataSetId, int& groupType,
                        int& groupNumber) const;
    ZData::IDataInfo* DataSetInfo(const QUuid& euid, const QUuid& dataSetId) const;
    bool ConvertFromSourceUnit(const QUuid& euid, int unit, ZDataValue& value) const;
    // Without detailed the table's listing on standard output; with it the
    // lines of the EUID map and of the deleted symbols, which also go to the
    // debug log.
    QStringList DumpMapped(bool detailed) const;
    const QMap<QUuid, CalcSymbol*>& Mapped() const { return m_byEuid.Entries(); }
    const QList<CalcSymbol*>& DeletedSymbols() const { return m_deletedSymbols; }
    const CalcSymbolTable& Table() const { return m_symbols; }

    // ---- Data-set watches ----
    void WatchDataSet(const QUuid& euid, const QUuid& dataSetId);
    // True when the last use went and the subscription with it.
    bool UnwatchDataSet(const QUuid& euid, const QUuid& dataSetId);
    void UnwatchAllDataSets();
    // The uses of a watched data set; 0 when it is not watched.
    int WatchCount(const QUuid& euid, const QUuid& dataSetId) const;

    // ---- Event handlers ----
    void OnDataSourceAdded(ZData::IRepository& repository, ZData::ZDataSourceEventArgs& args);
    void OnDataSourceDeleted(ZData::IRepository& repository, ZData::ZDataSourceDeletedEventArgs& args);
    void OnDataSourceUndeleted(ZData::IRepository& repository, ZData::ZDataSourceUndeletedEventArgs& args);
    void OnDataSourceReplaced(ZData::IRepository& repository, ZData::ZDataSourceReplacedEventArgs& args);
    void OnNameChanged(ZData::IDataSource& source, ZData::ZNameChangedEventArgs& args);
    // The source's description changed: its symbol is mapped again.
    void OnSourceChanged(ZData::IDataSource& source);
    void OnUnitChanged(ZData::IDataSource& source, ZData::ZUnitChangedEventArgs& args);
    void OnNumberFormatterChanged(ZData::IDataSource& source, ZData::ZNumberFormatterChangedEventArgs& args);
    void OnSingleValueChanged(ZData::ISingleValueDataSource& source, ZData::ZSingleValueChangedEventArgs& args);
    void OnDataSetNameChanged(ZData::IDataInfo& dataSet, ZData::ZDataSetNameChangedEventArgs& args);

private:
    // Only the calculation manager frees the symbols, when it loads or shuts
    // down and no formula holds a tree that points to them.
    friend class ZCalcManager;

    // Frees every symbol (the scope set forgets them first) and maps the
    // columns again; the deleted symbols are kept.
    void RebuildSymbols();
    // RebuildSymbols without mapping again.
    void ResetSymbols();
    struct DataSetWatch {
        QUuid euid;
        QUuid dataSetId;
        int uses = 0;
    };

    void SubscribeRepository(bool subscribe);
    void SubscribeSource(ZData::IDataSource* source, bool subscribe);
    ZData::IDataSource* LiveSource(const QUuid& euid) const;
    CalcSymbol* FindOrMake(const QByteArray& key, const QUuid& euid, bool& created);
    CalcSymbol* TakeDeleted(const QByteArray& key, const QUuid& euid);
    bool IsKeptDeleted(const QByteArray& key, const QUuid& euid) const;
    void KeepDeleted(CalcSymbol* symbol);
    void MakeSourceAlias(CalcSymbol* symbol, int symbolType, const QUuid& euid, ZData::IDataSource* source,
                         bool notify);
    CalcSymbol* PartnerFor(const CalcSymbol* symbol, ZData::IDataSource* source) const;
    void SetMapped(const QUuid& euid, CalcSymbol* symbol);
    CalcSymbol* TakeMapped(const QUuid& euid, bool& notInTable);
    CalcSymbol* TakeSymbolOf(const QUuid& euid, const QString& longName, bool& notInTable);
    void Resync(ZData::IDataSource& source, const QString& oldName);
    void TransferSymbol(int scope, CalcSymbol* from, CalcSymbol* to, bool copy, bool ownRename);
    void RetireSymbol(CalcSymbol* symbol, bool notInTable);
    void ReleaseSymbols(bool mapAgain);
    void FreeRetired();
    // The containers of the levels in the order given, those that exist.
    void ForEachContainer(std::initializer_list<int> levels,
                          const std::function<void(ZCalcScopeContainer&)>& call) const;
    DataSetWatch* FindWatch(const QUuid& euid, const QUuid& dataSetId, int* index = nullptr);
    void HookDataSet(ZData::IDataInfo* dataSet, bool hook);

    CalcScopeSet& m_scopes;
    ZData::IRepository* m_repository;
    CalcSymbolTable m_symbols;
    std::vector<CalcSymbol*> m_droppedSymbols;
    MappedSourceSymbols m_byEuid;
    QList<CalcSymbol*> m_deletedSymbols;
    // How many kept symbols carry each EUID: a reset deletes every column,
    // and each deletion asks whether its symbol is kept already.
    QHash<QUuid, int> m_deletedCountOfEuid;
    QList<DataSetWatch> m_dataSetWatches;
    DefinedSymbolOf m_definedSymbolOf;
};
