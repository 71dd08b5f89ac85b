/*
 * Checks how a list of measurement macros is linked, stepped over packets and delivered. The tests
 * build measurements in a MacroRig from attribute strings, link them, feed bytes through Process
 * and compare what the recorders received. Linking comes before processing, because it resolves
 * input ids, puts inputs ahead of their readers and settles where each macro's bytes lie. A step
 * then runs from evaluation through sign, linear calibration, zero offset and limits to delivery,
 * which invalid, internal and logged values do not reach. The last group covers lists that cannot
 * be linked and input graphs that meet again or form circles.
 */
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoMacroList.h"

#include "hardware/sensors/MacroRig.h"

#include <gtest/gtest.h>

using TestSupport::MacroRig;

namespace MacroFrameworkTests {

// A macro whose next step the test writes: valid, value, and what it saw.
class ScriptedMacro final : public QuarvoMeasurementMacro {
public:
    // Sets just validity and value; zero offset and limits are applied by the base class after
    // this returns, so GetValue() can differ from nextValue. The logged mode is noted here because
    // it is cleared again once the packet is done.
    void Evaluate(MacroProcessingContext& context) override
    {
        m_valid = nextValid;
        m_pair.value = nextValue;
        sawLoggedMode = IsLoggedMode();
        sawContextLogged = context.logged;
    }

    bool nextValid = true;
    double nextValue = 0.0;
    bool sawLoggedMode = false;
    bool sawContextLogged = false;
};

// Does by hand what MacroRig::Add does from attributes, including the recorder that Deliveries(id)
// looks up. The id must be new to the rig, since emplace keeps an existing recorder.
ScriptedMacro& AddScripted(MacroRig& rig, int id)
{
    QuarvoMeasurement* measurement = rig.sensor.AddMeasurement(std::make_unique<QuarvoMeasurement>(id));
    auto macro = std::make_unique<ScriptedMacro>();
    macro->SetMeasurement(measurement);
    // Taken before the move. It stays valid afterwards because moving a unique_ptr changes the
    // owner and not the address of the macro.
    ScriptedMacro& scripted = *macro;
    measurement->SetMacro(std::move(macro));
    rig.recorders.emplace(id, std::make_unique<TestSupport::DeliveryRecorder>(*measurement));
    return scripted;
}

TEST(MacroPacketTest, SamplesAreTimedFromTheStartByThePeriod)
{
    MacroRig rig;
    for (int id : {1, 2, 3})
        rig.Add(id, QStringLiteral("Type=\"RawAnalog\" DataSize=\"2\""));
    ASSERT_TRUE(rig.Link());
    EXPECT_EQ(GetSampleSize(rig.list), 6);

    // 18 bytes make three samples of six. The low byte comes first: measurement 1 starts with
    // 0x8000 and yields 10, measurement 3 with 0x4000 and yields 5. Sample i is timed at 2.0 + i *
    // 0.125, the same for all three measurements.
    rig.Process({0, 0x80, 0, 0, 0, 0x40, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}, 0.125, 2.0);

    for (int id : {1, 2, 3})
        EXPECT_EQ(rig.Deliveries(id).Times(), (std::vector<double>{2.0, 2.125, 2.25})) << id;
    EXPECT_DOUBLE_EQ(rig.Deliveries(1).Values()[0], 10.0);
    EXPECT_DOUBLE_EQ(rig.Deliveries(3).Values()[0], 5.0);
}

TEST(MacroPacketTest, AListThatTakesNoBytesRunsOnce)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"Constant\" Value=\"7.5\""));
    ASSERT_TRUE(rig.Link());

    // A Constant takes no bytes, so the sample size is 0 and the packet length cannot give a
    // number of samples. The list runs once at the start time, whatever the five bytes and the
    // period are.
    rig.Process({1, 2, 3, 4, 5}, 0.5, 3.0);

    ASSERT_EQ(rig.Deliveries(1).All().size(), 1u);
    EXPECT_EQ(rig.Deliveries(1).All()[0].time, 3.0);
    EXPECT_EQ(rig.Deliveries(1).All()[0].value, 7.5);
}

TEST(MacroPacketTest, LoggedPacketsComputeWithoutDeliveringAndClearTheModeAfterwards)
{
    MacroRig rig;
    ScriptedMacro& macro = AddScripted(rig, 1);
    macro.nextValue = 4.0;
    ASSERT_TRUE(rig.Link());

    // The last argument marks the packet as logged. The macro sees the mode both on itself and in
    // the context, the value 4 is computed and kept, and the recorder stays empty.
    rig.Process({1}, 0.1, 0.0, true);
    EXPECT_TRUE(macro.sawLoggedMode);
    EXPECT_TRUE(macro.sawContextLogged);
    // The mode must not outlast the packet, or the live packet that follows would be computed
    // without being delivered.
    EXPECT_FALSE(macro.IsLoggedMode());
    EXPECT_TRUE(rig.Deliveries(1).calls.empty());
    EXPECT_EQ(macro.GetValue(), 4.0);

    rig.Process({1}, 0.1, 0.0, false);
    EXPECT_FALSE(macro.sawLoggedMode);
    EXPECT_EQ(rig.Deliveries(1).All().size(), 1u);
}

TEST(MacroPacketTest, AShortSampleEndsThePacketWithoutReadingPastIt)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"2\""));
    rig.Add(2, QStringLiteral("Type=\"RawDigital\" DataSize=\"4\""));
    ASSERT_TRUE(rig.Link());

    // One whole sample, then two bytes of the next.
    rig.Process({1, 0, 2, 0, 0, 0, 3, 0});

    EXPECT_EQ(rig.Deliveries(1).Values(), (std::vector<double>{1, 3}));
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{2}));
}

TEST(MacroPacketTest, ACalibratedRawMacroReadsItsOwnBytesWhenOrderedLater)
{
    // The polynomial calibration orders measurement 1 after the free raw
    // macros; its bytes stay the first of each sample.
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"2\""));
    rig.Add(2, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(3, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    // The 2 is the id of the independent measurement, on which measurement 1 now has to wait.
    rig.Macro(1).SetPolynomialCalibration(std::make_unique<PolynomialCalibrationSet>(2));
    ASSERT_TRUE(rig.Link());
    // Without this the test could pass with the list still in id order and prove nothing.
    ASSERT_EQ(rig.list.Macros().back(), &rig.Macro(1));

    // Offsets follow the measurements and not the order of evaluation. If they followed the
    // latter, measurement 2 would read 0x01, measurement 3 0x02, and measurement 1 the bytes 7 and
    // 9.
    rig.Process({0x01, 0x02, 7, 9, 0x03, 0x04, 8, 10});

    EXPECT_EQ(rig.Deliveries(1).Values(), (std::vector<double>{0x0201, 0x0403}));
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{7, 8}));
    EXPECT_EQ(rig.Deliveries(3).Values(), (std::vector<double>{9, 10}));
}

TEST(MacroPacketTest, AMacroForAnUnknownSizeStillTakesItsBytes)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawAnalog\" DataSize=\"3\""));
    rig.Add(2, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    ASSERT_TRUE(rig.Link());
    // The three bytes count although no value can be made from them. Leaving them out would shift
    // measurement 2, which has to read the fourth byte of each sample, 9 and then 8.
    EXPECT_EQ(GetSampleSize(rig.list), 4);

    rig.Process({1, 2, 3, 9, 4, 5, 6, 8});

    EXPECT_TRUE(rig.Deliveries(1).calls.empty());
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{9, 8}));
}

TEST(MacroStepTest, AveragingYieldsTheMeanOfTheLastNOnceTheWindowIsFull)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    ASSERT_TRUE(rig.Link());
    rig.Macro(1).SetAveraging(4);

    rig.Process({1, 2, 3}, 1.0, 0.0);
    EXPECT_TRUE(rig.Deliveries(1).calls.empty());
    // The window carries over from one packet to the next. The 4 fills it: (1+2+3+4)/4 = 2.5 at
    // the mean time (0+1+2+3)/4 = 1.5. The 9 then pushes out the 1: (2+3+4+9)/4 = 4.5 at 2.5.
    rig.Process({4, 9}, 1.0, 3.0);

    const auto pairs = rig.Deliveries(1).All();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_DOUBLE_EQ(pairs[0].time, 1.5);
    EXPECT_DOUBLE_EQ(pairs[0].value, 2.5);
    EXPECT_DOUBLE_EQ(pairs[1].time, 2.5);
    EXPECT_DOUBLE_EQ(pairs[1].value, 4.5);

    // A reset starts the window over.
    ResetMacroList(rig.list);
    // Three samples do not fill an empty window of four, so the count stays at 2. Had the old
    // values been kept, each of the three would have delivered a mean.
    rig.Process({1, 1, 1}, 1.0, 0.0);
    EXPECT_EQ(rig.Deliveries(1).All().size(), 2u);
}

TEST(MacroStepTest, AveragingKeepsTheLastNOverManyWindows)
{
    // Long enough for the ring to wrap many times and the count to be
    // folded back; whole-number sums keep every mean exact.
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    ASSERT_TRUE(rig.Link());
    rig.Macro(1).SetAveraging(3);

    rig.Process({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 1.0, 0.0);

    const auto pairs = rig.Deliveries(1).All();
    // The first two samples only fill the window, which leaves 20 - 2 = 18 means. With a start of
    // 0 and a period of 1, a sample's time is its index.
    ASSERT_EQ(pairs.size(), 18u);
    for (size_t i = 0; i < pairs.size(); ++i) {
        // The window ending at sample i + 2 holds the values i + 1 .. i + 3
        // at the times i .. i + 2.
        EXPECT_EQ(pairs[i].value, static_cast<double>(i + 2)) << i;
        EXPECT_EQ(pairs[i].time, static_cast<double>(i + 1)) << i;
    }
}

TEST(MacroStepTest, SignCalibrationZeroOffsetAndLimitsApplyInOrder)
{
    struct Case {
        const char* name;
        bool negate;
        bool linear;
        double zeroOffset;
        const char* limits;
        qint8 raw;
        double expected;
    };
    // Each row's expected value tells the right order from a wrong one or fixes a sign. Negating
    // first gives -3 * 2 + 1 = -5, where negating last would give -7. With an offset of 1, 12
    // becomes 11 and is clamped to 10, where clamping first would give 9. On a negated macro the
    // zero offset is added instead of subtracted: -5 + 1.5 = -3.5.
    const Case cases[] = {
        {"negate with zero offset gives -r + z", true, false, 1.5, "", 5, -5 + 1.5},
        {"zero offset is subtracted", false, false, 1.5, "", 5, 3.5},
        {"negate comes before the linear calibration", true, true, 0.0, "", 3, -3 * 2 + 1},
        {"limits clamp from above", false, false, 0.0, "0,10", 12, 10},
        {"limits clamp from below", false, false, 0.0, "0,10", -1, 0},
        {"limits come after the offset", false, false, 1.0, "0,10", 12, 10},
    };
    for (const Case& c : cases) {
        MacroRig rig;
        rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"2\" TwosComp=\"1\" Limits=\"%1\"").arg(c.limits));
        ASSERT_TRUE(rig.Link());
        QuarvoMeasurementMacro& macro = rig.Macro(1);
        macro.SetNegated(c.negate);
        macro.SetZeroOffset(c.zeroOffset);
        if (c.linear)
            macro.SetLinearCalibration(2.0, 1.0);
        // The high byte carries the sign on: -1 must arrive as 0xFF 0xFF, since 0xFF 0x00 would
        // read as 255 and miss the lower limit.
        rig.Process({static_cast<quint8>(c.raw), static_cast<quint8>(c.raw < 0 ? 0xFF : 0)});
        EXPECT_EQ(rig.Deliveries(1).Values(), (std::vector<double>{c.expected})) << c.name;
    }
}

TEST(MacroStepTest, OffsetAndLimitsAlsoApplyToAnInvalidStepWhichIsNotDelivered)
{
    MacroRig rig;
    ScriptedMacro& macro = AddScripted(rig, 1);
    ASSERT_TRUE(rig.Link());
    macro.SetLimits(0.0, 10.0);
    macro.SetZeroOffset(2.0);
    macro.nextValid = false;
    macro.nextValue = 15.0;

    // The value is adjusted even though the step is invalid: 15 - 2 = 13 is clamped to 10, and
    // later 5 - 2 = 3 lies within the limits. Validity decides about delivery, not about what
    // GetValue() answers.
    rig.Process({0});

    EXPECT_EQ(macro.GetValue(), 10.0);
    macro.nextValue = 5.0;
    rig.Process({0});
    EXPECT_EQ(macro.GetValue(), 3.0);
    EXPECT_TRUE(rig.Deliveries(1).calls.empty());
}

TEST(MacroStepTest, InternalMeasurementsAreComputedButNeverDelivered)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\"")).SetInternal(true);
    rig.Add(2, QStringLiteral("Type=\"LinearConv\" Inputs=\"1\" Params=\"3,1\""));
    ASSERT_TRUE(rig.Link());

    // The internal value is still there for its reader: 2 * 3 + 1 = 7 arrives from measurement 2.
    rig.Process({2});

    EXPECT_TRUE(rig.Deliveries(1).calls.empty());
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{7}));
}

TEST(MacroLinkTest, EquationInputsComeFromTheBracketsAndOrderTheList)
{
    MacroRig rig;
    // The equation is added before the measurement it reads, so the order checked below has to
    // come from linking and not from the order of adding.
    rig.Add(5, QStringLiteral("Equation=\"[3]*2\""));
    rig.Add(3, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    ASSERT_TRUE(rig.Link());

    EXPECT_EQ(rig.Macro(5).GetInputIds(), (std::vector<int>{3}));
    ASSERT_EQ(rig.list.Macros().size(), 2u);
    EXPECT_EQ(rig.list.Macros()[0], &rig.Macro(3));
    EXPECT_EQ(rig.list.Macros()[1], &rig.Macro(5));

    // Linking again does not name the input twice.
    ASSERT_TRUE(rig.Link());
    EXPECT_EQ(rig.Macro(5).GetInputIds(), (std::vector<int>{3}));

    rig.Process({21}, 0.5, 1.0);
    EXPECT_EQ(rig.Deliveries(5).Values(), (std::vector<double>{42}));
}

TEST(MacroLinkTest, LinkingAnswersFalseForWhatCannotBeOrdered)
{
    {
        // Reading itself does not count as a cycle, because the equation takes the value of its
        // previous step. Two macros that each need the other first have no possible order.
        MacroRig rig;
        rig.Add(5, QStringLiteral("Equation=\"[5]*2\""));
        EXPECT_TRUE(rig.Link()) << "an equation that reads its own previous value";
    }
    {
        MacroRig rig;
        rig.Add(1, QStringLiteral("Type=\"LinearConv\" Inputs=\"2\""));
        rig.Add(2, QStringLiteral("Type=\"LinearConv\" Inputs=\"1\""));
        EXPECT_FALSE(rig.Link()) << "two macros that read each other";
    }
    {
        MacroRig rig;
        rig.Add(1, QStringLiteral("Type=\"LinearConv\" Inputs=\"9\""));
        EXPECT_FALSE(rig.Link()) << "an input that names no measurement";
    }
    {
        MacroRig rig;
        EXPECT_FALSE(rig.Link()) << "a sensor without measurements";
    }
}

TEST(MacroLinkTest, APolynomialCalibrationWaitsForItsIndependentMeasurement)
{
    MacroRig rig;
    QuarvoMeasurement& dependent = rig.Add(1, QStringLiteral("Type=\"LinearConv\" Inputs=\"3\" Params=\"1,0\""));
    rig.Add(2, QStringLiteral("Type=\"LinearConv\" Inputs=\"3\" Params=\"2,0\""));
    rig.Add(3, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    // Macros 1 and 2 both read 3 and are otherwise independent of each other. The calibration adds
    // the rule that 2 runs before 1, which is what the expected order 3, 2, 1 shows.
    dependent.GetMacro()->SetPolynomialCalibration(std::make_unique<PolynomialCalibrationSet>(2));
    ASSERT_TRUE(rig.Link());

    EXPECT_EQ(dependent.GetMacro()->GetPolynomialCalibration()->GetIndependentMacro(), &rig.Macro(2));
    const std::vector<QuarvoMeasurementMacro*> order = {&rig.Macro(3), &rig.Macro(2), &rig.Macro(1)};
    EXPECT_EQ(rig.list.Macros(), order);
    // Without an active calibration the value passes unchanged.
    rig.Process({6});
    EXPECT_EQ(rig.Deliveries(1).Values(), (std::vector<double>{6}));
}

TEST(MacroLinkTest, TheLinearChainInvertsEveryConversionDownToTheRawMacro)
{
    MacroRig rig;
    QuarvoMeasurement& raw = rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Type=\"UserCal\" Inputs=\"1\" Params=\"0,0,10,5\""));
    rig.Add(3, QStringLiteral("Type=\"LinearConv\" Inputs=\"2\" Params=\"3,-4\""));
    rig.Add(4, QStringLiteral("Type=\"Select\" Inputs=\"3\""));
    rig.Add(5, QStringLiteral("Type=\"Rate\" Inputs=\"1\""));
    ASSERT_TRUE(rig.Link());

    double gain = 0.0;
    double offset = 1.0;
    // The chain maps a macro's value back to the raw one. The points (0,0) and (10,5) give y = x /
    // 2, so the inverse has gain 2 and offset 0. The offset starts at 1 to show that it is
    // written.
    EXPECT_EQ(rig.Macro(2).GetLinearChain(&gain, &offset), &raw);
    EXPECT_DOUBLE_EQ(gain, 2.0);
    EXPECT_DOUBLE_EQ(offset, 0.0);

    // Over two stages the chain still gives back the raw value.
    ASSERT_EQ(rig.Macro(3).GetLinearChain(&gain, &offset), &raw);
    rig.Process({8});
    EXPECT_DOUBLE_EQ(gain * rig.Macro(3).GetValue() + offset, 8.0);

    EXPECT_EQ(rig.Macro(4).GetLinearChain(&gain, &offset), nullptr) << "a select without a selection";
    static_cast<QuarvoMacroSelect&>(rig.Macro(4)).SetSelection(0);
    // A select with a selection passes the chain of that input on. Both outputs may be null when
    // just the raw measurement is wanted.
    EXPECT_EQ(rig.Macro(4).GetLinearChain(nullptr, nullptr), &raw);
    EXPECT_EQ(rig.Macro(5).GetLinearChain(&gain, &offset), nullptr) << "a rate is no linear stage";
}

// A stage whose gain is zero cannot be inverted: the chain is refused, so no
// trigger level is ever converted to inf or NaN.
TEST(MacroLinkTest, AZeroGainStageHasNoLinearChain)
{
    struct ZeroGainCase {
        const char* name;
        const char* stage;
    };
    const ZeroGainCase cases[] = {
        {"two calibration points at one x", "Type=\"UserCal\" Inputs=\"1\" Params=\"2,0,2,5\""},
        {"two calibration points with one y", "Type=\"UserCal\" Inputs=\"1\" Params=\"0,3,10,3\""},
        {"a zero factor", "Type=\"LinearConv\" Inputs=\"1\" Params=\"0,4\""},
    };
    for (const ZeroGainCase& c : cases) {
        MacroRig rig;
        rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
        rig.Add(2, QString::fromLatin1(c.stage));
        // This stage has a usable gain of 3, so a refusal here comes from the stage below it: one
        // zero gain breaks the chain for everything above.
        rig.Add(3, QStringLiteral("Type=\"LinearConv\" Inputs=\"2\" Params=\"3,-4\""));
        ASSERT_TRUE(rig.Link()) << c.name;
        double gain = 7.0;
        double offset = 7.0;
        EXPECT_EQ(rig.Macro(2).GetLinearChain(&gain, &offset), nullptr) << c.name;
        EXPECT_EQ(rig.Macro(3).GetLinearChain(&gain, &offset), nullptr) << c.name << ", one stage above";
    }
}

TEST(MacroListTest, MaskedRawMacrosAndTheirDependentsAreCollected)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Type=\"Constant\""));
    rig.Add(3, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(4, QStringLiteral("Type=\"TwoInputVector\" Inputs=\"1,3\""));
    rig.Add(5, QStringLiteral("Type=\"LinearConv\" Inputs=\"4\""));
    ASSERT_TRUE(rig.Link());

    std::vector<QuarvoMeasurement*> out;
    // The mask counts raw macros and not measurements: bit 1 is the second raw one, measurement 3,
    // because the Constant is skipped. Measurement 4 reads 3 and measurement 5 reads 4, so both
    // follow. The call also marks what it collects as invalid.
    EXPECT_TRUE(CollectMaskedMeasurements(rig.list, 0b10, out));

    const std::vector<QuarvoMeasurement*> expected = {rig.sensor.FindMeasurementById(3),
                                                      rig.sensor.FindMeasurementById(4),
                                                      rig.sensor.FindMeasurementById(5)};
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(rig.Macro(1).IsValid());
    EXPECT_TRUE(rig.Macro(2).IsValid());
    EXPECT_FALSE(rig.Macro(5).IsValid());
}

TEST(MacroListTest, ResetGivesTheUltrasonicPositionTheSpeedOfSound)
{
    // The second type is the counter-check: with the same Params and the same measurement 100,
    // LinearConv must keep its 331.
    for (const char* positionType : {"USoundPos", "LinearConv"}) {
        MacroRig rig;
        rig.Add(0, QStringLiteral("Type=\"RawDigital\" DataSize=\"2\""));
        rig.Add(1, QStringLiteral("Type=\"%1\" Inputs=\"0\" Params=\"331\"").arg(positionType));
        rig.Add(100, QStringLiteral("Type=\"Constant\" Value=\"343.5\""));
        ASSERT_TRUE(rig.Link());
        ResetMacroList(rig.list);
        const bool ultrasonic = QLatin1String(positionType) == QLatin1String("USoundPos");
        EXPECT_EQ(rig.Macro(1).GetParam(0), ultrasonic ? 343.5 : 331.0) << positionType;
    }
}

TEST(MacroListTest, ZeroingTakesTheValueOfCalibratedMacrosOnly)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(3, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    ASSERT_TRUE(rig.Link());
    // A calibration of gain 1 and offset 0 changes no value but makes the macro one that zeroing
    // takes; macro 3 has none and keeps offset 0.
    rig.Macro(1).SetLinearCalibration(1.0, 0.0);
    rig.Macro(2).SetLinearCalibration(1.0, 0.0);
    rig.Macro(2).SetNegated(true);
    SetLoggedMode(rig.list, true);
    // Zeroing uses the last computed values, so a packet has to run first. A logged one leaves the
    // recorders empty for the comparison below.
    rig.Process({5, 6, 7}, 0.1, 0.0, true);

    EXPECT_TRUE(ZeroMacroList(rig.list));
    EXPECT_EQ(rig.Macro(1).GetZeroOffset(), 5.0);
    // The negated macro stands at -6, yet its offset is +6, because on a negated macro the offset
    // is added: -6 + 6 = 0.
    EXPECT_EQ(rig.Macro(2).GetZeroOffset(), 6.0);
    EXPECT_EQ(rig.Macro(3).GetZeroOffset(), 0.0);

    rig.Process({5, 6, 7});
    EXPECT_EQ(rig.Deliveries(1).Values(), (std::vector<double>{0}));
    EXPECT_EQ(rig.Deliveries(2).Values(), (std::vector<double>{0}));

    EXPECT_TRUE(ClearZeroOffsets(rig.list));
    EXPECT_EQ(rig.Macro(1).GetZeroOffset(), 0.0);
}

TEST(MacroListTest, HeldDeliveryWaitsUntilTheHoldIsCleared)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    ASSERT_TRUE(rig.Link());
    rig.Macro(1).SetDeliveryBuffer(16, true);
    rig.list.SetHoldDelivery(true);

    // Two packets while the hold is on, and then one single call with all three values in order:
    // clearing the hold is itself what delivers them. Three values also stay below the buffer's
    // 16.
    rig.Process({1, 2});
    rig.Process({3});
    EXPECT_TRUE(rig.Deliveries(1).calls.empty());

    rig.list.SetHoldDelivery(false);
    ASSERT_EQ(rig.Deliveries(1).calls.size(), 1u);
    EXPECT_EQ(rig.Deliveries(1).Values(), (std::vector<double>{1, 2, 3}));
}

TEST(MacroListTest, AnEquationAnswersLiveFromItsTreeUntilDisabled)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    // A derivative arrives once per sample but may not be zeroed.
    rig.Add(2, QStringLiteral("Equation=\"deriv([1])\""));
    ASSERT_TRUE(rig.Link());
    ASSERT_NE(rig.Macro(2).GetEquation(), nullptr);

    EXPECT_TRUE(rig.Macro(2).IsLive());
    EXPECT_FALSE(rig.Macro(2).IsDataSetLive());
    // The answer tells whether something changed: enabling an enabled macro gives false, disabling
    // it gives true.
    EXPECT_FALSE(rig.Macro(2).SetEnabled(true));
    EXPECT_TRUE(rig.Macro(2).SetEnabled(false));
    EXPECT_FALSE(rig.Macro(2).IsLive());
}

}  // namespace MacroFrameworkTests

namespace MacroLinkFaultTests {

using TestSupport::MacroRig;

struct UnlinkableCase {
    const char* what;
    std::vector<std::pair<int, const char*>> measurements;
    MacroLinkFault::Kind fault;
    // The measurement the fault must name. If a list has both a cycle and an unknown input, the
    // cycle is the one reported, as the third case shows with measurement 2 and not 1.
    int measurementId;
    // A measurement whose polynomial calibration is of its own value.
    int calibratedByItself = 0;
};

// Whatever stops the link, the list keeps every macro, so the sample size
// covers every macro's bytes, and no macro is left reading another in a
// circle that a walk over the inputs would go round for ever.
TEST(MacroLinkFaultTest, AListThatCannotBeLinkedKeepsEveryMacroAndNoCircle)
{
    const UnlinkableCase cases[] = {
        {"two conversions that read each other",
         {{1, "Type=\"LinearConv\" Inputs=\"2\""}, {2, "Type=\"LinearConv\" Inputs=\"1\""},
          {3, "Type=\"RawDigital\" DataSize=\"2\""}},
         MacroLinkFault::Kind::InputCycle,
         1},
        {"a calibration whose independent measurement is itself, beside a raw macro after it",
         {{1, "Type=\"RawAnalog\" DataSize=\"4\""}, {2, "Type=\"RawDigital\" DataSize=\"1\""}},
         MacroLinkFault::Kind::InputCycle,
         1,
         1},
        {"a cycle beside an input that names no measurement",
         {{1, "Type=\"LinearConv\" Inputs=\"9\""}, {2, "Type=\"LinearConv\" Inputs=\"3\""},
          {3, "Type=\"Select\" Inputs=\"2\""}, {4, "Type=\"RawDigital\" DataSize=\"1\""}},
         MacroLinkFault::Kind::InputCycle,
         2},
        {"an input that names no measurement",
         {{1, "Type=\"RawDigital\" DataSize=\"1\""}, {2, "Type=\"LinearConv\" Inputs=\"9\""},
          {3, "Type=\"LinearConv\" Inputs=\"1\""}},
         MacroLinkFault::Kind::UnknownInput,
         2},
    };
    for (const UnlinkableCase& c : cases) {
        SCOPED_TRACE(c.what);
        MacroRig rig;
        int sampleSize = 0;
        for (const auto& [id, attributes] : c.measurements) {
            rig.Add(id, QString::fromLatin1(attributes));
            // Summed separately from the list, so it shows when a failed link drops a macro. The
            // self-calibrated case gives 4 + 1 = 5.
            sampleSize += rig.Macro(id).GetDataSize();
        }
        if (c.calibratedByItself != 0) {
            // A calibration that depends on its own measurement is refused as a cycle, unlike a
            // macro that merely names itself as input.
            rig.Macro(c.calibratedByItself)
                .SetPolynomialCalibration(std::make_unique<PolynomialCalibrationSet>(c.calibratedByItself));
        }
        MacroLinkFault fault;
        // Calls the linker directly to get at the fault.
        EXPECT_FALSE(LinkMacroList(rig.list, rig.sensor.GetMeasurementList(true), &fault));
        EXPECT_EQ(fault.kind, c.fault);
        EXPECT_EQ(fault.measurementId, c.measurementId);
        EXPECT_EQ(rig.list.Macros().size(), c.measurements.size());
        EXPECT_EQ(GetSampleSize(rig.list), sampleSize);
        for (QuarvoMeasurementMacro* macro : rig.list.Macros()) {
            // Offsets must stay inside the sample even after a failed link, since a packet may
            // still be processed with this list.
            EXPECT_LE(macro->GetByteOffset() + macro->GetDataSize(), sampleSize);
            // Answers at all: a circle of inputs would recurse without end.
            macro->IsLive();
            macro->IsDataSetLive();
            macro->GetLinearChain(nullptr, nullptr);
        }
        // After a cycle the inputs of every macro are dropped, also of those outside the circle.
        // An unknown input alone does not promise that, so it is not checked for.
        if (c.fault == MacroLinkFault::Kind::InputCycle) {
            for (QuarvoMeasurementMacro* macro : rig.list.Macros())
                EXPECT_TRUE(macro->GetInputs().empty()) << "measurement " << macro->GetMeasurementId();
        }
    }
}

// A datasheet whose inputs meet again (two conversions of one macro read by
// a third, level upon level) is answered in one pass over the macros: a walk
// that went down every path would take 2^40 steps here and stall the thread.
TEST(MacroLinkFaultTest, InputsThatMeetAgainAreWalkedOncePerAnswer)
{
    // Each level adds three macros, two conversions and the vector that joins them, so the top one
    // has id 1 + 3 * 40 = 121 and the number of paths doubles per level.
    constexpr int kLevels = 40;
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    int top = 1;
    int next = 2;
    for (int level = 0; level < kLevels; ++level) {
        const int left = next++;
        const int right = next++;
        const int joined = next++;
        rig.Add(left, QStringLiteral("Type=\"LinearConv\" Inputs=\"%1\"").arg(top));
        rig.Add(right, QStringLiteral("Type=\"LinearConv\" Inputs=\"%1\"").arg(top));
        rig.Add(joined, QStringLiteral("Type=\"TwoInputVector\" Inputs=\"%1,%2\"").arg(left).arg(right));
        top = joined;
    }
    ASSERT_TRUE(rig.Link());
    // Makes sure the two branches really are linked; with one input the walk would be trivial.
    ASSERT_EQ(rig.Macro(top).GetInputs().size(), 2u);
    EXPECT_TRUE(rig.Macro(top).IsLive());
    EXPECT_EQ(rig.Macro(top).IsDataSetLive(), rig.Macro(1).IsDataSetLive());
    // Each question is a walk of its own: what the last one learnt is not
    // taken for the next.
    rig.Macro(1).SetEnabled(false);
    EXPECT_FALSE(rig.Macro(top).IsLive());
    rig.Macro(1).SetEnabled(true);
    EXPECT_TRUE(rig.Macro(top).IsLive());
}

TEST(MacroLinkFaultTest, AChainThatComesRoundAgainIsNoLinearChain)
{
    MacroRig rig;
    // The slope is 5 and the conversion on top has factor 2, so neither is refused for a zero
    // gain; the circle is the sole reason for the null.
    rig.Add(1, QStringLiteral("Type=\"UserCal\" Inputs=\"1\" Params=\"0,0,1,5\""));
    rig.Add(2, QStringLiteral("Type=\"LinearConv\" Inputs=\"1\" Params=\"2,1\""));
    ASSERT_TRUE(rig.Link()) << "a macro reading itself can be ordered";
    EXPECT_EQ(rig.Macro(1).GetLinearChain(nullptr, nullptr), nullptr);
    EXPECT_EQ(rig.Macro(2).GetLinearChain(nullptr, nullptr), nullptr);

    // Set by hand, two conversions that read each other.
    MacroRig byHand;
    byHand.Add(1, QStringLiteral("Type=\"LinearConv\" Params=\"2,0\""));
    byHand.Add(2, QStringLiteral("Type=\"LinearConv\" Params=\"3,0\""));
    // These two never go through linking, which would have removed the circle, so GetLinearChain
    // has to notice by itself that it comes round again.
    byHand.Macro(1).AddInput(&byHand.Macro(2));
    byHand.Macro(2).AddInput(&byHand.Macro(1));
    EXPECT_EQ(byHand.Macro(1).GetLinearChain(nullptr, nullptr), nullptr);
}

// Bytes that lie past the sample are read, if at all, only from the packet
// given: the sample after it in the buffer is never taken for them.
TEST(MacroLinkFaultTest, RawBytesOutsideTheSampleAreNeverReadPastThePacket)
{
    MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    rig.Add(2, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    ASSERT_TRUE(rig.Link());
    // Set after Link, which places the bytes itself. Offset 4 lies beyond the two-byte sample but
    // inside the buffer.
    rig.Macro(2).SetByteOffset(4);
    const std::vector<quint8> buffer = {1, 2, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // Called directly so that the length can be 2 while the buffer holds 8. Byte 4 is 0xEE, so a
    // read that ignored the length would deliver 238 for measurement 2.
    rig.list.ProcessPacket(buffer.data(), 2, 0.125, 0.0, false);
    EXPECT_EQ(rig.Deliveries(1).Values(), (std::vector<double>{1}));
    EXPECT_TRUE(rig.Deliveries(2).Values().empty());
}

}  // namespace MacroLinkFaultTests
