#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include <vector>

#include "core/text/ZNumberFormatter.h"
#include "data/calculator/expressions/ExpressionSettings.h"
#include "data/calculator/expressions/ZCalcBaseExpression.h"
#include "data/calculator/expressions/ZCalculationExpressionEventArgs.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ExpressionAnalysis.h"

struct ZCalcChecker;
class ZCalcInternalExpression;

namespace ZCalculationSupport {
class ICalculationExpression;
}
namespace ZCalcParserLib {
class ICheckerQuestions;
}

// One parsed formula: its syntax tree, the result of its check, the settings
// it was written with, and everything that binds it to its target column and
// its inputs. The expression owns its tree, its evaluator, its inputs and its
// internal expressions; it never owns the target column, but deletes it when
// it goes while still bound (ForgetTarget or Reset(true) first keeps it).
//
// Data-engine thread, except the evaluation operations; every operation that
// writes the tree, its statuses, bindings or the inputs holds the formula's
// lock, so a calculation thread never sees a tree half changed.
class ZCalcExpression : public ZCalcBaseExpression {
public:
    // No settings, no tree, check code 4.
    ZCalcExpression();
    // Takes the tree and a copy of the analysis; check code 4 when the tree is null.
    ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, const ExpressionAnalysis& analysis);
    // As above, then bound to the column of targetEUID, with an evaluator.
    ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, const ExpressionAnalysis& analysis,
                    const QUuid& targetEUID);
    // A reset analysis with the given check code; check code 4 when the tree is null.
    ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, int code);
    ~ZCalcExpression() override;

    // The questions fresh checks ask about columns; null asks none.
    void SetCheckQuestions(ZCalcParserLib::ICheckerQuestions* questions) { m_questions = questions; }
    // A check record ready for a check of this formula.
    void InitFreshChecker(ZCalcChecker& record) const;

    ASTNode* GetRoot() const { return m_root; }
    // Puts a new root in place and hands the old one back to the caller,
    // which owns it from then on (it may be a part of the new tree).
    ASTNode* ReplaceRoot(ASTNode* root);
    const ExpressionAnalysis& GetAnalysis() const { return m_analysis; }
    ExpressionAnalysis& AnalysisRecord() { return m_analysis; }
    void SetAnalysis(const ExpressionAnalysis& analysis);
    void AddFlags(quint32 flags) { m_analysis.flags |= flags; }
    void AddFlags(quint32 flags, quint32 referenceFlags);
    const ExpressionSettings& GetSettings() const { return m_settings; }
    ExpressionSettings& SettingsRecord() { return m_settings; }
    const ASTNodeList& GetReferences() const { return m_references; }
    int GetTransformCount() const { return m_transformCount; }
    const std::vector<ZCalcInternalExpression*>& GetInternalExpressions() const { return m_internals; }
    const SymbolDependency* GetSymbolDependencies() const { return m_symbolDependencies; }

    // ---- Evaluation ----
    TransformBinding* GetSingleTransform() const override;
    void EvaluateForInputValue(ZDataValue& value) override;

    // ---- Analysis and binding ----
    // Checks the tree with the record; with prepare a valid formula gets its
    // evaluator, its transforms and its folded constant. True when the
    // constant evaluated.
    bool Analyse(ZCalcChecker& record, CalcSymbolVector* symbolsOut, CalcSymbolVector* referencesOut,
                 bool prepare);
    void BindTarget(const QUuid& euid, bool restoreDeleted);
    // Makes the target column; true when it was made and not added yet.
    bool CreateTarget(bool addNow);
    bool RefreshTargetEUID();
    // Checks and binds again from scratch, then attaches to the target.
    void Revalidate(ZCalculationSupport::ICalculationExpression* scoped);
    bool ReanalyseAndAttach(ZCalcChecker* record, bool restart, ZCalculationSupport::ICalculationExpression* scoped);
    void RebindIfAnalysisChanged(const ExpressionAnalysis& previous);
    void DetachSymbol(CalcSymbol* symbol, bool keepReferences);
    void ConvertToBadAssignment(bool keepKind);
    // Frees the tree and what hangs on it; with forgetTarget the target goes
    // too (the column stays in the repository).
    void Reset(bool forgetTarget);
    void ForgetTarget();
    void DeleteOldTarget(const QUuid& oldTarget, int transactionKind);
    bool DeleteTarget(bool flag);
    bool RebuildSymbolDependencies();
    void ListReferencedSymbols(CalcSymbolVector& out) const;
    bool ReferencesSymbols() const;
    CalcSymbol* GetTargetSymbol() const;
    QString GetTargetName() const;
    int GetKind(bool computeFromTarget) const;
    int GetIndependentVariableType() const;
    bool ApplySettings(const ExpressionSettings& settings, bool fromTransaction,
                       ZCalculationSupport::ZExpressionChangedEventArgs& change, bool& valueChanged);
    bool HasRange() const;
    bool IsConstant(bool& valid) const;
    bool HasReferenceFlags(int mask) const;
    bool IsCalculable() const;
    bool GetDependency(int index, CalcInput& out) const;
    bool SetDependency(int index, const CalcInput& input);
    void CollectBoundDependencies(CalcInputList& out) const;
    bool ResolveReferenceIndices();
    void RefreshConstant();
    void PushNameToTarget();
    bool CopyUnitsFrom(const QUuid& oldTarget);
    void TransferFromOldTarget(const QUuid& oldTarget, int transactionKind, bool deleteOld, bool keepName);
    void AttachToTarget(ZCalculationSupport::ICalculationExpression* scoped);
    void DeleteInternalExpressions();
    // The target calculated column appends the description of its first
    // bundle to text; always true.
    bool DescribeTargetBundle(QString& text) const;

    // ---- The columns' questions, answered from the analysis ----
    bool GetConstantValue(bool& valid, ZDataValue& value) const;
    bool GetRangeForm(bool& withoutStep, bool& unbounded) const;
    bool GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const;
    bool HasDependencies() const;
    bool GetWindowExtent(bool& wholeSeries, int& reach, int& halfWidth) const;
    bool GetAccumulationForm(bool& a, bool& b) const;
    bool GetRestartRow(const QUuid& dataSet, int row, int& restart);
    bool GetModelRange(bool& byStep, double& from, double& to, double& step, int& count) const;
    bool GetPrecisionFormatter(ZNumberFormatter& out) const;

    // ---- Internal columns ----
    // Turns the transform calls among inputs into internal columns where the
    // call is not the formula's only way to its data; out gets the nodes to
    // bind.
    void MaterialiseTransforms(bool top, const ASTNodeList& inputs, ASTNodeList& out);
    bool MaterialiseInternal(ASTNode* node);
    bool CheckInternalExpressions();

    // ---- The symbol dependency list of a formula that is no assignment ----
    SymbolDependency* MutableSymbolDependencies() { return m_symbolDependencies; }
    void RemoveSymbolDependency(const CalcSymbol* symbol);

private:
    void ChooseInputNodes(ASTNodeList& nodes);
    void BindInputs(const ASTNodeList& nodes);
    void LookUpTarget(const QUuid& euid, bool restoreDeleted);
    void ClearBinding();
    // Deletes a target column that was made but never added.
    void DropUnaddedTarget();
    void FreeTreeKeepingSymbol();
    // Evaluates the tree once without data; the constant (NaN when
    // imaginary) and whether the status carried a value.
    bool EvaluateConstant(double& value);

    SymbolDependency* m_symbolDependencies = nullptr;
    ExpressionAnalysis m_analysis;
    ExpressionSettings m_settings;
    ASTNodeList m_references;
    int m_transformCount = 0;
    ASTNode* m_singleTransform = nullptr;
    std::vector<ZCalcInternalExpression*> m_internals;
    ZCalcParserLib::ICheckerQuestions* m_questions = nullptr;
    mutable FormulaLock m_formulaLock;
};
