/*
 * Writes a settings set to child elements with value attributes and reads it back, looking each
 * child up by its tag, so their order does not matter. Mode numbers are stored as names through
 * two pairs of converters, which fall back to a fixed result for unknown input. Loading takes the
 * plain values first, then replaces the sensor settings and hooks up the new objects, and settles
 * the active sensor last, because that depends on the common rate flag. Some missing elements
 * leave the current value alone while others reset it.
 */
#include "experiment/ZExperimentSettings.h"

#include "core/support/XmlAttributes.h"
#include "data/values/UnitIds.h"
#include "experiment/ExperimentControlResult.h"
#include "experiment/ExperimentXmlNames.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZSensorSettings.h"

#include <array>

using namespace ExperimentControls;

namespace {

// The position is the mode number and the names are what gets saved, so a reordered table changes
// what a mode means and a renamed entry no longer matches saved documents.
constexpr std::array<const char*, 6> RecordingModeNames = {"None",     "Continuous", "Manual",
                                                           "FastMonitor", "PreStart",   "CreateEmptyRun"};
// Tool modes -1 .. 3.
constexpr std::array<const char*, 5> ToolModeNames = {"Undefined", "Record", "Playback", "Calibrate", "DataLogging"};
// Shifts between mode and table position: mode -1 is at 0, mode 2 is at 3.
constexpr int FirstToolMode = -1;

// Returns the new child so that a caller can nest more in it, as SaveToXml does with the playback
// runs.
QDomElement AppendValueChild(QDomElement& parent, const QString& tag, const QString& value)
{
    QDomElement child = AppendChildElement(parent, tag);
    child.setAttribute(ExperimentXml::Value, value);
    return child;
}

QString NumberText(int value)
{
    return QString::number(value);
}

}  // namespace

namespace ExperimentControls {

// Valid modes are 0 to 5; -1 or 6 gives BadValueName() instead of reading outside the table.
QString RecordingModeName(int mode)
{
    if (mode < 0 || mode >= static_cast<int>(RecordingModeNames.size()))
        return BadValueName();
    return QString::fromLatin1(RecordingModeNames[static_cast<std::size_t>(mode)]);
}

// Tries the exact, case-sensitive name first and then a number: "Manual" and "2" both give 2. Text
// such as "7", "-1" or an empty string gives RecordingModeNone.
int RecordingModeFromName(const QString& name)
{
    for (std::size_t i = 0; i < RecordingModeNames.size(); ++i)
        if (name == QLatin1String(RecordingModeNames[i]))
            return static_cast<int>(i);
    // A number is taken only when it names a mode: anything else would be
    // saved as a text that reads back as 0.
    bool converted = false;
    const uint number = name.toUInt(&converted);
    return converted && number < RecordingModeNames.size() ? static_cast<int>(number) : RecordingModeNone;
}

QString ToolModeName(int mode)
{
    // Mode -1 becomes index 0, "Undefined", and mode 3 becomes index 4, "DataLogging". Mode 4
    // would be index 5, past the end, and gives BadValueName().
    const int index = mode - FirstToolMode;
    if (index < 0 || index >= static_cast<int>(ToolModeNames.size()))
        return BadValueName();
    return QString::fromLatin1(ToolModeNames[static_cast<std::size_t>(index)]);
}

// Takes names only, no numbers. Anything unknown, including the empty text from a missing element,
// becomes ToolModeRecord.
int ToolModeFromName(const QString& name)
{
    for (std::size_t i = 0; i < ToolModeNames.size(); ++i)
        if (name == QLatin1String(ToolModeNames[i]))
            return static_cast<int>(i) + FirstToolMode;
    return ToolModeRecord;
}

}  // namespace ExperimentControls

void ZExperimentSettings::SaveToXml(QDomElement& element) const
{
    if (element.isNull())
        return;
    AppendValueChild(element, ExperimentXml::RecordingMode, RecordingModeName(m_recordingMode));
    // Derived from the active sensor and not from m_useCommonRate, so it agrees with the sensor
    // uid written further down: 1 goes with a null uid, 0 with a real one.
    AppendValueChild(element, ExperimentXml::UseCommonSamplingRate, NumberText(m_activeSensor.isNull() ? 1 : 0));
    // The unit is written with the value because LoadFromXml takes a rate without a unit to be in
    // seconds.
    QDomElement rate = AppendChildElement(element, ExperimentXml::CommonSamplingRate);
    WriteDoubleAttribute(rate, ExperimentXml::Value, m_commonRate.ToDouble());
    rate.setAttribute(ExperimentXml::Units, m_commonRate.GetUnit());
    AppendValueChild(element, ExperimentXml::TargetSensor, m_targetSensor.toString());
    // One element serves two purposes: its value is the current run number, and its children hold
    // the position within each run, keyed by run number.
    QDomElement runs = AppendValueChild(element, ExperimentXml::PlaybackRuns, NumberText(m_playbackRun.GetNumber()));
    for (auto position = m_playbackPositions.cbegin(); position != m_playbackPositions.cend(); ++position) {
        QDomElement run = AppendChildElement(runs, ExperimentXml::PlaybackRun);
        run.setAttribute(ExperimentXml::Id, position.key());
        WriteDoubleAttribute(run, ExperimentXml::Position, position.value());
    }
    AppendValueChild(element, ExperimentXml::PlaybackSpeed, NumberText(m_playbackSpeed));
    AppendValueChild(element, ExperimentXml::PlaybackRepeat, NumberText(m_playbackRepeat ? 1 : 0));
    AppendValueChild(element, ExperimentXml::ToolMode, ToolModeName(m_toolMode));
    QDomElement active = AppendChildElement(element, ExperimentXml::ActiveSensorSettings);
    active.setAttribute(ExperimentXml::SensorUid, m_activeSensor.toString());
    SaveConditionsToXml(element);
    QDomElement collection = AppendChildElement(element, ExperimentXml::SensorSettingsCollection);
    m_sensorSettings.SaveToXml(collection);
}

// The extra StartStopConditions level must match the one LoadFromXml descends through, or the
// conditions are skipped on loading.
void ZExperimentSettings::SaveConditionsToXml(QDomElement& parent) const
{
    QDomElement conditions = AppendChildElement(parent, ExperimentXml::StartStopConditions);
    QDomElement start = AppendChildElement(conditions, ExperimentXml::StartCondition);
    m_startCondition.SaveToXml(start);
    QDomElement stop = AppendChildElement(conditions, ExperimentXml::StopCondition);
    m_stopCondition.SaveToXml(stop);
}

// Fails only for a null element, before anything has changed. A missing recording mode, common
// rate, speed or repeat leaves the current value, but a missing target sensor becomes null and a
// missing tool mode becomes ToolModeRecord.
bool ZExperimentSettings::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    const QDomElement mode = element.firstChildElement(ExperimentXml::RecordingMode);
    if (!mode.isNull())
        m_recordingMode = RecordingModeFromName(mode.attribute(ExperimentXml::Value));
    const QDomElement useCommon = element.firstChildElement(ExperimentXml::UseCommonSamplingRate);
    // Text that is not a number converts to 0 and so reads as false.
    if (!useCommon.isNull())
        m_useCommonRate = useCommon.attribute(ExperimentXml::Value).toUInt() != 0;
    const QDomElement common = element.firstChildElement(ExperimentXml::CommonSamplingRate);
    if (!common.isNull()) {
        const QString units = common.attribute(ExperimentXml::Units);
        m_commonRate = SamplingRate(common.attribute(ExperimentXml::Value).toDouble(),
                                    units.isEmpty() ? UnitIds::Seconds : units.toInt());
    }
    const QDomElement target = element.firstChildElement(ExperimentXml::TargetSensor);
    m_targetSensor = target.isNull() ? ExperimentUID() : ExperimentUID(target.attribute(ExperimentXml::Value));
    const QDomElement speed = element.firstChildElement(ExperimentXml::PlaybackSpeed);
    if (!speed.isNull())
        m_playbackSpeed = speed.attribute(ExperimentXml::Value).toInt();
    const QDomElement repeat = element.firstChildElement(ExperimentXml::PlaybackRepeat);
    if (!repeat.isNull())
        m_playbackRepeat = repeat.attribute(ExperimentXml::Value).toInt() != 0;

    const QDomElement runs = element.firstChildElement(ExperimentXml::PlaybackRuns);
    // A missing element, or a value that is not a number, gives run 0, which stands for no run.
    // The last live run is used then, and if there are none the number stays 0.
    m_playbackRun = ZNumberedObjectID(RunNamespaceName, runs.attribute(ExperimentXml::Value).toInt());
    if (m_playbackRun.GetNumber() == 0) {
        const QList<int> live = ZExperimentControl::Instance()->GetRunNumbers();
        if (!live.isEmpty())
            m_playbackRun = ZNumberedObjectID(RunNamespaceName, live.last());
    }
    // With no playback runs element the first child is null and the loop does not start. If an id
    // occurs twice, the later position replaces the earlier one.
    for (QDomElement run = runs.firstChildElement(ExperimentXml::PlaybackRun); !run.isNull();
         run = run.nextSiblingElement(ExperimentXml::PlaybackRun))
        m_playbackPositions.insert(run.attribute(ExperimentXml::Id).toInt(),
                                   run.attribute(ExperimentXml::Position).toDouble());

    m_toolMode = ToolModeFromName(element.firstChildElement(ExperimentXml::ToolMode).attribute(ExperimentXml::Value));
    const QDomElement conditions = element.firstChildElement(ExperimentXml::StartStopConditions);
    if (!conditions.isNull()) {
        m_startCondition.LoadFromXml(conditions.firstChildElement(ExperimentXml::StartCondition));
        m_stopCondition.LoadFromXml(conditions.firstChildElement(ExperimentXml::StopCondition));
    }

    // The loader deletes the attached objects: the group goes with them.
    for (ISensorSettings* attached : std::as_const(m_sensorSettings))
        SetSensorSettingsSubscribed(*static_cast<ZSensorSettings*>(attached), false, true);
    m_sensorGroup.clear();
    m_sensorSettings.LoadFromXml(element.firstChildElement(ExperimentXml::SensorSettingsCollection));
    // The objects are new after loading, so each must be subscribed and given this set's id.
    // ZSensorSettings finds its owner by that id and refuses to step its rate when it finds none.
    for (ISensorSettings* loaded : std::as_const(m_sensorSettings)) {
        auto* settings = static_cast<ZSensorSettings*>(loaded);
        SetSensorSettingsSubscribed(*settings, true, true);
        settings->SetOwnerSettingsId(m_id);
        AdjustCommonSamplingRate(0, settings->GetSensor());
    }

    // Comes after the sensor loop so that it goes by the flag as the adjustments left it. A common
    // rate means no active sensor, whatever uid was saved; otherwise a missing element keeps the
    // current one.
    if (m_useCommonRate) {
        m_activeSensor = ExperimentUID();
    } else {
        const QDomElement active = element.firstChildElement(ExperimentXml::ActiveSensorSettings);
        if (!active.isNull())
            m_activeSensor = ExperimentUID(active.attribute(ExperimentXml::SensorUid));
    }
    return true;
}
