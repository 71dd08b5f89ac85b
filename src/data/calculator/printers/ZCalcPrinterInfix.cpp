/*
 * Prints the tree as infix text by recursion: AppendInfix picks a routine by node kind, and that
 * routine writes its blanks, signs and names and hands its operands back to AppendInfix. Blanks
 * come from the spacing slots of the nodes, and what a slot stands for differs from kind to kind.
 * The blank before an operand usually belongs to the operand, not to the operator in front of it.
 * The reference routines write to a buffer they are given, so they serve both a running print and
 * ReferenceText. In markup mode the whole text sits in one colour span, with red spans nested
 * inside for wrong parts.
 */
#include <cstring>

#include "core/text/LabelTemplates.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/printers/IFormulaPrintLookups.h"
#include "data/calculator/printers/MarkupText.h"
#include "data/calculator/printers/PrinterNodes.h"
#include "data/calculator/printers/PrinterTexts.h"
#include "data/calculator/printers/ZCalcPrinter.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "data/calculator/tree/TransformBinding.h"

namespace {

constexpr int kSignOperandPrecedence = 4;
// A base below this level is put in parentheses, so that the superscript applies to all of it, as
// in (a+b)².
constexpr int kPowerBasePrecedence = 3;

bool IsBracketed(const char* text, int length)
{
    // The length test comes first, so a null text of length 0 is never read and callers can strip
    // both brackets without a negative length. "[]" passes, with nothing inside.
    return length >= 2 && text[0] == '[' && text[length - 1] == ']';
}

// Counts UTF-8 bytes, not characters, which is what the byte buffers need.
int Length(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

}  // namespace

int ZCalcPrinter::PrintInfix(QString& out)
{
    QByteArray text;
    PrintInfix(text);
    out = QString::fromUtf8(text);
    return 0;
}

int ZCalcPrinter::PrintInfix(QByteArray& utf8Out)
{
    BeginPrint(m_markup);
    // Without a root not even the span is written, so the result is empty in markup mode too. A
    // formula kept as a raw ExpressionString is red as a whole.
    if (m_root && m_markup) {
        Append(m_root->kind == ExpressionString ? PrinterTexts::kRedSpan : PrinterTexts::kBlackSpan);
        AppendInfix(m_root);
        Append(PrinterTexts::kSpanEnd);
    } else {
        AppendInfix(m_root);
    }
    utf8Out = m_output;
    return 0;
}

void ZCalcPrinter::AppendBlanks(int count)
{
    // HTML collapses runs of ordinary spaces, so markup has its own blank to keep the user's
    // count.
    for (int i = 0; i < count; ++i)
        m_output += m_markup ? PrinterTexts::kMarkupBlank : " ";
}

// Writes nothing for left-to-right text. AppendDirectionMark, in contrast, writes a mark for
// either direction and leaves the test of m_directionMarks to its caller.
void ZCalcPrinter::AppendRightToLeftMark()
{
    if (m_directionMarks && m_rightToLeft)
        AppendCodePoint(m_output, PrinterTexts::kRightToLeftMark);
}

void ZCalcPrinter::AppendDirectionMark(QByteArray& out) const
{
    AppendCodePoint(out, m_rightToLeft ? PrinterTexts::kRightToLeftMark : PrinterTexts::kLeftToRightMark);
}

void ZCalcPrinter::AppendInfix(const ASTNode* node)
{
    if (!node)
        return;
    // Not const, because AppendInfixCall may close the span early and clear the flag; the end of
    // this method closes it only if it is still open.
    bool redSpan = m_markup && (node->status == Error || node->kind == BadAssignment);
    if (redSpan)
        Append(PrinterTexts::kRedSpan);
    switch (node->kind) {
    case Number:
    case NumberDegrees:
    case Infinity:
        AppendBlanks(node->spacing[0]);
        AppendNumberText(node);
        break;
    case Reference:
        AppendBlanks(node->spacing[0]);
        // Without a symbol the right field holds the typed name, not a unit node, so it is passed
        // on as a node only when there is a symbol.
        AppendReferenceText(m_output, node, node->left.symbol ? node->right.node : nullptr, false, false);
        break;
    case AbsoluteValue:
        m_output += '|';
        AppendInfix(node->left.node);
        m_output += '|';
        break;
    case UnaryPlus:
    case UnaryMinus: AppendInfixSign(node); break;
    case PowerSuperscript: AppendInfixSuperscript(node); break;
    case FunctionCall:
    case UserFunctionCall:
        AppendInfixCall(node, node->left.symbol ? node->left.symbol->name : nullptr, &redSpan);
        break;
    case TransformCall:
        // No flag is passed here, so a red span around a wrong transform call runs to its closing
        // parenthesis, arguments included.
        AppendInfixCall(node, node->left.binding ? node->left.binding->FunctionName() : nullptr, nullptr);
        break;
    case FunctionDefinition: AppendInfixDefinition(node); break;
    case ArgumentList: AppendInfixArgumentList(node); break;
    case Assignment:
    case BadAssignment: AppendInfixAssignment(node); break;
    case Parentheses:
        AppendBlanks(node->spacing[0]);
        m_output += '(';
        AppendInfix(node->left.node);
        AppendBlanks(node->spacing[1]);
        m_output += ')';
        break;
    case ExpressionString:
        AppendBlanks(node->spacing[0]);
        AppendUserText(node->left.text);
        break;
    case ModelRange: AppendInfixModelRange(node); break;
    case ValueRange:
        AppendInfix(node->left.node);
        Append(PrinterTexts::kRangeText);
        AppendInfix(node->right.node);
        break;
    case BranchIfThen:
    case BranchIfThEl:
    case BranchThenElse: AppendInfixBranch(node); break;
    case Add:
    case Subtract:
    case Multiply:
    case Divide:
    case ImplicitMultiply:
    case Power:
    case Greater:
    case Less:
    case NotEqual:
    case Equal:
    case GreaterOrEqual:
    case LessOrEqual: AppendInfixBinary(node); break;
    default: break;  // units, pairs, selectors and empty parameters write nothing
    }
    if (redSpan)
        Append(PrinterTexts::kSpanEnd);
}

// The type of the second argument picks the overload: an int is a precedence to compare with, a
// bool is the decision itself. A null operand yields false here and is then skipped.
void ZCalcPrinter::AppendOperand(const ASTNode* operand, int precedence)
{
    AppendOperand(operand, operand && PrecedenceOf(operand->kind) < precedence);
}

void ZCalcPrinter::AppendOperand(const ASTNode* operand, bool parentheses)
{
    if (!operand)
        return;
    if (parentheses)
        m_output += '(';
    AppendInfix(operand);
    if (parentheses)
        m_output += ')';
}

void ZCalcPrinter::AppendInfixSign(const ASTNode* node)
{
    AppendBlanks(node->spacing[0]);
    m_output += node->kind == UnaryPlus ? '+' : '-';
    // The order of the tests matters. An operand that itself starts with a sign gets parentheses
    // first, giving -(-x) and not --x; only then may a kind that stands alone go bare, and the
    // rest is decided by precedence.
    const ASTNode* operand = node->left.node;
    if (operand && StartsWithSign(operand))
        AppendOperand(operand, true);
    else if (operand && SignOperandStandsAlone(operand->kind))
        AppendInfix(operand);
    else
        AppendOperand(operand, kSignOperandPrecedence);
}

void ZCalcPrinter::AppendInfixSuperscript(const ASTNode* node)
{
    AppendOperand(node->left.node, kPowerBasePrecedence);
    const ASTNode* exponent = node->right.node;
    if (!exponent)
        return;
    // The exponent does not pass through AppendInfix, so its leading blanks have to be written
    // here.
    AppendBlanks(exponent->spacing[0]);
    if (exponent->kind == Number && exponent->right.text) {
        bool allDigits = true;
        // Superscripts are built from the typed text: x with the exponent "12" prints as x¹². The
        // raw data wrapper borrows the node's text without copying it, which is enough for this
        // one call.
        m_output += ToSuperscriptDigits(QByteArray::fromRawData(exponent->right.text, Length(exponent->right.text)),
                                        allDigits);
    }
}

void ZCalcPrinter::AppendInfixBinary(const ASTNode* node)
{
    AppendOperand(node->left.node, OperandNeedsParentheses(node, node->left.node, false));
    // Stays -1 unless a blank may have to be added between the operands of an implicit product.
    int separatorAt = -1;
    if (node->kind != ImplicitMultiply) {
        AppendBlanks(node->spacing[0]);
        AppendRightToLeftMark();
        AppendOperatorText(node->kind);
    } else if (!ShowsProductOperator(node)) {
        // In a product such as 2x the operands may touch, so just the user's own blanks are
        // written.
        AppendBlanks(node->spacing[0]);
    } else {
        AppendRightToLeftMark();
        if (node->spacing[0] != 0)
            AppendBlanks(node->spacing[0]);
        else
            separatorAt = m_output.size();
    }
    AppendOperand(node->right.node, OperandNeedsParentheses(node, node->right.node, true));
    // Two names need one blank between them; a parsed tree keeps the user's
    // blank on the right operand, a tree made by code has none.
    if (separatorAt >= 0 && separatorAt < m_output.size() && !StartsWithBlank(separatorAt))
        m_output.insert(separatorAt, m_markup ? PrinterTexts::kMarkupBlank : " ");
}

bool ZCalcPrinter::StartsWithBlank(int at) const
{
    const char* text = m_output.constData() + at;
    // A wrong operand opens with a red span, and its blank then stands behind that tag. Without
    // this step a second blank would be inserted in front of the span.
    if (m_markup && std::strncmp(text, PrinterTexts::kRedSpan, std::strlen(PrinterTexts::kRedSpan)) == 0)
        text += std::strlen(PrinterTexts::kRedSpan);
    const char* blank = m_markup ? PrinterTexts::kMarkupBlank : " ";
    return std::strncmp(text, blank, std::strlen(blank)) == 0;
}

void ZCalcPrinter::AppendOperatorText(int kind)
{
    // These two signs are special characters in markup and are written as entities directly,
    // without the function table. Other operators take their name from the table and print nothing
    // when there is no table or the kind has no function id.
    if (m_markup && (kind == Greater || kind == Less)) {
        Append(kind == Greater ? "&gt;" : "&lt;");
        return;
    }
    const int functionId = OperatorFunctionId(kind);
    if (m_functions && functionId >= 0)
        AppendUserText(m_functions->GetNameOfId(functionId));
}

// The slots are the blanks before the name, before '(' and before ')': 0, 1, 1 gives "sin (x )".
// The name is a parameter because symbols and transform bindings keep it in different places.
void ZCalcPrinter::AppendInfixCall(const ASTNode* node, const char* name, bool* redSpanOpen)
{
    AppendBlanks(node->spacing[0]);
    AppendUserText(name);
    AppendBlanks(node->spacing[1]);
    // Only the name of a wrong call is red.
    if (redSpanOpen && *redSpanOpen) {
        // Clearing the flag keeps AppendInfix from closing the same span a second time.
        Append(PrinterTexts::kSpanEnd);
        *redSpanOpen = false;
    }
    AppendRightToLeftMark();
    m_output += '(';
    AppendInfix(node->right.node);
    AppendBlanks(node->spacing[2]);
    AppendRightToLeftMark();
    m_output += ')';
}

void ZCalcPrinter::AppendInfixArgumentList(const ASTNode* node)
{
    AppendInfix(node->left.node);
    AppendBlanks(node->spacing[0]);
    // An empty parameter writes no text that could be coloured, so the separator next to it turns
    // red instead: in f(1,,2) the gap shows through its commas.
    const bool red = m_markup && (IsEmptyParameter(node->left.node) || IsEmptyParameter(node->right.node));
    if (red)
        Append(PrinterTexts::kRedSpan);
    AppendRightToLeftMark();
    m_output += m_listSeparator;
    if (red)
        Append(PrinterTexts::kSpanEnd);
    AppendInfix(node->right.node);
}

void ZCalcPrinter::AppendInfixAssignment(const ASTNode* node)
{
    // Omitting the target drops its name and leading blanks, but the equals sign and the blanks
    // before it remain.
    if (!m_omitTarget) {
        AppendBlanks(node->spacing[0]);
        if (m_directionMarks)
            AppendDirectionMark(m_output);
        const CalcSymbol* target = node->left.symbol;
        // A true quoting argument suppresses the quoted form in AppendReferenceText, so a target
        // gets quotes only when its nameClass is 2.
        AppendReferenceText(m_output, node, nullptr, target && target->nameClass != 2, true);
    }
    AppendBlanks(node->spacing[1]);
    if (m_directionMarks)
        AppendDirectionMark(m_output);
    m_output += '=';
    AppendInfix(node->right.node);
}

// Writes a head such as {f(x,y)}= and then the body. The parameters come from the dependencies of
// the function symbol, not from tree nodes. Slots 0 to 2 are the blanks after '{', before '}' and
// before '='; slot 3 goes to the body as the blanks before its closing semicolon.
void ZCalcPrinter::AppendInfixDefinition(const ASTNode* node)
{
    const CalcSymbol* function = node->left.symbol;
    m_output += '{';
    AppendBlanks(node->spacing[0]);
    AppendUserText(function ? function->name : nullptr);
    AppendRightToLeftMark();
    m_output += '(';
    for (const SymbolDependency* link = FirstParameter(function); link; link = NextParameter(link)) {
        if (link != function->dependencies)
            m_output += m_listSeparator;
        AppendUserText(link->symbol->name);
    }
    AppendRightToLeftMark();
    m_output += ')';
    AppendBlanks(node->spacing[1]);
    m_output += '}';
    AppendBlanks(node->spacing[2]);
    m_output += '=';
    AppendInfixStatements(node->right.node, true, node->spacing[3]);
}

// Statement pairs nest to the right, and only the outermost call gets braces: a paired with (b
// paired with c) prints {a;b;c;}. A single statement has no braces, just its semicolon, and only
// there does closingBlanks count; a pair uses its own slots.
void ZCalcPrinter::AppendInfixStatements(const ASTNode* node, bool braces, int closingBlanks)
{
    if (!node)
        return;
    if (node->kind == StatementPair) {
        if (braces) {
            AppendBlanks(node->spacing[0]);
            m_output += '{';
        }
        AppendInfix(node->left.node);
        AppendBlanks(node->spacing[1]);
        m_output += ';';
        AppendInfixStatements(node->right.node, false, 0);
        if (braces) {
            AppendBlanks(node->spacing[2]);
            m_output += '}';
        }
        return;
    }
    AppendInfix(node);
    // A branch already ends in the semicolon of its last inner statement, so another one here
    // would double it.
    if (node->kind != BranchIfThen && node->kind != BranchIfThEl) {
        AppendBlanks(closingBlanks);
        m_output += ';';
    }
}

void ZCalcPrinter::AppendInfixBranch(const ASTNode* node)
{
    AppendBlanks(node->spacing[0]);
    // This kind is the right-hand part of a BranchIfThEl. Together they give "if c then a; else
    // b;", where the semicolons come from AppendInfixStatements and the space before "then" from
    // the if part.
    if (node->kind == BranchThenElse) {
        Append("then ");
        AppendInfixStatements(node->left.node, true, node->spacing[1]);
        m_output += ' ';
        AppendBlanks(node->spacing[2]);
        Append("else ");
        AppendInfixStatements(node->right.node, true, node->spacing[3]);
        return;
    }
    Append("if ");
    AppendInfix(node->left.node);
    if (node->kind == BranchIfThEl) {
        m_output += ' ';
        AppendInfix(node->right.node);
        return;
    }
    // Without an else part, the gap before "then" is the node's own spacing, and slot 2 holds the
    // blanks before the closing semicolon.
    AppendBlanks(node->spacing[1]);
    Append("then ");
    AppendInfixStatements(node->right.node, true, node->spacing[2]);
}

void ZCalcPrinter::AppendInfixModelRange(const ASTNode* node)
{
    AppendBlanks(node->spacing[0]);
    m_output += '{';
    AppendInfix(node->left.node);
    AppendBlanks(node->spacing[1]);
    m_output += ';';
    // A range without a right part is taken over the real numbers, so the text for them fills the
    // second place.
    if (node->right.node)
        AppendInfix(node->right.node);
    else
        Append(PrinterTexts::kRealNumbers);
    AppendBlanks(node->spacing[2]);
    m_output += '}';
}

// ---- References ----

QByteArray ZCalcPrinter::ReferenceText(const ASTNode* node, const ASTNode* referenceUnit, bool quoting,
                                       bool target) const
{
    // Uses a buffer of its own, so m_output is untouched. The reference routines escape by
    // m_markup rather than m_escapes, which makes the result independent of an earlier BeginPrint.
    QByteArray text;
    AppendReferenceText(text, node, referenceUnit, quoting, target);
    return text;
}

void ZCalcPrinter::AppendReferenceText(QByteArray& out, const ASTNode* node, const ASTNode* referenceUnit,
                                       bool quoting, bool target) const
{
    const CalcSymbol* symbol = node ? node->left.symbol : nullptr;
    if (!symbol) {
        // Only a Reference keeps a typed name in right; in an assignment that field is the
        // right-hand expression, so the kind is tested before the text is read.
        const char* name = node && node->kind == Reference ? node->right.text : nullptr;
        if (name && *name)
            AppendMarkedReference(out, name, Length(name), nullptr, true, target);
        return;
    }
    if (referenceUnit) {
        QString unitText;
        const bool hasUnit = UnitTextOfReference(symbol, referenceUnit, unitText) && !unitText.isEmpty();
        QString dataSetText;
        const bool hasDataSet = DataSetTextOfReference(symbol, referenceUnit, target, dataSetText);
        // With plain names a unit alone does not lead to the spelled-out form, but a data set
        // still does, and then without the unit. If neither applies, control falls through to the
        // plain name, which is not quoted on this path.
        if ((hasUnit && !m_plainReferenceNames) || hasDataSet) {
            AppendSpelledOutReference(out, symbol, hasUnit && !m_plainReferenceNames ? unitText : QString(),
                                      hasDataSet ? &dataSetText : nullptr);
            return;
        }
    } else if (symbol->nameClass != 0 && !quoting) {
        const QByteArray text = SymbolText(symbol);
        // Quotes have no direction of their own, so a mark goes before each of them to keep them
        // in place beside a name of the other direction.
        if (m_directionMarks)
            AppendDirectionMark(out);
        out += '"';
        AppendText(out, text, m_markup);
        if (m_directionMarks)
            AppendDirectionMark(out);
        out += '"';
        return;
    }
    // The EUID form carries its own brackets, so in markup it gets a span like any bracketed name.
    if (m_euidReferences && symbol->isSourceAlias) {
        const QByteArray text = SymbolText(symbol);
        AppendMarkedReference(out, text.constData(), text.size(), symbol, false, target);
    } else {
        AppendMarkedReference(out, symbol->name, Length(symbol->name), symbol, false, target);
    }
}

void ZCalcPrinter::AppendSpelledOutReference(QByteArray& out, const CalcSymbol* symbol, const QString& unitText,
                                             const QString* dataSetText) const
{
    const char* name = symbol->name ? symbol->name : "";
    const int length = Length(name);
    // Unit and data set are placed inside the brackets, so a name without brackets is written
    // alone and both are dropped.
    if (!IsBracketed(name, length)) {
        AppendText(out, name, length, m_markup);
        return;
    }
    // Works on the name without its brackets: "[Dose]" with the unit mg and the data set Run 1
    // becomes "Dose (mg)", then "Dose (mg), Run 1", and gets its brackets back below.
    QString label = QString::fromUtf8(name + 1, length - 2);
    if (!unitText.isEmpty())
        label = FormatLabelWithUnits(label, unitText, false, false);
    if (dataSetText)
        label += QStringLiteral(", ") + *dataSetText;
    out += '[';
    if (m_markup)
        out += PrinterTexts::kBlackSpan;
    AppendText(out, label.toUtf8(), m_markup);
    if (m_markup)
        out += PrinterTexts::kSpanEnd;
    // The label may end in text of the other direction; the mark keeps the closing bracket at its
    // end.
    if (m_directionMarks)
        AppendDirectionMark(out);
    out += ']';
}

void ZCalcPrinter::AppendMarkedReference(QByteArray& out, const char* text, int length, const CalcSymbol* symbol,
                                         bool unresolved, bool target) const
{
    // Colour needs both markup and brackets. In other cases the name is written as it stands, even
    // when it is unresolved.
    if (!m_markup || !IsBracketed(text, length)) {
        AppendText(out, text, length, m_markup);
        return;
    }
    out += '[';
    out += unresolved ? PrinterTexts::kRedSpan : PrinterTexts::kBlackSpan;
    AppendEscaped(out, text + 1, length - 2);
    // An unresolved reference comes without a symbol, so that is tested before the type. An
    // assignment target never gets the label.
    if (symbol && !target && IsMeasurementSymbolType(symbol->stype)) {
        out += ", ";
        AppendEscaped(out, DisplayText(IFormulaPrintLookups::MeasurementLabelText).toUtf8());
    }
    out += PrinterTexts::kSpanEnd;
    out += ']';
}

bool ZCalcPrinter::DataSetTextOfReference(const CalcSymbol* symbol, const ASTNode* referenceUnit, bool target,
                                          QString& text) const
{
    // A real data set name wins; the measurement label is only the fallback.
    if (DataSetNameOfReference(symbol, referenceUnit, text))
        return true;
    // Reads symbol without a test, so callers must pass one; AppendReferenceText has returned by
    // then if there is none. Success here leads to the spelled-out form, which bypasses
    // AppendMarkedReference, so the label does not appear twice.
    if ((m_markup || m_labelMeasurementReferences) && !target && IsMeasurementSymbolType(symbol->stype)) {
        text = DisplayText(IFormulaPrintLookups::MeasurementLabelText);
        return true;
    }
    return false;
}
