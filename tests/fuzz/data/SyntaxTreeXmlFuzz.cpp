// Stored formula trees from workbooks: whatever the bytes, reading gives a
// tree or nothing, under each decimal conversion and both rules versions,
// and the tree saves, prints, copies and frees.
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cstdint>

#include "data/calculator/expressions/CalculatorFunctions.h"
#include "data/calculator/printers/SyntaxTreeXml.h"
#include "data/calculator/printers/ZCalcPrinter.h"
#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/tree/ASTNode.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace {

// Prints one tree with markup off and then on. The flag goes to both the printer's constructor and
// PrintMathML, so the two agree within a pass.
void Print(const ASTNode* root)
{
    const FormulaPrintEnvironment environment = DefaultPrintEnvironment();
    for (const bool markup : {false, true}) {
        ZCalcPrinter printer(environment, ExpressionSettings{}, root, nullptr, markup, false, true, false, false);
        QString text;
        printer.PrintInfix(text);
        printer.PrintMathML(text, QUuid(), false, false, markup);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Exactly 1048576 bytes still pass; one more is turned away before parsing, which also keeps
    // the cast to int in range.
    if (size > 1 << 20)
        return 0;
    FuzzSupport::EnsureEnvironment();
    QDomDocument document;
    const QDomElement element =
        FuzzSupport::ParseElement(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), document);
    if (element.isNull())
        return 0;
    // Two rules versions times two decimal settings give four loads of the same element, each with
    // its own context and output document.
    for (const double rulesVersion : {ZCalcXmlContext::kOlderRulesVersion, ZCalcXmlContext::kRulesVersion}) {
        for (const bool fileUsesComma : {false, true}) {
            ZCalcXmlContext context(nullptr, 1, rulesVersion);
            context.SetDecimalMode(fileUsesComma, false);
            // The result goes on without a null check, so saving, printing, copying and freeing
            // must all accept a null root.
            ASTNode* root = context.LoadTree(element);
            QDomDocument saved;
            QDomElement holder = saved.createElement(QStringLiteral("Expression"));
            saved.appendChild(holder);
            WriteAstNode(holder, root);
            Print(root);
            ASTNode* copy = DeepCopy(root);
            // The copy goes first: if it shared nodes with the original, freeing root next would
            // touch released memory.
            FreeTree(copy);
            FreeTree(root);
        }
    }
    return 0;
}
