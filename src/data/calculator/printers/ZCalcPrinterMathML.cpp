/*
 * Turns a formula's syntax tree into MathML, collected as UTF-8 in the shared buffer m_output and
 * handed out as a QString. PrintMathML writes the outer wrappers, and AppendMathML walks the tree,
 * choosing a form by node kind; its helpers for operators, calls, definitions and statements come
 * back to it for their operands. m_inColour travels down that recursion to say that an enclosing
 * error style is open, while m_plainMathML switches off the styles around expression strings.
 * Elements and styles are opened and closed in separate calls, so an early return in a helper must
 * leave the nesting balanced.
 */
#include <QtCore/QLoggingCategory>

#include <cmath>
#include <cstring>
#include <string_view>

#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/printers/IFormulaPrintLookups.h"
#include "data/calculator/printers/MarkupText.h"
#include "data/calculator/printers/MathMLSubscripts.h"
#include "data/calculator/printers/PrinterNodes.h"
#include "data/calculator/printers/PrinterTexts.h"
#include "data/calculator/printers/ZCalcPrinter.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/ExpressionAnalysis.h"
#include "data/calculator/tree/FormulaDebugOutput.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "data/calculator/tree/TransformBinding.h"

namespace {

// These ids are compared with a function symbol's ftype or a transform binding's FunctionId(). Any
// other id is printed as a name with its arguments in parentheses.
constexpr int kSqrtId = 25;
constexpr int kIntegralId = 40;
constexpr int kDerivativeId = 41;
// From this check code on, calls get no special form.
constexpr quint32 kFirstFailedCheckCode = 2;

// Null stands for a kind without a simple tag. OpenTag and CloseTag then both write nothing, so
// they stay in step.
const char* ElementName(int kind)
{
    switch (kind) {
    case MathElement: return "math";
    case RowElement: return "mrow";
    case OperatorElement: return "mo";
    case NumberElement: return "mn";
    case IdentifierElement:
    case ReferenceIdentifierElement: return "mi";
    case StyleElement: return "mstyle";
    case FractionElement: return "mfrac";
    case SuperscriptElement: return "msup";
    case SubscriptElement: return "msub";
    case FencedElement: return "mfenced";
    default: return nullptr;
    }
}

// Tells which bases of a power need no added fence. A sum does need one, or the exponent would
// seem to belong to its last term. Parentheses count as standing alone because that node prints
// its own fence, which would otherwise be doubled.
bool BaseStandsAlone(int kind)
{
    return kind == Number || kind == NumberDegrees || kind == Reference || kind == Infinity || kind == Parentheses;
}

// The two operands a call shows in its special form: for a bound transform
// the binding's data and independent arguments, else two arguments by index.
void ShownOperands(const ASTNode* call, int first, int second, const ASTNode*& a, const ASTNode*& b)
{
    // A transform call keeps a binding, not a symbol, in its left slot. Without a binding both
    // operands come back null, and the caller must test for that.
    if (call->kind == TransformCall) {
        const TransformBinding* binding = call->left.binding;
        a = binding ? binding->dataArgument : nullptr;
        b = binding ? binding->independentArgument : nullptr;
        return;
    }
    a = ArgumentAt(call->right.node, first);
    b = ArgumentAt(call->right.node, second);
}

}  // namespace

int ZCalcPrinter::PrintMathML(QString& out, const QUuid& sourceEuid, bool tableRow, bool appendValue, bool plain)
{
    // Without a tree, out keeps its previous content and the result is 0 just as after a print, so
    // the return value does not tell the two cases apart.
    if (!m_root)
        return 0;
    // Marks would only disturb the typesetting.
    const bool rightToLeft = m_rightToLeft;
    m_rightToLeft = false;
    // Kept in a member because AppendMathMLExpressionString needs it deep inside the recursion.
    m_plainMathML = plain;
    BeginPrint(true);
    // A plain table row keeps both wrappers, so that the text stays balanced.
    if (tableRow)
        OpenTag(TableRowElement);
    // The opening here and the closing below must follow the same conditions. A plain print opens
    // with kPlainRoot and ends with the math end tag. A styled print has the math element around
    // its style, except in a table row, where the row takes the place of the math element.
    if (plain) {
        Append(PrinterTexts::kPlainRoot);
    } else {
        if (!tableRow)
            OpenTag(MathElement);
        Append(PrinterTexts::kNeutralStyle);
    }
    AppendMathML(m_root);
    // The value goes inside the neutral style, before its end. AppendsValue must be asked first,
    // because AppendValue reads m_analysis without testing it.
    if (appendValue && AppendsValue())
        AppendValue(sourceEuid);
    if (!plain)
        Append(PrinterTexts::kStyleEnd);
    if (plain || !tableRow)
        CloseTag(MathElement);
    if (tableRow)
        CloseTag(TableRowElement);
    out = QString::fromUtf8(m_output);
    m_rightToLeft = rightToLeft;
    return 0;
}

// In the neutral state, references and styles get a prepared opening text instead of the bare tag.
// In any other state they fall through to the tag from ElementName.
void ZCalcPrinter::OpenTag(int kind)
{
    if (kind == TableRowElement) {
        Append(PrinterTexts::kTableRowOpen);
    } else if (kind == ReferenceIdentifierElement && IsNeutralState()) {
        Append(PrinterTexts::kNeutralIdentifier);
    } else if (kind == StyleElement && IsNeutralState()) {
        Append(PrinterTexts::kNeutralStyle);
    } else if (const char* name = ElementName(kind)) {
        m_output += '<';
        m_output += name;
        m_output += '>';
    }
}

// Does not look at the neutral state: both openings of a kind are ended by the same tag, so a
// state that changes between opening and closing cannot upset the pairing.
void ZCalcPrinter::CloseTag(int kind)
{
    if (kind == TableRowElement) {
        Append(PrinterTexts::kTableRowClose);
    } else if (const char* name = ElementName(kind)) {
        m_output += "</";
        m_output += name;
        m_output += '>';
    }
}

// The text passes through AppendUserText, so this is not the way to write a text that already
// contains entities; AppendMathMLOperator uses Append for those.
void ZCalcPrinter::AppendElement(int kind, const char* text)
{
    OpenTag(kind);
    AppendUserText(text);
    CloseTag(kind);
}

// A value is added when the analysis ended with code 0, the result is a number and the shown
// expression is not itself a literal. For an assignment the right side decides: "x = 2 + 3" gets
// its value, while "x = 5" would merely repeat itself. An assignment without a right side gets
// none.
bool ZCalcPrinter::AppendsValue() const
{
    if (!m_analysis || m_analysis->code != 0 || !IsNumberExpressionKind(static_cast<int>(m_analysis->kind)))
        return false;
    const bool assignment = m_root->kind == Assignment || m_root->kind == BadAssignment;
    const ASTNode* shown = assignment ? m_root->right.node : m_root;
    return shown && !IsNumberLiteralKind(shown->kind);
}

void ZCalcPrinter::AppendValue(const QUuid& sourceEuid)
{
    Append(PrinterTexts::kValueGap);
    const double value = m_analysis->constantValue;
    // NaN and the infinities are handled before any formatting, so neither the lookups nor
    // QString::number sees them.
    if (std::isnan(value)) {
        AppendUserText(DisplayText(IFormulaPrintLookups::NotANumberText));
        return;
    }
    if (std::isinf(value)) {
        if (value < 0)
            m_output += '-';
        Append(PrinterTexts::kInfinity);
        return;
    }
    QString text;
    // Without lookups, or when they decline, six significant digits are used: 2.0 / 3 gives
    // 0.666667, and 1234567 gives 1.23457e+06.
    if (!m_lookups || !m_lookups->FormatValueLikeSource(sourceEuid, value, text))
        text = QString::number(value, 'g', 6);
    // Applies to the text from the lookups as well as to the fallback: 0.666667 becomes 0,666667.
    if (m_decimalComma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    AppendUserText(text);
}

// Prints one node with its subtree, inside a style of its own if its status asks for one. A null
// node writes nothing, so callers may pass a missing operand.
void ZCalcPrinter::AppendMathML(const ASTNode* node)
{
    if (!node)
        return;
    // Saved here and put back at the end, so that an error colours its own subtree and not the
    // siblings printed after it.
    const bool inColour = m_inColour;
    bool styled = false;
    if (node->status == Error) {
        Append(PrinterTexts::kErrorStyle);
        // Lets AppendMathMLArgumentList see that it is already inside an error style and need not
        // open another for a separator.
        m_inColour = true;
        styled = true;
    } else if (node->status == Pending && IsNeutralState()) {
        Append(PrinterTexts::kNeutralStyle);
        styled = true;
    }
    switch (node->kind) {
    case Number:
    case NumberDegrees:
    case Infinity:
        OpenTag(NumberElement);
        AppendNumberText(node);
        CloseTag(NumberElement);
        break;
    case Reference: {
        const CalcSymbol* symbol = node->left.symbol;
        if (!symbol) {
            // The right slot holds the name as text while the reference has no symbol, and the
            // unit node once it has one. An unresolved name is quoted unless it already begins
            // with a bracket or a quotation mark.
            const char* name = node->right.text ? node->right.text : "";
            AppendIdentifier(IdentifierElement, name, name[0] != '[' && name[0] != '"', nullptr, nullptr);
        } else if (styled) {
            // With its own style open, the reference is printed as a plain identifier: no neutral
            // opening, no bracket fence and no unit or data set behind the name.
            AppendIdentifier(IdentifierElement, symbol->name, symbol->nameClass != 0, nullptr, nullptr);
        } else {
            AppendIdentifier(ReferenceIdentifierElement, symbol->name, symbol->nameClass != 0, symbol,
                             node->right.node);
        }
        break;
    }
    case Multiply:
    case ImplicitMultiply:
        // A product whose operator is not shown sets its operands side by side. Otherwise it falls
        // through and is printed like the other binary operators.
        if (!ShowsProductOperator(node)) {
            AppendMathMLFenced(node->left.node, OperandNeedsParentheses(node, node->left.node, false));
            AppendMathMLFenced(node->right.node, OperandNeedsParentheses(node, node->right.node, true));
            break;
        }
        [[fallthrough]];
    case Add:
    case Subtract:
    case Greater:
    case Less:
    case NotEqual:
    case Equal:
    case GreaterOrEqual:
    case LessOrEqual:
        AppendMathMLOperator(node, m_functions ? m_functions->GetMathMLTextOfId(OperatorFunctionId(node->kind))
                                               : nullptr);
        break;
    case ArgumentList: AppendMathMLArgumentList(node); break;
    case Divide:
        // A fraction takes exactly two children, so each operand gets a row, which is written even
        // when the operand is missing. The bar does the grouping, hence no added fences: (a + b) /
        // c needs none around a + b once the outer parentheses are gone.
        OpenTag(FractionElement);
        AppendMathMLRow(node->left.node, false);
        AppendMathMLRow(node->right.node, false);
        CloseTag(FractionElement);
        break;
    case AbsoluteValue:
        AppendElement(OperatorElement, "|");
        AppendMathML(node->left.node);
        AppendElement(OperatorElement, "|");
        break;
    case UnaryPlus:
    case UnaryMinus: {
        AppendElement(OperatorElement, node->kind == UnaryPlus ? "+" : "-");
        const ASTNode* operand = node->left.node;
        // The sign is written even when the operand is missing; the null test keeps the kind from
        // being read in that case.
        AppendMathMLFenced(operand, operand && !SignOperandStandsAlone(operand->kind));
        break;
    }
    case Power:
    case PowerSuperscript: {
        const ASTNode* base = node->left.node;
        OpenTag(SuperscriptElement);
        // The base may need a fence, but the exponent gets none added, because its raised position
        // already groups it.
        AppendMathMLRow(base, base && !BaseStandsAlone(base->kind));
        AppendMathMLRow(node->right.node, false);
        CloseTag(SuperscriptElement);
        break;
    }
    case Parentheses: AppendMathMLFenced(node->left.node, true); break;
    case FunctionCall: {
        const CalcSymbol* function = node->left.symbol;
        // The ids -2 (no symbol or binding) and -1 (a user's function) match no special form, so
        // AppendMathMLCall prints the name and the arguments.
        AppendMathMLCall(node, function ? function->ftype : -2, function ? function->name : "", styled);
        break;
    }
    case UserFunctionCall:
        AppendMathMLCall(node, -1, node->left.symbol ? node->left.symbol->name : "", styled);
        break;
    case TransformCall: {
        const TransformBinding* binding = node->left.binding;
        AppendMathMLCall(node, binding ? binding->FunctionId() : -2, binding ? binding->FunctionName() : "", styled);
        break;
    }
    case FunctionDefinition: AppendMathMLDefinition(node); break;
    case Assignment:
    case BadAssignment: {
        const CalcSymbol* target = node->left.symbol;
        // The target is quoted for name class 2 alone, whereas references are quoted for every
        // class but 0.
        AppendIdentifier(IdentifierElement, target ? target->name : "", target && target->nameClass == 2, nullptr,
                         nullptr);
        AppendElement(OperatorElement, "=");
        AppendMathML(node->right.node);
        break;
    }
    case ExpressionString: AppendMathMLExpressionString(node); break;
    case ModelRange:
        Append(PrinterTexts::kBraceFence);
        AppendMathML(node->left.node);
        m_output += ';';
        // A missing right operand is shown as kRealNumbers.
        if (node->right.node)
            AppendMathML(node->right.node);
        else
            Append(PrinterTexts::kRealNumbers);
        Append(PrinterTexts::kFenceEnd);
        break;
    case ValueRange:
        AppendMathML(node->left.node);
        Append(PrinterTexts::kRangeText);
        AppendMathML(node->right.node);
        break;
    default: qCDebug(lcFormulaDebug, "bad %d", node->kind); break;
    }
    // Calls are left out because AppendMathMLCall ends the style itself, for some forms before the
    // arguments. Ending it here too would write one end tag too many.
    if (styled && !IsCallKind(node->kind))
        Append(PrinterTexts::kStyleEnd);
    m_inColour = inColour;
}

void ZCalcPrinter::AppendMathMLOperator(const ASTNode* node, const char* operatorText)
{
    // Without an operator text, for instance when there is no function table, the whole node is
    // left out, operands included.
    if (!operatorText)
        return;
    AppendMathMLFenced(node->left.node, OperandNeedsParentheses(node, node->left.node, false));
    OpenTag(OperatorElement);
    // The table's own texts: entities stay entities.
    Append(operatorText);
    CloseTag(OperatorElement);
    AppendMathMLFenced(node->right.node, OperandNeedsParentheses(node, node->right.node, true));
}

void ZCalcPrinter::AppendMathMLFenced(const ASTNode* node, bool fenced)
{
    if (!node)
        return;
    if (fenced)
        Append(PrinterTexts::kParenthesisFence);
    AppendMathML(node);
    if (fenced)
        Append(PrinterTexts::kFenceEnd);
}

// The row is written even around a null node, which keeps the number of children right in
// fractions and superscripts.
void ZCalcPrinter::AppendMathMLRow(const ASTNode* node, bool fenced)
{
    OpenTag(RowElement);
    AppendMathMLFenced(node, fenced);
    CloseTag(RowElement);
}

// Longer lists come from nesting, since either side may itself be a list. The separator turns red
// when an empty parameter stands directly on one side of it, unless an error style is already
// open.
void ZCalcPrinter::AppendMathMLArgumentList(const ASTNode* node)
{
    AppendMathML(node->left.node);
    const bool red = !m_inColour && (IsEmptyParameter(node->left.node) || IsEmptyParameter(node->right.node));
    if (red)
        Append(PrinterTexts::kErrorStyle);
    OpenTag(OperatorElement);
    m_output += m_listSeparator;
    CloseTag(OperatorElement);
    if (red)
        Append(PrinterTexts::kStyleEnd);
    AppendMathML(node->right.node);
}

// Takes over the style that AppendMathML opened: when styled is set, each path must end it exactly
// once. A root or derivative keeps its operands inside the style; an integral or an ordinary call
// ends it after the sign or name, so the arguments do not inherit it.
void ZCalcPrinter::AppendMathMLCall(const ASTNode* node, int functionId, const char* name, bool styled)
{
    // With code 2 a square root is printed by its name with the arguments in parentheses; with
    // code 1 it still gets the root sign.
    if (m_analysis && m_analysis->code >= kFirstFailedCheckCode)
        functionId = -2;
    const auto endStyle = [&] {
        if (styled)
            Append(PrinterTexts::kStyleEnd);
    };
    const ASTNode* first = nullptr;
    const ASTNode* second = nullptr;
    switch (functionId) {
    case kSqrtId:
        Append("<msqrt>");
        AppendMathML(node->right.node);
        Append("</msqrt>");
        endStyle();
        return;
    case kIntegralId:
        ShownOperands(node, 0, 1, first, second);
        // An integral needs both operands. If one is missing, nothing is printed, but the style
        // must still be ended.
        if (!first || !second) {
            endStyle();
            return;
        }
        Append("<mo>&int;</mo>");
        endStyle();
        AppendMathML(first);
        Append("<mi>d</mi>");
        AppendMathML(second);
        return;
    case kDerivativeId:
        // The derivative shows arguments 1 and 2, where the integral shows 0 and 1. With y and x
        // as operands the result is the fraction dy over dx.
        ShownOperands(node, 1, 2, first, second);
        if (first && second) {
            Append("<mfrac>");
            Append("<mrow><mi>d</mi>");
            AppendMathML(first);
            Append("</mrow><mrow><mi>d</mi>");
            AppendMathML(second);
            Append("</mrow></mfrac>");
        }
        endStyle();
        return;
    default:
        AppendElement(OperatorElement, name);
        endStyle();
        // When there is no argument node, AppendMathMLFenced returns at once and the name stands
        // alone, without parentheses.
        AppendMathMLFenced(node->right.node, true);
        return;
    }
}

// Prints the head, with the name and the parameters, inside one pair of braces, then "=" and the
// body. The parameter fence is written even when there are no parameters.
void ZCalcPrinter::AppendMathMLDefinition(const ASTNode* node)
{
    const CalcSymbol* function = node->left.symbol;
    m_output += '{';
    AppendElement(OperatorElement, function ? function->name : "");
    Append(PrinterTexts::kParenthesisFence);
    for (const SymbolDependency* link = FirstParameter(function); link; link = NextParameter(link)) {
        if (link != function->dependencies)
            m_output += m_listSeparator;
        // The null unit makes AppendReferenceQualifiers return at once, so a parameter shows its
        // name without unit or data set.
        AppendIdentifier(ReferenceIdentifierElement, link->symbol->name, link->symbol->nameClass != 0, link->symbol,
                         nullptr);
    }
    Append(PrinterTexts::kFenceEnd);
    m_output += '}';
    AppendElement(OperatorElement, "=");
    AppendMathMLStatements(node->right.node, true);
}

// A body is a chain of pairs linked through their right sides. The recursion passes false for
// braces, so one pair encloses the whole chain: a pair of a and (b, c) gives {a;b;c;}. A single
// statement gets no braces.
void ZCalcPrinter::AppendMathMLStatements(const ASTNode* node, bool braces)
{
    if (!node)
        return;
    if (node->kind == StatementPair) {
        if (braces)
            m_output += '{';
        AppendMathML(node->left.node);
        m_output += ';';
        AppendMathMLStatements(node->right.node, false);
        if (braces)
            m_output += '}';
        return;
    }
    AppendMathML(node);
    if (node->kind != BranchIfThen && node->kind != BranchIfThEl)
        m_output += ';';
}

// Splits the text at two byte offsets into a part before the error, the error and a part after it.
// The outer parts get the neutral style; the middle keeps the style that surrounds the node. With
// length 10 and offsets 4 and 7, the parts have 4, 3 and 3 bytes.
void ZCalcPrinter::AppendMathMLExpressionString(const ASTNode* node)
{
    const char* text = node->left.text;
    const int length = text ? static_cast<int>(std::strlen(text)) : 0;
    if (length == 0)
        return;
    int errorBegin = 0;
    int errorEnd = 0;
    SplitErrorText(text, length, node->right.integer, node->spacing[3], errorBegin, errorEnd);
    // The same flag guards each opening and each end of the style, so plain output gets the bare
    // text in one run.
    if (!m_plainMathML)
        Append(PrinterTexts::kNeutralStyle);
    AppendEscaped(m_output, text, errorBegin);
    if (!m_plainMathML)
        Append(PrinterTexts::kStyleEnd);
    AppendEscaped(m_output, text + errorBegin, errorEnd - errorBegin);
    // Returning here avoids an empty styled part when the error reaches the end of the text.
    if (errorEnd == length)
        return;
    if (!m_plainMathML)
        Append(PrinterTexts::kNeutralStyle);
    AppendEscaped(m_output, text + errorEnd, length - errorEnd);
    if (!m_plainMathML)
        Append(PrinterTexts::kStyleEnd);
}

void ZCalcPrinter::AppendIdentifier(int kind, const char* name, bool quoted, const CalcSymbol* symbol,
                                    const ASTNode* referenceUnit)
{
    if (!name)
        name = "";
    // A quoted name is printed as it stands: underscores make no subscripts, and neither brackets
    // nor qualifiers are handled.
    if (quoted) {
        OpenTag(kind);
        m_output += '"';
        AppendUserText(name);
        m_output += '"';
        CloseTag(kind);
        return;
    }
    std::string_view text(name);
    // Declared at this level because text may point into it until the end of the method.
    QByteArray collapsed;
    bool subscripts = false;
    if (!text.empty() && text.front() == '"') {
        // The first and last characters are dropped, and a lone quotation mark becomes an empty
        // name. Subscript marks inside such a name are not looked for.
        text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
    } else if (HasSubscriptMarks(text)) {
        collapsed = CollapseUnderscores(text);
        text = std::string_view(collapsed.constData(), static_cast<std::size_t>(collapsed.size()));
        // Asked again because the collapsed text may have no marks left; it is then printed as an
        // ordinary identifier.
        subscripts = HasSubscriptMarks(text);
    }
    const bool reference = kind == ReferenceIdentifierElement;
    // For a reference, the brackets around the name are replaced by a drawn fence, which also
    // takes in the qualifiers.
    const bool bracketed = reference && text.size() >= 2 && text.front() == '[' && text.back() == ']';
    if (bracketed) {
        text = text.substr(1, text.size() - 2);
        Append(PrinterTexts::kBracketFence);
    }
    // The subscript form is not wrapped in an identifier element. A reference gets a style around
    // it instead, so that the name and its qualifiers stay together.
    if (subscripts) {
        if (reference)
            OpenTag(StyleElement);
        AppendSubscriptForm(m_output, text);
        if (reference) {
            AppendReferenceQualifiers(symbol, referenceUnit);
            Append(PrinterTexts::kStyleEnd);
        }
    } else {
        OpenTag(kind);
        AppendEscaped(m_output, text.data(), static_cast<int>(text.size()));
        if (reference)
            AppendReferenceQualifiers(symbol, referenceUnit);
        CloseTag(kind);
    }
    if (bracketed)
        Append(PrinterTexts::kFenceEnd);
}

// Adds the unit in parentheses and then the data set name, each when there is one: x with unit cm
// in data set D becomes x(cm), D. Callers pass null to leave both out.
void ZCalcPrinter::AppendReferenceQualifiers(const CalcSymbol* symbol, const ASTNode* referenceUnit)
{
    if (!symbol || !referenceUnit)
        return;
    QString text;
    if (UnitTextOfReference(symbol, referenceUnit, text) && !text.isEmpty()) {
        m_output += '(';
        AppendUserText(text);
        m_output += ')';
    }
    if (DataSetNameOfReference(symbol, referenceUnit, text)) {
        m_output += ", ";
        AppendUserText(text);
    }
}
