#pragma once

#include "data/calculator/parser/IExpressionChecker.h"
#include "data/calculator/tree/ZCalcChecker.h"

// The semantic check as the parser service asks for it: one record reused
// for every statement, so that a check allocates nothing once its lists have
// grown. The service's option byte allows or refuses measurement references.
class ZCalcExpressionChecker : public ZCalcParserLib::IExpressionChecker {
public:
    // The table and the questions must outlive the checker; questions may be
    // null (every source is then unknown).
    ZCalcExpressionChecker(const FunctionTable& functions, ZCalcParserLib::ICheckerQuestions* questions);

    ExpressionAnalysis Check(ASTNode* root, const Request& request) override;
    void SetQuestions(ZCalcParserLib::ICheckerQuestions* questions) { m_record.questions = questions; }

    // The record and lists of the last check, for the test entry's printout.
    const ZCalcChecker& LastCheck() const { return m_record; }
    const ASTNodeList& References() const { return m_references; }
    const ASTNodeList& DataFunctionCalls() const { return m_dataFunctionCalls; }
    const CalcSymbolVector& UndefinedSymbols() const { return m_undefinedSymbols; }

private:
    ZCalcChecker m_record;
    ASTNodeList m_references;
    ASTNodeList m_dataFunctionCalls;
    ASTNodeList m_transformInputs;
    CalcSymbolVector m_undefinedSymbols;
};
