/*
 * Turns one formula text into a tree of nodes by recursive descent and hands the finished tree to
 * the parse service. Parse loads the first token, Statement picks the form of the text, and the
 * expression rules descend from Expression through Term to Primary, building nodes through Make.
 * The rules share the current token, one token of lookahead and m_failed, which stays set after
 * the first error and stops further reading and building. A failing rule returns an empty Parsed,
 * but an empty Parsed can also mean "nothing there", so some callers test m_failed instead. Nodes
 * come from the service's pool, and the rules release none themselves.
 */
#include "data/calculator/parser/CalculationParser.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>

#include <algorithm>
#include <utility>
#include <vector>

#include "data/calculator/parser/FormulaLimits.h"
#include "data/calculator/parser/IFormulaParseService.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/NodeKindClasses.h"

namespace yy {

namespace {

bool IsSeparator(int kind)
{
    return kind == TOKEN_COMMA || kind == TOKEN_SEMICOLON;
}

bool FoldsIntoLeftLiteral(int kind)
{
    return IsArithmeticBinaryKind(kind);
}

void NegateLiteral(ASTNode* literal)
{
    literal->left.number *= -1.0;
    const QByteArray negated = QByteArray("-") + QByteArray(literal->right.text ? literal->right.text : "");
    delete[] literal->right.text;
    literal->right.text = DuplicateText(negated);
}

// The location as the error line shows it: line.column, then the last
// column (or line.column) covered when the span is wider than one column.
QByteArray LocationText(const FormulaLocation& location)
{
    QByteArray text = QByteArray::number(location.beginLine) + '.' + QByteArray::number(location.beginColumn);
    const int endColumn = location.endColumn > 0 ? location.endColumn - 1 : 0;
    if (location.beginLine < location.endLine)
        text += '-' + QByteArray::number(location.endLine) + '.' + QByteArray::number(endColumn);
    else if (location.beginColumn < endColumn)
        text += '-' + QByteArray::number(endColumn);
    return text;
}

}  // namespace

// Counts the nesting of the recursive rules, so that no input can exhaust
// the stack before a node shows how deep the tree would grow.
class CalculationParser::DepthGuard {
public:
    // The constructor counts the level and the destructor takes it back on each return path, so a
    // rule needs no cleanup of its own. The count includes the guard's own level.
    explicit DepthGuard(CalculationParser& parser) : m_parser(parser) { ++m_parser.m_depth; }
    ~DepthGuard() { --m_parser.m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool TooDeep() const { return m_parser.m_depth > kMaxFormulaDepth; }

private:
    CalculationParser& m_parser;
};

CalculationParser::CalculationParser(ZCalcParserLib::IFormulaParseService& service, const char* text,
                                     std::size_t length)
    : m_service(service), m_scanner(text, length, service), m_length(length)
{
}

// Returns 0 when the text was accepted and 1 otherwise. A text that is at its end straight away
// also gives 0, without a call of AcceptStatement.
int CalculationParser::Parse()
{
    // Checked before the first token is read, so an oversized text costs no scanning; the error is
    // recorded at the first column.
    if (m_length > static_cast<std::size_t>(kMaxFormulaTextBytes)) {
        qWarning().noquote() << QStringLiteral("yy::CalculationParser::Parse: formula text of %1 bytes refused, "
                                               "longer than the cap of %2 bytes")
                                    .arg(m_length)
                                    .arg(kMaxFormulaTextBytes);
        m_failed = true;
        m_service.RecordError(1, 1, 1, 2);
        return 1;
    }
    Advance();
    const bool accepted = Statement();
    DrainAfterScannerError();
    // Statement returns true at once on end of input, so a scanner error on that first token shows
    // only in m_failed.
    return accepted && !m_failed ? 0 : 1;
}

void CalculationParser::Error(const FormulaLocation& location, const char* message)
{
    const QByteArray line = "error at " + LocationText(location) + ": " + message + "\n";
    m_service.PrintError(line.constData());
    m_service.RecordError(location.beginLine, location.beginColumn, location.endLine, location.endColumn);
}

// Stands still after a failure. A loop that waits for a certain token must therefore test m_failed
// as well, or it would not end.
void CalculationParser::Advance()
{
    if (m_failed)
        return;
    // A token read ahead by PeekNext is used up before the scanner is asked again, which keeps the
    // tokens in text order.
    if (m_hasNext) {
        m_current = std::move(m_next);
        m_hasNext = false;
        return;
    }
    ScanInto(m_current);
}

// Reads one token ahead and keeps it until the next Advance, so repeated calls give the same
// token. The scan can itself set m_failed; after a failure the result is whatever m_next last
// held.
const CalculationParser::Token& CalculationParser::PeekNext()
{
    if (!m_hasNext && !m_failed) {
        ScanInto(m_next);
        m_hasNext = true;
    }
    return m_next;
}

void CalculationParser::ScanInto(Token& token)
{
    token.kind = m_scanner.NextToken(token.value, m_location);
    token.location = m_location;
    // A scanner error may have released the nodes built so far, so the
    // statement ends here without touching them.
    if (m_service.IsErrorRecorded() && !m_failed) {
        // The test looks at the service's record, so an error already recorded there before Parse
        // starts would fail the first token. m_scannerFailed is set here alone, which keeps syntax
        // errors from starting the drain.
        m_failed = true;
        m_scannerFailed = true;
    }
}

void CalculationParser::DrainAfterScannerError()
{
    // The scanner still reads to the end: it reports an unknown character
    // byte by byte, and the error record gathers the character's bytes.
    if (!m_scannerFailed)
        return;
    TokenValue value;
    while (m_scanner.NextToken(value, m_location) != TOKEN_END_OF_INPUT) {
    }
}

// Consumes the token if it has the wanted kind. m_failed is tested first because the current token
// no longer moves after an error and could match by chance.
bool CalculationParser::Expect(int kind)
{
    if (m_failed || !At(kind))
        return Fail();
    Advance();
    return true;
}

// Reports just the first failure; later calls return false silently, so rules can call it while
// unwinding without adding more errors.
bool CalculationParser::Fail()
{
    if (!m_failed) {
        m_failed = true;
        Error(m_current.location, "syntax error");
    }
    return false;
}

// Sets the same sticky flag as Fail but does not go through Error: the refusal is logged and
// recorded, and no error line is printed by the service.
bool CalculationParser::FailTooDeep()
{
    if (!m_failed) {
        m_failed = true;
        qWarning().noquote() << QStringLiteral("yy::CalculationParser::Parse: formula refused, nested deeper than "
                                               "the cap of %1 levels")
                                    .arg(kMaxFormulaDepth);
        const FormulaLocation& at = m_current.location;
        m_service.RecordError(at.beginLine, at.beginColumn, at.endLine, at.endColumn);
    }
    return false;
}

// Chooses the form from the first token, with one more token of lookahead where that is not
// enough. A tree goes to AcceptStatement after the end tokens have matched, so text left over
// behind a valid expression fails the whole statement.
bool CalculationParser::Statement()
{
    switch (m_current.kind) {
    case TOKEN_END_OF_INPUT:
        return true;
    case TOKEN_END:
        Advance();
        if (!Expect(TOKEN_END_OF_INPUT))
            return false;
        m_service.PrintConsole("> ");
        return true;
    case TOKEN_LISTED:
        while (!m_failed && At(TOKEN_LISTED))
            Advance();
        return Expect(TOKEN_END) && Expect(TOKEN_END_OF_INPUT);
    case TOKEN_LBRACE: {
        Advance();
        // After an opening brace, a name directly followed by a parenthesis starts a function
        // head; anything else is read as a range.
        if ((At(TOKEN_NAME) || At(TOKEN_USER_FUNCTION)) && PeekNext().kind == TOKEN_LPAREN)
            return FunctionDefinition();
        const Parsed range = RangeSpec();
        if (!range || !Expect(TOKEN_RBRACE) || !Expect(TOKEN_END) || !Expect(TOKEN_END_OF_INPUT))
            return false;
        m_service.AcceptStatement(range.node);
        return true;
    }
    case TOKEN_NAME:
        // Peeking leaves the name as the current token, so when no assignment sign follows, the
        // default case can still read it as the start of an expression.
        if (PeekNext().kind == TOKEN_ASSIGN)
            return Assignment();
        [[fallthrough]];
    default: {
        const Parsed expression = Expression();
        if (!expression || !Expect(TOKEN_END) || !Expect(TOKEN_END_OF_INPUT))
            return false;
        m_service.AcceptStatement(expression.node);
        return true;
    }
    }
}

bool CalculationParser::Assignment()
{
    // Fetched before the two Advance calls, which step over the name and the assignment sign and
    // overwrite the current token.
    CalcSymbol* target = m_current.value.symbol;
    Advance();
    Advance();
    Parsed value;
    if (At(TOKEN_LBRACE)) {
        Advance();
        value = RangeSpec();
        if (value && !Expect(TOKEN_RBRACE))
            return false;
    } else {
        value = Expression();
    }
    if (!value || !Expect(TOKEN_END) || !Expect(TOKEN_END_OF_INPUT))
        return false;
    // The global qualifier is needed because inside the class the plain name means this method.
    // Make fills the left side with an empty node, so the target symbol is stored afterwards.
    const Parsed assignment = Make(::Assignment, {}, value);
    if (!assignment)
        return false;
    assignment.node->left.symbol = target;
    if (target && target->stype == UnknownSymbol)
        m_service.NoteAssignedSymbol(target);
    m_service.AcceptStatement(assignment.node);
    return true;
}

bool CalculationParser::FunctionDefinition()
{
    Advance();
    if (!Expect(TOKEN_LPAREN) || !Parameters() || !Expect(TOKEN_RPAREN) || !Expect(TOKEN_RBRACE) ||
        !Expect(TOKEN_ASSIGN))
        return false;
    const Parsed body = BodyStatement();
    // An empty body, written as a pair of braces, yields no node without being an error, so
    // m_failed is tested and not the body.
    if (m_failed || !Expect(TOKEN_END) || !Expect(TOKEN_END_OF_INPUT))
        return false;
    // User functions cannot be defined: the statement is refused as a whole,
    // at the start of the text, and its nodes are released.
    (void)body;
    // Recorded after the last token was scanned, so it does not set m_failed: Parse returns 0 and
    // the refusal shows in the service's error record.
    m_service.RecordError(1, 1, 1, 2);
    m_service.AcceptStatement(nullptr);
    return true;
}

// Reads loosely: no parameters at all, and repeated or trailing separators, are accepted. Two
// names without a separator end the loop, and the caller's check for the closing parenthesis then
// fails.
bool CalculationParser::Parameters()
{
    while (!m_failed) {
        if (At(TOKEN_NAME)) {
            Advance();
            if (!IsSeparator(m_current.kind))
                break;
            Advance();
        } else if (IsSeparator(m_current.kind)) {
            Advance();
        } else {
            break;
        }
    }
    return !m_failed;
}

// Reads either one expression closed by a semicolon or a braced list of such statements, which may
// nest.
CalculationParser::Parsed CalculationParser::BodyStatement()
{
    DepthGuard guard(*this);
    if (guard.TooDeep()) {
        FailTooDeep();
        return {};
    }
    if (!At(TOKEN_LBRACE)) {
        const Parsed expression = Expression();
        if (!expression || !Expect(TOKEN_SEMICOLON))
            return {};
        return expression;
    }
    Advance();
    std::vector<Parsed> statements;
    // The end tokens stop the loop too, so a missing closing brace is reported by the Expect
    // below.
    while (!m_failed && !At(TOKEN_RBRACE) && !At(TOKEN_END) && !At(TOKEN_END_OF_INPUT))
        statements.push_back(BodyStatement());
    if (!Expect(TOKEN_RBRACE))
        return {};
    Parsed pairs;
    // Built from the last statement to the first, so the pairs nest to the right: three statements
    // give Pair(s1, Pair(s2, Pair(s3, nothing))).
    for (auto statement = statements.rbegin(); statement != statements.rend() && !m_failed; ++statement)
        pairs = Make(StatementPair, *statement, pairs);
    return pairs;
}

// Relations, plus and minus share one precedence level and group to the left: 8-3-2 becomes
// (8-3)-2, and 1<2+3 becomes (1<2)+3.
CalculationParser::Parsed CalculationParser::Expression()
{
    Parsed left = Term();
    while (left && (At(TOKEN_RELOP) || At(TOKEN_PLUS) || At(TOKEN_MINUS))) {
        const int kind = At(TOKEN_RELOP) ? m_current.value.nodeKind : (At(TOKEN_PLUS) ? Add : Subtract);
        Advance();
        const Parsed right = Term();
        if (!right)
            return {};
        left = Make(kind, left, right);
    }
    return left;
}

// Tells whether the current token can begin a further factor without a multiplication sign. The
// binary TOKEN_PLUS and TOKEN_MINUS are left out, so they end a term and go back to Expression.
bool CalculationParser::StartsOperand() const
{
    switch (m_current.kind) {
    case TOKEN_NUMBER:
    case TOKEN_DEGREES:
    case TOKEN_NAME:
    case TOKEN_REFERENCE:
    case TOKEN_FUNCTION:
    case TOKEN_USER_FUNCTION:
    case TOKEN_LPAREN:
    case TOKEN_UPLUS:
    case TOKEN_UMINUS:
        return true;
    default:
        return false;
    }
}

CalculationParser::Parsed CalculationParser::Term()
{
    DepthGuard guard(*this);
    if (guard.TooDeep()) {
        FailTooDeep();
        return {};
    }
    // The sign covers the whole term after it, since the operand is read by Term again: in -a*b
    // the product is built first and then negated.
    if (At(TOKEN_UMINUS) || At(TOKEN_UPLUS)) {
        const bool minus = At(TOKEN_UMINUS);
        Advance();
        const Parsed operand = Term();
        if (!operand)
            return {};
        return minus ? Negate(operand) : Make(UnaryPlus, operand, {});
    }
    const Parsed primary = Primary();
    if (!primary)
        return {};
    if (At(TOKEN_POWER)) {
        // The exponent is one operand with optional signs, so 2^-3 is accepted. A second power
        // sign, as in 2^3^2, is taken by no rule and ends in a syntax error.
        Advance();
        const Parsed exponent = SignedPrimary();
        if (!exponent)
            return {};
        return ProductAfter(Make(Power, primary, exponent), true);
    }
    // Reached by operands for which Primary does not take the superscript itself, such as a
    // parenthesis or a degrees literal.
    if (At(TOKEN_SUPERSCRIPT))
        return ProductAfter(SuperscriptPower(primary), true);
    // The right factor is the whole remaining term, so 2a/b becomes 2 times (a/b).
    if (StartsOperand()) {
        const Parsed rest = Term();
        if (!rest)
            return {};
        return Make(ImplicitMultiply, primary, rest);
    }
    return ProductAfter(primary, false);
}

// Continues a product behind its first factor. Division loops and groups to the left, while
// multiplication hands the rest to Term and groups to the right: a/b/c is (a/b)/c, a/b*c is
// (a/b)*c and a*b/c is a*(b/c).
CalculationParser::Parsed CalculationParser::ProductAfter(Parsed product, bool isPower)
{
    while (product) {
        // An operand directly behind a power gives a Multiply node, unlike the ImplicitMultiply
        // that Term makes behind a plain operand.
        if (isPower && StartsOperand()) {
            const Parsed rest = Term();
            return rest ? Make(Multiply, product, rest) : Parsed{};
        }
        isPower = false;
        if (At(TOKEN_TIMES)) {
            Advance();
            const Parsed rest = Term();
            return rest ? Make(Multiply, product, rest) : Parsed{};
        }
        if (!At(TOKEN_DIVIDE))
            return product;
        Advance();
        const Parsed divisor = Divisor();
        if (!divisor)
            return {};
        product = Make(Divide, product, divisor);
        // The quotient is closed before the next operand joins in: 6/2a becomes (6/2)*a, not
        // 6/(2a).
        if (product && StartsOperand()) {
            const Parsed rest = Term();
            return rest ? Make(Multiply, product, rest) : Parsed{};
        }
    }
    return {};
}

// Takes one operand with an optional power and no further factors, which leaves them to
// ProductAfter: a/b^2*c divides by b^2 and then multiplies by c.
CalculationParser::Parsed CalculationParser::Divisor()
{
    const Parsed base = SignedPrimary();
    if (!base)
        return {};
    if (At(TOKEN_POWER)) {
        Advance();
        const Parsed exponent = SignedPrimary();
        return exponent ? Make(Power, base, exponent) : Parsed{};
    }
    if (At(TOKEN_SUPERSCRIPT))
        return SuperscriptPower(base);
    return base;
}

// Here a sign covers a single operand, in contrast to Term: 2^-3*4 is (2^-3)*4.
CalculationParser::Parsed CalculationParser::SignedPrimary()
{
    DepthGuard guard(*this);
    if (guard.TooDeep()) {
        FailTooDeep();
        return {};
    }
    if (At(TOKEN_UPLUS) || At(TOKEN_UMINUS)) {
        const bool minus = At(TOKEN_UMINUS);
        Advance();
        const Parsed operand = SignedPrimary();
        if (!operand)
            return {};
        return minus ? Negate(operand) : Make(UnaryPlus, operand, {});
    }
    return Primary();
}

// Each case copies or moves what it needs out of the current token before Advance, which
// overwrites that token.
CalculationParser::Parsed CalculationParser::Primary()
{
    switch (m_current.kind) {
    case TOKEN_NUMBER: {
        const QByteArray text = m_current.value.text;
        Advance();
        return WithSuperscript(NumberLiteral(Number, text, false));
    }
    case TOKEN_DEGREES: {
        const QByteArray text = m_current.value.text;
        Advance();
        return NumberLiteral(NumberDegrees, text, false);
    }
    case TOKEN_NAME: {
        Token name = std::move(m_current);
        Advance();
        return WithSuperscript(ReferenceFromName(name));
    }
    case TOKEN_REFERENCE: {
        Token reference = std::move(m_current);
        Advance();
        return WithSuperscript(ReferenceFromRecord(reference));
    }
    case TOKEN_FUNCTION:
    case TOKEN_USER_FUNCTION:
        return Call();
    case TOKEN_LPAREN: {
        Advance();
        const Parsed inner = Expression();
        if (!inner || !Expect(TOKEN_RPAREN))
            return {};
        // The parentheses get a node of their own, so the tree keeps the brackets of the text.
        return Make(Parentheses, inner, {});
    }
    default:
        Fail();
        return {};
    }
}

CalculationParser::Parsed CalculationParser::Call()
{
    CalcSymbol* function = m_current.value.symbol;
    Advance();
    if (!Expect(TOKEN_LPAREN))
        return {};
    const Parsed arguments = Arguments();
    // A call without arguments gives an empty result too, so m_failed decides whether the list was
    // read.
    if (m_failed || !Expect(TOKEN_RPAREN))
        return {};
    // A missing symbol counts as not built in and gives a UserFunctionCall node.
    const bool builtIn = function && function->stype == BuiltInFunctionSymbol;
    const Parsed call = Make(builtIn ? FunctionCall : UserFunctionCall, {}, arguments);
    if (!call)
        return {};
    call.node->left.symbol = function;
    return WithSuperscript(call);
}

CalculationParser::Parsed CalculationParser::Arguments()
{
    // A call costs the parser more stack than one level of the tree.
    DepthGuard guard(*this);
    if (guard.TooDeep()) {
        FailTooDeep();
        return {};
    }
    if (At(TOKEN_RPAREN))
        return {};
    struct Argument {
        Parsed value;        // no node for an omitted argument
        char separator = 0;  // the separator after it, 0 for the last
    };
    std::vector<Argument> arguments;
    while (!m_failed) {
        Argument argument;
        // A separator where a value is expected means an omitted argument, so f(a;;b) has three
        // arguments.
        if (!IsSeparator(m_current.kind)) {
            argument.value = Expression();
            if (!argument.value)
                return {};
        }
        if (!IsSeparator(m_current.kind)) {
            arguments.push_back(argument);
            break;
        }
        argument.separator = At(TOKEN_COMMA) ? ',' : ';';
        Advance();
        arguments.push_back(argument);
        // A separator right before the closing parenthesis leaves one more omitted argument: f(a;)
        // has two.
        if (At(TOKEN_RPAREN)) {
            arguments.push_back(Argument());
            break;
        }
    }
    if (m_failed)
        return {};
    // A single argument is returned bare, without an ArgumentList node around it.
    if (arguments.size() == 1)
        return arguments.front().value;
    const auto filled = [this](const Parsed& value) { return value ? value : MakeLeaf(EmptyParameter); };
    Parsed chain = filled(arguments.back().value);
    // The chain already holds the last argument, so the loop starts at the one before it: f(a;b;c)
    // becomes List(a, List(b, c)). Each list node keeps the separator that stood behind its left
    // argument.
    for (auto argument = arguments.rbegin() + 1; argument != arguments.rend() && chain; ++argument) {
        const Parsed left = filled(argument->value);
        chain = left ? Make(ArgumentList, left, chain) : Parsed{};
        if (chain)
            chain.node->spacing[3] = static_cast<quint8>(argument->separator);
    }
    return chain;
}

// Reads two bounds and, after a semicolon, either a step or the reals token, which leaves the step
// empty. The result is a ModelRange over a ValueRange and the step.
CalculationParser::Parsed CalculationParser::RangeSpec()
{
    const Parsed from = RangeBound(false);
    if (!from || !Expect(TOKEN_RANGE))
        return {};
    const Parsed to = RangeBound(false);
    if (!to || !Expect(TOKEN_SEMICOLON))
        return {};
    Parsed step;
    if (At(TOKEN_REALS)) {
        Advance();
    } else {
        step = RangeBound(true);
        if (!step)
            return {};
    }
    const Parsed range = Make(ValueRange, from, to);
    return range ? Make(ModelRange, range, step) : Parsed{};
}

CalculationParser::Parsed CalculationParser::RangeBound(bool step)
{
    if (!step && At(TOKEN_INFINITY)) {
        const QByteArray text = m_current.value.text;
        Advance();
        const Parsed infinity = MakeLeaf(Infinity);
        if (infinity) {
            // The sign belongs to the token's text here and is stored as -1, 1 or, without a sign,
            // 0.
            infinity.node->left.byte = text.startsWith('-') ? -1 : (text.startsWith('+') ? 1 : 0);
            infinity.node->right.text = DuplicateText(text);
        }
        return infinity;
    }
    const int sign = At(TOKEN_UPLUS) || At(TOKEN_UMINUS) ? m_current.kind : 0;
    if (sign)
        Advance();
    Parsed value;
    // A number followed by a name is the start of a quantity, so it is left to Quantity; the peek
    // settles this before anything is consumed.
    const bool literal = At(TOKEN_DEGREES) || (At(TOKEN_NUMBER) && PeekNext().kind != TOKEN_NAME);
    if (literal) {
        const int kind = At(TOKEN_DEGREES) ? NumberDegrees : Number;
        const QByteArray text = m_current.value.text;
        Advance();
        value = NumberLiteral(kind, text, false);
    } else {
        value = Quantity();
    }
    if (!value)
        return {};
    if (sign == TOKEN_UPLUS) {
        // A plus sign before a quantity is accepted for a step but is a syntax error for a bound.
        if (!literal && !step) {
            Fail();
            return {};
        }
        return Make(UnaryPlus, value, {});
    }
    return sign == TOKEN_UMINUS ? Negate(value) : value;
}

// Accepts a name or a number with a name, either one optionally divided by a number: 5 a/2 becomes
// (5 a)/2. Anything but a plain number behind the division sign is a syntax error.
CalculationParser::Parsed CalculationParser::Quantity()
{
    Parsed quantity;
    if (At(TOKEN_NUMBER)) {
        const QByteArray text = m_current.value.text;
        Advance();
        const Parsed number = NumberLiteral(Number, text, false);
        if (!number || !At(TOKEN_NAME)) {
            Fail();
            return {};
        }
        Token name = std::move(m_current);
        Advance();
        const Parsed reference = ReferenceFromName(name);
        quantity = reference ? Make(ImplicitMultiply, number, reference) : Parsed{};
    } else if (At(TOKEN_NAME)) {
        Token name = std::move(m_current);
        Advance();
        quantity = ReferenceFromName(name);
    } else {
        Fail();
        return {};
    }
    if (!quantity || !At(TOKEN_DIVIDE))
        return quantity;
    Advance();
    if (!At(TOKEN_NUMBER)) {
        Fail();
        return {};
    }
    const QByteArray text = m_current.value.text;
    Advance();
    const Parsed divisor = NumberLiteral(Number, text, false);
    return divisor ? Make(Divide, quantity, divisor) : Parsed{};
}

// Every node of the tree is created here, so this is where building stops after a failure and
// where the height is checked. The check is needed beside DepthGuard because loops such as the one
// in Expression deepen the tree to the left without recursing.
CalculationParser::Parsed CalculationParser::Make(int kind, Parsed left, Parsed right)
{
    if (m_failed)
        return {};
    const int height = 1 + std::max(left.height, right.height);
    if (height > kMaxFormulaDepth) {
        FailTooDeep();
        return {};
    }
    ASTNode* node = NewNode(kind, &m_service.NodePool());
    node->left.node = left.node;
    node->right.node = right.node;
    return {node, height};
}

CalculationParser::Parsed CalculationParser::MakeLeaf(int kind)
{
    return Make(kind, {}, {});
}

// Folds the minus into a literal where it can, so -5 is one negative literal and not a UnaryMinus
// over 5. Zero is not folded and keeps its UnaryMinus node. For a binary node that passes
// FoldsIntoLeftLiteral, the sign goes into its left literal: the node for 2*3 becomes that for
// -2*3.
CalculationParser::Parsed CalculationParser::Negate(Parsed operand)
{
    if (m_failed || !operand)
        return {};
    ASTNode* node = operand.node;
    if (IsNumberLiteralKind(node->kind) && node->left.number > 0.0) {
        NegateLiteral(node);
        return operand;
    }
    if (FoldsIntoLeftLiteral(node->kind) && node->left.node && IsNumberLiteralKind(node->left.node->kind)) {
        NegateLiteral(node->left.node);
        return operand;
    }
    return Make(UnaryMinus, operand, {});
}

// The service converts the text and supplies the form to be stored; exponent is true for
// superscript digits alone.
CalculationParser::Parsed CalculationParser::NumberLiteral(int kind, const QByteArray& text, bool exponent)
{
    const Parsed literal = MakeLeaf(kind);
    if (!literal)
        return {};
    QByteArray stored;
    literal.node->left.number = m_service.ConvertNumber(text.constData(), exponent, stored);
    literal.node->right.text = DuplicateText(stored);
    return literal;
}

// Expects the superscript to be the current token and copies its text before moving on.
CalculationParser::Parsed CalculationParser::SuperscriptPower(Parsed base)
{
    const QByteArray text = m_current.value.text;
    Advance();
    const Parsed exponent = NumberLiteral(Number, text, true);
    return exponent ? Make(PowerSuperscript, base, exponent) : Parsed{};
}

// Binds the superscript to the operand inside Primary, so Term sees the power as a plain operand:
// a²b is an ImplicitMultiply, while (a)²b goes through ProductAfter and is a Multiply.
CalculationParser::Parsed CalculationParser::WithSuperscript(Parsed operand)
{
    if (!operand || !At(TOKEN_SUPERSCRIPT))
        return operand;
    return SuperscriptPower(operand);
}

CalculationParser::Parsed CalculationParser::ReferenceFromName(Token& name)
{
    const Parsed reference = MakeLeaf(Reference);
    if (!reference)
        return {};
    CalcSymbol* symbol = name.value.symbol;
    reference.node->left.symbol = symbol;
    // Without a symbol the node keeps the written name instead; a symbol of unknown type is
    // reported to the service as undefined.
    if (!symbol)
        reference.node->right.text = DuplicateText(name.value.text);
    else if (symbol->stype == UnknownSymbol)
        m_service.NoteUndefinedSymbol(symbol);
    return reference;
}

CalculationParser::Parsed CalculationParser::ReferenceFromRecord(Token& reference)
{
    // The record stays owned by the token, which the caller keeps alive during this call.
    const ResolvedReference* record = reference.value.reference.get();
    if (!record)
        return MakeLeaf(NoNodeKind);
    if (!record->symbol) {
        const Parsed unresolved = MakeLeaf(Reference);
        if (unresolved)
            unresolved.node->right.text = DuplicateText(record->text);
        return unresolved;
    }
    Parsed unit;
    // The unit node is added when a unit other than -1 or a data group is given; a plain reference
    // has no right child.
    if (record->unit != -1 || !record->dataGroupId.isNull()) {
        Parsed selector;
        int type = 0;
        int number = 0;
        if (!record->dataGroupId.isNull() && m_service.DescribeDataGroup(record->dataGroupId, type, number)) {
            selector = MakeLeaf(DataGroupSelector);
            if (!selector)
                return {};
            selector.node->left.integer = type;
            selector.node->right.integer = number;
        }
        // If the service cannot describe the data group, the selector is empty and the unit node
        // is built without it.
        unit = Make(ReferenceUnit, {}, selector);
        if (!unit)
            return {};
        unit.node->left.integer = record->unit;
    }
    const Parsed resolved = Make(Reference, {}, unit);
    if (resolved)
        resolved.node->left.symbol = record->symbol;
    return resolved;
}

}  // namespace yy
