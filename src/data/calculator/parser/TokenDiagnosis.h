#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <vector>

// One token of a listing run: its token number, its text as written and its
// zero-based byte column in the statement.
struct TokenRecord {
    int token = 0;
    QByteArray text;
    int column = 0;
};

// What the walk over a failed statement's tokens found. The span is only
// meaningful when the walk named one (hasSpan).
struct TokenDiagnosis {
    int code = 0;                 // 0 when nothing was found
    bool hasSpan = false;
    int beginColumn = 0;
    int endColumn = 0;
    QByteArray message;           // the name of code 6
    QList<QByteArray> unknownFunctionNames;
    int assignmentIndex = -1;     // token index of the first "="
    bool functionNameAssigned = false;
};

// Names the problem of a statement that did not parse: unbalanced brackets,
// operators without operands, function names without parentheses, a
// misplaced range and more. Reads only tokens that exist.
TokenDiagnosis DiagnoseTokens(const std::vector<TokenRecord>& tokens);

// The token count of the braced range "{a .. b; c}" (signed numbers) that
// starts at index, or 0.
int IsRangeLiteral(const std::vector<TokenRecord>& tokens, int index);
