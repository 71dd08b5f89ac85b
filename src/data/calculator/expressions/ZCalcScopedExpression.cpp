/*
 * Forwards questions about a row's formula to the one expression object it owns, and gives neutral
 * answers such as false, a null id or code 3 when there is none. Operations such as
 * OnSymbolChanged and ApplySettings let the expression change itself, then clear the cached texts,
 * then raise an event. Printing takes the expression's lock, runs a printer over its tree,
 * settings and analysis, and keeps the result only for certain option combinations. The container
 * is asked for the row's position and told when the row changed. Two methods at the end edit tree
 * nodes in place under the same lock and report whether they changed something.
 */
#include "data/calculator/expressions/ZCalcScopedExpression.h"


#include "data/calculator/evaluation/FormulaIntegers.h"
#include "data/calculator/expressions/CalculatorFunctions.h"
#include "data/calculator/expressions/ExpressionAnswers.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/TreeOperations.h"
#include "data/calculator/tree/ZCalcChecker.h"

using namespace ZCalculationSupport;

namespace {

// Option bits that GetText and PrintText take apart; PrintText does not look at kDirectionMarks.
// kPlainMathML is read by GetMathML alone.
constexpr int kMarkup = 0x1;
constexpr int kOmitTarget = 0x2;
constexpr int kLabelReferences = 0x4;
constexpr int kDirectionMarks = 0x8;
constexpr int kEuidReferences = 0x10;
constexpr int kPlainReferenceNames = 0x20;
constexpr int kPlainMathML = 0x4000;
// Function ids, compared with what FunctionIdOf reads from a call's symbol.
constexpr int kSmoothId = 49;
constexpr int kIntegralId = 40;
constexpr int kDerivativeId = 41;
constexpr int kSmallestWidth = 5;
constexpr int kWidthCap = 999999;
// Serves both as the result of an evaluation and as the validity code when the row holds no
// expression object.
constexpr int kNoExpressionObject = 3;
constexpr int kNoIndependentVariable = 10;

// A call without a symbol gives -1, which matches none of the ids above, so callers need no null
// check of their own.
int FunctionIdOf(const ASTNode* call)
{
    return call->left.symbol ? call->left.symbol->ftype : -1;
}

// The odd width in 5..999999 that an older formula's width stands for.
int NormalisedWidth(int width)
{
    // Examples: 0 gives 5, 6 gives 7, 7 stays 7, 999998 gives 999999 and 1000000 gives 999999.
    // With both limits handled first, adding one to an even width cannot pass the cap.
    if (width <= 4)
        return kSmallestWidth;
    if (width >= 1000000)
        return kWidthCap;
    return width % 2 == 0 ? width + 1 : width;
}

// The slot that holds the call's last argument.
ASTSlot& LastArgumentSlot(ASTNode* call)
{
    // Arguments form a chain that leans right: each link holds an argument on its left and, on its
    // right, the next link or the last argument. For (a, b, c) the chain is List(a, List(b, c))
    // and the result is the inner link's right slot. A single argument sits directly in the call's
    // right slot, which is null for a call without arguments. The slot is returned by reference so
    // that a caller can put a new node there.
    ASTNode* link = call->right.node;
    if (!link || link->kind != ArgumentList)
        return call->right;
    while (link->right.node && link->right.node->kind == ArgumentList)
        link = link->right.node;
    return link->right;
}

// An argument that is itself a reference gives its symbol, which may be null. Otherwise the first
// listed reference inside it that has a symbol decides, and null means there was none. The
// argument must not be null.
CalcSymbol* BaseSymbolOf(ASTNode* argument)
{
    if (argument->kind == Reference)
        return argument->left.symbol;
    ASTNodeList references;
    CollectNodesOfKind(argument, Reference, NoNodeKind, references);
    for (ASTNode* reference : references)
        if (reference->left.symbol)
            return reference->left.symbol;
    return nullptr;
}

// Builds a Reference node with its own ReferenceUnit node on the right. The caller must link the
// result into a tree, as nothing else holds it.
ASTNode* NewReferenceTo(CalcSymbol* symbol)
{
    ASTNode* reference = NewNode(Reference);
    reference->left.symbol = symbol;
    ASTNode* unit = NewNode(ReferenceUnit);
    unit->left.integer = -1;
    reference->right.node = unit;
    return reference;
}

}  // namespace

// Neither raises an event nor attaches the expression to a target; binding happens in
// ReanalyseAndAttach or ApplyAnalysisChange.
ZCalcScopedExpression::ZCalcScopedExpression(ZCalcScopeContainer* container, ZCalcExpression* expression)
    : m_container(container), m_expression(expression), m_printEnvironment(DefaultPrintEnvironment())
{
}

ZCalcScopedExpression::~ZCalcScopedExpression()
{
    // Raises no ExpressionRemoved event; a removal that subscribers must hear of goes through
    // RemoveExpressionObject.
    delete m_expression;
}

// The pointer comes from the expression object, so it must not be kept across a replacement or
// removal.
const ExpressionAnalysis* ZCalcScopedExpression::Analysis() const
{
    return m_expression ? &m_expression->GetAnalysis() : nullptr;
}

// One matching bit is enough when the mask has several.
bool ZCalcScopedExpression::AnalysisFlag(quint32 mask) const
{
    return m_expression && (m_expression->GetAnalysis().flags & mask);
}

void ZCalcScopedExpression::RaiseChanged(int change, bool recalculate, bool fromTransaction)
{
    if (ExpressionChanged.HandlerCount() == 0)
        return;
    ZExpressionChangedEventArgs args(change, recalculate, fromTransaction);
    ExpressionChanged.Raise(*this, args);
}

// GetPosition answers -1 when there is no container, so the position test also protects the use of
// m_container.
void ZCalcScopedExpression::MarkOwnRowChanged()
{
    int scope = 0;
    const int position = GetPosition(scope);
    if (position >= 0)
        m_container->MarkRowChanged(position, true);
}

// ---- Row operations ----

void ZCalcScopedExpression::ClearTexts()
{
    // An empty string is the mark for "not printed yet", so emptying the texts makes the next
    // request print again. Code that changes the tree or the settings has to come through here, or
    // the old text would still be served.
    for (QString& text : m_plainTexts)
        text.clear();
    for (QString& text : m_markupTexts)
        text.clear();
    m_mathML.clear();
}

void ZCalcScopedExpression::ResetExpression(bool forgetTarget)
{
    if (!m_expression)
        return;
    // Raises no event; the caller has to tell subscribers if they need to know.
    m_expression->Reset(forgetTarget);
    ClearTexts();
}

CalcSymbol* ZCalcScopedExpression::ReplaceExpression(ZCalcExpression* newExpression, bool fromTransaction)
{
    // The new expression must not be the one already held, because the old one is deleted below.
    // Everything needed from the old one, its root, check code and target symbol, is read before
    // that.
    ZCalcExpression* old = m_expression;
    CalcSymbol* released = nullptr;
    // Only a valid assignment counts as the definition of its target, so a bad or unchecked one
    // leaves the symbol alone and the result is null.
    if (old && old->GetRoot() && old->GetRoot()->kind == Assignment && IsValidCheckCode(old->GetAnalysis().code)) {
        released = old->GetTargetSymbol();
        if (released)
            released->definition = nullptr;
    }
    // Swapped before the event, so handlers already find the new expression here; the old object
    // is deleted only after they have returned.
    m_expression = newExpression;
    RaiseChanged(Replaced, false, fromTransaction);
    delete old;
    ClearTexts();
    return released;
}

void ZCalcScopedExpression::RemoveExpressionObject(bool keepTarget, bool targetKept)
{
    ZCalcExpression* old = m_expression;
    // Read first, because the event needs the id after ForgetTarget has been called.
    const QUuid oldTarget = old ? old->GetTargetId() : QUuid();
    // Deleting an expression that is still bound to a target column deletes the column too, so a
    // column that is to stay is detached before the delete. The parameter targetKept does not
    // influence this; it is only passed on in the event.
    if (old && keepTarget) {
        old->AttachToTarget(nullptr);
        old->ForgetTarget();
    }
    if (old && old->GetRoot() && old->GetRoot()->kind == Assignment && IsValidCheckCode(old->GetAnalysis().code))
        if (CalcSymbol* target = old->GetTargetSymbol())
            target->definition = nullptr;
    // Cleared before the event, so a handler that queries this row gets the answers of a row
    // without a formula.
    m_expression = nullptr;
    if (ExpressionRemoved.HandlerCount() > 0) {
        ZCalcParserLib::ZExpressionRemovedEventArgs args(oldTarget, m_container ? m_container->GetLevel() : -1,
                                                         targetKept);
        ExpressionRemoved.Raise(*this, args);
    }
    delete old;
    ClearTexts();
}

void ZCalcScopedExpression::InvalidateTexts()
{
    // The texts go first, so a handler that asks for the text gets a new print.
    ClearTexts();
    RaiseChanged(TextsInvalidated, false, false);
}

void ZCalcScopedExpression::OnSymbolChanged(CalcSymbol* symbol, bool keepReferences, bool fromTransaction,
                                            bool recheck)
{
    if (!m_expression)
        return;
    // Detaching comes before the optional analysis, so the new check code reflects the formula
    // after the change. The event comes last and lets handlers see that result.
    m_expression->DetachSymbol(symbol, keepReferences);
    ClearTexts();
    if (recheck) {
        ZCalcChecker record;
        m_expression->InitFreshChecker(record);
        m_expression->Analyse(record, nullptr, nullptr, false);
    }
    RaiseChanged(SymbolsChanged, false, fromTransaction);
}

void ZCalcScopedExpression::RaiseTargetRestored(bool fromTransaction)
{
    RaiseChanged(TargetRestored, false, fromTransaction);
}

void ZCalcScopedExpression::RaiseMorphed(const QUuid& oldTarget, int transactionKind)
{
    // The new target id is read from the expression at this moment, so call this only after the
    // expression has taken its new target. Transaction kind 3 sets the last event argument to
    // true.
    if (!m_expression || ExpressionMorphed.HandlerCount() == 0)
        return;
    ZCalcParserLib::ZExpressionMorphedEventArgs args(oldTarget, m_expression->GetTargetId(), transactionKind == 3);
    ExpressionMorphed.Raise(*this, args);
}

bool ZCalcScopedExpression::ApplySettings(const ExpressionSettings& settings, bool fromTransaction,
                                          bool& valueChanged)
{
    // Set before the early return so that the caller finds a defined value even without an
    // expression.
    valueChanged = false;
    if (!m_expression)
        return false;
    // The expression receives these arguments and can set needsRecalculation on them. Only that
    // flag is carried over, since RaiseChanged builds its own arguments.
    ZExpressionChangedEventArgs change(SettingsChanged, false, fromTransaction);
    const bool changed = m_expression->ApplySettings(settings, fromTransaction, change, valueChanged);
    if (changed) {
        ClearTexts();
        RaiseChanged(SettingsChanged, change.needsRecalculation, fromTransaction);
    }
    return changed;
}

void ZCalcScopedExpression::ApplyAnalysisChange(const ExpressionAnalysis& previous)
{
    if (!m_expression)
        return;
    // Takes the analysis as it was before the change, so that the expression can compare it with
    // the present one. Attaching to this row follows once the rebinding is done;
    // RemoveExpressionObject undoes it by attaching to null.
    m_expression->RebindIfAnalysisChanged(previous);
    ClearTexts();
    m_expression->AttachToTarget(this);
}

bool ZCalcScopedExpression::RecomputeValue(bool asMeasurement)
{
    if (!m_expression)
        return false;
    // A measurement is computed through its target column, so nothing happens without a target id.
    // Range formulas, assigned or not, go to ApplyRangeOf and other kinds to RecalculateSource.
    if (asMeasurement) {
        const QUuid target = GetTargetEUID();
        if (target.isNull())
            return false;
        const quint32 kind = m_expression->GetAnalysis().kind;
        const bool range = kind == RangeExpression || kind == RangeAssignment;
        return range ? ZCalcParserLib::ApplyRangeOf(target) : ZCalcParserLib::RecalculateSource(target);
    }
    // Copied now because RefreshConstant works on the same analysis. The event is raised even when
    // both values are equal, so handlers must compare them if they care.
    const ZDataValue before(m_expression->GetAnalysis().constantValue);
    m_expression->RefreshConstant();
    const ZDataValue after(m_expression->GetAnalysis().constantValue);
    if (ImmediateCalculationValueChanged.HandlerCount() > 0) {
        ZImmediateCalculationValueChangedEventArgs args(before, after);
        ImmediateCalculationValueChanged.Raise(*this, args);
    }
    return false;
}

int ZCalcScopedExpression::RecheckWithOption(bool writeStatus)
{
    // Needs an expression object, as the pointer is used without a check. The result is the new
    // check code, changed or not, while the row is marked only when the code differs. A change
    // elsewhere in the analysis with the same code leaves the row unmarked.
    const quint32 before = m_expression->GetAnalysis().code;
    ZCalcChecker record;
    m_expression->InitFreshChecker(record);
    record.markNodes = writeStatus ? 1 : 0;
    m_expression->Analyse(record, nullptr, nullptr, false);
    const quint32 after = m_expression->GetAnalysis().code;
    if (after != before)
        MarkOwnRowChanged();
    return static_cast<int>(after);
}

bool ZCalcScopedExpression::ReanalyseAndAttach(ZCalcChecker* record, bool restart)
{
    return m_expression && m_expression->ReanalyseAndAttach(record, restart, this);
}

bool ZCalcScopedExpression::Analyse(ZCalcChecker& record, CalcSymbolVector* symbolsOut,
                                    CalcSymbolVector* referencesOut, bool prepare)
{
    return m_expression && m_expression->Analyse(record, symbolsOut, referencesOut, prepare);
}

bool ZCalcScopedExpression::SetCheckCode(int code)
{
    if (!m_expression)
        return false;
    // Written straight into the record without an analysis, so IsValid and GetValidity follow it
    // at once. No event is raised and the row is not marked.
    m_expression->AnalysisRecord().code = static_cast<quint32>(code);
    return true;
}

bool ZCalcScopedExpression::SetUnknownCharacter(int code, char16_t character)
{
    if (!m_expression)
        return false;
    m_expression->AnalysisRecord().code = static_cast<quint32>(code);
    // The character is stored as the analysis text, so GetAnalysisText returns it as a string of
    // one character.
    m_expression->AnalysisRecord().text = QString(QChar(character));
    return true;
}

CalcSymbol* ZCalcScopedExpression::GetTargetSymbolOrBad(bool includeBad) const
{
    const ASTNode* root = m_expression ? m_expression->GetRoot() : nullptr;
    // Only these root kinds keep a target symbol in the left slot. In other nodes the slot can
    // hold something else, such as the value of a Number, so the kind must be tested before the
    // symbol is read.
    if (!root || !(root->kind == Assignment || (includeBad && root->kind == BadAssignment)))
        return nullptr;
    return root->left.symbol;
}

ExpressionSettings* ZCalcScopedExpression::GetSettingsRecord() const
{
    // Writing through this pointer clears no cached text and raises no event; ApplySettings does
    // both.
    return m_expression ? &m_expression->SettingsRecord() : nullptr;
}

ExpressionAnalysis* ZCalcScopedExpression::GetAnalysisRecord() const
{
    return m_expression ? &m_expression->AnalysisRecord() : nullptr;
}

void ZCalcScopedExpression::ListReferencedSymbols(CalcSymbolVector& out) const
{
    if (m_expression)
        m_expression->ListReferencedSymbols(out);
}

bool ZCalcScopedExpression::CollectReferencedSymbols(CalcSymbolVector& out) const
{
    // True means that there was a tree to walk, even if it holds no symbols. The leading ::
    // selects the free function, since the bare name would mean this method.
    if (!HasTree())
        return false;
    ::CollectReferencedSymbols(m_expression->GetRoot(), out);
    return true;
}

int ZCalcScopedExpression::PrintText(QString& out, int options)
{
    // Without a tree the result is 0 and the output string is left as it was.
    if (!HasTree())
        return 0;
    FormulaGuard guard(m_expression->Lock());
    ZCalcPrinter printer(m_printEnvironment, m_expression->GetSettings(), m_expression->GetRoot(),
                         &m_expression->GetAnalysis(), options & kMarkup, options & kOmitTarget,
                         options & kLabelReferences, options & kEuidReferences, options & kPlainReferenceNames);
    ++m_printCount;
    return printer.PrintInfix(out);
}

bool ZCalcScopedExpression::IsBadAssignmentOf(const CalcSymbol* symbol) const
{
    const ASTNode* root = m_expression ? m_expression->GetRoot() : nullptr;
    // A null symbol matches a bad assignment that has no symbol.
    return root && root->kind == BadAssignment && root->left.symbol == symbol;
}

bool ZCalcScopedExpression::HasAnonymousSymbolDependencies() const
{
    // A bad assignment counts as anonymous here, because its root kind is not Assignment.
    return HasTree() && m_expression->GetRoot()->kind != Assignment && m_expression->GetSymbolDependencies();
}

bool ZCalcScopedExpression::HasTree() const
{
    // An expression object can exist without a root, so code that prints or walks the tree asks
    // this instead of testing m_expression.
    return m_expression && m_expression->GetRoot();
}

// ---- ICalculationExpression ----

bool ZCalcScopedExpression::IsValid(bool) const
{
    // The flag is ignored; the stored check code alone decides, and no analysis is run.
    return m_expression && IsValidCheckCode(m_expression->GetAnalysis().code);
}

bool ZCalcScopedExpression::IsPlainReference() const
{
    return AnalysisFlag(CheckFlags::SingleReference);
}

bool ZCalcScopedExpression::GetConstantValue(bool& valid, ZDataValue& value) const
{
    return m_expression && m_expression->GetConstantValue(valid, value);
}

bool ZCalcScopedExpression::GetRangeForm(bool& withoutStep, bool& unbounded) const
{
    // Set first so that both outputs are defined when there is no expression.
    withoutStep = false;
    unbounded = false;
    return m_expression && m_expression->GetRangeForm(withoutStep, unbounded);
}

bool ZCalcScopedExpression::GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const
{
    withoutStep = false;
    unbounded = false;
    return m_expression && m_expression->GetReferencedRangeForm(withoutStep, unbounded);
}

bool ZCalcScopedExpression::HasDependencies() const
{
    return m_expression && m_expression->HasDependencies();
}

bool ZCalcScopedExpression::IsCalculable() const
{
    return m_expression && m_expression->IsCalculable();
}

bool ZCalcScopedExpression::GetSmoothingWidth(int& width) const
{
    const ExpressionAnalysis* analysis = Analysis();
    // A window of 0 means that there is no width to report, and the output is then left untouched.
    if (!analysis || analysis->maxSmoothWindow == 0)
        return false;
    width = static_cast<int>(analysis->maxSmoothWindow);
    return true;
}

bool ZCalcScopedExpression::HasDataGroupReference() const
{
    return AnalysisFlag(CheckFlags::DataGroupSelected);
}

bool ZCalcScopedExpression::AllReferencesSelectDataGroup() const
{
    return AnalysisFlag(CheckFlags::EveryReferenceSelected);
}

bool ZCalcScopedExpression::ReferencesSensorData() const
{
    // Tests the Sensor bit moved up by 16 places; the same bit in its unshifted place does not
    // count.
    return m_expression && (m_expression->GetAnalysis().referenceFlags & (ReferenceFlags::Sensor << 16));
}

bool ZCalcScopedExpression::GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const
{
    return m_expression && m_expression->GetWindowExtent(wholeSeries, reach, halfWidth);
}

bool ZCalcScopedExpression::IsSingleValue() const
{
    return AnalysisFlag(CheckFlags::SingleValue);
}

bool ZCalcScopedExpression::GetAccumulationForm(bool& a, bool& b) const
{
    a = false;
    b = false;
    return m_expression && m_expression->GetAccumulationForm(a, b);
}

bool ZCalcScopedExpression::GetRestartRow(const QUuid& dataSet, int row, int& restart)
{
    return m_expression && m_expression->GetRestartRow(dataSet, row, restart);
}

bool ZCalcScopedExpression::UsesTM() const
{
    return m_expression && m_expression->GetSettings().UsesTM;
}

bool ZCalcScopedExpression::GetModelRange(bool& byStep, double& from, double& to, double& step, int& count) const
{
    return m_expression && m_expression->GetModelRange(byStep, from, to, step, count);
}

bool ZCalcScopedExpression::GetPrecisionFormatter(ZNumberFormatter& out) const
{
    return m_expression && m_expression->GetPrecisionFormatter(out);
}

QUuid ZCalcScopedExpression::GetTargetEUID() const
{
    return m_expression ? m_expression->GetTargetId() : QUuid();
}

int ZCalcScopedExpression::GetIndependentVariableType() const
{
    return m_expression ? m_expression->GetIndependentVariableType() : kNoIndependentVariable;
}

bool ZCalcScopedExpression::HasReferenceFlags(int mask) const
{
    return m_expression && m_expression->HasReferenceFlags(mask);
}

void ZCalcScopedExpression::GetDependencies(CalcInputList& out) const
{
    // Whatever the list held before is lost, and a row without an expression gives an empty list.
    out.clear();
    if (m_expression)
        m_expression->CopyInputs(out);
}

void ZCalcScopedExpression::CollectUsesOfTarget(QList<QUuid>& out)
{
    // A bad assignment's target counts too. The output list is not cleared here, so results are
    // added to what the caller passed in.
    CalcSymbol* target = GetTargetSymbolOrBad(true);
    int scope = 0;
    const int position = GetPosition(scope);
    if (!target || position < 0)
        return;
    m_container->CollectReferencers(target, position, out);
    // A target may have a partner symbol, and formulas that refer to the partner are gathered as
    // well.
    if (target->partner)
        m_container->CollectReferencers(target->partner, position, out);
}

void ZCalcScopedExpression::AddIndependentDependency(int index, const QUuid& source, int inputIndex)
{
    if (m_expression)
        m_expression->AddIndependentDependency(index, source, inputIndex);
}

void ZCalcScopedExpression::RemoveIndependentDependency(int index, const QUuid& source, int inputIndex)
{
    if (m_expression)
        m_expression->RemoveIndependentDependency(index, source, inputIndex);
}

void ZCalcScopedExpression::ReplaceDependencyDataSet(int index, const QUuid& source, const QUuid& oldDataSet,
                                                     const QUuid& newDataSet)
{
    if (m_expression)
        m_expression->ReplaceDependencyDataSet(index, source, oldDataSet, newDataSet);
}

void ZCalcScopedExpression::SetDependencyInputIndices(const CalcInputList& from)
{
    if (m_expression)
        m_expression->SetDependencyInputIndices(from);
}

void ZCalcScopedExpression::SetLiveUpdate(const QUuid& source, bool active)
{
    if (!m_container)
        return;
    // Starting a live update raises nothing. Ending one raises the rows' change after the
    // container has closed it, so handlers do not run while this update is still open.
    if (active) {
        m_container->BeginLiveUpdate(source);
        return;
    }
    m_container->EndLiveUpdate(source);
    m_container->RaiseRowsChanged();
}

void ZCalcScopedExpression::ChangeReferenceUnit(int index, const QUuid& source, int shownUnit, int oldUnit,
                                                int newUnit)
{
    CalcInput input;
    // The request applies only if the dependency at this index still has the same source and the
    // old unit; otherwise the index is out of date and nothing changes.
    if (!m_expression || !m_expression->GetDependency(index, input) || input.sourceId != source ||
        input.unit != oldUnit)
        return;
    // The input is a local copy, so the new unit takes effect only through SetDependency, and the
    // row is marked only if that succeeds.
    input.unit = newUnit;
    if (m_expression->SetDependency(index, input))
        MarkOwnRowChanged();
    // With shown unit 1 and old unit 1 no recalculation follows; with shown unit 2 and old unit 1
    // the target is calculated again, unless the container reports it as a live update input.
    // Without a container it is calculated whenever the units differ.
    if (shownUnit != oldUnit && !(m_container && m_container->IsLiveUpdateInput(GetTargetEUID(), true)))
        ZCalcParserLib::RecalculateSource(GetTargetEUID());
}

bool ZCalcScopedExpression::Recheck()
{
    if (!m_expression)
        return false;
    // Works like RecheckWithOption(false), but accepts a row without an expression and tells
    // whether the code changed instead of giving the code.
    const quint32 before = m_expression->GetAnalysis().code;
    ZCalcChecker record;
    m_expression->InitFreshChecker(record);
    record.markNodes = 0;
    m_expression->Analyse(record, nullptr, nullptr, false);
    const bool changed = m_expression->GetAnalysis().code != before;
    if (changed)
        MarkOwnRowChanged();
    return changed;
}

int ZCalcScopedExpression::EvaluateAt(ZDataValue x, ZDataValue& result)
{
    // Without an expression the result value is not written, so callers must look at the returned
    // code first.
    return m_expression ? m_expression->EvaluateAt(x, result) : kNoExpressionObject;
}

int ZCalcScopedExpression::EvaluateWithParameters(ZDataValue x, const QVector<double>& parameters,
                                                  ZDataValue& result)
{
    return m_expression ? m_expression->EvaluateWithParameters(x, parameters, result) : kNoExpressionObject;
}

int ZCalcScopedExpression::EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle,
                                       const QVector<ZDataValue>* fixed, bool rowIndexed, ZDataValue results[2],
                                       const std::atomic<bool>* stopRequested)
{
    return m_expression ? m_expression->EvaluateRow(dataSet, row, bundle, fixed, rowIndexed, results, stopRequested)
                        : kNoExpressionObject;
}

int ZCalcScopedExpression::EvaluateRows(const QUuid& dataSet, int firstRow, int count,
                                        ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixed,
                                        bool rowIndexed, EvaluationResult* results,
                                        const std::atomic<bool>* stopRequested)
{
    if (m_expression)
        return m_expression->EvaluateRows(dataSet, firstRow, count, bundle, fixed, rowIndexed, results,
                                          stopRequested);
    // The qualified name runs the base class version; an unqualified call would enter this method
    // again without end.
    return ICalculationExpression::EvaluateRows(dataSet, firstRow, count, bundle, fixed, rowIndexed, results,
                                                stopRequested);
}

// ---- ICalculationExpressionAccess ----

int ZCalcScopedExpression::GetPosition(int& scopeId) const
{
    // Both outputs are -1 without a container. Callers in this class treat a negative position as
    // "no row".
    if (!m_container) {
        scopeId = -1;
        return -1;
    }
    scopeId = m_container->GetLevel();
    return m_container->FindExpressionRow(this);
}

QString ZCalcScopedExpression::GetTargetName(bool quoted)
{
    if (!HasTree())
        return QString();
    const CalcSymbol* target = GetTargetSymbolOrBad(true);
    // A formula that assigns to nothing is named by its own text, printed with all options off.
    if (!target)
        return GetText(0);
    const QString name = QString::fromUtf8(target->name);
    // Quotes are added only when asked for and when the name class is not 0. A symbol abc of class
    // 1 gives "abc" with quotes, and one of class 0 gives plain abc.
    return quoted && target->nameClass != 0 ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

QString ZCalcScopedExpression::Print(bool markup, bool omitTarget, bool labelReferences, bool euidReferences,
                                     bool plainNames, bool directionMarks)
{
    // Callers must have checked HasTree, as the expression is used unconditionally. The lock is
    // held until the text is complete, so the printer works on a tree that other holders of the
    // lock cannot alter meanwhile.
    FormulaGuard guard(m_expression->Lock());
    ZCalcPrinter printer(m_printEnvironment, m_expression->GetSettings(), m_expression->GetRoot(),
                         &m_expression->GetAnalysis(), markup, omitTarget, labelReferences, euidReferences, plainNames);
    printer.SetDirectionMarks(directionMarks);
    QString text;
    printer.PrintInfix(text);
    ++m_printCount;
    return text;
}

QString ZCalcScopedExpression::GetText(int options)
{
    if (!HasTree())
        return QString();
    const bool markup = options & kMarkup;
    const bool omitTarget = options & kOmitTarget;
    const bool label = options & kLabelReferences;
    const bool marks = options & kDirectionMarks;
    const bool euid = options & kEuidReferences;
    const bool plainNames = options & kPlainReferenceNames;
    // Gives 0 to 3, matching the four entries of each cache: EUID references alone give 1, plain
    // names alone give 2 and both give 3.
    const std::size_t slot = (euid ? 1u : 0u) | (plainNames ? 2u : 0u);
    if (markup) {
        // Marked-up text is cached only in one form: with the target, label references and
        // direction marks. Options 0x1D, for instance, use slot 1, while 0x1 lacks two of the
        // needed bits and is printed anew on each call.
        if (omitTarget || !label || !marks)
            return Print(true, omitTarget, label, euid, plainNames, marks);
        if (m_markupTexts[slot].isEmpty())
            m_markupTexts[slot] = Print(true, false, true, euid, plainNames, true);
        return m_markupTexts[slot];
    }
    // The cached plain form has direction marks and the target but no label references. Options
    // 0x8 therefore use slot 0, whereas options 0 are printed anew each time.
    if (omitTarget || label || !marks)
        return Print(false, omitTarget, label, euid, plainNames, marks);
    if (m_plainTexts[slot].isEmpty())
        m_plainTexts[slot] = Print(false, false, false, euid, plainNames, true);
    return m_plainTexts[slot];
}

QString ZCalcScopedExpression::GetTextByFlags(bool markup, bool omitTarget, bool labelReferences,
                                              bool directionMarks)
{
    // The two bits for EUID references and plain names stay off, so a cached answer comes from
    // slot 0.
    return GetText((markup ? kMarkup : 0) | (omitTarget ? kOmitTarget : 0) | (labelReferences ? kLabelReferences : 0) |
                   (directionMarks ? kDirectionMarks : 0));
}

QString ZCalcScopedExpression::GetMathML(int options)
{
    if (!HasTree())
        return QString();
    // A plain print neither reads nor fills the cache, so it cannot take the place of the other
    // form there.
    const bool plain = options & kPlainMathML;
    if (!plain && !m_mathML.isEmpty())
        return m_mathML;
    QString text;
    {
        // The enclosing block limits the lock to the print itself; the cache is written after it
        // ends.
        FormulaGuard guard(m_expression->Lock());
        ZCalcPrinter printer(m_printEnvironment, m_expression->GetSettings(), m_expression->GetRoot(),
                             &m_expression->GetAnalysis(), false, false, false, false, false);
        printer.PrintMathMLWithFlags(text, m_expression->GetTargetId(), static_cast<quint32>(options));
        ++m_printCount;
    }
    if (!plain)
        m_mathML = text;
    return text;
}

QString ZCalcScopedExpression::GetMathMLByFlags(bool tableRow, bool appendValue, bool plain)
{
    // These bits lie above those of GetText, so the two sets do not overlap.
    return GetMathML((tableRow ? 0x1000 : 0) | (appendValue ? 0x2000 : 0) | (plain ? kPlainMathML : 0));
}

CalcSymbol* ZCalcScopedExpression::GetTargetSymbol() const
{
    return GetTargetSymbolOrBad(true);
}

ExpressionSettings* ZCalcScopedExpression::GetSettings() const
{
    return GetSettingsRecord();
}

int ZCalcScopedExpression::GetKind() const
{
    return m_expression ? static_cast<int>(m_expression->GetAnalysis().kind) : 0;
}

int ZCalcScopedExpression::GetValidity() const
{
    // Code 3 is also what a newly loaded expression has before its analysis, so the code alone
    // does not tell the two cases apart.
    return m_expression ? static_cast<int>(m_expression->GetAnalysis().code) : kNoExpressionObject;
}

double ZCalcScopedExpression::GetConstantValue() const
{
    // The 0.0 of a row without an expression looks like a real zero; the overload with a valid
    // flag can tell them apart.
    return m_expression ? m_expression->GetAnalysis().constantValue : 0.0;
}

QChar ZCalcScopedExpression::GetUnknownCharacter() const
{
    return m_expression ? UnknownCharacterOf(m_expression->GetAnalysis()) : QChar();
}

QString ZCalcScopedExpression::GetAnalysisText() const
{
    return m_expression ? m_expression->GetAnalysis().text : QString();
}

bool ZCalcScopedExpression::GetFailingFunctionId(int& id) const
{
    return m_expression && FailingFunctionIdOf(m_expression->GetAnalysis(), id);
}

bool ZCalcScopedExpression::NormaliseSmoothingWidths()
{
    if (!HasTree())
        return false;
    // Held to the end of the method because number nodes are changed in place.
    FormulaGuard guard(m_expression->Lock());
    ASTNodeList calls;
    CollectNodesOfKind(m_expression->GetRoot(), FunctionCall, NoNodeKind, calls);
    bool changed = false;
    for (ASTNode* call : calls) {
        ASTNode* arguments = call->right.node;
        // The width is the first of at least two arguments. A call with a single argument has no
        // ArgumentList and is passed over.
        if (FunctionIdOf(call) != kSmoothId || !arguments || arguments->kind != ArgumentList)
            continue;
        ASTNode* width = arguments->left.node;
        // Only a width written as a number is adjusted; one that is computed or referenced stays
        // as it is.
        if (!width || width->kind != Number)
            continue;
        const double written = width->left.number;
        // The limit passed is 1000000, the value at which NormalisedWidth switches to the cap. The
        // comparison is between the double and a whole number, so a fractional width always counts
        // as different and is rewritten.
        const int normalised = NormalisedWidth(WholeCountWithin(written, kWidthCap + 1));
        if (normalised == written)
            continue;
        width->left.number = normalised;
        // A number node can also own the text it was written with. It is replaced along with the
        // value, for example 6 by 7, so that the two agree; a node without text stays without.
        if (width->right.text) {
            delete[] width->right.text;
            width->right.text = DuplicateText(QByteArray::number(normalised));
        }
        changed = true;
    }
    // No analysis is run and no event is raised here, so the caller must act on the result.
    if (changed)
        ClearTexts();
    return changed;
}

bool ZCalcScopedExpression::AddMissingIndependentArguments(QStringList& sourceNames, QStringList& newNames)
{
    if (!HasTree() || !m_container)
        return false;
    FormulaGuard guard(m_expression->Lock());
    ASTNodeList calls;
    // The calls are listed before the tree is changed, so nodes added in the loop are not visited.
    CollectNodesOfKind(m_expression->GetRoot(), FunctionCall, NoNodeKind, calls);
    bool changed = false;
    for (ASTNode* call : calls) {
        const int id = FunctionIdOf(call);
        // Handles only calls that lack exactly one argument compared with the function table;
        // complete calls and those missing more are left alone.
        if ((id != kIntegralId && id != kDerivativeId) ||
            CountCallArguments(call) != SharedFunctionTable().GetArgumentCountOfId(id) - 1)
            continue;
        ASTSlot& last = LastArgumentSlot(call);
        // The new name is built from the symbol in the last argument. If that argument holds no
        // named symbol, the call remains incomplete.
        const CalcSymbol* base = last.node ? BaseSymbolOf(last.node) : nullptr;
        if (!base || !base->name)
            continue;
        const QByteArray baseName(base->name);
        // Counts up from 2 to the first free name: for x it is x2, or x3 if x2 exists. Since the
        // symbol is created in the container right away, a second incomplete call on x in the same
        // formula gets the next number.
        int number = 2;
        while (m_container->FindSymbol(QByteArray(baseName + QByteArray::number(number)).constData()))
            ++number;
        const QByteArray newName = baseName + QByteArray::number(number);
        CalcSymbol* created = m_container->FindOrCreateSymbol(newName.constData());
        ASTNode* link = NewNode(ArgumentList);
        // The old last argument moves to the left of a new link and the new reference goes on its
        // right: List(y, x) becomes List(y, List(x, x2)). The slot must be read before it is
        // overwritten, or the old argument would be lost.
        link->left.node = last.node;
        link->right.node = NewReferenceTo(created);
        last.node = link;
        ClearTexts();
        // Both lists grow together, so entries with the same offset from where this call began
        // belong to one pair. Earlier contents are kept.
        sourceNames << QString::fromUtf8(baseName);
        newNames << QString::fromUtf8(newName);
        changed = true;
    }
    if (changed)
        m_expression->RebuildSymbolDependencies();
    return changed;
}
