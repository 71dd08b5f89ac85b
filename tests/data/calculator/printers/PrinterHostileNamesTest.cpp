/*
 * Prints formula trees whose names, unit text, data set name and string literal are full of markup
 * characters, and checks that the result is still well-formed XML with those texts intact. The
 * fixture registers the texts with the scopes and lookups, builds the trees by hand and owns them
 * until it is destroyed. Both tests print a tree, pass the output through ReadAsXml, and then look
 * at the reader's error and at the character data it collected. One check at the end covers plain
 * infix output, where names stay unescaped.
 */
#include <gtest/gtest.h>

#include <QtCore/QXmlStreamReader>

#include "data/calculator/printers/PrinterFixture.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaText.h"

namespace CalculatorTest {
namespace {

const char kImage[] = "<img src=x onerror=alert(1)>";
const char kAmpersand[] = "a&b";
const char kQuoted[] = "\"q\"";
const char kScript[] = "<script>alert('x')</script> & \"more\"";

// The character data of a markup text read as XML inside one root element;
// error receives the reader's complaint. The named entities the printers
// write are declared as HTML and MathML define them.
QString ReadAsXml(const QString& markup, QString& error)
{
    // An entity that no declaration covers is an error to QXmlStreamReader, so a new named entity
    // in the printers' output has to be added here too.
    static const QString kDeclarations = QStringLiteral(
        "<!DOCTYPE root [<!ENTITY nbsp \"&#160;\"><!ENTITY int \"&#8747;\"><!ENTITY le \"&#8804;\">"
        "<!ENTITY GreaterEqual \"&#8805;\"><!ENTITY equiv \"&#8801;\"><!ENTITY NotEqual \"&#8800;\">]>");
    // XML allows a single root element and no text outside it, while the markup may be a run of
    // several elements or bare text, hence the wrapper.
    QXmlStreamReader reader(kDeclarations + QStringLiteral("<root>") + markup + QStringLiteral("</root>"));
    QString text;
    // After an error atEnd() turns true, so broken markup ends the loop and the text collected up
    // to that point is still returned.
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::Characters)
            text += reader.text();
    error = reader.hasError() ? reader.errorString() : QString();
    return text;
}

class PrinterHostileNames : public PrinterFixture {
protected:
    PrinterHostileNames()
    {
        const QByteArray name = QByteArray("[") + kImage + "]";
        image = scopes.AddDataSource(name.constData(), imageId, kCelsius);
        lookups.units.insert(imageId, {UnitWithName{kCelsius, QStringLiteral("<b>C</b>")}});
        // The key has to match the selector that HostileFormula builds for image, group type
        // kRunGroupType and number 2; with another number this name would not be the one asked
        // for.
        lookups.dataSetNames.insert(std::make_tuple(imageId, kRunGroupType, 2), QString::fromUtf8(kScript));
        lookups.displayTexts.insert(IFormulaPrintLookups::MeasurementLabelText, QStringLiteral("</span>&"));
        lookups.displayTexts.insert(IFormulaPrintLookups::NotANumberText, QStringLiteral("<nan>"));
        ampersand = NewSymbol(kAmpersand);
        ampersand->nameClass = 2;
        quoted = NewSymbol(kQuoted);
        quoted->nameClass = 1;
        function = NewSymbol("f<g>");
    }
    // The nodes point at these symbols without owning them, so the trees go first. The image
    // symbol came from scopes and is not freed here.
    ~PrinterHostileNames() override
    {
        for (ASTNode* tree : trees)
            FreeTree(tree);
        FreeSymbol(ampersand);
        FreeSymbol(quoted);
        FreeSymbol(function);
    }

    // Hands the tree over to the fixture, which frees it in its destructor; a caller must neither
    // free the result nor pass a subtree of a tree already kept.
    ASTNode* Keep(ASTNode* tree)
    {
        trees.push_back(tree);
        return tree;
    }
    // The defaults -1 and 0 mean no unit and no data set. The selector hangs below the
    // ReferenceUnit node, so a data set without a unit still gets that node, with -1 as its unit.
    // ReferenceTo(quoted) is one node, ReferenceTo(image, kCelsius, 2) a chain of three.
    ASTNode* ReferenceTo(CalcSymbol* symbol, int unit = -1, int dataGroupNumber = 0)
    {
        ASTNode* reference = NewNode(Reference);
        reference->left.symbol = symbol;
        if (unit != -1 || dataGroupNumber != 0) {
            reference->right.node = NewNode(ReferenceUnit);
            reference->right.node->left.integer = unit;
            if (dataGroupNumber != 0) {
                ASTNode* selector = NewNode(DataGroupSelector);
                selector->left.integer = kRunGroupType;
                selector->right.integer = dataGroupNumber;
                reference->right.node->right.node = selector;
            }
        }
        return reference;
    }
    ASTNode* Binary(int kind, ASTNode* left, ASTNode* right)
    {
        ASTNode* node = NewNode(kind);
        node->left.node = left;
        node->right.node = right;
        return node;
    }
    // "a&b" = [image (unit), data set] + "q" * f<g>("q"), with an error inside.
    ASTNode* HostileFormula()
    {
        ASTNode* call = NewNode(UserFunctionCall);
        call->left.symbol = function;
        call->right.node = ReferenceTo(quoted);
        call->status = Error;
        ASTNode* sum = Binary(Add, ReferenceTo(image, kCelsius, 2), Binary(Multiply, ReferenceTo(quoted), call));
        ASTNode* root = NewNode(Assignment);
        root->left.symbol = ampersand;
        root->right.node = sum;
        return Keep(root);
    }
    ASTNode* ScriptText()
    {
        ASTNode* text = NewNode(ExpressionString);
        text->left.text = DuplicateText(kScript);
        text->right.integer = 9;
        text->spacing[3] = 3;
        return Keep(text);
    }

    QUuid imageId = QUuid::createUuid();
    CalcSymbol* image = nullptr;
    CalcSymbol* ampersand = nullptr;
    CalcSymbol* quoted = nullptr;
    CalcSymbol* function = nullptr;
    std::vector<ASTNode*> trees;
};

TEST_F(PrinterHostileNames, MathMLStaysWellFormedAndKeepsTheNames)
{
    // Describes a constant result that is not a number, which gives kAppendValueOption a value to
    // print; the fixture's text for it is "<nan>".
    ExpressionAnalysis nan;
    nan.code = 0;
    nan.kind = 1;
    nan.constantValue = qQNaN();
    const quint32 flagSets[] = {0, ZCalcPrinter::kPlainOption, ZCalcPrinter::kTableRowOption,
                                ZCalcPrinter::kTableRowOption | ZCalcPrinter::kPlainOption,
                                ZCalcPrinter::kAppendValueOption};
    for (ASTNode* root : {HostileFormula(), ScriptText()}) {
        for (const quint32 flags : flagSets) {
            const QString markup = MathML(root, &nan, flags);
            QString error;
            const QString text = ReadAsXml(markup, error);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString() << "\n" << markup.toStdString();
            // The string literal's tree holds none of the names, so the checks below apply to the
            // formula alone.
            if (root->kind == ExpressionString) {
                EXPECT_TRUE(text.contains(QString::fromUtf8(kScript))) << text.toStdString();
                continue;
            }
            // Well-formedness is not enough here: an unescaped "<b>C</b>" would parse without
            // error, but its tags would be missing from the character data and leave just "C".
            for (const char* name : {kImage, kAmpersand, kQuoted, "f<g>", "<b>C</b>", kScript})
                EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name << " in " << text.toStdString();
            // Of the five flag sets just the last one gets here, and the value has to be the very
            // end of the text.
            if (flags & ZCalcPrinter::kAppendValueOption) {
                EXPECT_TRUE(text.endsWith(QStringLiteral("=<nan>"))) << text.toStdString();
            }
        }
    }
}

TEST_F(PrinterHostileNames, InfixMarkupStaysWellFormedAndKeepsTheNames)
{
    PrintOptions markup;
    markup.markup = true;
    PrintOptions labelled = markup;
    labelled.plainReferenceNames = true;
    labelled.directionMarks = true;
    for (const PrintOptions& options : {markup, labelled}) {
        const QString formula = Infix(HostileFormula(), options);
        QString error;
        const QString text = ReadAsXml(formula, error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString() << "\n" << formula.toStdString();
        for (const char* name : {kImage, kAmpersand, kQuoted, "f<g>", kScript})
            EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name << " in " << text.toStdString();

        const QString script = Infix(ScriptText(), options);
        // Equality, not contains: even with direction marks switched on, the printed literal may
        // hold no character beyond its own text.
        EXPECT_EQ(ReadAsXml(script, error), QString::fromUtf8(kScript)) << script.toStdString();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    EXPECT_TRUE(Infix(HostileFormula()).contains(QString::fromUtf8(kImage))) << "plain text keeps names as they are";
}

}  // namespace
}  // namespace CalculatorTest
