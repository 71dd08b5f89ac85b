#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "data/calculator/evaluation/EvaluationProgram.h"
#include "data/calculator/evaluation/Evaluator.h"
#include "data/calculator/evaluation/FormulaRig.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "support/LogCapture.h"

namespace EvaluationProgramTests {

namespace {

using CalculatorTest::FormulaRig;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ZDataValue Imaginary(double number)
{
    ZDataValue value(number);
    value.SetAttributes(ZDataValue::KindImaginary);
    return value;
}

ZDataValue Flagged(double number)
{
    return ZDataValue(ZDataValue::Interpolated | ZDataValue::Pending | ZDataValue::Selected, number);
}

// Rows that go through every rule of the value type: plain numbers, zero,
// NaN, empty and imaginary values, flags that are reduced to the pending
// bit, a number too large to square.
const QVector<ZDataValue> kX{ZDataValue(1.5), ZDataValue(-2.0), ZDataValue(kNaN), ZDataValue(), Imaginary(3.0),
                             Flagged(4.0), ZDataValue(0.0), ZDataValue(1e300), ZDataValue(-0.5), ZDataValue(2.0),
                             ZDataValue(3.25), ZDataValue(-7.0)};
const QVector<ZDataValue> kY{ZDataValue(2.0), ZDataValue(0.0), ZDataValue(3.0), ZDataValue(1.0), ZDataValue(-1.0),
                             ZDataValue(), Flagged(0.25), ZDataValue(kNaN), ZDataValue(7.0), Imaginary(-2.0),
                             ZDataValue(0.5), ZDataValue(-3.0)};

bool SameBits(const ZDataValue& a, const ZDataValue& b)
{
    return std::memcmp(&a, &b, sizeof(ZDataValue)) == 0;
}

std::string Describe(const ZDataValue& value)
{
    return "kind " + std::to_string(value.GetKind()) + " attributes " + std::to_string(value.GetAttributes()) +
           " number " + std::to_string(value.GetStoredValue());
}

// The two trees hold the same kinds, statuses and caches: the program made
// the same folding writes as the walk.
void ExpectSameTree(const ASTNode* walked, const ASTNode* run)
{
    ASSERT_EQ(walked == nullptr, run == nullptr);
    if (!walked)
        return;
    ASSERT_EQ(walked->kind, run->kind);
    EXPECT_EQ(walked->status, run->status) << "node kind " << walked->kind;
    if (walked->status == Folded) {
        EXPECT_EQ(std::memcmp(&walked->cache, &run->cache, sizeof(walked->cache)), 0) << "node kind " << walked->kind;
    }
    if (LeftIsNode(walked))
        ExpectSameTree(LeftChild(walked), LeftChild(run));
    if (RightIsNode(walked))
        ExpectSameTree(RightChild(walked), RightChild(run));
}

struct ProgramCase {
    const char* text;
    bool flat;  // the fast path takes every node but leaves and folded ones
    bool degrees = false;
};

void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"' << (c.degrees ? " deg" : "");
}

// A read that fails: of the column a name reads (the independent column for
// nullptr) at a row, with a result.
struct FailingRead {
    const char* name;
    int row;
    int result;
};

// What the rigs are fed besides x and y, the same for each.
struct RigSetup {
    // The column the rows read their independent value from; none for the
    // row number.
    std::optional<QVector<ZDataValue>> independent;
    std::vector<FailingRead> failures;
    // The most rows a run of reads gives.
    int runLimit = std::numeric_limits<int>::max();
};

// One rig walks its tree, another runs a program of its own copy of the
// same formula row by row, a third runs a program over blocks of rows; all
// are fed the same rows of x and y. Rows past the end of a column fail to
// read and take the symbol's own value; rows whose independent value fails
// to read answer NoData.
void ExpectProgramGivesWhatTheWalkGives(const ProgramCase& c, const QVector<ZDataValue>& x,
                                        const QVector<ZDataValue>& y, int rows, EvaluationProgram& program,
                                        const RigSetup& setup = {})
{
    FormulaRig walked(c.text);
    FormulaRig run(c.text);
    FormulaRig blocks(c.text);
    ASSERT_TRUE(walked.Parsed());
    ASSERT_TRUE(run.Parsed());
    ASSERT_TRUE(blocks.Parsed());
    for (FormulaRig* rig : {&walked, &run, &blocks}) {
        rig->Eval().SetDegrees(c.degrees);
        rig->Bind("x", x);
        rig->Bind("y", y);
        if (setup.independent)
            rig->BindIndependent(*setup.independent);
        rig->BindCalls();
        for (const auto& [name, value] : {std::pair{"x", 9.5}, std::pair{"y", -1.5}}) {
            if (CalcSymbol* symbol = rig->Symbol(name))
                StoreSymbolValue(*symbol, value);
        }
        for (const FailingRead& failure : setup.failures) {
            if (const int column = rig->ColumnOf(failure.name); column >= 0)
                rig->Bundle().FailAt(column, failure.row, failure.result);
        }
        rig->Bundle().LimitRuns(setup.runLimit);
    }
    program.Compile(run.Root());
    EXPECT_EQ(program.IsFlat(), c.flat);
    // The first call ends inside the rows, so the second starts in a
    // program already running.
    EvaluationProgram blockProgram(blocks.Root());
    const int split = std::min(rows, 5);
    std::vector<EvaluationResult> blockResults = blocks.Rows(blockProgram, 0, split);
    const std::vector<EvaluationResult> rest = blocks.Rows(blockProgram, split, rows - split);
    blockResults.insert(blockResults.end(), rest.begin(), rest.end());
    for (int row = 0; row < rows; ++row) {
        const EvaluationResult expected = walked.Row(row);
        const EvaluationResult actual = run.Row(program, row);
        const EvaluationResult& block = blockResults[static_cast<std::size_t>(row)];
        ASSERT_EQ(actual.status, expected.status) << "row " << row;
        EXPECT_TRUE(SameBits(actual.value, expected.value))
            << "row " << row << ": " << Describe(actual.value) << " instead of " << Describe(expected.value);
        EXPECT_TRUE(SameBits(actual.independentValue, expected.independentValue)) << "row " << row;
        ASSERT_EQ(block.status, expected.status) << "row " << row << " in a block";
        EXPECT_TRUE(SameBits(block.value, expected.value))
            << "row " << row << " in a block: " << Describe(block.value) << " instead of " << Describe(expected.value);
        EXPECT_TRUE(SameBits(block.independentValue, expected.independentValue)) << "row " << row << " in a block";
    }
    ASSERT_EQ(run.Bundle().ColumnCount(), walked.Bundle().ColumnCount());
    int runReads = 0;
    for (int input = 0; input < walked.Bundle().ColumnCount(); ++input) {
        EXPECT_EQ(run.Bundle().Reads(input), walked.Bundle().Reads(input)) << "input " << input;
        EXPECT_EQ(blocks.Bundle().Reads(input), walked.Bundle().Reads(input)) << "input " << input << " in blocks";
        runReads += blocks.Bundle().RunReads(input);
    }
    if (program.RunsOnNumbers() && setup.runLimit > 0) {
        EXPECT_GT(runReads, 0) << "blocks read their inputs in runs";
    }
    ExpectSameTree(walked.Root(), run.Root());
    ExpectSameTree(walked.Root(), blocks.Root());
}

class ProgramAgainstTreeWalk : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramAgainstTreeWalk, GivesTheSameResultsWritesAndReads)
{
    EvaluationProgram program;
    ExpectProgramGivesWhatTheWalkGives(GetParam(), kX, kY, kX.size(), program);
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ProgramAgainstTreeWalk,
    ::testing::Values(ProgramCase{"x", true}, ProgramCase{"2*x + sin(y)", true}, ProgramCase{"2*x + sin(y) + (3*4 - 5)*2", true},
                      ProgramCase{"x/y - y*y", true}, ProgramCase{"x^y", true}, ProgramCase{"pow(x, y)", true},
                      ProgramCase{"mod(x, y)", true}, ProgramCase{"-x + abs(y)", true},
                      ProgramCase{"sqrt(x) * sqrt(y)", true}, ProgramCase{"sqrt(-4) * x", true},
                      ProgramCase{"ln(x) + log(y) + exp(y)", true}, ProgramCase{"factorial(x) + 1/0", true},
                      ProgramCase{"tan(x) + cos(y) + arctan(x)", true}, ProgramCase{"arcsin(y) + x", true, true},
                      ProgramCase{"sin(30\u00B0) + x", true}, ProgramCase{"sin(30\u00B0) + x", true, true},
                      ProgramCase{"x*x - y", true}, ProgramCase{"ln(-1) + x", true},
                      ProgramCase{"x^0.5 + mod(y, 2) + x^2 - y^3", true}));

// Comparisons and logical functions skip their second operand when the
// first is not usable: the reads of y tell whether the program did too.
INSTANTIATE_TEST_SUITE_P(
    Guarded, ProgramAgainstTreeWalk,
    ::testing::Values(ProgramCase{"x < y", true}, ProgramCase{"x >= y + 2*3", true}, ProgramCase{"x == y", true},
                      ProgramCase{"x <> y", true}, ProgramCase{"and(x, y)", true}, ProgramCase{"nor(x, y)", true},
                      ProgramCase{"not(x) + and(1, 0)", true}, ProgramCase{"log(-1) < y", true},
                      ProgramCase{"and(x, 1) + or(y, 0)", true}));

// A transform at the top runs over arguments the program computes; one
// inside a formula, and everything after it, is left to the walk.
INSTANTIATE_TEST_SUITE_P(
    Transforms, ProgramAgainstTreeWalk,
    ::testing::Values(ProgramCase{"smooth(7, x)", true}, ProgramCase{"smooth(5, 2*y + 1)", true},
                      ProgramCase{"avg(x)", true}, ProgramCase{"singleMin(y)", true}, ProgramCase{"stddev(x*y)", true},
                      ProgramCase{"integral(y, x)", true}, ProgramCase{"derivative(3, y, x)", true},
                      ProgramCase{"previous(1, x)", true}, ProgramCase{"diff(2, y)", true},
                      ProgramCase{"avgfilter(3, x + y)", true}, ProgramCase{"limit(0, 2, x)", true},
                      ProgramCase{"filter(0, 2, y)", true}, ProgramCase{"avg(x) + 1", false},
                      ProgramCase{"2 * avgfilter(2, y) + x", false}, ProgramCase{"x + min(y) * y", false}));

ZDataValue WithAttributes(quint32 attributes, double number)
{
    ZDataValue value(number);
    value.SetAttributes(attributes);
    return value;
}

// Rows a program on plain numbers must leave to the value path, among plain
// ones so that both paths take turns: an empty and a text cell, an excluded
// and an invalid row, NaN and infinities, zero divisors, -0, a value too
// large to square, numbers outside the domain of ln, sqrt and arcsin, and
// rows past the end of the shorter column, which fail to read.
const QVector<ZDataValue> kU{ZDataValue(0.5), ZDataValue(), ZDataValue(2.0),
                             WithAttributes(ZDataValue::KindText, 7.0), ZDataValue(-3.0),
                             ZDataValue(ZDataValue::Excluded | ZDataValue::Pending, 1.25),
                             WithAttributes(ZDataValue::KindReal | 0x10000000, 4.0), ZDataValue(kNaN),
                             ZDataValue(std::numeric_limits<double>::infinity()), ZDataValue(0.0), ZDataValue(-0.0),
                             ZDataValue(-std::numeric_limits<double>::infinity()), ZDataValue(1e200), Imaginary(2.0),
                             ZDataValue(1.5), ZDataValue(3.0)};
const QVector<ZDataValue> kV{ZDataValue(2.0), ZDataValue(1.0), ZDataValue(0.0), ZDataValue(4.0), ZDataValue(-0.0),
                             ZDataValue(0.5), ZDataValue(2.0), ZDataValue(1.0), ZDataValue(0.0), ZDataValue(0.0),
                             ZDataValue(3.0), ZDataValue(kNaN)};
constexpr int kFallbackRows = 16;

struct FallbackCase {
    ProgramCase formula;
    bool numbers;  // rows are first tried on plain numbers
};

void PrintTo(const FallbackCase& c, std::ostream* out)
{
    PrintTo(c.formula, out);
}

class ProgramFallsBackToValues : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ProgramFallsBackToValues, RowByRowAsTheWalk)
{
    const FallbackCase& c = GetParam();
    EvaluationProgram program;
    ExpectProgramGivesWhatTheWalkGives(c.formula, kU, kV, kFallbackRows, program);
    EXPECT_EQ(program.RunsOnNumbers(), c.numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramFallsBackToValues,
    ::testing::Values(FallbackCase{{"x", true}, true}, FallbackCase{{"2*x + sin(y)", true}, true},
                      FallbackCase{{"2*x + sin(y)", true}, true},
                      FallbackCase{{"2*x + sin(y) + (3*4 - 5)*2", true}, true},
                      FallbackCase{{"x/y - y*y", true}, true}, FallbackCase{{"y/x + 1/x", true}, true},
                      FallbackCase{{"-x + abs(y) - -y", true}, true},
                      FallbackCase{{"sqrt(x) + ln(y) + log(x)", true}, true},
                      FallbackCase{{"exp(x) - cos(y) * tan(x)", true}, true},
                      FallbackCase{{"arcsin(x) + arccos(y) + arctan(x)", true}, true},
                      FallbackCase{{"arcsin(x/4) + sin(y)", true, true}, true},
                      FallbackCase{{"sin(arcsin(x)) + 1", true}, true},
                      FallbackCase{{"x^2 + x^(-1)", true}, true},
                      FallbackCase{{"outputswitch(x) + y", true}, true},
                      FallbackCase{{"sin(30\u00B0) * x + y", true}, true},
                      FallbackCase{{"x^2 + sin(y)^2", true}, true}, FallbackCase{{"pow(x, 3) - mod(y, 2)", true}, true},
                      FallbackCase{{"and(x, 1) + nor(y, 0)", true}, true},
                      FallbackCase{{"x < y", true}, false}, FallbackCase{{"pow(x, y) + x", true}, false},
                      FallbackCase{{"factorial(x) + y", true}, false},
                      FallbackCase{{"smooth(5, x)", true}, false},
                      FallbackCase{{"smooth(7, y)", true}, false},
                      FallbackCase{{"smooth(5, 2*x - y)", true}, false}));

TEST(EvaluationProgram, RowsPastOneBlockGiveWhatTheWalkGives)
{
    // Every 37th row is empty, every 53rd NaN: rows on both paths in every
    // block, and blocks that start anywhere.
    QVector<ZDataValue> x = CalculatorTest::Ramp(300, -2.0, 0.013);
    for (int row = 0; row < x.size(); row += 37)
        x[row] = ZDataValue();
    for (int row = 11; row < x.size(); row += 53)
        x[row] = ZDataValue(kNaN);
    const QVector<ZDataValue> y = CalculatorTest::Ramp(290, 1.0, -0.01);
    EvaluationProgram program;
    ExpectProgramGivesWhatTheWalkGives({"2*x + sin(y) - sqrt(y)", true}, x, y, x.size(), program);
    EXPECT_TRUE(program.RunsOnNumbers());
}

// A smooth over a data reference runs its rows without the interpreter:
// across many blocks, at both ends of the data and past the end of the
// shorter column, it gives what the walk gives.
TEST(EvaluationProgram, SmoothRowsPastOneBlockGiveWhatTheWalkGives)
{
    QVector<ZDataValue> x;
    for (int row = 0; row < 300; ++row)
        x.append(ZDataValue(std::sin(row * 0.7) * row));
    for (int row = 0; row < x.size(); row += 37)
        x[row] = ZDataValue();
    for (int row = 11; row < x.size(); row += 53)
        x[row] = Flagged(kNaN);
    const QVector<ZDataValue> y = CalculatorTest::Ramp(290, 1.0, -0.01);
    for (const char* formula : {"smooth(7, x)", "smooth(6, y)", "smooth(11, y)"}) {
        SCOPED_TRACE(formula);
        EvaluationProgram program;
        ExpectProgramGivesWhatTheWalkGives({formula, true}, x, y, x.size(), program);
    }
}

// Blocks that jump ahead, back and to the end: the window starts again
// where a block starts away from the rows it holds, as row by row.
TEST(EvaluationProgram, SmoothBlocksThatJumpGiveWhatTheRowsGive)
{
    QVector<ZDataValue> x;
    for (int row = 0; row < 120; ++row)
        x.append(ZDataValue(std::cos(row * 0.3) * 10.0 + row));
    FormulaRig walked("smooth(7, x)");
    FormulaRig blocks("smooth(7, x)");
    for (FormulaRig* rig : {&walked, &blocks}) {
        ASSERT_TRUE(rig->Parsed());
        rig->Bind("x", x);
        ASSERT_EQ(rig->BindCalls(), 1);
    }
    EvaluationProgram program(blocks.Root());
    for (const auto& [first, count] : {std::pair{0, 10}, std::pair{50, 20}, std::pair{5, 10}, std::pair{110, 10},
                                       std::pair{69, 1}, std::pair{56, 64}, std::pair{117, 3}}) {
        const std::vector<EvaluationResult> results = blocks.Rows(program, first, count);
        for (int i = 0; i < count; ++i) {
            const EvaluationResult expected = walked.Row(first + i);
            const EvaluationResult& actual = results[static_cast<std::size_t>(i)];
            ASSERT_EQ(actual.status, expected.status) << "row " << first + i;
            EXPECT_TRUE(SameBits(actual.value, expected.value))
                << "row " << first + i << ": " << Describe(actual.value) << " instead of " << Describe(expected.value);
            EXPECT_TRUE(SameBits(actual.independentValue, expected.independentValue)) << "row " << first + i;
        }
    }
    EXPECT_EQ(blocks.Bundle().Reads(0), walked.Bundle().Reads(0));
}

// A stop raised while a block runs ends it after the row that saw it, with
// that row's answer and reads, as the rows asked one at a time end.
TEST(EvaluationProgram, SmoothBlockEndsAfterTheRowThatSawTheStop)
{
    const QVector<ZDataValue> x = CalculatorTest::Ramp(100, 2.0, 0.5);
    // The first read of all, one inside the first window, the current row's
    // read of a row that reads nothing else, and reads further on.
    for (const int stopRead : {1, 2, 9, 40, 77}) {
        SCOPED_TRACE(stopRead);
        FormulaRig rows("smooth(7, x)");
        FormulaRig blocks("smooth(7, x)");
        std::atomic<bool> rowStop{false};
        std::atomic<bool> blockStop{false};
        for (auto [rig, stop] : {std::pair{&rows, &rowStop}, std::pair{&blocks, &blockStop}}) {
            ASSERT_TRUE(rig->Parsed());
            rig->Bind("x", x);
            ASSERT_EQ(rig->BindCalls(), 1);
            rig->Eval().SetStopFlag(stop);
            // Raised when the reads of all columns together reach stopRead.
            rig->Bundle().OnRead([stop, stopRead, reads = 0](int) mutable {
                if (++reads == stopRead)
                    stop->store(true);
            });
        }
        EvaluationProgram rowProgram(rows.Root());
        std::vector<EvaluationResult> expected;
        for (int row = 0; row < x.size(); ++row) {
            expected.push_back(rows.Row(rowProgram, row));
            if (expected.back().status > SingleValue || rowStop)
                break;
        }
        ASSERT_LT(expected.size(), static_cast<std::size_t>(x.size()));
        EvaluationProgram blockProgram(blocks.Root());
        std::vector<EvaluationResult> results(static_cast<std::size_t>(x.size()));
        const int answered = blocks.RowsOnce(blockProgram, 0, x.size(), results.data());
        ASSERT_EQ(answered, static_cast<int>(expected.size()));
        for (int row = 0; row < answered; ++row) {
            const EvaluationResult& actual = results[static_cast<std::size_t>(row)];
            EXPECT_EQ(actual.status, expected[static_cast<std::size_t>(row)].status) << "row " << row;
            EXPECT_TRUE(SameBits(actual.value, expected[static_cast<std::size_t>(row)].value)) << "row " << row;
        }
        EXPECT_EQ(blocks.Bundle().Reads(0), rows.Bundle().Reads(0));
    }
}

// Reads that fail inside a block, a run of reads that stops at rows it could
// read, and an independent column with a failing read and rows past its end.
const RigSetup kFailingReads{std::nullopt, {{"x", 2, 3}, {"y", 6, 9}, {"x", 7, 2}}, 2};
const RigSetup kTimed{CalculatorTest::Ramp(10, 0.5, 0.25), {{nullptr, 4, 7}, {"y", 5, 9}}};
const RigSetup kTimedRowsAlone{CalculatorTest::Ramp(11, -1.0, 0.5), {{nullptr, 0, 7}, {"x", 3, 2}}, 0};

TEST_P(ProgramAgainstTreeWalk, GivesTheSameWithFailingReadsAndAnIndependentInput)
{
    for (const RigSetup* setup : {&kFailingReads, &kTimed, &kTimedRowsAlone}) {
        EvaluationProgram program;
        ExpectProgramGivesWhatTheWalkGives(GetParam(), kX, kY, kX.size(), program, *setup);
    }
}

TEST(EvaluationProgram, RowsPastOneBlockWithAnIndependentInputAndFailingReadsGiveWhatTheWalkGives)
{
    const QVector<ZDataValue> x = CalculatorTest::Ramp(300, -2.0, 0.013);
    const QVector<ZDataValue> y = CalculatorTest::Ramp(290, 1.0, -0.01);
    // Failures at both edges of blocks and inside them; the independent
    // column fails at one row and ends before the others.
    const RigSetup timed{CalculatorTest::Ramp(280, 100.0, 0.5),
                         {{nullptr, 63, 7}, {nullptr, 150, 3}, {"x", 10, 2}, {"x", 64, 9}, {"y", 127, 2}, {"y", 128, 2}}};
    RigSetup shortRuns = timed;
    shortRuns.runLimit = 7;
    for (const RigSetup* setup : {&timed, const_cast<const RigSetup*>(&shortRuns)}) {
        for (const char* text : {"2*x + sin(y) - sqrt(y)", "x < y"}) {
            EvaluationProgram program;
            ExpectProgramGivesWhatTheWalkGives({text, true}, x, y, x.size(), program, *setup);
        }
    }
}

struct OverRowsCase {
    const char* text;
    bool numbers;
};

void PrintTo(const OverRowsCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class OverRows : public ::testing::TestWithParam<OverRowsCase> {};

// The row whose independent value cannot be read answers NoData as a row of
// its own does, and neither it nor a later row reads its data.
TEST_P(OverRows, ARowWithoutAnIndependentValueEndsTheRowsUnevaluated)
{
    FormulaRig rig(GetParam().text);
    rig.Bind("x", CalculatorTest::Ramp(200, 1.0, 0.5));
    rig.BindIndependent(CalculatorTest::Ramp(200, 0.0, 0.5));
    rig.Bundle().FailAt(1, 70, 7);
    EvaluationProgram program(rig.Root());
    EXPECT_EQ(program.RunsOnNumbers(), GetParam().numbers);
    std::vector<EvaluationResult> results(200);
    ASSERT_EQ(rig.RowsOnce(program, 0, 200, results.data()), 71);
    EXPECT_EQ(results[70].status, NoData);
    EXPECT_TRUE(SameBits(results[70].value, ZDataValue(0.0)));
    EXPECT_TRUE(SameBits(results[70].independentValue, ZDataValue()));
    EXPECT_EQ(results[69].status, Ok);
    EXPECT_TRUE(SameBits(results[69].independentValue, ZDataValue(34.5)));
    EXPECT_EQ(rig.Bundle().Reads(0), 70);
    EXPECT_EQ(rig.Bundle().Reads(1), 71);
    // The next call goes on after it.
    ASSERT_EQ(rig.RowsOnce(program, 71, 129, results.data()), 129);
    EXPECT_TRUE(SameBits(results[0].independentValue, ZDataValue(35.5)));
    EXPECT_EQ(rig.Bundle().Reads(0), 199);
}

// A stop raised while a block is read ends the rows once the block is done
// on numbers, and right after the row on values.
TEST_P(OverRows, AStopRaisedInsideABlockEndsTheRowsByTheEndOfTheBlock)
{
    for (const bool timed : {false, true}) {
        FormulaRig rig(GetParam().text);
        rig.Bind("x", CalculatorTest::Ramp(200));
        if (timed)
            rig.BindIndependent(CalculatorTest::Ramp(200, 5.0));
        std::atomic<bool> stop{false};
        rig.Eval().SetStopFlag(&stop);
        rig.Bundle().OnRead([&](int row) { stop = stop || row == 10; });
        EvaluationProgram program(rig.Root());
        std::vector<EvaluationResult> results(200);
        const int answered = rig.RowsOnce(program, 0, 200, results.data());
        EXPECT_EQ(answered, GetParam().numbers ? 64 : 11) << (timed ? "timed" : "by row");
        for (int row = 0; row < answered; ++row)
            ASSERT_EQ(results[static_cast<std::size_t>(row)].status, Ok) << "row " << row;
        EXPECT_EQ(rig.Bundle().Reads(0), answered);
    }
}

TEST_P(OverRows, NoRowsAskedReadNothing)
{
    FormulaRig rig(GetParam().text);
    rig.Bind("x", CalculatorTest::Ramp(10));
    EvaluationProgram program(rig.Root());
    EvaluationResult result;
    EXPECT_EQ(rig.RowsOnce(program, 0, 0, &result), 0);
    EXPECT_EQ(rig.RowsOnce(program, 3, -2, &result), 0);
    EXPECT_EQ(rig.Bundle().Reads(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Formulas, OverRows,
                         ::testing::Values(OverRowsCase{"2*sin(x) + 1", true}, OverRowsCase{"x < 3", false}));

TEST(EvaluationProgram, FoldingOnTheFirstRowShortensTheProgramAndItReadsTheFoldedCache)
{
    FormulaRig rig("2*3 + x");
    rig.Bind("x", CalculatorTest::Column({1, 2, 3}));
    EvaluationProgram program(rig.Root());
    ASTNode* product = rig.Root()->left.node;
    EXPECT_DOUBLE_EQ(rig.Row(program, 0).value.GetStoredValue(), 7.0);
    EXPECT_EQ(product->status, Folded);
    product->cache.value = 100.0;
    EXPECT_DOUBLE_EQ(rig.Row(program, 1).value.GetStoredValue(), 102.0);
    // Cleared folding with a program compiled again: computed afresh.
    Evaluator::ClearFoldedValues(rig.Root());
    program.Compile(rig.Root());
    EXPECT_DOUBLE_EQ(rig.Row(program, 2).value.GetStoredValue(), 9.0);
}

TEST(EvaluationProgram, DegreesSetAfterCompilingApplyOnceTheFoldingIsCleared)
{
    FormulaRig rig("sin(30) + x");
    rig.Bind("x", CalculatorTest::Column({1, 1}));
    EvaluationProgram program(rig.Root());
    EXPECT_DOUBLE_EQ(rig.Row(program, 0).value.GetStoredValue(), std::sin(30.0) + 1.0);
    rig.Eval().SetDegrees(true);
    Evaluator::ClearFoldedValues(rig.Root());
    program.Compile(rig.Root());
    EXPECT_NEAR(rig.Row(program, 1).value.GetStoredValue(), 1.5, 1e-15);
}

TEST(EvaluationProgram, MissingIndependentInputGivesNoDataWithoutEvaluating)
{
    FormulaRig rig("x + 1");
    rig.Bind("x", CalculatorTest::Column({5}));
    EvaluationProgram program(rig.Root());
    QVector<int> dependencies{0};
    const EvaluationResult result =
        rig.Eval().EvaluateProgramAtRow(program, QUuid(), 0, 9, &dependencies, &rig.Bundle(), nullptr);
    EXPECT_EQ(result.status, NoData);
    EXPECT_EQ(rig.Bundle().Reads(0), 0);
}

TEST(EvaluationProgram, WithoutATreeAnswersAsTheWalkOfANullTree)
{
    TestSupport::LogCapture log;
    FormulaRig rig("x");
    EvaluationProgram program;
    const EvaluationResult result = rig.Row(program, 0);
    EXPECT_EQ(result.status, NoExpression);
    EXPECT_DOUBLE_EQ(result.value.GetStoredValue(), 0.0);
    EXPECT_TRUE(log.Contains("Evaluator::RecEvaluate: internal error: null RecEvaluate"));
}

}  // namespace

}  // namespace EvaluationProgramTests
