/*
 * Carries a change of one symbol to the formula rows of a scope that read it, re-analysing them,
 * reviewing their target columns and recomputing values. Rows that define a symbol are reached
 * through the dependency graph, while plain rows, which assign nothing, are found by reading their
 * own dependency lists. One temporary view holds the graph and row lookups for a pass, and nested
 * calls reuse the view of the outermost one. Live updates form a separate session kept in a graph
 * and a tracked symbol: begin it, mark inputs while it runs, then end it to recompute the marked
 * rows.
 */
#include <algorithm>
#include <unordered_set>

#include "data/calculator/expressions/ICalculationTransactionInfo.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/SymbolReachIndex.h"
#include "data/calculator/tree/ZCalcChecker.h"

using ZCalcParserLib::ICalculationTransactionInfo;

namespace {


// Accepts a null info, so a true result also tells the caller that info may be dereferenced.
bool Restoring(const ICalculationTransactionInfo* info)
{
    return info && info->GetKind() == kRestoreKind;
}

bool ListContains(const SymbolDependency* head, const CalcSymbol* symbol)
{
    for (const SymbolDependency* link = head; link; link = link->next)
        if (link->symbol == symbol)
            return true;
    return false;
}

}  // namespace

// Asks the row lookup of the running pass first and searches the definitions when that gives no
// answer. Callers treat a negative result as a symbol without a row here.
int ZCalcScopeContainer::DefiningRow(CalcSymbol* symbol) const
{
    if (m_propagation && symbol && symbol->definition) {
        const auto found = m_propagation->rowOfTree.find(symbol->definition);
        if (found != m_propagation->rowOfTree.end()) {
            const ZCalcExpression* formula = FormulaAt(found->second);
            // The lookup is filled once per pass, so a remembered row counts only while its
            // formula still has the same root. Without this test a row whose tree was replaced
            // meanwhile would be taken for the definition.
            if (formula && formula->GetRoot() == symbol->definition)
                return found->second;
        }
    }
    bool viaTree = false;
    return FindDefinition(symbol, false, viaTree);
}

// A plain row has a tree that is not an assignment and a dependency list that is not empty. It
// defines no symbol, so a walk over symbols cannot reach it and the callers must look for it row
// by row.
bool ZCalcScopeContainer::IsFilledPlainRow(int row) const
{
    const ZCalcExpression* formula = FormulaAt(row);
    return formula && formula->GetRoot() && formula->GetRoot()->kind != Assignment &&
           formula->GetSymbolDependencies();
}

// The row must hold a formula, since the result of FormulaAt is used unchecked; test
// IsFilledPlainRow first.
bool ZCalcScopeContainer::DependsOnDirectly(int row, const CalcSymbol* symbol) const
{
    return ListContains(FormulaAt(row)->GetSymbolDependencies(), symbol);
}

// Sorts the rows once: plain rows with dependencies go into a list in ascending order, other rows
// with a tree are keyed by their root for DefiningRow. Rows without a tree appear in neither.
ZCalcScopeContainer::PropagationView::PropagationView(const ZCalcScopeContainer& container)
    : graph(container.m_symbols), m_symbols(container.m_symbols)
{
    for (int row = 0; row < container.GetRowCount(); ++row) {
        if (container.IsFilledPlainRow(row))
            plainRows.push_back(row);
        else if (const ZCalcExpression* formula = container.FormulaAt(row); formula && formula->GetRoot())
            rowOfTree.emplace(formula->GetRoot(), row);
    }
}

// Built on first use and then kept for the life of the view, so a pass that re-analyses nothing
// does not pay for it.
const SymbolReachIndex& ZCalcScopeContainer::PropagationView::Reach() const
{
    if (!m_reach)
        m_reach.emplace(m_symbols.Symbols());
    return *m_reach;
}

// The first instance on a container builds the view and publishes it through m_propagation; one
// created while that pointer is set borrows the existing view and leaves m_own empty. Propagation
// re-enters itself through aliases and kind reviews, and this keeps those inner calls from
// rebuilding the graph.
ZCalcScopeContainer::SharedPropagationView::SharedPropagationView(ZCalcScopeContainer& container)
    : m_container(container)
{
    if (container.m_propagation)
        return;
    m_own.emplace(container);
    container.m_propagation = &*m_own;
}

ZCalcScopeContainer::SharedPropagationView::~SharedPropagationView()
{
    // Only the instance that built the view withdraws it. If a borrowing one did so, the outer
    // call would lose its lookups halfway through.
    if (m_own)
        m_container.m_propagation = nullptr;
}

// Collects the symbol and its dependents, direct and indirect, then picks the plain rows that list
// one of them. With b = a + 1 in one row and b * 2 in another, a change of a gives the set {a, b},
// so the second row is returned although it never names a.
std::vector<int> ZCalcScopeContainer::PlainRowsReading(const CalcSymbol* symbol, const PropagationView& view) const
{
    std::vector<int> rows;
    if (view.plainRows.empty())
        return rows;
    std::unordered_set<const CalcSymbol*> reached{symbol};
    for (const CalcSymbol* dependent : view.graph.AllDependents(symbol))
        reached.insert(dependent);
    for (int row : view.plainRows)
        for (const SymbolDependency* link = FormulaAt(row)->GetSymbolDependencies(); link; link = link->next)
            if (reached.count(link->symbol)) {
                rows.push_back(row);
                // One match is enough; going on would list a row twice when it reads two of the
                // reached symbols.
                break;
            }
    return rows;
}

// Overwrites the stored analysis of the row, so callers that compare old and new must copy the old
// kind or analysis beforehand. A row without a tree yields CheckNoTree and is left untouched.
int ZCalcScopeContainer::ReanalyseRow(int row)
{
    ZCalcExpression* formula = FormulaAt(row);
    if (!formula || !formula->GetRoot())
        return CheckNoTree;
    ZCalcChecker record;
    formula->InitFreshChecker(record);
    // Inside a pass the checker borrows the reach index of the shared view, so re-analysing many
    // rows does not build one per row.
    if (m_propagation)
        record.reach = &m_propagation->Reach();
    formula->Analyse(record, nullptr, nullptr, true);
    return static_cast<int>(formula->GetAnalysis().code);
}

// ---- Propagation ----

int ZCalcScopeContainer::ReevaluateDependents(CalcSymbol* symbol, ICalculationTransactionInfo* info)
{
    if (!symbol)
        return 0;
    EditScope edit(*this);
    const SharedPropagationView view(*this);
    // Symbols are taken one level deep here, whereas the plain rows below also include those that
    // read the symbol indirectly.
    const CalcSymbolVector direct = view->graph.DirectDependents(symbol);
    for (CalcSymbol* dependent : direct) {
        const int row = DefiningRow(dependent);
        if (row >= 0)
            m_rows[row]->OnSymbolChanged(symbol, false, Restoring(info), false);
        // The type is reset even when no row defines the dependent in this container; such a
        // dependent also counts in the returned total.
        dependent->stype = UndefinedSymbol;
        if (row < 0)
            continue;
        MarkRowChanged(row, false);
        if (!info)
            continue;
        info->SetDependentsChanged(true);
        if (!dependent->euid.isNull())
            info->AddSymbolTarget(dependent, dependent->euid);
        // A kind review is started here only if the transaction maps the dependent's current id to
        // another one.
        if (!info->MapEuid(dependent->euid).isNull())
            ReviewKindChange(row, dependent, info, false);
    }
    const std::vector<int> plainRows = PlainRowsReading(symbol, *view);
    for (int row : plainRows) {
        m_rows[row]->OnSymbolChanged(symbol, false, Restoring(info), false);
        MarkRowChanged(row, false);
    }
    return static_cast<int>(direct.size() + plainRows.size());
}

void ZCalcScopeContainer::PropagateDefinitionChange(CalcSymbol* symbol, int code, ICalculationTransactionInfo* info)
{
    if (!symbol)
        return;
    EditScope edit(*this);
    // The partner handled by the recursive call is itself a source alias, so the flag is false
    // there and the recursion goes one level deep.
    const bool throughAlias = !symbol->isSourceAlias && symbol->partner && symbol->partner->isSourceAlias;
    // No list names the symbol or its alias, so no row depends on them: a
    // fresh name is stored without reading the whole scope.
    if (!symbol->isListed && !(throughAlias && symbol->partner->isListed))
        return;
    const SharedPropagationView view(*this);
    if (throughAlias)
        PropagateDefinitionChange(symbol->partner, code, info);
    // Dependents are handled level by level, because the analysis of a formula builds on what the
    // symbols it reads have already become.
    for (const CalcSymbolVector& level : view->graph.DependentLevels(symbol))
        for (CalcSymbol* dependent : level)
            UpdateDependentRow(dependent, symbol, code, info);
    for (int row : PlainRowsReading(symbol, *view)) {
        // This must be a copy, as ReanalyseRow rewrites the analysis in place; the reference taken
        // afterwards sees the new state.
        const ExpressionAnalysis before = FormulaAt(row)->GetAnalysis();
        ReanalyseRow(row);
        const ExpressionAnalysis& after = FormulaAt(row)->GetAnalysis();
        const bool valueChanged = before.constantValue != after.constantValue;
        if (before.kind == after.kind && before.code == after.code && !valueChanged)
            continue;
        // The transaction is told only if a number is involved and it differs: a constant going
        // from 2 to 3 counts, and so does a number turning into another kind, but a change between
        // two other kinds does not.
        if (info && (before.kind == NumberExpression || after.kind == NumberExpression) &&
            (before.kind != after.kind || valueChanged))
            info->SetDependentsChanged(true);
        m_rows[row]->ApplyAnalysisChange(before);
        MarkRowChanged(row, false);
    }
}

// Picks one of several treatments from the type of the changed symbol, the code and the
// dependent's own type. Old kind, validity and measurement flag are read first, because
// re-analysis and kind review overwrite them.
void ZCalcScopeContainer::UpdateDependentRow(CalcSymbol* dependent, CalcSymbol* symbol, int code,
                                             ICalculationTransactionInfo* info)
{
    const int row = DefiningRow(dependent);
    if (row < 0)
        return;
    ZCalcScopedExpression* scoped = m_rows[row];
    ZCalcExpression* formula = scoped->GetExpression();
    const ExpressionAnalysis before = formula->GetAnalysis();
    const bool asMeasurement = IsMeasurementSymbolType(dependent->stype);
    if (symbol->stype == NumberSymbol && (code == 1 || code == 2)) {
        if (dependent->stype == UndefinedSymbol) {
            const int oldKind = formula->GetKind(true);
            ReanalyseRow(row);
            const int newKind = static_cast<int>(formula->GetAnalysis().kind);
            // Kind 0 leaves nothing to bind or compute, so the texts are dropped and the row is
            // not reviewed further.
            if (newKind == 0) {
                scoped->ClearTexts();
                return;
            }
            bool mustCreate = false;
            if (KindEuidTable::FamilyChanged(oldKind, newKind, mustCreate))
                ReviewKindChange(row, dependent, info, false);
            formula->CheckInternalExpressions();
            scoped->RecomputeValue(asMeasurement);
            if (formula->GetKind(false) == newKind)
                MarkRowChanged(row, false);
        } else if (dependent->stype == ModelRangeSymbol) {
            const int check = ReanalyseRow(row);
            // Recomputes for codes 0, 1 and 22 to 29 inclusive: 22 and 29 pass, 21 and 30 leave
            // the value as it was.
            if (check == 0 || check == 1 || (check >= 22 && check <= 29))
                scoped->RecomputeValue(true);
        } else {
            if (ReanalyseRow(row) == CheckWaitsForSymbol)
                scoped->Recheck();
            // The code is read again from the formula instead of reusing the result above, since
            // Recheck may have changed it.
            if (formula->GetAnalysis().code == CheckValid) {
                AnnounceRestoredTarget(dependent, row, code, info);
                scoped->RecomputeValue(asMeasurement);
                MarkRowChanged(row, false);
            }
        }
        return;
    }
    bool revalidate = true;
    if (code == 4) {
        const int oldKind = formula->GetKind(true);
        ReanalyseRow(row);
        const int newKind = static_cast<int>(formula->GetAnalysis().kind);
        if (newKind == 0) {
            // Runs only on the step from valid to invalid; a formula that was already invalid is
            // not rechecked.
            if (!IsValidCheckCode(formula->GetAnalysis().code) && IsValidCheckCode(before.code)) {
                const int old = scoped->GetValidity();
                scoped->RecheckWithOption(true);
                if (info && old != scoped->GetValidity())
                    info->SetDependentsChanged(true);
            }
            scoped->ClearTexts();
            return;
        }
        bool mustCreate = false;
        const bool changed = KindEuidTable::FamilyChanged(oldKind, newKind, mustCreate);
        // The kind family may stay the same while the transaction maps the target to another id.
        // The row then needs a new binding too, and passing !changed lets the review bind it even
        // if the formula is invalid.
        const bool remapped = mustCreate && KindEuidTable::FamilyOf(newKind) == KindEuidTable::MeasurementFamily &&
                              info && !info->MapEuid(formula->GetTargetId()).isNull();
        if (changed || remapped) {
            ReviewKindChange(row, dependent, info, !changed);
            MarkRowChanged(row, false);
            // The review has already dealt with the target, so the general revalidation below is
            // skipped.
            revalidate = false;
        }
    }
    if (revalidate) {
        AnnounceRestoredTarget(dependent, row, code, info);
        formula->Revalidate(scoped);
        MarkRowChanged(row, false);
        if (!IsValidCheckCode(formula->GetAnalysis().code))
            dependent->stype = UnknownSymbol;
        else if (!formula->GetTargetId().isNull())
            dependent->euid = formula->GetTargetId();
    }
    if (info && before.code != CheckValid && formula->GetAnalysis().code == CheckValid)
        info->SetDependentsChanged(true);
}

// Moves a dependent to the column that suits its new kind. Candidates are tried in order: the id
// mapped by the transaction, the target remembered for the symbol, then the table of ids per kind;
// if none is found, a new target may be created.
void ZCalcScopeContainer::ReviewKindChange(int row, CalcSymbol* dependent, ICalculationTransactionInfo* info,
                                           bool bindAnyway)
{
    ZCalcScopedExpression* scoped = m_rows[row];
    ZCalcExpression* formula = scoped->GetExpression();
    const QUuid current = dependent->euid;
    // The kind the current column stands for, whatever the re-analysis says.
    const int oldKind = current.isNull() ? formula->GetKind(true) : ZCalcParserLib::ClassifyComputedSource(current, false);
    QUuid next = info ? info->MapEuid(current) : QUuid();
    bool fromSymbolList = false;
    if (next.isNull() && info) {
        next = info->FindSymbolTarget(dependent);
        fromSymbolList = !next.isNull();
    }
    ReanalyseRow(row);
    const int newKind = static_cast<int>(formula->GetAnalysis().kind);
    if (next.isNull() && newKind != 0)
        m_kindEuids.Find(oldKind, newKind, current, next);
    const bool valid = IsValidCheckCode(formula->GetAnalysis().code);
    // An invalid formula keeps its column unless the caller insists. The current id is noted in
    // the transaction, where a later FindSymbolTarget can look for it.
    if (!valid && !bindAnyway) {
        if (info)
            info->AddSymbolTarget(dependent, current);
        dependent->stype = UnknownSymbol;
        return;
    }
    bool announced = false;
    bool created = false;
    if (!next.isNull()) {
        // A target that came from the symbol list during a restore is only announced, not bound,
        // and the copying of units and contents further down is skipped as well.
        if (Restoring(info) && fromSymbolList) {
            scoped->RaiseTargetRestored(true);
            announced = true;
        } else {
            ZCalcParserLib::UndeleteSource(next);
            formula->BindTarget(next, false);
        }
    } else if (!(info && info->GetSkipTargetCreation()) && m_ownsDataSources) {
        created = formula->CreateTarget(false);
    }
    if (valid)
        formula->AttachToTarget(scoped);
    else
        ReevaluateDependents(dependent, info);
    if (created)
        formula->RefreshTargetEUID();
    if (!announced) {
        formula->CopyUnitsFrom(current);
        RecordKindEuidsFor(oldKind, current, formula);
        formula->TransferFromOldTarget(current, info ? info->GetKind() : 0, true, info && info->GetKeepTargetName());
    }
    if (next.isNull()) {
        if (info)
            info->AddTargetReplacement(current, formula->GetTargetId());
        dependent->euid = formula->GetTargetId();
    } else {
        dependent->euid = next;
    }
}

void ZCalcScopeContainer::AnnounceRestoredTarget(CalcSymbol* symbol, int row, int code,
                                                 ICalculationTransactionInfo* info)
{
    // Applies to codes 2 and 3 of a restoring transaction; the null check on info is part of
    // Restoring.
    if (!Restoring(info) || (code != 2 && code != 3))
        return;
    const ZCalcExpression* formula = FormulaAt(row);
    if (formula && info->FindSymbolTarget(symbol) == formula->GetTargetId())
        m_rows[row]->RaiseTargetRestored(true);
}

void ZCalcScopeContainer::OnSymbolDefinitionChanged(CalcSymbol* symbol, bool keepDependencies)
{
    if (!symbol)
        return;
    EditScope edit(*this);
    // The dependents are collected before the loop because RemoveDependency changes the very links
    // they are found by.
    const CalcSymbolVector direct = ScopeDependencyGraph::DirectDependentsIn(m_symbols, symbol);
    for (CalcSymbol* dependent : direct) {
        const int row = DefiningRow(dependent);
        if (row >= 0) {
            m_rows[row]->OnSymbolChanged(symbol, keepDependencies, false, false);
            MarkRowChanged(row, false);
        }
        if (!keepDependencies)
            RemoveDependency(dependent, symbol);
    }
    for (int row = 0; row < GetRowCount(); ++row)
        if (IsFilledPlainRow(row) && DependsOnDirectly(row, symbol)) {
            m_rows[row]->OnSymbolChanged(symbol, keepDependencies, false, false);
            MarkRowChanged(row, false);
        }
}

// Files the old and new ids under their families, so that a later change back can find the earlier
// column. If a number with id A becomes a range with id B, the number slot gets A, the range slot
// B and the third stays null.
bool ZCalcScopeContainer::RecordKindEuidsFor(int previousKind, const QUuid& previousEuid,
                                             const ZCalcExpression* formula)
{
    QUuid slots[3];
    bool valid = false;
    int family = KindEuidTable::MeasurementFamily;
    if (formula->IsConstant(valid) && !formula->HasRange())
        family = KindEuidTable::NumberFamily;
    else if (formula->HasRange())
        family = KindEuidTable::RangeFamily;
    slots[family] = formula->GetTargetId();
    const KindEuidTable::Family previous = KindEuidTable::FamilyOf(previousKind);
    if (previous != KindEuidTable::NoFamily)
        slots[previous] = previousEuid;
    return m_kindEuids.RecordKindEuids(slots[0], slots[1], slots[2]);
}

// ---- Live updates ----

bool ZCalcScopeContainer::BeginLiveUpdate(const QUuid& source)
{
    CalcSymbol* symbol = m_scopeSet ? m_scopeSet->FindDataSourceSymbolByEUID(source) : nullptr;
    // One session runs at a time: while a symbol is tracked, a second begin is refused and the
    // running graph stays as it is.
    if (!symbol || m_trackedSymbol)
        return false;
    if (!m_liveGraph)
        m_liveGraph = std::make_unique<ScopeDependencyGraph>(m_symbols);
    if (m_liveGraph->Contains(symbol) || m_liveGraph->Contains(symbol->partner)) {
        m_trackedSymbol = symbol;
        return true;
    }
    // Nothing here involves the source, so the graph is dropped and no session starts.
    m_liveGraph.reset();
    return false;
}

bool ZCalcScopeContainer::IsLiveUpdateInput(const QUuid& source, bool mark)
{
    CalcSymbol* symbol = m_scopeSet ? m_scopeSet->FindDataSourceSymbolByEUID(source) : nullptr;
    if (!m_liveGraph || !symbol)
        return false;
    // A formula may use the symbol or its partner, so both are tried, and the one found in the
    // graph is marked.
    const CalcSymbol* candidates[] = {symbol, symbol->partner};
    for (const CalcSymbol* candidate : candidates)
        if (m_liveGraph->Contains(candidate)) {
            if (mark)
                m_liveGraph->Mark(candidate);
            return true;
        }
    return false;
}

bool ZCalcScopeContainer::EndLiveUpdate(const QUuid& source)
{
    CalcSymbol* symbol = m_scopeSet ? m_scopeSet->FindDataSourceSymbolByEUID(source) : nullptr;
    // Only the source that began the session can end it; a call for another one returns false and
    // keeps the marks.
    if (!symbol || symbol != m_trackedSymbol || !m_liveGraph)
        return false;
    for (const CalcSymbol* marked : m_liveGraph->Marked()) {
        const int row = FindDefinition(marked);
        if (row >= 0)
            m_rows[row]->RecomputeValue(IsMeasurementSymbolType(marked->stype));
    }
    m_liveGraph.reset();
    m_trackedSymbol = nullptr;
    return true;
}
