#pragma once

#include <QtCore/QUuid>

#include <array>
#include <functional>
#include <memory>

#include "data/calculator/parser/IParserScopes.h"
#include "data/calculator/tree/ICheckerQuestions.h"

class ZCalcDataSourceManager;
class ZCalcParser;
class ZCalcScopeContainer;
namespace ZCalculationSupport {
class ICalculationExpression;
}
namespace ZData {
class IRepository;
}

// The scope containers of the levels the calculator uses and the data-source
// symbols, with the questions that cross levels. Levels 0, 1 and 2 nest (0
// innermost: it sees 1 and 2; 1 sees 2); levels 3 and 5 stand beside them
// and see 2. No other level has a container. The set owns the containers it
// holds and the data-source symbols. Data-engine thread only.
class CalcScopeSet : public ZCalcParserLib::IParserScopes, public ZCalcParserLib::ICheckerQuestions {
public:
    // Makes the data-source symbols over the repository (none without one).
    CalcScopeSet(ZCalcParser* parser, ZData::IRepository* repository);
    CalcScopeSet(const CalcScopeSet&) = delete;
    CalcScopeSet& operator=(const CalcScopeSet&) = delete;
    ~CalcScopeSet() override;

    static bool IsContainerLevel(int level);
    // The level a data-source symbol is fanned out at: its partner's scope,
    // 2 without a partner or for scope -1.
    static int FanOutLevel(const CalcSymbol* symbol);

    ZCalcParser* GetParser() const { return m_parser; }
    ZCalcDataSourceManager* GetDataSourceSymbols() const { return m_dataSources.get(); }

    // ---- Containers ----
    ZCalcScopeContainer* GetContainer(int level) const;
    // A new container gets its own data sources when ownsDataSources is set.
    ZCalcScopeContainer* GetOrCreateContainer(int level, bool ownsDataSources);
    // Takes the container at its own level; one already there is removed.
    void SetContainer(ZCalcScopeContainer* container);
    // Forgets the level's container without deleting it; the caller owns it.
    ZCalcScopeContainer* ClearContainer(int level);
    // The container hands its symbols to ContainerRemoved, then goes.
    void RemoveContainer(int level);
    // The containers that see a symbol of that level, outermost first.
    void ForEachContainerSeeing(int level, const std::function<void(ZCalcScopeContainer&)>& call) const;

    // ---- IParserScopes ----
    bool HasContainer(int level) const override { return GetContainer(level) != nullptr; }
    CalcSymbol* Lookup(const char* name, int level) override;
    CalcSymbol* CreateName(const char* name, int level) override;
    CalcSymbol* FindContainerSymbol(int level, const char* name) override;
    int FindBadAssignmentRow(int level, const CalcSymbol* symbol) override;
    const ASTNode* StoredExpressionRoot(int level, int row) override;
    ZCalcScopeContainer* GetScopeContainer(int level) override { return GetContainer(level); }
    void SetScopeContainer(int level, ZCalcScopeContainer* container) override;
    CalcSymbol* FindDataSourceSymbolByEUID(const QUuid& euid) override;
    // A plain name stands for the bracketed symbol of a constant.
    CalcSymbol* FindDataSourceSymbolByName(const char* name) override;
    CalcSymbol* FindDataSourceSymbol(const char* bracketedName) override;
    bool AddDataSourceSymbol(const char* name, const QUuid& euid) override;
    QStringList ListDataSourceSymbols(bool detailed) override;
    CalcSymbol* FindBracketedDataSourceSymbol(const char* name);
    int GetDefaultUnit(const CalcSymbol* symbol) override;
    int GetUnitByName(const CalcSymbol* symbol, const char* unitName) override;
    QUuid GetDataGroupId(const CalcSymbol* symbol, const char* groupName) override;
    // Asks each mapped column for the data set until one knows it.
    bool DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number) override;

    // ---- Fan-out of data-source symbols ----
    void ForgetSymbol(CalcSymbol* symbol);
    void SymbolChanged(CalcSymbol* symbol);
    // While the containers re-examine, the symbol counts as being deleted.
    void SymbolRemoved(CalcSymbol* symbol, bool kept);
    // A symbol of a removed container of level 2 or 1 goes to the levels
    // that saw it, which also forget it: it is freed right after.
    void ContainerRemoved(CalcSymbol* symbol, int level);

    // ---- ICheckerQuestions ----
    int SourceType(const CalcSymbol* symbol) override;
    CalcSymbol* FindSourceSymbolByEuid(const QUuid& euid) override { return FindDataSourceSymbolByEUID(euid); }
    int GetRunDataSetCount(const QUuid& euid, bool& tracksRuns) override;
    // No defining formula can be asked yet: the calculation manager that
    // finds it is not here, so the answer is false.
    bool DescribeModelRange(const CalcSymbol* symbol, bool& hasStep, bool& bounded) override;

private:
    static constexpr int kLevelSlots = 6;

    // The formula that defines the symbol (for a column's symbol, its
    // formula variable's defining row, else the formula the column holds).
    ZCalculationSupport::ICalculationExpression* DefiningExpressionOf(const CalcSymbol* symbol) const;

    ZCalcParser* m_parser;
    std::array<ZCalcScopeContainer*, kLevelSlots> m_containers{};
    std::unique_ptr<ZCalcDataSourceManager> m_dataSources;
};
