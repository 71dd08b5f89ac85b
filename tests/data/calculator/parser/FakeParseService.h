/*
 * Answers the lookups the scanner and grammar make and keeps what they report back in plain
 * members a test can read. A test first sets up names, references and the decimal comma, then
 * calls Parse or Scan, and last reads the tree, errors, console lines or listed tokens. The unary
 * flag, range state and parenthesis depth live in this object and reach the scanner through getter
 * and setter pairs, so one token's effect on the next passes through here. Node pool and name
 * table are handed out by reference, so changes made through them show here at once.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <vector>

#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/IFormulaParseService.h"
#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/calculator/tree/FormulaText.h"

namespace CalculatorTest {

// Stands in for the parser service: functions from the function table,
// names in one table, references from a table the test fills, and an error
// record as the service keeps it. Accepted trees stay until destruction.
class FakeParseService : public ZCalcParserLib::IFormulaParseService, public IFunctionNameLookup {
public:
    // One scanner complaint as it was reported. Its location counts columns from one, while the
    // ErrorPosition list counts from zero, so the two must not be compared directly.
    struct ScannerError {
        int code;
        QByteArray text;
        FormulaLocation location;
    };

    FakeParseService();
    ~FakeParseService() override;

    // Runs the grammar over text (a line feed is not added).
    int Parse(const QByteArray& text);
    // Every token of the text with its value in a readable form.
    QList<QByteArray> Scan(const QByteArray& text);

    // ---- set-up ----
    void SetDecimalComma(bool comma) { m_decimalComma = comma; }
    void AddReference(const QByteArray& text, const ResolvedReference& record);
    void AddDataGroup(const QUuid& id, int type, int number);
    CalcSymbol* AddUserFunction(const char* name);
    CalcSymbolTable& Names() { return m_names; }

    // ---- results ----
    ASTNode* Root() const { return m_roots.empty() ? nullptr : m_roots.back(); }
    int AcceptCount() const { return m_acceptCount; }
    bool ErrorRecorded() const { return m_errorRecorded; }
    int ErrorCode() const { return m_errorCode; }
    // Zero-based begin line, begin column, end line, end column.
    QList<int> ErrorPosition() const;
    const std::vector<ScannerError>& ScannerErrors() const { return m_scannerErrors; }
    const QList<QByteArray>& Console() const { return m_console; }
    const QList<QByteArray>& ErrorLines() const { return m_errorLines; }
    // The first half of a pair is the token number, the second the text as written; the order is
    // that of the input.
    const QList<QPair<int, QByteArray>>& Listed() const { return m_listed; }
    const CalcSymbolVector& UndefinedSymbols() const { return m_undefined; }
    CalcSymbol* AssignedSymbol() const { return m_assigned; }
    // Counts the nodes that are in the pool at the moment of the call, so a test can tell whether
    // a parse left any behind.
    std::size_t PoolSize() const { return m_pool.size(); }

    // ---- IFunctionNameLookup ----
    bool IsFunctionName(const char* name) const override;

    // ---- IFormulaParseService ----
    CalcSymbol* FindSymbol(const char* text) override;
    CalcSymbol* FindOrCreateName(const char* text, int scope, bool bracket) override;
    // The scope is fixed at 1, so no test can see a different current scope through this service.
    int GetCurrentScope() const override { return 1; }
    std::unique_ptr<ResolvedReference> ResolveReference(const char* text) override;
    bool DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number) override;
    double ConvertNumber(const char* text, bool exponent, QByteArray& storedText) override;
    QByteArray ConvertSuperscript(const char* text) override;
    bool GetDecimalComma() const override { return m_decimalComma; }
    // The flag decides how the next sign is read: with it set a minus becomes UMINUS, without it
    // MINUS. In "a - -b" the name clears it, the first minus sets it again, and the second minus
    // is therefore the unary one.
    bool GetUnaryFlag() const override { return m_unary; }
    void SetUnaryFlag(bool unary) override { m_unary = unary; }
    // Tells the scanner how far it is inside a range literal; after "{0 .. 10;" the state is 3.
    int GetRangeState() const override { return m_rangeState; }
    void SetRangeState(int state) override { m_rangeState = state; }
    // Gives back the depth after the change, not before it. From 0, a delta of 1 returns 1, and a
    // further delta of -1 returns 0.
    int ChangeParenthesisDepth(int delta) override { return m_parenDepth += delta; }
    void NoteOperandPosition(const FormulaLocation&) override {}
    void AppendToken(int token, const char* text) override;
    void RecordError(int beginLine, int beginColumn, int endLine, int endColumn) override;
    void RecordScannerError(int code, const char* text, const FormulaLocation& location) override;
    void RecordListingError(int code, const char* text, const FormulaLocation& location) override;
    bool IsErrorRecorded() const override { return m_errorRecorded; }
    // Building the QByteArray copies the text up to its NUL, so the caller's buffer may change
    // afterwards. Each call makes one entry, even when the texts belong to one console line.
    void PrintConsole(const char* text) override { m_console.append(text); }
    void PrintError(const char* text) override { m_errorLines.append(text); }
    ASTNodeList& NodePool() override { return m_pool; }
    void NoteUndefinedSymbol(CalcSymbol* symbol) override;
    // Only the last assigned symbol is held; a later call replaces the earlier one.
    void NoteAssignedSymbol(CalcSymbol* symbol) override { m_assigned = symbol; }
    void AcceptStatement(ASTNode* root) override;

private:
    void ResetParseState();

    FunctionTable m_table;
    CalcSymbolTable m_functions;
    CalcSymbolTable m_names;
    QHash<QByteArray, ResolvedReference> m_references;
    QHash<QUuid, QPair<int, int>> m_dataGroups;
    bool m_decimalComma = false;
    // Starts set, because a sign that opens a text has no operand before it: "- -a" begins with
    // UMINUS.
    bool m_unary = true;
    int m_rangeState = 0;
    int m_parenDepth = 0;
    ASTNodeList m_pool;
    // In order of acceptance: Root() gives the last entry, and null while there is none.
    std::vector<ASTNode*> m_roots;
    int m_acceptCount = 0;
    bool m_errorRecorded = false;
    int m_errorCode = 0;
    int m_errorPosition[4] = {0, 0, 0, 0};
    std::vector<ScannerError> m_scannerErrors;
    QList<QByteArray> m_console;
    QList<QByteArray> m_errorLines;
    QList<QPair<int, QByteArray>> m_listed;
    CalcSymbolVector m_undefined;
    CalcSymbol* m_assigned = nullptr;
};

}  // namespace CalculatorTest
