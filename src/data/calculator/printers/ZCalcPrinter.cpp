/*
 * Sets a printer up and supplies what its MathML and infix forms share: literal texts, unit and
 * data set names, symbol texts and the choice to hide a product sign. BeginPrint has to run before
 * text is appended, because it empties the output and sets the escape flag that AppendUserText
 * reads. The look-ups are optional, and each helper that needs them has its own result for a
 * printer without them.
 */
#include "data/calculator/printers/ZCalcPrinter.h"

#include <cstring>

#include "core/text/ZLocaleSettings.h"
#include "data/calculator/printers/IFormulaPrintLookups.h"
#include "data/calculator/printers/MarkupText.h"
#include "data/calculator/printers/PrinterTexts.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaDebugOutput.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "hardware/manager/IHWResourceInfo.h"

namespace {

// Room for a typical formula, so that a print grows its output rarely.
constexpr int kReservedOutputBytes = 512;
// ShowsProductOperator lets a right operand join a quotient without a sign only when its
// precedence is above this level.
constexpr int kMultiplyPrecedence = 2;

// These kinds keep a node in left, so the caller may look through them at their first operand.
// Other kinds can hold a symbol, a number or text there, and reading that as a node would be
// wrong.
bool IsProductKindWithOperand(int kind)
{
    return kind == Multiply || kind == Divide || kind == ImplicitMultiply || kind == Power ||
           kind == PowerSuperscript;
}

}  // namespace

// With a decimal comma the list separator becomes ';', since "1,5" is then one number and f(1,5;2)
// has two arguments. The locale's direction is read once here; a later change reaches the printer
// only through SetRightToLeft.
ZCalcPrinter::ZCalcPrinter(const FormulaPrintEnvironment& environment, const ExpressionSettings& settings,
                           const ASTNode* root, const ExpressionAnalysis* analysis, bool markup, bool omitTarget,
                           bool labelMeasurementReferences, bool euidReferences, bool plainReferenceNames)
    : m_markup(markup),
      m_omitTarget(omitTarget),
      m_labelMeasurementReferences(labelMeasurementReferences),
      m_euidReferences(euidReferences),
      m_plainReferenceNames(plainReferenceNames),
      m_decimalComma(settings.UsesDC),
      m_listSeparator(settings.UsesDC ? ';' : ','),
      m_rightToLeft(ZLocaleSettings::Instance().IsRightToLeft()),
      m_root(root),
      m_analysis(analysis),
      m_functions(environment.functions),
      m_lookups(environment.lookups)
{
}

int ZCalcPrinter::PrintMathMLWithFlags(QString& out, const QUuid& sourceEuid, quint32 options)
{
    // The bits are independent: 0x3000 asks for a table row with the value appended, not for plain
    // output.
    return PrintMathML(out, sourceEuid, (options & kTableRowOption) != 0, (options & kAppendValueOption) != 0,
                       (options & kPlainOption) != 0);
}

void ZCalcPrinter::BeginPrint(bool escapes)
{
    m_escapes = escapes;
    m_inColour = false;
    m_output.clear();
    m_output.reserve(kReservedOutputBytes);
}

void ZCalcPrinter::AppendUserText(const char* text)
{
    if (text)
        AppendText(m_output, text, static_cast<int>(std::strlen(text)), m_escapes);
}

void ZCalcPrinter::AppendUserText(const QString& text)
{
    AppendText(m_output, text.toUtf8(), m_escapes);
}

void ZCalcPrinter::AppendNumberText(const ASTNode* node)
{
    if (!node || !IsLiteralKind(node->kind))
        return;
    // Typed text comes first, so a literal entered as 1.50 stays 1.50 and is not reformatted as
    // 1.5.
    if (node->right.text) {
        AppendUserText(node->right.text);
        return;
    }
    if (node->kind == Infinity) {
        if (node->left.byte < 0)
            m_output += '-';
        else if (node->left.byte > 0)
            m_output += '+';
        m_output += PrinterTexts::kInfinity;
        return;
    }
    // Four significant digits remain: 1234567 comes out as 1.235e+06.
    m_output += FormatGeneral(node->left.number, 0, 4);
    if (node->kind == NumberDegrees)
        m_output += PrinterTexts::kDegree;
}

bool ZCalcPrinter::UnitTextOfReference(const CalcSymbol* symbol, const ASTNode* referenceUnit, QString& text) const
{
    if (!symbol || !referenceUnit || referenceUnit->kind != ReferenceUnit || referenceUnit->left.integer == -1)
        return false;
    const int unit = referenceUnit->left.integer;
    QList<UnitWithName> units;
    // An unknown column cannot restrict its units, so the global unit name serves and the call
    // still succeeds.
    if (!m_lookups || !m_lookups->GetCompatibleUnits(symbol->euid, units)) {
        text = IHWResourceInfo::UnitDisplayName(unit);
        return true;
    }
    for (const UnitWithName& entry : units) {
        if (entry.unit == unit) {
            text = entry.name;
            return true;
        }
    }
    // The column is known but does not offer this unit; text stays as the caller passed it.
    return false;
}

bool ZCalcPrinter::ShowsProductOperator(const ASTNode* node)
{
    const ASTNode* left = node ? node->left.node : nullptr;
    const ASTNode* right = node ? node->right.node : nullptr;
    if (!left || !right)
        return true;
    // A number right after a quotient would read as part of it, so only
    // calls, powers and names join a quotient without the sign.
    if (left->kind == Divide && PrecedenceOf(right->kind) > kMultiplyPrecedence && !IsLiteralKind(right->kind))
        return false;
    // From here the sign can vanish only after a literal: x times y keeps it, 2 times x does not.
    if (!IsLiteralKind(left->kind))
        return true;
    if (right->kind == Reference)
        return false;
    // Looks one level down, so 2 times x squared is written without a sign because the base is a
    // reference. With 2 times 3 squared the sign stays, as the digits would run together.
    return !(IsProductKindWithOperand(right->kind) && right->left.node && right->left.node->kind == Reference);
}

QByteArray ZCalcPrinter::SymbolText(const CalcSymbol* symbol) const
{
    QByteArray text;
    AppendSymbolText(text, symbol);
    return text;
}

void ZCalcPrinter::AppendSymbolText(QByteArray& out, const CalcSymbol* symbol) const
{
    if (!symbol)
        return;
    // Both conditions are needed: a symbol that is no source alias prints its name even with EUID
    // references on.
    if (m_euidReferences && symbol->isSourceAlias) {
        out += '[';
        out += PrinterTexts::kEuidMark;
        out += symbol->euid.toByteArray();
        out += PrinterTexts::kEuidMark;
        out += ']';
        return;
    }
    if (symbol->name)
        out += symbol->name;
}

QString ZCalcPrinter::DisplayText(int key) const
{
    return m_lookups ? m_lookups->GetDisplayText(key) : QString();
}

QByteArray ToSuperscriptDigits(const QByteArray& decimalText, bool& allDigits)
{
    allDigits = true;
    QByteArray superscript;
    for (int i = 0; i < decimalText.size(); ++i) {
        const char character = decimalText[i];
        // A minus counts only in first place; in "1-2" it is dropped like any other foreign
        // character.
        if (i == 0 && character == '-') {
            AppendCodePoint(superscript, 0x207B);
        } else if (character >= '0' && character <= '9') {
            const int digit = character - '0';
            // One, two and three keep their Latin-1 superscripts.
            static const char32_t kLowDigits[4] = {0x2070, 0x00B9, 0x00B2, 0x00B3};
            // From four on the code points are consecutive: 5 gives 0x2070 + 5 = U+2075. "-12"
            // becomes U+207B, U+00B9, U+00B2.
            AppendCodePoint(superscript, digit < 4 ? kLowDigits[digit] : 0x2070 + digit);
        } else {
            allDigits = false;
        }
    }
    return superscript;
}

bool ZCalcPrinter::DataSetNameOfReference(const CalcSymbol* symbol, const ASTNode* referenceUnit, QString& name) const
{
    // The selector hangs to the right of the unit node, and the unit itself is not looked at, so a
    // reference whose unit is -1 can still name a data set.
    const ASTNode* selector = referenceUnit ? referenceUnit->right.node : nullptr;
    if (!symbol || !m_lookups || !selector || selector->kind != DataGroupSelector)
        return false;
    return m_lookups->GetDataSetDisplayName(symbol->euid, selector->left.integer, selector->right.integer, name);
}
