#include <gtest/gtest.h>

#include "core/numerics/LuDecomposition.h"
#include "support/LogCapture.h"

namespace {

const QString kSingularLine = QStringLiteral("Singular matrix in routine LUDCMP");

LuMatrix MatrixOf(std::initializer_list<std::initializer_list<double>> rows)
{
    LuMatrix a{};
    int i = 1;
    for (const auto& row : rows) {
        int j = 1;
        for (double value : row)
            a[i][j++] = value;
        ++i;
    }
    return a;
}

TEST(LuDecomposition, SolvesASystemThatNeedsRowSwaps)
{
    // A zero in the first pivot forces a swap; x = (1, 2, 3).
    const LuMatrix original = MatrixOf({{0, 2, 1}, {1, 1, 1}, {4, -1, 2}});
    LuMatrix a = original;
    LuPivots pivots{};
    double parity = 0;
    TestSupport::LogCapture log;
    ASSERT_TRUE(LUDecompose(a, 3, pivots, parity));
    EXPECT_TRUE(parity == 1.0 || parity == -1.0);

    LuVector b{};
    b[1] = 7;
    b[2] = 6;
    b[3] = 8;
    ASSERT_TRUE(LUBackSubstitute(a, 3, pivots, b));
    EXPECT_NEAR(b[1], 1.0, 1e-12);
    EXPECT_NEAR(b[2], 2.0, 1e-12);
    EXPECT_NEAR(b[3], 3.0, 1e-12);
    EXPECT_TRUE(log.Messages().isEmpty());

    // The same decomposition serves a second right-hand side.
    LuVector unit{};
    unit[2] = 1;
    ASSERT_TRUE(LUBackSubstitute(a, 3, pivots, unit));
    for (int i = 1; i <= 3; ++i) {
        double row = 0;
        for (int j = 1; j <= 3; ++j)
            row += original[i][j] * unit[j];
        EXPECT_NEAR(row, i == 2 ? 1.0 : 0.0, 1e-12);
    }
}

TEST(LuDecomposition, SingularMatrixLogsOncePerZeroRowAndStillReturns)
{
    const struct {
        LuMatrix matrix;
        int zeroRows;
    } cases[] = {
        {MatrixOf({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}), 1},
        {MatrixOf({{0, 0, 0}, {1, 2, 3}, {0, 0, 0}}), 2},
    };
    for (const auto& singular : cases) {
        SCOPED_TRACE(singular.zeroRows);
        LuMatrix a = singular.matrix;
        LuPivots pivots{};
        double parity = 0;
        TestSupport::LogCapture log;
        EXPECT_TRUE(LUDecompose(a, 3, pivots, parity));
        EXPECT_EQ(log.Count(kSingularLine), singular.zeroRows);
        EXPECT_EQ(log.Messages(QtDebugMsg).size(), singular.zeroRows);

        LuVector b{};
        b[1] = 1;
        EXPECT_TRUE(LUBackSubstitute(a, 3, pivots, b));
    }
}

TEST(LuDecomposition, RefusesSizesAndPivotsOutsideTheMatrix)
{
    LuMatrix a = MatrixOf({{2}});
    const LuMatrix before = a;
    LuPivots pivots{};
    double parity = 0;
    TestSupport::LogCapture log;
    EXPECT_FALSE(LUDecompose(a, 0, pivots, parity));
    EXPECT_FALSE(LUDecompose(a, kLuMaxSize + 1, pivots, parity));
    EXPECT_EQ(a, before);
    EXPECT_EQ(log.Messages(QtWarningMsg).size(), 2);

    LuVector b{};
    b[1] = 4;
    pivots[1] = 2;
    EXPECT_FALSE(LUBackSubstitute(a, 1, pivots, b));
    EXPECT_FALSE(LUBackSubstitute(a, kLuMaxSize + 1, pivots, b));
    EXPECT_EQ(b[1], 4.0);
}

}  // namespace
