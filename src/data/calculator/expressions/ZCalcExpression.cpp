#include "data/calculator/expressions/ZCalcExpression.h"

#include "data/calculator/tree/ASTNode.h"

namespace {

constexpr quint32 kNoTreeCode = 4;

}  // namespace

ZCalcExpression::ZCalcExpression()
{
    m_analysis.code = kNoTreeCode;
}

ZCalcExpression::ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, const ExpressionAnalysis& analysis)
    : m_root(root), m_analysis(analysis), m_settings(settings)
{
    if (!m_root)
        m_analysis.code = kNoTreeCode;
}

ZCalcExpression::ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, int code)
    : m_root(root), m_settings(settings)
{
    ResetAnalysis(m_analysis);
    m_analysis.code = m_root ? static_cast<quint32>(code) : kNoTreeCode;
}

ZCalcExpression::~ZCalcExpression()
{
    FreeTree(m_root);
}

ASTNode* ZCalcExpression::ReplaceRoot(ASTNode* root)
{
    ASTNode* old = m_root;
    m_root = root;
    return old;
}

void ZCalcExpression::SetAnalysis(const ExpressionAnalysis& analysis)
{
    m_analysis = analysis;
    if (!m_root)
        m_analysis.code = kNoTreeCode;
}
