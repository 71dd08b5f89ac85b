#include "data/calculator/expressions/ZCalcInternalExpression.h"

#include <atomic>

#include "data/calculator/expressions/ExpressionAnswers.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/TransformBinding.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/sources/IDataSource.h"

using namespace ZCalcParserLib;

namespace {

// Unique for the whole run of the process, unlike an address, which a
// later internal expression may get again.
quint64 NextIdentity()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

}  // namespace

ZCalcInternalExpression::ZCalcInternalExpression(ZCalcExpression* parent, ASTNode* node)
    : ZCalcBaseExpression(node, parent->Lock()), m_parent(parent), m_identity(NextIdentity())
{
    ZCalcChecker record;
    parent->InitFreshChecker(record);
    // The parent's statuses stay: this check only measures the call.
    record.markNodes = 0;
    record.transformsAsData = 1;
    Check(record, node);
    m_flags = record.flags;
    m_referenceFlags = record.referenceFlags;
    m_maxSmoothWindow = static_cast<int>(record.maxSmoothWindow);
    m_maxReach = static_cast<int>(record.maxReach);
    m_maxDerivativeHalfWidth = static_cast<int>(record.maxDerivativeHalfWidth);
    if (node && node->kind == TransformCall && node->left.binding)
        node->left.binding->bindingFlags = m_referenceFlags;
}

ZCalcInternalExpression::~ZCalcInternalExpression()
{
    const QUuid column = m_targetEuid;
    m_target = nullptr;
    DeleteSource(column, false);
}

void ZCalcInternalExpression::CreateInternalColumn(const QString& outerName, int kind, const ASTNodeList& inputs)
{
    const QString identity = QString::number(m_identity, 16);
    const TransformBinding* binding = m_root && m_root->kind == TransformCall ? m_root->left.binding : nullptr;
    const QString name = binding && binding->functionSymbol
                             ? QStringLiteral("internal_%1_%2_%3")
                                   .arg(outerName, 0, QLatin1Char(' '))
                                   .arg(QString::fromUtf8(binding->FunctionName()), 0, QLatin1Char(' '))
                                   .arg(identity, 0, QLatin1Char(' '))
                             : QStringLiteral("internal_%1_%2")
                                   .arg(outerName, 0, QLatin1Char(' '))
                                   .arg(identity, 0, QLatin1Char(' '));
    ZData::IDataSource* column = CreateSourceForExpression(name, kind, m_root, 0, true, false);
    if (!column)
        return;
    column->SetVisible(false);
    column->SetHidden(true);
    FormulaGuard guard(Lock());
    CollectInputs(inputs, m_inputs);
    MarkEvaluationStale();
    CreateEvaluator(m_parent->GetSettings().UsesDeg);
    m_target = column;
    BindExpression(column, this);
    column->SetVisible(false);
    m_targetEuid = AddSourceForExpression(column, m_root);
}

void ZCalcInternalExpression::ApplyAngleMode(bool degrees, bool needsRecalculation, bool fromTransaction)
{
    if (m_evaluator)
        m_evaluator->SetDegrees(degrees);
    if (ExpressionChanged.HandlerCount() == 0)
        return;
    ZCalculationSupport::ZExpressionChangedEventArgs args(ZCalculationSupport::SettingsChanged, needsRecalculation,
                                                         fromTransaction);
    ExpressionChanged.Raise(*this, args);
}

// ---- ICalculationExpression ----

bool ZCalcInternalExpression::IsValid(bool) const
{
    const quint32 code = m_parent->GetAnalysis().code;
    return code == CheckValid || code == CheckWaitsForSymbol;
}

bool ZCalcInternalExpression::IsPlainReference() const
{
    return m_flags & CheckFlags::SingleReference;
}

bool ZCalcInternalExpression::GetConstantValue(bool&, ZDataValue&) const
{
    return false;
}

bool ZCalcInternalExpression::GetRangeForm(bool& withoutStep, bool& unbounded) const
{
    withoutStep = false;
    unbounded = false;
    return false;
}

bool ZCalcInternalExpression::GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const
{
    return GetRangeForm(withoutStep, unbounded);
}

bool ZCalcInternalExpression::HasDependencies() const
{
    return false;
}

bool ZCalcInternalExpression::IsCalculable() const
{
    return false;
}

bool ZCalcInternalExpression::GetSmoothingWidth(int& width) const
{
    if (m_maxSmoothWindow == 0)
        return false;
    width = m_maxSmoothWindow;
    return true;
}

bool ZCalcInternalExpression::HasDataGroupReference() const
{
    return m_flags & CheckFlags::DataGroupSelected;
}

bool ZCalcInternalExpression::AllReferencesSelectDataGroup() const
{
    return m_flags & CheckFlags::EveryReferenceSelected;
}

bool ZCalcInternalExpression::ReferencesSensorData() const
{
    return m_referenceFlags & (ReferenceFlags::Sensor << 16);
}

bool ZCalcInternalExpression::GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const
{
    reach = m_maxReach;
    halfWidth = m_maxDerivativeHalfWidth;
    if (m_flags & CheckFlags::FilterLike) {
        wholeSeries = true;
        return true;
    }
    if (m_flags & (CheckFlags::SingleValue | CheckFlags::NeighbourReach | CheckFlags::WideDerivative)) {
        wholeSeries = false;
        return true;
    }
    return false;
}

bool ZCalcInternalExpression::IsSingleValue() const
{
    return m_flags & CheckFlags::SingleValue;
}

bool ZCalcInternalExpression::GetAccumulationForm(bool& a, bool& b) const
{
    a = m_flags & 0x4000;
    b = m_flags & CheckFlags::IntegralLike;
    return m_flags & (CheckFlags::FilterLike | 0x1000);
}

bool ZCalcInternalExpression::GetRestartRow(const QUuid& dataSet, int row, int& restart)
{
    FormulaGuard guard(Lock());
    TransformBinding* binding = GetSingleTransform();
    if ((m_flags & 0x2070000) != CheckFlags::Aggregate || !binding)
        return false;
    return binding->GetRestartRow(dataSet, row, restart);
}

bool ZCalcInternalExpression::UsesTM() const
{
    return m_parent->GetSettings().UsesTM;
}

bool ZCalcInternalExpression::GetModelRange(bool&, double&, double&, double&, int&) const
{
    return false;
}

bool ZCalcInternalExpression::GetPrecisionFormatter(ZNumberFormatter&) const
{
    return false;
}

QUuid ZCalcInternalExpression::GetTargetEUID() const
{
    return m_targetEuid;
}

int ZCalcInternalExpression::GetIndependentVariableType() const
{
    return m_parent->GetIndependentVariableType();
}

bool ZCalcInternalExpression::HasReferenceFlags(int mask) const
{
    return m_parent->HasReferenceFlags(mask);
}

void ZCalcInternalExpression::GetDependencies(CalcInputList& out) const
{
    CopyInputs(out);
}

void ZCalcInternalExpression::CollectUsesOfTarget(QList<QUuid>&) {}

void ZCalcInternalExpression::AddIndependentDependency(int index, const QUuid& source, int inputIndex)
{
    ZCalcBaseExpression::AddIndependentDependency(index, source, inputIndex);
}

void ZCalcInternalExpression::RemoveIndependentDependency(int index, const QUuid& source, int inputIndex)
{
    ZCalcBaseExpression::RemoveIndependentDependency(index, source, inputIndex);
}

void ZCalcInternalExpression::ReplaceDependencyDataSet(int index, const QUuid& source, const QUuid& oldDataSet,
                                                       const QUuid& newDataSet)
{
    ZCalcBaseExpression::ReplaceDependencyDataSet(index, source, oldDataSet, newDataSet);
}

void ZCalcInternalExpression::SetDependencyInputIndices(const CalcInputList& from)
{
    ZCalcBaseExpression::SetDependencyInputIndices(from);
}

void ZCalcInternalExpression::SetLiveUpdate(const QUuid&, bool) {}

void ZCalcInternalExpression::ChangeReferenceUnit(int, const QUuid&, int, int, int) {}

bool ZCalcInternalExpression::Recheck()
{
    return false;
}

int ZCalcInternalExpression::EvaluateAt(ZDataValue x, ZDataValue& result)
{
    return ZCalcBaseExpression::EvaluateAt(x, result);
}

int ZCalcInternalExpression::EvaluateWithParameters(ZDataValue x, const QVector<double>& parameters,
                                                    ZDataValue& result)
{
    return ZCalcBaseExpression::EvaluateWithParameters(x, parameters, result);
}

int ZCalcInternalExpression::EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle,
                                         const QVector<ZDataValue>* fixed, bool rowIndexed, ZDataValue results[2],
                                         const std::atomic<bool>* stopRequested)
{
    return ZCalcBaseExpression::EvaluateRow(dataSet, row, bundle, fixed, rowIndexed, results, stopRequested);
}

int ZCalcInternalExpression::EvaluateRows(const QUuid& dataSet, int firstRow, int count,
                                          ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixed,
                                          bool rowIndexed, EvaluationResult* results,
                                          const std::atomic<bool>* stopRequested)
{
    return ZCalcBaseExpression::EvaluateRows(dataSet, firstRow, count, bundle, fixed, rowIndexed, results,
                                             stopRequested);
}

// ---- ICalculationExpressionAccess ----

int ZCalcInternalExpression::GetPosition(int& scopeId) const
{
    scopeId = -1;
    return -1;
}

QString ZCalcInternalExpression::GetTargetName(bool)
{
    return QString();
}

QString ZCalcInternalExpression::GetText(int)
{
    return QString();
}

QString ZCalcInternalExpression::GetTextByFlags(bool, bool, bool, bool)
{
    return QString();
}

QString ZCalcInternalExpression::GetMathML(int)
{
    return QString();
}

QString ZCalcInternalExpression::GetMathMLByFlags(bool, bool, bool)
{
    return QString();
}

CalcSymbol* ZCalcInternalExpression::GetTargetSymbol() const
{
    return nullptr;
}

ExpressionSettings* ZCalcInternalExpression::GetSettings() const
{
    return nullptr;
}

int ZCalcInternalExpression::GetKind() const
{
    return static_cast<int>(m_parent->GetAnalysis().kind);
}

int ZCalcInternalExpression::GetValidity() const
{
    return static_cast<int>(m_parent->GetAnalysis().code);
}

double ZCalcInternalExpression::GetConstantValue() const
{
    return m_parent->GetAnalysis().constantValue;
}

QChar ZCalcInternalExpression::GetUnknownCharacter() const
{
    return UnknownCharacterOf(m_parent->GetAnalysis());
}

QString ZCalcInternalExpression::GetAnalysisText() const
{
    return m_parent->GetAnalysis().text;
}

bool ZCalcInternalExpression::GetFailingFunctionId(int& id) const
{
    return FailingFunctionIdOf(m_parent->GetAnalysis(), id);
}

bool ZCalcInternalExpression::NormaliseSmoothingWidths()
{
    return false;
}

bool ZCalcInternalExpression::AddMissingIndependentArguments(QStringList&, QStringList&)
{
    return false;
}

TransformBinding* ZCalcInternalExpression::GetSingleTransform() const
{
    return m_root && m_root->kind == TransformCall ? m_root->left.binding : nullptr;
}
