/*
 * Copies a request's settings into the reused record, runs the free function Check over the tree,
 * and returns the analysis written from that record.
 */
#include "data/calculator/tree/ZCalcExpressionChecker.h"

ZCalcExpressionChecker::ZCalcExpressionChecker(const FunctionTable& functions,
                                               ZCalcParserLib::ICheckerQuestions* questions)
{
    m_record.functions = &functions;
    m_record.questions = questions;
}

ExpressionAnalysis ZCalcExpressionChecker::Check(ASTNode* root, const Request& request)
{
    // Must precede the request's fields, which a later reset could wipe; the function table and
    // questions are not set again here, so they have to survive this call.
    InitChecker(m_record);
    m_record.allowMeasurementRefs = request.option ? 1 : 0;
    m_record.expectedKind = request.expectedKind;
    m_record.targetIsPartner = request.targetIsPartner ? 1 : 0;
    ::Check(m_record, root, &m_references, &m_dataFunctionCalls, &m_transformInputs, &m_undefinedSymbols);
    ExpressionAnalysis analysis;
    WriteAnalysis(m_record, analysis);
    return analysis;
}
