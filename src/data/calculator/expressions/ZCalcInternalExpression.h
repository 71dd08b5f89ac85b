#pragma once

#include <QtCore/QString>

#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ZCalcBaseExpression.h"
#include "data/calculator/tree/ASTNode.h"

class ZCalcExpression;

// Drives the hidden column that computes one transform call of a formula
// (its parent) that cannot read the call's data directly. Its tree is the
// call's node in the parent's tree, borrowed, and it evaluates under the
// parent's lock. The analysis answers come from the parent; the flag answers
// from its own check of the call.
class ZCalcInternalExpression final : public ZCalcBaseExpression,
                                      public ZCalculationSupport::ICalculationExpression,
                                      public ZCalcParserLib::ICalculationExpressionAccess {
public:
    // Checks the call with transforms counted as data; the call's binding
    // takes the reference flags.
    ZCalcInternalExpression(ZCalcExpression* parent, ASTNode* node);
    // Deletes the internal column.
    ~ZCalcInternalExpression() override;

    // Names, makes and adds the hidden column and binds it to inputs.
    void CreateInternalColumn(const QString& outerName, int kind, const ASTNodeList& inputs);
    // The parent's new angle mode; raises SettingsChanged when subscribed.
    void ApplyAngleMode(bool degrees, bool needsRecalculation, bool fromTransaction);
    // The process-wide identity that the column's name carries.
    quint64 GetIdentity() const { return m_identity; }

    // ---- ICalculationExpression ----
    bool IsValid(bool flag) const override;
    bool IsPlainReference() const override;
    bool GetConstantValue(bool& valid, ZDataValue& value) const override;
    bool GetRangeForm(bool& withoutStep, bool& unbounded) const override;
    bool GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const override;
    bool HasDependencies() const override;
    bool IsCalculable() const override;
    bool GetSmoothingWidth(int& width) const override;
    bool HasDataGroupReference() const override;
    bool AllReferencesSelectDataGroup() const override;
    bool ReferencesSensorData() const override;
    bool GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const override;
    bool IsSingleValue() const override;
    bool GetAccumulationForm(bool& a, bool& b) const override;
    bool GetRestartRow(const QUuid& dataSet, int row, int& restart) override;
    bool UsesTM() const override;
    bool GetModelRange(bool& byStep, double& from, double& to, double& step, int& count) const override;
    bool GetPrecisionFormatter(ZNumberFormatter& out) const override;
    QUuid GetTargetEUID() const override;
    int GetIndependentVariableType() const override;
    bool HasReferenceFlags(int mask) const override;
    void GetDependencies(CalcInputList& out) const override;
    void CollectUsesOfTarget(QList<QUuid>& out) override;
    void AddIndependentDependency(int index, const QUuid& source, int inputIndex) override;
    void RemoveIndependentDependency(int index, const QUuid& source, int inputIndex) override;
    void ReplaceDependencyDataSet(int index, const QUuid& source, const QUuid& oldDataSet,
                                  const QUuid& newDataSet) override;
    void SetDependencyInputIndices(const CalcInputList& from) override;
    void SetLiveUpdate(const QUuid& source, bool active) override;
    void ChangeReferenceUnit(int index, const QUuid& source, int shownUnit, int oldUnit, int newUnit) override;
    bool Recheck() override;
    int EvaluateAt(ZDataValue x, ZDataValue& result) override;
    int EvaluateWithParameters(ZDataValue x, const QVector<double>& parameters, ZDataValue& result) override;
    int EvaluateRow(const QUuid& dataSet, int row, ZData::IAlignedRowSource* bundle, const QVector<ZDataValue>* fixed,
                    bool rowIndexed, ZDataValue results[2], const std::atomic<bool>* stopRequested) override;
    int EvaluateRows(const QUuid& dataSet, int firstRow, int count, ZData::IAlignedRowSource* bundle,
                     const QVector<ZDataValue>* fixed, bool rowIndexed, EvaluationResult* results,
                     const std::atomic<bool>* stopRequested) override;

    // ---- ICalculationExpressionAccess ----
    int GetPosition(int& scopeId) const override;
    QString GetTargetName(bool quoted) override;
    QString GetText(int options) override;
    QString GetTextByFlags(bool markup, bool omitTarget, bool labelReferences, bool directionMarks) override;
    QString GetMathML(int options) override;
    QString GetMathMLByFlags(bool tableRow, bool appendValue, bool plain) override;
    CalcSymbol* GetTargetSymbol() const override;
    ExpressionSettings* GetSettings() const override;
    int GetKind() const override;
    int GetValidity() const override;
    double GetConstantValue() const override;
    QChar GetUnknownCharacter() const override;
    QString GetAnalysisText() const override;
    bool GetFailingFunctionId(int& id) const override;
    void AddUser() override { ++m_useCount; }
    void ReleaseUser() override { --m_useCount; }
    int GetUserCount() const override { return m_useCount; }
    bool NormaliseSmoothingWidths() override;
    bool AddMissingIndependentArguments(QStringList& sourceNames, QStringList& newNames) override;
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() const override { return m_index; }
    ZCalculationSupport::ICalculationExpression* AsCalculationExpression() override { return this; }

    TransformBinding* GetSingleTransform() const override;

private:
    ZCalcExpression* m_parent;
    int m_useCount = 0;
    int m_index = -1;
    quint32 m_flags = 0;
    quint32 m_referenceFlags = 0;
    int m_maxSmoothWindow = 0;
    int m_maxReach = 0;
    int m_maxDerivativeHalfWidth = 0;
    quint64 m_identity;
};
