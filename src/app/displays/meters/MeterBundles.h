#pragma once

#include "app/bridge/JsonValue.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <string>

class ZDataToken;
class ZNumberFormatter;
class ZPhysicalQuantity;
struct JSONRPCResponse;

namespace ZData {
class IDataBundle;
class IDataBundle1D;
class IDataBundleOwner;
class IDataInfo;
class ZDataStatsEventArgs;
}  // namespace ZData

// What the multi-meter and the digits meter share: the one-column bundle
// each bar or readout reads, how a bound run is described, and the bodies
// of the pushes both send. Everything runs on the data-engine thread.
namespace MeterBundles {

// A bundle as every meter reads it: aligned and length mode 2, with a
// preview of 25 rows. Null without a repository.
ZData::IDataBundle1D* CreateMeterBundle(ZData::IDataBundleOwner& owner);
// Hands the bundle back to the repository; null does nothing.
void DeleteMeterBundle(ZData::IDataBundle1D* bundle);

// The data set input 0 reads; null when it reads none.
ZData::IDataInfo* BoundDataSet(ZData::IDataBundle& bundle);
// Its run number; 0 without one.
int BoundRunNumber(ZData::IDataBundle& bundle);
// The EUID of input 0's column; null without one.
QUuid BoundSourceId(ZData::IDataBundle& bundle);
// The run id of a run number; null for a number no run has (0 and negative
// numbers included).
QUuid RunIdForRunNumber(int runNumber);
// The token of the column's data set of that run in the unit.
ZDataToken DataTokenForRun(const QUuid& euid, const QUuid& runId, int unitType);
// Whether the column is one the user types into.
bool IsUserEnteredToken(const ZDataToken& token);
// The data set a user-entered column keeps for its typed rows; null for
// any other column.
QUuid UserEnteredDataSetId(const ZDataToken& token);
// The same column, data set and unit; the kind of source is not compared.
bool SameToken(const ZDataToken& a, const ZDataToken& b);

// "DataInterfaceID", the bundle id, "MeasurementEUID" and "RunNumber" as a
// push body.
std::string DataInterfaceBody(const QUuid& bundleId, const QUuid& euid, int runNumber);
// "Statistics:[...]": every entry of the list as a quoted text, the counts
// (entries 4 and 8) as whole numbers, the others in the bundle's number
// format for input 0, an entry without a valid value as "".
std::string StatisticsListBody(ZData::IDataBundle& bundle, const ZData::ZDataStatsEventArgs& args);
// The text of one statistic: the counts as whole numbers, the others in the
// given format; "" when the entry has no valid value.
QString StatisticEntryText(const ZPhysicalQuantity& entry, int index, ZNumberFormatter& formatter);
// The format of the data source behind input 0; whole numbers without one.
ZNumberFormatter SourceNumberFormatter(ZData::IDataBundle& bundle);

// The index of a statistic in a statistics list: 0 to 8.
inline constexpr int kStatisticCount = 9;
bool IsStatisticIndex(int index);

// {"GenericIntValue": the number truncated}; nothing when the key is missing,
// not a number or outside the int range.
void EchoGenericIntValue(const JsonObject& params, JSONRPCResponse& reply);

}  // namespace MeterBundles
