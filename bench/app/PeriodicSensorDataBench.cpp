// A recorded run of 10^6 values in one sensor column read the way the page
// pulls it: "GetPeriodicSensorData" in blocks of 512 values, 1,954 requests
// with advancing start indices (params read, transport made, blocks built,
// reply text written). The floor is core's Base64 of the same 12 x 10^6
// stored bytes in one pass; the goal is at most twice the floor. Run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving so the
// two interleave.
#include <benchmark/benchmark.h>

#include <QtCore/QVector>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AppBenchEngine.h"
#include "app/bridge/JSONRPCInterface.h"
#include "app/engine/handler/DataEngineHandler.h"
#include "app/engine/handler/HandlerParams.h"
#include "core/support/Base64.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/sensor/ZSensorMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataValue.h"
#include "support/BenchQuick.h"

namespace {

const int kRecordedValues = BenchData::Sized(1000000);
constexpr int kBlockValues = 512;

// A sensor column with run 1 of kRecordedValues values, over the libraries.
struct RecordedSensorColumn {
    RecordedSensorColumn()
    {
        auto* column = new ZSensorMeasurement(QUuid::createUuid());
        ZDataRepository::Instance()->AddDataSource(column);
        IDataStorage* independent = nullptr;
        IDataStorage* dependent = nullptr;
        column->CreateStorages(1, 1, independent, dependent, 0.0, false);
        QUuid made;
        column->CreateDataSetWithStorages(made, 1, 1, QUuid::createUuid(), QString(), 1, false, independent,
                                          dependent, QString());
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        for (int i = 0; i < kRecordedValues; ++i) {
            times.append(ZDataValue(i * 0.1));
            values.append(ZDataValue(20.0 + 5.0 * std::sin(2.0 * M_PI * 0.2 * i * 0.1)));
        }
        column->GetDataSetByID(made)->AppendPoints(times, values, true);
        euid = HandlerParams::EuidText(column->GetEUID());
    }
    std::string euid;
};

const std::string& RecordedColumnEuid()
{
    return AppBenchEngine::OnComputerSensors<RecordedSensorColumn>().euid;
}

class ReplyTextSize : public ICallbackWithOutput<HandlerArgs> {
public:
    explicit ReplyTextSize(std::size_t& size) : m_size(size) {}
    void Invoke(HandlerArgs args) override { m_size += args.replyText.size(); }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<ReplyTextSize>(m_size);
    }

private:
    std::size_t& m_size;
};

void PeriodicSensorDataInBlocks(benchmark::State& state)
{
    const std::string& euid = RecordedColumnEuid();
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        for (int start = 0; start < kRecordedValues; start += kBlockValues) {
            JSONRPCRequest request;
            request.object = "DataEngineHandler";
            request.method = std::string("GetPeriodicSensorData");
            request.requestId = "1";
            // The page sends the params as text; reading them is part of the road.
            const std::string params = "{\"runNumber\":1,\"startIndicesMap\":{\"" + euid + "\":" +
                                       std::to_string(start) + "},\"encodeAllData\":false}";
            ReadJson(params, request.params);
            DataEngineHandler::OnDispatch(request, HandlerCallback(std::make_unique<ReplyTextSize>(replyBytes)));
        }
    }
    // About 16 MB of reply text per run when every block carried its values.
    state.counters["replyBytesPerRun"] = double(replyBytes) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * std::int64_t(kRecordedValues) * ZDataValue::RawSize);
}

void Base64OfTheStoredBytesFloor(benchmark::State& state)
{
    const std::vector<quint8> bytes(std::size_t(kRecordedValues) * ZDataValue::RawSize, 0x5a);
    std::vector<char> text(4 * ((bytes.size() + 2) / 3) + 1);
    for (auto _ : state) {
        Base64Encode(bytes.data(), int(bytes.size()), text.data());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

}  // namespace

BENCHMARK(PeriodicSensorDataInBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(Base64OfTheStoredBytesFloor)->Unit(benchmark::kMillisecond);
