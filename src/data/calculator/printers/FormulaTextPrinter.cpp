/*
 * Settings are fetched from the configuration for each print, so a change made between two calls
 * shows in the second. The tree then goes through a short-lived ZCalcPrinter that writes into a
 * local text.
 */
#include "data/calculator/printers/FormulaTextPrinter.h"

#include "data/calculator/expressions/ExpressionSettings.h"
#include "data/calculator/parser/ICalculationParserConfiguration.h"

ExpressionSettings FormulaTextPrinter::CurrentSettings() const
{
    ExpressionSettings settings;
    // Without a configuration the default-constructed settings stand.
    if (m_configuration)
        m_configuration->GetFlags(settings);
    return settings;
}

QByteArray FormulaTextPrinter::PrintInfix(const ASTNode* root)
{
    ZCalcPrinter printer(m_environment, CurrentSettings(), root, nullptr, false, false, false, false, false);
    printer.SetDirectionMarks(false);
    QByteArray text;
    printer.PrintInfix(text);
    return text;
}

QString FormulaTextPrinter::PrintMathML(const ASTNode* root, const ExpressionAnalysis* analysis)
{
    ZCalcPrinter printer(m_environment, CurrentSettings(), root, analysis, false, false, false, false, false);
    QString text;
    printer.PrintMathML(text, QUuid(), false, false, false);
    return text;
}
