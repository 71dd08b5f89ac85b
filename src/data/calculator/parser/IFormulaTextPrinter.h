#pragma once

#include <QtCore/QByteArray>

struct ASTNode;

namespace ZCalcParserLib {

// Writes a tree back as formula text.
class IFormulaTextPrinter {
public:
    virtual ~IFormulaTextPrinter() = default;
    virtual QByteArray PrintInfix(const ASTNode* root) = 0;
};

}  // namespace ZCalcParserLib
