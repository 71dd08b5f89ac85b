/*
 * Answers the questions of the parser and scanner from tables in memory and keeps what they report
 * for the tests to read. Parse and Scan both start by clearing the state of the previous run,
 * while symbols, references, data groups, accepted trees and the accept count stay. The nodes of a
 * statement lie in the pool until it ends: an error releases them, and acceptance leaves them to
 * the tree whose root is stored.
 */
#include "data/calculator/parser/FakeParseService.h"

#include <cstdio>
#include <cstdlib>

#include "data/calculator/parser/CalculationParser.h"
#include "data/calculator/parser/FormulaCharacters.h"
#include "data/calculator/parser/FormulaScanner.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/NodeLists.h"

namespace CalculatorTest {

namespace {

// A code without a case, such as TOKEN_OPEN_BRACKET, is shown as its number.
QByteArray TokenName(int token)
{
    switch (token) {
    case TOKEN_LISTED: return "LISTED";
    case TOKEN_NUMBER: return "NUMBER";
    case TOKEN_DEGREES: return "DEGREES";
    case TOKEN_SUPERSCRIPT: return "SUPERSCRIPT";
    case TOKEN_INFINITY: return "INFINITY";
    case TOKEN_NAME: return "NAME";
    case TOKEN_FUNCTION: return "FUNCTION";
    case TOKEN_USER_FUNCTION: return "USER_FUNCTION";
    case TOKEN_REFERENCE: return "REFERENCE";
    case TOKEN_LPAREN: return "LPAREN";
    case TOKEN_RPAREN: return "RPAREN";
    case TOKEN_LBRACE: return "LBRACE";
    case TOKEN_RBRACE: return "RBRACE";
    case TOKEN_END: return "END";
    case TOKEN_RELOP: return "RELOP";
    case TOKEN_ASSIGN: return "ASSIGN";
    case TOKEN_PLUS: return "PLUS";
    case TOKEN_MINUS: return "MINUS";
    case TOKEN_TIMES: return "TIMES";
    case TOKEN_DIVIDE: return "DIVIDE";
    case TOKEN_UPLUS: return "UPLUS";
    case TOKEN_UMINUS: return "UMINUS";
    case TOKEN_POWER: return "POWER";
    case TOKEN_COMMA: return "COMMA";
    case TOKEN_SEMICOLON: return "SEMICOLON";
    case TOKEN_RANGE: return "RANGE";
    case TOKEN_REALS: return "REALS";
    default: return QByteArray::number(token);
    }
}

}  // namespace

FakeParseService::FakeParseService()
{
    for (int row = 0; row < FunctionTable::kFunctionCount; ++row) {
        CalcSymbol* function = NewSymbol(m_table.GetNameAt(row));
        function->stype = BuiltInFunctionSymbol;
        // The function's id comes from the table and need not equal the row.
        function->ftype = m_table.GetIdAt(row);
        function->parameterCount = m_table.GetArgumentCount(row);
        m_functions.Insert(function);
    }
}

FakeParseService::~FakeParseService()
{
    // Accepted trees were taken out of the pool, so no node is freed by both steps.
    for (ASTNode* root : m_roots)
        FreeTree(root);
    ReleaseNodes(m_pool);
}

void FakeParseService::ResetParseState()
{
    ReleaseNodes(m_pool);
    m_unary = true;
    m_rangeState = 0;
    m_parenDepth = 0;
    m_errorRecorded = false;
    m_errorCode = 0;
    for (int& position : m_errorPosition)
        position = 0;
    m_scannerErrors.clear();
    m_console.clear();
    m_errorLines.clear();
    m_listed.clear();
    m_undefined.clear();
    m_assigned = nullptr;
}

int FakeParseService::Parse(const QByteArray& text)
{
    ResetParseState();
    yy::CalculationParser parser(*this, text.constData(), static_cast<std::size_t>(text.size()));
    return parser.Parse();
}

// Runs the scanner without the parser and shows each token as its name and at most one detail. The
// order of the tests decides which: a relation shows its node kind, a reference its text even if
// it also has a symbol, then come symbol name and plain text. The end of input is not listed.
QList<QByteArray> FakeParseService::Scan(const QByteArray& text)
{
    ResetParseState();
    FormulaScanner scanner(text.constData(), static_cast<std::size_t>(text.size()), *this);
    QList<QByteArray> tokens;
    TokenValue value;
    FormulaLocation location;
    for (int token = scanner.NextToken(value, location); token != TOKEN_END_OF_INPUT;
         token = scanner.NextToken(value, location)) {
        QByteArray shown = TokenName(token);
        if (token == TOKEN_RELOP)
            shown += " " + QByteArray::number(value.nodeKind);
        else if (token == TOKEN_REFERENCE)
            shown += " " + (value.reference ? value.reference->text : QByteArray("<none>"));
        else if (value.symbol)
            shown += " " + QByteArray(value.symbol->name);
        else if (!value.text.isEmpty())
            shown += " " + value.text;
        tokens.append(shown);
    }
    return tokens;
}

QList<int> FakeParseService::ErrorPosition() const
{
    return {m_errorPosition[0], m_errorPosition[1], m_errorPosition[2], m_errorPosition[3]};
}

// The text is the whole key, brackets included, and has to match what the parser asks for byte by
// byte. Adding the same text again replaces the record.
void FakeParseService::AddReference(const QByteArray& text, const ResolvedReference& record)
{
    m_references.insert(text, record);
}

void FakeParseService::AddDataGroup(const QUuid& id, int type, int number)
{
    m_dataGroups.insert(id, qMakePair(type, number));
}

// User functions share the table of ordinary names; only the symbol type sets them apart, and a
// name already there is turned into a function.
CalcSymbol* FakeParseService::AddUserFunction(const char* name)
{
    bool created = false;
    CalcSymbol* function = m_names.Lookup(name, true, created);
    function->stype = UserFunctionSymbol;
    return function;
}

// Covers built-in functions in their exact spelling only, unlike FindSymbol.
bool FakeParseService::IsFunctionName(const char* name) const
{
    return m_functions.Find(name) != nullptr;
}

// Built-in functions win over user functions, and an exact match over the lower-case one, so "SIN"
// still finds "sin". A name that is no function answers null, even if it exists.
CalcSymbol* FakeParseService::FindSymbol(const char* text)
{
    if (CalcSymbol* function = m_functions.Find(text))
        return function;
    if (CalcSymbol* function = m_functions.Find(QByteArray(text).toLower().constData()))
        return function;
    CalcSymbol* name = m_names.Find(text);
    return name && name->stype == UserFunctionSymbol ? name : nullptr;
}

CalcSymbol* FakeParseService::FindOrCreateName(const char* text, int scope, bool)
{
    QByteArray stored;
    int nameClass = 0;
    // A spelled-out Greek letter is stored as the letter, and a text that cannot be normalised is
    // stored as it stands, so there is a key for the lookup in each case.
    if (const char* letter = m_table.GreekLetterFromName(text))
        stored = letter;
    else if (!NormaliseName(text, this, stored, nameClass))
        stored = text;
    bool created = false;
    CalcSymbol* symbol = m_names.Lookup(stored.constData(), true, created);
    // The first use of a name fixes its scope; the name class is written again on each use.
    if (created)
        symbol->scope = scope;
    symbol->nameClass = nameClass;
    return symbol;
}

// An unknown text still gets a record, holding just that text, which is how "[Nowhere]" can stand
// in a tree as an unresolved reference.
std::unique_ptr<ResolvedReference> FakeParseService::ResolveReference(const char* text)
{
    auto record = std::make_unique<ResolvedReference>();
    const auto known = m_references.constFind(QByteArray(text));
    if (known != m_references.constEnd())
        *record = *known;
    else
        record->text = text;
    return record;
}

bool FakeParseService::DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number)
{
    const auto group = m_dataGroups.constFind(dataGroupId);
    if (group == m_dataGroups.constEnd())
        return false;
    type = group->first;
    number = group->second;
    return true;
}

double FakeParseService::ConvertNumber(const char* text, bool, QByteArray& storedText)
{
    // The stored text keeps its comma while the value is read with a point: "1,5" is stored as
    // written and converts to 1.5. The point is what strtod expects in the C locale.
    storedText = text;
    QByteArray readable(text);
    if (m_decimalComma)
        readable.replace(',', '.');
    return std::strtod(readable.constData(), nullptr);
}

QByteArray FakeParseService::ConvertSuperscript(const char* text)
{
    return SuperscriptToAscii(text);
}

void FakeParseService::AppendToken(int token, const char* text)
{
    m_listed.append(qMakePair(token, QByteArray(text)));
}

// Takes positions counted from one and stores them counted from zero. Each call adds a line, but
// only the first sets the position. Nodes are released at once, so the parser must not use a node
// it still holds after this call.
void FakeParseService::RecordError(int beginLine, int beginColumn, int endLine, int endColumn)
{
    char line[96];
    std::snprintf(line, sizeof line, "Detected error between %d,%d and %d,%d", beginLine, beginColumn, endLine,
                  endColumn);
    m_errorLines.append(line);
    if (!m_errorRecorded) {
        m_errorPosition[0] = beginLine - 1;
        m_errorPosition[1] = beginColumn - 1;
        m_errorPosition[2] = endLine - 1;
        m_errorPosition[3] = endColumn - 1;
        m_errorRecorded = true;
        if (m_errorCode == 0)
            m_errorCode = 3;
    }
    ReleaseNodes(m_pool);
}

void FakeParseService::RecordScannerError(int code, const char* text, const FormulaLocation& location)
{
    m_scannerErrors.push_back({code, text, location});
    // After an error 32, further 32 and 35 are kept in the list of scanner errors but change
    // nothing else.
    if (m_errorCode == 32 && (code == 32 || code == 35))
        return;
    RecordError(location.beginLine, location.beginColumn, location.endLine, location.endColumn);
    // Replaces the 3 that RecordError fills in. The position stays that of the first error, even
    // if this code belongs to a later one.
    m_errorCode = code;
}

void FakeParseService::RecordListingError(int code, const char* text, const FormulaLocation& location)
{
    RecordScannerError(code, text, location);
    // The text is listed even when the error itself was passed over as a repeat.
    AppendToken(code == 32 && QByteArray(text) == "[" ? TOKEN_OPEN_BRACKET : TOKEN_LISTED, text);
}

void FakeParseService::NoteUndefinedSymbol(CalcSymbol* symbol)
{
    AppendUnique(m_undefined, symbol);
}

void FakeParseService::AcceptStatement(ASTNode* root)
{
    // Failed statements count too, as the parser also ends them here.
    ++m_acceptCount;
    if (m_errorCode != 0) {
        ReleaseNodes(m_pool);
        return;
    }
    if (root)
        m_roots.push_back(root);
    // Clearing only forgets the pointers; from here on FreeTree on the stored root is what
    // releases the nodes, so it reaches just those that hang from it.
    m_pool.clear();
}

}  // namespace CalculatorTest
