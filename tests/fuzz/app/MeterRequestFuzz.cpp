// The params of a meter request, or a meter's workbook element, from
// outside. JSON bytes go as the "params" of every request code to a digits
// meter of each type (5, 6, 14) and to a multi-meter, each bound first to a
// typed column of run 1; each request ends in one answer, and a refusal
// leaves the meter as it was. Other bytes are read as XML through the
// depth-capped loader and loaded into both kinds of meter.
#include "app/displays/meters/DigitsMeterViewModel.h"
#include "app/displays/meters/MultiMeterViewModel.h"
#include "app/engine/handler/HandlerParams.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepositoryRunControl.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/QuarvoSuiteNameFactory.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/api/FakeDrosk.h"

#include <QtXml/QDomDocument>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kHighestMeterCode = 20;

void EnsureMeterLibraries()
{
    static const bool made = [] {
        FuzzSupport::EnsureEnvironment();
        ZDataRepository::Create();
        Namespaces::ZNamespaceFactory::SetInstance(std::make_unique<QuarvoSuiteNameFactory>());
        static TestSupport::FakeDrosk hardware;
        return true;
    }();
    static_cast<void>(made);
}

// A typed column whose run 1 holds two rows.
QUuid MakeTypedColumn()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    const QUuid euid =
        repository->CreateUserEnteredMeasurementWithNewId(QStringLiteral("Fuzzed"), 1, true).GetEUID();
    repository->GetRunControl()->StartManualSampling(1, 1, QStringLiteral("Run 1"), 2);
    repository->GetRunControl()->StopManualSampling();
    auto* measurement = dynamic_cast<ZData::IDataMeasurement*>(repository->GetDataSource(euid));
    ZData::IDataInfo* run = measurement != nullptr ? measurement->FindDataSetByGroup(2, 1) : nullptr;
    if (run == nullptr && measurement != nullptr)
        run = measurement->FindDataSetByGroup(1, 1);
    if (auto* dataSet = dynamic_cast<ZDataSet*>(run)) {
        dataSet->AppendPoint(ZDataValue(0.0), ZDataValue(1.5));
        dataSet->AppendPoint(ZDataValue(1.0), ZDataValue(2.5));
    }
    return euid;
}

JsonValue AskMeter(ViewModelBase& meter, JsonObject params)
{
    JSONRPCResponse reply;
    reply.result = true;
    meter.HandleRequest(params, reply);
    return reply.result;
}

bool IsRefusal(const JsonValue& answer)
{
    return answer.IsObject() && answer.AsObject().count("ConnectError") != 0;
}

// What a refusal must leave as it was.
struct MultiMeterState {
    int bars;
    int bundles;
    int connected;
    QUuid axis;
    bool locked;
    double minimum;
    double maximum;
    QUuid firstSource;

    explicit MultiMeterState(const MultiMeterViewModel& meter)
        : bars(meter.BarCount()), bundles(meter.BundleCount()), connected(meter.ConnectedBarIndex()),
          axis(meter.AxisId()), locked(meter.AxisIsLocked()), minimum(meter.AxisMinimum()),
          maximum(meter.AxisMaximum()), firstSource(meter.Bar(0)->GetInputToken(0).GetEUID())
    {
    }
    bool operator==(const MultiMeterState& other) const
    {
        // NaN bounds compare by kind, so a NaN that stayed counts as kept.
        const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
        return bars == other.bars && bundles == other.bundles && connected == other.connected &&
               axis == other.axis && locked == other.locked && same(minimum, other.minimum) &&
               same(maximum, other.maximum) && firstSource == other.firstSource;
    }
};

struct DigitsMeterState {
    QUuid mainSource;
    bool hasAux;

    explicit DigitsMeterState(const DigitsMeterViewModel& meter)
        : mainSource(meter.MainBundle()->GetInputToken(0).GetEUID()), hasAux(meter.AuxBundle() != nullptr)
    {
    }
    bool operator==(const DigitsMeterState& other) const
    {
        return mainSource == other.mainSource && hasAux == other.hasAux;
    }
};

void FuzzRequests(const JsonObject& params, const QUuid& column)
{
    const std::string columnText = HandlerParams::EuidText(column);
    for (int code = 0; code <= kHighestMeterCode; ++code) {
        JsonObject request = params;
        request["Function"] = code;
        MultiMeterViewModel multi(QUuid::createUuid());
        AskMeter(multi, {{"Function", 1}, {"AxisID", nullptr}});
        AskMeter(multi, {{"Function", 6},
                    {"MeasurementIDList", JsonArray{columnText, columnText}},
                    {"UnitTypeList", JsonArray{-1}},
                    {"RunNumber", 1}});
        const MultiMeterState before(multi);
        if (IsRefusal(AskMeter(multi, request)) && !(MultiMeterState(multi) == before))
            std::abort();
        for (const int type : {5, 6, 14}) {
            DigitsMeterViewModel digits(QUuid::createUuid(), type);
            AskMeter(digits, {{"Function", 1}, {"MeasurementEUID", columnText}, {"UnitType", -1}, {"RunNumber", 1}});
            const DigitsMeterState kept(digits);
            if (IsRefusal(AskMeter(digits, request)) && !(DigitsMeterState(digits) == kept))
                std::abort();
        }
    }
}

void FuzzElement(const QDomElement& element)
{
    MultiMeterViewModel multi(QUuid::createUuid());
    multi.LoadFromXml(element);
    AskMeter(multi, {{"Function", 7}, {"GetStatistics", true}, {"StatisticType", 4}});
    DigitsMeterViewModel digits(QUuid::createUuid(), 14);
    digits.LoadFromXml(element);
    AskMeter(digits, {{"Function", 2}, {"IncludeUnitName", true}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    EnsureMeterLibraries();
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) == JsonReadError::None) {
        if (params.IsObject())
            FuzzRequests(params.AsObject(), MakeTypedColumn());
    } else {
        QDomDocument document;
        const QDomElement element = FuzzSupport::ParseElement(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), document);
        if (!element.isNull()) {
            MakeTypedColumn();
            FuzzElement(element);
        }
    }
    // The columns and bundles the input made go, so they do not pile up.
    ZDataRepository::Instance()->Reset();
    return 0;
}
