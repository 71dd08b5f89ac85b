#pragma once

#include "app/bridge/JsonValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

struct JSONRPCResponse;

namespace Drosk {
class IMeasurement;
class ISensor;
}  // namespace Drosk
namespace ZData {
class IDataInfo;
class IDataMeasurement;
class IMultiMeasurementDataTransport;
class IDataSource;
class ISensorMeasurement;
}  // namespace ZData

// The JSON objects the page receives for data sources, hardware sensors,
// units and runs, and the display names of columns. Every key is part of
// the page protocol: the same key means the same thing wherever a builder
// writes it. Data-engine thread only; the builders read the libraries
// without locks of their own and are given existing objects.

// The measurement object: 19 keys, plus "measurementId" for a sensor column
// bound to a hardware measurement. separateQualifier leaves the channel or
// port text out of the names.
void BuildMeasurementJson(JsonObject& out, ZData::IDataSource& source, bool hasRuns, bool separateQualifier);
void BuildMeasurementJsonUnqualified(JsonObject& out, ZData::IDataSource& source, bool hasRuns);

// Whether the hardware measurement's calibration in effect has a kind: its
// own, or its selected input's when it takes the calibration from there.
// False for null and for a measurement of no sensor model.
bool HasCalibrationInEffect(const Drosk::IMeasurement* hardware);

// The sensor object of a hardware sensor: 8 keys.
void BuildSensorJson(JsonObject& out, Drosk::ISensor& sensor);

// {"unitName": unit text, "unitType": unit id}.
void BuildUnitJson(JsonObject& out, int unitId, const QString& unitText);

// The run object of a data set; false, writing nothing, without one.
bool BuildRunItem(JsonObject& out, ZData::IDataInfo* dataSet);

// Appends the run objects of the measurement's data sets of its run group
// (and of the groups 14 and 15), in the measurement's order.
void AppendRunItems(JsonArray& out, ZData::IDataMeasurement& measurement);

// One sensor data block per block of the transport, in its order: "type"
// (1 values at a fixed period, 2 with their independent values), "EUID",
// "start", "count", "data" (Base64 of the stored elements) and "timeOffset".
void AppendSensorDataBlocks(JsonArray& out, const ZData::IMultiMeasurementDataTransport& transport);

// The five keys of a group that stands for no hardware sensor in a summary.
bool FillSummaryGroupObject(JsonObject& out, JsonArray measurements, const QString& title, int categoryType);

// The calibration-value object: six keys for a measurement, three (null
// EUID, empty unit, "0.0") without one.
void BuildCalibrationValueJson(JsonObject& out, ZData::ISensorMeasurement* measurement, int unitId,
                               bool withInputValue, bool noScientificSwitch);

// The EUID texts, in list order, under the key.
void SetEuidListKey(JsonObject& out, const std::string& key, const QList<QUuid>& euids);

// The names the page shows for a column.
QString GetDataSourceDisplayName(ZData::IDataSource& source, bool separateQualifier);
QString GetDataSourceShortDisplayName(ZData::IDataSource& source, bool separateQualifier);
// Unit 32768 is the column's own custom text; any other id the resources'.
QString GetUnitDisplayName(ZData::IDataSource& source, int unitId);

// Whether the interface language is written right to left (string 10).
bool IsRightToLeftLanguage();
// A Latin text with "(" before its first ")" gets U+200F before every
// parenthesis; any other text comes back unchanged.
QString MarkParenthesesRightToLeft(const QString& text);

// {"Period": seconds} as the reply's result: the sample period of the
// hardware sensor behind the sensor measurement, 0 when the EUID names no
// sensor measurement or it has no sensor.
void SetSamplePeriodResult(const QUuid& measurement, JSONRPCResponse& reply);

// The has-runs value of the handlers: a measurement type with data sets.
bool MeasurementHasRuns(ZData::IDataSource& source);
