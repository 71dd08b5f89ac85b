#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/events/ZEvent.h"
#include "core/events/ZEventArgs.h"
#include "data/calculator/scopes/ChangedRowList.h"
#include "data/calculator/scopes/ICalculationScopeContainer.h"
#include "data/calculator/scopes/KindEuidTable.h"
#include "data/calculator/scopes/ScopeDependencyGraph.h"
#include "data/calculator/tree/CalcInput.h"
#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/calculator/tree/ExpressionAnalysis.h"
#include "data/calculator/tree/SymbolReachIndex.h"
#include "data/values/ZDataToken.h"

class CalcScopeSet;
class QDomElement;
class ZCalcExpression;
class ZCalcParser;
class ZCalcScopedExpression;
class ZCalcXmlContext;

namespace ZCalcParserLib {
class ICalculationExpressionAccess;
class ICalculationTransactionInfo;
}  // namespace ZCalcParserLib

// Asks whether a second definition of a defined name may replace the first;
// a handler sets allow.
class ZCalcDuplicateAssignmentQueryEventArgs : public ZEventArgs {
public:
    explicit ZCalcDuplicateAssignmentQueryEventArgs(const QByteArray& definedName) : name(definedName) {}
    QByteArray name;
    bool allow = false;
};

// The formulas of one scope: an ordered list of rows, each a scoped
// expression that may hold a formula, and the scope's own symbol table.
// Rows are filled (a formula with a tree), blank (an expression without a
// tree) or placeholders (no expression at all, left by a file with gaps).
// Every operation that changes rows marks them and raises RowsChanged once
// at its end; handlers read the changed rows during the event and must not
// edit the container: an edit then is refused and logged. Data-engine
// thread only.
class ZCalcScopeContainer : public ZCalcParserLib::ICalculationScopeContainer {
public:
    // With ownsDataSources the formulas that need a column get one of their own.
    ZCalcScopeContainer(int scope, bool ownsDataSources);
    ZCalcScopeContainer(const ZCalcScopeContainer&) = delete;
    ZCalcScopeContainer& operator=(const ZCalcScopeContainer&) = delete;
    ~ZCalcScopeContainer() override;

    ZEvent<ZCalcParserLib::ICalculationScopeContainer*, ZNullTypelist> RowsChanged;
    ZEvent<ZCalcParserLib::ICalculationScopeContainer*, ZCalcDuplicateAssignmentQueryEventArgs*>
        DuplicateAssignmentQuery;

    int GetLevel() const { return m_scope; }
    bool OwnsDataSources() const { return m_ownsDataSources; }
    void SetParser(ZCalcParser* parser) { m_parser = parser; }
    ZCalcParser* GetParser() const { return m_parser; }
    // The scope set the container belongs to: fresh checks of the rows ask
    // it about columns, and its data-source symbols follow the data sets the
    // rows read. Null asks nothing.
    void SetScopeSet(CalcScopeSet* scopes) { m_scopeSet = scopes; }
    ZCalcScopedExpression* GetRow(int row) const;

    // ---- ICalculationScopeContainer ----
    int GetScope() const override { return m_scope; }
    CalcSymbol* FindSymbol(const char* name) const override;
    ZCalculationSupport::ICalculationExpression* GetExpression(int row) const override;
    ZCalcParserLib::ICalculationExpressionAccess* GetExpressionAccess(int row) const override;
    int GetSymbolCount() const override;
    int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
    bool IsRowEmpty(int row) const override;
    int FindFirstBlankRow() const override;
    int InsertRow(int row) override;
    int MoveRow(int from, int to) override;
    bool RemoveExpression(int row, bool keepTarget, ZCalcParserLib::ICalculationTransactionInfo* info) override;
    int FindRowByEuid(const QUuid& euid) const override;
    int FindDefinition(CalcSymbol* symbol, bool includeBadAssignments, bool& viaTree) const override;
    bool ApplyExpressionSettings(int row, ExpressionSettings settings, bool fromTransaction) override;
    int GetChangedRowCount() const override { return m_changedRows.Count(); }
    int GetChangedRow(int i) const override;
    void Clear(bool detachAll) override;

    // ---- Rows ----
    // The row when valid; otherwise a negative row, or any row with append,
    // appends a blank row and answers it; -1 else.
    int ResolveRow(int row, bool append);
    // The defining row through the tree or, failing that, the bad assignment.
    int FindDefinition(const CalcSymbol* symbol) const;
    // The first bad-assignment row of the symbol; unless evenIfDefined only
    // for a symbol of type 0.
    virtual int FindBadAssignmentRow(const CalcSymbol* symbol, bool evenIfDefined = false) const;
    // The row of the formula; -1 when it is no row of this container.
    virtual int FindExpressionRow(const ZCalcParserLib::ICalculationExpressionAccess* expression) const;
    virtual void ClearRowTexts(int row);
    virtual void MarkRowChanged(int row, bool raiseNow);
    void MarkRowRangeChanged(int first, int last);
    // Raises RowsChanged when rows are marked, then forgets them.
    virtual bool RaiseRowsChanged();
    virtual void MarkRowsUsingDataSet(const ZDataToken& token);
    // The EUIDs of the formulas other than skipRow that read the symbol's
    // column, each once; true when any was added.
    virtual bool CollectReferencers(const CalcSymbol* source, int skipRow, QList<QUuid>& euids) const;

    // ---- Symbols ----
    // A new symbol gets the container's scope and the class of its name.
    CalcSymbol* FindOrCreateSymbol(const char* name);
    bool ListSymbolNames(QStringList& names) const;
    void SetAllSymbols(int symbolType, double value);
    // Takes the symbol out of every dependency list of the scope's symbols
    // and plain rows.
    virtual void ForgetSymbol(CalcSymbol* symbol);
    // Before the container goes: deletes the rows, hands each of its symbols
    // to the scope set's ContainerRemoved, then frees them. A null set frees only.
    virtual void ReleaseScopeSymbols(CalcScopeSet* scopes);
    const CalcSymbolTable& Symbols() const { return m_symbols; }

    // ---- Editing (results: 0 done, 1 bad row or refused edit, 2 refused duplicate) ----
    int SetExpression(int row, ZCalcExpression* formula, bool allowDuplicate, const QUuid& euid,
                      ZCalcParserLib::ICalculationTransactionInfo* info, int& outRow);
    int InsertExpression(int row, ZCalcExpression* formula, bool allowDuplicate, const QUuid& euid,
                         ZCalcParserLib::ICalculationTransactionInfo* info, int& outRow);
    // False when appended; true, changing nothing, for a name already defined.
    bool AppendExpression(ZCalcExpression* formula, int& outRow);
    // False when stored; true for anything but a bad assignment.
    bool AddBadAssignment(ZCalcExpression* formula, int& outRow);
    bool RemoveBlankRow(int row);
    void ReleaseUnusedSymbols(const CalcSymbolVector& symbols, ZCalcParserLib::ICalculationTransactionInfo* info);
    void UpdateSourceSubscriptions(const CalcInputList& oldRecords, const CalcInputList& newRecords);

    // ---- Propagation ----
    int ReevaluateDependents(CalcSymbol* symbol, ZCalcParserLib::ICalculationTransactionInfo* info);
    // code 1 a single value changed, 2 redefined or moved, 3 newly defined,
    // 4 defined with a change of kind family, 5 a column was mapped.
    virtual void PropagateDefinitionChange(CalcSymbol* symbol, int code,
                                           ZCalcParserLib::ICalculationTransactionInfo* info = nullptr);
    // The symbol's definition went away (another scope dropped it).
    virtual void OnSymbolDefinitionChanged(CalcSymbol* symbol, bool keepDependencies);
    KindEuidTable& KindEuids() { return m_kindEuids; }
    bool RecordKindEuidsFor(int previousKind, const QUuid& previousEuid, const ZCalcExpression* formula);

    // ---- Live updates ----
    virtual bool BeginLiveUpdate(const QUuid& source);
    virtual bool IsLiveUpdateInput(const QUuid& source, bool mark);
    virtual bool EndLiveUpdate(const QUuid& source);

    // ---- Renames ----
    // B takes A's place: the rows that read A keep their texts in a new record.
    virtual bool PushRenameRecord(CalcSymbol* newSymbol, CalcSymbol* oldSymbol);
    virtual bool ReparseRenameRecord();
    virtual bool PopRenameRecord();
    virtual bool IsPendingRename(const CalcSymbol* symbol, const char* newName) const;
    // The number of reading rows whose tree changed.
    virtual int RenameSymbolReferences(CalcSymbol* oldSymbol, CalcSymbol* newSymbol, bool useRecord,
                                       bool skipAssignmentTargets = false);
    virtual bool RetargetReferences(CalcSymbol* oldSymbol, CalcSymbol* newSymbol);

    // ---- Sandbox ----
    bool IsContainerEmpty() const;
    bool CopyFrom(ZCalcScopeContainer* source);
    // Brings the sandbox's rows back into the target; originToEuid learns
    // the column of each sandbox row's origin.
    static bool MergeSandbox(ZCalcScopeContainer* sandbox, ZCalcScopeContainer* target, const QList<QUuid>& euids,
                             QMap<int, QUuid>& originToEuid);

    // ---- XML (the "Container" element the manager made) ----
    // Replaces a function symbol read by name with the current language's.
    using FunctionLocalizer = std::function<CalcSymbol*(int functionId, CalcSymbol* symbol)>;
    // The scope, the row count and every row holding an expression object,
    // each as an "Expression" with its "Index"; placeholders are left out.
    void SaveToXml(QDomElement& element) const;
    // Rebuilds the rows of the cleared container from the element's
    // "Expression" children (gaps become placeholders), then checks and
    // binds them so that each formula is evaluated after the names it
    // reads. False, loading nothing, when the container still has rows.
    bool LoadFromXml(const QDomElement& element, const FunctionLocalizer& localizer = {});

private:
    struct RenameRecord {
        int symbolType = 0;
        QByteArray nameA;
        QUuid euidA;
        QByteArray nameB;
        QUuid euidB;
        QMap<int, QString> texts;
        QMap<int, QUuid> targets;
    };
    // What the editing steps remember of a formula they replace.
    struct OldFormula {
        CalcSymbol* target = nullptr;
        QUuid euid;
        int kind = 0;
        CalcSymbolVector references;
        CalcInputList records;
    };
    struct TargetChoice {
        bool created = false;
        bool reused = false;
        bool familyChanged = false;
        bool mustCreate = false;
    };
    // Holds RowsChanged back until the outermost editing operation ends.
    class EditScope {
    public:
        explicit EditScope(ZCalcScopeContainer& container) : m_container(container) { ++container.m_editDepth; }
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;
        ~EditScope();

    private:
        ZCalcScopeContainer& m_container;
    };

    // Refuses an edit while an event of the container is being raised.
    bool RefuseReentrantEdit(const char* method) const;
    // False when the formula is null or the edit is refused; else the
    // record learns the scope.
    bool StartEdit(const char* method, ZCalcExpression* formula, ZCalcParserLib::ICalculationTransactionInfo* info);
    // The row defining the symbol through its tree; -1 when none.
    int DefiningRow(CalcSymbol* symbol) const;
    ZCalcScopedExpression* NewBlankRow();
    ZCalcExpression* FormulaAt(int row) const;
    // With circleWalkDeferred the circular-reference walk is left to the
    // caller's search over the whole graph (a load).
    void PrepareFormula(ZCalcExpression* formula, bool circleWalkDeferred = false);
    bool NeedsTarget(const ZCalcExpression* formula) const;
    static OldFormula Remember(ZCalcExpression* formula);
    bool KindFamilyChanges(int oldKind, ZCalcExpression* formula, const QUuid& euid, bool& mustCreate) const;

    // The data-source symbols partner the formula's name with the column it
    // was bound to.
    void LinkTargetSymbol(ZCalcExpression* formula);
    int FillRow(int row, ZCalcExpression* formula, const QUuid& euid,
                ZCalcParserLib::ICalculationTransactionInfo* info, bool takeOver);
    int ReplaceRow(int row, ZCalcExpression* formula, const QUuid& euid,
                   ZCalcParserLib::ICalculationTransactionInfo* info);
    // The row already defines the formula's name.
    int RedefineRow(int row, ZCalcExpression* formula, const QUuid& euid,
                    ZCalcParserLib::ICalculationTransactionInfo* info);
    int RewriteRow(int row, ZCalcExpression* formula, const QUuid& euid,
                   ZCalcParserLib::ICalculationTransactionInfo* info, bool redefinition);
    // The row's scoped expression takes the formula, whose symbol links are
    // then built (the old formula's going clears them).
    void TakeFormula(int row, ZCalcExpression* formula, ZCalcParserLib::ICalculationTransactionInfo* info);
    // Raises the mark that rows may hold a bad assignment when the formula is one.
    void NoteBadAssignment(const ZCalcExpression* formula);
    int MoveDefinition(int from, int to, ZCalcExpression* formula, const QUuid& euid,
                       ZCalcParserLib::ICalculationTransactionInfo* info);
    CalcSymbol* FinishRow(int row, bool update, ZCalcParserLib::ICalculationTransactionInfo* info);
    // Binds or makes the new formula's column against the old one's.
    TargetChoice ChooseTarget(const OldFormula& old, ZCalcExpression* formula, const QUuid& euid,
                              ZCalcParserLib::ICalculationTransactionInfo* info, bool redefinition,
                              ZCalcScopedExpression* oldRow);
    void MorphTarget(int row, const OldFormula& old, const TargetChoice& choice,
                     ZCalcParserLib::ICalculationTransactionInfo* info, bool& refreshed);
    static void HandOver(ZCalcExpression* formula, const QUuid& oldEuid,
                         ZCalcParserLib::ICalculationTransactionInfo* info);
    // The symbol lost its definition: unknown, its dependents told, its links freed.
    void DropDefinition(CalcSymbol* symbol, ZCalcParserLib::ICalculationTransactionInfo* info);
    // Raises DuplicateAssignmentQuery: true when a handler allows the duplicate.
    bool AskDuplicateAllowed(const CalcSymbol* defined);
    bool DependsOnDirectly(int row, const CalcSymbol* symbol) const;

    bool IsFilledPlainRow(int row) const;
    // What a propagation reads of the scope. The outermost propagation
    // builds it once and the propagations it sets off share it (a
    // dependent's new value comes back through its column), so one edit
    // reads the scope once, not once per row it reaches. No row or symbol
    // is added or freed while it lives.
    struct PropagationView {
        explicit PropagationView(const ZCalcScopeContainer& container);
        ScopeDependencyGraph graph;
        std::vector<int> plainRows;
        // The row of each formula tree, checked again before it is used.
        std::unordered_map<const ASTNode*, int> rowOfTree;
        // Made on the first re-check, over the same unchanged lists.
        const SymbolReachIndex& Reach() const;

    private:
        const CalcSymbolTable& m_symbols;
        mutable std::optional<SymbolReachIndex> m_reach;
    };
    class SharedPropagationView {
    public:
        explicit SharedPropagationView(ZCalcScopeContainer& container);
        SharedPropagationView(const SharedPropagationView&) = delete;
        SharedPropagationView& operator=(const SharedPropagationView&) = delete;
        ~SharedPropagationView();
        const PropagationView& operator*() const { return *m_container.m_propagation; }
        const PropagationView* operator->() const { return m_container.m_propagation; }

    private:
        ZCalcScopeContainer& m_container;
        std::optional<PropagationView> m_own;
    };
    // The filled plain rows that read the symbol or any of its dependents.
    std::vector<int> PlainRowsReading(const CalcSymbol* symbol, const PropagationView& view) const;
    void UpdateDependentRow(CalcSymbol* dependent, CalcSymbol* symbol, int code,
                            ZCalcParserLib::ICalculationTransactionInfo* info);
    void ReviewKindChange(int row, CalcSymbol* symbol, ZCalcParserLib::ICalculationTransactionInfo* info,
                          bool bindAnyway);
    void AnnounceRestoredTarget(CalcSymbol* symbol, int row, int code,
                                ZCalcParserLib::ICalculationTransactionInfo* info);
    int ReanalyseRow(int row);

    bool ReferencesSymbol(int row, const CalcSymbol* symbol) const;
    bool ReplaceReferences(int row, CalcSymbol* oldSymbol, CalcSymbol* newSymbol, bool rightSideOnly);
    void ReanalyseRenamedRow(int row);
    bool IsValidCodeForRow(int row) const;
    // Parses the text and stores it: into the row, or inserted before it.
    int StoreText(const QString& text, int row, bool insert, const QUuid& euid, int kind);
    // Leaves at most one empty row at the end.
    void TrimTrailingBlankRows();
    void DeleteRow(int row);
    // With detachAll the target columns are deleted for good first.
    void DeleteRows(bool detachAll);

    // ---- Loading (ZCalcScopeContainerXml.cpp) ----
    void ResolveAfterLoad(ZCalcXmlContext& context);
    // Checks the loaded row again; needed learns the names it still waits for.
    void CheckLoadedRow(int row, CalcSymbolVector* needed, bool circleWalkDeferred);
    // Prepares and binds the row; true, recording its name as defined, when
    // it defines one. The formula is attached to its column later.
    bool DefineLoadedRow(int row, ZCalcXmlContext& context);
    // The circular-reference answer the rows were defined without: every
    // loaded row whose name may reach itself is checked again with the full
    // walk, and a row found circular that defines its name loses the
    // definition.
    void RecheckLoadedCircles(const std::vector<bool>& defined);

    int m_scope;
    bool m_ownsDataSources;
    ZCalcParser* m_parser = nullptr;
    CalcScopeSet* m_scopeSet = nullptr;
    CalcSymbolTable m_symbols;
    QVector<ZCalcScopedExpression*> m_rows;
    ChangedRowList m_changedRows;
    KindEuidTable m_kindEuids;
    CalcSymbol* m_trackedSymbol = nullptr;
    std::unique_ptr<ScopeDependencyGraph> m_liveGraph;
    // Some row may hold a bad assignment: raised whenever one is stored,
    // lowered only when the rows are cleared, so the search for a new name's
    // bad assignment skips the rows of a scope that never had one.
    bool m_mayHoldBadAssignment = false;
    QVector<RenameRecord> m_renameRecords;
    // Events being raised (edits are refused meanwhile) and editing
    // operations running (RowsChanged waits for the outermost to end).
    int m_raising = 0;
    int m_editDepth = 0;
    const PropagationView* m_propagation = nullptr;
};
