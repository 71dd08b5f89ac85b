#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <memory>

#include "data/calculator/expressions/IUserCurveFitExpression.h"
#include "data/calculator/expressions/IUserCurveFitExpressionAccess.h"
#include "data/calculator/tree/CalcSymbol.h"

class CalcScopeSet;
class ZCalcParser;
class ZCalcScopeContainer;
class ZCalcScopedExpression;

// The formula of a user-defined curve fit, such as A*x + B: one stored
// formula in a private scope-3 container, one of its names chosen as the
// independent variable and the others numbered as fit parameters.
//
// Set up on the data-engine thread; EvaluateExpression runs on a fit worker
// and writes only this object's own tree and symbols (the built-in
// constants are only read), so fits of different formulas run side by side.
class ZUserCurveFitExpression final : public ZCalculationSupport::IUserCurveFitExpression,
                                      public ZCalcParserLib::IUserCurveFitExpressionAccess {
public:
    // The parser and scope set store the formula; both must outlive the
    // expression (the calculation manager deletes its expressions first).
    ZUserCurveFitExpression(ZCalcParser& parser, CalcScopeSet& scopes);
    ZUserCurveFitExpression(const ZUserCurveFitExpression&) = delete;
    ZUserCurveFitExpression& operator=(const ZUserCurveFitExpression&) = delete;
    ~ZUserCurveFitExpression() override;

    // Writes each successful evaluation to the debug log; off at creation.
    void SetTraceEvaluation(bool on) { m_traceEvaluation = on; }

    // ---- Both faces ----
    int GetParameterCount(bool includeIndependent) const override;
    bool EvaluateExpression(double x, const QVector<double>& parameters, double& result) override;

    // ---- Setting up ----
    void SetFormula(const QString& text) override;
    QString GetText(bool markup) override;
    QString GetTextTemplate() override;
    int GetValidity(QChar& unknownCharacter) override;
    bool GetParameterNames(bool includeIndependent, QStringList& names) const override;
    int SetIndependentVariable(const QString& name) override;
    int RenameIndependentVariable(const QString& currentName, const QString& newName) override;

    // The row of the formula in the private container; -1 before SetFormula.
    int GetRow() const { return m_row; }

private:
    // Parses the text into the private container as its only formula.
    void StoreFormula(const QString& text);
    void CollectParameters();
    // Checks the formula again now that its names have their roles, so that
    // it gets its evaluator.
    void PrepareForEvaluation();
    void MakeParameter(CalcSymbol* symbol, int position);
    int PositionOf(const CalcSymbol* symbol) const;
    // The row's scoped expression; null before SetFormula stored one.
    ZCalcScopedExpression* Formula() const;

    ZCalcParser& m_parser;
    CalcScopeSet& m_scopes;
    bool m_traceEvaluation = false;
    int m_row = -1;
    CalcSymbol* m_independent = nullptr;
    std::unique_ptr<ZCalcScopeContainer> m_container;
    CalcSymbolVector m_parameters;
};
