/*
 * Cuts the text of a statement into tokens by measuring every lexical rule at the current position
 * and running the action of the winner. In normal mode the actions return grammar tokens; in
 * listing mode they append the tokens to the service's list and return one common kind. The unary
 * flag, the range state and the parenthesis depth live in the service and decide how later
 * characters are read, so tokens must be taken strictly in text order. Reading a token also has
 * effects, such as creating a name or recording an error, and cannot be repeated without them.
 */
#include "data/calculator/parser/FormulaScanner.h"

#include <cstring>
#include <initializer_list>

#include "data/calculator/parser/FormulaCharacters.h"
#include "data/calculator/parser/IFormulaParseService.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"

namespace {

// The lexical rules in priority order.
enum Rule : int {
    // The values index the length table in LongestMatch, so a rule added or moved here must be
    // added or moved there as well. Order matters only between rules that can match equally long
    // text.
    RulePlus = 1,
    RuleMinus,
    RuleTimes,
    RuleDivide,
    RulePower,
    RuleOpenParenthesis,
    RuleCloseParenthesis,
    RuleOpenBrace,
    RuleCloseBrace,
    RuleAssign,
    RuleComma,
    RuleSemicolon,
    RuleRange,
    RuleGreater,
    RuleLess,
    RuleLessOrEqual,
    RuleGreaterOrEqual,
    RuleNotEqual,
    RuleEqual,
    RuleReals,
    RuleInfinity,
    RulePointNumber,
    RuleCommaNumber,
    RulePointDegrees,
    RuleCommaDegrees,
    RuleSuperscript,
    RuleLineFeed,
    RuleComment,
    RuleBlank,
    RuleContinuation,
    RuleReference,
    RuleName,
    RuleQuotedName,
    RuleUnterminatedReference,
    RuleUnterminatedQuote,
    // Matches one byte whatever it is, and so wins only where no rule above it matches anything.
    RuleUnknownByte,
    RuleListingMarker,
};

constexpr int kUnterminatedQuoteError = 30;
constexpr int kUnterminatedReferenceError = 31;
constexpr int kUnknownCharacterError = 32;
constexpr int kUnmatchedParenthesisError = 35;

const char kDegreeSign[] = "\xC2\xB0";

// A reading position over the text. The Match functions take it by value, so each rule starts from
// the same place and a failed attempt leaves nothing to undo.
class Cursor {
public:
    Cursor(const unsigned char* text, std::size_t length, std::size_t position)
        : m_text(text), m_length(length), m_start(position), m_position(position)
    {
    }

    bool AtEnd() const { return m_position >= m_length; }
    std::size_t Length() const { return m_position - m_start; }
    // A zero byte inside the text looks the same as the end, so loops that skip bytes test AtEnd
    // as well.
    unsigned char Byte() const { return AtEnd() ? 0 : m_text[m_position]; }
    DecodedCharacter Peek() const
    {
        // Length 0 marks the end of the text; an undecodable byte also has code point -1, but
        // length 1.
        return AtEnd() ? DecodedCharacter{-1, 0} : DecodeCharacter(m_text + m_position, m_length - m_position);
    }
    bool Take(const char* literal)
    {
        const std::size_t size = std::strlen(literal);
        // The subtraction is unsigned and needs a position no greater than the length. Skip does
        // not check this, so its callers first make sure that a byte is there.
        if (m_length - m_position < size || std::memcmp(m_text + m_position, literal, size) != 0)
            return false;
        m_position += size;
        return true;
    }
    bool TakeAny(std::initializer_list<const char*> literals)
    {
        // The first literal that fits is taken, not the longest, so no literal in a list may be
        // the beginning of a later one.
        for (const char* literal : literals) {
            if (Take(literal))
                return true;
        }
        return false;
    }
    template <typename Test>
    bool TakeIf(Test test)
    {
        const DecodedCharacter character = Peek();
        if (character.length == 0 || !test(character.codePoint))
            return false;
        m_position += static_cast<std::size_t>(character.length);
        return true;
    }
    template <typename Test>
    int TakeWhile(Test test)
    {
        int count = 0;
        while (TakeIf(test))
            ++count;
        return count;
    }
    void Skip(std::size_t bytes) { m_position += bytes; }
    std::size_t Position() const { return m_position; }
    void Rewind(std::size_t position) { m_position = position; }

private:
    const unsigned char* m_text;
    std::size_t m_length;
    std::size_t m_start;
    std::size_t m_position;
};

std::size_t MatchLiteral(Cursor cursor, std::initializer_list<const char*> literals)
{
    return cursor.TakeAny(literals) ? cursor.Length() : 0;
}

// Digits and separators in any order, then optionally an exponent; degrees
// add the degree sign.
std::size_t MatchNumber(Cursor cursor, bool (*isSeparator)(int), bool degrees)
{
    // Separators may repeat, so 1.2.3 is a single number here. With the point as separator 1..2 is
    // one number too, and a range between two unsigned numbers needs a blank on both sides of its
    // dots.
    const auto isMantissa = [isSeparator](int c) { return IsFormulaDigit(c) || isSeparator(c); };
    if (cursor.TakeWhile(isMantissa) == 0)
        return 0;
    const std::size_t beforeExponent = cursor.Position();
    if (cursor.Take("e") || cursor.Take("E")) {
        if (!cursor.Take("+"))
            cursor.Take("-");
        // Without digits or separators behind it the letter is no exponent: 2ex is read as the
        // number 2, and the next match starts at the e and finds the name ex.
        if (cursor.TakeWhile(isMantissa) == 0)
            cursor.Rewind(beforeExponent);
    }
    // With the sign this match is two bytes longer than the plain number and wins; without it the
    // rule drops out and the plain number stands.
    if (degrees && !cursor.Take(kDegreeSign))
        return 0;
    return cursor.Length();
}

std::size_t MatchSuperscript(Cursor cursor)
{
    cursor.TakeAny({"\u207A", "\u207B"});
    // A raised sign without a digit is no exponent and matches nothing.
    return cursor.TakeWhile(IsSuperscriptDigit) > 0 ? cursor.Length() : 0;
}

std::size_t MatchName(Cursor cursor)
{
    // The first character may not be an ASCII digit, a point or an underscore, which are allowed
    // further on: x2 is one name, while 2x is a number followed by a name.
    if (!cursor.TakeIf(IsNameCharacter))
        return 0;
    cursor.TakeWhile([](int c) { return IsNameCharacter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_'; });
    return cursor.Length();
}

// open, characters other than close and line feed, then close (closed) or
// a line feed that is left unread (unterminated).
std::size_t MatchDelimited(Cursor cursor, char open, char close, bool closed, bool needsContent)
{
    if (cursor.Byte() != static_cast<unsigned char>(open))
        return 0;
    // The opening character is passed before the search, since for quotes it equals the closing
    // one and would end the name at once.
    cursor.Skip(1);
    std::size_t content = 0;
    while (!cursor.AtEnd() && cursor.Byte() != static_cast<unsigned char>(close) && cursor.Byte() != '\n') {
        cursor.Skip(1);
        ++content;
    }
    // A bracket directly before the line feed thus falls through to the unknown byte, while a lone
    // quote there counts as unterminated.
    if (needsContent && content == 0)
        return 0;
    // The loop stops on the closing character without taking it, hence the extra 1. Text that runs
    // out with neither a closing character nor a line feed matches neither form.
    if (closed)
        return cursor.Byte() == static_cast<unsigned char>(close) ? cursor.Length() + 1 : 0;
    return cursor.Byte() == '\n' ? cursor.Length() : 0;
}

std::size_t MatchComment(Cursor cursor)
{
    if (!cursor.Take("//"))
        return 0;
    // The line feed stays unread, so a statement with a comment behind it still gets its end
    // token.
    while (!cursor.AtEnd() && cursor.Byte() != '\n')
        cursor.Skip(1);
    return cursor.Length();
}

std::size_t MatchBlank(Cursor cursor)
{
    // One blank is taken per match; a run of them goes through the loop of NextToken several
    // times.
    if (cursor.TakeAny({" ", "\t", "\u00A0"}))
        return cursor.Length();
    return cursor.TakeIf(IsDirectionMark) ? cursor.Length() : 0;
}

// A quoted name's text without the direction marks the printer puts in it.
QByteArray WithoutDirectionMarks(const QByteArray& text)
{
    QByteArray clean;
    clean.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
    for (int i = 0; i < text.size();) {
        const DecodedCharacter character = DecodeCharacter(bytes + i, static_cast<std::size_t>(text.size() - i));
        if (!IsDirectionMark(character.codePoint))
            clean.append(text.constData() + i, character.length);
        i += character.length;
    }
    return clean;
}

int RelationKind(int rule)
{
    switch (rule) {
    case RuleGreater:
        return Greater;
    case RuleLess:
        return Less;
    case RuleLessOrEqual:
        return LessOrEqual;
    case RuleGreaterOrEqual:
        return GreaterOrEqual;
    case RuleNotEqual:
        return NotEqual;
    default:
        return Equal;
    }
}

// The token a rule gives in listing mode; 0 for the rules that list nothing.
int ListedTokenOf(int rule)
{
    switch (rule) {
    case RulePlus: return TOKEN_PLUS;
    case RuleMinus: return TOKEN_MINUS;
    case RuleTimes: return TOKEN_TIMES;
    case RuleDivide: return TOKEN_DIVIDE;
    case RulePower: return TOKEN_POWER;
    case RuleOpenParenthesis: return TOKEN_LPAREN;
    case RuleCloseParenthesis: return TOKEN_RPAREN;
    case RuleOpenBrace: return TOKEN_LBRACE;
    case RuleCloseBrace: return TOKEN_RBRACE;
    case RuleAssign: return TOKEN_ASSIGN;
    case RuleComma: return TOKEN_COMMA;
    case RuleSemicolon: return TOKEN_SEMICOLON;
    case RuleRange: return TOKEN_RANGE;
    case RuleReals: return TOKEN_REALS;
    case RuleInfinity: return TOKEN_INFINITY;
    case RulePointNumber:
    case RuleCommaNumber: return TOKEN_NUMBER;
    case RulePointDegrees:
    case RuleCommaDegrees: return TOKEN_DEGREES;
    case RuleSuperscript: return TOKEN_SUPERSCRIPT;
    case RuleReference: return TOKEN_REFERENCE;
    default:
        // Relies on the six comparison rules standing next to each other in the enumeration.
        return rule >= RuleGreater && rule <= RuleEqual ? TOKEN_RELOP : 0;
    }
}

}  // namespace

// A null text counts as empty, so the first call already returns the end of input.
FormulaScanner::FormulaScanner(const char* text, std::size_t length, ZCalcParserLib::IFormulaParseService& service)
    : m_text(reinterpret_cast<const unsigned char*>(text)), m_length(text ? length : 0), m_service(service)
{
}

FormulaScanner::Match FormulaScanner::LongestMatch() const
{
    const Cursor at(m_text, m_length, m_position);
    const bool comma = m_service.GetDecimalComma();
    // The leading 0 fills the place of rule 0, which does not exist, so that the index equals the
    // rule number. The decimal separator is asked for at every match; the number rules of the
    // other separator get length 0 and cannot win.
    const std::size_t lengths[] = {
        0,
        MatchLiteral(at, {"+", "\u02D6"}),
        MatchLiteral(at, {"-", "\u02D7", "\u2212"}),
        MatchLiteral(at, {"*", "\u00D7", "\u2715", "\u2716"}),
        MatchLiteral(at, {"/", "\u00F7", "\u2044", "\u2215"}),
        MatchLiteral(at, {"^"}),
        MatchLiteral(at, {"("}),
        MatchLiteral(at, {")"}),
        MatchLiteral(at, {"{"}),
        MatchLiteral(at, {"}"}),
        MatchLiteral(at, {"="}),
        MatchLiteral(at, {","}),
        MatchLiteral(at, {";"}),
        MatchLiteral(at, {".."}),
        MatchLiteral(at, {">"}),
        MatchLiteral(at, {"<"}),
        MatchLiteral(at, {"<=", "\u2264"}),
        MatchLiteral(at, {">=", "\u2265"}),
        MatchLiteral(at, {"<>", "\u2260"}),
        MatchLiteral(at, {"==", "\u2261"}),
        MatchLiteral(at, {"\u211D"}),
        MatchLiteral(at, {"\u221E", "+\u221E", "-\u221E"}),
        comma ? 0 : MatchNumber(at, IsFormulaPoint, false),
        comma ? MatchNumber(at, IsFormulaComma, false) : 0,
        comma ? 0 : MatchNumber(at, IsFormulaPoint, true),
        comma ? MatchNumber(at, IsFormulaComma, true) : 0,
        MatchSuperscript(at),
        MatchLiteral(at, {"\n"}),
        MatchComment(at),
        MatchBlank(at),
        MatchLiteral(at, {"\\\n"}),
        MatchDelimited(at, '[', ']', true, false),
        MatchName(at),
        MatchDelimited(at, '"', '"', true, false),
        MatchDelimited(at, '[', ']', false, true),
        MatchDelimited(at, '"', '"', false, false),
        1,
        MatchLiteral(at, {"@@@"}),
    };
    Match best;
    for (int rule = RulePlus; rule <= RuleListingMarker; ++rule) {
        // The strict comparison keeps the earlier rule on a tie. A lone run of Arabic-Indic digits
        // matches both as number and as name, and becomes a number because that rule comes first.
        // A plus before U+221E gives 1 byte as an operator but 4 as infinity, so infinity wins.
        if (lengths[rule] > best.length)
            best = {rule, lengths[rule]};
    }
    // The length is at least 1, because the entry for an unknown byte is fixed at 1; the loop in
    // NextToken depends on this to move forward.
    return best;
}

QByteArray FormulaScanner::MatchedText(const Match& match) const
{
    // Reads at m_position, so it gives the right text only until NextToken moves on.
    return QByteArray(reinterpret_cast<const char*>(m_text + m_position), static_cast<int>(match.length));
}

void FormulaScanner::SetUnary(bool unary)
{
    m_service.SetUnaryFlag(unary);
}

// An opening brace, two dots, a semicolon and a closing brace take the range state through 0, 1,
// 2, 3 and back to 0. A token out of turn changes nothing: a semicolon in state 0 leaves it at 0.
void FormulaScanner::StepRange(int from, int to)
{
    if (m_service.GetRangeState() == from)
        m_service.SetRangeState(to);
}

int FormulaScanner::NextToken(TokenValue& value, FormulaLocation& location)
{
    value = TokenValue();
    // The scanner keeps no line or column itself, so the caller must pass the location of the
    // previous call again. The beginning is set once per call and not per match: from column 1,
    // two blanks and a name of three bytes give a token from 1 to 6.
    location.beginLine = location.endLine;
    location.beginColumn = location.endColumn;
    while (m_position < m_length) {
        const Match match = LongestMatch();
        if (match.rule == RuleLineFeed) {
            ++location.endLine;
            location.endColumn = 1;
        } else {
            // Columns count bytes, not characters. A backslash with its line feed adds two columns
            // and does not start a new line.
            location.endColumn += static_cast<int>(match.length);
        }
        const int token = m_listing ? ListingAction(match, value, location) : NormalAction(match, value, location);
        // This has to follow the action, which still reads the matched text at the old position.
        m_position += match.length;
        if (token >= 0)
            return token;
    }
    return TOKEN_END_OF_INPUT;
}

int FormulaScanner::NameToken(const Match& match, TokenValue& value)
{
    // The quotes of a quoted name stay in the text and are part of what is looked up.
    value.text = MatchedText(match);
    if (match.rule == RuleQuotedName)
        value.text = WithoutDirectionMarks(value.text);
    // Functions come first, so a name that is already a function never becomes a variable here.
    if (CalcSymbol* function = m_service.FindSymbol(value.text.constData())) {
        value.symbol = function;
        return function->stype == UserFunctionSymbol ? TOKEN_USER_FUNCTION : TOKEN_FUNCTION;
    }
    // The scope is the one in force when the token is scanned, which for a token read ahead is
    // before the parser has dealt with the token in front of it.
    value.symbol = m_service.FindOrCreateName(value.text.constData(), m_service.GetCurrentScope(), true);
    return TOKEN_NAME;
}

int FormulaScanner::NormalAction(const Match& match, TokenValue& value, const FormulaLocation& location)
{
    // Cases that break share the flag update at the end; cases that return have set the unary flag
    // themselves or leave it as it was. The flag is set where an operand may begin.
    int token = -1;
    bool operand = false;
    switch (match.rule) {
    case RulePlus: {
        // A plus is a sign only in the last part of a range, after its semicolon; elsewhere it is
        // the operator even where an operand is due.
        const bool sign = m_service.GetUnaryFlag() && m_service.GetRangeState() == 3;
        SetUnary(!sign);
        return sign ? TOKEN_UPLUS : TOKEN_PLUS;
    }
    case RuleMinus: {
        // In a - -b the name clears the flag, so the first minus is the operator and sets it, and
        // the second is the sign. The sign clears the flag again, so a third minus would be an
        // operator.
        const bool sign = m_service.GetUnaryFlag();
        SetUnary(!sign);
        return sign ? TOKEN_UMINUS : TOKEN_MINUS;
    }
    case RuleTimes: token = TOKEN_TIMES; break;
    case RuleDivide: token = TOKEN_DIVIDE; break;
    case RulePower: token = TOKEN_POWER; break;
    case RuleOpenParenthesis:
        m_service.ChangeParenthesisDepth(1);
        token = TOKEN_LPAREN;
        break;
    case RuleCloseParenthesis:
        // The error is recorded, yet the token is still handed to the parser.
        if (m_service.ChangeParenthesisDepth(-1) < 0)
            m_service.RecordScannerError(kUnmatchedParenthesisError, ")", location);
        SetUnary(false);
        return TOKEN_RPAREN;
    case RuleOpenBrace:
        StepRange(0, 1);
        token = TOKEN_LBRACE;
        break;
    case RuleCloseBrace:
        StepRange(3, 0);
        SetUnary(false);
        return TOKEN_RBRACE;
    case RuleAssign: token = TOKEN_ASSIGN; break;
    case RuleComma:
        // With the decimal comma, a comma standing alone is skipped like a blank. It ties with the
        // number rule at one byte and gets here because its own rule is earlier.
        if (m_service.GetDecimalComma())
            return -1;
        token = TOKEN_COMMA;
        break;
    case RuleSemicolon:
        StepRange(2, 3);
        token = TOKEN_SEMICOLON;
        break;
    case RuleRange:
        StepRange(1, 2);
        token = TOKEN_RANGE;
        break;
    case RuleGreater:
    case RuleLess:
    case RuleLessOrEqual:
    case RuleGreaterOrEqual:
    case RuleNotEqual:
    case RuleEqual:
        value.nodeKind = RelationKind(match.rule);
        token = TOKEN_RELOP;
        break;
    case RuleReals:
        SetUnary(false);
        return TOKEN_REALS;
    case RuleInfinity:
        // The text can begin with a sign, since a plus or minus directly before U+221E is part of
        // this token.
        value.text = MatchedText(match);
        SetUnary(false);
        return TOKEN_INFINITY;
    case RulePointNumber:
    case RuleCommaNumber:
    case RulePointDegrees:
    case RuleCommaDegrees:
        value.text = MatchedText(match);
        token = ListedTokenOf(match.rule);
        operand = true;
        break;
    case RuleSuperscript:
        value.text = m_service.ConvertSuperscript(MatchedText(match).constData());
        token = TOKEN_SUPERSCRIPT;
        operand = true;
        break;
    case RuleLineFeed:
        SetUnary(false);
        return TOKEN_END;
    case RuleComment:
        m_service.PrintConsole("Found comment");
        return -1;
    case RuleBlank:
        return -1;
    case RuleContinuation:
        m_service.PrintConsole("c> ");
        return -1;
    case RuleReference:
        value.reference = m_service.ResolveReference(WithoutDirectionMarks(MatchedText(match)).constData());
        token = TOKEN_REFERENCE;
        operand = true;
        break;
    case RuleName:
    case RuleQuotedName:
        token = NameToken(match, value);
        m_service.NoteOperandPosition(location);
        // The flag stays as it was after a function name; an opening parenthesis behind it sets
        // it.
        if (token != TOKEN_NAME)
            return token;
        SetUnary(false);
        return token;
    case RuleUnterminatedReference:
        // The whole unterminated text is recorded and passed over, and scanning goes on at the
        // line feed.
        m_service.RecordScannerError(kUnterminatedReferenceError, MatchedText(match).constData(), location);
        return -1;
    case RuleUnterminatedQuote:
        m_service.RecordScannerError(kUnterminatedQuoteError, MatchedText(match).constData(), location);
        return -1;
    case RuleListingMarker:
        // Takes effect from the next match on, within the same call of NextToken.
        m_listing = true;
        return -1;
    default:
        m_service.RecordScannerError(kUnknownCharacterError, MatchedText(match).constData(), location);
        return -1;
    }
    if (operand) {
        m_service.NoteOperandPosition(location);
        SetUnary(false);
    } else {
        SetUnary(true);
    }
    return token;
}

int FormulaScanner::ListedToken(int token, const QByteArray& text)
{
    // The kind and text go to the service's list, while the parser sees the same token for every
    // entry.
    m_service.AppendToken(token, text.constData());
    return TOKEN_LISTED;
}

// Listing leaves the unary flag, the range state and the parenthesis depth alone, so a minus is
// always listed as the operator and a comma is listed even with the decimal comma.
int FormulaScanner::ListingAction(const Match& match, TokenValue& value, const FormulaLocation& location)
{
    switch (match.rule) {
    case RuleLineFeed:
        // A line feed does not end the statement in this mode.
        m_service.PrintConsole("\n");
        return -1;
    case RuleComment:
    case RuleBlank:
    case RuleContinuation:
        return -1;
    case RuleName:
    case RuleQuotedName:
        // Names are still looked up, and created if unknown, exactly as in normal mode.
        return ListedToken(NameToken(match, value), MatchedText(match));
    case RuleUnterminatedReference:
        m_service.RecordListingError(kUnterminatedReferenceError, MatchedText(match).constData(), location);
        return TOKEN_LISTED;
    case RuleUnterminatedQuote:
        m_service.RecordListingError(kUnterminatedQuoteError, MatchedText(match).constData(), location);
        return TOKEN_LISTED;
    case RuleUnknownByte:
        m_service.RecordListingError(kUnknownCharacterError, MatchedText(match).constData(), location);
        return TOKEN_LISTED;
    case RuleListingMarker:
        m_listing = false;
        return -1;
    default:
        // Every rule that gets here has a token in ListedTokenOf, so 0 is never listed.
        return ListedToken(ListedTokenOf(match.rule), MatchedText(match));
    }
}
