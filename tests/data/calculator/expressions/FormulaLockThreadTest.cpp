/*
 * Runs EvaluateRow on a worker thread while the test thread revalidates, resettles and prints the
 * same scoped formula for 200 rounds. Two atomics link the threads: stop ends the worker's loop,
 * and evaluated counts its Ok rows. After the join a single-threaded evaluation checks that the
 * formula still gives the right number.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"

namespace CalculatorTest {
namespace {

// A calculation thread evaluates rows while the data-engine thread checks
// the formula again, changes its settings and prints it. Run under
// ThreadSanitizer this proves the formula's lock covers every writer.
TEST_F(ExpressionTest, RowsEvaluateWhileTheFormulaIsReworked)
{
    ZCalcScopedExpression scoped(Container(), Analysed("sin([Voltage]) * 2 + cos(1)").release());
    scoped.GetExpression()->CreateTarget(false);
    scoped.GetExpression()->RefreshTargetEUID();
    // Stands in for [Voltage] with 0.5, so the rows need no bundle and the result can be computed
    // by hand.
    const QVector<ZDataValue> fixed{ZDataValue(0.5)};
    std::atomic<bool> stop{false};
    std::atomic<int> evaluated{0};
    std::thread worker([&] {
        ZDataValue results[2];
        while (!stop.load()) {
            const int status = scoped.EvaluateRow(QUuid(), 0, nullptr, &fixed, false, results, &stop);
            if (status == Ok)
                evaluated.fetch_add(1);
        }
    });
    for (int round = 0; round < 200; ++round) {
        scoped.GetExpression()->Revalidate(nullptr);
        bool valueChanged = false;
        scoped.ApplySettings({round % 2 == 0, false, false}, false, valueChanged);
        scoped.InvalidateTexts();
        scoped.GetText(0x8);
    }
    // Without this wait the rounds could finish before the worker had evaluated a single row.
    while (evaluated.load() == 0)
        std::this_thread::yield();
    stop.store(true);
    worker.join();
    ZDataValue results[2];
    ASSERT_EQ(scoped.EvaluateRow(QUuid(), 0, nullptr, &fixed, false, results, nullptr), Ok);
    // The angle setting is read back from the formula, so the expected value follows whatever the
    // last round applied.
    const double expected = scoped.GetSettings()->UsesDeg ? std::sin(0.5 * M_PI / 180) * 2 + std::cos(M_PI / 180)
                                                          : std::sin(0.5) * 2 + std::cos(1.0);
    EXPECT_NEAR(results[1].ToDouble(), expected, 1e-12);
}

}  // namespace
}  // namespace CalculatorTest
