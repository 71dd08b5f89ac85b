// Formula text from workbooks and the page: the scanner and the grammar must
// end every input with a tree or an error under either decimal separator,
// and the tree walkers must handle whatever the grammar accepts.
#include <QtCore/QByteArray>

#include <cstdlib>
#include <utility>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/TreeOperations.h"
#include "fuzz/support/FuzzEnvironment.h"

// The grammar alone is driven by the same stand-in as in the unit tests, the
// parser service with the unit tests' fake scopes, checker and printer; both
// are compiled into this target.
#include "data/calculator/parser/FakeParseService.cpp"
#include "data/calculator/parser/FakeParserScopes.cpp"
#include "data/calculator/tree/TreeDump.cpp"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/expressions/ZCalcExpression.h"

namespace {

void WalkAcceptedTree(const ASTNode* root)
{
    ASTNode* copy = DeepCopy(root);
    CalcSymbolVector symbols;
    CollectReferencedSymbols(copy, symbols);
    ASTNodeList calls;
    CollectNodesOfKind(copy, FunctionCall, NoNodeKind, calls);
    RewriteNegCalls(copy);
    for (CalcSymbol* symbol : symbols)
        DetachSymbol(copy, symbol, Pending, true);
    ConstantValue(copy);
    FreeTree(copy);
}

void ParseBothWays(const QByteArray& text)
{
    for (const bool decimalComma : {false, true}) {
        CalculatorTest::FakeParseService service;
        service.SetDecimalComma(decimalComma);
        const int result = service.Parse(text);
        if (result == 0 && !service.ErrorRecorded() && service.Root())
            WalkAcceptedTree(service.Root());
        if (result != 0 && service.PoolSize() != 0)
            std::abort();  // a failed statement keeps no nodes
        // The diagnosis scans the same text again in listing mode.
        service.Parse("@@@" + text + "@@@");
    }
}

// The whole service: rewrite, both parses, diagnosis, error expression and
// spacing pass, with one data source to resolve references against.
void ParseStatementBothWays(const QByteArray& text)
{
    static const FunctionTable table;
    for (const bool decimalComma : {false, true}) {
        CalculatorTest::FakeParserScopes scopes;
        scopes.AddDataSource("[T]", QUuid("{12345678-9abc-def0-1234-56789abcdef0}"), 2);
        CalculatorTest::FakeChecker checker;
        CalculatorTest::FakePrinter printer;
        ZCalcParser parser(table, checker, printer);
        parser.SetScopeSet(&scopes);
        parser.RegisterFunctions();
        parser.SetFunctionDisabled(63, true);
        parser.SetCurrentScope(1);
        parser.SetDecimalComma(decimalComma);
        parser.Reset();
        parser.ParseStatement(text.constData(), 0, false, false);
        if (!parser.NodePool().empty())
            std::abort();  // every node belongs to the expression or was released
        const int* span = parser.GetErrorPosition();
        if (std::make_pair(span[2], span[3]) < std::make_pair(span[0], span[1]))
            std::abort();  // a span never ends before it begins, by line, then column
        if (const ZCalcExpression* expression = parser.GetExpression())
            WalkAcceptedTree(expression->GetRoot());
        QByteArray out1;
        QByteArray out2;
        parser.DescribeCallOf(11, "v", out1, out2);
        parser.RetargetAssignment("target", 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 17)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ParseBothWays(text);
    ParseBothWays(text + "\n");
    // The service works on NUL-terminated text.
    ParseStatementBothWays(QByteArray(text.constData()));
    return 0;
}
