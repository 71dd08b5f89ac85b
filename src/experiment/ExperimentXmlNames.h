/*
 * Defines each XML name once as an inline QString constant, one object shared by all sources that
 * include it. The texts are part of the saved format: after a change, lookups no longer match
 * documents written with the old name.
 */
#pragma once

#include <QtCore/QString>

// The element and attribute names of a saved settings set and its sensor
// settings.
namespace ExperimentXml {
inline const QString SensorSettingsCollection = QStringLiteral("SensorSettingsCollection");
inline const QString SensorSettings = QStringLiteral("SensorSettings");
// Shares its name with the SamplingRate value type, as RecordingMode and ToolMode do with enums,
// so keep the ExperimentXml qualifier; a using-directive can make the plain name ambiguous.
inline const QString SamplingRate = QStringLiteral("SamplingRate");
inline const QString Units = QStringLiteral("Units");
inline const QString TrueSamplingRate = QStringLiteral("TrueSamplingRate");
inline const QString TrueUnits = QStringLiteral("TrueUnits");
inline const QString SensorUid = QStringLiteral("SensorUid");

inline const QString Value = QStringLiteral("Value");
inline const QString RecordingMode = QStringLiteral("RecordingMode");
inline const QString UseCommonSamplingRate = QStringLiteral("UseCommonSamplingRate");
inline const QString CommonSamplingRate = QStringLiteral("CommonSamplingRate");
inline const QString TargetSensor = QStringLiteral("TargetSensor");
// Differs from the next name by one letter; both are QStrings, so swapping them compiles and only
// shows in the XML.
inline const QString PlaybackRuns = QStringLiteral("PlaybackRuns");
inline const QString PlaybackRun = QStringLiteral("PlaybackRun");
inline const QString Id = QStringLiteral("Id");
inline const QString Position = QStringLiteral("Position");
inline const QString PlaybackSpeed = QStringLiteral("PlaybackSpeed");
inline const QString PlaybackRepeat = QStringLiteral("PlaybackRepeat");
inline const QString ToolMode = QStringLiteral("ToolMode");
inline const QString ActiveSensorSettings = QStringLiteral("ActiveSensorSettings");
inline const QString StartStopConditions = QStringLiteral("StartStopConditions");
inline const QString StartCondition = QStringLiteral("StartCondition");
inline const QString StopCondition = QStringLiteral("StopCondition");
}  // namespace ExperimentXml
