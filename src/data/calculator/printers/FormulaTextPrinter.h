#pragma once

#include <QtCore/QByteArray>

#include "data/calculator/parser/IFormulaTextPrinter.h"
#include "data/calculator/printers/ZCalcPrinter.h"

namespace ZCalcParserLib {
class ICalculationParserConfiguration;
}

// The parser service's printer: plain infix text without markup or direction
// marks, and the formula's MathML, in the parser's number settings, one
// ZCalcPrinter per call.
class FormulaTextPrinter final : public ZCalcParserLib::IFormulaTextPrinter {
public:
    explicit FormulaTextPrinter(const FormulaPrintEnvironment& environment) : m_environment(environment) {}

    // The parser whose decimal-comma setting picks the list separator; none
    // prints with ','. It must outlive the printer.
    void SetConfiguration(const ZCalcParserLib::ICalculationParserConfiguration* configuration)
    {
        m_configuration = configuration;
    }

    QByteArray PrintInfix(const ASTNode* root) override;
    QString PrintMathML(const ASTNode* root, const ExpressionAnalysis* analysis) override;

private:
    ExpressionSettings CurrentSettings() const;

    FormulaPrintEnvironment m_environment;
    const ZCalcParserLib::ICalculationParserConfiguration* m_configuration = nullptr;
};
