#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include "data/calculator/tree/CalcInput.h"
#include "data/calculator/tree/ExpressionAnalysis.h"

struct CalcSymbol;
class ZCalcScopeContainer;

namespace ZCalcParserLib {

class ICalculationTransactionInfo;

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
    // The scope set's container of the level; null when the level has none.
    virtual ZCalcScopeContainer* GetScopeContainer(int level) const = 0;
    // Stores the container at its own level (the scope set then owns it);
    // a null container clears the level, leaving its container to the caller.
    virtual void SetScopeContainer(int level, ZCalcScopeContainer* container) = 0;
    // ---- Storing the parsed formula in a scope container ----
    // Each answers the row the formula went to, -1 without a container or
    // when it was not stored. A container that accepts the formula owns it;
    // the parser still points at it until the next Reset.
    virtual int StoreExpression(int level, int row, bool allowDuplicate, const QUuid& euid,
                                ICalculationTransactionInfo* info) = 0;
    virtual int StoreExpressionInCurrentScope(int row, bool allowDuplicate, const QUuid& euid,
                                              ICalculationTransactionInfo* info) = 0;
    virtual int InsertExpressionRow(int level, int row, bool allowDuplicate, const QUuid& euid,
                                    ICalculationTransactionInfo* info) = 0;
    virtual int AppendExpressionRow(int level) = 0;
    // Reset, a silent parse of the text, then StoreExpression.
    virtual int ParseAndStore(const QString& text, int level, int row, bool allowDuplicate, const QUuid& euid,
                              ICalculationTransactionInfo* info) = 0;
    // A bad assignment of the column's symbol (with alias, of a scope name
    // linked to it) in the level's first blank row.
    virtual int CreateReferenceExpression(const QUuid& euid, int level, bool alias) = 0;
    // target = f(input) for a one-argument function, inserted at the
    // level's first blank row and bound to the target column; without the
    // function, the reference expression of the target.
    virtual int CreateFunctionExpression(const QUuid& target, const CalcInput& input, int functionId, int level,
                                         bool alias) = 0;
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
