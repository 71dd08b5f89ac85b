#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

#include <memory>

struct CalcSymbol;

// The terminal symbols of the formula grammar. Characters are never
// returned as themselves.
enum FormulaToken : int {
    TOKEN_END_OF_INPUT = 0,
    TOKEN_LISTED = 258,         // every token recorded in listing mode
    TOKEN_NUMBER = 259,
    TOKEN_DEGREES = 260,        // a number followed by U+00B0
    TOKEN_SUPERSCRIPT = 261,    // value: the exponent's ASCII form
    TOKEN_INFINITY = 262,       // U+221E with an optional sign
    TOKEN_NAME = 263,
    TOKEN_FUNCTION = 264,
    TOKEN_USER_FUNCTION = 265,
    TOKEN_REFERENCE = 266,      // a column reference in square brackets
    TOKEN_LPAREN = 267,
    TOKEN_RPAREN = 268,
    TOKEN_OPEN_BRACKET = 269,   // listing mode only: an unmatched "["
    TOKEN_CLOSE_BRACKET = 270,  // never produced
    TOKEN_LBRACE = 271,
    TOKEN_RBRACE = 272,
    TOKEN_END = 273,            // line feed
    TOKEN_RELOP = 279,          // value: the node kind
    TOKEN_ASSIGN = 280,
    TOKEN_PLUS = 281,
    TOKEN_MINUS = 282,
    TOKEN_TIMES = 284,
    TOKEN_DIVIDE = 285,
    TOKEN_UPLUS = 286,
    TOKEN_UMINUS = 287,
    TOKEN_POWER = 288,
    TOKEN_COMMA = 289,
    TOKEN_SEMICOLON = 290,
    TOKEN_RANGE = 291,          // ".."
    TOKEN_REALS = 292,          // U+211D
};

// A span of formula text: 1-based lines and byte columns.
struct FormulaLocation {
    int beginLine = 1;
    int beginColumn = 1;
    int endLine = 1;
    int endColumn = 1;
};

// A measurement reference as the parser service resolved it.
struct ResolvedReference {
    CalcSymbol* symbol = nullptr;
    int unit = -1;            // -1 for none
    QUuid dataGroupId;        // null for none
    QByteArray text;          // the reference text, kept only without a symbol
};

// The value a token carries.
struct TokenValue {
    QByteArray text;                               // the text as written (superscripts: ASCII form)
    CalcSymbol* symbol = nullptr;                  // names and functions
    std::unique_ptr<ResolvedReference> reference;  // references; null without a record
    int nodeKind = 0;                              // relational operators
};
