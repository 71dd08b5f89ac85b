/*
 * Walks a parsed tree beside the text it came from and stores in each node how many bytes of
 * spacing stand before its tokens. A single position moves through the text; each node searches
 * from there for its own token and lets its children do the same, so nodes must be visited in the
 * order in which they are written. A token that cannot be found stops the walk with false, and
 * counts stored before that stay in the nodes. Names can be looked for in the user's spelling,
 * which the caller supplies for each symbol.
 */
#include "data/calculator/parser/FormulaSpacing.h"

#include <cctype>
#include <cstring>

#include "data/calculator/parser/FormulaCharacters.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/TransformBinding.h"

namespace {

// The one-character forms of the two-character comparisons.
constexpr const char* kNotEqualSign = "\xE2\x89\xA0";
constexpr const char* kIdenticalSign = "\xE2\x89\xA1";
constexpr const char* kGreaterOrEqualSign = "\xE2\x89\xA5";
constexpr const char* kLessOrEqualSign = "\xE2\x89\xA4";
constexpr const char* kInfinitySign = "\xE2\x88\x9E";

// Serves one walk over one text. Text and spellings are referred to, not copied, and must outlive
// the pass.
class SpacingPass {
public:
    SpacingPass(const char* text, const SpelledNames& spelledNames)
        : m_text(text), m_length(std::strlen(text)), m_spelledNames(spelledNames)
    {
    }

    bool Match(ASTNode* node);

private:
    // The blank bytes between two positions: direction marks the text printer
    // wrote are not the user's spacing.
    quint8 Gap(std::size_t from, std::size_t to) const;

    // For this and the next two, count may be null when the gap is of no interest; it is written
    // only on success.
    bool MatchCharacter(char character, quint8* count);
    bool MatchText(const char* token, quint8* count);
    bool MatchBracketedName(const char* name, quint8* count);
    bool MatchReference(ASTNode* node);
    bool MatchBinary(ASTNode* node, char sign);
    bool MatchComparison(ASTNode* node, const char* text, const char* oneCharacter);
    bool MatchPowerSuperscript(ASTNode* node);
    bool MatchCall(ASTNode* node, const CalcSymbol* function);
    bool MatchArgumentList(ASTNode* node);
    bool MatchFunctionDefinition(ASTNode* node);

    const char* m_text;
    std::size_t m_length;
    // Stands just behind the last token matched. It goes back only when MatchComparison tries its
    // second form.
    std::size_t m_position = 0;
    const SpelledNames& m_spelledNames;
};

quint8 SpacingPass::Gap(std::size_t from, std::size_t to) const
{
    std::size_t blanks = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_text);
    for (std::size_t at = from; at < to;) {
        const DecodedCharacter character = DecodeCharacter(bytes + at, to - at);
        // Everything but a direction mark counts, in bytes: a no-break space adds 2, and any other
        // text the search has jumped over is included.
        if (!IsDirectionMark(character.codePoint))
            blanks += static_cast<std::size_t>(character.length);
        at += static_cast<std::size_t>(character.length);
    }
    // The count has one byte of room and wraps around: 300 becomes 44.
    return static_cast<quint8>(blanks % 256);
}

bool SpacingPass::MatchCharacter(char character, quint8* count)
{
    // Finds the next occurrence however far away it is. An ASCII character cannot be hit inside a
    // longer UTF-8 character, whose bytes are all 0x80 or above.
    const void* found = m_position < m_length ? std::memchr(m_text + m_position, character, m_length - m_position)
                                              : nullptr;
    if (!found)
        return false;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - m_text);
    if (count)
        *count = Gap(m_position, at);
    m_position = at + 1;
    return true;
}

bool SpacingPass::MatchText(const char* token, quint8* count)
{
    // An empty token is refused, because strstr would find it at once without moving forward.
    if (!token || !*token || m_position > m_length)
        return false;
    const char* found = std::strstr(m_text + m_position, token);
    if (!found)
        return false;
    const std::size_t at = static_cast<std::size_t>(found - m_text);
    const std::size_t end = at + std::strlen(token);
    const std::size_t start = m_position;
    std::size_t gapEnd = at;
    m_position = end;
    // The quotes of a quoted name, and direction marks inside them, belong to
    // the name.
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_text);
    std::size_t open = at;
    // Looks back no further than the old position, so nothing that belongs to the previous token
    // is taken.
    while (const std::size_t mark = DirectionMarkLengthBefore(bytes + start, bytes + open))
        open -= mark;
    std::size_t close = end;
    while (const std::size_t mark = DirectionMarkLengthAt(bytes + close, m_length - close))
        close += mark;
    // Unequal to start means there is a byte of this gap to look at before the name; at the end of
    // the text, close reads the terminating zero. For 2 * "ab" with the position behind the sign,
    // the name is found at 5, the gap ends at the quote at 4 and counts 1, and the position
    // becomes 8.
    if (open != start && m_text[open - 1] == '"' && m_text[close] == '"') {
        gapEnd = open - 1;
        m_position = close + 1;
    }
    if (count)
        *count = Gap(start, gapEnd);
    return true;
}

bool SpacingPass::MatchBracketedName(const char* name, quint8* count)
{
    const std::size_t length = std::strlen(name);
    // Names without an opening bracket take the general search, which also deals with quotes.
    if (length == 0 || name[0] != '[')
        return MatchText(name, count);
    if (name[length - 1] != ']' || m_position >= m_length)
        return false;
    const char* open = std::strchr(m_text + m_position, '[');
    // The closing bracket is left out of the comparison and searched for separately, so direction
    // marks in front of it do no harm: for [ab] three bytes are compared. Only the first opening
    // bracket ahead is tried.
    if (!open || std::strncmp(open, name, length - 1) != 0)
        return false;
    const char* close = std::strchr(open + length - 1, ']');
    if (!close)
        return false;
    if (count)
        *count = Gap(m_position, static_cast<std::size_t>(open - m_text));
    m_position = static_cast<std::size_t>(close - m_text) + 1;
    return true;
}

bool SpacingPass::MatchReference(ASTNode* node)
{
    const CalcSymbol* symbol = node->left.symbol;
    if (!symbol || !symbol->name)
        return false;
    // A known spelling must stand right behind the blanks and marks; it is not searched for
    // further on, where a short one could be hit inside another word. If it is not there, the
    // symbol's own name is searched for.
    const auto spelled = m_spelledNames.constFind(symbol);
    if (spelled != m_spelledNames.constEnd()) {
        std::size_t at = m_position;
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_text);
        for (std::size_t mark = 0; at < m_length; at += mark) {
            // The byte is unsigned, as isspace requires; a negative char would be outside its
            // range.
            mark = std::isspace(bytes[at]) ? 1 : DirectionMarkLengthAt(bytes + at, m_length - at);
            if (mark == 0)
                break;
        }
        const std::size_t written = static_cast<std::size_t>(spelled->size());
        if (at + written <= m_length && std::memcmp(m_text + at, spelled->constData(), written) == 0) {
            node->spacing[0] = Gap(m_position, at);
            m_position = at + written;
            return true;
        }
    }
    return MatchBracketedName(symbol->name, &node->spacing[0]);
}

bool SpacingPass::MatchBinary(ASTNode* node, char sign)
{
    // The evaluation order of && is the writing order. In a, two blanks, +, one blank, b, this
    // node stores 2 for the sign, and the blank after it goes to b.
    return Match(node->left.node) && MatchCharacter(sign, &node->spacing[0]) && Match(node->right.node);
}

bool SpacingPass::MatchComparison(ASTNode* node, const char* text, const char* oneCharacter)
{
    const std::size_t start = m_position;
    if (Match(node->left.node) && MatchText(text, &node->spacing[0]) && Match(node->right.node))
        return true;
    // The first attempt may have moved past the left operand, so it is matched again from the
    // start; that stores the same counts once more before the one-character sign is tried.
    m_position = start;
    return Match(node->left.node) && MatchText(oneCharacter, &node->spacing[0]) && Match(node->right.node);
}

bool SpacingPass::MatchPowerSuperscript(ASTNode* node)
{
    if (!Match(node->left.node))
        return false;
    ASTNode* exponent = node->right.node;
    // Any other exponent is accepted without a search, and the position stays behind the base.
    if (!exponent || exponent->kind != Number)
        return true;
    QByteArray superscript;
    // The node holds the exponent in ASCII, so it is converted before the search: -2 is looked for
    // as U+207B U+00B2. The gap goes to the exponent's node, not to the power.
    return exponent->right.text && AsciiToSuperscript(exponent->right.text, superscript) &&
           MatchText(superscript.constData(), &exponent->spacing[0]);
}

bool SpacingPass::MatchCall(ASTNode* node, const CalcSymbol* function)
{
    // The three counts belong to the name, the opening and the closing parenthesis. A missing
    // function, as with a transform call without a binding, fails here.
    if (!function || !MatchText(function->name, &node->spacing[0]) || !MatchCharacter('(', &node->spacing[1]))
        return false;
    if (node->right.node && !Match(node->right.node))
        return false;
    return MatchCharacter(')', &node->spacing[2]);
}

bool SpacingPass::MatchArgumentList(ASTNode* node)
{
    if (!Match(node->left.node))
        return false;
    const char* comma = m_position < m_length ? std::strchr(m_text + m_position, ',') : nullptr;
    const char* semicolon = m_position < m_length ? std::strchr(m_text + m_position, ';') : nullptr;
    if (!comma && !semicolon)
        return false;
    // The nearer of the two separates the arguments: a comma at 5 and a semicolon at 9 give the
    // comma.
    const char separator = !semicolon || (comma && comma < semicolon) ? ',' : ';';
    // This byte holds the separator character itself, not a count.
    node->spacing[3] = static_cast<quint8>(separator);
    if (!MatchCharacter(separator, &node->spacing[0]))
        return false;
    // A list may end without a right part once its separator has been found.
    return !node->right.node || Match(node->right.node);
}

bool SpacingPass::MatchFunctionDefinition(ASTNode* node)
{
    // Matches the head, a brace, the name, a parenthesised list, a brace and the equals sign. The
    // search for the closing parenthesis jumps over the parameters, so no spacing is kept for
    // them.
    if (!node->left.symbol || !MatchCharacter('{', nullptr) || !MatchText(node->left.symbol->name, &node->spacing[0]) ||
        !MatchCharacter(')', nullptr) || !MatchCharacter('}', &node->spacing[1]) ||
        !MatchCharacter('=', &node->spacing[2]))
        return false;
    ASTNode* body = node->right.node;
    if (!body)
        return true;
    // A pair as body stands in braces that the general case in Match does not look for. Its three
    // counts go to the body's node, and no semicolon is expected after the closing brace, unlike
    // after a single statement.
    if (body->kind == StatementPair)
        return MatchCharacter('{', &body->spacing[0]) && Match(body->left.node) &&
               MatchCharacter(';', &body->spacing[1]) && Match(body->right.node) &&
               MatchCharacter('}', &body->spacing[2]);
    return Match(body) && MatchCharacter(';', &node->spacing[3]);
}

// Each case takes its tokens and children in text order. A null child fails, so cases with an
// optional part test for it first.
bool SpacingPass::Match(ASTNode* node)
{
    if (!node)
        return false;
    switch (node->kind) {
    case Number:
    case NumberDegrees: return node->right.text && MatchText(node->right.text, &node->spacing[0]);
    case Reference: return MatchReference(node);
    case Add: return MatchBinary(node, '+');
    case Subtract: return MatchBinary(node, '-');
    case Multiply: return MatchBinary(node, '*');
    case Divide: return MatchBinary(node, '/');
    case Power: return MatchBinary(node, '^');
    case Greater: return MatchBinary(node, '>');
    case Less: return MatchBinary(node, '<');
    // There is no sign to find; the space between the factors is counted by the first token of the
    // right one.
    case ImplicitMultiply: return Match(node->left.node) && Match(node->right.node);
    case NotEqual: return MatchComparison(node, "<>", kNotEqualSign);
    case Equal: return MatchComparison(node, "==", kIdenticalSign);
    case GreaterOrEqual: return MatchComparison(node, ">=", kGreaterOrEqualSign);
    case LessOrEqual: return MatchComparison(node, "<=", kLessOrEqualSign);
    case UnaryPlus: return MatchCharacter('+', &node->spacing[0]) && Match(node->left.node);
    case UnaryMinus: return MatchCharacter('-', &node->spacing[0]) && Match(node->left.node);
    case PowerSuperscript: return MatchPowerSuperscript(node);
    case FunctionCall:
    case UserFunctionCall: return MatchCall(node, node->left.symbol);
    case TransformCall: return MatchCall(node, node->left.binding ? node->left.binding->functionSymbol : nullptr);
    case ArgumentList: return MatchArgumentList(node);
    case Assignment:
    case BadAssignment:
        return node->left.symbol && MatchText(node->left.symbol->name, &node->spacing[0]) &&
               MatchCharacter('=', &node->spacing[1]) && Match(node->right.node);
    case Parentheses:
        return MatchCharacter('(', &node->spacing[0]) && Match(node->left.node) &&
               MatchCharacter(')', &node->spacing[1]);
    case ExpressionString: return node->left.text && MatchText(node->left.text, &node->spacing[0]);
    case ModelRange:
        // The semicolon is required even when no step follows it.
        return MatchCharacter('{', &node->spacing[0]) && Match(node->left.node) &&
               MatchCharacter(';', &node->spacing[1]) && (!node->right.node || Match(node->right.node)) &&
               MatchCharacter('}', &node->spacing[2]);
    case ValueRange:
        // One blank on each side belongs to the token, so only further blanks before it are
        // counted: with two blanks before the dots and one after, the count is 1 and the right
        // bound gets 0.
        return Match(node->left.node) && MatchText(" .. ", &node->spacing[0]) && Match(node->right.node);
    case BranchIfThen:
        return MatchText("if", &node->spacing[0]) && Match(node->left.node) && MatchText("then", &node->spacing[1]) &&
               Match(node->right.node) && MatchCharacter(';', &node->spacing[2]);
    // Takes the word if and the condition; what follows is left to the right child.
    case BranchIfThEl: return MatchText("if", &node->spacing[0]) && Match(node->left.node) && Match(node->right.node);
    case BranchThenElse:
        return MatchText("then", &node->spacing[0]) && Match(node->left.node) &&
               MatchCharacter(';', &node->spacing[1]) && MatchText("else", &node->spacing[2]) &&
               Match(node->right.node) && MatchCharacter(';', &node->spacing[3]);
    case Infinity: return MatchText(kInfinitySign, &node->spacing[0]);
    // Nothing is written for it, so the position stays where it is.
    case EmptyParameter: return true;
    case FunctionDefinition: return MatchFunctionDefinition(node);
    case StatementPair:
        return Match(node->left.node) && MatchCharacter(';', &node->spacing[1]) && Match(node->right.node);
    default: return false;  // units, absolute values and selectors are not written as tokens of their own
    }
}

}  // namespace

bool AsciiToSuperscript(const QByteArray& text, QByteArray& superscript)
{
    // Indexed by the digit. One, two and three take two bytes, the others three.
    static const char* const kDigits[10] = {"\xE2\x81\xB0", "\xC2\xB9",     "\xC2\xB2",     "\xC2\xB3",
                                            "\xE2\x81\xB4", "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7",
                                            "\xE2\x81\xB8", "\xE2\x81\xB9"};
    superscript.clear();
    for (const char character : text) {
        if (character >= '0' && character <= '9')
            superscript += kDigits[character - '0'];
        else if (character == '-')
            superscript += "\xE2\x81\xBB";
        else if (character == '+')
            superscript += "\xE2\x81\xBA";
        else
            return false;
    }
    return true;
}

bool MeasureSpacing(ASTNode* root, const char* text, const SpelledNames& spelledNames)
{
    if (!root || !text)
        return false;
    // Each call makes its own pass, starting at the beginning of the text, which must end with a
    // zero byte. Text left over behind the last token does not change the result.
    return SpacingPass(text, spelledNames).Match(root);
}
