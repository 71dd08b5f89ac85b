#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include "data/calculator/expressions/ExpressionSettings.h"

struct ASTNode;
struct CalcSymbol;
struct ExpressionAnalysis;
class FunctionTable;
class IFormulaPrintLookups;

// What every print reads besides its tree: the function table for operator
// and function texts and, optionally, the look-ups of columns and display
// texts (without them every column counts as unknown).
struct FormulaPrintEnvironment {
    const FunctionTable* functions = nullptr;
    const IFormulaPrintLookups* lookups = nullptr;
};

// The MathML elements the printer writes. A reference identifier and a style
// take the neutral colour when nothing around them is coloured; a table row
// is a left-aligned cell of a table row.
enum MathMLElementKind : int {
    MathElement = 1,
    RowElement = 2,
    OperatorElement = 3,
    NumberElement = 4,
    IdentifierElement = 5,
    ReferenceIdentifierElement = 6,
    StyleElement = 7,
    FractionElement = 8,
    SuperscriptElement = 9,
    SubscriptElement = 10,
    FencedElement = 11,
    TableRowElement = 12,
};

// Turns one syntax tree into presentation MathML (errors in red, pending
// parts in the neutral colour, subscripts from names) or into infix text with
// the user's spacing, optional HTML markup and direction marks. A printer is
// made for one tree, prints once and is dropped; it keeps no state between
// prints and shares no buffer with other printers. Every name and literal
// that goes into markup is escaped.
class ZCalcPrinter {
public:
    // Option bits of PrintMathMLWithFlags.
    static constexpr quint32 kTableRowOption = 1u << 12;
    static constexpr quint32 kAppendValueOption = 1u << 13;
    static constexpr quint32 kPlainOption = 1u << 14;

    // The tree and the analysis record are not owned and must outlive the
    // printer; the analysis may be null. The right-to-left flag is taken from
    // the locale settings.
    ZCalcPrinter(const FormulaPrintEnvironment& environment, const ExpressionSettings& settings, const ASTNode* root,
                 const ExpressionAnalysis* analysis, bool markup, bool omitTarget, bool labelMeasurementReferences,
                 bool euidReferences, bool plainReferenceNames);
    ZCalcPrinter(const ZCalcPrinter&) = delete;
    ZCalcPrinter& operator=(const ZCalcPrinter&) = delete;

    // Direction marks are on after construction.
    void SetDirectionMarks(bool directionMarks) { m_directionMarks = directionMarks; }
    // For a caller whose text direction is not the locale's.
    void SetRightToLeft(bool rightToLeft) { m_rightToLeft = rightToLeft; }
    char GetListSeparator() const { return m_listSeparator; }

    // The MathML of the whole tree, wrapped in a math element or, for a table
    // row, a left-aligned table row; the value of a number formula can follow
    // it, formatted like the column with the source EUID. Returns 0; without
    // a root out is left untouched.
    int PrintMathML(QString& out, const QUuid& sourceEuid, bool tableRow, bool appendValue, bool plain);
    // The same with table row, append value and plain taken from bits 12, 13
    // and 14 of the option word.
    int PrintMathMLWithFlags(QString& out, const QUuid& sourceEuid, quint32 options);
    // The infix text of the whole tree; empty without a root. Returns 0.
    int PrintInfix(QString& out);
    int PrintInfix(QByteArray& utf8Out);

    // ---- Helpers both forms share ----
    // Appends the literal text of a Number, NumberDegrees or Infinity node
    // to the output: as typed when the node keeps its text, else the value
    // in "%.4g" (whatever the process locale) with a degree sign, or a signed
    // infinity sign.
    void AppendNumberText(const ASTNode* node);
    // The unit text of a reference: the name of the unit among the column's
    // compatible units, or the global unit name when the column is unknown;
    // false without unit or when the column has no such unit.
    bool UnitTextOfReference(const CalcSymbol* symbol, const ASTNode* referenceUnit, QString& text) const;
    // Whether a product shows its operator: not between a number and a
    // reference (2x), nor after a quotient before a call or power (a/b sin x).
    static bool ShowsProductOperator(const ASTNode* node);
    // The infix text of a reference or of an assignment target, marked up
    // in markup mode.
    QByteArray ReferenceText(const ASTNode* node, const ASTNode* referenceUnit, bool quoting, bool target) const;
    // The EUID form of a source alias with EUID references on; else the name.
    QByteArray SymbolText(const CalcSymbol* symbol) const;

private:
    bool IsNeutralState() const { return !m_inColour && !m_plainMathML; }
    void BeginPrint(bool escapes);
    void Append(const char* text) { m_output += text; }
    // Names and literals: escaped whenever the output is markup.
    void AppendUserText(const char* text);
    void AppendUserText(const QString& text);
    QString DisplayText(int key) const;
    bool DataSetNameOfReference(const CalcSymbol* symbol, const ASTNode* referenceUnit, QString& name) const;

    // ---- MathML ----
    void OpenTag(int kind);
    void CloseTag(int kind);
    void AppendElement(int kind, const char* text);
    bool AppendsValue() const;
    void AppendValue(const QUuid& sourceEuid);
    void AppendMathML(const ASTNode* node);
    void AppendMathMLOperator(const ASTNode* node, const char* operatorText);
    void AppendMathMLFenced(const ASTNode* node, bool fenced);
    void AppendMathMLRow(const ASTNode* node, bool fenced);
    void AppendMathMLArgumentList(const ASTNode* node);
    void AppendMathMLCall(const ASTNode* node, int functionId, const char* name, bool styled);
    void AppendMathMLDefinition(const ASTNode* node);
    void AppendMathMLStatements(const ASTNode* node, bool braces);
    void AppendMathMLExpressionString(const ASTNode* node);
    void AppendIdentifier(int kind, const char* name, bool quoted, const CalcSymbol* symbol,
                          const ASTNode* referenceUnit);
    void AppendReferenceQualifiers(const CalcSymbol* symbol, const ASTNode* referenceUnit);

    // ---- Infix ----
    void AppendInfix(const ASTNode* node);
    void AppendBlanks(int count);
    void AppendRightToLeftMark();
    void AppendDirectionMark(QByteArray& out) const;
    bool StartsWithBlank(int at) const;
    // In parentheses when the operand's precedence is below precedence.
    void AppendOperand(const ASTNode* operand, int precedence);
    void AppendOperand(const ASTNode* operand, bool parentheses);
    void AppendOperatorText(int kind);
    void AppendInfixSign(const ASTNode* node);
    void AppendInfixSuperscript(const ASTNode* node);
    void AppendInfixBinary(const ASTNode* node);
    // Closes the open red span, when one is given, right after the name.
    void AppendInfixCall(const ASTNode* node, const char* name, bool* redSpanOpen);
    void AppendInfixArgumentList(const ASTNode* node);
    void AppendInfixAssignment(const ASTNode* node);
    void AppendInfixDefinition(const ASTNode* node);
    void AppendInfixStatements(const ASTNode* node, bool braces, int closingBlanks);
    void AppendInfixBranch(const ASTNode* node);
    void AppendInfixModelRange(const ASTNode* node);
    void AppendReferenceText(QByteArray& out, const ASTNode* node, const ASTNode* referenceUnit, bool quoting,
                             bool target) const;
    void AppendSymbolText(QByteArray& out, const CalcSymbol* symbol) const;
    // "[name (unit), data set]" for a bracketed name, else the name.
    void AppendSpelledOutReference(QByteArray& out, const CalcSymbol* symbol, const QString& unitText,
                                   const QString* dataSetText) const;
    // In markup a bracketed text gets its span (red when unresolved) inside
    // the brackets, with the measurement label.
    void AppendMarkedReference(QByteArray& out, const char* text, int length, const CalcSymbol* symbol,
                               bool unresolved, bool target) const;
    bool DataSetTextOfReference(const CalcSymbol* symbol, const ASTNode* referenceUnit, bool target,
                                QString& text) const;

    // Fields in the order the printers' callers know them.
    bool m_markup;
    bool m_plainMathML = false;
    bool m_omitTarget;
    bool m_labelMeasurementReferences;
    bool m_euidReferences;
    bool m_plainReferenceNames;
    bool m_decimalComma;
    char m_listSeparator;
    bool m_inColour = false;
    bool m_directionMarks = true;
    bool m_rightToLeft;
    // UTF-8 while printing; converted once at the end.
    QByteArray m_output;
    const ASTNode* m_root;
    const ExpressionAnalysis* m_analysis;

    const FunctionTable* m_functions;
    const IFormulaPrintLookups* m_lookups;
    // Whether names and literals are escaped: always in MathML, in infix
    // text only with markup.
    bool m_escapes = false;
};

// The superscript form of a decimal text: a leading '-' and the digits map to
// their superscript characters; any other character is left out and clears
// allDigits.
QByteArray ToSuperscriptDigits(const QByteArray& decimalText, bool& allDigits);
