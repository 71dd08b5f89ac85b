// The table's sensor columns: the measurements a new table shows by default
// and the switch of every sensor column to one run (code 14).
#include "app/displays/table/TableViewModel.h"

#include "app/displays/table/TablePageNumber.h"
#include "app/viewmodels/JsonKeys.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataGroupTypes.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/ZDataToken.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/api/ISensorInfo.h"

#include <QtCore/QDebug>

#include <map>

namespace {

// The sensors whose pair of measurements makes a better default than the
// first sensor's first measurement: A shows against B.
bool IsDefaultPairSensorA(int id)
{
    return id == 139 || id == 2021 || id == 2088;
}

bool IsDefaultPairSensorB(int id)
{
    return id == 207 || id == 2050;
}

// Gives a default token when the measurement is null or the repository has no source for it, which
// spares callers a chain of null tests.
ZDataToken DefaultColumnToken(const Drosk::IMeasurement* measurement)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* column =
        repository != nullptr && measurement != nullptr ? repository->GetSourceWithDataSets(measurement->GetUuid())
                                                        : nullptr;
    return column != nullptr ? column->GetDataToken() : ZDataToken();
}

// An index past the end gives null, so a caller may ask for the third measurement of a sensor that
// has fewer. The sensor itself must not be null.
Drosk::IMeasurement* SensorMeasurementAt(const Drosk::ISensor* sensor, std::size_t index)
{
    const std::vector<Drosk::IMeasurement*> measurements = sensor->GetMeasurements();
    return index < measurements.size() ? measurements[index] : nullptr;
}

}  // namespace

// On false both tokens are left as they were. Without firstColumnToo, first is written only when
// the pair is found; the single-sensor fallback fills second alone.
bool FindDefaultTableMeasurements(bool firstColumnToo, ZDataToken& first, ZDataToken& second)
{
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (hardware == nullptr || repository == nullptr)
        return false;
    bool found = false;
    const Drosk::ISensor* sensorA = nullptr;
    const Drosk::ISensor* sensorB = nullptr;
    for (const Drosk::ISensor* sensor : hardware->GetSensors()) {
        if (sensor == nullptr || !sensor->IsConnected())
            continue;
        if (sensorA == nullptr && IsDefaultPairSensorA(sensor->GetId()))
            sensorA = sensor;
        if (sensorB == nullptr && IsDefaultPairSensorB(sensor->GetId()))
            sensorB = sensor;
        // The fallback is the first connected sensor whose first measurement yields a token;
        // sensors without one are passed over. The loop runs on after a hit because the pair may
        // still turn up among later sensors.
        if (!found) {
            const ZDataToken token = DefaultColumnToken(SensorMeasurementAt(sensor, 0));
            if (!token.GetEUID().isNull()) {
                second = token;
                found = true;
            }
        }
    }
    // A complete pair replaces the fallback. Sensors 2021 and 207 give the measurement at index 2
    // of each; with 139 in place of 2021, its index 0 is used. If that measurement is hidden or
    // either is absent, the fallback stands.
    if (sensorA != nullptr && sensorB != nullptr) {
        const Drosk::IMeasurement* a = SensorMeasurementAt(sensorA, sensorA->GetId() == 139 ? 0 : 2);
        const Drosk::IMeasurement* b = SensorMeasurementAt(sensorB, 2);
        if (a != nullptr && a->IsVisible() && b != nullptr) {
            first = DefaultColumnToken(b);
            second = DefaultColumnToken(a);
            found = true;
        }
    }
    // This comes last because the choice depends on the final second token. It also overwrites the
    // pair's token in first, so second is then shown against the master time or the row index.
    if (found && firstColumnToo) {
        const ZData::IDataMeasurement* shown = repository->GetSourceWithDataSets(second.GetEUID());
        constexpr int kTimeIndependent = 1;
        first = shown != nullptr && shown->GetIndependentVariableType() == kTimeIndependent
                    ? repository->GetMasterTimeToken()
                    : repository->GetMasterIndexToken();
    }
    return found;
}

// Works in two passes: the first settles one state per measurement over all inputs, the second
// rebinds columns. They cannot be merged, since a later input may turn out to show the run
// already, and then nothing of that measurement may be switched.
void TableViewModel::ConnectColumnsToSensorRun(const JsonObject& params, JSONRPCResponse& reply)
{
    const auto runKey = params.find(JsonKeys::TableRunNumber);
    const std::optional<int> run = runKey != params.end() ? TablePageInteger(runKey->second) : std::nullopt;
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!run || *run == 0 || m_bundle == nullptr || repository == nullptr) {
        reply.result = JsonObject{{"ColumnResults", JsonArray{}}, {JsonKeys::success, false}};
        return;
    }
    // Per sensor measurement: shown when a column shows the run already,
    // else the last of its inputs, provided the run exists for it.
    struct SensorColumn {
        bool shown = false;
        bool candidate = true;
        int input = -1;
    };
    std::map<QUuid, SensorColumn> sensors;
    for (int k = 0; k < m_bundle->GetInputCount(); ++k) {
        const ZData::IDataSource* source = m_bundle->GetInputDataSource(k);
        if (source == nullptr || source->GetDataSourceType() != static_cast<int>(ZDataSourceType::SensorMeasurement))
            continue;
        ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(source->GetEUID());
        if (measurement == nullptr)
            continue;
        SensorColumn& entry = sensors[source->GetEUID()];
        // Both states are final: once the run is shown, or known not to exist for the measurement,
        // its further inputs change nothing.
        if (entry.shown || !entry.candidate)
            continue;
        entry.candidate = measurement->FindDataSetByGroup(ZDataGroupType::Run, *run) != nullptr;
        if (!entry.candidate)
            continue;
        // Later inputs overwrite earlier ones. If inputs 2 and 5 read the same measurement and
        // neither shows the run, 5 is switched; if either shows it, input ends as -1 and both
        // stay.
        entry.input = k;
        const ZData::IDataInfo* dataSet = DataSetOfInput(k);
        if (dataSet != nullptr && dataSet->GetDataGroupType() == ZDataGroupType::Run &&
            dataSet->GetDataGroupNumber() == *run) {
            entry.input = -1;
            entry.shown = true;
        }
    }
    JsonArray results;
    bool success = false;
    for (const auto& [euid, entry] : sensors) {
        if (entry.shown || entry.input < 0)
            continue;
        const int column = m_columns.ColumnOfInput(entry.input);
        ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(euid);
        // Neither pointer is tested here, because an entry keeps an input only after the first
        // pass found the measurement and its data set for this run.
        const ZData::IDataInfo* dataSet = measurement->FindDataSetByGroup(ZDataGroupType::Run, *run);
        const ZDataToken token = repository->GetDataSetToken(euid, dataSet->GetDataSetID());
        qDebug().noquote() << "Change column" << column << "to use meas" << euid.toString() << "for runNumber" << *run;
        JsonObject info;
        // Success means at least one column was switched, so a table that already shows the run
        // everywhere answers false with an empty list. Results follow the order of the measurement
        // ids, not of the columns.
        if (SetColumnSource(m_columns.IdOfColumn(column), token, true, false, info)) {
            success = true;
            results.push_back(std::move(info));
        }
    }
    reply.result = JsonObject{{"ColumnResults", std::move(results)}, {JsonKeys::success, success}};
}
