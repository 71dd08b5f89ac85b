/*
 * Checks a single generator output: its defaults from the datasheet, the clamping of amplitude and
 * offset, what is sent to the device and when, and how settings are saved and restored. The
 * fixture supplies an output of type 4 that belongs to a scripted interface, which records the
 * calls it receives and can be told to refuse them. Outputs built directly from a type number have
 * no interface and serve as the contrast, since their setters store a value but report failure.
 * Events are read from the rig manager's log, which is cleared before the step being checked.
 */
#include "hardware/sensors/QuarvoOutput.h"

#include "core/text/LabelTemplates.h"

#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

using InterfaceTestSupport::InterfaceRig;
using InterfaceTestSupport::ScriptedInterface;

namespace OutputTests {

class OutputTest : public testing::Test {
protected:
    // An output of type 4 on the generator's channel 2.
    QuarvoOutput& Output() { return *generator.GetChannel(2)->GetOutput(); }

    InterfaceRig rig;
    // Has to stay below rig: members are initialised in the order they are declared, and this
    // initialiser already uses the rig. It is a reference to the interface that Add returns.
    ScriptedInterface& generator = rig.Add(11);
};

TEST_F(OutputTest, ConstructionTakesTheDatasheetAndTheDefaults)
{
    QuarvoOutput& output = Output();
    EXPECT_TRUE(output.IsAttached()) << "type 4";
    EXPECT_FALSE(output.IsEnabled());
    EXPECT_FALSE(output.GetUuid().isNull());
    QVector<int> waves;
    int index = -1;
    EXPECT_TRUE(output.GetWaveTypes(waves, index));
    EXPECT_EQ(waves, (QVector<int>{1, 2, 3}));
    // The index points into the list of waves: entry 1 of 1, 2, 3 is 2, which is the wave type
    // read next.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(output.GetWaveType(), 2);
    EXPECT_EQ(output.GetFrequency(), 250.0) << "the Frequency Default";
    EXPECT_EQ(output.GetDCLimit(), 8.0) << "the voltage limit's maximum";
    EXPECT_EQ(output.GetDCVoltage(), 1.0) << "1 lies inside the amplitude limits";
    double value = 0.0;
    EXPECT_TRUE(output.GetParameterValue(Drosk::CurrentLimitParameter, value));
    EXPECT_EQ(value, 2.0);
    // The call returns false but still writes: value held 2.0 from the query before and is 1.0
    // afterwards. Callers have to look at the result and not at the value.
    EXPECT_FALSE(output.GetParameterValue(Drosk::SweepTypeParameter, value));
    EXPECT_EQ(value, 1.0);

    // Type 77 brings no name and no parameters, so the built-in defaults show, such as a frequency
    // of 1000. A setter without an interface stores the value and returns false.
    QuarvoOutput bare(77, &rig.database, &rig.manager);
    EXPECT_TRUE(bare.GetName().isEmpty());
    EXPECT_FALSE(bare.HasParameter(Drosk::FrequencyParameter));
    EXPECT_EQ(bare.GetFrequency(), 1000.0);
    EXPECT_FALSE(bare.IsAttached());
    EXPECT_FALSE(bare.SetFrequency(5.0)) << "no interface";
    EXPECT_EQ(bare.GetFrequency(), 5.0);
    EXPECT_EQ(QuarvoOutput(7, &rig.database, &rig.manager).GetAccessoryType(), 1);
    EXPECT_EQ(QuarvoOutput(12, &rig.database, &rig.manager).GetAccessoryType(), 4);
}

TEST_F(OutputTest, TheStepGivesTheExponent)
{
    // The first two results match the base-10 logarithm of the step with its fraction cut off: for
    // 0.002 it is about -2.7, giving -2, and for 0.05 about -1.3, giving -1. A step not below the
    // minimum gives 0, and a missing step gives -3.
    const std::pair<int, int> exponents[] = {
        {Drosk::FrequencyParameter, -2},    // Step 0.002, Min 0
        {Drosk::AmplitudeParameter, -1},    // Step 0.05, Min 0
        {Drosk::VoltageLimitParameter, 0},  // Step 5 is not below Min 0.5
        {Drosk::OffsetParameter, -3},       // no Step
    };
    for (const auto& [id, exponent] : exponents) {
        double min = 0, max = 0;
        // Starts at 99, which is none of the expected exponents, so a call that left it unwritten
        // would be noticed.
        int found = 99, digits = 0;
        ASSERT_TRUE(Output().GetParameterLimits(id, min, max, found, digits)) << id;
        EXPECT_EQ(found, exponent) << id;
        EXPECT_EQ(digits, 5);
    }
}

TEST_F(OutputTest, LimitVoltageKeepsAmplitudeAndOffsetInsideTheLimit)
{
    struct Case {
        int wave;
        double amplitude;
        double offset;
        double expectedAmplitude;
        double expectedOffset;
    };
    // The limit is 10. A sine of amplitude 6 with offset 5 would reach 11, so the offset is cut to
    // 4, and a negative offset is cut to -4 in the same way. Amplitude 12 is cut to 10 and leaves
    // no room for an offset. For DC the amplitude keeps its sign.
    const Case cases[] = {{QuarvoOutput::Sine, 6, 5, 6, 4},   {QuarvoOutput::Sine, 12, 5, 10, 0},
                          {QuarvoOutput::Sine, 6, -5, 6, -4}, {QuarvoOutput::Sine, 3, 2, 3, 2},
                          {QuarvoOutput::DC, -12, 0, -10, 0}, {QuarvoOutput::DC, 12, 0, 10, 0}};
    for (const Case& c : cases) {
        QuarvoOutput& output = Output();
        output.SetDCLimit(10.0);
        output.SetWaveType(c.wave);
        // All cases share one output, so the offset from the case before is cleared before the new
        // amplitude is set. Otherwise the 4 left by the first case would still be there when the
        // second sets 12.
        output.SetDCOffset(0.0);
        output.SetDCVoltage(c.amplitude);
        output.SetDCOffset(c.offset);
        EXPECT_EQ(output.GetDCVoltage(), c.expectedAmplitude) << c.amplitude << " " << c.offset;
        EXPECT_EQ(output.GetDCOffset(), c.expectedOffset) << c.amplitude << " " << c.offset;
    }
}

// While off, a setter stores the value, sends nothing and returns true. While on, it sends and
// returns what the device answers.
TEST_F(OutputTest, SettersSendOnlyWhileTheOutputIsOn)
{
    QuarvoOutput& output = Output();
    EXPECT_TRUE(output.SetFrequency(40.0)) << "stored for the next switch-on";
    EXPECT_TRUE(generator.calls.isEmpty());
    rig.manager.log.clear();
    EXPECT_TRUE(output.SetEnabled(true));
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("OutputSwitched 4 1")});
    // From here on the device refuses. The frequency call is still recorded, because the refusal
    // comes back as the answer to a call that was made.
    generator.deviceAnswer = false;
    EXPECT_FALSE(output.SetFrequency(50.0)) << "the device's answer";
    EXPECT_EQ(generator.calls, (QStringList{QStringLiteral("Enabled 4"), QStringLiteral("Frequency 4")}));
    rig.manager.log.clear();
    // Asking again for a state the output already has is not skipped: the device is asked,
    // refuses, and the output goes off with an event saying so.
    EXPECT_FALSE(output.SetEnabled(true));
    EXPECT_FALSE(output.IsEnabled()) << "a refused switch-on leaves it off";
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("OutputSwitched 4 0")});
}

TEST_F(OutputTest, OutputModesSwitchTheOutput)
{
    struct Case {
        int previous;
        bool sampling;
        int mode;
        bool result;
        bool enabled;
    };
    // Mode 0 switches off, mode 1 switches on, and mode 2 follows sampling, so entering it without
    // sampling switches off and during sampling leaves the output on. Setting mode 2 again or the
    // unknown mode 5 changes nothing. In these rows the result is true exactly where the switch
    // state changed.
    const Case cases[] = {{0, false, 1, true, true},  {1, false, 0, true, false}, {0, false, 2, true, false},
                          {1, false, 2, true, false}, {1, true, 2, false, true},  {2, false, 2, false, true},
                          {1, false, 5, false, true}};
    for (const Case& c : cases) {
        QuarvoOutput& output = Output();
        rig.manager.sampling = false;
        output.SetOutputMode(c.previous);
        // Rows that lead to mode 2 start switched on, even from mode 0, so that a switch-off can
        // be seen. Sampling is set to the row's value only after this preparation.
        output.SetEnabled(c.previous != 0 || c.mode == 2);
        rig.manager.sampling = c.sampling;
        EXPECT_EQ(output.SetOutputMode(c.mode), c.result) << c.previous << " -> " << c.mode;
        EXPECT_EQ(output.IsEnabled(), c.enabled) << c.previous << " -> " << c.mode;
        EXPECT_EQ(output.GetOutputMode(), c.mode);
    }
    rig.manager.sampling = false;
}

TEST_F(OutputTest, NamesLabelsAndTheVoltageLimit)
{
    QuarvoOutput& output = Output();
    rig.manager.log.clear();
    output.SetName(QStringLiteral("Wave"));
    // The event carries the new name first and then the old one, which still contains its
    // placeholder.
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("OutputNameChanged Wave <- Port %1")});
    EXPECT_EQ(output.GetDisplayName(), QStringLiteral("Wave"));
    EXPECT_FALSE(output.HasInterfaceLabel());
    SetLabelTemplates(LabelTemplates::Standard());
    generator.SetLabel(QStringLiteral("B"));
    EXPECT_TRUE(output.HasInterfaceLabel());
    EXPECT_EQ(output.GetDisplayName(), QStringLiteral("Wave, B"));

    double heard = 0.0;
    struct Listener : ZEventHandlerHost {
        void On(Drosk::IOutput&, Drosk::VoltageLimitChangedEventArgs& args) { *value = args.limit; }
        double* value;
    } listener;
    // Must be set before the limit changes, because the handler writes through this pointer.
    listener.value = &heard;
    output.VoltageLimitChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, Drosk::IOutput&, Drosk::VoltageLimitChangedEventArgs&>(&listener,
                                                                                                   &Listener::On));
    // The new limit reaches listeners and the maximum of the voltage limit parameter, while
    // GetDCLimit keeps its 8.0. The two are separate values.
    EXPECT_TRUE(output.SetVoltageLimit(6.0, true));
    EXPECT_EQ(heard, 6.0);
    EXPECT_EQ(output.GetDCLimit(), 8.0) << "the field stays";
    double min = 0, max = 0;
    int exponent = 0, digits = 0;
    output.GetParameterLimits(Drosk::VoltageLimitParameter, min, max, exponent, digits);
    EXPECT_EQ(max, 6.0);
    QuarvoOutput bare(77, &rig.database, &rig.manager);
    EXPECT_FALSE(bare.SetVoltageLimit(6.0, true));
}

// Collects the names in whatever order the attribute map yields them. That order is not defined,
// so the caller sorts both lists before comparing.
QStringList AttributeNames(const QDomElement& element)
{
    QStringList names;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.size(); ++i)
        names.append(attributes.item(i).nodeName());
    return names;
}

TEST_F(OutputTest, SettingsRoundTripInTableOrder)
{
    QuarvoOutput& output = Output();
    output.SetEnabled(true);
    output.SetPhase(0.3);
    output.SetSweepDuration(7.25);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Output"));
    output.SaveSettings(element);
    QStringList names = AttributeNames(element);
    names.sort();
    QStringList expected{QStringLiteral("ID"),
                         QStringLiteral("EUID"),
                         QStringLiteral("OutputName"),
                         QStringLiteral("Enabled"),
                         QStringLiteral("WaveType"),
                         QStringLiteral("Frequency"),
                         QStringLiteral("Phase"),
                         QStringLiteral("Scale"),
                         QStringLiteral("DCVoltage"),
                         QStringLiteral("DCOffset"),
                         QStringLiteral("DCLimit"),
                         QStringLiteral("CurrentLimitType"),
                         QStringLiteral("SweepType"),
                         QStringLiteral("SweepInitFrequency"),
                         QStringLiteral("SweepFinalFrequency"),
                         QStringLiteral("SweepStepFrequency"),
                         QStringLiteral("SweepDuration")};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(element.attribute(QStringLiteral("Phase")), QStringLiteral("0.3"));
    EXPECT_EQ(element.attribute(QStringLiteral("Enabled")), QStringLiteral("1"));

    // The same type but no interface. The saved Enabled is 1, yet this output loads switched off
    // and reports that, while the type 5 output below loads switched on from the same element.
    QuarvoOutput restored(4, &rig.database, &rig.manager);
    rig.manager.log.clear();
    EXPECT_TRUE(restored.LoadSettings(element));
    EXPECT_FALSE(restored.IsEnabled()) << "only a type 5 output loads switched on";
    EXPECT_EQ(restored.GetUuid(), output.GetUuid());
    EXPECT_EQ(rig.manager.log, QStringList{QStringLiteral("OutputSwitched 4 0")});

    QuarvoOutput power(5, &rig.database, &rig.manager);
    power.LoadSettings(element);
    EXPECT_TRUE(power.IsEnabled());

    // Holds just two attributes, both unusable, to show the fallbacks. The frequency was 250
    // before, so the 1 comes from this load and not from an earlier value.
    QDomElement empty = document.createElement(QStringLiteral("Output"));
    empty.setAttribute(QStringLiteral("DCVoltage"), QStringLiteral("nan"));
    empty.setAttribute(QStringLiteral("EUID"), QStringLiteral("{broken"));
    restored.LoadSettings(empty);
    EXPECT_EQ(restored.GetFrequency(), 1.0) << "an absent Frequency reads 1";
    EXPECT_EQ(restored.GetDCVoltage(), 0.0) << "not a finite number";
    EXPECT_TRUE(restored.GetUuid().isNull());
}

TEST_F(OutputTest, TheHighVoltageSensorRaisesASupplyOutputsLimit)
{
    ScriptedInterface& box = rig.Add(5);
    ASSERT_TRUE(box.AddOutputChannel(4));
    QuarvoOutput& output = *box.GetChannel(4)->GetOutput();
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Output"));
    output.SaveSettings(element);
    // A load without the sensor comes first and leaves the maximum at 8. That ties the later rise
    // to 10 to the attached sensor and not to loading as such.
    output.LoadSettings(element);
    // Looks the limits up anew at each call, so the second check sees the value after the sensor
    // was attached and the settings loaded again.
    const auto limit = [&output] { return output.FindLimits(Drosk::VoltageLimitParameter)->max; };
    EXPECT_EQ(limit(), 8.0);
    rig.Attach(box, 0, 20129);
    output.LoadSettings(element);
    EXPECT_EQ(limit(), 10.0);
}

}  // namespace OutputTests
