/*
 * Works out from the tokens alone why a statement did not parse. DiagnoseTokens runs one Walk from
 * left to right, which compares the class of each token with that of the one before and counts
 * brackets, separators and equals signs on the way. Each finding overwrites an earlier code, so
 * the closing checks, for repeated equals signs and then for each bracket kind, outrank those made
 * during the walk. Only a misplaced range, recognised by IsRangeLiteral, ends the walk early.
 */
#include "data/calculator/parser/TokenDiagnosis.h"

#include <map>

#include "data/calculator/parser/FormulaTokens.h"

namespace {

enum TokenClass {
    NoToken = 0,
    OtherToken = 1,
    Operand = 2,
    AssignmentSign = 3,
    Operator = 4,
    Sign = 5,
    FunctionName = 6,
};

constexpr int kUnusedOperatorToken = 283;
constexpr int kNameNotFunctionCode = 6;

// Brackets, separators, the range token and the unary TOKEN_UPLUS and TOKEN_UMINUS all fall into
// OtherToken, so Run compares token numbers where it must tell them apart.
int ClassOf(int token)
{
    switch (token) {
    case TOKEN_NUMBER:
    case TOKEN_DEGREES:
    case TOKEN_NAME:
    case TOKEN_REFERENCE: return Operand;
    case TOKEN_FUNCTION:
    case TOKEN_USER_FUNCTION: return FunctionName;
    case TOKEN_RELOP:
    case kUnusedOperatorToken:
    case TOKEN_TIMES:
    case TOKEN_DIVIDE:
    case TOKEN_POWER: return Operator;
    case TOKEN_PLUS:
    case TOKEN_MINUS: return Sign;
    case TOKEN_ASSIGN: return AssignmentSign;
    default: return OtherToken;
    }
}

// Moves index past "5" (one token) or "-5" (two tokens) and leaves it alone on failure. Binary and
// unary sign tokens both count.
bool IsSignedNumberAt(const std::vector<TokenRecord>& tokens, std::size_t& index)
{
    auto isNumber = [&](std::size_t at) {
        return at < tokens.size() && (tokens[at].token == TOKEN_NUMBER || tokens[at].token == TOKEN_DEGREES);
    };
    if (isNumber(index)) {
        ++index;
        return true;
    }
    if (index >= tokens.size())
        return false;
    const int sign = tokens[index].token;
    if ((sign == TOKEN_PLUS || sign == TOKEN_MINUS || sign == TOKEN_UPLUS || sign == TOKEN_UMINUS) &&
        isNumber(index + 1)) {
        index += 2;
        return true;
    }
    return false;
}

bool IsAt(const std::vector<TokenRecord>& tokens, std::size_t& index, int token)
{
    if (index >= tokens.size() || tokens[index].token != token)
        return false;
    ++index;
    return true;
}

// Opening and closing tokens of one bracket kind.
struct BracketCount {
    int opened = 0;
    int closed = 0;
    int outermostOpen = -1;
    int firstExtraClose = -1;

    void Open(int index)
    {
        // Equal counts mean nothing is open, so this bracket starts a new outermost group: in
        // "[][" the field moves from token 0 to token 2, the one left unclosed.
        if (opened == closed)
            outermostOpen = index;
        ++opened;
    }
    void Close(int index)
    {
        ++closed;
        if (closed > opened && firstExtraClose < 0)
            firstExtraClose = index;
    }
};

// Good for a single Run, since counts and result build up in its members. The token list is held
// by reference and has to outlive it.
class Walk {
public:
    explicit Walk(const std::vector<TokenRecord>& tokens) : m_tokens(tokens) {}

    TokenDiagnosis Run();

private:
    int End(int index) const { return m_tokens[index].column + m_tokens[index].text.size(); }
    void Found(int code) { m_result.code = code; }
    void FoundAt(int code, int first, int last)
    {
        m_result.code = code;
        m_result.hasSpan = true;
        m_result.beginColumn = m_tokens[first].column;
        m_result.endColumn = End(last);
    }
    void FoundAtColumn(int code, int index)
    {
        m_result.code = code;
        m_result.hasSpan = true;
        m_result.beginColumn = m_tokens[index].column;
        m_result.endColumn = m_tokens[index].column + 1;
    }
    void NameIsNoFunction(int nameIndex)
    {
        FoundAt(kNameNotFunctionCode, nameIndex, nameIndex);
        m_result.message = m_tokens[nameIndex].text;
        // An empty call "f()" is reported twice, by CloseParenthesis and by the class check in
        // Run, hence the test for a name already listed.
        if (!m_result.unknownFunctionNames.contains(m_tokens[nameIndex].text))
            m_result.unknownFunctionNames.append(m_tokens[nameIndex].text);
    }
    // True when the walk must end at once.
    bool RangeAfterAssignment(int index);
    void CloseParenthesis(int index);
    void CheckBalance(const BracketCount& count, int openCode);

    const std::vector<TokenRecord>& m_tokens;
    TokenDiagnosis m_result;
    BracketCount m_parentheses;
    BracketCount m_brackets;
    BracketCount m_braces;
    int m_assignments = 0;
    std::vector<int> m_openParentheses;
    std::map<int, bool> m_separatorInside;
};

// Reports code 29 for a range after an equals sign. The span covers the tokens between sign and
// range if there are some, else the range itself when it ends the statement, else what follows it.
// In "a={1..2;1}+3" the sign is token 1 and the range starts at 2 with length 7, so tokens 9 and
// 10 are marked. Ending the walk keeps later checks from overwriting the code.
bool Walk::RangeAfterAssignment(int index)
{
    if (m_assignments == 0)
        return false;
    const int length = IsRangeLiteral(m_tokens, index);
    if (length == 0)
        return false;
    const int sign = m_result.assignmentIndex;
    const int last = static_cast<int>(m_tokens.size()) - 1;
    if (index > sign + 1)
        FoundAt(29, sign + 1, index - 1);
    else if (index + length - 1 == last)
        FoundAt(29, index, last);
    else
        FoundAt(29, index + length, last);
    return true;
}

void Walk::CloseParenthesis(int index)
{
    m_parentheses.Close(index);
    if (m_openParentheses.empty())
        return;
    const int open = m_openParentheses.back();
    m_openParentheses.pop_back();
    const bool separated = m_separatorInside[open];
    m_separatorInside.erase(open);
    // A name before a pair that is empty or has a separator directly inside is taken for a call:
    // "g(1;2)" reports g. In "g((1;2))" the separator belongs to the inner pair, which has no name
    // before it.
    if ((separated || open == index - 1) && open > 0 && m_tokens[open - 1].token == TOKEN_NAME)
        NameIsNoFunction(open - 1);
}

// Unclosed brackets give openCode at the outermost one, surplus closings openCode + 1 at the first
// of them: 34 or 35 for parentheses.
void Walk::CheckBalance(const BracketCount& count, int openCode)
{
    if (count.opened == count.closed)
        return;
    if (count.opened > count.closed && count.outermostOpen >= 0)
        FoundAtColumn(openCode, count.outermostOpen);
    else if (count.firstExtraClose >= 0)
        FoundAtColumn(openCode + 1, count.firstExtraClose);
}

TokenDiagnosis Walk::Run()
{
    int previous = NoToken;
    const int count = static_cast<int>(m_tokens.size());
    for (int i = 0; i < count; ++i) {
        const int token = m_tokens[i].token;
        switch (token) {
        case TOKEN_LPAREN:
            // The stack decides here, not the counts: in ")((" token 1 is the outermost open one,
            // although the earlier ")" has made the counts uneven.
            if (m_openParentheses.empty())
                m_parentheses.outermostOpen = i;
            ++m_parentheses.opened;
            m_openParentheses.push_back(i);
            break;
        case TOKEN_RPAREN: CloseParenthesis(i); break;
        case TOKEN_OPEN_BRACKET: m_brackets.Open(i); break;
        case TOKEN_CLOSE_BRACKET: m_brackets.Close(i); break;
        case TOKEN_LBRACE:
            if (RangeAfterAssignment(i))
                return m_result;
            m_braces.Open(i);
            break;
        case TOKEN_RBRACE: m_braces.Close(i); break;
        case TOKEN_ASSIGN:
            if (++m_assignments == 1)
                m_result.assignmentIndex = i;
            break;
        case TOKEN_COMMA:
        case TOKEN_SEMICOLON:
            if (!m_openParentheses.empty())
                m_separatorInside[m_openParentheses.back()] = true;
            break;
        default: break;
        }

        const int current = ClassOf(token);
        bool skipChecks = false;
        if (previous == FunctionName && token != TOKEN_LPAREN) {
            // A function name right before the first equals sign gets a flag instead of code 5, so
            // that the caller can try it as a quoted left side.
            if (token == TOKEN_ASSIGN && m_assignments == 1 && m_result.assignmentIndex == i) {
                m_result.functionNameAssigned = true;
                skipChecks = true;
            } else {
                Found(5);
            }
        }
        if (!skipChecks) {
            if (current == Operator) {
                if (previous == Operator || previous == Sign)
                    FoundAt(41, i - 1, i - 1);
                else if (previous == NoToken || previous == OtherToken || previous == AssignmentSign)
                    FoundAt(40, i, i);
            } else if (current == AssignmentSign && previous == NoToken) {
                Found(21);
            } else if (current == OtherToken) {
                if (previous == Operator || previous == Sign)
                    FoundAt(41, i - 1, i - 1);
                else if (previous == OtherToken && i >= 2 && m_tokens[i - 2].token == TOKEN_NAME &&
                         m_tokens[i - 1].token == TOKEN_LPAREN && token == TOKEN_RPAREN)
                    NameIsNoFunction(i - 2);
            }
        }
        previous = current;
    }

    // The last token has no successor to expose it in the loop: "a+" ends in class Sign and marks
    // token 1 here.
    if (count > 0) {
        const int last = count - 1;
        if (previous == Operator || previous == Sign)
            FoundAt(41, last, last);
        else if (previous == FunctionName)
            Found(5);
        else if (previous == AssignmentSign)
            Found(21);
    }
    if (m_assignments > 1)
        Found(18);
    CheckBalance(m_parentheses, 34);
    CheckBalance(m_brackets, 36);
    CheckBalance(m_braces, 38);
    return m_result;
}

}  // namespace

int IsRangeLiteral(const std::vector<TokenRecord>& tokens, int index)
{
    // Seven tokens are the least a range takes, as in "{1..2;1}"; a sign before each of the three
    // numbers makes ten the most.
    if (index < 0 || tokens.size() < static_cast<std::size_t>(index) + 7)
        return 0;
    std::size_t at = static_cast<std::size_t>(index);
    if (!IsAt(tokens, at, TOKEN_LBRACE) || !IsSignedNumberAt(tokens, at) || !IsAt(tokens, at, TOKEN_RANGE) ||
        !IsSignedNumberAt(tokens, at) || !IsAt(tokens, at, TOKEN_SEMICOLON) || !IsSignedNumberAt(tokens, at) ||
        !IsAt(tokens, at, TOKEN_RBRACE))
        return 0;
    return static_cast<int>(at) - index;
}

TokenDiagnosis DiagnoseTokens(const std::vector<TokenRecord>& tokens)
{
    return Walk(tokens).Run();
}
