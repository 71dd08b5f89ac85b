/*
 * Stores, replaces, moves and removes formulas in the rows of a scope, keeping symbols, target
 * columns and data set subscriptions in step. SetExpression and InsertExpression find where the
 * assigned name is already defined, pick an EditCase and pass the formula to FillRow, RewriteRow
 * or MoveDefinition. Those prepare the formula, bind or create its target, put it in the row,
 * finish the row, update subscriptions and then propagate the change to dependents. The order
 * matters: old formulas are recorded before they are replaced, and an old column is handed over
 * last. The shared state is mainly m_rows and m_symbols.
 */
#include <QtCore/QDebug>

#include <algorithm>
#include <climits>

#include "data/calculator/expressions/ICalculationTransactionInfo.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/calculator/tree/ZCalcDataSourceManager.h"

using ZCalcParserLib::ICalculationTransactionInfo;

namespace {

enum class EditCase { Plain, SameRow, NewDefinition, MoveDefinition, Refused, TakeOver };

// Survives re-analysis: PrepareFormula saves and restores it, and RedefineRow copies it from the
// old formula to the new one.
constexpr quint32 kOtherScopeTargetFlag = 0x1000000;
// Mask over bits 16 to 23. One set bit is enough for KindFamilyChanges to treat a formula without
// a kind as a measurement.
constexpr quint32 kMeasurementReferenceFlags = 0xFF0000;
// Transaction kind for which ChooseTarget keeps the old column by turning the new assignment into
// a bad assignment.
constexpr int kConvertKind = 4;

// A missing transaction counts as kind 0, so callers can compare kinds without a null test.
int KindOf(const ICalculationTransactionInfo* info)
{
    return info ? info->GetKind() : 0;
}

// A second definition of a defined name moves there when the caller or the
// query allows it, is refused when the query says no, and simply defines
// the name anew when nobody is asked.
template <class Ask>
EditCase ChooseForDuplicate(bool allowDuplicate, bool anyoneToAsk, Ask ask, EditCase unasked)
{
    if (allowDuplicate)
        return EditCase::MoveDefinition;
    if (!anyoneToAsk)
        return unasked;
    return ask() ? EditCase::MoveDefinition : EditCase::Refused;
}

// Bad assignments count as naming their symbol here, unlike in Remember, which records a target
// for proper assignments only. Plain formulas, empty ones and null give null.
CalcSymbol* AssignedOrBad(const ZCalcExpression* formula)
{
    const ASTNode* root = formula ? formula->GetRoot() : nullptr;
    return root && (root->kind == Assignment || root->kind == BadAssignment) ? root->left.symbol : nullptr;
}

}  // namespace

// ---- Helpers ----

void ZCalcScopeContainer::PrepareFormula(ZCalcExpression* formula, bool circleWalkDeferred)
{
    if (!formula || !formula->GetRoot())
        return;
    formula->SetCheckQuestions(m_scopeSet);
    // The parser only checked the tree; a valid formula also needs its
    // evaluator and folded value before it is bound.
    if (!IsValidCheckCode(formula->GetAnalysis().code))
        return;
    // The flag is read before the analysis with a fresh record and added back afterwards, since
    // the new analysis does not supply it.
    const quint32 carried = formula->GetAnalysis().flags & kOtherScopeTargetFlag;
    ZCalcChecker record;
    formula->InitFreshChecker(record);
    record.circleWalkDeferred = circleWalkDeferred ? 1 : 0;
    formula->Analyse(record, nullptr, nullptr, true);
    formula->AddFlags(carried);
}

// False for a container that owns no data sources, and for a formula that is empty or not
// calculable. Such formulas are stored without a column being bound or created.
bool ZCalcScopeContainer::NeedsTarget(const ZCalcExpression* formula) const
{
    return m_ownsDataSources && formula && formula->GetRoot() && formula->IsCalculable();
}

// Takes the snapshot that later steps compare against. It has to be taken before ChooseTarget or
// TakeFormula, because both can discard the old formula. A null formula gives a default snapshot.
ZCalcScopeContainer::OldFormula ZCalcScopeContainer::Remember(ZCalcExpression* formula)
{
    OldFormula old;
    if (!formula)
        return old;
    const ASTNode* root = formula->GetRoot();
    // A bad assignment leaves this null, so replacing one does not drop or rename its symbol as an
    // old definition.
    old.target = root && root->kind == Assignment ? root->left.symbol : nullptr;
    old.euid = formula->GetTargetId();
    old.kind = formula->GetKind(true);
    formula->ListReferencedSymbols(old.references);
    formula->CollectBoundDependencies(old.records);
    return old;
}

bool ZCalcScopeContainer::KindFamilyChanges(int oldKind, ZCalcExpression* formula, const QUuid& euid,
                                            bool& mustCreate) const
{
    // Kind 0 is resolved further before the comparison. Measurement references win over a supplied
    // id: reference flags of 0x20000 masked with 0xFF0000 are not zero, so the kind becomes
    // MeasurementExpression even if euid is set. With neither, the kind stays 0.
    int newKind = formula->GetKind(true);
    if (newKind == 0) {
        const ASTNode* root = formula->GetRoot();
        if (formula->GetAnalysis().referenceFlags & kMeasurementReferenceFlags)
            newKind = MeasurementExpression;
        else if (!euid.isNull())
            newKind = ZCalcParserLib::ClassifyComputedSource(euid, root && root->kind == Assignment);
    }
    return KindEuidTable::FamilyChanged(oldKind, newKind, mustCreate);
}

void ZCalcScopeContainer::LinkTargetSymbol(ZCalcExpression* formula)
{
    ZCalcDataSourceManager* sources = m_scopeSet ? m_scopeSet->GetDataSourceSymbols() : nullptr;
    CalcSymbol* target = formula->GetTargetSymbol();
    const QUuid bound = formula->GetTargetId();
    if (!sources || !target || bound.isNull())
        return;
    // LinkPartner receives only the symbol, so the bound id must be on it before the call.
    target->euid = bound;
    sources->LinkPartner(target);
}

// Dependencies are rebuilt after the formula is in its row. MorphTarget and FinishRow fetch the
// formula back from the row, so they can only run after this.
void ZCalcScopeContainer::TakeFormula(int row, ZCalcExpression* formula, ICalculationTransactionInfo* info)
{
    m_rows[row]->ReplaceExpression(formula, KindOf(info) == kRestoreKind);
    NoteBadAssignment(formula);
    formula->RebuildSymbolDependencies();
}

// Only raises the flag and never clears it, so a true value means that a bad assignment may exist,
// not that one still does.
void ZCalcScopeContainer::NoteBadAssignment(const ZCalcExpression* formula)
{
    if (formula && formula->GetRoot() && formula->GetRoot()->kind == BadAssignment)
        m_mayHoldBadAssignment = true;
}

// The symbol becomes unknown before its dependents are evaluated again, so they see it without a
// definition. The symbol itself stays in the table, and its dependency list is cleared so that no
// pointer to freed entries remains.
void ZCalcScopeContainer::DropDefinition(CalcSymbol* symbol, ICalculationTransactionInfo* info)
{
    symbol->stype = UnknownSymbol;
    ReevaluateDependents(symbol, info);
    FreeDependencies(symbol->dependencies);
    symbol->dependencies = nullptr;
}

void ZCalcScopeContainer::HandOver(ZCalcExpression* formula, const QUuid& oldEuid, ICalculationTransactionInfo* info)
{
    formula->DeleteOldTarget(oldEuid, KindOf(info));
}

void ZCalcScopeContainer::UpdateSourceSubscriptions(const CalcInputList& oldRecords, const CalcInputList& newRecords)
{
    ZCalcDataSourceManager* sources = m_scopeSet ? m_scopeSet->GetDataSourceSymbols() : nullptr;
    if (!sources)
        return;
    // Old records are released before new ones are taken. For a data set in both lists the last
    // call is therefore a watch, and it stays subscribed across the edit.
    for (const CalcInput& record : oldRecords)
        sources->UnwatchDataSet(record.sourceId, record.dataSetId);
    for (const CalcInput& record : newRecords)
        sources->WatchDataSet(record.sourceId, record.dataSetId);
}

// ---- Choosing the case ----

bool ZCalcScopeContainer::StartEdit(const char* method, ZCalcExpression* formula, ICalculationTransactionInfo* info)
{
    if (!formula || RefuseReentrantEdit(method))
        return false;
    if (info)
        info->SetScope(m_scope);
    return true;
}

// Returns 0 when the formula was stored, 1 when it could not be, and 2 when a duplicate was
// refused. On a refusal outRow still receives the resolved row, but the formula is not stored.
int ZCalcScopeContainer::SetExpression(int row, ZCalcExpression* formula, bool allowDuplicate, const QUuid& euid,
                                       ICalculationTransactionInfo* info, int& outRow)
{
    if (!StartEdit("SetExpression", formula, info))
        return 1;
    EditScope edit(*this);
    CalcSymbol* defined = AssignedOrBad(formula);
    const int d = FindDefinition(defined);
    EditCase chosen = EditCase::Plain;
    if (defined) {
        // With row 2, a definition found at 2 is a redefinition and raises no question, one at -1
        // means the name is new, and one at 5 is a duplicate to decide on. The test for row >= 0
        // keeps an unspecified row from matching a definition that was not found.
        if (row >= 0 && d == row)
            chosen = EditCase::SameRow;
        else if (d < 0)
            chosen = EditCase::NewDefinition;
        else
            chosen = ChooseForDuplicate(allowDuplicate, DuplicateAssignmentQuery.HandlerCount() > 0,
                                        [&] { return AskDuplicateAllowed(defined); }, EditCase::NewDefinition);
    }
    switch (chosen) {
    case EditCase::Plain:
    case EditCase::NewDefinition:
    case EditCase::TakeOver: {
        const bool wasEmpty = IsRowEmpty(row);
        const int target = ResolveRow(row, chosen == EditCase::Plain);
        if (target < 0)
            return 1;
        outRow = target;
        MarkRowChanged(target, false);
        if (wasEmpty)
            FillRow(target, formula, euid, info, false);
        else
            ReplaceRow(target, formula, euid, info);
        break;
    }
    case EditCase::SameRow:
        RedefineRow(row, formula, euid, info);
        MarkRowChanged(row, true);
        outRow = row;
        break;
    case EditCase::MoveDefinition:
        // A move writes straight into the given row without ResolveRow, so the index has to exist
        // already.
        if (row < 0 || row >= GetRowCount())
            return 1;
        MarkRowChanged(row, false);
        MarkRowChanged(d, false);
        MoveDefinition(d, row, formula, euid, info);
        outRow = row;
        break;
    case EditCase::Refused:
        outRow = ResolveRow(row, false);
        return outRow >= 0 ? 2 : 1;
    }
    if (info)
        info->SetRow(outRow);
    return 0;
}

bool ZCalcScopeContainer::AskDuplicateAllowed(const CalcSymbol* defined)
{
    ZCalcDuplicateAssignmentQueryEventArgs args(QByteArray(defined->name));
    // Stays above zero while handlers run, and must be lowered again on the way out. The answer is
    // whatever value allow holds after the last handler has returned.
    ++m_raising;
    DuplicateAssignmentQuery.Raise(this, &args);
    --m_raising;
    return args.allow;
}

int ZCalcScopeContainer::InsertExpression(int row, ZCalcExpression* formula, bool allowDuplicate, const QUuid& euid,
                                          ICalculationTransactionInfo* info, int& outRow)
{
    if (!StartEdit("InsertExpression", formula, info))
        return 1;
    CalcSymbol* defined = AssignedOrBad(formula);
    const int d = FindDefinition(defined);
    // Adopting an existing target changes how a new definition is filled in: FillRow then
    // transfers from the column the name had before.
    const EditCase newDefinition =
        info && info->GetAdoptExistingTarget() ? EditCase::TakeOver : EditCase::NewDefinition;
    EditCase chosen = EditCase::Plain;
    if (defined && d < 0)
        chosen = newDefinition;
    else if (defined)
        chosen = ChooseForDuplicate(allowDuplicate, DuplicateAssignmentQuery.HandlerCount() > 0,
                                    [&] { return AskDuplicateAllowed(defined); }, newDefinition);
    // The question is settled before the blank row is inserted, so a refusal leaves the rows
    // unchanged.
    if (chosen == EditCase::Refused)
        return 2;
    EditScope edit(*this);
    const int target = ResolveRow(row, false);
    if (target < 0)
        return 1;
    outRow = target;
    m_rows.insert(target, NewBlankRow());
    MarkRowRangeChanged(target, GetRowCount() - 1);
    if (chosen == EditCase::MoveDefinition) {
        if (row < 0)
            return 1;
        // The inserted row pushes down everything from target on. With target 1, a definition at
        // row 3 is now at row 4, while with target 2 a definition at row 0 stays at 0. Using d
        // unchanged could blank the wrong row.
        const int from = d >= target ? d + 1 : d;
        MarkRowChanged(from, false);
        MoveDefinition(from, target, formula, euid, info);
    } else {
        FillRow(target, formula, euid, info, chosen == EditCase::TakeOver);
    }
    if (info)
        info->SetRow(target);
    return 0;
}

// Returns true when the formula was not added, false on success. A name that already has a
// definition is refused without asking. No target is created and nothing is propagated here; the
// formula is only prepared and stored.
bool ZCalcScopeContainer::AppendExpression(ZCalcExpression* formula, int& outRow)
{
    if (!formula || RefuseReentrantEdit("AppendExpression"))
        return true;
    if (const CalcSymbol* defined = AssignedOrBad(formula))
        if (FindDefinition(defined) >= 0)
            return true;
    m_rows.append(NewBlankRow());
    outRow = GetRowCount() - 1;
    MarkRowChanged(outRow, false);
    PrepareFormula(formula);
    TakeFormula(outRow, formula, nullptr);
    return false;
}

// Returns true when the formula was not added, false on success. Only a tree whose root is a bad
// assignment is accepted.
bool ZCalcScopeContainer::AddBadAssignment(ZCalcExpression* formula, int& outRow)
{
    if (!formula || !formula->GetRoot() || formula->GetRoot()->kind != BadAssignment ||
        RefuseReentrantEdit("AddBadAssignment"))
        return true;
    EditScope edit(*this);
    if (!formula->GetTargetId().isNull())
        formula->BindTarget(formula->GetTargetId(), false);
    // The first blank row is used in place unless it is the last one. With three rows and the
    // blank at 2, a new row is inserted at 2 and the blank moves to 3.
    int row = FindFirstBlankRow();
    if (row < 0) {
        m_rows.append(NewBlankRow());
        row = GetRowCount() - 1;
    } else if (row == GetRowCount() - 1) {
        // A blank row stays last.
        m_rows.insert(row, NewBlankRow());
    }
    m_rows[row]->ReplaceExpression(formula, false);
    NoteBadAssignment(formula);
    formula->AttachToTarget(m_rows[row]);
    outRow = row;
    MarkRowChanged(row, false);
    return false;
}

// ---- Storing into a row ----

int ZCalcScopeContainer::FillRow(int row, ZCalcExpression* formula, const QUuid& euid, ICalculationTransactionInfo* info,
                                 bool takeOver)
{
    ZCalcScopedExpression* scoped = m_rows[row];
    PrepareFormula(formula);
    bool created = false;
    if (NeedsTarget(formula)) {
        if (!euid.isNull()) {
            formula->BindTarget(euid, false);
            LinkTargetSymbol(formula);
        } else {
            created = formula->CreateTarget(false);
        }
    }
    CalcInputList records;
    // Collected once the target is bound or created, and used later to subscribe. The row had no
    // formula, so there are no old records to release.
    formula->CollectBoundDependencies(records);
    // The name's previous column, which a take-over adopts.
    CalcSymbol* defined = formula->GetTargetSymbol();
    // Has to be read before the symbol receives the new id further down. It stays null for a plain
    // fill and for number expressions, and that null switches off every take-over step below.
    const QUuid previous =
        takeOver && defined && formula->GetKind(true) != NumberExpression ? defined->euid : QUuid();
    TakeFormula(row, formula, info);
    bool refreshed = false;
    if (!previous.isNull()) {
        formula->AttachToTarget(scoped);
        // A new column takes over units only once its id has been refreshed. If that fails,
        // refreshed stays false and the refresh is tried again after the row is finished.
        if (created && formula->RefreshTargetEUID()) {
            refreshed = true;
            formula->CopyUnitsFrom(previous);
            RecordKindEuidsFor(NumberExpression, previous, formula);
        }
        formula->TransferFromOldTarget(previous, KindOf(info), false, info && info->GetKeepTargetName());
        scoped->RaiseMorphed(previous, KindOf(info));
    }
    // The take-over branch has already attached the formula, so FinishRow is told to attach it
    // only when there was no previous column.
    CalcSymbol* target = FinishRow(row, previous.isNull(), info);
    UpdateSourceSubscriptions(CalcInputList(), records);
    if (created && !refreshed)
        formula->RefreshTargetEUID();
    if (target) {
        target->euid = formula->GetTargetId();
        PropagateDefinitionChange(target, previous.isNull() ? 3 : 4, info);
    }
    if (!previous.isNull())
        HandOver(formula, previous, info);
    return 0;
}

int ZCalcScopeContainer::ReplaceRow(int row, ZCalcExpression* formula, const QUuid& euid,
                                    ICalculationTransactionInfo* info)
{
    return RewriteRow(row, formula, euid, info, false);
}

int ZCalcScopeContainer::RedefineRow(int row, ZCalcExpression* formula, const QUuid& euid,
                                     ICalculationTransactionInfo* info)
{
    // Copied before RewriteRow, because PrepareFormula carries the flag through the analysis only
    // if the new formula already has it.
    if (const ZCalcExpression* old = FormulaAt(row))
        formula->AddFlags(old->GetAnalysis().flags & kOtherScopeTargetFlag);
    return RewriteRow(row, formula, euid, info, true);
}

// Decides which column the new formula writes to. The order of preference is the id given by the
// caller, the old column if the kind family is unchanged, the old column through conversion, an
// earlier column of the wanted kind, and finally a new one. The result tells the callers whether
// to morph, refresh or hand over.
ZCalcScopeContainer::TargetChoice ZCalcScopeContainer::ChooseTarget(const OldFormula& old, ZCalcExpression* formula,
                                                                    const QUuid& euid,
                                                                    ICalculationTransactionInfo* info,
                                                                    bool redefinition, ZCalcScopedExpression* oldRow)
{
    TargetChoice choice;
    if (!NeedsTarget(formula)) {
        // Without columns the test still picks the propagation code.
        if (redefinition && !m_ownsDataSources)
            choice.familyChanged = KindFamilyChanges(old.kind, formula, QUuid(), choice.mustCreate);
        return choice;
    }
    // With no id on either side there is no old column to stop, compare or hand over.
    if (euid.isNull() && old.euid.isNull()) {
        choice.created = formula->CreateTarget(false);
        return choice;
    }
    // No worker may evaluate the old tree once it is reset.
    ZCalcParserLib::StopCalculationOf(old.euid);
    choice.familyChanged = KindFamilyChanges(old.kind, formula, euid, choice.mustCreate);
    // The old column now belongs to the new formula or to the hand-over,
    // never to the old formula's destruction.
    oldRow->ResetExpression(true);
    if (!euid.isNull()) {
        formula->BindTarget(euid, false);
        return choice;
    }
    if (!choice.familyChanged) {
        formula->BindTarget(old.euid, false);
        choice.reused = true;
        return choice;
    }
    // Reached only when the family changed and no id was given. Clearing familyChanged afterwards
    // matters: otherwise RewriteRow would morph and hand over the very column that was just kept.
    if (KindOf(info) == kConvertKind && formula->GetRoot()->kind == Assignment) {
        formula->ConvertToBadAssignment(true);
        NoteBadAssignment(formula);
        formula->BindTarget(old.euid, false);
        choice.reused = true;
        choice.familyChanged = false;
        return choice;
    }
    QUuid earlier;
    // Changing a definition back to an earlier kind can return to the column recorded for it
    // instead of creating another. Only redefinitions look this up.
    if (redefinition && m_kindEuids.Find(old.kind, formula->GetKind(true), old.euid, earlier)) {
        formula->BindTarget(earlier, true);
        if (info)
            info->SetEuidRestored(true);
        return choice;
    }
    choice.created = formula->CreateTarget(false);
    return choice;
}

// Moves the old column's role to the new target. It attaches the formula itself, which is why
// callers pass FinishRow false when the family changed.
void ZCalcScopeContainer::MorphTarget(int row, const OldFormula& old, const TargetChoice& choice,
                                      ICalculationTransactionInfo* info, bool& refreshed)
{
    ZCalcScopedExpression* scoped = m_rows[row];
    ZCalcExpression* formula = scoped->GetExpression();
    formula->AttachToTarget(scoped);
    if (choice.created) {
        // Nothing is transferred while the new column has no refreshed id. Because refreshed stays
        // false, the caller calls RefreshTargetEUID again later.
        if (!formula->RefreshTargetEUID())
            return;
        refreshed = true;
        formula->CopyUnitsFrom(old.euid);
        RecordKindEuidsFor(old.kind, old.euid, formula);
    }
    formula->TransferFromOldTarget(old.euid, KindOf(info), false, info && info->GetKeepTargetName());
    scoped->RaiseMorphed(old.euid, KindOf(info));
}

// Shared by replacement and redefinition. The redefinition flag allows an earlier column to be
// restored, skips the handling of a changed name, and selects the propagation code.
int ZCalcScopeContainer::RewriteRow(int row, ZCalcExpression* formula, const QUuid& euid,
                                    ICalculationTransactionInfo* info, bool redefinition)
{
    ZCalcScopedExpression* scoped = m_rows[row];
    const OldFormula old = Remember(scoped->GetExpression());
    PrepareFormula(formula);
    const TargetChoice choice = ChooseTarget(old, formula, euid, info, redefinition, scoped);
    CalcInputList records;
    formula->CollectBoundDependencies(records);
    TakeFormula(row, formula, info);
    bool refreshed = false;
    if (choice.familyChanged)
        MorphTarget(row, old, choice, info, refreshed);
    CalcSymbol* target = FinishRow(row, !choice.familyChanged, info);
    // Runs after FinishRow, which may have set the symbol to unknown or undefined because of an
    // invalid check code. The kept column still has a type, so it is taken from the partner.
    if (target && choice.reused && KindOf(info) == kConvertKind && target->partner)
        target->stype = target->partner->stype;
    UpdateSourceSubscriptions(old.records, records);
    bool propagated = false;
    // Replacing "a = 1" by "b = 1" with the column kept pushes the name b to that column and
    // propagates with code 2. Replacing it by a plain formula leaves no target, so a loses its
    // definition. References to a are renamed only if the transaction asks for it.
    if (!redefinition && old.target && old.target != target) {
        if (info && info->GetRenameReferences() == 1 &&
            RenameSymbolReferences(old.target, target, false, true) > 0)
            info->SetDependentsChanged(true);
        if (choice.reused && target) {
            formula->PushNameToTarget();
            PropagateDefinitionChange(target, 2, info);
            propagated = true;
        } else {
            DropDefinition(old.target, nullptr);
        }
    }
    // Comes after the old name was dropped or renamed and the new formula is in the row, so the
    // usage tests see the finished state.
    ReleaseUnusedSymbols(old.references, info);
    if (choice.created && !refreshed)
        formula->RefreshTargetEUID();
    // A family change gives 4, a redefinition within the family 2, and a replacement within the
    // family 3. A rename that kept the column has already propagated and is skipped.
    if (target && !propagated)
        PropagateDefinitionChange(target, choice.familyChanged ? 4 : (redefinition ? 2 : 3), info);
    // Last, because the morph and the propagation to dependents must be done before the old column
    // is given up.
    if (choice.familyChanged)
        HandOver(formula, old.euid, info);
    return 0;
}

// Both rows must be different. Their formulas are recorded first, since the source is blanked and
// the destination overwritten; the column follows the name from the source, not from the
// destination.
int ZCalcScopeContainer::MoveDefinition(int from, int to, ZCalcExpression* formula, const QUuid& euid,
                                        ICalculationTransactionInfo* info)
{
    ZCalcScopedExpression* source = m_rows[from];
    ZCalcScopedExpression* destination = m_rows[to];
    const OldFormula defining = Remember(source->GetExpression());
    const OldFormula replaced = Remember(destination->GetExpression());
    PrepareFormula(formula);
    // The transaction is left out on purpose of the choice: without it the kind is 0, so no
    // conversion to a bad assignment happens, and a restored id is not reported.
    const TargetChoice choice = ChooseTarget(defining, formula, euid, nullptr, true, source);
    // The defining row keeps its settings and loses its text.
    const ExpressionSettings settings =
        source->GetExpression() ? source->GetExpression()->GetSettings() : ExpressionSettings();
    source->ReplaceExpression(new ZCalcExpression(settings, nullptr, CheckNoTree), false);
    if (KindOf(info) == 2 && destination->GetExpression())
        destination->GetExpression()->DeleteTarget(true);
    CalcInputList records;
    formula->CollectBoundDependencies(records);
    TakeFormula(to, formula, info);
    bool refreshed = false;
    if (choice.familyChanged)
        MorphTarget(to, defining, choice, info, refreshed);
    CalcSymbol* target = FinishRow(to, !choice.familyChanged, info);
    CalcInputList oldRecords = defining.records;
    oldRecords.insert(oldRecords.end(), replaced.records.begin(), replaced.records.end());
    UpdateSourceSubscriptions(oldRecords, records);
    // The destination may have defined another name. That name has now lost its row, so its
    // dependents are evaluated again without it.
    if (replaced.target && replaced.target != target)
        DropDefinition(replaced.target, nullptr);
    CalcSymbolVector references = defining.references;
    references.insert(references.end(), replaced.references.begin(), replaced.references.end());
    ReleaseUnusedSymbols(references, info);
    if (choice.created && !refreshed)
        formula->RefreshTargetEUID();
    if (target)
        PropagateDefinitionChange(target, choice.familyChanged ? 4 : 2, info);
    if (choice.familyChanged)
        HandOver(formula, defining.euid, info);
    return 0;
}

// Attaches the stored formula if asked and returns the symbol it assigns, or null. When the check
// code is invalid, the symbol is marked unknown for code 2 and undefined for other codes, and its
// dependents are evaluated at once.
CalcSymbol* ZCalcScopeContainer::FinishRow(int row, bool update, ICalculationTransactionInfo* info)
{
    ZCalcScopedExpression* scoped = m_rows[row];
    CalcSymbol* target = scoped->GetTargetSymbolOrBad(true);
    if (!scoped->HasTree())
        return target;
    ZCalcExpression* formula = scoped->GetExpression();
    if (update)
        formula->AttachToTarget(scoped);
    const quint32 code = formula->GetAnalysis().code;
    if (!IsValidCheckCode(code) && target) {
        target->stype = code == 2 ? UnknownSymbol : UndefinedSymbol;
        ReevaluateDependents(target, info);
    }
    return target;
}

// ---- Removing ----

bool ZCalcScopeContainer::RemoveExpression(int row, bool keepTarget, ICalculationTransactionInfo* info)
{
    if (row < 0 || row >= GetRowCount() || RefuseReentrantEdit("RemoveExpression"))
        return false;
    EditScope edit(*this);
    ZCalcScopedExpression* scoped = m_rows[row];
    if (ZCalcExpression* formula = scoped->GetExpression()) {
        CalcSymbolVector references;
        // References, records and the target symbol are all read before RemoveExpressionObject,
        // after which the formula is no longer there to ask.
        formula->ListReferencedSymbols(references);
        CalcInputList records;
        formula->CollectBoundDependencies(records);
        CalcSymbol* target = scoped->GetTargetSymbolOrBad(false);
        scoped->RemoveExpressionObject(keepTarget, keepTarget);
        if (target)
            DropDefinition(target, info);
        ReleaseUnusedSymbols(references, info);
        UpdateSourceSubscriptions(records, CalcInputList());
    } else {
        qDebug().noquote() << "Unexpected state in RemoveExpression() where old scoped expression doesn't contain an "
                              "expression!";
    }
    // ReleaseUnusedSymbols may have deleted rows of its own, so the index is brought back into
    // range. Removing row 3 of 4 after one such deletion leaves three rows, and the index becomes
    // 2.
    row = std::min(row, GetRowCount() - 1);
    if (GetRowCount() > 1) {
        DeleteRow(row);
    } else if (!m_rows[row]->GetExpression()) {
        // The last row stays, blank, so that the page still has a row to type into.
        m_rows[row]->ReplaceExpression(new ZCalcExpression(), false);
    }
    MarkRowRangeChanged(row, GetRowCount() - 1);
    return true;
}

// The result is true on every path, including a refused edit or a row that is not blank, so it
// does not tell whether a row went away.
bool ZCalcScopeContainer::RemoveBlankRow(int row)
{
    if (RefuseReentrantEdit("RemoveBlankRow"))
        return true;
    if (row >= 0 && row < GetRowCount() && IsRowEmpty(row)) {
        EditScope edit(*this);
        DeleteRow(row);
        MarkRowRangeChanged(row, GetRowCount() - 1);
    }
    return true;
}

// Removes symbols that lost their last use, together with a bad assignment row that still names
// them. Callers pass the references of the formula they replaced or removed.
void ZCalcScopeContainer::ReleaseUnusedSymbols(const CalcSymbolVector& symbols, ICalculationTransactionInfo* info)
{
    int lowest = INT_MAX;
    bool deleted = false;
    for (CalcSymbol* symbol : symbols) {
        // Defined symbols are kept, and the lookup by name must give this same symbol, so one that
        // is no longer in the table is passed over.
        if (!symbol || symbol->stype != UnknownSymbol || m_symbols.Find(symbol->name) != symbol)
            continue;
        // With a transaction, only symbols it reports as new variables may go; without one, this
        // limit does not apply.
        if (info && !info->IsNewVariable(symbol->euid))
            continue;
        if (!ScopeDependencyGraph::DirectDependentsIn(m_symbols, symbol).empty())
            continue;
        bool used = false;
        // Plain rows define no name, so their use of the symbol is checked row by row in addition
        // to the dependents found through the symbol table.
        for (int row = 0; row < GetRowCount() && !used; ++row)
            used = IsFilledPlainRow(row) && DependsOnDirectly(row, symbol);
        if (used)
            continue;
        const int row = FindBadAssignmentRow(symbol, true);
        if (row >= 0) {
            DeleteRow(row);
            lowest = std::min(lowest, row);
            deleted = true;
        }
        m_symbols.Remove(symbol, false);
    }
    if (!deleted)
        return;
    // Rows from the lowest deletion on have shifted up. If the last of five rows was deleted,
    // lowest is 4 and only four rows remain, so the new last row, 3, is marked instead.
    if (lowest < GetRowCount())
        MarkRowRangeChanged(lowest, GetRowCount() - 1);
    else
        MarkRowChanged(GetRowCount() - 1, false);
}
