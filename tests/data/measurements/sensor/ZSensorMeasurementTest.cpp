/*
 * Drives a sensor column against fake hardware and checks what it takes over, stores and writes.
 * Most tests set the fake's fields, bind the column, then raise an event or deliver interleaved
 * (time, value) blocks and read the column or its run data set back. Binding comes first because
 * the names, units and formats are copied at that moment, and a recording through
 * SetRecordingState makes no data set without connected hardware. Tests that need several starting
 * states make a fresh column for each case, since a bound column refuses a second binding. The XML
 * tests save a column to an element and load it again.
 */
#include "data/measurements/sensor/SensorMeasurementFixture.h"

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/FakeReplayControl.h"
#include "data/storage/ZDataSegment.h"
#include "data/storage/ZStorageCacheBase.h"
#include "data/values/ZUnitsDatabase.h"
#include "support/FakeHardwareResources.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

#include <limits>
#include <sys/stat.h>
#include <vector>

namespace ZSensorMeasurementTests {

namespace {

using TestSupport::SensorMeasurementFixture;

// The high byte 0x0E is 14, the ID of the unit group in the datasheet used below, and the low
// bytes match its unit IDs 0 and 1. In decimal the second code is 3585, the form in which the
// calibration log shows it.
constexpr int Celsius = 0x0E00;
constexpr int Fahrenheit = 0x0E01;

using SensorBinding = SensorMeasurementFixture;

TEST_F(SensorBinding, RefusesNullAndASecondBinding)
{
    TestSupport::FakeHardwareMeasurement other(&sensor);
    EXPECT_FALSE(column.AttachHardwareMeasurement(nullptr));
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    // The refused attempt must leave the first binding in place; only after a detach is another
    // measurement accepted.
    EXPECT_FALSE(column.AttachHardwareMeasurement(&other));
    EXPECT_EQ(column.GetHardwareMeasurement(), &hardware);
    column.DetachHardwareMeasurement();
    EXPECT_EQ(column.GetHardwareSensor(), nullptr);
    EXPECT_TRUE(column.AttachHardwareMeasurement(&other));
    EXPECT_EQ(column.GetHardwareMeasurement(), &other);
    // The hardware goes before the fixture's column: unbind first.
    column.DetachHardwareMeasurement();
}

TEST_F(SensorBinding, TakesNamesUnitsRangeAndColourFromTheHardware)
{
    // Set to hidden before binding, so the visibility checked below must have come from the
    // hardware.
    hardware.visible = false;
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    EXPECT_EQ(column.GetLongName(), QStringLiteral("Temperature"));
    EXPECT_EQ(column.GetMeasurementName(), QStringLiteral("Temperature"));
    EXPECT_EQ(column.GetShortName(), QStringLiteral("Temp"));
    EXPECT_EQ(column.GetSymbolName(), QStringLiteral("T"));
    EXPECT_EQ(column.GetChannelIDName(), QStringLiteral("1"));
    EXPECT_FALSE(column.IsVisible());
    EXPECT_EQ(column.GetGenericType(), 7);
    EXPECT_EQ(column.GetBaseUnit(), Celsius);
    EXPECT_TRUE(column.GetShowUnits());
    EXPECT_TRUE(column.GetUsePreferredColor());
    EXPECT_EQ(column.GetPreferredColor(), 0xFF0000u);
    EXPECT_DOUBLE_EQ(column.GetDefaultAccuracy(), 0.2);
    EXPECT_DOUBLE_EQ(column.GetDefaultMinimumDisplayValue(), -40.0);
    EXPECT_DOUBLE_EQ(column.GetDefaultMaximumDisplayValue(), 135.0);
    EXPECT_EQ(column.GetNumberFormatter().GetOutputFormatMode(), 1);
    EXPECT_EQ(column.GetNumberFormatter().GetDigitsForMode(), 1);
    ZDataValue minimum;
    ZDataValue maximum;
    // The typical range is answered only while a measurement is bound; the same call on an unbound
    // column gives NoDataConnection.
    EXPECT_EQ(column.GetTypicalRange(minimum, maximum), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(maximum.ToDouble(), 100.0);
}

TEST_F(SensorBinding, KeepsNamesTheColumnAlreadyHas)
{
    // Each name is decided on its own: the long name set beforehand survives the binding, while
    // the short name, still unset, is taken from the hardware.
    column.SetLongName(QStringLiteral("Water"));
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    EXPECT_EQ(column.GetLongName(), QStringLiteral("Water"));
    EXPECT_EQ(column.GetShortName(), QStringLiteral("Temp"));
}

TEST_F(SensorBinding, AUnitTypeOfZeroHidesTheUnits)
{
    // The unit type is read during the binding, so it has to be changed before the attach.
    hardware.unitType = 0;
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    EXPECT_FALSE(column.GetShowUnits());
}

TEST_F(SensorBinding, TheUsPreferenceTakesTheUsDefaultOfTheSensorsMeasurement)
{
    TestSupport::FakeDatasheetDatabase database(QStringLiteral(
        "<Datasheets><Sensors/><Units><UnitGroup ID=\"14\" Tag=\"Temperature\" Default=\"degC\" USDefault=\"degF\">"
        "<Unit ID=\"0\" Tag=\"degC\" Scale=\"1\" Offset=\"0\"/><Unit ID=\"1\" Tag=\"degF\" Scale=\"1.8\" "
        "Offset=\"32\"/></UnitGroup></Units></Datasheets>"));
    // The two defaults are filed under the sensor type and the measurement id, the pair that
    // identifies what the bound hardware measures. They are in place before the units are loaded
    // and the first column binds.
    database.SetMeasurementUnits(sensor.typeId, hardware.id, Celsius, Fahrenheit);
    ZUnitsDatabase::Load();
    struct Case {
        int preference;
        int expected;
    };
    // A preference that names neither system keeps the measurement's own.
    for (const Case& c : {Case{1, Fahrenheit}, Case{0, Celsius}, Case{-1, Celsius}, Case{2, Celsius},
                          Case{-7, Celsius}}) {
        // The default unit is settled when the column binds, so each preference needs a new column
        // and must be set before the attach. Preference 1 gives Fahrenheit; 0, -1, 2 and -7 all
        // give Celsius.
        ZSensorMeasurement fresh(QUuid::createUuid());
        repository.unitSystem = c.preference;
        ASSERT_TRUE(fresh.AttachHardwareMeasurement(&hardware));
        EXPECT_EQ(fresh.GetDefaultUnit(), c.expected) << "preference " << c.preference;
    }
}

TEST_F(SensorBinding, ARealSensorMeasurementIdKeepsTheStoredNamesAndDropsTheChannelText)
{
    // The second id is the real sensor measurement's. With it the binding fills in no names,
    // empties the channel text and leaves the column visible although the hardware measurement is
    // hidden.
    ZSensorMeasurement real(QUuid::createUuid(), QUuid::createUuid());
    real.SetChannelIDName(QStringLiteral("old"));
    hardware.visible = false;
    ASSERT_TRUE(real.AttachHardwareMeasurement(&hardware));
    EXPECT_TRUE(real.GetLongName().isEmpty());
    EXPECT_TRUE(real.GetChannelIDName().isEmpty());
    EXPECT_TRUE(real.IsVisible());
}

TEST_F(SensorBinding, TheMultiSensorRuleFollowsTheInterfaceTypeAndItsEntries)
{
    struct Case {
        int type;
        int entries;
        bool multi;
    };
    // 1024 and 1279 are multi-sensor types and 1280 is not, which pins the upper end of a range.
    // Type 1057 lies inside it but counts only with more than one entry, while three entries do
    // not make type 10 one.
    const std::vector<Case> cases = {{24, 1, true},    {29, 1, true},    {1024, 1, true}, {1279, 1, true},
                                     {1280, 1, false}, {1057, 1, false}, {1057, 2, true}, {10, 3, false}};
    for (const Case& c : cases) {
        interface.type = c.type;
        interface.entryCount = c.entries;
        ZSensorMeasurement fresh(QUuid::createUuid());
        ASSERT_TRUE(fresh.AttachHardwareMeasurement(&hardware));
        EXPECT_EQ(fresh.IsOnMultiSensorInterface(), c.multi) << c.type << " with " << c.entries;
    }
}

TEST_F(SensorBinding, UnboundAnswersTheDefaults)
{
    ZDataValue minimum;
    ZDataValue maximum;
    EXPECT_EQ(column.GetTypicalRange(minimum, maximum), ZDataResultCode::NoDataConnection);
    EXPECT_DOUBLE_EQ(column.GetResolution(), 1e-8);
    EXPECT_EQ(column.GetIndependentVariableType(), 0);
    EXPECT_FALSE(column.IsLive());
    EXPECT_FALSE(column.IsHardwareConnected());
    EXPECT_FALSE(column.QueryHardwareMeasurementOption());
    // Starts as true so the test sees that the call clears it, even though the query itself
    // answers false without hardware.
    bool error = true;
    EXPECT_FALSE(column.QueryErrorState(error));
    EXPECT_FALSE(error);
}

TEST_F(SensorBinding, TheOptionQueryAsksWhetherTheHardwareMeasurementIsPreferred)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    // The column stays bound while the flag flips, so the answer has to be asked of the hardware
    // at each call and cannot be a copy made when binding.
    for (const bool preferred : {false, true}) {
        hardware.preferred = preferred;
        EXPECT_EQ(column.QueryHardwareMeasurementOption(), preferred);
    }
}

TEST_F(SensorBinding, ConnectionEventsFollowTheSensor)
{
    struct Listener : ZEventHandlerHost {
        void OnConnected(ZData::ISensorMeasurement&, ZData::ZSensorMeasurementEventArgs&) { lines.append("on"); }
        void OnDisconnected(ZData::ISensorMeasurement&, ZData::ZSensorMeasurementEventArgs&) { lines.append("off"); }
        QStringList lines;
    } listener;
    using Delegate = ZTwoArgDelegate<Listener, Listener, ZData::ISensorMeasurement&,
                                     ZData::ZSensorMeasurementEventArgs&>;
    column.ZSensorConnected.AddHandler(Delegate(&listener, &Listener::OnConnected));
    column.ZSensorDisconnected.AddHandler(Delegate(&listener, &Listener::OnDisconnected));
    // Unbound counts as not connected and gives the first "off". Three raises make exactly three
    // lines, so the binding in between raises no notice itself.
    column.RaiseSensorMeasurementEvent();
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    column.RaiseSensorMeasurementEvent();
    sensor.connected = false;
    column.RaiseSensorMeasurementEvent();
    EXPECT_EQ(listener.lines, (QStringList{"off", "on", "off"}));
}

// ---- Following the hardware ----

using SensorFollowing = SensorMeasurementFixture;

TEST_F(SensorFollowing, AColourChangeIsTakenOnlyWhileThePreferredColourIsNotUsed)
{
    // Without a preferred colour at the start the column does not use one, which leaves room for
    // the first change. Taking it switches the use on, so the second change, to 0x00FF00, is
    // passed over.
    hardware.hasPreferredColor = false;
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    hardware.RaiseColor(true, 0x0000FF);
    EXPECT_TRUE(column.GetUsePreferredColor());
    EXPECT_EQ(column.GetPreferredColor(), 0x0000FFu);
    hardware.RaiseColor(true, 0x00FF00);
    EXPECT_EQ(column.GetPreferredColor(), 0x0000FFu);
}

TEST_F(SensorFollowing, AColourChangeOfAnotherMeasurementIsIgnored)
{
    hardware.hasPreferredColor = false;
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    TestSupport::FakeHardwareMeasurement other(&sensor);
    // The event is raised by the bound hardware but names another measurement in its arguments.
    // The column has to compare that measurement, not the raiser, with its own.
    Drosk::MeasurementPreferredColorChangedEventArgs args(&other, false, true, 0, 0x0000FF);
    hardware.PreferredColorChanged.Raise(hardware, args);
    EXPECT_FALSE(column.GetUsePreferredColor());
}

TEST_F(SensorFollowing, DigitChangesStopOnceTheUserChangedTheFormat)
{
    struct Case {
        const char* name;
        bool changeMode;
        bool changeDigits;
        int expectedDigits;
    };
    // The hardware starts with mode 1 and one digit. Untouched, the column follows the change to 4
    // digits; with 3 digits set by the user it stays at 3. Digits are not compared for the changed
    // mode.
    for (const Case& c : {Case{"untouched", false, false, 4}, Case{"digits changed", false, true, 3},
                          Case{"mode changed", true, false, 1}}) {
        ZSensorMeasurement fresh(QUuid::createUuid());
        ASSERT_TRUE(fresh.AttachHardwareMeasurement(&hardware));
        // This is a copy: edits to it reach the column with SetNumberFormatter, and only there can
        // they be recognised as the user's changes.
        ZNumberFormatter formatter = fresh.GetNumberFormatter();
        if (c.changeDigits)
            formatter.SetDigitsForMode(3);
        if (c.changeMode)
            formatter.SetOutputFormatMode(3);
        // The untouched case hands back an equal formatter. That must not count as a change, or
        // the column would stop following the hardware.
        fresh.SetNumberFormatter(formatter);
        hardware.RaiseDigits(4);
        EXPECT_EQ(fresh.GetUserChangedDigitsCount(), c.changeDigits) << c.name;
        EXPECT_EQ(fresh.GetUserChangedOutputFormatMode(), c.changeMode) << c.name;
        if (!c.changeMode) {
            EXPECT_EQ(fresh.GetNumberFormatter().GetDigitsForMode(), c.expectedDigits) << c.name;
        }
    }
}

TEST_F(SensorFollowing, OnlyTheUserDefinedMeasurementReachesTheCalibration)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    // On an ordinary sensor both calls are without effect: the calibration hears nothing and the
    // base unit stays Celsius.
    column.SetCustomUnitString(QStringLiteral("drops"), 0);
    column.SetGenericTypeAndBaseUnit(3, Fahrenheit, false, 0);
    EXPECT_TRUE(hardware.calibration.calls.isEmpty());
    EXPECT_EQ(column.GetBaseUnit(), Celsius);
    EXPECT_FALSE(column.CanChangeBaseUnit());

    // Sensor type and measurement id are both set to the user-defined values before the column is
    // bound. The column is declared after the sensor and the measurement, so it is destroyed
    // before the hardware it is bound to.
    TestSupport::FakeSensor userSensor;
    userSensor.typeId = ZSensorMeasurement::UserDefinedSensorType;
    TestSupport::FakeHardwareMeasurement userDefined(&userSensor);
    userDefined.id = ZSensorMeasurement::UserDefinedMeasurementId;
    ZSensorMeasurement user(userDefined.uuid);
    ASSERT_TRUE(user.AttachHardwareMeasurement(&userDefined));
    EXPECT_TRUE(user.CanChangeBaseUnit());
    user.SetCustomGenericTypeString(QStringLiteral("Drops"));
    user.SetGenericTypeAndBaseUnit(3, Fahrenheit, false, 0);
    user.SetCustomUnitString(QStringLiteral("drops"), 0);
    // The log proves the order too. Setting type and unit together gives two entries, the type
    // before the unit, and 3585 is 0x0E01, the Fahrenheit code.
    EXPECT_EQ(userDefined.calibration.calls,
              (QStringList{"GenericType 1000 Drops", "GenericType 3 ", "Unit 3585", "CustomUnit drops"}));
}

// ---- Names ----

using SensorNames = SensorMeasurementFixture;

TEST_F(SensorNames, TheChannelTextJoinsTheShownNamesAndTheNameMatches)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    EXPECT_EQ(column.GetDefaultLongName(), QStringLiteral("Temperature"));
    column.SetShowChannelIDName(true);
    EXPECT_EQ(column.GetDefaultLongName(), FormatNameWithChannel("Temperature", "1", false, false));
    EXPECT_EQ(column.GetDefaultShortName(), FormatNameWithChannel("Temp", "1", false, false));
    // While the channel is shown, both the joined and the bare hardware name are recognised as the
    // measurement's long name. Once it is switched off, the joined form no longer matches.
    EXPECT_TRUE(column.IsLongName(column.GetDefaultLongName()));
    EXPECT_TRUE(column.IsLongName(QStringLiteral("Temperature")));
    EXPECT_FALSE(column.IsLongName(QStringLiteral("Temp")));
    column.SetShowChannelIDName(false);
    EXPECT_FALSE(column.IsLongName(FormatNameWithChannel("Temperature", "1", false, false)));
}

TEST_F(SensorNames, AnInterfaceWithChannelTextAddsIt)
{
    interface.showsChannelText = true;
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    column.SetShowChannelIDName(true);
    const QString joined = FormatNameWithChannel("Temperature", "1", false, false);
    // The joins nest: the measurement's channel "1" is added first, and the interface's "CH 1" is
    // then added to that result with the third argument true. With an empty channel text the first
    // step drops out.
    EXPECT_EQ(column.GetDefaultLongName(), FormatNameWithChannel(joined, "CH 1", true, false));
    column.SetChannelIDName(QString());
    EXPECT_EQ(column.GetDefaultLongName(), FormatNameWithChannel("Temperature", "CH 1", true, false));
}

TEST_F(SensorNames, TheSymbolShowsTheChannelWhenAskedAndSaysSo)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    struct Listener : ZEventHandlerHost {
        void OnName(ZData::IDataSource&, ZData::ZNameChangedEventArgs& args) { changes.append(args.newName); }
        QStringList changes;
    } listener;
    column.NameChanged.AddHandler(
        ZTwoArgDelegate<Listener, Listener, ZData::IDataSource&, ZData::ZNameChangedEventArgs&>(&listener,
                                                                                              &Listener::OnName));
    column.SetChannelIDInSymbol(true);
    // Repeating the same setting must raise nothing, which is why the listener is expected to hold
    // one name after two calls.
    column.SetChannelIDInSymbol(true);
    EXPECT_EQ(listener.changes, QStringList{FormatNameWithChannel("T", "1", true, false)});
    EXPECT_EQ(column.GetName(ZData::SymbolNameKind, 1), FormatNameWithChannel("T", "1", true, false));
}

// ---- Recording ----

using SensorRecording = SensorMeasurementFixture;

TEST_F(SensorRecording, ARunMakesItsDataSetUnderTheRunIdAndTheStreamFillsIt)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    const QUuid runId = QUuid::createUuid();
    ZDataSet* run = StartRun(runId, 3);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetDataGroupType(), ZDataMeasurement::RunGroupType);
    EXPECT_EQ(run->GetDataGroupNumber(), 3);
    EXPECT_EQ(column.GetRecordingDataSet(), run);
    // Three records of time and value; the count given to Deliver is 3, not 6.
    const double block[] = {0.0, 20.5, 0.1, 20.6, 0.2, 20.7};
    hardware.Deliver(block, 3);
    EXPECT_EQ(run->GetSampleCount(), 3u);
    column.StopRecording();
    EXPECT_EQ(column.GetRecordingDataSet(), nullptr);
    // The hardware goes on delivering after the stop. The column must have let go of the stream,
    // so the finished run keeps its three samples.
    hardware.Deliver(block, 3);
    EXPECT_EQ(run->GetSampleCount(), 3u);
    EXPECT_EQ(column.GetRecordingState(), 0);
}

TEST_F(SensorRecording, NothingIsMadeWhileTheHardwareIsNotConnected)
{
    struct Case {
        const char* name;
        bool connected;
        bool ready;
        bool available;
        bool enabled;
    };
    // Each case switches off one of the four conditions and leaves the other three on, so each is
    // shown to prevent the recording by itself. No data set is left behind and the state stays 0.
    for (const Case& c : {Case{"disconnected", false, true, true, true}, Case{"not ready", true, false, true, true},
                          Case{"not available", true, true, false, true}, Case{"disabled", true, true, true, false}}) {
        sensor.connected = c.connected;
        sensor.ready = c.ready;
        hardware.available = c.available;
        hardware.enabled = c.enabled;
        ZSensorMeasurement fresh(QUuid::createUuid());
        ASSERT_TRUE(fresh.AttachHardwareMeasurement(&hardware));
        fresh.SetRecordingState(QUuid::createUuid(), 1, 1, 1, 0.0, false, 0.0, true);
        EXPECT_EQ(fresh.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0) << c.name;
        EXPECT_EQ(fresh.GetRecordingState(), 0) << c.name;
    }
    ZSensorMeasurement unbound(QUuid::createUuid());
    unbound.SetRecordingState(QUuid::createUuid(), 1, 1, 1, 0.0, false, 0.0, true);
    EXPECT_EQ(unbound.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 0);
}

TEST_F(SensorRecording, ResumingARunContinuesAfterItsValues)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    const QUuid runId = QUuid::createUuid();
    ZDataSet* run = StartRun(runId);
    ASSERT_NE(run, nullptr);
    const double first[] = {0.0, 1.0, 0.1, 2.0};
    hardware.Deliver(first, 2);
    column.StopRecording();
    // Resuming takes the id of an existing run and makes no new data set. The later block starts
    // again at time 0.0, yet its sample is added as the third instead of replacing the first.
    column.SetRecordingDataSet(runId, 1);
    const double later[] = {0.0, 3.0};
    hardware.Deliver(later, 1);
    EXPECT_EQ(run->GetSampleCount(), 3u);
    EXPECT_EQ(column.GetRecordingDataSet(), run);
}

TEST_F(SensorRecording, AContinuedRunReplaysEverySampleOfBothParts)
{
    constexpr double Period = 0.05;
    hardware.samplePeriod = Period;
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    const QUuid runId = QUuid::createUuid();
    ZDataSet* run = StartRun(runId);
    ASSERT_NE(run, nullptr);
    // Samples first..last (in periods) as one block.
    const auto deliver = [&](int first, int last) {
        std::vector<double> block;
        for (int i = first; i <= last; ++i) {
            block.push_back(i * Period);
            block.push_back(100.0 + i);
        }
        hardware.Deliver(block.data(), last - first + 1);
    };
    deliver(0, 40);
    column.StopRecording();
    // The run is continued after a stop, so the replay below has to work across the seam between
    // rows 40 and 41.
    column.SetRecordingDataSet(runId, 1);
    deliver(41, 80);
    column.StopRecording();
    ASSERT_EQ(run->GetSampleCount(), 81u);

    TestSupport::FakeReplayControl clock;
    column.AttachReplayTimer(runId, &clock);
    struct Case {
        double time;
        unsigned shown;
    };
    // Samples up to the clock time are shown, which is the number of whole periods plus one: 3.98
    // / 0.05 is 79.6, so rows 0 to 79 are shown, 80 in all. Times 2.0 and 2.05 lie on either side
    // of the seam, and the clock jumps backwards as well as forwards.
    for (const Case& c : {Case{3.0, 61}, Case{1.0, 21}, Case{2.05, 42}, Case{2.0, 41}, Case{3.98, 80},
                          Case{0.0, 1}, Case{3.0, 61}, Case{4.0, 81}}) {
        clock.MoveTo(c.time);
        ASSERT_EQ(run->GetSampleCount(), c.shown) << c.time;
        ZDataValue last;
        ASSERT_EQ(run->GetDependentValue(c.shown - 1, last), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(last.ToDouble(), 100.0 + c.shown - 1) << c.time;
    }
    // Without the clock the run shows its whole length again. The detach is also needed because
    // the clock is a local that goes before the column.
    column.DetachReplayTimer();
    EXPECT_EQ(run->GetSampleCount(), 81u);
}

TEST_F(SensorRecording, ResumingARunCountsItsFramesFromTheStart)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    const QUuid runId = QUuid::createUuid();
    ZDataSet* run = StartRun(runId);
    ASSERT_NE(run, nullptr);
    const double frame[] = {0.0, 1.0};
    // Two complete frames give a fill count of 2, so the zero after the resume is a real reset and
    // not an initial value.
    for (int i = 0; i < 2; ++i) {
        run->BeginRefill();
        hardware.Deliver(frame, 1);
        run->EndRefill();
    }
    ASSERT_EQ(run->GetFillCount(), 2u);
    column.StopRecording();

    column.SetRecordingDataSet(runId, 1);
    EXPECT_EQ(run->GetFillCount(), 0u);
    // The count rises when a refill begins, not when it ends, so 1 is expected without an
    // EndRefill.
    run->BeginRefill();
    EXPECT_EQ(run->GetFillCount(), 1u) << "the resumed recording's first frame";
}

namespace {
// Bytes the file of a stored kind of storage holds; -1 for other kinds.
qint64 StorageFileBytes(IDataStorage* storage)
{
    // The cast gives null for a null pointer and for a storage of another kind, and both answer
    // -1. A file that does not exist would give size 0, so the two results stay distinct.
    auto* cache = dynamic_cast<ZStorageCacheBase*>(storage);
    return cache != nullptr ? QFileInfo(cache->GenerateFilePath()).size() : -1;
}
}  // namespace

// A run that ends at a known time starts with room for all its samples, its
// times too when they are stored; without a usable limit or period the
// storages start at the initial capacity and grow.
TEST_F(SensorRecording, ARunWithAnEndLimitStartsWithRoomForAllItsSamples)
{
    // Room for 1000 elements is the lower bound in the cases where nothing can be worked out from
    // limit and period.
    constexpr qint64 InitialBytes = 1000 * ZStorageCacheBase::ValueElementSize;
    struct Case {
        const char* name;
        double endLimit;
        double period;
        bool liveTimes;
        qint64 leastValueBytes;
        bool timesStored;
    };
    // 1000 s at 0.1 s: 10,001 samples and the room for one append beyond.
    constexpr qint64 RunBytes = 10002 * ZStorageCacheBase::ValueElementSize;
    // The last case has a usable limit and period but needs only 101 samples, fewer than the
    // initial 1000, so the initial room must not shrink to fit.
    const Case cases[] = {
        {"limit and period", 1000.0, 0.1, true, RunBytes, false},
        {"stored times", 1000.0, 0.1, false, RunBytes, true},
        {"no limit", 0.0, 0.1, true, InitialBytes, false},
        {"endless limit", std::numeric_limits<double>::infinity(), 0.1, true, InitialBytes, false},
        {"no period", 1000.0, 0.0, false, InitialBytes, true},
        {"limit shorter than the initial room", 10.0, 0.1, true, InitialBytes, false},
    };
    for (const Case& c : cases) {
        // Period and kind of times are set before the binding and the recording start, as the
        // storages are laid out for them from the beginning.
        hardware.samplePeriod = c.period;
        hardware.live = c.liveTimes;
        ZSensorMeasurement fresh(QUuid::createUuid());
        ASSERT_TRUE(fresh.AttachHardwareMeasurement(&hardware)) << c.name;
        const QUuid runId = QUuid::createUuid();
        fresh.SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, c.endLimit, true);
        ZDataSet* run = fresh.GetDataSetByID(runId);
        ASSERT_NE(run, nullptr) << c.name;
        const double block[] = {0.0, 1.5, 0.1, 2.5};
        hardware.Deliver(block, 2);
        EXPECT_EQ(run->GetSampleCount(), 2u) << c.name;
        ZDataSegment* segment = run->FindSegment(0);
        ASSERT_NE(segment, nullptr) << c.name;
        const qint64 valueBytes = StorageFileBytes(segment->GetDependentStorage());
        EXPECT_GE(valueBytes, c.leastValueBytes) << c.name;
        // The lower bound alone would also accept a file that is too large, so these cases get an
        // upper bound as well.
        if (c.leastValueBytes == InitialBytes) {
            EXPECT_LT(valueBytes, RunBytes) << c.name << ": nothing reserved beyond the initial room";
        }
        // Stored times must get the same room as the values. Times that follow from the interval
        // are not held in a file, which the helper reports as -1.
        const qint64 timeBytes = StorageFileBytes(segment->GetIndependentStorage());
        if (c.timesStored)
            EXPECT_EQ(timeBytes, valueBytes) << c.name;
        else
            EXPECT_EQ(timeBytes, -1) << c.name << ": interval times hold no file";
        // Ends the recording before this column is destroyed and the next case binds a new one to
        // the same hardware.
        fresh.StopRecording();
    }
}

namespace {
// Bytes of disk blocks the file of a stored kind of storage holds.
qint64 StorageDiskBytes(IDataStorage* storage)
{
    auto* cache = dynamic_cast<ZStorageCacheBase*>(storage);
    // stat reports the blocks really allocated, so a file laid out in full but written in part
    // shows less here than its size. The null test comes first because the path is asked of the
    // cache.
    struct stat status {};
    if (cache == nullptr || stat(QFile::encodeName(cache->GenerateFilePath()).constData(), &status) != 0)
        return -1;
    // st_blocks counts units of 512 bytes on Linux, whatever the block size of the file system.
    return qint64(status.st_blocks) * 512;
}
}  // namespace

// An hour at 1 kHz is laid out whole but takes disk only as the samples come:
// what they need and about ten seconds ahead.
TEST_F(SensorRecording, ALongRunReservesDiskForItsSamplesAndSomeSecondsAhead)
{
    constexpr int Recorded = 25000;
    constexpr qint64 Element = ZStorageCacheBase::ValueElementSize;
    // At 1 kHz ten seconds are 10,000 samples; with one more element a step is 10,001 elements.
    constexpr qint64 StepBytes = 10001 * Element;
    hardware.samplePeriod = 0.001;
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    const QUuid runId = QUuid::createUuid();
    column.SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, 3600.0, true);
    ZDataSet* run = column.GetDataSetByID(runId);
    ASSERT_NE(run, nullptr);
    // The same block of 500 records is delivered 50 times, so its times repeat and row 24,999
    // holds the last value of the block, 0.5 * 499 = 249.5.
    std::vector<double> block;
    for (int i = 0; i < 500; ++i) {
        block.push_back(i * 0.001);
        block.push_back(0.5 * i);
    }
    for (int b = 0; b < Recorded / 500; ++b)
        hardware.Deliver(block.data(), 500);
    ASSERT_EQ(run->GetSampleCount(), unsigned(Recorded));
    ZDataSegment* segment = run->FindSegment(0);
    ASSERT_NE(segment, nullptr);
    IDataStorage* values = segment->GetDependentStorage();
    // 3600 s at 1 ms are 3,600,000 intervals, so 3,600,001 samples. The file size must cover them
    // although only 25,000 have been recorded.
    EXPECT_GE(StorageFileBytes(values), 3600001 * Element) << "the file is laid out for the whole hour";
    const qint64 disk = StorageDiskBytes(values);
    EXPECT_GE(disk, Recorded * Element);
    // The upper bound leaves room for two steps beyond the recorded samples, and 8192 bytes more
    // because disk is handed out in whole blocks.
    EXPECT_LE(disk, Recorded * Element + 2 * StepBytes + 8192) << "the samples' bytes and a step ahead";
    ZDataValue last;
    ASSERT_EQ(run->GetDependentValue(Recorded - 1, last), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(last.ToDouble(), 0.5 * 499);
    column.StopRecording();
}

TEST_F(SensorRecording, ARecordingStartClearsBothEndLimitFlags)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    column.SetRecordingState(QUuid::createUuid(), ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, 5.0, true);
    ASSERT_TRUE(column.HasEndLimit());
    // Sets the second flag by hand, so both are known to be on before the next start has to clear
    // them.
    column.NotifyEndLimitReached();
    ASSERT_TRUE(column.IsEndLimitReached());
    column.StopRecording();
    // An end limit of 0.0 means none. The new start must not inherit the limit of 5.0 or the note
    // that it was reached.
    column.SetRecordingState(QUuid::createUuid(), ZDataMeasurement::RunGroupType, 2, 1, 0.0, false, 0.0, true);
    EXPECT_FALSE(column.HasEndLimit());
    EXPECT_FALSE(column.IsEndLimitReached()) << "the new run has reached no limit";
    column.StopRecording();
}

TEST_F(SensorRecording, StopWhileAReplayClockIsAttachedChangesNothing)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    const QUuid runId = QUuid::createUuid();
    ASSERT_NE(StartRun(runId), nullptr);
    TestSupport::FakeReplayControl clock;
    column.AttachReplayTimer(runId, &clock);
    column.StopRecording();
    // The run data set and state 1 survive the stop because the clock is attached. The detach at
    // the end is needed since the clock is destroyed before the column.
    EXPECT_NE(column.GetRecordingDataSet(), nullptr);
    EXPECT_EQ(column.GetRecordingState(), 1);
    column.DetachReplayTimer();
}

TEST_F(SensorRecording, AnUnboundRecordingMakesTheDataSetWithoutAStream)
{
    const QUuid runId = QUuid::createUuid();
    // The column is never bound in this test, a state in which SetRecordingState makes no data
    // set. This call makes it directly; its third argument becomes the group number 2.
    column.BeginRecordingUnbound(runId, 1, 2, 1);
    ZDataSet* run = column.GetDataSetByID(runId);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(column.GetRecordingDataSet(), run);
    EXPECT_EQ(run->GetDataGroupNumber(), 2);
}

// Pre-start in state 4 holds the monitored samples as pending values; the
// trigger keeps those from the pre-trigger span on, placed relative to the
// trigger moved to a whole sample period.
TEST_F(SensorRecording, ATimedFillKeepsThePreTriggerSpanFromTheSnappedTriggerTime)
{
    struct Case {
        const char* name;
        double endLimit;
        unsigned count;
        double last;
        bool hasEndLimit;
    };
    // Of the rows 0 to 20, the trigger at 12 and a span of 2 keep rows 10 to 20: 11 samples with
    // times -2 to 8. A limit of 5 also drops times 6 to 8 and leaves 8 samples. The largest double
    // stands for no limit.
    for (const Case& c : {Case{"no limit", std::numeric_limits<double>::max(), 11u, 8.0, false},
                          Case{"limit 5", 5.0, 8u, 5.0, true}}) {
        hardware.samplePeriod = 1.0;
        ZSensorMeasurement fresh(QUuid::createUuid());
        ASSERT_TRUE(fresh.AttachHardwareMeasurement(&hardware));
        const QUuid runId = QUuid::createUuid();
        fresh.SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, 4, 0.0, false, 0.0, true);
        ZDataSet* run = fresh.GetDataSetByID(runId);
        ASSERT_NE(run, nullptr) << c.name;
        std::vector<double> block;
        for (int t = 0; t <= 20; ++t) {
            block.push_back(t);
            block.push_back(100.0 + t);
        }
        hardware.Deliver(block.data(), 21);
        // All 21 samples are visible while pending, so the smaller count afterwards is the work of
        // the fill.
        ASSERT_EQ(run->GetSampleCount(), 21u) << c.name;

        // 12.34 lies nearest to 12 periods; 10 and later stay, as -2 on.
        fresh.BeginTimedFill(12.34, 2.0, 1, c.endLimit);
        EXPECT_EQ(fresh.GetRecordingState(), 1) << c.name;
        EXPECT_FALSE(fresh.IsChangingRecording()) << c.name;
        EXPECT_EQ(fresh.HasEndLimit(), c.hasEndLimit) << c.name;
        ASSERT_EQ(run->GetSampleCount(), c.count) << c.name;
        EXPECT_EQ(run->GetCommittedSampleCount(), c.count) << c.name << ": the kept values are no longer pending";
        ZDataValue time;
        ZDataValue value;
        ASSERT_EQ(run->GetIndependentValue(0, time), ZDataResultCode::NoError);
        EXPECT_NEAR(time.ToDouble(), -2.0, 1e-9) << c.name;
        // The first kept sample was taken at 10 and carries 110, so the values moved together with
        // their times when rows 0 to 9 were dropped.
        ASSERT_EQ(run->GetDependentValue(0, value), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(value.ToDouble(), 110.0) << c.name;
        ASSERT_EQ(run->GetIndependentValue(c.count - 1, time), ZDataResultCode::NoError);
        EXPECT_NEAR(time.ToDouble(), c.last, 1e-9) << c.name;
        fresh.StopRecording();
    }
}

TEST_F(SensorRecording, ATimedFillWithoutConnectionOrDataSetTouchesNoValues)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    sensor.connected = false;
    // The connection is checked before anything is stored: state and limit stay as they were. With
    // the sensor connected but no data set, the state is taken and the limit of 10.0 is still not.
    column.BeginTimedFill(1.0, 0.5, 1, 10.0);
    EXPECT_EQ(column.GetRecordingState(), 0);
    EXPECT_FALSE(column.HasEndLimit());

    sensor.connected = true;
    column.BeginTimedFill(1.0, 0.5, 1, 10.0);
    EXPECT_EQ(column.GetRecordingState(), 1) << "the state is stored without a data set";
    EXPECT_FALSE(column.HasEndLimit());
}

TEST_F(SensorRecording, AManualSampleKeepsTheCurrentReadingAtItsRow)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    const QUuid runId = QUuid::createUuid();
    // State 2 is manual sampling: delivered readings are held as candidates until
    // SetRecordingValue keeps one.
    ZDataSet* run = StartRun(runId, 1, 2);
    ASSERT_NE(run, nullptr);
    const double readings[] = {0.0, 20.5, 0.1, 20.6};
    hardware.Deliver(readings, 2);
    // Keeps the latest reading, 20.6, at row 0 and gives it the entered 1.5 in place of its own
    // time 0.1. The return value 0 means success.
    ASSERT_EQ(column.SetRecordingValue(0, ZDataValue(1.5)), 0);
    // Readings at or before the kept point are not taken.
    const double early[] = {1.0, 30.0};
    hardware.Deliver(early, 1);
    EXPECT_EQ(run->GetSampleCount(), 1u);
    const double later[] = {2.0, 21.0};
    // Time 2.0 lies after the kept 1.5, so this reading is accepted and becomes the candidate for
    // row 1, where it is stored with 3.0.
    hardware.Deliver(later, 1);
    ASSERT_EQ(column.SetRecordingValue(1, ZDataValue(3.0)), 0);

    ASSERT_EQ(run->GetSampleCount(), 2u);
    // Both rows are committed; no pending reading is left behind the second kept sample.
    EXPECT_EQ(run->GetCommittedSampleCount(), 2u);
    const double expected[][2] = {{1.5, 20.6}, {3.0, 21.0}};
    for (unsigned row = 0; row < 2; ++row) {
        ZDataValue time;
        ZDataValue value;
        ASSERT_EQ(run->GetIndependentValue(row, time), ZDataResultCode::NoError);
        ASSERT_EQ(run->GetDependentValue(row, value), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(time.ToDouble(), expected[row][0]) << row;
        EXPECT_DOUBLE_EQ(value.ToDouble(), expected[row][1]) << row;
    }
    // A negative row is refused with an error and leaves the two kept rows as they are.
    EXPECT_EQ(column.SetRecordingValue(-1, ZDataValue(4.0)), static_cast<int>(ZDataResultCode::InvalidIndex));
    EXPECT_EQ(run->GetSampleCount(), 2u);
}

TEST_F(SensorRecording, AManualSampleIsRefusedOutsideManualSamplingOrWithoutADataSet)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    ZDataSet* run = StartRun(QUuid::createUuid(), 1, 1);
    ASSERT_NE(run, nullptr);
    const double readings[] = {0.0, 20.5};
    hardware.Deliver(readings, 1);
    // A data set and a reading are there, so the refusal comes from state 1 alone.
    EXPECT_EQ(column.SetRecordingValue(0, ZDataValue(1.0)), static_cast<int>(ZDataResultCode::InvalidOperation));
    column.StopRecording();

    // Brings the column into state 2 while no recording data set exists, which leaves the missing
    // data set as the sole reason for the second refusal.
    column.BeginTimedFill(0.0, 0.0, 2, std::numeric_limits<double>::max());
    ASSERT_EQ(column.GetRecordingState(), 2);
    EXPECT_EQ(column.SetRecordingValue(0, ZDataValue(1.0)), static_cast<int>(ZDataResultCode::UnitializedStorage));
}

TEST_F(SensorRecording, ARestartEmptiesAnIntervalRecordingAndTakesTheNewPeriod)
{
    struct Case {
        const char* name;
        bool live;
        unsigned count;
    };
    // Interval times share one period, so the 3 old samples go and the 2 new ones remain. Stored
    // times can hold both parts, which gives 3 + 2 = 5 samples with the old first value 1.0 still
    // in place.
    for (const Case& c : {Case{"interval times", true, 2u}, Case{"stored times", false, 5u}}) {
        hardware.live = c.live;
        hardware.samplePeriod = 0.1;
        ZSensorMeasurement fresh(QUuid::createUuid());
        ASSERT_TRUE(fresh.AttachHardwareMeasurement(&hardware));
        EXPECT_FALSE(fresh.IsRecordingRestartPending()) << c.name;
        // A request without a recording is dropped at once; otherwise it would wait and empty the
        // run that starts next.
        fresh.SetRecordingRestartPending(true);
        EXPECT_FALSE(fresh.IsRecordingRestartPending()) << c.name << ": no recording, nothing to restart";

        const QUuid runId = QUuid::createUuid();
        fresh.SetRecordingState(runId, ZDataMeasurement::RunGroupType, 1, 1, 0.0, false, 0.0, true);
        ZDataSet* run = fresh.GetDataSetByID(runId);
        ASSERT_NE(run, nullptr) << c.name;
        const double first[] = {0.0, 1.0, 0.1, 2.0, 0.2, 3.0};
        hardware.Deliver(first, 3);

        // The period changes before the request and the next block, so that block is the first to
        // be placed with 0.5.
        hardware.samplePeriod = 0.5;
        fresh.SetRecordingRestartPending(true);
        EXPECT_TRUE(fresh.IsRecordingRestartPending()) << c.name;
        const double next[] = {0.0, 4.0, 0.5, 5.0};
        hardware.Deliver(next, 2);
        EXPECT_FALSE(fresh.IsRecordingRestartPending()) << c.name << ": one block takes the request";
        ASSERT_EQ(run->GetSampleCount(), c.count) << c.name;
        ZDataValue value;
        ASSERT_EQ(run->GetDependentValue(0, value), ZDataResultCode::NoError);
        EXPECT_DOUBLE_EQ(value.ToDouble(), c.live ? 4.0 : 1.0) << c.name;
        if (c.live) {
            ZDataValue time;
            ASSERT_EQ(run->GetIndependentValue(1, time), ZDataResultCode::NoError);
            // Row 1 would be at 0.1 with the period the run started with; 0.5 shows that the
            // restart took the new one.
            EXPECT_NEAR(time.ToDouble(), 0.5, 1e-9) << c.name << ": the new period spaces the times";
        }
        fresh.StopRecording();
    }
}

// ---- XML ----

class SensorXml : public SensorMeasurementFixture {
protected:
    // Meant for one call per test, because a QDomDocument has room for a single root element.
    QDomElement Save(const ZSensorMeasurement& source)
    {
        QDomElement element = document.createElement(QStringLiteral("DataSource"));
        document.appendChild(element);
        source.SaveToXml(element);
        return element;
    }

    QDomDocument document;
};

TEST_F(SensorXml, WritesTheSensorAttributesAndNoDiffersWhenNamesMatch)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    // The channel is now part of the default names, yet no name counts as differing, because the
    // bare hardware name still matches.
    column.SetShowChannelIDName(true);
    const QDomElement element = Save(column);
    EXPECT_EQ(element.attribute("ChannelIDName"), QStringLiteral("1"));
    EXPECT_EQ(element.attribute("ShowChannelIDName"), QStringLiteral("TRUE"));
    EXPECT_EQ(element.attribute("UserChangedOutputFormatMode"), QStringLiteral("FALSE"));
    EXPECT_EQ(element.attribute("UserChangedDigitsCount"), QStringLiteral("FALSE"));
    // A name is marked only when it differs, and the real id is written only when the column has
    // one, so the absence of these attributes carries meaning.
    for (const char* name : {"LongNameDiffers", "ShortNameDiffers", "SymbolNameDiffers", "RealSensorMeasurementID"})
        EXPECT_FALSE(element.hasAttribute(name)) << name;
}

TEST_F(SensorXml, MarksRenamedNamesAndTheRealIdAndReadsThemBack)
{
    const QUuid realId = QUuid::createUuid();
    ZSensorMeasurement real(QUuid::createUuid(), realId);
    ASSERT_TRUE(real.AttachHardwareMeasurement(&hardware));
    real.SetLongName(QStringLiteral("Bath"));
    real.SetChannelIDName(QStringLiteral("2"));
    ZNumberFormatter formatter = real.GetNumberFormatter();
    formatter.SetDigitsForMode(4);
    real.SetNumberFormatter(formatter);
    const QDomElement element = Save(real);
    EXPECT_EQ(element.attribute("LongNameDiffers"), QStringLiteral("TRUE"));
    // The test never sets a short name. With a real id the binding leaves it empty, and empty
    // differs from the hardware's "Temp".
    EXPECT_EQ(element.attribute("ShortNameDiffers"), QStringLiteral("TRUE"));
    EXPECT_EQ(element.attribute("RealSensorMeasurementID"), realId.toString());

    // Loaded into an unbound column without an id of its own, so what is checked below can have
    // come from the element alone.
    ZSensorMeasurement loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetRealSensorMeasurementID(), realId);
    EXPECT_EQ(loaded.GetChannelIDName(), QStringLiteral("2"));
    EXPECT_TRUE(loaded.GetUserChangedDigitsCount());
    EXPECT_EQ(loaded.GetLongName(), QStringLiteral("Bath"));
    EXPECT_EQ(loaded.GetDefaultDataGroupType(), ZDataMeasurement::RunGroupType);
}

TEST_F(SensorXml, AnInterfaceWithFixedChannelNamesKeepsItsOwn)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    ZSensorMeasurement saved(QUuid::createUuid());
    saved.SetChannelIDName(QStringLiteral("stored"));
    const QDomElement element = Save(saved);
    // The interface is asked at each load: with fixed names the column keeps "1" taken at the
    // binding, and the same element loaded again without them brings "stored".
    interface.fixedChannelNames = true;
    ASSERT_TRUE(column.LoadFromXml(element));
    EXPECT_EQ(column.GetChannelIDName(), QStringLiteral("1"));
    interface.fixedChannelNames = false;
    ASSERT_TRUE(column.LoadFromXml(element));
    EXPECT_EQ(column.GetChannelIDName(), QStringLiteral("stored"));
}

TEST_F(SensorXml, AbsentUserFlagsAreDerivedFromTheHardware)
{
    hardware.outputFormatMode = 2;
    hardware.precision = 5;
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    QDomElement element = Save(column);
    // Without the two attributes the load has to work the flags out itself. The saved format has 5
    // digits while the hardware now asks for 6, so the digits count as changed by the user.
    element.removeAttribute("UserChangedOutputFormatMode");
    element.removeAttribute("UserChangedDigitsCount");
    hardware.precision = 6;
    ASSERT_TRUE(column.LoadFromXml(element));
    EXPECT_TRUE(column.GetUserChangedOutputFormatMode());
    EXPECT_TRUE(column.GetUserChangedDigitsCount());
}

TEST_F(SensorXml, AWorkbookCannotChangeWhatAnOrdinarySensorMeasures)
{
    ASSERT_TRUE(column.AttachHardwareMeasurement(&hardware));
    QDomElement element = Save(column);
    // The load still succeeds with the altered attribute, but the bound sensor's own generic type
    // 7 stays in force over the 99 in the element.
    element.setAttribute("GenericType", 99);
    ASSERT_TRUE(column.LoadFromXml(element));
    EXPECT_EQ(column.GetGenericType(), 7);
}

}  // namespace

}  // namespace ZSensorMeasurementTests

