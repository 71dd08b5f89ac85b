#include "data/calculator/expressions/ExpressionAnswers.h"

namespace {

constexpr quint32 kFirstCallCode = 7;
constexpr quint32 kLastCallCode = 15;

}  // namespace

QChar UnknownCharacterOf(const ExpressionAnalysis& analysis)
{
    return analysis.text.isEmpty() ? QChar() : analysis.text.at(0);
}

bool FailingFunctionIdOf(const ExpressionAnalysis& analysis, int& id)
{
    if (analysis.code < kFirstCallCode || analysis.code > kLastCallCode || analysis.text.isEmpty())
        return false;
    id = analysis.text.at(0).unicode();
    return true;
}
