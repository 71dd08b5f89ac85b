/*
 * Keeps the rows and the symbol table of one scope, and finds, moves, marks and deletes rows. An
 * edit changes m_rows, marks the rows it touched in m_changedRows and ends in RaiseRowsChanged,
 * which raises one event and then forgets the marks. An open EditScope holds that event back until
 * the outermost edit ends, while m_raising makes RefuseReentrantEdit turn away edits that handlers
 * try. The container owns its row objects, and wherever both are cleared the rows go before the
 * symbols.
 */
#include "data/calculator/scopes/ZCalcScopeContainer.h"

#include <QtCore/QDebug>

#include <algorithm>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/ZCalcChecker.h"

ZCalcScopeContainer::ZCalcScopeContainer(int scope, bool ownsDataSources)
    : m_scope(scope), m_ownsDataSources(ownsDataSources)
{
}

ZCalcScopeContainer::~ZCalcScopeContainer()
{
    // Inside the destructor this call resolves to this class's own Clear, whatever a derived class
    // overrides.
    Clear(false);
}

bool ZCalcScopeContainer::RefuseReentrantEdit(const char* method) const
{
    // A counter rather than a flag, so that the end of a nested event does not lift the refusal
    // while the outer one is still being raised.
    if (m_raising == 0)
        return false;
    qWarning().noquote() << QStringLiteral("ZCalcScopeContainer::%1: refused, the container is raising an event "
                                           "and its rows must not change meanwhile")
                                .arg(QLatin1String(method));
    return true;
}

ZCalcScopedExpression* ZCalcScopeContainer::NewBlankRow()
{
    return new ZCalcScopedExpression(this, new ZCalcExpression());
}

ZCalcScopedExpression* ZCalcScopeContainer::GetRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

ZCalcExpression* ZCalcScopeContainer::FormulaAt(int row) const
{
    const ZCalcScopedExpression* scoped = GetRow(row);
    return scoped ? scoped->GetExpression() : nullptr;
}

// ---- ICalculationScopeContainer ----

CalcSymbol* ZCalcScopeContainer::FindSymbol(const char* name) const
{
    return name ? m_symbols.Find(name) : nullptr;
}

ZCalculationSupport::ICalculationExpression* ZCalcScopeContainer::GetExpression(int row) const
{
    return GetRow(row);
}

ZCalcParserLib::ICalculationExpressionAccess* ZCalcScopeContainer::GetExpressionAccess(int row) const
{
    return GetRow(row);
}

int ZCalcScopeContainer::GetSymbolCount() const
{
    return m_symbols.Count();
}

bool ZCalcScopeContainer::IsRowEmpty(int row) const
{
    const ZCalcScopedExpression* scoped = GetRow(row);
    return !scoped || !scoped->HasTree();
}

int ZCalcScopeContainer::FindFirstBlankRow() const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row]->GetExpression() && !m_rows[row]->HasTree())
            return row;
    return -1;
}

int ZCalcScopeContainer::InsertRow(int row)
{
    if (RefuseReentrantEdit("InsertRow"))
        return 1;
    if (row < 0) {
        ResolveRow(-1, true);
        return 0;
    }
    if (row >= m_rows.size())
        return 1;
    // Holds the event back until the empty formula is in place, so handlers see the shifted rows
    // and the filled row together.
    EditScope edit(*this);
    m_rows.insert(row, NewBlankRow());
    // A row is known by its index, so each row pushed down counts as changed: inserting at 2 into
    // five rows marks 2 to 5.
    MarkRowRangeChanged(row, GetRowCount() - 1);
    // The empty formula carries the settings new formulas get.
    ExpressionSettings settings;
    if (m_parser)
        m_parser->GetFlags(settings);
    auto* empty = new ZCalcExpression(settings, nullptr, CheckNoTree);
    FillRow(row, empty, QUuid(), nullptr, false);
    return 0;
}

int ZCalcScopeContainer::MoveRow(int from, int to)
{
    if (RefuseReentrantEdit("MoveRow"))
        return -1;
    // The target is a gap counted before the row is taken out, so the row count itself is valid
    // and means the end. With five rows, moving 1 to 4 places the row at 3; moving 1 to 2 leaves
    // it at 1 but still marks it and raises the event.
    if (from < 0 || from >= m_rows.size() || to < 0 || to > m_rows.size() || to == from)
        return -1;
    ZCalcScopedExpression* moved = m_rows.takeAt(from);
    const int placed = to > from ? to - 1 : to;
    m_rows.insert(placed, moved);
    MarkRowRangeChanged(std::min(from, placed), std::max(from, placed));
    RaiseRowsChanged();
    return placed;
}

int ZCalcScopeContainer::FindRowByEuid(const QUuid& euid) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const ZCalcExpression* formula = m_rows[row]->GetExpression();
        // A row without a formula compares as a null EUID, so a search for null answers the first
        // row that has no target.
        if ((formula ? formula->GetTargetId() : QUuid()) == euid)
            return row;
    }
    return -1;
}

int ZCalcScopeContainer::FindDefinition(CalcSymbol* symbol, bool includeBadAssignments, bool& viaTree) const
{
    viaTree = false;
    if (!symbol)
        return -1;
    // A symbol with a tree is searched by that tree alone: if no row holds it the answer is -1,
    // and bad assignments are not tried.
    if (symbol->definition) {
        for (int row = 0; row < m_rows.size(); ++row) {
            const ZCalcExpression* formula = m_rows[row]->GetExpression();
            if (formula && formula->GetRoot() == symbol->definition) {
                viaTree = true;
                return row;
            }
        }
        return -1;
    }
    return includeBadAssignments ? FindBadAssignmentRow(symbol, true) : -1;
}

int ZCalcScopeContainer::FindDefinition(const CalcSymbol* symbol) const
{
    bool viaTree = false;
    return FindDefinition(const_cast<CalcSymbol*>(symbol), true, viaTree);
}

bool ZCalcScopeContainer::ApplyExpressionSettings(int row, ExpressionSettings settings, bool fromTransaction)
{
    ZCalcScopedExpression* scoped = GetRow(row);
    const ExpressionSettings* own = scoped ? scoped->GetSettingsRecord() : nullptr;
    // A row with a settings record cannot change its UsesDC here. The check for a running event
    // comes last, so its warning is logged only for requests that got past the other conditions.
    if (!scoped || (own && own->UsesDC != settings.UsesDC) || RefuseReentrantEdit("ApplyExpressionSettings"))
        return false;
    bool valueChanged = false;
    const bool applied = scoped->ApplySettings(settings, fromTransaction, valueChanged);
    if (applied && valueChanged)
        MarkRowChanged(row, true);
    return applied;
}

int ZCalcScopeContainer::GetChangedRow(int i) const
{
    return m_changedRows.At(i);
}

void ZCalcScopeContainer::Clear(bool detachAll)
{
    if (RefuseReentrantEdit("Clear"))
        return;
    m_changedRows.Clear();
    DeleteRows(detachAll);
    if (detachAll)
        for (CalcSymbol* symbol : m_symbols.Symbols()) {
            // The list is freed here, so the pointer must be reset or the symbol would keep a
            // dangling one until the table is cleared.
            FreeDependencies(symbol->dependencies);
            symbol->dependencies = nullptr;
        }
    m_symbols.Clear();
    m_kindEuids.Clear();
    m_renameRecords.clear();
    // The graph and the tracked symbol point into the table just cleared and must not outlive its
    // symbols.
    m_liveGraph.reset();
    m_trackedSymbol = nullptr;
    m_mayHoldBadAssignment = false;
}

// ---- Rows ----

void ZCalcScopeContainer::DeleteRows(bool detachAll)
{
    // A row going deletes its column, and the repository's deletion event
    // reaches this container again: it must find no row already freed.
    QVector<ZCalcScopedExpression*> rows;
    rows.swap(m_rows);
    for (ZCalcScopedExpression* row : rows) {
        // The target is reached through the row's formula, so it has to be deleted before the row
        // is.
        if (detachAll && row->GetExpression())
            row->GetExpression()->DeleteTarget(false);
        delete row;
    }
}

int ZCalcScopeContainer::ResolveRow(int row, bool append)
{
    // With three rows, row 7 answers -1 without append; with append it adds a blank row and
    // answers 3, as row -1 does either way.
    if (row >= 0 && row < m_rows.size())
        return row;
    if (!append && row >= 0)
        return -1;
    m_rows.append(NewBlankRow());
    return GetRowCount() - 1;
}

int ZCalcScopeContainer::FindBadAssignmentRow(const CalcSymbol* symbol, bool evenIfDefined) const
{
    if (!symbol || !m_mayHoldBadAssignment || (!evenIfDefined && symbol->stype != UnknownSymbol))
        return -1;
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row]->IsBadAssignmentOf(symbol))
            return row;
    return -1;
}

int ZCalcScopeContainer::FindExpressionRow(const ZCalcParserLib::ICalculationExpressionAccess* expression) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (static_cast<const ZCalcParserLib::ICalculationExpressionAccess*>(m_rows[row]) == expression)
            return row;
    return -1;
}

void ZCalcScopeContainer::ClearRowTexts(int row)
{
    if (ZCalcScopedExpression* scoped = GetRow(row))
        scoped->ClearTexts();
}

void ZCalcScopeContainer::MarkRowChanged(int row, bool raiseNow)
{
    // A row that is marked already ends here, so its texts are not cleared again and no further
    // event is raised for it.
    if (row < 0 || row >= m_rows.size() || !m_changedRows.Add(row))
        return;
    m_rows[row]->ClearTexts();
    // While m_trackedSymbol is set the row only stays marked, and the event is left to a later
    // call of RaiseRowsChanged.
    if (raiseNow && !m_trackedSymbol)
        RaiseRowsChanged();
}

void ZCalcScopeContainer::MarkRowRangeChanged(int first, int last)
{
    for (int row = std::max(first, 0); row <= last; ++row)
        MarkRowChanged(row, false);
}

ZCalcScopeContainer::EditScope::~EditScope()
{
    // The depth must drop before the call, because RaiseRowsChanged holds the event back while it
    // is above zero. Being a destructor, this also covers every early return of the edit.
    if (--m_container.m_editDepth == 0)
        m_container.RaiseRowsChanged();
}

bool ZCalcScopeContainer::RaiseRowsChanged()
{
    if (m_changedRows.IsEmpty())
        return false;
    // Answers true although nothing is raised yet: the marks stay for the outermost EditScope to
    // announce.
    if (m_editDepth > 0)
        return true;
    if (RowsChanged.HandlerCount() > 0) {
        ++m_raising;
        RowsChanged.Raise(this);
        --m_raising;
    }
    // Cleared only after the event, since handlers read the marks through GetChangedRow; without
    // handlers the marks are dropped all the same.
    m_changedRows.Clear();
    return true;
}

void ZCalcScopeContainer::MarkRowsUsingDataSet(const ZDataToken& token)
{
    bool marked = false;
    for (int row = 0; row < m_rows.size(); ++row) {
        const ZCalcExpression* formula = m_rows[row]->GetExpression();
        if (!formula)
            continue;
        CalcInputList records;
        formula->CollectBoundDependencies(records);
        const bool uses = std::any_of(records.cbegin(), records.cend(), [&](const CalcInput& input) {
            return input.sourceId == token.GetEUID() && input.dataSetId == token.GetDataSetID();
        });
        if (uses) {
            // Marks without raising, so that all rows reading the data set share the one event
            // after the loop.
            MarkRowChanged(row, false);
            marked = true;
        }
    }
    if (marked)
        RaiseRowsChanged();
}

bool ZCalcScopeContainer::CollectReferencers(const CalcSymbol* source, int skipRow, QList<QUuid>& euids) const
{
    if (!source || source->euid.isNull())
        return false;
    bool added = false;
    for (int row = 0; row < m_rows.size(); ++row) {
        const ZCalcExpression* formula = row == skipRow ? nullptr : m_rows[row]->GetExpression();
        // EUIDs already in the list, from earlier calls too, are passed over, so false means that
        // nothing new was found, not that nobody reads the column.
        if (!formula || formula->GetTargetId().isNull() || euids.contains(formula->GetTargetId()))
            continue;
        const CalcInputList& inputs = formula->GetInputs();
        if (std::any_of(inputs.cbegin(), inputs.cend(),
                        [&](const CalcInput& input) { return input.sourceId == source->euid; })) {
            euids.append(formula->GetTargetId());
            added = true;
        }
    }
    return added;
}

void ZCalcScopeContainer::DeleteRow(int row)
{
    // The row leaves the list before it is freed, so anything its deletion sets off finds no
    // dangling entry. The marks are then shifted to match: with rows 2 and 5 marked, deleting row
    // 3 leaves 2 and 4.
    delete m_rows.takeAt(row);
    m_changedRows.RemoveRow(row);
}

// ---- Symbols ----

CalcSymbol* ZCalcScopeContainer::FindOrCreateSymbol(const char* name)
{
    if (!name)
        return nullptr;
    bool created = false;
    CalcSymbol* symbol = m_symbols.Lookup(name, true, created);
    // Only a symbol made by this call is set up; one that was found keeps its scope and name
    // class.
    if (created && symbol) {
        symbol->scope = m_scope;
        symbol->nameClass = ClassifyName(name, m_parser);
    }
    return symbol;
}

bool ZCalcScopeContainer::ListSymbolNames(QStringList& names) const
{
    const QList<CalcSymbol*> symbols = m_symbols.Symbols();
    for (const CalcSymbol* symbol : symbols)
        names.append(QString::fromUtf8(symbol->name));
    return !symbols.isEmpty();
}

void ZCalcScopeContainer::SetAllSymbols(int symbolType, double value)
{
    for (CalcSymbol* symbol : m_symbols.Symbols()) {
        symbol->stype = symbolType;
        StoreSymbolValue(*symbol, value);
    }
}

void ZCalcScopeContainer::ForgetSymbol(CalcSymbol* symbol)
{
    if (!symbol)
        return;
    for (CalcSymbol* own : m_symbols.Symbols())
        RemoveDependency(own, symbol);
    // Plain rows hold dependency lists of their own, which the pass over the symbol table does not
    // reach.
    for (int row = 0; row < m_rows.size(); ++row)
        if (IsFilledPlainRow(row))
            m_rows[row]->GetExpression()->RemoveSymbolDependency(symbol);
}

void ZCalcScopeContainer::ReleaseScopeSymbols(CalcScopeSet* scopes)
{
    // A defined symbol frees its definition with it, and that tree is a row's.
    m_changedRows.Clear();
    DeleteRows(false);
    // Every symbol is handed over before any is freed, so the set still gets valid pointers during
    // the calls.
    if (scopes)
        for (CalcSymbol* symbol : m_symbols.Symbols())
            scopes->ContainerRemoved(symbol, m_scope);
    m_symbols.Clear();
}
