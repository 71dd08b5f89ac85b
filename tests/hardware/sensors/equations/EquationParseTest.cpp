/*
 * Checks how equation text becomes a tree: splitting into tokens, grouping, the messages on
 * failure, the binding of variables to measurements, and the limit on depth. Text is parsed first,
 * then its variables are bound to the sensor's measurements, and only then can it be evaluated; a
 * failure in either step leaves no tree, and evaluating without one gives no value. The grammar
 * differs from common notation in places, so the table records what the parser accepts and
 * computes, not what a reader might expect.
 */
#include <gtest/gtest.h>

#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/equations/EquationRig.h"
#include "hardware/sensors/equations/MacroArithmeticNodes.h"
#include "hardware/sensors/equations/MacroInfixParser.h"
#include "support/LogCapture.h"

#include <cmath>

namespace EquationParseTests {

using EquationTestSupport::EquationRig;

// For a row that must not parse, the expected value is not looked at and the inputs serve just to
// show that evaluation gives nothing.
struct ParseCase {
    const char* text;
    bool parses;
    // Measurements 1 to 3, and the value expected from them.
    double inputs[3];
    double expected;
};

class EquationParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(EquationParseTable, ParsesAndEvaluatesAsWritten)
{
    const ParseCase& c = GetParam();
    EquationRig rig;
    ASSERT_EQ(rig.Load(QString::fromUtf8(c.text)), c.parses) << c.text;
    if (!c.parses) {
        EXPECT_FALSE(rig.calc.HasTree());
        EXPECT_FALSE(rig.Sample(1.0, {c.inputs[0], c.inputs[1], c.inputs[2]}));
        return;
    }
    const auto output = rig.Sample(1.0, {c.inputs[0], c.inputs[1], c.inputs[2]});
    ASSERT_TRUE(output) << c.text;
    // The tolerance is 1e-9 for results up to 1 in size and grows with larger ones, so 512 is
    // allowed 5.12e-7.
    EXPECT_NEAR(output->value, c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected))) << c.text;
}

// Grouping from the right makes [1]-[2]-[3] come out as 10 - (4 - 3) = 9 and 8/2/2 as 8 / (2 / 2)
// = 8. A minus sign belongs to a number, so -5*[1] parses and -[1] does not. An unclosed plain
// bracket is accepted, an unclosed function call is not, and a stray closing bracket ends the
// reading: [1]+2)*100 gives 3. The remainder takes the sign of the left operand, so 7%-3 is 1 and
// -7%3 is -1.
INSTANTIATE_TEST_SUITE_P(
    EdgeTable, EquationParseTable,
    testing::Values(
        ParseCase{"sqrt([1]^2+[2]^2)", true, {3, 4, 0}, 5},
        ParseCase{"[3]*0.001+2", true, {0, 0, 1000}, 3},
        // Equal precedence groups from the right.
        ParseCase{"[1]-[2]-[3]", true, {10, 4, 3}, 9},
        ParseCase{"8/2/2", true, {}, 8},
        ParseCase{"2^3^2", true, {}, 512},
        ParseCase{"[1]*[2]+[3]", true, {2, 3, 4}, 10},
        ParseCase{"[1]+[2]*[3]", true, {2, 3, 4}, 14},
        ParseCase{"-5*[1]", true, {2, 0, 0}, -10},
        ParseCase{"-[1]", false, {2, 0, 0}, 0},
        ParseCase{"y = [1]*2", true, {2, 0, 0}, 4},
        ParseCase{"y = -[1]", false, {2, 0, 0}, 0},
        ParseCase{"1.5e-3*[2]", true, {0, 2, 0}, 0.003},
        ParseCase{"2E+2", true, {}, 200},
        ParseCase{"2x", false, {}, 0},
        ParseCase{".5*[1]", true, {4, 0, 0}, 2},
        // A sign only where nothing precedes that it could subtract from.
        ParseCase{"[1]-2", true, {5, 0, 0}, 3},
        ParseCase{"([1])-2", true, {5, 0, 0}, 3},
        ParseCase{"3--5", true, {}, 8},
        ParseCase{"(-5)", true, {}, -5},
        ParseCase{"atan2(-1,-1)", true, {}, -3 * M_PI / 4},
        ParseCase{"DewPoint([1],[2])", true, {20, 50, 0}, 8.471472355431608},
        ParseCase{"SQRT([1])", true, {9, 0, 0}, 3},
        ParseCase{"deriv [1]", false, {}, 0},
        ParseCase{"sqrt()", false, {}, 0},
        ParseCase{"([1]+2", true, {1, 0, 0}, 3},
        ParseCase{"[1]+2)*100", true, {1, 0, 0}, 3},
        ParseCase{"sqrt([1]", false, {4, 0, 0}, 0},
        ParseCase{"atan2([1],[2]", false, {1, 1, 0}, 0},
        ParseCase{"atan2([1])", false, {1, 0, 0}, 0},
        // A function reads the arguments it needs and leaves the rest.
        ParseCase{"sqrt([1],[2])", true, {16, 9, 0}, 4},
        ParseCase{"[1];[2]", false, {}, 0},
        ParseCase{"sqrt(;)", false, {}, 0},
        ParseCase{"sqrt(=)", false, {}, 0},
        ParseCase{"[1]+[2]=3", false, {}, 0},
        ParseCase{"[1] ! [2]", false, {}, 0},
        ParseCase{"nosuch([1])", false, {}, 0},
        ParseCase{"abc", false, {}, 0},
        ParseCase{"", false, {}, 0},
        ParseCase{"[1]+", false, {}, 0},
        ParseCase{"[1] [2]", false, {}, 0},
        ParseCase{"7%-3", true, {}, 1},
        ParseCase{"-7%3", true, {}, -1},
        ParseCase{"log(1000)+ln(1)", true, {}, 3}));

TEST(EquationTokenizer, ReadsNumbersWordsAndTheElevenDelimiters)
{
    // The minus in 2e-3 is part of the exponent, and the one after the slash is a sign because an
    // operator precedes it. 2x splits into a number and a word. A name directly before an opening
    // bracket becomes a function, while the semicolon and the equals sign come out as words.
    const MacroInfixParser parser(QStringLiteral("2e-3*2x+.5 abc.d[12](),;=^%/-1.5"));
    QStringList texts;
    QList<int> kinds;
    for (const auto& token : parser.Tokens()) {
        texts << token->text;
        kinds << token->kind;
    }
    EXPECT_EQ(texts, (QStringList{"2e-3", "*", "2", "x", "+", ".5", "abc.d[12]", "(", ")", ",", ";", "=", "^", "%",
                                  "/", "-1.5"}));
    using K = MacroToken;
    EXPECT_EQ(kinds, (QList<int>{K::Number, K::Operator, K::Number, K::Word, K::Operator, K::Number, K::Function,
                                 K::Bracket, K::Bracket, K::Bracket, K::Word, K::Word, K::Operator, K::Operator,
                                 K::Operator, K::Number}));
}

TEST(EquationTokenizer, TakesTheAssignedNameOnlyBeforeASecondEquals)
{
    EXPECT_EQ(MacroInfixParser(QStringLiteral("y = [1]")).AssignedName(), QStringLiteral("y"));
    // Here the equals sign is the fourth token and not the second, so no name is taken.
    EXPECT_EQ(MacroInfixParser(QStringLiteral("[1] + y = [1]")).AssignedName(), QString());
}

TEST(EquationParseMessages, NameWhatFailed)
{
    struct MessageCase {
        const char* text;
        QStringList messages;
    };
    const MessageCase cases[] = {
        {"sqrt()", {"Failed to build tree from infix", "Failed to build tree:1", "Failed to build tree"}},
        {"[1]+", {"Failed to build tree from infix", "Failed to build tree:2"}},
        {"(", {"Failed to build tree from infix", "Failed to build tree:2", "Failed to build tree"}},
        {"abc*2", {"Variable 'abc' does not start with '['"}},
        {"nosuch([1])", {"Unrecognized operator/function 'nosuch'"}},
        {"[1] ! [2]", {"Unrecognized operator/function '!'"}},
        {"max([1]", {"QuarvoMacroCalc::Parse: 'max' reads 1 arguments, 0 given"}},
    };
    // Each case has its own capture and calculator, so the whole list of messages and its order
    // can be compared. The text is kept even though parsing fails.
    for (const MessageCase& c : cases) {
        TestSupport::LogCapture log;
        QuarvoMacroCalc calc;
        EXPECT_EQ(calc.Parse(QString::fromUtf8(c.text)), nullptr) << c.text;
        EXPECT_EQ(calc.GetText(), QString::fromUtf8(c.text));
        EXPECT_EQ(log.Messages(), c.messages) << c.text;
    }
}

// Parsing does not check ids, so [99] passes until binding. One unknown id then discards the whole
// tree and the list of inputs, including the valid [1].
TEST(EquationBinding, AMissingMeasurementDeletesTheTree)
{
    EquationRig rig;
    ASSERT_NE(rig.calc.Parse(QStringLiteral("[1]+[99]")), nullptr);
    TestSupport::LogCapture log;
    EXPECT_FALSE(rig.calc.BindInputs());
    EXPECT_EQ(log.Messages(), QStringList{QStringLiteral("Failed to find measurement id 99")});
    EXPECT_FALSE(rig.calc.HasTree());
    EXPECT_TRUE(rig.calc.GetInputs().empty());
    EXPECT_FALSE(rig.Sample(1.0, {1}));
    EXPECT_FALSE(rig.calc.IsPeriodic());

    QuarvoMacroCalc withoutSensor;
    ASSERT_NE(withoutSensor.Parse(QStringLiteral("[1]")), nullptr);
    EXPECT_FALSE(withoutSensor.BindInputs());
}

TEST(EquationBinding, VariablesTakeTheirMacrosTimeUnlessTheMacroIsConstant)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("[1]+[2]")));
    ASSERT_EQ(rig.calc.GetInputs().size(), 2u);
    EXPECT_EQ(rig.calc.GetInputs()[0]->GetMeasurementId(), 1);
    EXPECT_EQ(rig.calc.GetInputs()[1]->GetMeasurementId(), 2);
    rig.Set(1, EquationTestSupport::At(3.0, 1));
    rig.Set(2, EquationTestSupport::At(4.0, 2));
    auto output = rig.Evaluate(9.0);
    ASSERT_TRUE(output);
    // Evaluation starts from 9 s, but each variable replaces that with its macro's time, 3 and
    // then 4, and the last one stays.
    EXPECT_EQ(output->time, 4.0) << "the last argument's time";
    EXPECT_EQ(output->value, 3.0);

    // A constant macro's output carries no time.
    QuarvoMeasurement* constant = rig.sensor.FindMeasurementById(2);
    constant->SetMacro(std::make_unique<QuarvoMacroConstant>());
    // The macro was replaced, so the variable has to be bound again and the new macro given its
    // value. As [2] now passes no time on, the 3 s from [1] remains.
    ASSERT_TRUE(rig.calc.BindInputs());
    rig.Set(2, EquationTestSupport::At(4.0, 2));
    output = rig.Evaluate(9.0);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->time, 3.0);
}

TEST(EquationBinding, AVariableWithoutAValueGivesNoValueAndLeavesThePair)
{
    EquationRig rig;
    ASSERT_TRUE(rig.Load(QStringLiteral("[1]*2")));
    rig.Set(1, EquationTestSupport::Missing());
    // The pair is filled with values that evaluation could not produce by chance, to show that
    // failure writes neither field. Callers may pass a pair and still rely on its contents
    // afterwards.
    MacroSamplePair pair{5.0, 7.0};
    EXPECT_FALSE(rig.calc.Evaluate(pair, 0.1));
    EXPECT_EQ(pair.time, 5.0);
    EXPECT_EQ(pair.value, 7.0);
}

// Both forms of nesting must be refused: 20000 open brackets, and 5000 additions, each of which
// nests its right side. The 500 additions must still load and give 1 + 500 = 501, so the limit has
// to lie between those sizes.
TEST(EquationParseLimits, DeepTextsAreRefusedWithoutRecursingThroughThem)
{
    const QString brackets = QString(20000, QLatin1Char('(')) + QStringLiteral("[1]");
    QuarvoMacroCalc calc;
    EXPECT_EQ(calc.Parse(brackets), nullptr);

    QString sum = QStringLiteral("[1]");
    for (int i = 0; i < 5000; ++i)
        sum += QStringLiteral("+1");
    EXPECT_EQ(calc.Parse(sum), nullptr) << "right-grouped operators nest one level each";

    QString shallow = QStringLiteral("[1]");
    for (int i = 0; i < 500; ++i)
        shallow += QStringLiteral("+1");
    EquationRig rig;
    ASSERT_TRUE(rig.Load(shallow));
    const auto output = rig.Sample(0.0, {1});
    ASSERT_TRUE(output);
    EXPECT_EQ(output->value, 501);
}

TEST(EquationParameters, GoToTheRootOnly)
{
    EquationRig rig;
    rig.samplePeriod = 0.25;
    ASSERT_TRUE(rig.Load(QStringLiteral("gmIntervalCount([1])")));
    rig.calc.SetParameter(0.5);
    rig.calc.Reset();
    std::vector<double> values;
    for (int i = 0; i < 3; ++i)
        values.push_back(rig.Sample(i * 0.25, {1})->value);
    // At 0.25 s per sample an interval of 0.5 s holds two samples, so the count starts again on
    // the third.
    EXPECT_EQ(values, (std::vector<double>{1, 2, 1})) << "two samples per half-second interval";

    ASSERT_TRUE(rig.Load(QStringLiteral("2*gmIntervalCount([1])")));
    // The root is now the multiplication, so the count below it has no interval, closes one on
    // every sample and gives 2 * 1 each time.
    rig.calc.SetParameter(0.5);
    rig.calc.Reset();
    values.clear();
    for (int i = 0; i < 3; ++i)
        values.push_back(rig.Sample(i * 0.25, {1})->value);
    EXPECT_EQ(values, (std::vector<double>{2, 2, 2})) << "below the root it never learns the interval";
}

}  // namespace EquationParseTests
