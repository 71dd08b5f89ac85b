#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include "data/calculator/tree/ExpressionAnalysis.h"

struct CalcSymbol;

namespace ZCalcParserLib {

// Parsing one formula statement and the operations on the expression it made.
// Every parse leaves an error code and span in the analysis; none throws.
class ICalculationParser {
public:
    virtual ~ICalculationParser() = default;

    // Makes the name a built-in function symbol; true when done.
    virtual bool AddFunctionSymbol(const char* name, int functionId, int argumentCount, quint16 languageId) = 0;
    // Maps the column of the EUID under the plain name, its symbol typed by
    // the column's type (a column the repository does not know is a
    // measurement); false when no symbol was made.
    virtual bool AddDataSourceSymbol(const char* name, const QUuid& euid) = 0;
    // The data-source symbol of that bracketed name, or null.
    virtual CalcSymbol* FindDataSourceSymbol(const char* bracketedName) = 0;
    // Clears the parse state, the token list included; callers reset before each parse.
    virtual void Reset() = 0;
    // Parses silently.
    virtual int Parse(const QString& text, int mode) = 0;
    // Parses with the current print mode.
    virtual int ParseText(const char* text, int mode) = 0;
    // Rewrites text as a parse would (quoted or trimmed left side, line ends
    // as blanks); name receives the left side, nameClass its class. False
    // when the left side holds a square bracket.
    virtual bool SplitAssignment(QByteArray& text, QByteArray& name, int& nameClass) = 0;
    // Binds a detached assignment to the symbol it copies; with copy set the
    // copy's type, value and name class go to that symbol first.
    virtual void CommitDetachedTarget(bool copy) = 0;
    // A pending assignment of the name without a right side (code 2).
    virtual bool CreatePendingAssignment(const char* name, bool mustCalculate) = 0;
    // Undefined names of the statement that the level holds no pending row for.
    virtual bool ListUndefinedNames(QStringList& names, int scope) = 0;
    virtual bool IsUndefinedSymbol(const CalcSymbol* symbol) const = 0;
    // Answers 0 to 6 on the one call of a one-argument function (see the parser).
    virtual int DescribeCallOf(int functionId, const char* text, QByteArray& out1, QByteArray& out2) = 0;
    // Calls of neg become negations; the analysis is checked again.
    virtual bool RewriteNegCalls() = 0;
    virtual int GetCurrentScope() const = 0;
    virtual void SetCurrentScope(int scope) = 0;
    // Node kind of the expression's root, 0 without one.
    virtual int GetRootKind() const = 0;
    // The expression's analysis; without expression a cleared record with code 4.
    virtual ExpressionAnalysis GetExpressionAnalysis() const = 0;
    // The target of the expression; with follow set a detached copy gives the
    // symbol it stands for.
    virtual CalcSymbol* GetAssignedSymbol(bool follow) const = 0;
    // For a range assignment written without step (analysis flag 0x10): the
    // target's EUID and whether the target has a definition; false
    // otherwise, leaving both untouched.
    virtual bool GetAssignedSymbolEUID(QUuid& euid, bool& defined) const = 0;
    // Makes the expression an assignment to the name in the level.
    virtual bool RetargetAssignment(const char* name, int level) = 0;
    // Marks the expression as one that must be calculated (analysis flag
    // 0x80), so it gets a calculated column; false without an expression.
    virtual bool Reevaluate() = 0;
    virtual bool GetInfixText(QByteArray& text) = 0;
    virtual int GetErrorCode() const = 0;
    virtual int GetExpressionKind() const = 0;
    virtual ExpressionAnalysis GetAnalysis() const = 0;
};

}  // namespace ZCalcParserLib
