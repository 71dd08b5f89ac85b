/*
 * Replaces one symbol by another throughout the formulas of a scope and copies whole scopes to and
 * from a sandbox. A rename can first save the texts and target ids of the affected rows as a
 * record on a stack, from which a later call restores them; pushing, reparsing and popping are
 * separate steps. Trees, dependency lists and cached texts describe the same formula, so a
 * replacement has to update them together. The sandbox half reparses row texts in the receiving
 * scope and uses the index stored on each copied row to match it with its origin when merging.
 */
#include <algorithm>
#include <set>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/expressions/ZCalcTransactionInfo.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ZCalcChecker.h"

namespace {

// Visits the whole tree and reports whether a node was changed. It does not touch the dependency
// lists, which the callers fix with ReplaceLink.
bool ReplaceSymbolInTree(ASTNode* node, CalcSymbol* oldSymbol, CalcSymbol* newSymbol)
{
    if (!node)
        return false;
    bool changed = false;
    switch (node->kind) {
    case Reference:
    case UserFunctionCall:
    case FunctionDefinition:
    case Assignment:
    case BadAssignment:
        // The left field is read as a symbol just for the node kinds listed above.
        if (node->left.symbol == oldSymbol) {
            node->left.symbol = newSymbol;
            // If this very node defines the old symbol, the definition moves along with it; a mere
            // reference leaves both definitions alone.
            if (oldSymbol->definition == node) {
                oldSymbol->definition = nullptr;
                newSymbol->definition = node;
            }
            changed = true;
        }
        break;
    default: break;
    }
    // The |= form matters: a short-circuiting || would skip the subtrees once something had
    // changed.
    changed |= ReplaceSymbolInTree(LeftChild(node), oldSymbol, newSymbol);
    changed |= ReplaceSymbolInTree(RightChild(node), oldSymbol, newSymbol);
    return changed;
}

// Swaps the first matching link and stops. The new symbol is flagged as listed, because
// PropagateDefinitionChange returns early for symbols without that flag and would miss this
// reader.
void ReplaceLink(SymbolDependency* head, const CalcSymbol* oldSymbol, CalcSymbol* newSymbol)
{
    for (SymbolDependency* link = head; link; link = link->next)
        if (link->symbol == oldSymbol) {
            link->symbol = newSymbol;
            if (newSymbol)
                newSymbol->isListed = 1;
            return;
        }
}

}  // namespace

// ---- Renames ----

bool ZCalcScopeContainer::ReferencesSymbol(int row, const CalcSymbol* symbol) const
{
    const ZCalcExpression* formula = FormulaAt(row);
    if (!formula || !formula->GetRoot())
        return false;
    CalcSymbolVector references;
    formula->ListReferencedSymbols(references);
    return std::find(references.begin(), references.end(), symbol) != references.end();
}

// The row must have a formula with a tree, which a true result of ReferencesSymbol guarantees. The
// tree is edited under the formula's lock.
bool ZCalcScopeContainer::ReplaceReferences(int row, CalcSymbol* oldSymbol, CalcSymbol* newSymbol,
                                            bool rightSideOnly)
{
    ZCalcExpression* formula = FormulaAt(row);
    FormulaGuard guard(formula->Lock());
    ASTNode* root = formula->GetRoot();
    // With rightSideOnly, an assignment keeps the name it assigns: replacing b by c in b = b + 1
    // gives b = c + 1. Plain rows are searched from the root either way.
    ASTNode* start = rightSideOnly && root->kind == Assignment ? RightChild(root) : root;
    if (!ReplaceSymbolInTree(start, oldSymbol, newSymbol))
        return false;
    // An assignment keeps its dependency list on the symbol it assigns, other rows keep it on the
    // formula itself.
    const bool assignment = root->kind == Assignment && root->left.symbol;
    ReplaceLink(assignment ? root->left.symbol->dependencies : formula->MutableSymbolDependencies(), oldSymbol,
                newSymbol);
    return true;
}

// Must run before the names are replaced, as it saves the present texts. The record is created at
// the first row that qualifies, so false means that nothing was pushed and there is nothing to
// pop.
bool ZCalcScopeContainer::PushRenameRecord(CalcSymbol* newSymbol, CalcSymbol* oldSymbol)
{
    if (!newSymbol || !oldSymbol)
        return false;
    bool pushed = false;
    for (int row = 0; row < GetRowCount(); ++row) {
        // The row that defines the new symbol is left out even if it reads the old one.
        if (m_rows[row]->GetTargetSymbolOrBad(false) == newSymbol || !ReferencesSymbol(row, oldSymbol))
            continue;
        if (!pushed) {
            RenameRecord record;
            record.symbolType = oldSymbol->stype;
            record.nameA = oldSymbol->name;
            record.euidA = oldSymbol->euid;
            record.nameB = newSymbol->name;
            record.euidB = newSymbol->euid;
            m_renameRecords.append(record);
            StoreSymbolValue(*oldSymbol, LoadSymbolValue(*newSymbol));
            pushed = true;
        }
        m_renameRecords.last().texts.insert(row, m_rows[row]->GetText(0));
        m_renameRecords.last().targets.insert(row, FormulaAt(row)->GetTargetId());
    }
    return pushed;
}

// Compares with the newest record only: the id and old name must be those of the symbol, and the
// wanted name that of the other side.
bool ZCalcScopeContainer::IsPendingRename(const CalcSymbol* symbol, const char* newName) const
{
    if (m_renameRecords.isEmpty() || !symbol || !newName)
        return false;
    const RenameRecord& top = m_renameRecords.last();
    return top.euidA == symbol->euid && top.nameB == QByteArray(newName) && top.nameA == QByteArray(symbol->name);
}

// Re-analyses the rows named in the newest record but neither restores the saved texts nor removes
// the record; PopRenameRecord does the latter.
bool ZCalcScopeContainer::ReparseRenameRecord()
{
    if (m_renameRecords.isEmpty() || m_renameRecords.last().texts.isEmpty())
        return false;
    EditScope edit(*this);
    for (int row : m_renameRecords.last().texts.keys())
        ReanalyseRenamedRow(row);
    return true;
}

bool ZCalcScopeContainer::PopRenameRecord()
{
    if (m_renameRecords.isEmpty())
        return false;
    m_renameRecords.removeLast();
    return true;
}

// Analyses the row again after a rename and binds it to a column that fits its kind. The old kind
// and id are read first, since the analysis replaces the kind.
void ZCalcScopeContainer::ReanalyseRenamedRow(int row)
{
    ZCalcScopedExpression* scoped = GetRow(row);
    ZCalcExpression* formula = scoped ? scoped->GetExpression() : nullptr;
    if (!formula || !formula->GetRoot())
        return;
    CalcSymbol* target = scoped->GetTargetSymbolOrBad(false);
    const QUuid current = target ? target->euid : QUuid();
    const int oldKind = formula->GetKind(true);
    ReanalyseRow(row);
    const int newKind = formula->GetKind(true);
    QUuid next = current;
    // An unchanged kind keeps the current id. For a changed kind the table is asked, and a null id
    // then means that a new target is needed.
    if (newKind != oldKind && !m_kindEuids.Find(oldKind, newKind, current, next))
        next = QUuid();
    // An invalid row is left bound as it was; only its symbol is marked unknown.
    if (!IsValidCodeForRow(row)) {
        if (target)
            target->stype = UnknownSymbol;
        return;
    }
    bool created = false;
    if (!next.isNull()) {
        ZCalcParserLib::UndeleteSource(next);
        formula->BindTarget(next, false);
    } else if (m_ownsDataSources) {
        created = formula->CreateTarget(false);
    }
    formula->AttachToTarget(scoped);
    if (created)
        formula->RefreshTargetEUID();
    // Units and contents move only when the kind changed, as otherwise the row is still on its own
    // column.
    if (newKind != oldKind) {
        formula->CopyUnitsFrom(current);
        RecordKindEuidsFor(oldKind, current, formula);
        formula->TransferFromOldTarget(current, 0, true, false);
    }
    if (target && !next.isNull())
        target->euid = next;
    MarkRowChanged(row, false);
}

bool ZCalcScopeContainer::IsValidCodeForRow(int row) const
{
    const ZCalcExpression* formula = FormulaAt(row);
    return formula && IsValidCheckCode(formula->GetAnalysis().code);
}

// Each row takes one path: restored from the record, references replaced, or only its assigned
// name replaced. The count covers the second path alone, so with one row of each sort the result
// is 1.
int ZCalcScopeContainer::RenameSymbolReferences(CalcSymbol* oldSymbol, CalcSymbol* newSymbol, bool useRecord,
                                                bool skipAssignmentTargets)
{
    if (!oldSymbol || !newSymbol)
        return 0;
    EditScope edit(*this);
    const RenameRecord* record = useRecord && !m_renameRecords.isEmpty() ? &m_renameRecords.last() : nullptr;
    // The saved type and id are given back only to a symbol of this container's own scope.
    if (record && oldSymbol->scope == m_scope) {
        oldSymbol->stype = record->symbolType;
        oldSymbol->euid = record->euidA;
    }
    std::set<const CalcSymbol*> remembered;
    int count = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (record && record->texts.contains(row)) {
            // The saved text is parsed again with its former target id. The symbol it defines is
            // remembered, because parsing has just stored its dependencies and the link
            // replacement at the end must not alter them.
            StoreText(record->texts.value(row), row, false, record->targets.value(row), 3);
            if (const CalcSymbol* target = m_rows[row]->GetTargetSymbolOrBad(false))
                remembered.insert(target);
            continue;
        }
        ZCalcScopedExpression* scoped = m_rows[row];
        if (ReferencesSymbol(row, oldSymbol)) {
            if (ReplaceReferences(row, oldSymbol, newSymbol, skipAssignmentTargets)) {
                scoped->ClearTexts();
                ++count;
                MarkRowChanged(row, false);
                ZCalcParserLib::NotifyCalculationChanged(FormulaAt(row)->GetTargetId());
            }
            continue;
        }
        if (scoped->GetTargetSymbolOrBad(false) == oldSymbol) {
            ZCalcExpression* formula = FormulaAt(row);
            bool changed = false;
            {
                FormulaGuard guard(formula->Lock());
                changed = ReplaceSymbolInTree(formula->GetRoot(), oldSymbol, newSymbol);
            }
            if (!changed)
                continue;
            scoped->InvalidateTexts();
        } else if (scoped->IsBadAssignmentOf(oldSymbol)) {
            FormulaAt(row)->GetRoot()->left.symbol = newSymbol;
        } else {
            continue;
        }
        MarkRowChanged(row, false);
    }
    // Catches dependency lists that the row loop did not reach, among them those of symbols
    // without a row here.
    for (CalcSymbol* symbol : m_symbols.Symbols())
        if (!remembered.count(symbol))
            ReplaceLink(symbol->dependencies, oldSymbol, newSymbol);
    return count;
}

// Points the readers of one symbol at another without renaming what the rows assign, then
// revalidates each changed formula. The result is true as soon as a row reads the old symbol, even
// if no replacement was made in it.
bool ZCalcScopeContainer::RetargetReferences(CalcSymbol* oldSymbol, CalcSymbol* newSymbol)
{
    if (!oldSymbol || !newSymbol)
        return false;
    EditScope edit(*this);
    bool any = false;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (!ReferencesSymbol(row, oldSymbol))
            continue;
        any = true;
        if (!ReplaceReferences(row, oldSymbol, newSymbol, true))
            continue;
        ZCalcExpression* formula = FormulaAt(row);
        m_rows[row]->ClearTexts();
        MarkRowChanged(row, false);
        ZCalcParserLib::NotifyCalculationChanged(formula->GetTargetId());
        formula->Revalidate(m_rows[row]);
    }
    for (CalcSymbol* symbol : m_symbols.Symbols())
        ReplaceLink(symbol->dependencies, oldSymbol, newSymbol);
    return any;
}

// ---- Sandbox ----

int ZCalcScopeContainer::StoreText(const QString& text, int row, bool insert, const QUuid& euid, int kind)
{
    if (!m_parser)
        return -1;
    ZCalcTransactionInfo info(kind);
    // The names resolve in this container's own scope, whatever scope the
    // parser edits: a copied or merged row must point only at symbols of
    // this table (or of the levels it sees), never at the other
    // container's, which may go first.
    const int editedScope = m_parser->GetCurrentScope();
    m_parser->SetCurrentScope(m_scope);
    m_parser->Reset();
    m_parser->Parse(text, 0);
    const int stored = insert ? m_parser->InsertExpressionRow(m_scope, row, true, euid, &info)
                              : m_parser->StoreExpression(m_scope, row, true, euid, &info);
    // The parser is shared with whoever set the edited scope, so it is put back before returning;
    // a return added between the two switches would leave later parsing in the wrong scope.
    m_parser->SetCurrentScope(editedScope);
    return stored;
}

bool ZCalcScopeContainer::IsContainerEmpty() const
{
    if (m_symbols.Count() > 0)
        return false;
    for (int row = 0; row < GetRowCount(); ++row)
        if (!IsRowEmpty(row))
            return false;
    return true;
}

// Deletes the last row while the one before it is blank too, so one blank row stays at the end: a
// formula followed by three blank rows shrinks from four rows to two.
void ZCalcScopeContainer::TrimTrailingBlankRows()
{
    while (GetRowCount() > 1 && IsRowEmpty(GetRowCount() - 1) && IsRowEmpty(GetRowCount() - 2))
        DeleteRow(GetRowCount() - 1);
}

// Rebuilds the formulas by parsing their texts here, so no tree or symbol is shared with the
// source. An empty source counts as success and changes nothing.
bool ZCalcScopeContainer::CopyFrom(ZCalcScopeContainer* source)
{
    if (!source)
        return false;
    if (source->IsContainerEmpty())
        return true;
    EditScope edit(*this);
    ResolveRow(0, true);
    for (int row = 0; row < source->GetRowCount(); ++row) {
        ZCalcScopedExpression* from = source->GetRow(row);
        if (!from->GetExpression())
            continue;
        const int stored = StoreText(from->GetText(32), row, true, QUuid(), 0);
        // The source row number is kept as the index of the copy; MergeSandbox reads it to find
        // the original again. The test skips a row that could not be stored.
        if (ZCalcScopedExpression* made = GetRow(stored))
            made->SetIndex(row);
    }
    TrimTrailingBlankRows();
    return true;
}

// Writes the sandbox rows back into the target, keeping the columns of formulas that still exist,
// and reports the target id for each origin. An empty target simply receives the rows; otherwise
// dropped rows are removed first, then new ones inserted and changed ones stored.
bool ZCalcScopeContainer::MergeSandbox(ZCalcScopeContainer* sandbox, ZCalcScopeContainer* target,
                                       const QList<QUuid>& euids, QMap<int, QUuid>& originToEuid)
{
    if (!sandbox || !target)
        return false;
    constexpr int kMergeKind = 1;
    EditScope edit(*target);
    // A list shorter than the sandbox is allowed: with two ids, row 2 gets a null id.
    const auto euidAt = [&euids](int i) { return i < euids.size() ? euids[i] : QUuid(); };
    QMap<int, int> originToRow;
    if (target->IsContainerEmpty()) {
        target->ResolveRow(0, true);
        for (int row = 0; row < sandbox->GetRowCount(); ++row) {
            ZCalcScopedExpression* scoped = sandbox->GetRow(row);
            if (!scoped->GetExpression())
                continue;
            const int stored = target->StoreText(scoped->GetText(0), row, true, euidAt(row), kMergeKind);
            if (stored >= 0)
                originToRow.insert(scoped->GetIndex(), stored);
        }
        target->TrimTrailingBlankRows();
    } else {
        QMap<int, CalcSymbol*> definedBy;
        std::set<int> kept;
        for (int row = 0; row < sandbox->GetRowCount(); ++row) {
            const int origin = sandbox->GetRow(row)->GetIndex();
            if (origin < 0)
                continue;
            const ZCalcScopedExpression* original = target->GetRow(origin);
            // The symbol of the original row is noted before rows are removed, since its row
            // number may no longer be right afterwards.
            definedBy.insert(row, original ? original->GetTargetSymbolOrBad(true) : nullptr);
            kept.insert(origin);
        }
        // Goes from the bottom up so that a removal cannot shift rows still to be checked.
        for (int row = target->GetRowCount() - 1; row >= 0; --row)
            if (!kept.count(row)) {
                ZCalcTransactionInfo removal(kMergeKind);
                target->RemoveExpression(row, false, &removal);
            }
        if (target->GetRowCount() == 0 || !target->IsRowEmpty(target->GetRowCount() - 1))
            target->ResolveRow(-1, true);
        for (int row = 0; row < sandbox->GetRowCount(); ++row) {
            ZCalcScopedExpression* scoped = sandbox->GetRow(row);
            if (!scoped->GetExpression())
                continue;
            const int origin = scoped->GetIndex();
            const QString text = scoped->GetText(0);
            if (origin < 0) {
                // A row past the target's end is appended: an insertion
                // there is refused, and the formula would be lost.
                const int at = row < target->GetRowCount() ? row : -1;
                originToRow.insert(origin, target->StoreText(text, at, true, euidAt(row), kMergeKind));
                continue;
            }
            CalcSymbol* symbol = definedBy.value(row);
            const int defining = symbol ? target->FindDefinition(symbol) : row;
            originToRow.insert(origin, defining);
            ZCalcScopedExpression* current = target->GetRow(defining);
            const QString currentText = current ? current->GetText(0) : QString();
            // Equal texts mean that the formula was not edited, so it is not parsed again and its
            // column stays untouched.
            if (currentText == text)
                continue;
            const QUuid euid = current && current->GetExpression() ? current->GetExpression()->GetTargetId() : QUuid();
            const CalcSymbol* renamedTo = scoped->GetTargetSymbolOrBad(true);
            const QByteArray newName = renamedTo ? QByteArray(renamedTo->name) : QByteArray();
            if (!euid.isNull() && symbol && newName != QByteArray(symbol->name)) {
                // A renamed calculation keeps its column: the formula changes
                // under the old name, then the column takes the new one.
                const QString newRight = text.mid(text.indexOf(QLatin1Char('=')));
                if (currentText.mid(currentText.indexOf(QLatin1Char('='))) != newRight)
                    target->StoreText(QString::fromUtf8(symbol->name) + QLatin1Char(' ') + newRight, row, false, euid,
                                      kMergeKind);
                ZCalcParserLib::RenameSource(euid, QString::fromUtf8(newName));
            } else {
                target->StoreText(text, row, false, euid, kMergeKind);
            }
        }
    }
    // The ids are read after the rows are stored, because storing can give a formula its target.
    // Origins without a formula or with a null target id are left out of the result.
    for (int row = 0; row < sandbox->GetRowCount(); ++row) {
        const int origin = sandbox->GetRow(row)->GetIndex();
        const ZCalcExpression* formula = target->FormulaAt(originToRow.value(origin, -1));
        if (originToRow.contains(origin) && formula && !formula->GetTargetId().isNull())
            originToEuid.insert(origin, formula->GetTargetId());
    }
    return true;
}
