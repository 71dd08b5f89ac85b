#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

#include <memory>

#include "data/calculator/parser/FormulaTokens.h"
#include "data/calculator/tree/ASTNode.h"

struct CalcSymbol;

namespace ZCalcParserLib {

// What the scanner and the grammar ask of the parser service that owns the
// parse: names and literals, the scanning state that outlives one token, the
// error record, the node pool and the statement handler.
class IFormulaParseService {
public:
    virtual ~IFormulaParseService() = default;

    // ---- Names and literals ----
    // A built-in or user function of that name, or null.
    virtual CalcSymbol* FindSymbol(const char* text) = 0;
    // The symbol of a written name in the scope, created when needed; null
    // when none could be made.
    virtual CalcSymbol* FindOrCreateName(const char* text, int scope, bool bracket) = 0;
    virtual int GetCurrentScope() const = 0;
    // The record of a bracketed reference (brackets included); null without one.
    virtual std::unique_ptr<ResolvedReference> ResolveReference(const char* text) = 0;
    // The type and number of a data group; false when the id names none.
    virtual bool DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number) = 0;
    // The value of a number literal, and the text the node keeps.
    virtual double ConvertNumber(const char* text, bool exponent, QByteArray& storedText) = 0;
    // The ASCII form of a superscript exponent.
    virtual QByteArray ConvertSuperscript(const char* text) = 0;
    virtual bool GetDecimalComma() const = 0;

    // ---- Scanning state ----
    // Whether a following + or - is a sign.
    virtual bool GetUnaryFlag() const = 0;
    virtual void SetUnaryFlag(bool unary) = 0;
    // 0 outside a braced range, 1 to 3 through its parts.
    virtual int GetRangeState() const = 0;
    virtual void SetRangeState(int state) = 0;
    // Adds delta to the parenthesis depth and returns the new depth.
    virtual int ChangeParenthesisDepth(int delta) = 0;
    // The position of the last operand (ignored once an error is recorded).
    virtual void NoteOperandPosition(const FormulaLocation& location) = 0;
    // A token of a listing run, with the text as written.
    virtual void AppendToken(int token, const char* text) = 0;

    // ---- Error record ----
    // A syntax error (1-based): the first one keeps its position and sets code 3;
    // the node pool is released every time.
    virtual void RecordError(int beginLine, int beginColumn, int endLine, int endColumn) = 0;
    // Errors 30, 31, 32 (one byte at a time) and 35 of the scanner. Recording
    // one may release the node pool: the grammar then builds nothing more.
    virtual void RecordScannerError(int code, const char* text, const FormulaLocation& location) = 0;
    // The same in listing mode, which also lists a token.
    virtual void RecordListingError(int code, const char* text, const FormulaLocation& location) = 0;
    virtual bool IsErrorRecorded() const = 0;
    virtual void PrintConsole(const char* text) = 0;
    virtual void PrintError(const char* text) = 0;

    // ---- Statement ----
    // Every node of the statement; released on error, handed over on success.
    virtual ASTNodeList& NodePool() = 0;
    // A name referenced before it is defined, listed once.
    virtual void NoteUndefinedSymbol(CalcSymbol* symbol) = 0;
    // The target of an assignment that is new.
    virtual void NoteAssignedSymbol(CalcSymbol* symbol) = 0;
    // Every accepted statement; null for a refused function definition.
    virtual void AcceptStatement(ASTNode* root) = 0;
};

}  // namespace ZCalcParserLib
