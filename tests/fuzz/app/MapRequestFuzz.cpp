// The params of a "ViewModelRequest" from outside, read as JSON, to a map
// over the engine's libraries with the computer's sensors and a GPS sensor
// of kind 2038 whose run 1 holds four positions, the map connected to that
// run with an entered speed column attached. "attached" stands for the
// speed column's id. The request must end in one reply, and the map stays
// whole: a read of run 1 afterwards gives at most the four rows the run
// holds, each with its two coordinates.
#include "app/viewmodels/experiment/ExperimentEngineSetUp.h"
#include "app/viewmodels/map/GISMapViewModel.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/values/ZDataValue.h"
#include "fuzz/app/ViewModelFuzzSupport.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/api/IMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "support/ShippedResources.h"

#include <QtXml/QDomDocument>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ViewModelFuzzSupport::AskViewModel;
using ViewModelFuzzSupport::IdText;
using ViewModelFuzzSupport::Member;

constexpr int kGpsKind = 2038;
constexpr int kLatitude = 5;
constexpr int kLongitude = 6;
constexpr std::size_t kRowsOfRunOne = 4;

// A sensor of the kind with measurements 0 to 6, added as a datasheet sensor
// is: its columns join the repository.
Drosk::ISensor* AddGpsSensor()
{
    QString xml = QStringLiteral("<Sensor ID=\"%1\">").arg(kGpsKind);
    for (int i = 0; i < 7; ++i)
        xml += QStringLiteral("<Measurement ID=\"%1\" Type=\"RawDigital\" DataSize=\"1\"/>").arg(i);
    xml += QStringLiteral("</Sensor>");
    QDomDocument document;
    document.setContent(xml);
    QuarvoHardware* hardware = QuarvoHardware::Instance();
    QuarvoSensor* sensor = hardware->CreateSensorFromElement(document.documentElement());
    if (sensor == nullptr)
        std::abort();
    hardware->AddUnconnectedSensor(sensor);
    hardware->RaiseSensorAdded(sensor);
    return sensor;
}

QUuid MeasurementOf(const Drosk::ISensor& sensor, int id)
{
    for (Drosk::IMeasurement* measurement : sensor.GetMeasurements())
        if (measurement->GetId() == id)
            return measurement->GetUuid();
    return QUuid();
}

// Run 1's values of the column, written as the recording writes them.
void Fill(const QUuid& column, const double (&values)[kRowsOfRunOne])
{
    ZData::IDataMeasurement* measurement = ZData::IRepository::Instance()->GetSourceWithDataSets(column);
    auto* dataSet = measurement != nullptr ? dynamic_cast<ZDataSet*>(measurement->FindDataSetByGroup(1, 1)) : nullptr;
    if (dataSet == nullptr)
        std::abort();
    for (std::size_t row = 0; row < kRowsOfRunOne; ++row)
        dataSet->AppendPoint(ZDataValue(static_cast<double>(row)), ZDataValue(values[row]), true);
}

// The libraries, the GPS sensor with run 1 recorded and the speed column,
// made once for the whole run.
struct MapFuzzEngine {
    MapFuzzEngine()
    {
        FuzzSupport::EnsureEnvironment();
        ExperimentTestSupport::StartLibrariesWithComputerSensors(TestSupport::ShippedResourcesFolder());
        const Drosk::ISensor* gps = AddGpsSensor();
        ZData::IRepository& repository = *ZData::IRepository::Instance();
        speed = repository.CreateUserEnteredMeasurementWithNewId(QStringLiteral("Speed"), 1, true).GetEUID();
        repository.GetRunControl()->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
        repository.GetRunControl()->StopManualSampling();
        Fill(MeasurementOf(*gps, kLongitude), {10.5, 10.6, 10.7, 10.8});
        Fill(MeasurementOf(*gps, kLatitude), {47.1, 47.2, 47.3, 47.4});
        Fill(speed, {3.0, 9.0, 5.0, 1.0});
    }

    QUuid speed;
};

void PutSpeedId(JsonObject& params, const QUuid& speed)
{
    const auto entry = params.find("MeasurementEUID");
    if (entry != params.end() && entry->second == JsonValue("attached"))
        entry->second = IdText(speed);
}

void CheckMapWhole(GISMapViewModel& map)
{
    const std::optional<JsonValue> read =
        AskViewModel(map, {{"Function", 3}, {"BeginDataIndex", 0}, {"ReadCount", 10}, {"RunNumber", 1}});
    if (!read)
        std::abort();
    const JsonValue rows = Member(*read, "Data");
    if (!rows.IsArray())
        return;
    if (rows.AsArray().size() > kRowsOfRunOne)
        std::abort();
    for (const JsonValue& row : rows.AsArray()) {
        if (!Member(row, "Longitude").IsNumber() || !Member(row, "Latitude").IsNumber())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    static MapFuzzEngine engine;
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None ||
        !params.IsObject())
        return 0;
    PutSpeedId(params.AsObject(), engine.speed);
    {
        GISMapViewModel map(QUuid::createUuid());
        AskViewModel(map, {{"Function", 1}, {"RunNumber", 1}});
        AskViewModel(map, {{"Function", 2}, {"UnitType", -1}, {"RunNumber", 1}, {"MeasurementEUID", IdText(engine.speed)}});
        // The map reads its keys leniently: a request it cannot use leaves
        // the result true, never a request error.
        if (!AskViewModel(map, params.AsObject()))
            std::abort();
        CheckMapWhole(map);
    }
    ZDataRepository::Instance()->OnDeferredDeleteTimer();
    return 0;
}
