/*
 * Tests a settings set on its own and together with the controller: its defaults, the events its
 * setters raise, its attached sensors, its playback runs and positions, and its XML form. A
 * typical test adds an active set, loads XML text to attach sensors, connects an event log, makes
 * the calls and then compares state and log. The order matters, because the log notes only what is
 * raised after it was connected. The XML tests save a set and read it back, or load small
 * hand-written texts to pin down defaults and odd values.
 */
#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "experiment/ExperimentFixture.h"
#include "experiment/ZSensorSettings.h"
#include "support/CanonicalXml.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtXml/QDomDocument>

#include <limits>

using namespace ExperimentControls;
using namespace ExperimentTestSupport;
using ExperimentTestSupport::FakeRateSensor;

namespace {

// Infinity equals itself, so EXPECT_EQ works on it, which it would not with NaN.
constexpr double NoPosition = std::numeric_limits<double>::infinity();

// The names of the set's events in the order they were raised.
class SettingsEventLog : public ZEventHandlerHost {
public:
    // Notes only what is raised after its creation, so a test creates it once the set is prepared.
    // Five events share one argument type and so one delegate alias; the mode and playback run
    // events carry their own.
    explicit SettingsEventLog(IExperimentSettings& settings)
    {
        using Plain = ZTwoArgDelegate<SettingsEventLog, SettingsEventLog, IExperimentSettings&,
                                      ZExperimentSettingsEventArgs&>;
        settings.CommonSamplingRateChanged.AddHandler(Plain(this, &SettingsEventLog::OnCommonRate));
        settings.ActiveSensorChanged.AddHandler(Plain(this, &SettingsEventLog::OnActiveSensor));
        settings.ToolModeChanged.AddHandler(Plain(this, &SettingsEventLog::OnToolMode));
        settings.SettingsChanged.AddHandler(Plain(this, &SettingsEventLog::OnSettings));
        settings.AuxiliaryOptionChanged.AddHandler(Plain(this, &SettingsEventLog::OnAuxiliaryOption));
        settings.RecordingModeChanged.AddHandler(
            ZTwoArgDelegate<SettingsEventLog, SettingsEventLog, IExperimentSettings&,
                            ZExperimentSettingsRecordingModeEventArgs&>(this, &SettingsEventLog::OnMode));
        settings.PlaybackRunChanged.AddHandler(
            ZTwoArgDelegate<SettingsEventLog, SettingsEventLog, IExperimentSettings&, ZRunEventArgs&>(
                this, &SettingsEventLog::OnPlaybackRun));
    }
    QStringList events;

private:
    void OnCommonRate(IExperimentSettings&, ZExperimentSettingsEventArgs& a) { Note("CommonRate", a.settingsId); }
    void OnActiveSensor(IExperimentSettings&, ZExperimentSettingsEventArgs& a) { Note("ActiveSensor", a.settingsId); }
    void OnToolMode(IExperimentSettings&, ZExperimentSettingsEventArgs& a) { Note("ToolMode", a.settingsId); }
    void OnSettings(IExperimentSettings&, ZExperimentSettingsEventArgs& a) { Note("Settings", a.settingsId); }
    void OnAuxiliaryOption(IExperimentSettings&, ZExperimentSettingsEventArgs& a) { Note("Auxiliary", a.settingsId); }
    void OnMode(IExperimentSettings&, ZExperimentSettingsRecordingModeEventArgs& a)
    {
        // "Mode 1 1->3" reads as set 1 going from mode 1 to mode 3.
        events << QStringLiteral("Mode %1 %2->%3").arg(a.settingsId).arg(a.previousMode).arg(a.newMode);
    }
    void OnPlaybackRun(IExperimentSettings&, ZRunEventArgs& a)
    {
        events << QStringLiteral("PlaybackRun %1 %2").arg(a.runNumber).arg(a.secondRunNumber);
    }
    void Note(const char* name, int id) { events << QStringLiteral("%1 %2").arg(name).arg(id); }
};

}  // namespace

// Adds two sensors to the fake hardware before each test body. The member initialisers run after
// the fixture's constructor, so the controller is already initialised by then. Both sensors reach
// from 1 Hz to 100 Hz (periods of 1.0 s to 0.01 s), and tests attach them to a set by loading XML
// that names them.
class ExperimentSettingsTest : public ExperimentFixture {
protected:
    FakeRateSensor& first = hardware.AddSensor("Temperature", 501, 1.0, 1.0 / 100);
    FakeRateSensor& second = hardware.AddSensor("Pressure", 502, 1.0, 1.0 / 100);

    // Saves the set as the children of an "ExperimentSettings" element.
    static QDomElement Save(const ZExperimentSettings& settings, QDomDocument& document)
    {
        QDomElement element = document.createElement("ExperimentSettings");
        document.appendChild(element);
        settings.SaveToXml(element);
        return element;
    }
    static QStringList ChildNames(const QDomElement& element)
    {
        QStringList names;
        // Walks elements only, so text and comments between them are passed over.
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            names << child.tagName();
        return names;
    }
};


TEST_F(ExperimentSettingsTest, ANewSetStartsAtTwentyHertzContinuousRecording)
{
    ZExperimentSettings& settings = AddActiveSettings(3);
    EXPECT_EQ(settings.GetId(), 3);
    EXPECT_TRUE(settings.GetCommonSamplingRate() == Hz(20));
    EXPECT_EQ(settings.GetCommonSamplingRate().GetUnit(), UnitIds::Hertz);
    EXPECT_EQ(settings.GetRecordingMode(), RecordingModeContinuous);
    EXPECT_EQ(settings.GetToolMode(), ToolModeRecord);
    EXPECT_FALSE(settings.GetUseCommonSamplingRate());
    EXPECT_TRUE(settings.HasNoActiveSensor());
    EXPECT_EQ(settings.GetPlaybackRun(), ZNumberedObjectID());
    EXPECT_FALSE(settings.GetAuxiliaryFlag());
    EXPECT_TRUE(settings.IsActiveSettings());
    ZExperimentSettings idless;
    EXPECT_EQ(idless.GetId(), 0);
    EXPECT_TRUE(idless.GetCommonSamplingRate() == Hz(20));
}

TEST_F(ExperimentSettingsTest, TheRecordingModeTellsTheFrameModeAndAnnouncesAChange)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    // Making the set active may already have reached the frame mode, so the record is emptied
    // first.
    hardware.frameMode.fastMonitorCalls.clear();
    SettingsEventLog log(settings);
    // Continuous is the mode a new set starts in, so this call changes nothing: no event and no
    // frame mode call. The next two give 1->3 with fast monitor on and 3->2 with it off.
    settings.SetRecordingMode(RecordingModeContinuous);
    settings.SetRecordingMode(RecordingModeFastMonitor);
    settings.SetRecordingMode(RecordingModeManual);
    EXPECT_EQ(log.events, QStringList({"Mode 1 1->3", "Mode 1 3->2"}));
    EXPECT_EQ(hardware.frameMode.fastMonitorCalls, std::vector<bool>({true, false}));
}

TEST_F(ExperimentSettingsTest, PlaybackToolModeLocksThePositionWhileThePlaybackStarts)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    SettingsEventLog log(settings);
    settings.SetToolMode(ToolModePlayback);
    EXPECT_EQ(control->GetState(), PlayingBack);
    // Repeats the current mode and leaves no event, which is why three calls give two entries.
    settings.SetToolMode(ToolModePlayback);
    settings.SetToolMode(ToolModeRecord);
    EXPECT_EQ(control->GetState(), Idle);
    EXPECT_EQ(log.events, QStringList({"ToolMode 1", "ToolMode 1"}));
}

TEST_F(ExperimentSettingsTest, TheTargetSensorMustBeKnownAndReady)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    TestSupport::LogCapture log;
    settings.SetTargetSensor(first.uuid);
    EXPECT_EQ(settings.GetTargetSensor(), first.uuid);
    EXPECT_EQ(log.Messages(QtDebugMsg).last(), "ZExperimentSettings::SetTargetSensor  :  \"Temperature\"");
    // Being in the sensor list is not enough: for a sensor whose interface is not ready the call
    // is ignored, as it is for an unknown uuid, and the earlier target stays. A null uuid, in
    // contrast, clears it.
    second.ready = false;
    settings.SetTargetSensor(second.uuid);
    settings.SetTargetSensor(QUuid::createUuid());
    EXPECT_EQ(settings.GetTargetSensor(), first.uuid);
    settings.SetTargetSensor(QUuid());
    EXPECT_TRUE(settings.GetTargetSensor().isNull());
}

TEST_F(ExperimentSettingsTest, TheCommonRateIsUsedOnlyWhenTheSensorsCanShareIt)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    SettingsEventLog log(settings);
    // One sensor attached: there is nothing to share.
    LoadSettings(settings, SensorSettingsXml({{&first, 10, UnitIds::Hertz}}));
    log.events.clear();
    settings.SetUseCommonSamplingRate(true);
    EXPECT_FALSE(settings.GetUseCommonSamplingRate());
    EXPECT_TRUE(log.events.isEmpty());

    LoadSettings(settings, SensorSettingsXml({{&first, 10, UnitIds::Hertz}, {&second, 10, UnitIds::Hertz}}));
    // Set to show that using the flag clears the target, here when it is turned on and below when
    // it is turned off.
    settings.SetTargetSensor(first.uuid);
    log.events.clear();
    // Two attached sensors with sharesRate left true allow it. One event is raised although the
    // target is cleared too.
    settings.SetUseCommonSamplingRate(true);
    EXPECT_TRUE(settings.GetUseCommonSamplingRate());
    EXPECT_TRUE(settings.GetTargetSensor().isNull());
    EXPECT_EQ(log.events, QStringList({"CommonRate 1"}));
    settings.SetTargetSensor(first.uuid);
    settings.SetUseCommonSamplingRate(false);
    EXPECT_FALSE(settings.GetUseCommonSamplingRate());
    EXPECT_TRUE(settings.GetTargetSensor().isNull());
}

TEST_F(ExperimentSettingsTest, SettingTheSameCommonRateStillAnnouncesIt)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    SettingsEventLog log(settings);
    // 20 Hz is already the common rate of a new set, yet the event comes. This differs from the
    // recording mode, where an unchanged value stays silent.
    settings.SetCommonSamplingRate(Hz(20));
    settings.SetAuxiliaryOption(false);
    EXPECT_EQ(log.events, QStringList({"CommonRate 1", "Auxiliary 1"}));
}

TEST_F(ExperimentSettingsTest, AnActiveSensorTakesTheCommonRateOutOfForce)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    LoadSettings(settings, SensorSettingsXml({{&first, 10, UnitIds::Hertz}, {&second, 5, UnitIds::Hertz}}));
    SettingsEventLog log(settings);
    settings.SetActiveSensor(QUuid::createUuid(), false);
    EXPECT_TRUE(log.events.isEmpty());
    settings.SetActiveSensor(first.uuid, false);
    EXPECT_EQ(settings.GetActiveSensorSettings(), settings.GetSensorSettingsCollection().value(first.uuid));
    EXPECT_EQ(settings.GetActiveSensor(), &first);
    EXPECT_FALSE(settings.GetUseCommonSamplingRate());
    settings.SetActiveSensor(first.uuid, false);
    EXPECT_EQ(log.events, QStringList({"ActiveSensor 1"}));
    // Back to the common rate: every attached sensor takes it.
    settings.SetCommonSamplingRate(Hz(25));
    // Null means no active sensor and puts the common rate back in force. 25 Hz differs from the
    // 10 and 5 Hz loaded above, so the loop passes only if the rate was really handed to each
    // sensor.
    settings.SetActiveSensorSettings(nullptr, false);
    EXPECT_TRUE(settings.HasNoActiveSensor());
    EXPECT_TRUE(settings.GetUseCommonSamplingRate());
    for (ISensorSettings* attached : settings.GetSensorSettingsCollection())
        EXPECT_TRUE(attached->GetSamplingRate() == settings.GetCommonSamplingRate());
}

TEST_F(ExperimentSettingsTest, PositionsAreKeptPerRunAndPlusInfinityMeansNone)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    settings.SetPlaybackPosition(3, 12.5);
    settings.SetPlaybackPosition(1, NoPosition);
    EXPECT_EQ(settings.GetPlaybackPosition(3), 12.5);
    EXPECT_EQ(settings.GetPlaybackPosition(1), NoPosition);
    EXPECT_EQ(settings.GetPlaybackPosition(8), NoPosition);
    settings.RemovePlaybackPosition(3);
    // Checked in the map, as reading back infinity could not tell a removed entry from one set to
    // no position.
    EXPECT_FALSE(settings.GetPlaybackPositions().contains(3));
}

TEST_F(ExperimentSettingsTest, ACopyTakesTheSettingsButNotThePositions)
{
    ZExperimentSettings& source = AddActiveSettings(1);
    // Linked both ways, so each of the two copied sensor settings is expected to hold one link.
    first.linked = {&second};
    second.linked = {&first};
    LoadSettings(source, SensorSettingsXml({{&first, 10, UnitIds::Hertz}, {&second, 10, UnitIds::Hertz}}) +
                             "<RecordingMode Value=\"Manual\"/><CommonSamplingRate Value=\"5\" Units=\"7936\"/>");
    source.SetPlaybackPosition(2, 4.0);
    source.SetPlaybackPosition(6, 1.5);
    source.GetStopCondition().SetUseHardwareTriggering(true);
    // The source is the active set, and the true argument makes the new set start from it; false,
    // as in AddActiveSettings, gives a set with defaults.
    auto& copy = *static_cast<ZExperimentSettings*>(control->AddExperimentSettings(2, true));
    EXPECT_EQ(copy.GetRecordingMode(), RecordingModeManual);
    EXPECT_TRUE(copy.GetCommonSamplingRate() == source.GetCommonSamplingRate());
    EXPECT_TRUE(copy.GetStopCondition().GetUseHardwareTriggering());
    ASSERT_EQ(copy.GetSensorSettingsCollection().size(), 2);
    for (ISensorSettings* cloned : copy.GetSensorSettingsCollection()) {
        // The copy needs its own objects; sharing them would let a rate change in one set show in
        // the other.
        EXPECT_NE(cloned, source.GetSensorSettingsCollection().value(cloned->GetSensor()->GetUuid()));
        auto* clone = static_cast<ZSensorSettings*>(cloned);
        EXPECT_EQ(clone->GetOwnerSettingsId(), 2);
        EXPECT_EQ(clone->GetLinkCount(), 1);
    }
    // The runs are carried over but their positions are not: 4.0 and 1.5 both turn into no
    // position.
    EXPECT_EQ(copy.GetPlaybackPositions().keys(), QList<int>({2, 6}));
    EXPECT_EQ(copy.GetPlaybackPosition(2), NoPosition);
    EXPECT_EQ(copy.GetPlaybackPosition(6), NoPosition);
}

TEST_F(ExperimentSettingsTest, ClearingTheSensorSettingsEmptiesTheGroupWithThem)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    LoadSettings(settings, SensorSettingsXml({{&first, 10, UnitIds::Hertz}, {&second, 10, UnitIds::Hertz}}));
    ASSERT_TRUE(settings.SetSensorGroup({first.uuid, second.uuid}));
    ASSERT_EQ(settings.GetSensorGroup().size(), 2);
    settings.ClearSensorSettings();
    EXPECT_TRUE(settings.GetSensorSettingsCollection().isEmpty());
    EXPECT_TRUE(settings.GetSensorGroup().isEmpty());
    ASSERT_TRUE(settings.SetSensorGroup({}));
    LoadSettings(settings, SensorSettingsXml({{&first, 10, UnitIds::Hertz}}));
    ASSERT_TRUE(settings.SetSensorGroup({first.uuid}));
    // Loading replaces the attached sensors, and the group goes too even though this text says
    // nothing about it.
    LoadSettings(settings, SensorSettingsXml({{&second, 10, UnitIds::Hertz}}));
    EXPECT_TRUE(settings.GetSensorGroup().isEmpty());
}

TEST_F(ExperimentSettingsTest, RemovingThePlaybackRunInRecordModeTakesTheLastRunSilently)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    for (int i = 0; i < 3; ++i)
        control->CreateRun();
    settings.SetPlaybackRun(ZNumberedObjectID(RunNamespaceName, 3), false);
    SettingsEventLog log(settings);
    // Run 3 is both the playback run and the last one, so 2 takes its place and 3 is noted as
    // replaced. The set is still in record mode, where this raises no event.
    control->DeleteRun(ZNumberedObjectID(RunNamespaceName, 3), true, 0, QUuid());
    EXPECT_EQ(settings.GetPlaybackRun(), ZNumberedObjectID(RunNamespaceName, 2));
    EXPECT_EQ(settings.GetReplacedRuns(), QList<int>({3}));
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(ExperimentSettingsTest, TheTextGivesTheIdRateFlagModeAndActiveSensor)
{
    ZExperimentSettings& settings = AddActiveSettings(4);
    // The common rate flag is written as 0 because a 1 would drop the active sensor that the text
    // is to name.
    LoadSettings(settings, SensorSettingsXml({{&first, 10, UnitIds::Hertz}}) +
                               "<UseCommonSamplingRate Value=\"0\"/>"
                               "<ActiveSensorSettings SensorUid=\"" + first.uuid.toString() + "\"/>");
    const QStringList lines = settings.ToString().split('\n');
    // At least two lines and not exactly two: split also yields an empty last part if the text
    // ends in a line break.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("EC::Settings ID = 4, Common SR = ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(", UseCommon = 0, Recording mode = Continuous, Active Sensor = Temperature"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("[Temperature], SR = ")) << lines[1].toStdString();
}

// ---- The document ----

TEST_F(ExperimentSettingsTest, TheElevenChildrenAreWrittenInOrder)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    QDomDocument document;
    const QDomElement element = Save(settings, document);
    // Lists are compared in order, so an element written in another place fails as well as an
    // absent one.
    EXPECT_EQ(ChildNames(element),
              QStringList({"RecordingMode", "UseCommonSamplingRate", "CommonSamplingRate", "TargetSensor",
                           "PlaybackRuns", "PlaybackSpeed", "PlaybackRepeat", "ToolMode", "ActiveSensorSettings",
                           "StartStopConditions", "SensorSettingsCollection"}));
    EXPECT_EQ(ChildNames(element.firstChildElement("StartStopConditions")),
              QStringList({"StartCondition", "StopCondition"}));
}

TEST_F(ExperimentSettingsTest, ASetWithTwoSensorsReadsBackAsItWasSaved)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    LoadSettings(settings, SensorSettingsXml({{&first, 10, UnitIds::Hertz}, {&second, 0.2, UnitIds::Seconds}}));
    settings.SetRecordingMode(RecordingModeManual);
    settings.SetCommonSamplingRate(Hz(25));
    // In doubles this sum is 0.30000000000000004, so six or even fifteen digits would read back as
    // 0.3 and fail the exact comparison. Run 3 is stored before run 1, so the ascending order
    // below cannot come from the order of the calls.
    settings.SetPlaybackPosition(3, 0.1 + 0.2);
    settings.SetPlaybackPosition(1, 2.0);
    settings.SetPlaybackSpeed(2);
    settings.SetPlaybackRepeat(true);
    settings.SetTargetSensor(second.uuid);
    QDomDocument document;
    const QDomElement saved = Save(settings, document);
    // Positions in ascending run order, doubles in full.
    const QDomElement runs = saved.firstChildElement("PlaybackRuns");
    EXPECT_EQ(runs.firstChildElement("PlaybackRun").attribute("Id"), "1");
    EXPECT_EQ(runs.lastChildElement("PlaybackRun").attribute("Id"), "3");
    EXPECT_EQ(runs.lastChildElement("PlaybackRun").attribute("Position").toDouble(), 0.1 + 0.2);

    auto& reloaded = *static_cast<ZExperimentSettings*>(control->AddExperimentSettings(2, false));
    reloaded.LoadFromXml(saved);
    EXPECT_EQ(reloaded.GetRecordingMode(), RecordingModeManual);
    EXPECT_TRUE(reloaded.GetCommonSamplingRate() == Hz(25));
    EXPECT_EQ(reloaded.GetCommonSamplingRate().GetUnit(), UnitIds::Hertz);
    EXPECT_EQ(reloaded.GetPlaybackPosition(3), 0.1 + 0.2);
    EXPECT_EQ(reloaded.GetPlaybackSpeed(), 2);
    EXPECT_TRUE(reloaded.GetPlaybackRepeat());
    EXPECT_EQ(reloaded.GetTargetSensor(), second.uuid);
    ASSERT_EQ(reloaded.GetSensorSettingsCollection().size(), 2);
    EXPECT_TRUE(reloaded.GetSensorSettingsCollection().value(second.uuid)->GetSamplingRate() ==
                SamplingRate(0.2, UnitIds::Seconds));
    QDomDocument again;
    // Saving again closes the round trip. QDom does not fix the order of attributes, so the texts
    // are compared in canonical form; they match although the ids of the sets are 1 and 2.
    EXPECT_EQ(TestSupport::CanonicalText(Save(reloaded, again)), TestSupport::CanonicalText(saved));
}

TEST_F(ExperimentSettingsTest, AModeWithoutANameIsWrittenAsABadValueAndReadAsNone)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    // 7 has no name, but the setter keeps it. The text written for it is no mode name either, so
    // loading falls back to none and the number is lost.
    settings.SetRecordingMode(7);
    QDomDocument document;
    const QDomElement saved = Save(settings, document);
    EXPECT_EQ(saved.firstChildElement("RecordingMode").attribute("Value"), "***Bad value***");
    settings.LoadFromXml(saved);
    EXPECT_EQ(settings.GetRecordingMode(), RecordingModeNone);
}

TEST_F(ExperimentSettingsTest, LoadingReadsTheDocumentsValuesAndDefaults)
{
    // Each case gives only the elements it is about; the rest shows the value for an absent
    // element, such as 20 Hz. A mode may be a name or a number: "4" gives pre-start, while "12"
    // gives none. An empty unit reads as seconds, and a rate that is no number gives 0 with unit
    // 0.
    const struct {
        QString children;
        int mode;
        // In its own unit: 10 kHz is expected as 10, not 10000.
        double rate;
        int unit;
        // "Undefined" is a name of its own and gives -1, whereas an unknown one such as "Sideways"
        // gives 0, like an absent element.
        int tool;
    } cases[] = {
        {"<CommonSamplingRate Value=\"10\" Units=\"7937\"/>", RecordingModeContinuous, 10, UnitIds::KiloHertz, 0},
        {"<CommonSamplingRate Value=\"10\" Units=\"\"/>", RecordingModeContinuous, 10, UnitIds::Seconds, 0},
        {"<RecordingMode Value=\"4\"/><ToolMode Value=\"Playback\"/>", RecordingModePreStart, 20, UnitIds::Hertz, 1},
        {"<RecordingMode Value=\"12\"/><ToolMode Value=\"Sideways\"/>", RecordingModeNone, 20, UnitIds::Hertz, 0},
        {"<RecordingMode Value=\"CreateEmptyRun\"/><ToolMode Value=\"Undefined\"/>", RecordingModeCreateEmptyRun, 20,
         UnitIds::Hertz, -1},
        {"<CommonSamplingRate Value=\"fast\" Units=\"Hz\"/>", RecordingModeContinuous, 0, 0, 0},
    };
    for (const auto& entry : cases) {
        ZExperimentSettings settings(9);
        LoadSettings(settings, entry.children);
        EXPECT_EQ(settings.GetRecordingMode(), entry.mode) << entry.children.toStdString();
        EXPECT_EQ(settings.GetCommonSamplingRate().ToDouble(), entry.rate) << entry.children.toStdString();
        EXPECT_EQ(settings.GetCommonSamplingRate().GetUnit(), entry.unit) << entry.children.toStdString();
        EXPECT_EQ(settings.GetToolMode(), entry.tool) << entry.children.toStdString();
    }
}

TEST_F(ExperimentSettingsTest, APlaybackRunOfZeroTakesTheLastLiveRun)
{
    for (int i = 0; i < 5; ++i)
        control->CreateRun();
    control->DeleteRun(ZNumberedObjectID(RunNamespaceName, 3), false, 0, QUuid());
    control->DeleteRun(ZNumberedObjectID(RunNamespaceName, 4), true, 0, QUuid());
    ASSERT_EQ(control->GetRunNumbers(), QList<int>({1, 2, 5}));
    ZExperimentSettings settings(9);
    // Value 0 asks for the last run left, here 5. The position of run 2 is read even though that
    // is not the playback run.
    LoadSettings(settings, "<PlaybackRuns Value=\"0\"><PlaybackRun Id=\"2\" Position=\"1.25\"/></PlaybackRuns>");
    EXPECT_EQ(settings.GetPlaybackRun(), ZNumberedObjectID(RunNamespaceName, 5));
    EXPECT_EQ(settings.GetPlaybackPosition(2), 1.25);
    // Without a PlaybackRuns element the result is the same as with 0.
    LoadSettings(settings, "");
    EXPECT_EQ(settings.GetPlaybackRun(), ZNumberedObjectID(RunNamespaceName, 5));
    EXPECT_TRUE(settings.GetTargetSensor().isNull());
}

TEST_F(ExperimentSettingsTest, UseCommonRateOnLoadClearsTheActiveSensor)
{
    ZExperimentSettings& settings = AddActiveSettings(1);
    const QString sensors = SensorSettingsXml({{&first, 10, UnitIds::Hertz}, {&second, 10, UnitIds::Hertz}});
    // The two loads differ in the flag alone, so it decides: with 1 the named sensor is dropped,
    // with 0 it becomes active.
    LoadSettings(settings, sensors + "<UseCommonSamplingRate Value=\"1\"/><ActiveSensorSettings SensorUid=\"" +
                               first.uuid.toString() + "\"/>");
    EXPECT_TRUE(settings.HasNoActiveSensor());
    LoadSettings(settings, sensors + "<UseCommonSamplingRate Value=\"0\"/><ActiveSensorSettings SensorUid=\"" +
                               first.uuid.toString() + "\"/>");
    EXPECT_EQ(settings.GetActiveSensorSettings(), settings.GetSensorSettingsCollection().value(first.uuid));
}
