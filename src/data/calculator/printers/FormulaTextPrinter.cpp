#include "data/calculator/printers/FormulaTextPrinter.h"

#include "data/calculator/expressions/ExpressionSettings.h"
#include "data/calculator/parser/ICalculationParserConfiguration.h"

QByteArray FormulaTextPrinter::PrintInfix(const ASTNode* root)
{
    ExpressionSettings settings;
    if (m_configuration)
        m_configuration->GetFlags(settings);
    ZCalcPrinter printer(m_environment, settings, root, nullptr, false, false, false, false, false);
    printer.SetDirectionMarks(false);
    QByteArray text;
    printer.PrintInfix(text);
    return text;
}
