/*
 * Checks a measurement from the reading of its attributes to the delivery of samples and the
 * setting of values. Most tests add measurements to a SensorRig from attribute strings, act on
 * them and then look at the rig's interface, its hardware's error codes or a recorder hooked to an
 * event. Where samples have to pass through linked macros a MacroRig takes its place, and the
 * default-value test loads a sensor from a datasheet it writes itself. Values set on a measurement
 * may end in its macro, in the sensor's memory, in the interface or in another measurement's
 * macro, so several tests change one of these behind the measurement's back to show which one is
 * read.
 */
#include "hardware/sensors/QuarvoMeasurement.h"

#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/sensors/MacroRig.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/SensorRig.h"
#include "support/FakeHardwareResources.h"
#include "platform/keyboard/SimulatedKeyboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using HardwareTestSupport::SensorRig;
using TestSupport::DeliveryRecorder;

namespace MeasurementTests {

TEST(MeasurementBuildTest, NamesFallBackToTheElementAndTakeTheOrdinal)
{
    struct Case {
        const char* sensorAttributes;
        const char* attributes;
        const char* name;
    };
    // The ordinal replaces %1 and counts as 0 when it is absent, giving "Voltage 0". With a sensor
    // name but no measurement name the result is empty. With no sensor name the tag between
    // question marks is used, even though the measurement has a Name of its own.
    const Case cases[] = {
        {"Name=\"Probe\"", "NameTag=\"Unknown\" Name=\"Voltage %1\" Ordinal=\"2\"", "Voltage 2"},
        {"Name=\"Probe\"", "NameTag=\"Unknown\" Name=\"Voltage %1\"", "Voltage 0"},
        {"Name=\"Probe\"", "NameTag=\"Unknown\"", ""},
        {"", "NameTag=\"Unknown\" Name=\"Voltage\"", "?Unknown?"},
    };
    for (const Case& c : cases) {
        SensorRig rig(1, QString::fromLatin1(c.sensorAttributes));
        const QuarvoMeasurement& measurement = rig.Add(QString::fromLatin1(c.attributes));
        EXPECT_EQ(measurement.GetName(), QString::fromLatin1(c.name)) << c.attributes;
        EXPECT_EQ(measurement.GetShortName(), measurement.GetName()) << "an empty short name takes the name";
    }
}

TEST(MeasurementBuildTest, VisibilityFollowsTheFlagUnlessShiftAndControlAreHeld)
{
    SensorRig rig;
    EXPECT_FALSE(rig.Add(QStringLiteral("ID=\"1\"")).IsVisible());
    EXPECT_TRUE(rig.Add(QStringLiteral("ID=\"2\" Internal=\"1\"")).IsInternal());
    EXPECT_TRUE(rig.Add(QStringLiteral("ID=\"3\" InternalUnit=\"1\"")).IsInternal());

    // Shift is not released again, so from the SetControlHeld call on both keys are down. The
    // measurement added after that carries the same Internal flag as the one before it, which
    // leaves the keys as the difference.
    Platform::SimulatedKeyboard keyboard;
    keyboard.SetShiftHeld(true);
    EXPECT_TRUE(rig.Add(QStringLiteral("ID=\"4\" Internal=\"1\"")).IsInternal()) << "Shift alone changes nothing";
    keyboard.SetControlHeld(true);
    const QuarvoMeasurement& revealed = rig.Add(QStringLiteral("ID=\"5\" Internal=\"1\""));
    EXPECT_FALSE(revealed.IsInternal());
    EXPECT_TRUE(revealed.IsVisible());
}

TEST(MeasurementBuildTest, CalibrationsValuesDigitCountsColoursAndLimits)
{
    SensorRig rig;
    const QuarvoMeasurement& polynomial = rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:3\""));
    ASSERT_NE(polynomial.GetMacro()->GetPolynomialCalibration(), nullptr);
    EXPECT_EQ(polynomial.GetMacro()->GetPolynomialCalibration()->GetIndependentMeasurementId(), 3);
    // The bare word without a measurement id, on an element without a raw type, gives no
    // polynomial calibration.
    EXPECT_FALSE(rig.Add(QStringLiteral("ID=\"2\" UserCalType=\"Polynomial\"")).HasPolynomialUserCalibration());
    EXPECT_TRUE(rig.Add(QStringLiteral("ID=\"3\" UserCalType=\"Ysi\"")).IsYsiCalibration());

    const QuarvoMeasurement& simple =
        rig.Add(QStringLiteral("ID=\"4\" Type=\"UserCal\" Inputs=\"1\" Params=\"1.5,2.5,3.5,4.5\""));
    // The four parameters 1.5, 2.5, 3.5 and 4.5 are p0 to p3 and are repeated as p4 to p7, so p4
    // is 1.5 and p7 is 4.5. Comparing the halves would also succeed if nothing had been read,
    // hence the check of p1 after the loop.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(simple.GetMacro()->GetParam(i + 4), simple.GetMacro()->GetParam(i)) << "p" << i + 4;
    EXPECT_EQ(simple.GetMacro()->GetParam(1), 2.5) << "the points were read";

    struct ValuesCase {
        const char* values;
        int labels;
        QVector<double> numbers;
    };
    // The text alternates labels and numbers. In "A:1:B" the last label has no number, so the two
    // lists differ in length and a label's index need not be valid in the numbers.
    const ValuesCase valueCases[] = {{"LowTag:1:HighTag:10", 2, {1, 10}}, {"A:1:B", 2, {1}}};
    for (const ValuesCase& c : valueCases) {
        const QuarvoMeasurement& m = rig.Add(QStringLiteral("ID=\"5\" Values=\"%1\"").arg(QLatin1String(c.values)));
        QStringList labels;
        QVector<double> values;
        // Starts as true so that the false expected below must have been written by the call.
        bool hasCustom = true;
        EXPECT_TRUE(m.GetValueList(labels, values, hasCustom));
        EXPECT_EQ(labels.size(), c.labels) << c.values;
        EXPECT_EQ(values, c.numbers) << c.values;
        EXPECT_FALSE(hasCustom);
    }

    // The part before the bar is the id of the measurement that selects the range, and the part
    // after it lists one digit count per range. A second bar, as in the last case, makes the whole
    // setting unusable and leaves the id at -1.
    const QuarvoMeasurement& digits = rig.Add(QStringLiteral("ID=\"6\" RangeSettingsDigitsCounts=\"4|1:2:3\""));
    EXPECT_EQ(digits.GetRangeMeasurementId(), 4);
    EXPECT_EQ(digits.GetRangeDigitCounts(), (QVector<int>{1, 2, 3}));
    EXPECT_EQ(rig.Add(QStringLiteral("ID=\"7\" RangeSettingsDigitsCounts=\"4|1|2\"")).GetRangeMeasurementId(), -1);

    const QuarvoMeasurement& red = rig.Add(QStringLiteral("ID=\"8\" PreferredColor=\"0xFF0000\""));
    EXPECT_TRUE(red.HasPreferredColor());
    // 0xFF0000 is 255 * 65536 = 16711680.
    EXPECT_EQ(red.GetPreferredColor(), 16711680u);
    const QuarvoMeasurement& word = rig.Add(QStringLiteral("ID=\"9\" PreferredColor=\"red\""));
    // The flag tells that the attribute is present, not that it could be read: "red" sets the flag
    // but leaves kNoColor. Code that uses the colour has to look at both.
    EXPECT_TRUE(word.HasPreferredColor());
    EXPECT_EQ(word.GetPreferredColor(), kNoColor);

    const QuarvoMeasurement& plain = rig.Add(QStringLiteral("ID=\"10\""));
    EXPECT_FALSE(plain.HasWarningLimits());
    // The two huge values stand for missing limits. Giving just the upper limit, as id 11 does,
    // leaves the lower one at its default.
    EXPECT_EQ(plain.GetWarningLimitMin(), -1e+50);
    EXPECT_EQ(plain.GetWarningLimitMax(), 1e+50);
    EXPECT_EQ(plain.GetAccuracy(), 0.0);
    EXPECT_EQ(plain.GetMinimum(), 0.0);
    EXPECT_EQ(plain.GetMaximum(), 0.0);
    EXPECT_EQ(plain.GetIndependentVariableType(), 1);
    EXPECT_EQ(rig.Add(QStringLiteral("ID=\"11\" WarningLimitMax=\"5\"")).GetWarningLimitMin(), -1e+50);
    // The flag is read as a number, with hexadecimal accepted, so a word such as "yes" counts as
    // false.
    EXPECT_TRUE(rig.Add(QStringLiteral("ID=\"12\" SupportsTrigger=\"0x1\"")).SupportsTrigger());
    EXPECT_FALSE(rig.Add(QStringLiteral("ID=\"13\" SupportsTrigger=\"yes\"")).SupportsTrigger());
}

TEST(MeasurementDeliveryTest, OneErrorReportPerRunWhileTheValuesAreStillDelivered)
{
    SensorRig rig;
    rig.Attach();
    QuarvoMeasurement& m = rig.Add(QStringLiteral("ID=\"1\" WarningLimitMin=\"0\" WarningLimitMax=\"10\""));
    DeliveryRecorder recorder(m);
    // 0 and 10 are the limits, so the range is closed at both ends. NaN lies on neither side of a
    // limit and must not count as out of range.
    const MacroSamplePair inside[] = {{0, 0}, {1, 10}, {2, std::nan("")}};
    m.DeliverSamples(inside, 3);
    EXPECT_TRUE(rig.hardware.errorCodes.empty()) << "the limits themselves and NaN pass";

    // 11 and 12 exceed the upper limit of 10. Delivered twice, that makes four values out of range
    // and still one error code.
    const MacroSamplePair outside[] = {{0, 5}, {1, 11}, {2, 12}};
    m.DeliverSamples(outside, 3);
    m.DeliverSamples(outside, 3);
    EXPECT_EQ(rig.hardware.errorCodes, (std::vector<int>{1}));
    // One delivery inside the limits and two outside: the check reports but does not hold samples
    // back.
    EXPECT_EQ(recorder.calls.size(), 3u);
    // The handler sees the caller's own array, so an address it keeps is good just as long as that
    // array.
    EXPECT_EQ(recorder.addresses.back(), &outside[0].time) << "the records are not copied";

    // The once-per-run mark is cleared through the sensor, not through the measurement.
    rig.sensor.ResetForStart();
    m.DeliverSamples(outside, 3);
    EXPECT_EQ(rig.hardware.errorCodes.size(), 2u) << "a new run reports again";
}

TEST(MeasurementDeliveryTest, HiddenStatesAndTheSuppressionFlagRaiseNoNewData)
{
    const MacroSamplePair pairs[] = {{0.5, 1.0}};
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*prepare)(QuarvoMeasurement&, SensorRig&);
    };
    const Case cases[] = {
        {"internal", [](QuarvoMeasurement& m, SensorRig&) { m.SetInternal(true); }},
        {"unavailable", [](QuarvoMeasurement& m, SensorRig&) { m.SetAvailable(false); }},
        {"disabled", [](QuarvoMeasurement& m, SensorRig&) { m.SetDisabled(true); }},
    };
    for (const Case& c : cases) {
        SensorRig rig;
        QuarvoMeasurement& m = rig.Add(QStringLiteral("ID=\"1\""));
        DeliveryRecorder recorder(m);
        // The recorder is already attached when the state changes, so its silence comes from the
        // state and not from a late subscription.
        c.prepare(m, rig);
        m.DeliverSamples(pairs, 1);
        EXPECT_TRUE(recorder.calls.empty()) << c.name;
        EXPECT_FALSE(m.HasDeliveredData()) << c.name;
    }

    SensorRig rig;
    QuarvoMeasurement& m = rig.Add(QStringLiteral("ID=\"1\""));
    DeliveryRecorder recorder(m);
    // The argument switches the suppression on or off and stays in force until the next reset. The
    // same pair is dropped after true and delivered after false.
    m.ResetForRun(true);
    m.DeliverSamples(pairs, 1);
    EXPECT_TRUE(recorder.calls.empty()) << "suppressed";
    m.ResetForRun(false);
    m.DeliverSamples(pairs, 1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_TRUE(m.HasDeliveredData());
}

TEST(MeasurementDeliveryTest, EachRaisedDeliveryIsFollowedByTheMacrosLatestPair)
{
    TestSupport::MacroRig rig;
    rig.Add(1, QStringLiteral("Type=\"RawDigital\" DataSize=\"1\""));
    QuarvoMeasurement& m = rig.Add(2, QStringLiteral("Type=\"LinearConv\" Inputs=\"1\" Params=\"0.5,-1\""));
    ASSERT_TRUE(rig.Link());
    // Held back until three pairs are in, then handed on as one block.
    rig.Macro(2).SetDeliveryBuffer(3, false);
    DeliveryRecorder current(m, &Drosk::IDataStreamProvider::CurrentValue);
    // The bytes become 10 * 0.5 - 1 = 4, then 1, then 2, at the times 1.0, 1.25 and 1.5. The block
    // holds three pairs, but the current-value event carries just the last, (1.5, 2).
    rig.Process({10, 4, 6}, 0.25, 1.0);
    ASSERT_EQ(rig.Deliveries(2).calls.size(), 1u);
    ASSERT_EQ(current.calls.size(), 1u);
    ASSERT_EQ(current.calls[0].size(), 1u);
    EXPECT_EQ(current.calls[0][0].time, 1.5);
    EXPECT_EQ(current.calls[0][0].value, 2.0);

    m.SetDisabled(true);
    // Three bytes would fill the delivery buffer again, so the missing event is due to the
    // measurement being disabled.
    rig.Process({10, 4, 6}, 0.25, 2.0);
    EXPECT_EQ(current.calls.size(), 1u) << "no block was raised";
}

TEST(MeasurementValueTest, SettingAConstantRaisesItsClampedValue)
{
    SensorRig rig;
    QuarvoMeasurement& m = rig.Add(QStringLiteral("ID=\"1\" Type=\"Constant\" Minimum=\"0\" Maximum=\"5\""));
    DeliveryRecorder current(m, &Drosk::IDataStreamProvider::CurrentValue);
    // 7 lies above the maximum of 5. The event must carry the value as stored, not as passed in.
    m.SetCurrentValue(7.0);
    ASSERT_EQ(current.calls.size(), 1u);
    ASSERT_EQ(current.calls[0].size(), 1u);
    EXPECT_EQ(current.calls[0][0].value, 5.0);
}

TEST(MeasurementValueTest, TheCurrentValueIsClampedOnlyInsideARange)
{
    SensorRig rig;
    QuarvoMeasurement& bounded = rig.Add(QStringLiteral("ID=\"1\" Type=\"Constant\" Minimum=\"0\" Maximum=\"5\""));
    // Without the attributes both limits read as 0. Equal limits mean no range, otherwise 1e6
    // would be forced to 0.
    QuarvoMeasurement& open = rig.Add(QStringLiteral("ID=\"2\" Type=\"Constant\""));
    bounded.SetCurrentValue(7.0);
    EXPECT_EQ(bounded.GetCurrentValue(), 5.0);
    bounded.SetCurrentValue(-1.0);
    EXPECT_EQ(bounded.GetCurrentValue(), 0.0);
    open.SetCurrentValue(1e6);
    EXPECT_EQ(open.GetCurrentValue(), 1e6);
}

TEST(MeasurementValueTest, SensorMemoryKeepsTheValueOfSensors236And267)
{
    SensorRig rig(236);
    rig.Attach(4);
    QuarvoMeasurement& m = rig.Add(QStringLiteral("ID=\"1\" Type=\"Constant\""));
    m.SetCurrentValue(2.5);
    ASSERT_EQ(rig.interface.written[4].size(), 1u);
    // 2.5 as a single is 0x40200000, sent lowest byte first: 00 00 20 40.
    const std::vector<quint8> expected = {51, 0x00, 0x00, 0x20, 0x40};
    EXPECT_EQ(rig.interface.written[4][0], expected) << "command 51, then 2.5 as a little-endian single";
    // Clearing the macro's copy first proves that the 2.5 comes from the sensor's memory. Had the
    // macro been read, the answer would be 0.
    m.GetMacro()->SetValue(0.0);
    EXPECT_EQ(m.GetCurrentValue(), 2.5) << "read back through command 54";
    EXPECT_EQ(rig.interface.written[4].back(), std::vector<quint8>{54});
}

TEST(MeasurementValueTest, ConstantsReachTheSensorAndCalibrateAnotherMacro)
{
    SensorRig salinity(2049);
    salinity.Attach();
    QuarvoMeasurement& constant = salinity.Add(QStringLiteral("ID=\"1\" Type=\"Constant\" ConstType=\"Salinity\""));
    constant.SetCurrentValue(35.0);
    EXPECT_TRUE(salinity.interface.calls.contains(QStringLiteral("SetSensorConstant 35")));
    // 12 differs from the 35 set before, which shows that the constant is fetched from the
    // interface again and not remembered.
    salinity.interface.constant = 12.0;
    EXPECT_EQ(constant.GetCurrentValue(), 12.0);

    SensorRig rig;
    QuarvoMeasurement& calibrated = rig.Add(QStringLiteral("ID=\"7\" Type=\"Constant\""));
    // With p3 = 6, setting the factor to 2 stores p2 = 6 / 2 = 3 in the other macro, and reading
    // gives 6 / 3 = 2 back. The factor's value thus follows any later change to p2 or p3.
    calibrated.GetMacro()->SetParam(3, 6.0);
    QuarvoMeasurement& factor = rig.Add(QStringLiteral("ID=\"8\" Type=\"Constant\" CalibrationID=\"7\""));
    factor.SetCurrentValue(2.0);
    EXPECT_EQ(calibrated.GetMacro()->GetParam(2), 3.0) << "p2 = p3 / x";
    EXPECT_EQ(factor.GetCurrentValue(), 2.0) << "read as p3 / p2";
    // A p2 of 0 would mean dividing by zero, so the reading answers 0 instead.
    calibrated.GetMacro()->SetParam(2, 0.0);
    EXPECT_EQ(factor.GetCurrentValue(), 0.0);
}

// Every constant change is announced before it takes effect, a range's also
// after; only a range change reaches the measurements that follow a range.
TEST(MeasurementValueTest, AConstantChangeRaisesTheConstantEventsAndOnlyARangeMovesTheDigits)
{
    struct ConstantCase {
        const char* name;
        const char* flags;
        // Number of events expected after the change. The event before it is expected once in both
        // cases.
        int changed;
        // A negative value means that the precision has to stay what it was before the change.
        double precision;
    };
    const ConstantCase cases[] = {
        {"range", "IsRange=\"1\"", 1, 3.0},
        {"plain constant", "", 0, -1.0},
    };
    struct ConstantRecorder : ZEventHandlerHost {
        using Delegate = ZTwoArgDelegate<ConstantRecorder, ConstantRecorder, Drosk::IDrosk&,
                                         Drosk::SensorConstantEventArgs&>;
        // The arguments arrive by reference and are copied, so they can be checked after the event
        // has returned.
        void OnChanging(Drosk::IDrosk&, Drosk::SensorConstantEventArgs& args) { changing.push_back(args); }
        void OnChanged(Drosk::IDrosk&, Drosk::SensorConstantEventArgs& args) { changed.push_back(args); }
        std::vector<Drosk::SensorConstantEventArgs> changing;
        std::vector<Drosk::SensorConstantEventArgs> changed;
    };
    for (const ConstantCase& c : cases) {
        SensorRig rig;
        rig.Attach(2);
        QuarvoMeasurement& constant = rig.Add(
            QStringLiteral("ID=\"4\" Type=\"Constant\" %1 Values=\"A:1:B:2:C:3\"").arg(QLatin1String(c.flags)));
        // Follows measurement 4 with one digit for the first range and three for the second.
        // Setting the constant to 2 selects the second count, which is the 3.0 in the table.
        QuarvoMeasurement& shown = rig.Add(QStringLiteral("ID=\"5\" RangeSettingsDigitsCounts=\"4|1:3\""));
        const double precisionBefore = shown.GetPrecision();
        ConstantRecorder recorder;
        rig.hardware.SensorConstantChanging.AddHandler(
            ConstantRecorder::Delegate(&recorder, &ConstantRecorder::OnChanging));
        rig.hardware.SensorConstantChanged.AddHandler(ConstantRecorder::Delegate(&recorder, &ConstantRecorder::OnChanged));

        constant.SetCurrentValue(2.0);
        ASSERT_EQ(recorder.changing.size(), 1u) << c.name;
        EXPECT_EQ(recorder.changing[0].sensor, &rig.sensor) << c.name;
        EXPECT_EQ(recorder.changing[0].measurement, &constant) << c.name;
        ASSERT_EQ(recorder.changed.size(), static_cast<size_t>(c.changed)) << c.name;
        if (c.changed != 0) {
            EXPECT_EQ(recorder.changed[0].measurement, &constant) << c.name;
        }
        EXPECT_EQ(shown.GetPrecision(), c.precision < 0 ? precisionBefore : c.precision) << c.name;

        // The recorder is declared after the rig and is destroyed before it. Taking the handlers
        // off first leaves the hardware no delegate to an object that is gone.
        rig.hardware.SensorConstantChanging.RemoveHandler(
            ConstantRecorder::Delegate(&recorder, &ConstantRecorder::OnChanging));
        rig.hardware.SensorConstantChanged.RemoveHandler(
            ConstantRecorder::Delegate(&recorder, &ConstantRecorder::OnChanged));
    }
}

TEST(MeasurementValueTest, ARangeChangeSelectsTheRangeAndItsDigitCount)
{
    SensorRig rig;
    rig.Attach(2);
    QuarvoMeasurement& range = rig.Add(QStringLiteral("ID=\"4\" Type=\"Constant\" IsRange=\"1\" Values=\"A:1:B:2:C:3\""));
    // Two digit counts stand against three values of the range constant. Value 2 finds the count
    // 3, while value 3 finds none, which keeps the old precision and raises nothing.
    QuarvoMeasurement& shown = rig.Add(QStringLiteral("ID=\"5\" RangeSettingsDigitsCounts=\"4|1:3\""));
    int raised = 0;
    int digits = -1;
    // A local struct cannot use the local variables of the function around it, so the counters are
    // handed over as pointers. They have to be set before the handler is added.
    struct Listener : ZEventHandlerHost {
        int* raised;
        int* digits;
        void On(Drosk::IMeasurement&, Drosk::MeasurementNumFmtDigitsCountChangedEventArgs& args)
        {
            ++*raised;
            *digits = args.digitsCount;
        }
    } listener;
    listener.raised = &raised;
    listener.digits = &digits;
    shown.NumFmtDigitsCountChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, Drosk::IMeasurement&, Drosk::MeasurementNumFmtDigitsCountChangedEventArgs&>(
            &listener, &Listener::On));

    range.SetCurrentValue(2.0);
    // The range also goes out to the interface, besides changing the digits of the measurement
    // that follows it.
    EXPECT_TRUE(rig.interface.calls.contains(QStringLiteral("SetMeasurementRange 2 0 1")));
    EXPECT_EQ(shown.GetPrecision(), 3.0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(digits, 3);

    range.SetCurrentValue(3.0);
    EXPECT_EQ(raised, 1) << "range 3 has no digit count";
    EXPECT_EQ(shown.GetPrecision(), 3.0);
}

TEST(MeasurementColourTest, EverySetterRaisesEvenWithoutAChange)
{
    SensorRig rig;
    QuarvoMeasurement& m = rig.Add(QStringLiteral("ID=\"1\""));
    std::vector<std::pair<bool, ColorValue>> seen;
    struct Listener : ZEventHandlerHost {
        std::vector<std::pair<bool, ColorValue>>* seen;
        void On(Drosk::IMeasurement&, Drosk::MeasurementPreferredColorChangedEventArgs& args)
        {
            seen->push_back({args.newHasColor, args.newColor});
        }
    } listener;
    listener.seen = &seen;
    m.PreferredColorChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, Drosk::IMeasurement&, Drosk::MeasurementPreferredColorChangedEventArgs&>(
            &listener, &Listener::On));
    // The first call sets both the flag and the colour. The next two repeat what is already
    // stored, yet the list must hold three equal entries, so a handler cannot take the event as
    // proof of a change.
    m.SetPreferredColorState(true, 0xFF00u);
    m.SetPreferredColor(0xFF00u);
    m.SetHasPreferredColor(true);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, ColorValue>>(3, {true, 0xFF00u})));
}

}  // namespace MeasurementTests

TEST(MeasurementMacroSettingsTest, AveragingZeroOffsetAndPrimaryInputGoThroughTheMacro)
{
    SensorRig rig;
    QuarvoMeasurement& raw = rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\""));
    // OffsetZero is what lets this macro take a zero offset. The raw measurement lacks it and
    // keeps 0 below.
    QuarvoMeasurement& zeroed = rig.Add(QStringLiteral("ID=\"2\" Type=\"UserCal\" Inputs=\"1\" OffsetZero=\"1\""));
    EXPECT_TRUE(raw.SetAveraging(4));
    EXPECT_TRUE(raw.GetMacro()->IsAveraging());
    EXPECT_FALSE(QuarvoMeasurement().SetAveraging(4)) << "no macro";

    // The return value does not tell success from refusal, since it is false in both cases.
    // Reading the offset back does.
    EXPECT_FALSE(zeroed.SetZeroOffset(2.5)) << "answers false even when set";
    EXPECT_EQ(zeroed.GetZeroOffset(), 2.5);
    EXPECT_FALSE(raw.SetZeroOffset(2.5));
    EXPECT_EQ(raw.GetMacro()->GetZeroOffset(), 0.0) << "not zeroed by an offset";
    EXPECT_EQ(raw.GetZeroOffset(), 0.0);

    EXPECT_EQ(zeroed.GetPrimaryInputMeasurement(), nullptr) << "not linked yet";
    // Links the two macros by hand. The primary input is found through the macro's inputs and then
    // answered as the measurement that owns the input macro.
    zeroed.GetMacro()->AddInput(raw.GetMacro());
    EXPECT_EQ(zeroed.GetPrimaryInputMeasurement(), &raw);
    EXPECT_EQ(QuarvoMeasurement().GetMeasType(), -1);
}

TEST(MeasurementMacroSettingsTest, ATriggerNeedsTheDatasheetsConsentAndTheInterfaces)
{
    const struct {
        const char* supports;
        bool attached;
        bool interfaceTriggers;
        bool answer;
    } cases[] = {
        {"1", true, true, true},
        {"1", true, false, false},
        {"0", true, true, false},
        {"1", false, true, false},
    };
    for (const auto& c : cases) {
        SensorRig rig;
        QuarvoMeasurement& measurement =
            rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" SupportsTrigger=\"%1\"").arg(c.supports));
        if (c.attached)
            rig.Attach();
        rig.interface.triggers = c.interfaceTriggers;
        // The interface claims fast triggering in each row, so the flag shows whether it was
        // asked.
        rig.interface.triggersFast = true;
        bool fast = true;
        EXPECT_EQ(measurement.CanTrigger(&fast), c.answer) << c.supports << c.attached << c.interfaceTriggers;
        // The second row has the interface asked and the answer still false, so fast can be true
        // without a usable trigger. Callers have to look at the return value first.
        const bool interfaceAsked = c.attached && QLatin1String(c.supports) == QLatin1String("1");
        EXPECT_EQ(fast, interfaceAsked) << "cleared unless the interface set it";
        EXPECT_EQ(measurement.CanTrigger(nullptr), c.answer);
    }
}

TEST(MeasurementNamesTest, ARenameAnnouncesOnlyAChangeAndGenericTypesAreNamed)
{
    SensorRig rig;
    QuarvoMeasurement& measurement = rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\""));
    struct Listener : ZEventHandlerHost {
        std::vector<const Drosk::IMeasurement*> changed;
        void On(Drosk::IDrosk&, Drosk::MeasurementEventArgs& args) { changed.push_back(args.measurement); }
    } listener;
    rig.hardware.MeasurementSettingChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, Drosk::IDrosk&, Drosk::MeasurementEventArgs&>(&listener, &Listener::On));
    // Setting the name it already has must stay silent, unlike the colour setters, which raise an
    // event on repeats too.
    measurement.Rename(measurement.GetName());
    EXPECT_TRUE(listener.changed.empty());
    measurement.Rename(QStringLiteral("Pressure"));
    EXPECT_EQ(measurement.GetName(), QStringLiteral("Pressure"));
    EXPECT_EQ(listener.changed, std::vector<const Drosk::IMeasurement*>{&measurement});

    // Type 12 has a text in the resources, which wins over the name passed in. Type 1000 has none,
    // so the passed name is kept.
    TestSupport::FakeResourceInfo resources({}, {{12, QStringLiteral("Force")}});
    measurement.SetGenericType(12, QStringLiteral("ignored"));
    EXPECT_EQ(measurement.GetGenericTypeName(), QStringLiteral("Force"));
    measurement.SetGenericType(1000, QStringLiteral("Grip"));
    EXPECT_EQ(measurement.GetGenericTypeName(), QStringLiteral("Grip"));
}

TEST(MeasurementNamesTest, TheCompatibleUnitsReplaceWhatTheVectorHeld)
{
    SensorRig rig;
    // An internal measurement looks no units up.
    QuarvoMeasurement& measurement = rig.Add(QStringLiteral("ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" Internal=\"1\""));
    // The two old entries must be gone afterwards. A true answer therefore does not promise that
    // the vector holds any unit.
    QVector<int> units{7, 8};
    EXPECT_TRUE(measurement.GetCompatibleUnits(units));
    EXPECT_TRUE(units.isEmpty());
}

TEST(MeasurementDefaultValueTest, AConstantTakesItsDatasheetValueAgainAndTheSensorForgetsItsOwn)
{
    TestSupport::TemporaryResourceFolder folder(QStringLiteral("resources"));
    folder.Write(QStringLiteral("Sensors/datasheets.xml"),
                 R"(<Datasheets><Sensors><Sensor ID="2033" Tag="Tds" NumInputs="1">
                      <Measurement ID="1" Type="Constant" Value="0.65" ConstType="TDSConst"/>
                      <Measurement ID="2" Type="RawAnalog" DataSize="2"/>
                    </Sensor></Sensors></Datasheets>)");
    ZDatasheetDatabase database;
    database.Load();
    QDomElement element;
    ASSERT_TRUE(database.GetSensorElement(2033, element));
    HardwareTestSupport::FakeInterface interface;
    QuarvoInterfaceChannel channel(1);
    QuarvoSensor sensor(2033);
    ASSERT_TRUE(sensor.LoadFromDatasheet(element, database, {}));
    // The sensor is attached and given its channel before the reset, so the interface can record
    // the call.
    sensor.AttachToInterface(&interface);
    sensor.SetChannels({&channel});

    QuarvoMeasurement* constant = sensor.FindMeasurementById(1);
    // 0.5 differs from the datasheet's 0.65, so the default checked next cannot be the macro's
    // current value.
    constant->SetCurrentValue(0.5);
    EXPECT_EQ(constant->GetMacro()->GetValue(), 0.5);
    EXPECT_EQ(constant->GetDefaultValue(), 0.65);
    // The reset acts in two places: the macro gets 0.65 back and the interface is told to drop the
    // sensor's stored constant.
    constant->ResetToDefaultValue();
    EXPECT_EQ(constant->GetMacro()->GetValue(), 0.65);
    EXPECT_TRUE(interface.calls.contains(QStringLiteral("ResetSensorConstant")));

    QuarvoMeasurement* raw = sensor.FindMeasurementById(2);
    raw->GetMacro()->SetValue(3.0);
    EXPECT_EQ(raw->GetDefaultValue(), 3.0) << "not a constant: its current value";
    // The sensor was given the address of a local interface and is detached while that object
    // still exists.
    sensor.AttachToInterface(nullptr);
}
