#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

#include "data/calculator/expressions/ExpressionSettings.h"
#include "data/calculator/parser/FormulaSpacing.h"
#include "data/calculator/parser/ICalculationParser.h"
#include "data/calculator/parser/ICalculationParserConfiguration.h"
#include "data/calculator/parser/ICalculationParserTester.h"
#include "data/calculator/parser/IFormulaParseService.h"
#include "data/calculator/parser/TokenDiagnosis.h"
#include "data/calculator/tree/CalcInput.h"
#include "data/calculator/tree/CalcSymbolTable.h"
#include "data/calculator/tree/ExpressionAnalysis.h"
#include "data/calculator/tree/FormulaText.h"

class FunctionTable;
class ZCalcExpression;
class ZCalcScopeContainer;

namespace ZCalcParserLib {
class ICalculationTransactionInfo;
class IExpressionChecker;
class IFormulaTextPrinter;
class IParserScopes;
}  // namespace ZCalcParserLib

// The calculator's parser service: turns one formula statement into a
// ZCalcExpression with its tree and check result, keeps the built-in
// function names and aliases, resolves names and references for the scanner
// and converts number literals. A parse never throws: every parse leaves an
// error code and a zero-based error span. Data-engine thread only.
class ZCalcParser : public ZCalcParserLib::ICalculationParserConfiguration,
                    public ZCalcParserLib::ICalculationParser,
                    public ZCalcParserLib::ICalculationParserTester,
                    public ZCalcParserLib::IFormulaParseService,
                    public IFunctionNameLookup {
public:
    // The table, checker and printer must outlive the parser.
    ZCalcParser(const FunctionTable& functions, ZCalcParserLib::IExpressionChecker& checker,
                ZCalcParserLib::IFormulaTextPrinter& printer);
    ZCalcParser(const ZCalcParser&) = delete;
    ZCalcParser& operator=(const ZCalcParser&) = delete;
    ~ZCalcParser() override;

    // The scope containers and data-source symbols names are resolved in;
    // null until the scope set exists (names then resolve to nothing).
    void SetScopeSet(ZCalcParserLib::IParserScopes* scopes) { m_scopes = scopes; }

    // ---- ICalculationParserConfiguration ----
    bool GetDecimalComma() const override { return m_decimalComma; }
    void SetDecimalComma(bool decimalComma) override { m_decimalComma = decimalComma; }
    bool GetFlagA() const override { return m_flagA; }
    void SetFlagA(bool flag) override { m_flagA = flag; }
    bool GetFlagB() const override { return m_flagB; }
    void SetFlagB(bool flag) override { m_flagB = flag; }
    void GetFlags(ExpressionSettings& settings) const override;
    void SetCheckOption(quint8 option) override { m_checkOption = option; }
    quint8 GetCheckOption() const override { return m_checkOption; }

    // ---- ICalculationParser ----
    bool AddFunctionSymbol(const char* name, int functionId, int argumentCount, quint16 languageId) override;
    bool AddDataSourceSymbol(const char* name, const QUuid& euid) override;
    CalcSymbol* FindDataSourceSymbol(const char* bracketedName) override;
    void Reset() override;
    int Parse(const QString& text, int mode) override;
    int ParseText(const char* text, int mode) override;
    bool SplitAssignment(QByteArray& text, QByteArray& name, int& nameClass) override;
    void CommitDetachedTarget(bool copy) override;
    bool CreatePendingAssignment(const char* name, bool mustCalculate) override;
    bool ListUndefinedNames(QStringList& names, int scope) override;
    bool IsUndefinedSymbol(const CalcSymbol* symbol) const override;
    int DescribeCallOf(int functionId, const char* text, QByteArray& out1, QByteArray& out2) override;
    bool RewriteNegCalls() override;
    int GetCurrentScope() const override { return m_currentScope; }
    void SetCurrentScope(int scope) override { m_currentScope = scope; }
    ZCalcScopeContainer* GetScopeContainer(int level) const override;
    void SetScopeContainer(int level, ZCalcScopeContainer* container) override;
    int StoreExpression(int level, int row, bool allowDuplicate, const QUuid& euid,
                        ZCalcParserLib::ICalculationTransactionInfo* info) override;
    int StoreExpressionInCurrentScope(int row, bool allowDuplicate, const QUuid& euid,
                                      ZCalcParserLib::ICalculationTransactionInfo* info) override;
    int InsertExpressionRow(int level, int row, bool allowDuplicate, const QUuid& euid,
                            ZCalcParserLib::ICalculationTransactionInfo* info) override;
    int AppendExpressionRow(int level) override;
    int ParseAndStore(const QString& text, int level, int row, bool allowDuplicate, const QUuid& euid,
                      ZCalcParserLib::ICalculationTransactionInfo* info) override;
    int CreateReferenceExpression(const QUuid& euid, int level, bool alias) override;
    int CreateFunctionExpression(const QUuid& target, const CalcInput& input, int functionId, int level,
                                 bool alias) override;
    int GetRootKind() const override;
    ExpressionAnalysis GetExpressionAnalysis() const override;
    CalcSymbol* GetAssignedSymbol(bool follow) const override;
    bool GetAssignedSymbolEUID(QUuid& euid, bool& defined) const override;
    bool RetargetAssignment(const char* name, int level) override;
    bool Reevaluate() override;
    bool GetInfixText(QByteArray& text) override;
    int GetErrorCode() const override { return static_cast<int>(m_analysis.code); }
    int GetExpressionKind() const override { return static_cast<int>(m_analysis.kind); }
    ExpressionAnalysis GetAnalysis() const override { return m_analysis; }

    // ---- ICalculationParserTester ----
    bool FillTreeView(AstTreeSink& view, int level, int index) override;
    bool DescribeTargetBundle(QString& text, int level, int index) override;
    bool HasScope(int level) const override;
    bool IsBusy() const override { return false; }
    void ListDataSourceSymbols(int count) override;

    // ---- Statements ----
    // Parses one statement (mode 1: the assignment gets a detached target).
    // With verbose set the results are printed (verbosePrint adds the tree).
    int ParseStatement(const char* text, int mode, bool verbose, bool verbosePrint);
    void AcceptStatement(ASTNode* root) override;

    // ---- Function names ----
    // Every row of the function table, and its lower-case form.
    void RegisterFunctions();
    bool AddFunctionAlias(const char* name, quint16 language, const char* alias);
    bool AddFunctionAliases(const char* name, const QList<quint16>& languages, const QList<QByteArray>& aliases);
    bool RemoveFunctionAlias(const char* name, int functionId);
    bool RemoveRenamedAlias(const char* oldName, const char* newName);
    bool RemoveOtherAliases(const char* name, const QList<QByteArray>& names);
    void SetFunctionDisabled(int functionId, bool disabled);

    // ---- Names and literals (the scanner's questions) ----
    CalcSymbol* FindSymbol(const char* text) override;
    CalcSymbol* FindOrCreateName(const char* text, int scope, bool bracket) override;
    std::unique_ptr<ResolvedReference> ResolveReference(const char* text) override;
    bool DescribeDataGroup(const QUuid& dataGroupId, int& type, int& number) override;
    double ConvertNumber(const char* text, bool exponent, QByteArray& storedText) override;
    QByteArray ConvertSuperscript(const char* text) override;
    bool IsFunctionName(const char* name) const override;

    // ---- Error record and diagnosis ----
    void RecordError(int beginLine, int beginColumn, int endLine, int endColumn) override;
    void RecordScannerError(int code, const char* text, const FormulaLocation& location) override;
    void RecordListingError(int code, const char* text, const FormulaLocation& location) override;
    bool IsErrorRecorded() const override { return m_errorRecorded; }
    // Fills the token list from a listing run over the text.
    void Tokenize(const QByteArray& text);
    void AppendToken(int token, const char* text) override;
    const std::vector<TokenRecord>& GetTokens() const { return m_tokens; }
    // Zero-based begin line, begin column, end line, end column.
    const int* GetErrorPosition() const { return m_errorPosition; }
    int GetErrorCharLength() const { return m_errorCharLength; }
    const QList<QByteArray>& GetUnknownFunctionNames() const { return m_unknownFunctionNames; }
    const ZCalcExpression* GetExpression() const { return m_expression; }
    const SpelledNames& GetSpelledNames() const { return m_spelledNames; }

    // An evaluation error of a calculation thread: logged only, because the
    // parse state belongs to the data-engine thread.
    static void ReportEvaluationError(const char* message);

    // ---- Scanning state ----
    bool GetUnaryFlag() const override { return m_unaryFlag; }
    void SetUnaryFlag(bool unary) override { m_unaryFlag = unary; }
    int GetRangeState() const override { return m_rangeState; }
    void SetRangeState(int state) override { m_rangeState = state; }
    int ChangeParenthesisDepth(int delta) override { return m_parenDepth += delta; }
    void NoteOperandPosition(const FormulaLocation& location) override;
    void PrintConsole(const char* text) override;
    void PrintError(const char* text) override;
    ASTNodeList& NodePool() override { return m_nodePool; }
    void NoteUndefinedSymbol(CalcSymbol* symbol) override;
    void NoteAssignedSymbol(CalcSymbol* symbol) override { m_assignedSymbol = symbol; }

private:
    struct SavedError;

    void ResetParseState(bool keepTokens);
    void SetExpression(ZCalcExpression* expression);
    ExpressionSettings NewSettings() const;
    // Runs the scanner and grammar once over text (a line feed is added).
    void RunGrammar(const QByteArray& text);
    bool RefuseOverCaps(const QByteArray& text);
    QByteArray DiagnoseFailure(const QByteArray& text);
    SavedError SaveError() const;
    void RestoreError(const SavedError& saved);
    int ParseStatementText(const QByteArray& text, int mode, bool verbose, bool verbosePrint);
    void MakeErrorExpression(const QByteArray& text);
    void FinishUnknownCharacter();
    void SettleAssignmentTarget(ASTNode* root, quint32& flags);
    void BuildExpression(ASTNode* root, quint32 flags);
    void PrintStatementResult();
    // The interactive mode keeps each statement of the internal scope in its
    // first row.
    void StoreInteractiveStatement();
    ExpressionAnalysis CheckTree(ASTNode* root);
    void ApplyDiagnosis(const TokenDiagnosis& diagnosis);
    CalcSymbol* NameInCurrentScope(const char* name);
    CalcSymbol* FunctionSymbolNamed(const char* name) const;
    bool SplitReference(const QByteArray& text, ResolvedReference& record);
    bool ResolveEncodedReference(const QByteArray& text, ResolvedReference& record);
    void PrintErrorLine(bool numbered, const char* format, const char* argument);
    // The scope symbol standing for a column, as the reference operations make it.
    CalcSymbol* ColumnSymbol(const QUuid& euid, int level, bool alias);
    // Hands the expression over when the container accepted it.
    int KeepOrHandOver(int result, int row);

    const FunctionTable& m_functionTable;
    ZCalcParserLib::IExpressionChecker& m_checker;
    ZCalcParserLib::IFormulaTextPrinter& m_printer;
    ZCalcParserLib::IParserScopes* m_scopes = nullptr;

    bool m_flagA = false;
    bool m_decimalComma = false;
    bool m_flagB = false;
    quint8 m_checkOption = 1;
    int m_printMode = 2;
    bool m_errorRecorded = false;
    int m_detachedAssignment = 0;
    ExpressionAnalysis m_analysis;
    ZCalcExpression* m_expression = nullptr;
    bool m_ownsExpression = true;
    CalcSymbol* m_assignedSymbol = nullptr;
    CalcSymbol* m_detachedSymbol = nullptr;
    int m_parenDepth = 0;
    int m_errorPosition[4] = {0, 0, 0, 0};
    int m_errorCharLength = 0;
    int m_line = 1;
    CalcSymbolVector m_undefinedSymbols;
    QList<QByteArray> m_unknownFunctionNames;
    ASTNodeList m_nodePool;
    QByteArray m_listingText;
    int m_listingOffset = 0;
    std::vector<TokenRecord> m_tokens;
    // The bytes of an unknown character that the scanner reports one by one.
    QByteArray m_unknownCharacter;
    int m_unknownCharacterColumn = 0;
    int m_unknownCharacterLength = 0;
    bool m_unaryFlag = true;
    int m_rangeState = 0;
    CalcSymbolTable m_functionSymbols;
    QList<int> m_disabledFunctionIds;
    int m_currentScope = 2;
    SpelledNames m_spelledNames;
};
