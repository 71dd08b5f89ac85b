// The params of a "ViewModelRequest" from outside, read as JSON, to a bar
// graph set up with the shared default columns, three typed bars and a
// label without its bar. The request must end in one reply (a request error
// counts as one) and leave the bar graph whole: every interface an axis
// lists is one it holds, the labels read back or answer their read error,
// every scale finite.
#include "app/displays/graph/BarGraphViewModel.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/ZDataValue.h"
#include "fuzz/app/GraphFuzzSupport.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using GraphFuzzSupport::Ask;
using GraphFuzzSupport::IdText;

constexpr char kBarPlotArea[] = "{00000001-0000-4000-8000-0000000000c1}";

std::string TextMember(const JsonValue& result, const char* key)
{
    if (!result.IsObject())
        return std::string();
    const auto found = result.AsObject().find(key);
    return found != result.AsObject().end() && found->second.IsString() ? found->second.AsString() : std::string();
}

// The axes of the default columns, one interface over run 1 of the values,
// three bars and a fourth label.
void PrepareBars(BarGraphViewModel& bars, std::string& yAxis, std::string& interfaceId)
{
    Ask(bars, {{"Function", 39}, {"PlotAreaID", kBarPlotArea}});
    Ask(bars, {{"Function", 41}, {"PlotAreaID", kBarPlotArea}, {"XPixelOffset", 0}, {"YPixelOffset", 0},
                       {"PixelHeight", 100}, {"PixelWidth", 300}});
    const JsonValue setUp = Ask(bars, {{"Function", 32}, {"XAxisID", IdText(QUuid())},
                                               {"YAxisID", IdText(QUuid())}, {"PlotAreaID", kBarPlotArea}});
    yAxis = TextMember(setUp, "YAxisID");
    if (!setUp.IsObject() || yAxis.empty())
        return;
    const JsonValue& item = setUp.AsObject().at("YMeasurementItem");
    const std::string valueColumn = TextMember(item, "measurementEUID");
    interfaceId = TextMember(Ask(bars, {{"Function", 4}, {"RunNumber", 1}, {"SpecialRunNumber", 0},
                                                {"AxisID", yAxis}, {"MeasurementID", valueColumn}}),
                             "DataInterfaceID");
    const char* labels[] = {"North", "East", "South"};
    const char* values[] = {"1.5", "-3", "1e308"};
    for (int row = 0; row < 3; ++row)
        Ask(bars, {{"Function", 21}, {"AxisID", yAxis}, {"DataInterfaceID", interfaceId}, {"DataIndex", row},
                           {"UEDStringValueX", labels[row]}, {"UEDStringValueY", values[row]}});
    if (bars.LabelBundle() != nullptr)
        bars.LabelBundle()->SetInputStringAtIndex(0, 3, ZDataValue(3.0), QStringLiteral("West"));
}

// "y axis" and "connected" stand for the ids the bar graph made, so that
// inputs reach the axis and the interface.
void PutBarIds(JsonObject& params, const std::string& yAxis, const std::string& interfaceId)
{
    for (const char* key : {"AxisID", "YAxisID", "DataInterfaceID"}) {
        const auto entry = params.find(key);
        if (entry == params.end())
            continue;
        if (entry->second == JsonValue("y axis"))
            entry->second = yAxis;
        else if (entry->second == JsonValue("connected"))
            entry->second = interfaceId;
    }
}

void CheckBarsWhole(BarGraphViewModel& bars)
{
    GraphFuzzSupport::CheckAxesWhole(bars);
    const JsonValue labels = Ask(bars, {{"Function", 31}});
    if (bars.LabelBundle() != nullptr &&
        !(labels.IsObject() && labels.AsObject().count("XDataStrings") + labels.AsObject().count("DataError") == 1))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    static const bool repositoryMade = [] {
        ZDataRepository::Create();
        return true;
    }();
    (void)repositoryMade;
    JsonValue params;
    if (ReadJson(std::string_view(reinterpret_cast<const char*>(data), size), params) != JsonReadError::None ||
        !params.IsObject())
        return 0;
    {
        BarGraphViewModel bars(QUuid::createUuid());
        std::string yAxis;
        std::string interfaceId;
        PrepareBars(bars, yAxis, interfaceId);
        PutBarIds(params.AsObject(), yAxis, interfaceId);
        Ask(bars, params.AsObject());
        CheckBarsWhole(bars);
    }
    ZDataRepository::Instance()->OnDeferredDeleteTimer();
    return 0;
}
