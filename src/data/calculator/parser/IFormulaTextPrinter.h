#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct ASTNode;
struct ExpressionAnalysis;

namespace ZCalcParserLib {

// Writes a tree back as formula text.
class IFormulaTextPrinter {
public:
    virtual ~IFormulaTextPrinter() = default;
    virtual QByteArray PrintInfix(const ASTNode* root) = 0;
    // The presentation MathML of the tree; the analysis, when given, colours
    // what the check found wrong or pending.
    virtual QString PrintMathML(const ASTNode* root, const ExpressionAnalysis* analysis) = 0;
};

}  // namespace ZCalcParserLib
