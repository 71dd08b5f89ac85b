/*
 * Compares the two ways to evaluate a formula over a bundle: one row per call and many rows per
 * call. Bound prepares an expression, ByRows and ByBlocks collect the answers from the fixture's
 * shared bundle, and the parameterised test compares status and bits row by row. Columns must be
 * added with [Voltage] first and [Current] second, because Bound assigns the input indices in that
 * order. Each way gets its own expression, so nothing kept from one run can influence the other.
 * The remaining tests cover single values, a stop request and an expression that was never
 * analysed.
 */
#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "data/calculator/evaluation/EvaluationContext.h"
#include "data/calculator/evaluation/FormulaRig.h"
#include "data/calculator/expressions/ExpressionFixture.h"

namespace CalculatorTest {
namespace {

// The number is stored first and then marked as text, so the cell still carries a numeric value
// beside its text attribute.
ZDataValue Text(double number)
{
    ZDataValue value(number);
    value.SetAttributes(ZDataValue::KindText);
    return value;
}

// Compares bytes because == would call two equal NaNs different and would not tell -0.0 from 0.0.
// The attributes must match as well.
bool SameBits(const ZDataValue& a, const ZDataValue& b)
{
    const double x = a.GetStoredValue();
    const double y = b.GetStoredValue();
    return a.GetAttributes() == b.GetAttributes() && std::memcmp(&x, &y, sizeof x) == 0;
}

// 150 rows of [Voltage] with empty cells, text, NaN and negatives, and a
// [Current] ten rows shorter, so the formula meets every kind of read and
// the rows past the bundle.
QVector<ZDataValue> VoltageRows()
{
    // Row 3 is empty, row 5 is text, row 7 is NaN, row 4 is 1.0 and row 10 is -5.0. Row 0 is -0.5
    // * 0, a negative zero.
    QVector<ZDataValue> rows;
    for (int row = 0; row < 150; ++row) {
        if (row % 17 == 3)
            rows.append(ZDataValue());
        else if (row % 29 == 5)
            rows.append(Text(2.0));
        else if (row % 41 == 7)
            rows.append(ZDataValue(std::numeric_limits<double>::quiet_NaN()));
        else
            rows.append(ZDataValue((row % 5 == 0 ? -0.5 : 0.25) * row));
    }
    return rows;
}

// rowIndexed is handed to the evaluation calls unchanged, while timed makes the test add a time
// column and an independent dependency on it.
struct RowsCase {
    const char* text;
    bool rowIndexed;
    // The rows read their independent value from a third column.
    bool timed = false;
};

// One formula evaluated twice from fresh: row by row as before, and by
// blocks of uneven size; every answer must be the same.
class ExpressionRows : public ExpressionTest, public ::testing::WithParamInterface<RowsCase> {
protected:
    std::unique_ptr<ZCalcExpression> Bound(const QByteArray& text)
    {
        std::unique_ptr<ZCalcExpression> expression = Analysed(text);
        if (!expression)
            return nullptr;
        // The target comes first, then its EUID, and the inputs are bound last. A null result is
        // left for the caller to assert on.
        expression->CreateTarget(false);
        expression->RefreshTargetEUID();
        // GetInputs is copied, completed and handed back: [Voltage] reads bundle column 0 and any
        // other source column 1.
        CalcInputList inputs = expression->GetInputs();
        for (CalcInput& input : inputs)
            input.inputIndex = input.sourceId == voltage->GetEUID() ? 0 : 1;
        expression->SetDependencyInputIndices(inputs);
        return expression;
    }

    std::vector<EvaluationResult> ByRows(ZCalcExpression& expression, int count, bool rowIndexed)
    {
        std::vector<EvaluationResult> answers;
        for (int row = 0; row < count; ++row) {
            // Slot 0 receives the independent value and slot 1 the formula's value; both are reset
            // for each row so that nothing carries over.
            ZDataValue results[2] = {ZDataValue(0.0), ZDataValue(0.0)};
            EvaluationResult answer;
            answer.status = expression.EvaluateRow(QUuid(), row, &bundle, nullptr, rowIndexed, results, nullptr);
            answer.independentValue = results[0];
            answer.value = results[1];
            answers.push_back(answer);
        }
        return answers;
    }

    // Blocks of 1, 7, 64, 100 rows and the rest; a block that ends early is
    // asked again from its next row.
    std::vector<EvaluationResult> ByBlocks(ZCalcExpression& expression, int count, bool rowIndexed)
    {
        std::vector<EvaluationResult> answers(static_cast<std::size_t>(count));
        // For 155 rows the blocks cover row 0, rows 1 to 7, rows 8 to 71 and rows 72 to 154. The
        // fourth is cut from 100 to 83, and the last asks for nothing.
        const int sizes[] = {1, 7, 64, 100, count};
        int done = 0;
        for (int size : sizes) {
            const int asked = std::min(size, count - done);
            int answered = 0;
            while (answered < asked) {
                const int got = expression.EvaluateRows(QUuid(), done + answered, asked - answered, &bundle, nullptr,
                                                        rowIndexed, answers.data() + done + answered, nullptr);
                // A call that answers no row would repeat forever. The empty list makes the
                // caller's size check fail instead.
                if (got <= 0)
                    return {};
                answered += got;
            }
            done += asked;
        }
        return answers;
    }

    VectorBundle bundle;
};

TEST_P(ExpressionRows, BlocksAnswerEveryRowAsRowByRowDoes)
{
    bundle.AddColumn(VoltageRows());
    // Rises from -3.0 by 0.05 a row, so ln([Current]) meets negative numbers for roughly the first
    // 60 rows.
    QVector<ZDataValue> shorter = Ramp(140, -3.0, 0.05);
    shorter[70] = ZDataValue();
    bundle.AddColumn(shorter);
    std::unique_ptr<ZCalcExpression> rowByRow = Bound(GetParam().text);
    std::unique_ptr<ZCalcExpression> byBlocks = Bound(GetParam().text);
    ASSERT_TRUE(rowByRow && byBlocks);
    if (GetParam().timed) {
        // A time column that fails to read at one row and ends before the
        // others: those rows answer NoData and a block ends there.
        const int time = bundle.AddColumn(Ramp(146, 10.0, 0.25));
        // Row 66 lies inside the block of rows 8 to 71, so that block has to be resumed in the
        // middle.
        bundle.FailAt(time, 66, 7);
        // Both expressions get the same source and column index, so they differ only in how they
        // are asked.
        const QUuid clock = QUuid::createUuid();
        for (ZCalcExpression* expression : {rowByRow.get(), byBlocks.get()})
            expression->AddIndependentDependency(-1, clock, time);
    }
    // Five rows past the bundle's 150.
    const int rows = 155;
    const std::vector<EvaluationResult> expected = ByRows(*rowByRow, rows, GetParam().rowIndexed);
    const std::vector<EvaluationResult> actual = ByBlocks(*byBlocks, rows, GetParam().rowIndexed);
    ASSERT_EQ(actual.size(), expected.size());
    int carried = 0;
    for (int row = 0; row < rows; ++row) {
        const EvaluationResult& want = expected[static_cast<std::size_t>(row)];
        const EvaluationResult& got = actual[static_cast<std::size_t>(row)];
        ASSERT_EQ(got.status, want.status) << "row " << row;
        // For other statuses only the status has to agree; the values beside it are not compared.
        if (want.status != Ok && want.status != SingleValue)
            continue;
        ++carried;
        EXPECT_TRUE(SameBits(got.value, want.value)) << "row " << row << ": " << got.value.GetStoredValue()
                                                     << " against " << want.value.GetStoredValue();
        EXPECT_TRUE(SameBits(got.independentValue, want.independentValue)) << "row " << row;
    }
    // A running sum over time ends its rows at the gap the failing row leaves.
    EXPECT_GT(carried, GetParam().timed ? 60 : 100) << "most rows carry a value";
    // The last case is timed but row-indexed, so these statuses are not expected of it.
    if (GetParam().timed && !GetParam().rowIndexed) {
        EXPECT_EQ(expected[66].status, NoData);
        EXPECT_EQ(expected[146].status, NoData) << "rows past the time column";
        // The running sum may have ended at the gap, so the time is checked only if row 67 was
        // answered: 10.0 + 67 * 0.25 = 26.75.
        if (expected[67].status == Ok) {
            EXPECT_TRUE(SameBits(expected[67].independentValue, ZDataValue(26.75)));
        }
    }
    EXPECT_EQ(expected.back().status, OutOfRange) << "rows past the bundle";
}

// The first formula runs with all four combinations of the two flags, so a difference between them
// can be traced to a flag and not to the formula.
INSTANTIATE_TEST_SUITE_P(Formulas, ExpressionRows,
                         ::testing::Values(RowsCase{"2*[Voltage] + sin([Current])", true},
                                           RowsCase{"sqrt([Voltage]) - ln([Current])", true},
                                           RowsCase{"[Voltage] > [Current]", true},
                                           RowsCase{"singleAvg([Voltage])", true},
                                           RowsCase{"sum([Voltage])", true},
                                           RowsCase{"smooth(5, [Voltage])", true},
                                           RowsCase{"2*[Voltage] + sin([Current])", false},
                                           RowsCase{"2*[Voltage] + sin([Current])", false, true},
                                           RowsCase{"[Voltage] > [Current]", false, true},
                                           RowsCase{"sum([Voltage])", false, true},
                                           RowsCase{"2*[Voltage] + sin([Current])", true, true}));

// This test and the ones below use the fixture without a parameter, so they must not call
// GetParam. The column holds 1 to 20, whose mean is 210 / 20 = 10.5, and the last row already has
// to report it as a single value.
TEST_F(ExpressionRows, ASingleValueFormulaAnswersSingleValuesByBlocks)
{
    bundle.AddColumn(Ramp(20, 1.0));
    bundle.AddColumn(Ramp(20));
    std::unique_ptr<ZCalcExpression> expression = Bound("singleAvg([Voltage])");
    ASSERT_TRUE(expression);
    std::vector<EvaluationResult> answers(20);
    ASSERT_EQ(expression->EvaluateRows(QUuid(), 0, 20, &bundle, nullptr, true, answers.data(), nullptr), 20);
    EXPECT_EQ(answers[19].status, SingleValue);
    EXPECT_DOUBLE_EQ(answers[19].value.ToDouble(), 10.5);
}

TEST_F(ExpressionRows, AStopEndsTheBlockEarlyWithTheRowsDoneAsRowByRow)
{
    bundle.AddColumn(Ramp(300, 1.0));
    bundle.AddColumn(Ramp(300));
    for (const char* text : {"2*[Voltage] + [Current]", "[Voltage] > [Current]"}) {
        std::unique_ptr<ZCalcExpression> rowByRow = Bound(text);
        std::unique_ptr<ZCalcExpression> byBlocks = Bound(text);
        ASSERT_TRUE(rowByRow && byBlocks);
        const std::vector<EvaluationResult> expected = ByRows(*rowByRow, 300, true);
        // The stop is set before the call, yet at least one row has to be answered, so a caller
        // that resumes after each block still moves forward.
        const std::atomic<bool> stop{true};
        std::vector<EvaluationResult> answers(300);
        const int answered =
            byBlocks->EvaluateRows(QUuid(), 0, 300, &bundle, nullptr, true, answers.data(), &stop);
        EXPECT_GE(answered, 1) << text;
        EXPECT_LE(answered, 64) << text << ": a stop is seen within a block of plain-number rows";
        // Only the answered rows are compared; the entries after them were not filled by this
        // call.
        for (int row = 0; row < answered; ++row) {
            EXPECT_EQ(answers[static_cast<std::size_t>(row)].status, expected[static_cast<std::size_t>(row)].status);
            EXPECT_TRUE(SameBits(answers[static_cast<std::size_t>(row)].value,
                                 expected[static_cast<std::size_t>(row)].value))
                << text << " row " << row;
        }
    }
}

TEST_F(ExpressionRows, WithoutAnEvaluatorTheFirstRowEndsTheBlock)
{
    bundle.AddColumn(Ramp(5));
    // Never given a text or an analysis, so it has nothing to evaluate with.
    ZCalcExpression unanalysed;
    std::vector<EvaluationResult> answers(5);
    // The result is 1 and not 0: the failing row counts as answered and carries the NoExpression
    // status, and the other four are not tried.
    EXPECT_EQ(unanalysed.EvaluateRows(QUuid(), 0, 5, &bundle, nullptr, true, answers.data(), nullptr), 1);
    EXPECT_EQ(answers[0].status, NoExpression);
}

}  // namespace
}  // namespace CalculatorTest
