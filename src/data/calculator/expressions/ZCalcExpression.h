#pragma once

#include <QtCore/QtGlobal>

#include "data/calculator/expressions/ExpressionSettings.h"
#include "data/calculator/tree/ExpressionAnalysis.h"

struct ASTNode;

// One parsed formula: its syntax tree, the result of its check and the
// settings it was written with. The expression owns its tree.
class ZCalcExpression {
public:
    // No settings, no tree, check code 4.
    ZCalcExpression();
    // Takes the tree and a copy of the analysis; check code 4 when the tree is null.
    ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, const ExpressionAnalysis& analysis);
    // A reset analysis with the given check code; check code 4 when the tree is null.
    ZCalcExpression(const ExpressionSettings& settings, ASTNode* root, int code);
    ZCalcExpression(const ZCalcExpression&) = delete;
    ZCalcExpression& operator=(const ZCalcExpression&) = delete;
    ~ZCalcExpression();

    ASTNode* GetRoot() const { return m_root; }
    // Puts a new root in place and hands the old one back to the caller,
    // which owns it from then on (it may be a part of the new tree).
    ASTNode* ReplaceRoot(ASTNode* root);
    const ExpressionAnalysis& GetAnalysis() const { return m_analysis; }
    void SetAnalysis(const ExpressionAnalysis& analysis);
    void AddFlags(quint32 flags) { m_analysis.flags |= flags; }
    const ExpressionSettings& GetSettings() const { return m_settings; }

private:
    ASTNode* m_root = nullptr;
    ExpressionAnalysis m_analysis;
    ExpressionSettings m_settings;
};
