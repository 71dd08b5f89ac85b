#pragma once

#include <QtCore/QString>

#include <memory>
#include <vector>

// A token of an equation text, and, once the tree is built, a node of the
// token tree (children are links; the parser owns every token).
struct MacroToken {
    enum Kind {
        Bracket = 0,  // "(", ")" or ","
        Number = 1,
        Operator = 2,
        Function = 3,  // a word followed by "("
        Word = 4,      // a variable or any other word
    };

    QString text;
    int kind = Word;
    // Operators only: 1 for + and -, 2 for *, / and %, 3 for ^, 4 for !.
    int precedence = 0;
    std::vector<MacroToken*> children;
};

// Reads an equation text into tokens and builds their tree: operators
// bind by precedence, and operators of equal precedence group from the
// right (a-b-c is a-(b-c)), as the datasheets' equations are written.
// A text of the form name = expression builds the expression.
class MacroInfixParser {
public:
    // Brackets nested deeper than this are refused rather than recursed
    // into.
    static constexpr int MaxNesting = 1000;

    explicit MacroInfixParser(const QString& text);
    MacroInfixParser(const MacroInfixParser&) = delete;
    MacroInfixParser& operator=(const MacroInfixParser&) = delete;

    // The root of the token tree; null (logged) when the text does not
    // reduce to one tree. Call once.
    MacroToken* BuildTree();

    const std::vector<std::unique_ptr<MacroToken>>& Tokens() const { return m_tokens; }
    // The name before a leading "=", empty without one; not used further.
    const QString& AssignedName() const { return m_assignedName; }

private:
    void Tokenize(const QString& text);
    void AddToken(const QString& text);
    // Reads tokens into target (the function whose arguments are read, or
    // the tree of a bracketed part). False (logged) when a part does not
    // reduce to one tree.
    bool BuildTree(MacroToken*& target);
    // One tree from the items of a segment, or null (logged).
    static MacroToken* BuildFromInfix(const std::vector<MacroToken*>& items);

    std::vector<std::unique_ptr<MacroToken>> m_tokens;
    QString m_assignedName;
    std::size_t m_position = 0;
    int m_depth = 0;
};
