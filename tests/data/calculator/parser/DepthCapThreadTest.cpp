#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QThread>

#include <functional>

#include "core/text/ZNumberFormatter.h"
#include "data/calculator/parser/FakeParseService.h"
#include "data/calculator/parser/FormulaLimits.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/PrecisionHint.h"
#include "data/calculator/tree/TreeOperations.h"

namespace {

using CalculatorTest::FakeParseService;

// AddressSanitizer's and ThreadSanitizer's frames are several times larger,
// so under either the small stack measures the sanitizer, not the walkers.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFrameEnlargingSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kFrameEnlargingSanitizer = true;
#else
constexpr bool kFrameEnlargingSanitizer = false;
#endif
#else
constexpr bool kFrameEnlargingSanitizer = false;
#endif

// Runs the work on a thread whose stack is far smaller than a default one.
class SmallStackThread : public QThread {
public:
    explicit SmallStackThread(std::function<void()> work) : m_work(std::move(work))
    {
        setStackSize(256 * 1024);
    }

protected:
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

// Each shape grows the tree to just under the cap in another direction.
QByteArray ShapeText(int shape, int levels)
{
    QByteArray text;
    switch (shape) {
    case 0:  // parentheses and signs: left-growing unary chains
        for (int i = 0; i < levels / 2; ++i)
            text += "-(";
        return text + "x" + QByteArray(levels / 2, ')') + "\n";
    case 1:  // a long sum: a left-deep tree
        text = "neg(x)";
        for (int i = 1; i < levels; ++i)
            text += "+x";
        return text + "\n";
    case 2:  // a product with implicit factors: a right-deep tree
        text = "1.5";
        for (int i = 1; i < levels; ++i)
            text += (i % 2 ? " x" : "/2*x");
        return text + "\n";
    default:  // nested calls with several arguments: each counts twice
        for (int i = 0; i < levels / 2; ++i)
            text += "pow(x,";
        return text + "2" + QByteArray(levels / 2, ')') + "\n";
    }
}

// Parses and walks with every walker of the tree; answers how many shapes
// went through.
int ParseAndWalkEveryShape()
{
    int done = 0;
    for (int shape = 0; shape < 4; ++shape) {
        FakeParseService service;
        if (service.Parse(ShapeText(shape, kMaxFormulaDepth - 2)) != 0 || !service.Root())
            continue;
        ASTNode* copy = DeepCopy(service.Root());
        ASTNodeList nodes;
        CollectNodesOfKind(copy, FunctionCall, NoNodeKind, nodes);
        CalcSymbolVector symbols;
        CollectReferencedSymbols(copy, symbols);
        ASTNodeList data;
        CollectDataReferences(copy, data);
        RewriteNegCalls(copy);
        ConstantValue(copy);
        ZNumberFormatter formatter;
        PrecisionHint(copy, formatter, nullptr);
        UnbindTransforms(copy);
        for (CalcSymbol* symbol : symbols)
            DetachSymbol(copy, symbol, Pending, true);
        FreeTree(copy);
        ++done;
    }
    return done;
}

TEST(FormulaDepthCap, EveryWalkerHandlesATreeJustUnderTheCapOnASmallStack)
{
    if (kFrameEnlargingSanitizer)
        GTEST_SKIP() << "a sanitizer's larger frames overflow the deliberately small stack";
    int done = 0;
    SmallStackThread thread([&done] { done = ParseAndWalkEveryShape(); });
    thread.start();
    ASSERT_TRUE(thread.wait(60000));
    EXPECT_EQ(done, 4);
}

}  // namespace
