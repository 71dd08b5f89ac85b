// Formula text from workbooks and the page: the scanner and the grammar must
// end every input with a tree or an error under either decimal separator,
// and the tree walkers must handle whatever the grammar accepts.
#include <QtCore/QByteArray>

#include <cstdlib>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/TreeOperations.h"
#include "fuzz/support/FuzzEnvironment.h"

// The parser service of the calculator is driven by the same stand-in as in
// the unit tests, compiled into this target.
#include "data/calculator/parser/FakeParseService.cpp"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 17)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ParseBothWays(text);
    ParseBothWays(text + "\n");
    return 0;
}
