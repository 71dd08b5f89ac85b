#pragma once

#include <QtCore/QList>
#include <QtCore/QUuid>

#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/values/ZDataToken.h"

class CalcScopeSet;
class ZCalcParser;

namespace ZCalcParserLib {
class ICalculationExpressionAccess;
}

// The formulas of one scope level and the names they define. So far it holds
// the level's symbol table; the rows of formulas, their editing and their
// propagation arrive with the container's editing operations. The operations
// that re-examine or rename rows are already here so that the scope set and
// the data-source symbols can call them: without rows they only keep the
// level's own dependency lists right. Data-engine thread only.
class ZCalcScopeContainer {
public:
    ZCalcScopeContainer(int level, int argument);
    ZCalcScopeContainer(const ZCalcScopeContainer&) = delete;
    ZCalcScopeContainer& operator=(const ZCalcScopeContainer&) = delete;
    virtual ~ZCalcScopeContainer();

    int GetLevel() const { return m_level; }
    int GetArgument() const { return m_argument; }
    void SetParser(ZCalcParser* parser) { m_parser = parser; }
    ZCalcParser* GetParser() const { return m_parser; }

    // ---- Symbol table ----
    CalcSymbol* FindSymbol(const char* name) const;
    // A new symbol gets the container's level as its scope and the class of
    // its name.
    CalcSymbol* FindOrCreateSymbol(const char* name);
    // Takes the symbol out of every dependency list of the level's symbols.
    virtual void ForgetSymbol(CalcSymbol* symbol);
    // Before the container goes: hands each of its symbols to the scope
    // set's ContainerRemoved, then frees them. A null set frees only.
    virtual void ReleaseScopeSymbols(CalcScopeSet* scopes);
    const CalcSymbolTable& Symbols() const { return m_symbols; }

    // ---- Re-examining and renaming ----
    // The formulas that depend on the symbol are checked again (reason 1 a
    // single value changed, 5 a column was mapped).
    virtual void PropagateDefinitionChange(CalcSymbol* symbol, int reason);
    // The symbol's definition went away or came back.
    virtual void OnSymbolDefinitionChanged(CalcSymbol* symbol, bool kept);
    // Every use of from becomes a use of to: in the dependency lists of the
    // level's symbols and, once rows exist, in their trees.
    virtual void RetargetReferences(CalcSymbol* from, CalcSymbol* to);
    virtual void RenameSymbolReferences(CalcSymbol* from, CalcSymbol* to, bool reparse);
    // Whether the calculator itself is renaming the symbol to newName.
    virtual bool IsPendingRename(const CalcSymbol* symbol, const char* newName) const;
    virtual void PushRenameRecord(CalcSymbol* symbol);
    virtual void PopRenameRecord();
    virtual void ReparseRenameRecord();

    // ---- Rows ----
    // -1 where no row answers.
    virtual int FindDefinition(const CalcSymbol* symbol) const;
    virtual int FindRowByEuid(const QUuid& euid) const;
    virtual int FindBadAssignmentRow(const CalcSymbol* symbol) const;
    virtual void ClearRowTexts(int row);
    virtual void MarkRowChanged(int row, bool raise);
    virtual void RaiseRowsChanged();
    virtual void MarkRowsUsingDataSet(const ZDataToken& token);
    // The row of the formula; -1 while the container has no such row.
    virtual int FindExpressionRow(const ZCalcParserLib::ICalculationExpressionAccess* expression) const;
    // Adds the target columns of the rows other than position that read the
    // symbol; nothing while there are no rows.
    virtual void CollectReferencers(const CalcSymbol* symbol, int position, QList<QUuid>& out) const;

    // ---- Live updates ----
    // A live update of the column's readers starts or ends; the container
    // keeps which columns are in one.
    virtual void BeginLiveUpdate(const QUuid& source);
    virtual void EndLiveUpdate(const QUuid& source);
    // Whether the column is in a live update (the flag is for the rows'
    // own question, which arrives with them).
    virtual bool IsLiveUpdateInput(const QUuid& source, bool flag) const;

private:
    void ReplaceInDependencies(CalcSymbol* from, CalcSymbol* to);

    int m_level;
    int m_argument;
    ZCalcParser* m_parser = nullptr;
    CalcSymbolTable m_symbols;
    QList<QUuid> m_liveUpdateSources;
};
