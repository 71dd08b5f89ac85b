/*
 * Turns formula text into a ZCalcExpression that holds a tree and its analysis, and offers
 * operations on the current expression. A parse rewrites the left side of an assignment, runs the
 * grammar and receives the finished tree in AcceptStatement, which settles the target symbol,
 * checks the tree and stores the expression. When the grammar fails, the text is tokenised and
 * diagnosed, perhaps parsed again with a quoted left side, and otherwise kept as an error
 * expression. The error record, token list, node pool and detached symbol are shared by these
 * steps and cleared by ResetParseState.
 */
#include "data/calculator/parser/ZCalcParser.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>
#include <new>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/expressions/ZCalcTransactionInfo.h"
#include "data/calculator/parser/CalculationParser.h"
#include "data/calculator/parser/FormulaLimits.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/IExpressionChecker.h"
#include "data/calculator/parser/IFormulaTextPrinter.h"
#include "data/calculator/parser/IParserScopes.h"
#include "data/calculator/parser/ParserCodes.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/FormulaDebugOutput.h"
#include "data/calculator/tree/NodeLists.h"
#include "data/calculator/tree/SyntaxTreeDumps.h"
#include "data/calculator/tree/TreeOperations.h"
#include "data/calculator/tree/ZCalcChecker.h"

namespace {

constexpr quint32 kNameOnlyCode = 2;
constexpr quint32 kEmptyTextCode = 4;
constexpr quint32 kMustCalculateFlag = 0x80;
constexpr quint32 kRetargetedFlag = 0x1000000;
constexpr int kRunParameterKind = 9;
constexpr int kTrialParameterKind = 10;

// These codes lead to a token walk after a failed parse. IsScannerCode leaves out 3, the grammar's
// own code, because a scanner code takes precedence over the walk's finding.
bool IsDiagnosedCode(quint32 code)
{
    return code == 3 || code == 30 || code == 31 || code == 32 || code == 35;
}

bool IsScannerCode(quint32 code)
{
    return code == 30 || code == 31 || code == 32 || code == 35;
}

bool IsAssignmentKind(int kind)
{
    return kind == Assignment || kind == BadAssignment;
}

// The error column counts from the start of the text given here, not of the whole statement. The
// length has to fit one byte of spacing, so 300 is stored as 255, and negative values become 0.
ASTNode* NewExpressionString(const QByteArray& text, int errorColumn, int errorLength)
{
    ASTNode* node = NewNode(ExpressionString);
    node->left.text = DuplicateText(text);
    node->right.integer = qMax(0, errorColumn);
    node->spacing[3] = static_cast<quint8>(qBound(0, errorLength, 255));
    node->status = Error;
    return node;
}

ASTNode* NewBadAssignment(CalcSymbol* target, ASTNode* expressionString)
{
    ASTNode* node = NewNode(BadAssignment);
    node->left.symbol = target;
    node->right.node = expressionString;
    return node;
}

}  // namespace

// The error record between the diagnosis and a second parse, kept in case
// the second parse fails too.
struct ZCalcParser::SavedError {
    quint32 code = 0;
    int position[4] = {0, 0, 0, 0};
    int charLength = 0;
    QString text;
};

ZCalcParser::ZCalcParser(const FunctionTable& functions, ZCalcParserLib::IExpressionChecker& checker,
                         ZCalcParserLib::IFormulaTextPrinter& printer)
    : m_functionTable(functions), m_checker(checker), m_printer(printer)
{
}

ZCalcParser::~ZCalcParser()
{
    ResetParseState(false);
    SetExpression(nullptr);
}

void ZCalcParser::GetFlags(ExpressionSettings& settings) const
{
    settings = NewSettings();
}

ExpressionSettings ZCalcParser::NewSettings() const
{
    return {m_flagA, m_decimalComma, m_flagB};
}

// Takes ownership of the new expression and deletes the old one if it was owned. Passing the
// current expression again deletes nothing.
void ZCalcParser::SetExpression(ZCalcExpression* expression)
{
    if (m_ownsExpression && m_expression != expression)
        delete m_expression;
    m_expression = expression;
    m_ownsExpression = true;
}

// Clears what belongs to one statement but leaves the expression in place. The unary flag starts
// as true so that a leading minus is read as a sign. keepTokens is for the second parse in
// DiagnoseFailure, whose error report still needs the tokens of the first text. The detached
// symbol is freed here, so CommitDetachedTarget has to come before a reset.
void ZCalcParser::ResetParseState(bool keepTokens)
{
    ResetAnalysis(m_analysis);
    m_errorRecorded = false;
    m_detachedAssignment = 0;
    m_errorCharLength = 0;
    m_unknownCharacter.clear();
    for (int& position : m_errorPosition)
        position = 0;
    m_unaryFlag = true;
    m_rangeState = 0;
    m_parenDepth = 0;
    m_line = 1;
    m_assignedSymbol = nullptr;
    FreeSymbol(m_detachedSymbol);
    m_detachedSymbol = nullptr;
    m_undefinedSymbols.clear();
    m_unknownFunctionNames.clear();
    ReleaseNodes(m_nodePool);
    if (!keepTokens)
        m_tokens.clear();
    m_spelledNames.clear();
}

void ZCalcParser::Reset()
{
    ResetParseState(false);
    SetExpression(nullptr);
}

int ZCalcParser::Parse(const QString& text, int mode)
{
    m_printMode = 2;
    // The whole text: a NUL in it is a character the scanner refuses, not
    // the end of the formula.
    return ParseStatementText(text.toUtf8(), mode, false, false);
}

int ZCalcParser::ParseText(const char* text, int mode)
{
    // Print mode 2 is silent, 0 prints the value and 1 adds the tree, infix and MathML.
    return ParseStatement(text, mode, m_printMode != 2, m_printMode == 1);
}

// ---- Assignment rewrite ----

namespace {

// The text with the left side of its assignment quoted or trimmed as a parse
// needs it; class receives the left side's class.
QByteArray RewriteAssignment(const QByteArray& text, const IFunctionNameLookup* functions, int& nameClass,
                             int& leftStart, int& leftEnd, int& sign)
{
    bool trimmed = false;
    nameClass = FindAssignment(text.constData(), functions, sign, trimmed, leftStart, leftEnd);
    char* rewritten = nullptr;
    // The sign has to be above 0, as -1 means no assignment and 0 leaves no left side to quote.
    // Name classes 1 and 2 get quotes; a left side that was only trimmed is written back without
    // its surplus.
    if (sign > 0 && (nameClass == 1 || nameClass == 2))
        rewritten = QuoteLeftSide(text.constData(), sign, leftStart, leftEnd, false);
    else if (sign > 0 && trimmed)
        rewritten = TrimLeftSide(text.constData(), sign, leftStart, leftEnd, false);
    if (!rewritten)
        return text;
    // The rewrite reads the text up to a NUL; what follows it stays.
    const QByteArray result = QByteArray(rewritten) + text.mid(qstrlen(text.constData()));
    delete[] rewritten;
    return result;
}

}  // namespace

bool ZCalcParser::SplitAssignment(QByteArray& text, QByteArray& name, int& nameClass)
{
    // A newline ends a statement for the grammar, so line breaks become blanks; the length stays
    // the same.
    text.replace('\r', ' ').replace('\n', ' ');
    int leftStart = 0;
    int leftEnd = 0;
    int sign = -1;
    text = RewriteAssignment(text, this, nameClass, leftStart, leftEnd, sign);
    name.clear();
    // No assignment is a success with an empty name and class 0.
    if (sign < 0) {
        nameClass = 0;
        return true;
    }
    bool trimmed = false;
    // Quoting or trimming shifts the offsets, so they are looked up again in the rewritten text.
    // The class returned here is dropped: nameClass keeps the earlier one unless the name is
    // quoted, where NormaliseName sets it.
    FindAssignment(text.constData(), this, sign, trimmed, leftStart, leftEnd);
    name = text.mid(leftStart, leftEnd - leftStart);
    if (name.startsWith('"')) {
        QByteArray stored;
        NormaliseName(name.constData(), this, stored, nameClass);
    }
    // A name with square brackets is refused, though name is filled in.
    return !name.contains('[') && !name.contains(']');
}

// ---- Statements ----

void ZCalcParser::RunGrammar(const QByteArray& text)
{
    // The newline ends the statement for the grammar. The buffer is a local because the parser
    // works on its pointer until Parse returns.
    const QByteArray statement = text + '\n';
    yy::CalculationParser parser(*this, statement.constData(), static_cast<std::size_t>(statement.size()));
    parser.Parse();
    // Error 32 arrives one byte at a time, and the unknown character may be the last thing in the
    // text, so it is completed after the run.
    FinishUnknownCharacter();
}

bool ZCalcParser::RefuseOverCaps(const QByteArray& text)
{
    // Cheap checks before the scanner runs: the grammar checks the tree's
    // height again while it builds.
    int depth = 0;
    int deepest = 0;
    for (const char c : text) {
        // "((a)+(b))" reaches a depth of 2. A closing bracket without an opening one leaves the
        // depth at 0, so it cannot hide later nesting. Square brackets do not count, and a value
        // equal to a cap still passes.
        if (c == '(' || c == '{')
            deepest = qMax(deepest, ++depth);
        else if ((c == ')' || c == '}') && depth > 0)
            --depth;
    }
    const bool tooLong = text.size() > kMaxFormulaTextBytes;
    if (!tooLong && deepest <= kMaxFormulaDepth)
        return false;
    qWarning().noquote() << (tooLong ? QStringLiteral("ZCalcParser::ParseStatement: formula text of %1 bytes "
                                                      "refused, the cap is %2 bytes")
                                           .arg(text.size())
                                           .arg(kMaxFormulaTextBytes)
                                     : QStringLiteral("ZCalcParser::ParseStatement: formula refused, nested deeper "
                                                      "than the cap of %1 levels")
                                           .arg(kMaxFormulaDepth));
    // Recorded like a syntax error. The empty token list makes MakeErrorExpression keep the whole
    // text, without looking for an assignment target.
    m_errorRecorded = true;
    m_analysis.code = kSyntaxErrorCode;
    m_errorPosition[3] = 1;
    m_tokens.clear();
    return true;
}

void ZCalcParser::ApplyDiagnosis(const TokenDiagnosis& diagnosis)
{
    // Code 0 means the walk found nothing, and the grammar's own record stands. A finding without
    // a span changes the code but leaves the recorded columns.
    if (diagnosis.code == 0)
        return;
    m_analysis.code = static_cast<quint32>(diagnosis.code);
    if (diagnosis.hasSpan) {
        m_errorPosition[1] = diagnosis.beginColumn;
        m_errorPosition[3] = diagnosis.endColumn;
    }
    if (!diagnosis.message.isEmpty())
        m_analysis.text = QString::fromUtf8(diagnosis.message);
    for (const QByteArray& name : diagnosis.unknownFunctionNames) {
        if (!m_unknownFunctionNames.contains(name))
            m_unknownFunctionNames.append(name);
    }
}

// Refines the error record and returns the text that the parser's state now describes: the quoted
// text if the second parse succeeded, otherwise the text passed in. Callers have to test
// m_errorRecorded again afterwards.
QByteArray ZCalcParser::DiagnoseFailure(const QByteArray& text)
{
    const quint32 firstCode = m_analysis.code;
    if (!IsDiagnosedCode(firstCode))
        return text;
    if (firstCode == kSyntaxErrorCode)
        m_analysis.code = 0;
    Tokenize(text);
    // The listing run can record codes of its own, so the first code is put back before the walk's
    // finding is laid over it.
    m_analysis.code = firstCode;
    const TokenDiagnosis diagnosis = DiagnoseTokens(m_tokens);
    ApplyDiagnosis(diagnosis);
    const int sign = diagnosis.assignmentIndex;
    // A second parse is tried only when the left side may be a name the grammar could not take
    // unquoted: one function name, or several tokens. With "my speed=3" the sign is token 2,
    // "speed" starts at column 3 with 5 bytes, leftEnd is 8, and the left side becomes "my speed"
    // in quotes.
    if (!((sign == 1 && diagnosis.functionNameAssigned) || sign > 1))
        return text;

    const SavedError saved = SaveError();
    const TokenRecord& beforeSign = m_tokens[static_cast<std::size_t>(sign - 1)];
    const int leftEnd = beforeSign.column + beforeSign.text.size();
    const QByteArray quoted = '"' + text.left(leftEnd) + '"' + text.mid(leftEnd);
    // Clears the error record, which is why it was saved first; without this the failed first run
    // would still count as an error after a good second one.
    ResetParseState(true);
    RunGrammar(quoted);
    if (!m_errorRecorded)
        return quoted;
    // The token list describes the first text: report on that one.
    RestoreError(saved);
    return text;
}

ZCalcParser::SavedError ZCalcParser::SaveError() const
{
    SavedError saved;
    saved.code = m_analysis.code;
    std::memcpy(saved.position, m_errorPosition, sizeof saved.position);
    saved.charLength = m_errorCharLength;
    saved.text = m_analysis.text;
    return saved;
}

// Leaves m_errorRecorded alone, so it is meant for a moment when an error is already recorded.
void ZCalcParser::RestoreError(const SavedError& saved)
{
    m_analysis.code = saved.code;
    std::memcpy(m_errorPosition, saved.position, sizeof saved.position);
    m_errorCharLength = saved.charLength;
    m_analysis.text = saved.text;
}

// Keeps a failed text as an expression. If the second token is "=", the name becomes the target of
// a BadAssignment and only the right side is stored. For "x=2*" start is 2, the stored text is
// "2*", and the error at column 3 moves to column 1. The tokens have to come from the same text,
// since their columns cut it.
void ZCalcParser::MakeErrorExpression(const QByteArray& text)
{
    const quint32 firstCode = m_analysis.code;
    if (firstCode == 32) {
        // For an unknown character only the end column is used: an end of 5 and a length of 2 give
        // the span 4 to 6.
        m_errorPosition[1] = qMax(0, m_errorPosition[3] - 1);
        m_errorPosition[3] = m_errorPosition[1] + m_errorCharLength;
    }
    ASTNode* root = nullptr;
    const bool signSecond = m_tokens.size() >= 2 && m_tokens[1].token == TOKEN_ASSIGN;
    CalcSymbol* target = signSecond ? FindOrCreateName(m_tokens[0].text.constData(), m_currentScope, true) : nullptr;
    if (target) {
        const bool onlyName = m_tokens.size() == 2;
        const int start = onlyName ? m_tokens[1].column + 1 : m_tokens[2].column;
        const QByteArray right = text.mid(start);
        root = NewBadAssignment(target, NewExpressionString(right, m_errorPosition[1] - start,
                                                            m_errorPosition[3] - m_errorPosition[1]));
        target->stype = UnknownSymbol;
        root->status = Error;
        // "x=" has a name and nothing to calculate, so it counts as pending with code 2, not as an
        // error.
        if (onlyName) {
            m_analysis.code = kNameOnlyCode;
            root->status = Pending;
        }
    } else {
        root = NewExpressionString(text, m_errorPosition[1], m_errorPosition[3] - m_errorPosition[1]);
    }
    // A scanner code outranks even the name-only code set above.
    if (IsScannerCode(firstCode))
        m_analysis.code = firstCode;
    // The lookup may have found the name in another scope. The assignment then gets a symbol of
    // the current scope, and the flag tells that the target changed.
    if (root->kind == BadAssignment && target->scope != m_currentScope && m_scopes &&
        m_scopes->HasContainer(m_currentScope)) {
        if (CalcSymbol* own = FindOrCreateName(target->name, m_currentScope, false)) {
            root->left.symbol = own;
            m_analysis.flags |= kRetargetedFlag;
        }
    }
    m_nodePool.clear();
    SetExpression(new ZCalcExpression(NewSettings(), root, m_analysis));
    // The expression has its own record by now, so after a failed parse the code is read from
    // there and not from m_analysis.
    ResetAnalysis(m_analysis);
}

int ZCalcParser::ParseStatement(const char* text, int mode, bool verbose, bool verbosePrint)
{
    return ParseStatementText(QByteArray(text ? text : ""), mode, verbose, verbosePrint);
}

// Returns 0 in every case; the outcome lies in the expression and the error record. A nonzero mode
// makes BuildExpression put a detached copy in place of the assigned symbol. Only the analysis
// code is cleared here, so an error flag left by an earlier statement needs a reset beforehand.
int ZCalcParser::ParseStatementText(const QByteArray& written, int mode, bool verbose, bool verbosePrint)
{
    try {
        m_detachedAssignment = mode;
        if (written.isEmpty()) {
            SetExpression(new ZCalcExpression(NewSettings(), nullptr, kEmptyTextCode));
            ResetAnalysis(m_analysis);
            m_analysis.code = kEmptyTextCode;
            return 0;
        }
        m_printMode = verbose ? (verbosePrint ? 1 : 0) : 2;
        if (verbose)
            ReportError(0, "%s", written.constData());
        m_analysis.code = 0;
        // Only compared, never followed, since AcceptStatement may delete the old expression
        // during the parse.
        ZCalcExpression* before = m_expression;
        QByteArray parsed;
        if (RefuseOverCaps(written)) {
            parsed = written;
        } else {
            int nameClass = 0;
            int leftStart = 0;
            int leftEnd = 0;
            int sign = -1;
            parsed = RewriteAssignment(written, this, nameClass, leftStart, leftEnd, sign);
            RunGrammar(parsed);
            if (m_errorRecorded) {
                const SavedError first = SaveError();
                parsed = DiagnoseFailure(parsed);
                // What the scanner could not read says more than the token
                // walk's guess at the grammar's error.
                if (m_errorRecorded && IsScannerCode(first.code))
                    RestoreError(first);
            }
        }
        if (m_errorRecorded) {
            MakeErrorExpression(parsed);
        } else if (m_expression == before) {
            // No error was recorded, yet no tree was accepted either, as with a refused function
            // definition. The text is kept as a syntax error so that the caller does not go on
            // with the previous expression.
            m_analysis.code = kSyntaxErrorCode;
            SetExpression(new ZCalcExpression(NewSettings(), NewExpressionString(parsed, 0, 0), m_analysis));
        }
        // Measured on the text as written, because the parsed text may contain quotes added by the
        // rewrite.
        if (m_expression && m_expression != before)
            MeasureSpacing(m_expression->GetRoot(), written.constData(), m_spelledNames);
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << QStringLiteral("ZCalcParser::ParseStatement: out of memory, the formula is refused");
        ReleaseNodes(m_nodePool);
        m_errorRecorded = true;
        m_analysis.code = kSyntaxErrorCode;
    } catch (...) {
        qWarning().noquote() << QStringLiteral("ZCalcParser::ParseStatement: unexpected failure, the formula is "
                                               "refused");
        ReleaseNodes(m_nodePool);
        m_errorRecorded = true;
        m_analysis.code = kSyntaxErrorCode;
    }
    return 0;
}

// Moves the target into the current scope, so that an assignment does not write to a symbol of
// another one. Experimental constants keep their symbol unless it is a source alias. An alias
// loses its brackets, "[abc]" becoming "abc", and sets no flag; other moves set the retargeted
// flag. It has to run before BuildExpression, which copies and checks the target.
void ZCalcParser::SettleAssignmentTarget(ASTNode* root, quint32& flags)
{
    CalcSymbol* target = root->left.symbol;
    if (!target || !m_scopes || !m_scopes->HasContainer(m_currentScope) || target->scope == m_currentScope ||
        (target->scope == kConstantsScope && !target->isSourceAlias))
        return;
    QByteArray name(target->name ? target->name : "");
    if (target->isSourceAlias) {
        if (name.startsWith('[') && name.endsWith(']'))
            name = name.mid(1, name.size() - 2);
    } else {
        flags |= kRetargetedFlag;
    }
    if (CalcSymbol* own = NameInCurrentScope(name.constData()))
        root->left.symbol = own;
}

ExpressionAnalysis ZCalcParser::CheckTree(ASTNode* root)
{
    ZCalcParserLib::IExpressionChecker::Request request;
    request.option = m_checkOption;
    if (root && root->kind == Assignment && root->left.symbol) {
        const int stype = root->left.symbol->stype;
        request.expectedKind = stype == RunParameterSymbol     ? kRunParameterKind
                               : stype == TrialParameterSymbol ? kTrialParameterKind
                                                               : 0;
        request.targetIsPartner = m_detachedSymbol && root->left.symbol == m_detachedSymbol;
    }
    return m_checker.Check(root, request);
}

// With a detached assignment the tree gets a private copy of the target, so the type set by the
// check lands on the copy and the real symbol stays as it was until CommitDetachedTarget. The
// flags are added after the check because it returns a fresh analysis.
void ZCalcParser::BuildExpression(ASTNode* root, quint32 flags)
{
    if (m_detachedAssignment && root->kind == Assignment && root->left.symbol) {
        CalcSymbol* target = root->left.symbol;
        FreeSymbol(m_detachedSymbol);
        m_detachedSymbol = NewSymbol(target->name);
        m_detachedSymbol->scope = target->scope;
        m_detachedSymbol->nameClass = target->nameClass;
        m_detachedSymbol->partner = target;
        root->left.symbol = m_detachedSymbol;
    }
    ExpressionAnalysis analysis = CheckTree(root);
    analysis.flags |= flags;
    SetExpression(new ZCalcExpression(NewSettings(), root, analysis));
    m_analysis = m_expression->GetAnalysis();
    // An assignment that uses an undefined name leaves its target undefined too: "a=b" lists b and
    // then a. The partner is listed in place of the detached copy, which the next reset frees.
    if (!m_undefinedSymbols.empty() && root->kind == Assignment) {
        CalcSymbol* target = root->left.symbol == m_detachedSymbol ? m_detachedSymbol->partner : root->left.symbol;
        AppendUnique(m_undefinedSymbols, target);
    }
}

void ZCalcParser::PrintStatementResult()
{
    if (m_printMode != 0 && m_printMode != 1)
        return;
    PrintErrorLine(false, "= %s\n", FormatGeneral(m_analysis.constantValue, 4, 4).constData());
    if (m_printMode == 1) {
        DumpTree(m_expression->GetRoot(), 0, 0);
        PrintErrorLine(false, "Infix: %s\n", m_printer.PrintInfix(m_expression->GetRoot()).constData());
        const QByteArray mathML = m_printer.PrintMathML(m_expression->GetRoot(), &m_expression->GetAnalysis()).toUtf8();
        PrintErrorLine(false, "MathML: %s\n", mathML.constData());
    }
    // Code 2, a name without a value, is not reported as invalid.
    if (m_analysis.code > 2)
        PrintErrorLine(true, "%s\n", "Invalid expression!");
    PrintConsole("> ");
    StoreInteractiveStatement();
}

void ZCalcParser::StoreInteractiveStatement()
{
    ZCalcScopeContainer* container = m_currentScope == 0 ? GetScopeContainer(0) : nullptr;
    if (!container)
        return;
    CalcSymbol* target = GetAssignedSymbol(false);
    bool viaTree = false;
    // Without a target the row counts as -1, so the flag is false only for a target whose
    // definition is found at row 0.
    const bool elsewhere = (target ? container->FindDefinition(target, false, viaTree) : -1) != 0;
    ZCalcTransactionInfo info(0);
    StoreExpressionInCurrentScope(0, elsewhere, QUuid(), &info);
    m_assignedSymbol = nullptr;
}

// Called during the grammar run. A null root or an earlier error code releases the nodes and
// leaves the expression unchanged, which ParseStatementText recognises by the unchanged pointer.
void ZCalcParser::AcceptStatement(ASTNode* root)
{
    if (m_analysis.code != 0 || !root) {
        ReleaseNodes(m_nodePool);
        return;
    }
    quint32 flags = 0;
    if (root->kind == Assignment)
        SettleAssignmentTarget(root, flags);
    BuildExpression(root, flags);
    PrintStatementResult();
    // Empties the list without releasing the nodes: the expression owns them now, and a later
    // reset would free them a second time.
    m_nodePool.clear();
}

// ---- Operations on the expression ----

bool ZCalcParser::CreatePendingAssignment(const char* name, bool mustCalculate)
{
    // Builds what a parse of "name=" gives, a pending BadAssignment with code 2, without running
    // the grammar.
    CalcSymbol* symbol = FindOrCreateName(name, m_currentScope, false);
    if (!symbol)
        return false;
    symbol->stype = UnknownSymbol;
    ASTNode* root = NewBadAssignment(symbol, NewExpressionString("", 0, 0));
    root->status = Pending;
    ResetAnalysis(m_analysis);
    m_analysis.code = kNameOnlyCode;
    if (mustCalculate)
        m_analysis.flags |= kMustCalculateFlag;
    SetExpression(new ZCalcExpression(NewSettings(), root, m_analysis));
    return true;
}

// Puts the real symbol back into the tree, which must not keep pointing at a copy that the next
// reset frees. With copy set, the type, value and name class found for the copy move to the real
// symbol as well.
void ZCalcParser::CommitDetachedTarget(bool copy)
{
    if (!m_expression || !m_detachedSymbol || !m_detachedSymbol->partner)
        return;
    CalcSymbol* target = m_detachedSymbol->partner;
    if (copy) {
        target->stype = m_detachedSymbol->stype;
        target->value = m_detachedSymbol->value;
        target->nameClass = m_detachedSymbol->nameClass;
    }
    ASTNode* root = m_expression->GetRoot();
    if (root && IsAssignmentKind(root->kind) && root->left.symbol == m_detachedSymbol)
        root->left.symbol = target;
}

bool ZCalcParser::ListUndefinedNames(QStringList& names, int scope)
{
    for (const CalcSymbol* symbol : m_undefinedSymbols) {
        // A name whose assignment is already stored as a BadAssignment in the scope is left out.
        // Without scopes each name is listed.
        if (!m_scopes || m_scopes->FindBadAssignmentRow(scope, symbol) < 0)
            names.append(QString::fromUtf8(symbol->name ? symbol->name : ""));
    }
    return !names.isEmpty();
}

bool ZCalcParser::IsUndefinedSymbol(const CalcSymbol* symbol) const
{
    return std::find(m_undefinedSymbols.begin(), m_undefinedSymbols.end(), symbol) != m_undefinedSymbols.end();
}

// Finds the single call of a one-argument function and describes how to solve for it. 0 means the
// function does not take one argument, 1 no tree, 2 no call and 3 several calls. In "a=f(x)" (4)
// and plain "f(x)" (5) out1 equates the name or text with the argument. For a call deeper inside
// (6), "2*f(x)" with text "u" gives "2*u" in out1 and "u=x" in out2, apart from the printer's
// spacing.
int ZCalcParser::DescribeCallOf(int functionId, const char* text, QByteArray& out1, QByteArray& out2)
{
    if (m_functionTable.GetArgumentCountOfId(functionId) != 1)
        return 0;
    ASTNode* root = m_expression ? m_expression->GetRoot() : nullptr;
    if (!root)
        return 1;
    ASTNodeList calls;
    CollectNodesOfKind(root, FunctionCall, NoNodeKind, calls);
    ASTNode* call = nullptr;
    int count = 0;
    for (ASTNode* node : calls) {
        if (node->left.symbol && node->left.symbol->ftype == functionId) {
            call = node;
            ++count;
        }
    }
    if (count == 0)
        return 2;
    if (count > 1)
        return 3;
    // Printed first, because the call node is overwritten further down.
    const QByteArray argument = m_printer.PrintInfix(call->right.node);
    if (call == root) {
        out1 = QByteArray(text ? text : "") + '=' + argument;
        return 5;
    }
    if (root->kind == Assignment && root->right.node == call) {
        out1 = QByteArray(root->left.symbol && root->left.symbol->name ? root->left.symbol->name : "") + '=' +
               argument;
        return 4;
    }
    CalcSymbol* name = FindOrCreateName(text, m_currentScope, false);
    // The call stands aside while the tree is printed with the name in its place.
    const ASTNode saved = *call;
    *call = ASTNode();
    call->kind = Reference;
    call->left.symbol = name;
    call->right.text = name ? nullptr : DuplicateText("");
    out1 = m_printer.PrintInfix(root);
    // The placeholder text has to go before the saved node is copied back, which overwrites the
    // only pointer to it.
    if (!name)
        delete[] call->right.text;
    *call = saved;
    out2 = QByteArray(name && name->name ? name->name : "") + '=' + argument;
    return 6;
}

bool ZCalcParser::RewriteNegCalls()
{
    // The leading colons reach the free function, which this method's name hides. The old analysis
    // no longer fits a changed tree, so the check runs again.
    if (!m_expression || !::RewriteNegCalls(m_expression->GetRoot()))
        return false;
    m_expression->SetAnalysis(CheckTree(m_expression->GetRoot()));
    m_analysis = m_expression->GetAnalysis();
    return true;
}

int ZCalcParser::GetRootKind() const
{
    const ASTNode* root = m_expression ? m_expression->GetRoot() : nullptr;
    return root ? root->kind : 0;
}

ExpressionAnalysis ZCalcParser::GetExpressionAnalysis() const
{
    if (m_expression)
        return m_expression->GetAnalysis();
    ExpressionAnalysis cleared;
    ResetAnalysis(cleared);
    cleared.code = kEmptyTextCode;
    return cleared;
}

// With follow set, the partner is returned in place of the detached copy, which the parser frees
// at its next reset.
CalcSymbol* ZCalcParser::GetAssignedSymbol(bool follow) const
{
    const ASTNode* root = m_expression ? m_expression->GetRoot() : nullptr;
    if (!root)
        return nullptr;
    if (root->kind == FunctionDefinition)
        return root->left.symbol;
    if (!IsAssignmentKind(root->kind))
        return nullptr;
    if (follow && m_detachedSymbol && root->left.symbol == m_detachedSymbol)
        return m_detachedSymbol->partner;
    return root->left.symbol;
}

bool ZCalcParser::GetAssignedSymbolEUID(QUuid& euid, bool& defined) const
{
    // Answers only for an expression flagged RangeWithoutStep. It follows the partner because
    // BuildExpression does not copy the EUID to the detached symbol.
    const CalcSymbol* target = m_expression && (m_expression->GetAnalysis().flags & CheckFlags::RangeWithoutStep)
                                   ? GetAssignedSymbol(true)
                                   : nullptr;
    if (!target)
        return false;
    euid = target->euid;
    defined = target->definition != nullptr;
    return true;
}

bool ZCalcParser::Reevaluate()
{
    if (!m_expression)
        return false;
    // Nothing is calculated here; both records get the flag so that they agree.
    m_expression->AnalysisRecord().flags |= kMustCalculateFlag;
    m_analysis.flags |= kMustCalculateFlag;
    return true;
}

// An existing assignment only changes its target and is not checked again. Another tree, such as
// "a+1", becomes the right side of a new assignment, which is checked. The name may be created in
// the level even when false is returned for want of a tree.
bool ZCalcParser::RetargetAssignment(const char* name, int level)
{
    if (!m_expression || !m_scopes || !m_scopes->HasContainer(level))
        return false;
    CalcSymbol* target = m_scopes->CreateName(name, level);
    ASTNode* root = m_expression->GetRoot();
    if (!target || !root)
        return false;
    if (IsAssignmentKind(root->kind)) {
        root->left.symbol = target;
        return true;
    }
    ASTNode* assignment = NewNode(Assignment);
    assignment->left.symbol = target;
    assignment->right.node = m_expression->ReplaceRoot(assignment);
    m_expression->SetAnalysis(CheckTree(assignment));
    m_analysis = m_expression->GetAnalysis();
    return true;
}

bool ZCalcParser::GetInfixText(QByteArray& text)
{
    if (!m_expression || !m_expression->GetRoot())
        return false;
    text = m_printer.PrintInfix(m_expression->GetRoot());
    return true;
}

// ---- Tester ----

bool ZCalcParser::FillTreeView(AstTreeSink& view, int level, int index)
{
    const ASTNode* root = nullptr;
    // A negative index means the parser's own expression, and level is then ignored.
    if (index < 0)
        root = m_expression ? m_expression->GetRoot() : nullptr;
    else if (m_scopes)
        root = m_scopes->StoredExpressionRoot(level, index);
    if (!root)
        return false;
    FillTreeViewNodes(view, root, 0, nullptr);
    return true;
}

bool ZCalcParser::DescribeTargetBundle(QString& text, int level, int index)
{
    if (index < 0)
        return m_expression != nullptr && m_expression->DescribeTargetBundle(text);
    const ZCalcScopeContainer* container = GetScopeContainer(level);
    const ZCalcScopedExpression* stored = container != nullptr ? container->GetRow(index) : nullptr;
    return stored != nullptr && stored->DescribeTargetBundle(text);
}

void ZCalcParser::ListDataSourceSymbols(int count)
{
    if (m_scopes)
        m_scopes->ListDataSourceSymbols(count != 0);
}

bool ZCalcParser::HasScope(int level) const
{
    return m_scopes && m_scopes->HasContainer(level);
}
