/*
 * Turns a syntax tree into nested DOM elements, one for each node, with the kind, the blank counts
 * and a payload as attributes. WriteAstNode calls itself for the children that LeftChild and
 * RightChild give, while WritePayload stores what a node holds in its own left and right fields.
 * The payload depends on the kind, so a field is read only in the form that kind uses. An element
 * joins its parent once its own subtree is complete.
 */
#include "data/calculator/printers/SyntaxTreeXml.h"

#include <QtCore/QChar>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "core/support/XmlAttributes.h"
#include "data/calculator/printers/TreeXmlTexts.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"

using namespace TreeXmlTexts;

namespace {

QString Utf8Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString SpacingText(const ASTNode* node)
{
    // The fourth slot counts as spacing only for these two kinds. ArgumentList keeps its separator
    // character there and ExpressionString its error length, and both go out under attributes of
    // their own.
    const int counts = node->kind == FunctionDefinition || node->kind == BranchThenElse ? 4 : 3;
    QStringList parts;
    for (int i = 0; i < counts; ++i)
        parts << QString::number(node->spacing[i]);
    return parts.join(QLatin1Char(','));
}

void WriteSymbol(QDomElement& element, const CalcSymbol* symbol)
{
    if (!symbol)
        return;
    element.setAttribute(kName, Utf8Text(symbol->name));
    element.setAttribute(kEuid, symbol->euid.toString(QUuid::WithBraces));
}

void WriteFunction(QDomElement& element, int functionId, const char* name, const QString& language)
{
    element.setAttribute(kFunctionType, functionId);
    element.setAttribute(kName, Utf8Text(name));
    element.setAttribute(kLanguage, language);
}

void WritePayload(QDomElement& element, const ASTNode* node)
{
    switch (node->kind) {
    case Number:
    case NumberDegrees:
        WriteDoubleAttribute(element, kValue, node->left.number);
        element.setAttribute(kString, Utf8Text(node->right.text));
        break;
    case Infinity:
        // The byte is a sign: below 0 for minus, above 0 for plus, 0 for an infinity without a
        // sign.
        element.setAttribute(kValue, static_cast<int>(node->left.byte));
        element.setAttribute(kString, Utf8Text(node->right.text));
        break;
    case Reference:
        // The symbol wins over the typed name. A reference without a symbol gets a name but no
        // EUID attribute, which tells the two apart in the stored element.
        if (node->left.symbol)
            WriteSymbol(element, node->left.symbol);
        else if (node->right.text)
            element.setAttribute(kName, Utf8Text(node->right.text));
        break;
    case Assignment:
    case BadAssignment:
        WriteSymbol(element, node->left.symbol);
        break;
    case ReferenceUnit:
        element.setAttribute(kBaseUnit, node->left.integer);
        break;
    case FunctionCall:
        // The language goes out in hexadecimal here but in decimal for a TransformCall: 26 becomes
        // "1a" here and "26" there.
        if (const CalcSymbol* function = node->left.symbol)
            WriteFunction(element, function->ftype, function->name, QString::number(function->langId, 16));
        break;
    case TransformCall: {
        const TransformBinding* binding = node->left.binding;
        // A call without a binding still gets its three attributes: type -2, an empty name and
        // language 0.
        const int id = binding ? binding->FunctionId() : -2;
        WriteFunction(element, id, binding ? binding->FunctionName() : "",
                      QString::number(binding ? binding->LanguageId() : 0));
        break;
    }
    case UserFunctionCall:
    case FunctionDefinition:
        if (node->left.symbol)
            element.setAttribute(kName, Utf8Text(node->left.symbol->name));
        break;
    case ExpressionString:
        element.setAttribute(kString, Utf8Text(node->left.text));
        element.setAttribute(kErrorColumn, node->right.integer);
        element.setAttribute(kErrorLength, node->spacing[3]);
        break;
    case DataGroupSelector:
        element.setAttribute(kDataGroup, node->left.integer);
        element.setAttribute(kDataGroupNumber, static_cast<uint>(node->right.integer));
        break;
    default:
        break;
    }
}

}  // namespace

void WriteAstNode(QDomNode parent, const ASTNode* node)
{
    if (!node || parent.isNull())
        return;
    QDomDocument document = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    QDomElement element = document.createElement(kNodeElement);
    element.setAttribute(kType, node->kind);
    // Zero means that no separator is recorded, so the attribute is left out; 59 would be written
    // as ";".
    if (node->kind == ArgumentList && node->spacing[3] != 0)
        element.setAttribute(kSeparator, QString(QChar::fromLatin1(static_cast<char>(node->spacing[3]))));
    element.setAttribute(kSpacing, SpacingText(node));
    WritePayload(element, node);
    // Left goes before right, and a null child returns at once without a placeholder, so a node
    // with one child has one child element.
    WriteAstNode(element, LeftChild(node));
    WriteAstNode(element, RightChild(node));
    parent.appendChild(element);
}
