/*
 * Carries a formula from its syntax tree to a bound column and answers questions about it from the
 * stored analysis. Analyse checks the tree and fills m_analysis and m_references, ChooseInputNodes
 * picks the nodes that supply data, and BindInputs turns them into m_inputs, giving nested
 * transform calls internal columns of their own. Binding depends on the references and transform
 * count that Analyse leaves behind, so the steps run in that order. The tree, references, inputs
 * and analysis are shared state, and the methods that rebuild them hold the formula's recursive
 * lock. Attaching to the target column comes last, after that lock is released.
 */
#include "data/calculator/expressions/ZCalcExpression.h"

#include <QtCore/QByteArray>

#include <cmath>

#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/expressions/CalculatorFunctions.h"
#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/calculator/expressions/ZCalcInternalExpression.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/NodeLists.h"
#include "data/calculator/tree/PrecisionHint.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/calculator/tree/TreeOperations.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"

using namespace ZCalcParserLib;

namespace {

constexpr quint32 kNoTreeCode = 4;
constexpr quint32 kBadAssignmentCode = 21;
constexpr quint32 kBadReferenceCode = 33;
constexpr int kDataSourceScope = 4;
constexpr quint32 kSequenceClassA = 0x1000;
constexpr quint32 kUnsetAccumulationClass = 0x4000;
constexpr quint32 kFilterAndWindowClasses = 0x2070000;
constexpr quint32 kRangeOnlyReferences = 0x09;
constexpr quint32 kReferencedRangeMask = 0x180000;
constexpr quint32 kReferencedRangeOnly = 0x80000;
constexpr quint32 kTrackedRangeClass = 0x40000;
constexpr quint32 kUserEnteredInputs = 0x800000;
constexpr quint32 kDataGroupKindsMask = 0x8E0000;
// Covers the four bits 0x200, 0x400, 0x800 and 0x1000, the last of which is also kSequenceClassA.
// IsCalculable asks for any one of them.
constexpr quint32 kCalculableFlags = 0x1E00;

// A BadAssignment root still has a target symbol on its left, but its right side is plain text.
// includeBad is for callers that need just the symbol.
bool IsAssignmentRoot(const ASTNode* root, bool includeBad)
{
    return root && (root->kind == Assignment || (includeBad && root->kind == BadAssignment));
}

quint32 LowByte(quint32 bits)
{
    return bits & 0xFFu;
}

// The low byte must match exactly, so one further reference bit there rules the formula out. Of
// the two bits in the range mask, 0x80000 must be set and 0x100000 clear.
bool ReadsOneRangeOnly(const ExpressionAnalysis& analysis)
{
    return LowByte(analysis.referenceFlags) == kRangeOnlyReferences &&
           (analysis.referenceFlags & kReferencedRangeMask) == kReferencedRangeOnly;
}

void Stamp(CalcSymbol* symbol, const QUuid& euid)
{
    if (symbol)
        symbol->euid = euid;
}

// NaN is not the same as anything, itself included, so a constant that evaluates to NaN counts as
// changed each time.
bool SameNumber(double a, double b)
{
    return a == b && !std::isnan(a);
}

}  // namespace

// The base class just stores the address of the lock; it does not lock it during construction.
ZCalcExpression::ZCalcExpression() : ZCalcBaseExpression(nullptr, m_formulaLock)
{
    m_analysis.code = kNoTreeCode;
}

ZCalcExpression::ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, const ExpressionAnalysis& analysis)
    : ZCalcBaseExpression(root, m_formulaLock), m_analysis(analysis), m_settings(settings)
{
    if (!m_root)
        m_analysis.code = kNoTreeCode;
}

ZCalcExpression::ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, const ExpressionAnalysis& analysis,
                                 const QUuid& targetEUID)
    : ZCalcExpression(settings, root, analysis)
{
    SetTarget(GetSource(targetEUID), targetEUID);
    // The evaluator is made before this object has checked the tree. Analyse deletes it again if
    // the check fails.
    CreateEvaluator(m_settings.UsesDeg);
}

ZCalcExpression::ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, int code)
    : ZCalcBaseExpression(root, m_formulaLock), m_settings(settings)
{
    // No analysis comes with this form, so the record is reset and then given just the code.
    ResetAnalysis(m_analysis);
    m_analysis.code = m_root ? static_cast<quint32>(code) : kNoTreeCode;
}

ZCalcExpression::~ZCalcExpression()
{
    // Runs while m_target is still set, because it decides from that pointer whether an unadded
    // column has to be deleted here.
    DropUnaddedTarget();
    const QUuid target = m_targetEuid;
    // GetTarget answers null from here on, so code reached through DeleteSource does not find the
    // column by way of this formula. The id is copied first because the delete goes by id.
    m_target = nullptr;
    DeleteSource(target, true);
    FormulaGuard guard(Lock());
    FreeTreeKeepingSymbol();
    DeleteInternalExpressions();
}

void ZCalcExpression::InitFreshChecker(ZCalcChecker& record) const
{
    InitChecker(record);
    record.functions = &SharedFunctionTable();
    record.questions = m_questions;
}

// Returns the old root without freeing it, so the caller takes it over. The references and the
// single transform point into the old tree and are dropped; the analysis and m_inputs still
// describe the old tree until they are redone.
ASTNode* ZCalcExpression::ReplaceRoot(ASTNode* root)
{
    FormulaGuard guard(Lock());
    ASTNode* old = m_root;
    m_root = root;
    m_references.clear();
    m_singleTransform = nullptr;
    MarkEvaluationStale();
    return old;
}

void ZCalcExpression::SetAnalysis(const ExpressionAnalysis& analysis)
{
    m_analysis = analysis;
    // Whatever code was passed in, a formula without a tree keeps the no-tree code.
    if (!m_root)
        m_analysis.code = kNoTreeCode;
}

// Bits are added to the stored ones; clearing any takes SetAnalysis or a new check.
void ZCalcExpression::AddFlags(quint32 flags, quint32 referenceFlags)
{
    m_analysis.flags |= flags;
    m_analysis.referenceFlags |= referenceFlags;
}

// ---- Evaluation ----

TransformBinding* ZCalcExpression::GetSingleTransform() const
{
    // left holds a binding just in a TransformCall node; other kinds keep a symbol, text or number
    // there, so the kind is tested before it is read.
    return m_singleTransform && m_singleTransform->kind == TransformCall ? m_singleTransform->left.binding : nullptr;
}

void ZCalcExpression::EvaluateForInputValue(ZDataValue& value)
{
    FormulaGuard guard(Lock());
    if (!m_root || !m_evaluator)
        return;
    const CalcSymbol* target = IsAssignmentRoot(m_root, false) ? m_root->left.symbol : nullptr;
    // The dependencies of an assignment hang on its target symbol, those of any other formula on
    // m_symbolDependencies, as RebuildSymbolDependencies stores them. Both places are searched for
    // the first measurement symbol.
    CalcSymbol* input = target ? FirstDependencyOfType(target, FirstMeasurementSymbol) : nullptr;
    for (const SymbolDependency* link = m_symbolDependencies; !input && link; link = link->next)
        if (link->symbol && IsMeasurementSymbolType(link->symbol->stype))
            input = link->symbol;
    if (!input)
        return;
    // The input value is handed over through the symbol: it is stored there and the tree is then
    // evaluated as a constant. The symbol keeps that value afterwards.
    StoreSymbolValue(*input, value.ToDouble());
    const EvaluationResult result = m_evaluator->EvaluateTreeConstant(m_root);
    value = ZDataValue(result.value.ToDouble());
}

// Needs an evaluator and the lock held by the caller. value is overwritten even when the
// evaluation fails, so the return value tells whether it means anything.
bool ZCalcExpression::EvaluateConstant(double& value)
{
    const EvaluationResult result = m_evaluator->EvaluateTreeConstant(m_root);
    value = result.value.ToDouble();
    return result.status == Ok || result.status == SingleValue;
}

// ---- Analysis ----

bool ZCalcExpression::Analyse(ZCalcChecker& record, CalcSymbolVector* symbolsOut, CalcSymbolVector* referencesOut,
                              bool prepare)
{
    FormulaGuard guard(Lock());
    // These point at nodes of the tree as it was at the last check, so they go before the check
    // collects new ones.
    m_references.clear();
    m_singleTransform = nullptr;
    if (m_root)
        m_root->status = StatusNone;
    ASTNodeList candidates;
    Check(record, m_root, &m_references, &candidates, nullptr, symbolsOut);
    WriteAnalysis(record, m_analysis);
    MarkEvaluationStale();
    if (referencesOut)
        for (const ASTNode* reference : m_references)
            referencesOut->push_back(reference->left.symbol);
    // Only a formula that passed its check evaluates: a loaded one came
    // with an evaluator before its check was known.
    if (!IsValidCheckCode(m_analysis.code))
        DeleteEvaluator();
    if (!IsValidCheckCode(m_analysis.code) || !prepare)
        return false;
    // Must come before EvaluateConstant, which uses m_evaluator without a test.
    CreateEvaluator(m_settings.UsesDeg);
    m_transformCount = BindTransforms(static_cast<int>(m_analysis.kind), candidates);
    bool evaluated = false;
    if (m_analysis.code == CheckValid)
        evaluated = EvaluateConstant(m_analysis.constantValue);
    // candidates may hold nodes of other kinds, so the one bound transform is found by its kind.
    if (m_transformCount == 1)
        for (ASTNode* call : candidates)
            if (call->kind == TransformCall) {
                m_singleTransform = call;
                break;
            }
    return evaluated;
}

// Uses m_transformCount from the last Analyse. No transforms: the plain references are the inputs.
// Two or more: the data references of the whole tree are collected and there is no single
// transform.
void ZCalcExpression::ChooseInputNodes(ASTNodeList& nodes)
{
    nodes.clear();
    if (m_transformCount == 1) {
        ASTNodeList outside;
        // With one transform, references found by a search that is given TransformCall as its
        // second kind mean that the formula needs more than that call, so the whole tree is
        // collected. Otherwise the plain references do.
        if (CollectNodesOfKind(m_root, Reference, TransformCall, outside))
            CollectDataReferences(m_root, nodes);
        else
            nodes = m_references;
        return;
    }
    m_singleTransform = nullptr;
    if (m_transformCount == 0)
        nodes = m_references;
    else
        CollectDataReferences(m_root, nodes);
}

// Caller holds the lock. The transforms come first because that step makes the internal columns
// and writes their ids into the bindings, and its output list is what CollectInputs reads. The new
// input list makes the index table stale.
void ZCalcExpression::BindInputs(const ASTNodeList& nodes)
{
    if (!m_root)
        return;
    ASTNodeList bind;
    MaterialiseTransforms(true, nodes, bind);
    CollectInputs(bind, m_inputs);
    CheckInternalExpressions();
    MarkEvaluationStale();
}

void ZCalcExpression::LookUpTarget(const QUuid& euid, bool restoreDeleted)
{
    ZData::IDataSource* target = GetSource(euid);
    if (!target && restoreDeleted)
        target = UndeleteAndGetSource(euid);
    // The id is kept even when no column was found, so a later attach by id still knows which one
    // is meant.
    SetTarget(target, euid);
}

void ZCalcExpression::BindTarget(const QUuid& euid, bool restoreDeleted)
{
    FormulaGuard guard(Lock());
    if (!m_root)
        return;
    LookUpTarget(euid, restoreDeleted);
    // An invalid formula gets its target but no inputs. A BadAssignment still has its symbol
    // stamped, so the name on the left stays tied to the column.
    if (IsValidCheckCode(m_analysis.code)) {
        ASTNodeList nodes;
        ChooseInputNodes(nodes);
        BindInputs(nodes);
        if (IsAssignmentRoot(m_root, false))
            Stamp(m_root->left.symbol, euid);
    } else if (m_root->kind == BadAssignment) {
        Stamp(m_root->left.symbol, euid);
    }
}

// True means that a column was made but not yet added to the repository, so RefreshTargetEUID
// still has to follow. With addNow, or when no column could be made, the answer is false.
bool ZCalcExpression::CreateTarget(bool addNow)
{
    FormulaGuard guard(Lock());
    if (!m_root)
        return false;
    ASTNodeList nodes;
    ChooseInputNodes(nodes);
    const bool readsData = LowByte(m_analysis.referenceFlags) != 0;
    // A column left from an earlier call would lose its last owner when m_target is overwritten
    // below.
    DropUnaddedTarget();
    ZData::IDataSource* made =
        CreateSourceForExpression(GetTargetName(), 0, m_root, m_analysis.flags, readsData, addNow);
    if (made)
        m_target = made;
    BindInputs(nodes);
    return !addNow && made;
}

// A null m_targetEuid marks a target whose id was not recorded here. If the repository knows the
// column by its own id, just the pointer is dropped; a target with a recorded id is left alone.
void ZCalcExpression::DropUnaddedTarget()
{
    // A column made by CreateTarget(false) belongs to nobody until the
    // repository adds it; without this it would outlive the formula.
    if (m_target && m_targetEuid.isNull() && !GetSource(m_target->GetEUID()))
        delete m_target;
    if (m_targetEuid.isNull())
        m_target = nullptr;
}

bool ZCalcExpression::RefreshTargetEUID()
{
    FormulaGuard guard(Lock());
    if (!m_target || !m_root)
        return false;
    // Once the id is recorded, DropUnaddedTarget no longer treats the column as this formula's own
    // to delete.
    m_targetEuid = AddSourceForExpression(m_target, m_root);
    return true;
}

// BindInputs appends to m_internals without emptying it, so Revalidate comes through here before
// it binds again. m_references stays, since it belongs to the check and not to the binding.
void ZCalcExpression::ClearBinding()
{
    m_singleTransform = nullptr;
    DeleteInternalExpressions();
    m_independentInput = -1;
    m_inputs.clear();
    MarkEvaluationStale();
}

// Rebuilds everything derived from the tree: the old binding goes first, then check, input choice,
// binding and symbol dependencies run in that order.
void ZCalcExpression::Revalidate(ZCalculationSupport::ICalculationExpression* scoped)
{
    {
        FormulaGuard guard(Lock());
        m_analysis.code = CheckWaitsForSymbol;
        m_analysis.kind = InvalidExpression;
        ClearBinding();
        UnbindTransforms(m_root);
        // Analyse leaves the count alone when the check fails, and ChooseInputNodes would then
        // work from the old one.
        m_transformCount = 0;
        ZCalcChecker record;
        InitFreshChecker(record);
        Analyse(record, nullptr, nullptr, true);
        ASTNodeList nodes;
        ChooseInputNodes(nodes);
        BindInputs(nodes);
        RebuildSymbolDependencies();
    }
    // The guard's block has ended, so BindExpression is not called with the lock taken here still
    // held.
    if (m_root && IsValidCheckCode(m_analysis.code))
        AttachToTarget(scoped);
}

// A null record skips the check and binds from the last analysis. restart decides both whether the
// check goes on to prepare evaluation and how the column is attached.
bool ZCalcExpression::ReanalyseAndAttach(ZCalcChecker* record, bool restart,
                                         ZCalculationSupport::ICalculationExpression* scoped)
{
    bool attach = false;
    {
        FormulaGuard guard(Lock());
        if (record)
            Analyse(*record, nullptr, nullptr, restart);
        ASTNodeList nodes;
        ChooseInputNodes(nodes);
        // Decided under the lock but acted on after it is released. Without a target id neither
        // the inputs nor the column are bound, though the symbol dependencies are still rebuilt.
        attach = m_root && !m_targetEuid.isNull();
        if (attach)
            BindInputs(nodes);
        RebuildSymbolDependencies();
    }
    if (attach)
        m_target = AttachExpression(m_targetEuid, scoped, restart);
    // When nothing was attached, this tells whether a target was there already.
    return m_target != nullptr;
}

// Binds again in two cases: the code is unchanged but both the kind and the answer to whether data
// is read differ, or a formula that waited for a symbol has become valid. A changed kind alone
// keeps the old binding. A deleted target is not restored.
void ZCalcExpression::RebindIfAnalysisChanged(const ExpressionAnalysis& previous)
{
    const bool readsDataNow = LowByte(m_analysis.referenceFlags) != 0;
    const bool readDataBefore = LowByte(previous.referenceFlags) != 0;
    const bool sameCode = previous.code == m_analysis.code;
    if ((sameCode && previous.kind != m_analysis.kind && readDataBefore != readsDataNow) ||
        (previous.code == CheckWaitsForSymbol && m_analysis.code == CheckValid))
        BindTarget(m_targetEuid, false);
}

void ZCalcExpression::DetachSymbol(CalcSymbol* symbol, bool keepReferences)
{
    FormulaGuard guard(Lock());
    // Set before the null test, so a call without a symbol still puts the formula back to waiting.
    m_analysis.code = CheckWaitsForSymbol;
    m_analysis.kind = InvalidExpression;
    if (!symbol)
        return;
    const bool dataSource = symbol->scope == kDataSourceScope;
    if (dataSource)
        m_analysis.code = kBadReferenceCode;
    if (m_root) {
        ::DetachSymbol(m_root, symbol, dataSource || keepReferences ? Error : Pending, dataSource && !keepReferences);
        MarkEvaluationStale();
    }
}

// Keeps the target symbol and replaces the right side with its own text, so the formula can still
// be shown and edited. Does nothing unless the root is a proper assignment.
void ZCalcExpression::ConvertToBadAssignment(bool keepKind)
{
    FormulaGuard guard(Lock());
    if (!m_root || m_root->kind != Assignment)
        return;
    QByteArray text;
    ZCalcPrinter printer(DefaultPrintEnvironment(), m_settings, m_root, &m_analysis, false, true, false, false, false);
    // The text has to be printed while the right side still exists; it is freed below.
    printer.PrintInfix(text);
    const int equals = text.indexOf('=');
    // For "a=b+1" this is "b+1": the cut is made at the first equals sign.
    const QByteArray right = equals >= 0 ? text.mid(equals + 1) : text.mid(1);
    ASTNode* string = NewNode(ExpressionString);
    string->left.text = DuplicateText(right);
    string->right.integer = 0;
    // The field is one byte, so a text of 300 bytes records 255.
    string->spacing[3] = static_cast<quint8>(qMin(right.size(), 255));
    FreeTree(m_root->right.node);
    m_root->right.node = string;
    m_root->kind = BadAssignment;
    // The references pointed into the right side that was just freed.
    m_references.clear();
    m_singleTransform = nullptr;
    m_transformCount = 0;
    MarkEvaluationStale();
    // With keepKind, the two parameter codes stay as they are and the matching assignment kind is
    // set, so the formula is still known as a parameter. In all other cases the code becomes the
    // bad-assignment one.
    if (keepKind && m_analysis.code == CheckRunParameterKindExpected)
        m_analysis.kind = RunParameterAssignment;
    else if (keepKind && m_analysis.code == CheckTrialParameterKindExpected)
        m_analysis.kind = TrialParameterAssignment;
    else
        m_analysis.code = kBadAssignmentCode;
}

// The definition and dependencies are taken off the symbol first, because the symbol would
// otherwise point at a freed root. The comparison with m_root leaves a symbol alone that another
// formula now defines. Callers hold the lock.
void ZCalcExpression::FreeTreeKeepingSymbol()
{
    if (IsAssignmentRoot(m_root, true) && m_root->left.symbol && m_root->left.symbol->definition == m_root) {
        m_root->left.symbol->definition = nullptr;
        FreeDependencies(m_root->left.symbol->dependencies);
        m_root->left.symbol->dependencies = nullptr;
    }
    FreeTree(m_root);
    m_root = nullptr;
    m_references.clear();
    m_singleTransform = nullptr;
    m_transformCount = 0;
    FreeDependencies(m_symbolDependencies);
    m_symbolDependencies = nullptr;
    MarkEvaluationStale();
}

// Leaves an empty formula that can be given a new tree. The target column itself is not deleted;
// forgetTarget drops just the pointer and the id.
void ZCalcExpression::Reset(bool forgetTarget)
{
    FormulaGuard guard(Lock());
    DeleteInternalExpressions();
    FreeTreeKeepingSymbol();
    DeleteEvaluator();
    ResetAnalysis(m_analysis);
    if (forgetTarget)
        ForgetTargetColumn();
}

void ZCalcExpression::ForgetTarget()
{
    ForgetTargetColumn();
}

// Kinds 1, 2 and 3 delete the column and differ in the flag passed on: false for 1, true for 2 and
// 3. Any other kind leaves it in place. TransferFromOldTarget uses the same mapping.
void ZCalcExpression::DeleteOldTarget(const QUuid& oldTarget, int transactionKind)
{
    if (oldTarget.isNull())
        return;
    if (transactionKind == 2 || transactionKind == 3)
        DeleteSource(oldTarget, true);
    else if (transactionKind == 1)
        DeleteSource(oldTarget, false);
}

bool ZCalcExpression::DeleteTarget(bool flag)
{
    const bool deleted = DeleteSource(m_targetEuid, flag);
    // The target is forgotten whether or not the delete succeeded.
    ForgetTargetColumn();
    return deleted;
}

// An assignment keeps its dependencies on the target symbol, where other formulas can follow them;
// any other formula keeps them in m_symbolDependencies. True is returned just for the second case
// with at least one symbol, so false does not mean that there are no dependencies.
bool ZCalcExpression::RebuildSymbolDependencies()
{
    FreeDependencies(m_symbolDependencies);
    m_symbolDependencies = nullptr;
    if (!m_root)
        return false;
    CalcSymbolVector symbols;
    CollectReferencedSymbols(m_root, symbols);
    if (m_root->kind == Assignment && m_root->left.symbol) {
        CalcSymbol* target = m_root->left.symbol;
        target->definition = m_root;
        // An unchanged list is left in place, so its links are not freed and rebuilt for nothing.
        if (!DependenciesEqualVector(target->dependencies, symbols)) {
            FreeDependencies(target->dependencies);
            target->dependencies = DependenciesFromVector(symbols);
        }
        return false;
    }
    if (symbols.empty())
        return false;
    m_symbolDependencies = DependenciesFromVector(symbols);
    return true;
}

void ZCalcExpression::ListReferencedSymbols(CalcSymbolVector& out) const
{
    out.clear();
    // Reads from the same place that RebuildSymbolDependencies wrote to, so it is current only
    // after that has run.
    const SymbolDependency* head =
        m_root && m_root->kind == Assignment && m_root->left.symbol ? m_root->left.symbol->dependencies
                                                                    : m_symbolDependencies;
    for (const SymbolDependency* link = head; link; link = link->next)
        out.push_back(link->symbol);
}

bool ZCalcExpression::ReferencesSymbols() const
{
    if (m_symbolDependencies)
        return true;
    return m_root && m_root->kind == Assignment && m_root->left.symbol && m_root->left.symbol->dependencies;
}

CalcSymbol* ZCalcExpression::GetTargetSymbol() const
{
    return IsAssignmentRoot(m_root, true) ? m_root->left.symbol : nullptr;
}

// A formula without a target symbol is named by its own printed text.
QString ZCalcExpression::GetTargetName() const
{
    if (const CalcSymbol* target = GetTargetSymbol())
        return QString::fromUtf8(target->name);
    QString text;
    ZCalcPrinter printer(DefaultPrintEnvironment(), m_settings, m_root, &m_analysis, false, false, false, false,
                         false);
    printer.PrintInfix(text);
    return text;
}

int ZCalcExpression::GetKind(bool computeFromTarget) const
{
    const int kind = static_cast<int>(m_analysis.kind);
    // The target's type is consulted just when the analysis gives kind 0 and the caller allows it.
    if (kind != 0 || !computeFromTarget || !m_target)
        return kind;
    const bool a = m_root && m_root->kind == Assignment;
    const bool b = m_root && m_root->kind == BadAssignment;
    const int type = m_target->GetDataSourceType();
    if (!IsMeasurementSourceType(static_cast<quint32>(type)))
        return a ? NumberAssignment : NumberExpression;
    switch (type) {
    case ZDataSourceType::ModelRange: return a ? RangeAssignment : RangeExpression;
    case 1014:
    // A BadAssignment counts as an assignment for the parameter types but not for ranges or
    // measurements: with type 1014 it gives RunParameterAssignment, with ModelRange it gives
    // RangeExpression.
    case 1016: return a || b ? RunParameterAssignment : RunParameterExpression;
    case 1015:
    case 1017: return a || b ? TrialParameterAssignment : TrialParameterExpression;
    default: return a ? MeasurementAssignment : MeasurementExpression;
    }
}

// The first match wins, so the order matters: a formula that reads no data gives 4 even if it
// contains a model range, and one that reads a single range gives 3 before live runs are looked
// at.
int ZCalcExpression::GetIndependentVariableType() const
{
    const quint32 flags = m_analysis.flags;
    const quint32 references = m_analysis.referenceFlags;
    if (LowByte(references) == 0)
        return 4;
    if (flags & CheckFlags::ModelRangeChecked)
        return 7;
    if (ReadsOneRangeOnly(m_analysis))
        return 3;
    if (flags & CheckFlags::LiveRuns)
        return 1;
    if (!(references & kUserEnteredInputs))
        return references & kTrackedRangeClass ? 7 : 10;
    // With EveryReferenceSelected set, reference flags 0x800001 leave 0x800000 under the mask and
    // give 2, while 0x820001 leaves 0x820000 and gives 10.
    return (flags & CheckFlags::EveryReferenceSelected) && (references & kDataGroupKindsMask) != kUserEnteredInputs
               ? 10
               : 2;
}

// Returns whether a setting that matters to this formula changed; valueChanged tells separately
// whether its constant did. A new angle mode is stored but not reported when the formula has no
// angle function.
bool ZCalcExpression::ApplySettings(const ExpressionSettings& settings, bool fromTransaction,
                                    ZCalculationSupport::ZExpressionChangedEventArgs& change, bool& valueChanged)
{
    FormulaGuard guard(Lock());
    valueChanged = false;
    bool changed = false;
    if (settings.UsesDeg != m_settings.UsesDeg) {
        m_settings.UsesDeg = settings.UsesDeg;
        if (m_analysis.flags & CheckFlags::AngleFunction) {
            change.needsRecalculation = true;
            if (m_evaluator) {
                // Folded values were computed in the old angle mode and would be reused as they
                // are, so they go before the new evaluation. For sin(90), 1 in degrees becomes
                // about 0.894 in radians and valueChanged is set.
                Evaluator::ClearFoldedValues(m_root);
                m_evaluator->SetDegrees(m_settings.UsesDeg);
                MarkEvaluationStale();
                bool valid = false;
                double value = 0.0;
                if (IsConstant(valid) && EvaluateConstant(value) && !SameNumber(value, m_analysis.constantValue)) {
                    m_analysis.constantValue = value;
                    valueChanged = true;
                }
            }
            changed = true;
        }
    }
    if (settings.UsesTM != m_settings.UsesTM) {
        m_settings.UsesTM = settings.UsesTM;
        changed = true;
    }
    // Internal columns get the angle mode on each call, since they may contain an angle function
    // inside a transform's argument.
    for (ZCalcInternalExpression* internal : m_internals)
        internal->ApplyAngleMode(m_settings.UsesDeg, change.needsRecalculation, fromTransaction);
    return changed;
}

bool ZCalcExpression::HasRange() const
{
    return m_root && (m_analysis.flags & CheckFlags::ModelRangeChecked);
}

// Constant means no data references, no model range and no data function. It says nothing about
// correctness, which goes into valid; valid is not written when the answer is false.
bool ZCalcExpression::IsConstant(bool& valid) const
{
    if (!m_root || LowByte(m_analysis.referenceFlags) != 0 ||
        (m_analysis.flags & (CheckFlags::ModelRangeChecked | CheckFlags::DataFunction)))
        return false;
    valid = IsValidCheckCode(m_analysis.code);
    return true;
}

bool ZCalcExpression::HasReferenceFlags(int mask) const
{
    const quint32 bits = static_cast<quint32>(mask);
    // All bits of the mask must be present, so a mask of 0 gives true.
    return (m_analysis.referenceFlags & bits) == bits;
}

bool ZCalcExpression::IsCalculable() const
{
    // A valid formula can be computed when it assigns, reads data or calls
    // one of the functions that need a column of their own.
    if (!m_root || !IsValidCheckCode(m_analysis.code))
        return false;
    return (m_analysis.flags & (CheckFlags::Assignment | kCalculableFlags)) || LowByte(m_analysis.referenceFlags) != 0;
}

bool ZCalcExpression::GetDependency(int index, CalcInput& out) const
{
    FormulaGuard guard(Lock());
    if (index < 0 || static_cast<std::size_t>(index) >= m_inputs.size())
        return false;
    out = m_inputs[static_cast<std::size_t>(index)];
    return true;
}

bool ZCalcExpression::SetDependency(int index, const CalcInput& input)
{
    FormulaGuard guard(Lock());
    if (index < 0 || static_cast<std::size_t>(index) >= m_inputs.size())
        return false;
    // A reference into the list and not a copy, so the units must be compared before the entry is
    // overwritten below.
    const CalcInput& old = m_inputs[static_cast<std::size_t>(index)];
    for (ASTNode* reference : m_references) {
        ASTNode* unit = reference->left.symbol ? reference->right.node : nullptr;
        if (reference->left.symbol->euid == old.sourceId && unit && unit->kind == ReferenceUnit &&
            unit->left.integer == old.unit)
            unit->left.integer = input.unit;
    }
    m_inputs[static_cast<std::size_t>(index)] = input;
    MarkEvaluationStale();
    return true;
}

// Appends to out without clearing it, unlike CopyInputs, so results from several formulas can be
// gathered in one list.
void ZCalcExpression::CollectBoundDependencies(CalcInputList& out) const
{
    FormulaGuard guard(Lock());
    for (const CalcInput& input : m_inputs)
        if (!input.dataSetId.isNull())
            out.push_back(input);
}

// Gives each reference the position of its source in m_inputs; RefreshProgram's table then leads
// from that position to the bundle input. If a source occurs twice the first entry wins: with
// inputs A, B, A a reference to A gets 0. A missing source stops the loop, and the references
// before it stay bound.
bool ZCalcExpression::ResolveReferenceIndices()
{
    FormulaGuard guard(Lock());
    // Done first, so the program is also rebuilt when the loop gives up halfway.
    MarkEvaluationStale();
    for (ASTNode* reference : m_references) {
        const QUuid euid = reference->left.symbol ? reference->left.symbol->euid : QUuid();
        std::size_t at = 0;
        while (at < m_inputs.size() && m_inputs[at].sourceId != euid)
            ++at;
        if (at == m_inputs.size())
            return false;
        reference->status = Bound;
        reference->cache.inputIndex = static_cast<int>(at);
    }
    return true;
}

void ZCalcExpression::RefreshConstant()
{
    FormulaGuard guard(Lock());
    if (!m_evaluator || !m_root)
        return;
    double value = 0.0;
    EvaluateConstant(value);
    // An unchanged value stops here, so the target symbol is written just when there is something
    // new.
    if (SameNumber(value, m_analysis.constantValue))
        return;
    m_analysis.constantValue = value;
    if (m_root->kind == Assignment && m_root->left.symbol)
        StoreSymbolValue(*m_root->left.symbol, value);
}

// For a formula without a target symbol the column gets the formula's text as its name.
void ZCalcExpression::PushNameToTarget()
{
    RenameSource(m_targetEuid, GetTargetName());
}

bool ZCalcExpression::DescribeTargetBundle(QString& text) const
{
    PassValueToCalculation(text, m_targetEuid);
    return true;
}

bool ZCalcExpression::CopyUnitsFrom(const QUuid& oldTarget)
{
    return CopyQuantityFrom(oldTarget, m_target);
}

void ZCalcExpression::TransferFromOldTarget(const QUuid& oldTarget, int transactionKind, bool deleteOld,
                                            bool keepName)
{
    if (oldTarget.isNull())
        return;
    const CalcSymbol* target = m_root && m_root->kind == Assignment ? m_root->left.symbol : nullptr;
    const QString name = target ? QString::fromUtf8(target->name) : QString();
    // Must come before the delete below, while the old column still exists to be taken over from.
    // The name is empty unless the formula is an assignment.
    ChangeInputKind(oldTarget, m_targetEuid, name, transactionKind == 3, keepName);
    if (deleteOld && transactionKind >= 1 && transactionKind <= 3)
        DeleteSource(oldTarget, transactionKind != 1);
}

void ZCalcExpression::AttachToTarget(ZCalculationSupport::ICalculationExpression* scoped)
{
    BindExpression(m_target, scoped);
}

// The objects are made with new in MaterialiseInternal and owned through m_internals, so this is
// where they are freed.
void ZCalcExpression::DeleteInternalExpressions()
{
    for (ZCalcInternalExpression* internal : m_internals)
        delete internal;
    m_internals.clear();
}

// ---- The columns' questions ----

bool ZCalcExpression::GetConstantValue(bool& valid, ZDataValue& value) const
{
    if (!IsConstant(valid))
        return false;
    // A constant whose root has not been folded yet still answers true, but with a default value.
    value = m_root->status == Folded ? ZDataValue(m_root->cache.value) : ZDataValue();
    return true;
}

bool ZCalcExpression::GetRangeForm(bool& withoutStep, bool& unbounded) const
{
    withoutStep = false;
    unbounded = false;
    if (!HasRange())
        return false;
    withoutStep = m_analysis.flags & CheckFlags::RangeWithoutStep;
    unbounded = m_analysis.flags & CheckFlags::UnboundedRange;
    return true;
}

bool ZCalcExpression::GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const
{
    withoutStep = false;
    unbounded = false;
    if (!ReadsOneRangeOnly(m_analysis))
        return false;
    withoutStep = m_analysis.flags & CheckFlags::RangeWithoutStep;
    unbounded = m_analysis.flags & CheckFlags::UnboundedRange;
    return true;
}

// Number formulas depend on something just when they name symbols, and an invalid one just while
// it waits for a symbol. Every other kind counts as dependent without a look at its symbols.
bool ZCalcExpression::HasDependencies() const
{
    switch (m_analysis.kind) {
    case NumberExpression:
    case NumberAssignment: return ReferencesSymbols();
    case InvalidExpression: return m_analysis.code == CheckWaitsForSymbol && ReferencesSymbols();
    default: return true;
    }
}

bool ZCalcExpression::GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const
{
    const quint32 flags = m_analysis.flags;
    reach = static_cast<int>(m_analysis.maxReach);
    halfWidth = static_cast<int>(m_analysis.maxDerivativeHalfWidth);
    // The whole series takes precedence when both groups of flags are set. reach and halfWidth are
    // filled in any case, but wholeSeries is written just when the answer is true.
    if (flags & (CheckFlags::FilterLike | CheckFlags::SingleValue)) {
        wholeSeries = true;
        return true;
    }
    if (flags & (CheckFlags::NeighbourReach | CheckFlags::WideDerivative | CheckFlags::IntegralLike)) {
        wholeSeries = false;
        return true;
    }
    return false;
}

// a and b are filled in whatever the answer is, so the return value has to be tested before they
// are used.
bool ZCalcExpression::GetAccumulationForm(bool& a, bool& b) const
{
    const quint32 flags = m_analysis.flags;
    a = flags & kUnsetAccumulationClass;
    b = flags & CheckFlags::IntegralLike;
    return (flags & CheckFlags::FilterLike) || ((flags & kSequenceClassA) && !(flags & CheckFlags::PreviousOrDiff));
}

bool ZCalcExpression::GetRestartRow(const QUuid& dataSet, int row, int& restart)
{
    FormulaGuard guard(Lock());
    TransformBinding* binding = GetSingleTransform();
    // Aggregate must be the sole bit set among the filter and window classes; a formula that mixes
    // it with another class has no restart row.
    if ((m_analysis.flags & kFilterAndWindowClasses) != CheckFlags::Aggregate || !binding)
        return false;
    return binding->GetRestartRow(dataSet, row, restart);
}

bool ZCalcExpression::GetModelRange(bool& byStep, double& from, double& to, double& step, int& count) const
{
    bool withoutStep = false;
    bool unbounded = false;
    if (!GetRangeForm(withoutStep, unbounded))
        return false;
    const ASTNode* range = m_root->kind == Assignment ? m_root->right.node : m_root;
    byStep = false;
    const ASTNode* third = range && range->kind == ModelRange ? range->right.node : nullptr;
    // The sign of the third operand tells a step from a count: -0.5 or a signed +0.5 is read as a
    // step, a plain 11 as a number of points.
    if (third && ((third->kind == Number && third->left.number < 0) || third->kind == UnaryPlus ||
                  third->kind == UnaryMinus)) {
        double stepValue = 0.0;
        // The type of the last argument selects the overload: a double receives the step, the int
        // further down receives the count.
        ModelRangeParameters(range, from, to, stepValue);
        byStep = true;
        count = 0;
        step = stepValue;
        return true;
    }
    step = 0.0;
    count = 0;
    ModelRangeParameters(range, from, to, count);
    return true;
}

bool ZCalcExpression::GetPrecisionFormatter(ZNumberFormatter& out) const
{
    bool valid = false;
    if (!m_root || (!(m_analysis.flags & CheckFlags::ModelRangeChecked) && !IsConstant(valid)))
        return false;
    // Filled locally first, so out stays untouched when no precision can be derived.
    ZNumberFormatter formatter;
    formatter.SetFixedDecimals(0);
    if (!PrecisionHint(m_root, formatter, nullptr))
        return false;
    out = formatter;
    return true;
}

// ---- Internal columns ----

void ZCalcExpression::MaterialiseTransforms(bool top, const ASTNodeList& inputs, ASTNodeList& out)
{
    if (inputs.empty())
        return;
    const int calls = CountOfKind(inputs, TransformCall);
    if (calls == 0) {
        out.insert(out.end(), inputs.begin(), inputs.end());
        return;
    }
    if (inputs.size() == 1) {
        ASTNode* call = inputs.front();
        m_singleTransform = call;
        // At the top level a lone call needs no column of its own, because this formula computes
        // it; its argument is searched for inputs instead. Deeper down the call has to become a
        // column.
        if (top) {
            ASTNodeList inner;
            CollectDataReferences(call->right.node, inner);
            MaterialiseTransforms(false, inner, out);
        } else if (MaterialiseInternal(call)) {
            out.push_back(call);
        }
        return;
    }
    // Beside other inputs, each call needs its own column. A call whose argument supplies no
    // inputs is left out of the list.
    for (ASTNode* input : inputs)
        if (input->kind != TransformCall || MaterialiseInternal(input))
            out.push_back(input);
}

// Handles the argument before the call itself, so nested columns are made from the innermost
// outwards and exist when the outer one takes them as inputs. False means that the argument reads
// no data and no column was made.
bool ZCalcExpression::MaterialiseInternal(ASTNode* node)
{
    ASTNodeList inner;
    CollectDataReferences(node->right.node, inner);
    ASTNodeList inputs;
    MaterialiseTransforms(false, inner, inputs);
    if (inputs.empty())
        return false;
    auto* internal = new ZCalcInternalExpression(this, node);
    const CalcSymbol* target = m_root && m_root->kind == Assignment ? m_root->left.symbol : nullptr;
    const QString outerName = target ? QString::fromUtf8(target->name) : QString();
    TransformBinding* binding = node->kind == TransformCall ? node->left.binding : nullptr;
    internal->CreateInternalColumn(outerName, binding ? binding->expressionKind : 0, inputs);
    m_internals.push_back(internal);
    // The id can be read just after CreateInternalColumn; through it the call in the tree refers
    // to its column.
    if (binding)
        binding->internalExpressionId = internal->GetTargetId();
    return true;
}

// Checks the tree once more with the transform calls taken as data, since internal columns now
// stand in for them, and the stored analysis then describes that view. No reference list is
// passed, so m_references stays as Analyse left it.
bool ZCalcExpression::CheckInternalExpressions()
{
    if (m_transformCount < 1 || m_internals.empty())
        return false;
    ZCalcChecker record;
    InitFreshChecker(record);
    record.markNodes = 0;
    record.transformsAsData = 1;
    Check(record, m_root);
    // WriteAnalysis fills the whole record, so the constant worked out earlier is saved and put
    // back.
    const double constant = m_analysis.constantValue;
    WriteAnalysis(record, m_analysis);
    m_analysis.constantValue = constant;
    return true;
}
