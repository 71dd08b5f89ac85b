#pragma once

#include <QtCore/QString>

#include <array>

#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/printers/ZCalcPrinter.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ExpressionAnalysis.h"

class AstTreeSink;
class QDomElement;
class ZCalcExpression;
class ZCalcScopeContainer;
class ZCalcXmlContext;
struct ZCalcChecker;

// The object a scope container keeps for one row: what the target column
// holds as its formula and what the calculator holds as the row's formula.
// It owns at most one ZCalcExpression and answers both faces by forwarding
// to it, or with the defaults of a formula without one. The formula can thus
// be parsed again, replaced or removed while the column's subscription
// stays. It caches its printed texts: one plain and one marked-up text for
// each choice of EUID references and plain reference names, and one MathML.
class ZCalcScopedExpression final : public ZCalculationSupport::ICalculationExpression,
                                    public ZCalcParserLib::ICalculationExpressionAccess {
public:
    // The container is not owned and may be null; the expression is owned
    // and may be null.
    ZCalcScopedExpression(ZCalcScopeContainer* container, ZCalcExpression* expression);
    // Deletes the expression object, which deletes a target column it is
    // still bound to.
    ~ZCalcScopedExpression() override;

    // Prints use these functions and look-ups from now on.
    void SetPrintEnvironment(const FormulaPrintEnvironment& environment) { m_printEnvironment = environment; }
    ZCalcExpression* GetExpression() const { return m_expression; }
    // How many texts and MathML forms the printer made so far.
    int GetPrintCount() const { return m_printCount; }

    // ---- Row operations ----
    void ClearTexts();
    void ResetExpression(bool forgetTarget);
    // Swaps in the new expression object and deletes the old one; answers
    // the old valid assignment's target symbol, whose definition it cleared.
    CalcSymbol* ReplaceExpression(ZCalcExpression* newExpression, bool fromTransaction);
    // Lets go of the expression object; with keepTarget its column stays,
    // detached, otherwise the column goes with the object.
    void RemoveExpressionObject(bool keepTarget, bool targetKept);
    void InvalidateTexts();
    void OnSymbolChanged(CalcSymbol* symbol, bool keepReferences, bool fromTransaction, bool recheck);
    void RaiseTargetRestored(bool fromTransaction);
    void RaiseMorphed(const QUuid& oldTarget, int transactionKind);
    bool ApplySettings(const ExpressionSettings& settings, bool fromTransaction, bool& valueChanged);
    void ApplyAnalysisChange(const ExpressionAnalysis& previous);
    // Computes the target again (asMeasurement) or the constant; false.
    bool RecomputeValue(bool asMeasurement);
    int RecheckWithOption(bool writeStatus);
    bool ReanalyseAndAttach(ZCalcChecker* record, bool restart);
    bool Analyse(ZCalcChecker& record, CalcSymbolVector* symbolsOut, CalcSymbolVector* referencesOut, bool prepare);
    bool SetCheckCode(int code);
    bool SetUnknownCharacter(int code, char16_t character);
    CalcSymbol* GetTargetSymbolOrBad(bool includeBad) const;
    ExpressionSettings* GetSettingsRecord() const;
    ExpressionAnalysis* GetAnalysisRecord() const;
    void ListReferencedSymbols(CalcSymbolVector& out) const;
    bool CollectReferencedSymbols(CalcSymbolVector& out) const;
    // Uncached infix text with the option bits of GetText.
    int PrintText(QString& out, int options);
    bool IsBadAssignmentOf(const CalcSymbol* symbol) const;
    bool HasAnonymousSymbolDependencies() const;
    bool HasTree() const;
    // Hands the tree to the tree view; false without an expression object or tree.
    bool FillTreeView(AstTreeSink& sink) const;
    // False without an expression object; else the expression's answer.
    bool DescribeTargetBundle(QString& text) const;

    // ---- XML (the row's "Expression" element) ----
    // Writes the settings, the target, a bad assignment's check code and the
    // tree on the element the container made. Only a row holding an
    // expression object is saved.
    void SaveToXml(QDomElement& element) const;
    // Reads the element into a new expression object (check code 3, not
    // analysed) that this row then holds and returns; the check code and
    // unknown character of a bad assignment wait in the context for the
    // container's post-load pass. Null, changing nothing, when the row
    // already holds one.
    ZCalcExpression* LoadFromXml(const QDomElement& element, ZCalcXmlContext& context);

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

private:
    // A fresh print of the tree with the options; counted.
    QString Print(bool markup, bool omitTarget, bool labelReferences, bool euidReferences, bool plainNames,
                  bool directionMarks);
    void RaiseChanged(int change, bool recalculate, bool fromTransaction);
    void MarkOwnRowChanged();
    const ExpressionAnalysis* Analysis() const;
    bool AnalysisFlag(quint32 mask) const;

    ZCalcScopeContainer* m_container;
    ZCalcExpression* m_expression;
    // By the EUID-reference bit (1) and the plain-names bit (2).
    std::array<QString, 4> m_plainTexts;
    std::array<QString, 4> m_markupTexts;
    QString m_mathML;
    int m_useCount = 0;
    int m_index = -1000000;
    int m_printCount = 0;
    FormulaPrintEnvironment m_printEnvironment;
};
