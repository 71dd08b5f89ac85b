/*
 * Turns an equation text into a tree of linked tokens in two passes. The constructor splits the
 * text and steps over a leading name and "=", then BuildTree walks the tokens through the shared
 * m_position, calling itself for each opening bracket. Every stretch between brackets and commas
 * goes to BuildFromInfix, which reduces it to one root. The links in children point into m_tokens,
 * so the tree lives no longer than the parser. Since m_position is not rewound, the tree can be
 * built only once.
 */
#include "hardware/sensors/equations/MacroInfixParser.h"

#include <QtCore/QDebug>

namespace {

// Each of these ends the token before it and becomes a token itself. "!" is not among them, so it
// is an operator only when it stands alone, between spaces or delimiters.
const QString EquationDelimiters = QStringLiteral("(),;=+-*/^%");

// Zero means "not an operator"; AddToken relies on that to classify the token.
int OperatorPrecedence(const QString& text)
{
    if (text == QLatin1String("+") || text == QLatin1String("-"))
        return 1;
    if (text == QLatin1String("*") || text == QLatin1String("/") || text == QLatin1String("%"))
        return 2;
    if (text == QLatin1String("^"))
        return 3;
    if (text == QLatin1String("!"))
        return 4;
    return 0;
}

bool IsDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsExponentLetter(QChar c)
{
    return c == QLatin1Char('e') || c == QLatin1Char('E');
}

void LogSegmentFailure()
{
    qDebug().noquote() << QStringLiteral("Failed to build tree from infix");
}

}  // namespace

MacroInfixParser::MacroInfixParser(const QString& text)
{
    Tokenize(text);
    if (m_tokens.size() >= 2 && m_tokens[1]->text == QLatin1String("=")) {
        m_assignedName = m_tokens[0]->text;
        m_position = 2;
    }
}

// Number mode exists so that the sign of an exponent does not split a literal: "3e-2-x" gives
// 3e-2, - and x. It starts only at a digit that opens a token, so "x2" stays one word, while "2x"
// becomes 2 and x.
void MacroInfixParser::Tokenize(const QString& text)
{
    QString current;
    bool inNumber = false;
    const auto flush = [&] {
        // Adjacent delimiters leave nothing to flush, and AddToken reads the first character, so
        // it must not get an empty text.
        if (!current.isEmpty())
            AddToken(current);
        current.clear();
        inNumber = false;
    };
    for (const QChar c : text) {
        if (inNumber) {
            // back() has a character to read, because number mode is entered only after one was
            // appended.
            const bool signOfExponent =
                (c == QLatin1Char('+') || c == QLatin1Char('-')) && IsExponentLetter(current.back());
            if (IsDecimalDigit(c) || c == QLatin1Char('.') || IsExponentLetter(c) || signOfExponent) {
                current.append(c);
                continue;
            }
            flush();
        }
        if (c == QLatin1Char(' ')) {
            flush();
        } else if (EquationDelimiters.contains(c)) {
            flush();
            AddToken(QString(c));
        } else if (current.isEmpty() && IsDecimalDigit(c)) {
            current.append(c);
            inNumber = true;
        } else {
            current.append(c);
        }
    }
    flush();
}

// Classification looks at the tokens already added, so tokens must arrive in text order.
void MacroInfixParser::AddToken(const QString& text)
{
    auto token = std::make_unique<MacroToken>();
    token->text = text;
    token->precedence = OperatorPrecedence(text);
    if (token->precedence > 0) {
        token->kind = MacroToken::Operator;
    } else if (text == QLatin1String("(") || text == QLatin1String(")") || text == QLatin1String(",")) {
        token->kind = MacroToken::Bracket;
        // Only the bracket shows that the word before it is a function, so the word is retagged
        // here; spaces between the two make no difference.
        if (text == QLatin1String("(") && !m_tokens.empty() && m_tokens.back()->kind == MacroToken::Word)
            m_tokens.back()->kind = MacroToken::Function;
    } else if (text.front() == QLatin1Char('.') || IsDecimalDigit(text.front())) {
        token->kind = MacroToken::Number;
    }

    // A minus right before a number literal is its sign when nothing it
    // could subtract from precedes it: the start, "(", "," or an operator.
    if (token->kind == MacroToken::Number && !m_tokens.empty() && m_tokens.back()->text == QLatin1String("-")) {
        const MacroToken* before = m_tokens.size() >= 2 ? m_tokens[m_tokens.size() - 2].get() : nullptr;
        // In "2*-5" an operator comes before the minus, so the literal becomes -5; in "a-5" a word
        // does, and the minus stays an operator.
        const bool isSign = !before || (before->kind != MacroToken::Word && before->kind != MacroToken::Number &&
                                        before->text != QLatin1String(")"));
        if (isSign) {
            m_tokens.pop_back();
            token->text.prepend(QLatin1Char('-'));
        }
    }
    m_tokens.push_back(std::move(token));
}

MacroToken* MacroInfixParser::BuildTree()
{
    MacroToken* root = nullptr;
    return BuildTree(root) ? root : nullptr;
}

// A non-null target on entry is a function that gains one child per argument; a null one receives
// the tree. For "atan2(a+b, 2)*c" the outer call lists atan2 and recurses, the inner call attaches
// a+b at the comma and 2 at the bracket, and the outer call resumes at "*" with atan2 as a
// finished operand.
bool MacroInfixParser::BuildTree(MacroToken*& target)
{
    if (++m_depth > MaxNesting) {
        qDebug().noquote() << QStringLiteral("MacroInfixParser::BuildTree: brackets nested deeper than %1")
                                  .arg(MaxNesting);
        return false;
    }
    std::vector<MacroToken*> items;
    while (m_position < m_tokens.size()) {
        MacroToken* token = m_tokens[m_position++].get();
        if (token->kind != MacroToken::Bracket) {
            items.push_back(token);
            continue;
        }
        if (token->text == QLatin1String("(")) {
            MacroToken* function =
                !items.empty() && items.back()->kind == MacroToken::Function ? items.back() : nullptr;
            // A function call reads its arguments into the function token,
            // which stays in the list as one operand; a plain bracket is one
            // operand itself.
            MacroToken* nested = function;
            if (!BuildTree(nested)) {
                qDebug().noquote() << QStringLiteral("Failed to build tree");
                return false;
            }
            if (!function)
                items.push_back(nested);
            continue;
        }
        // An empty segment, as in "f()" or "f(a,,b)", has no operand and fails here.
        MacroToken* tree = BuildFromInfix(items);
        if (!tree) {
            qDebug().noquote() << QStringLiteral("Failed to build tree:1");
            return false;
        }
        if (target)
            target->children.push_back(tree);
        else
            target = tree;
        if (token->text == QLatin1String(")")) {
            --m_depth;
            return true;
        }
        items.clear();
    }
    // The end of the text closes what is open. A function left open here
    // keeps only the arguments closed by a ",".
    MacroToken* tree = BuildFromInfix(items);
    if (!tree) {
        qDebug().noquote() << QStringLiteral("Failed to build tree:2");
        return false;
    }
    target = tree;
    --m_depth;
    return true;
}

// Works with a stack of operands and a stack of waiting operators; combining two operands puts the
// operator back as one operand.
MacroToken* MacroInfixParser::BuildFromInfix(const std::vector<MacroToken*>& items)
{
    std::vector<MacroToken*> operands;
    std::vector<MacroToken*> operators;
    bool failed = false;
    const auto combine = [&](MacroToken* op) {
        if (operands.size() < 2) {
            failed = true;
            return;
        }
        // The top of the stack is the right operand, so it has to be taken first to keep a-b from
        // becoming b-a.
        MacroToken* second = operands.back();
        operands.pop_back();
        op->children = {operands.back(), second};
        operands.back() = op;
    };
    for (MacroToken* item : items) {
        // An operator that already has children is the root of a bracketed part, such as the + in
        // (a+b)*c, and counts as an operand.
        if (item->kind != MacroToken::Operator || !item->children.empty()) {
            operands.push_back(item);
            continue;
        }
        // Only higher precedence is reduced first, so equal precedence
        // groups from the right.
        while (!operators.empty() && operators.back()->precedence > item->precedence) {
            combine(operators.back());
            operators.pop_back();
        }
        operators.push_back(item);
    }
    while (!operators.empty()) {
        combine(operators.back());
        operators.pop_back();
    }
    // Two operands with no operator between them, as in "a b", leave more than one entry.
    if (failed || operands.size() != 1) {
        LogSegmentFailure();
        return nullptr;
    }
    return operands.front();
}
