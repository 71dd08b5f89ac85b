/*
 * Reads a stretch of a run and turns it into pixel data for the page. ReadData finds the axis,
 * bundle and plot area, sets up a GraphPixelWalk, feeds it blocks of points and writes the walk's
 * result with the row where the next read should begin. During the walk a callback may ask for
 * error bars, which are worked out first as data values and then as pixel rows. The page continues
 * a long run by passing that next row and its last pixel back in.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/displays/graph/GraphKeys.h"
#include "app/displays/graph/GraphPixelWalk.h"
#include "app/viewmodels/JsonKeys.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/ZPhysicalQuantity.h"
#include "data/values/ZUnitConverter.h"

#include <QtCore/QVector>

#include <algorithm>
#include <optional>
#include <utility>
#include <cmath>
#include <limits>

namespace {

// Ends the reading loop normally; other nonzero codes from a block read are answered as errors.
constexpr int kReadPastEnd = 2;
constexpr int kNoBundle = 8;
constexpr int kCrossRunAverageGroupForBars = 14;
constexpr int kCrossRunSpreadGroupForBars = 15;
// A last pixel with both coordinates at the int maximum means there is none, so ReadData does not
// seed the walk from it.
constexpr QPoint kNoLastPixel(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
// The points fetched in one block: a long run is walked without holding all
// of it at once.
constexpr unsigned kReadBlockPoints = 65536;

JsonArray StatisticsOfInput(ZData::IDataBundle& bundle, int input)
{
    JsonArray values;
    for (const ZPhysicalQuantity& quantity : bundle.GetInputStatistics(input).Quantities)
        values.emplace_back(QuantityToFiniteDouble(quantity));
    return values;
}

}  // namespace

// Falls back to group type 1 when the input has no upstream or the upstream has no data set.
int GraphViewModel::InputDataGroupType(ZData::IDataBundle& bundle, int input)
{
    ZData::IDataRead* upstream = bundle.GetInputUpstream(input);
    ZData::IDataInfo* dataSet = upstream == nullptr ? nullptr : upstream->GetDataInfo();
    return dataSet == nullptr ? 1 : dataSet->GetDataGroupType();
}

// Returns 0 with an empty object when the axis, interface or plot area is unknown. A missing
// bundle returns kNoBundle without touching the reply, and a failed block read returns its own
// code.
int GraphViewModel::ReadData(const QUuid& axisId, const QUuid& interfaceId, quint32 beginIndex,
                             quint32 maxPixelPoints, QPoint lastPixelPoint, qint32 maxDataPoints,
                             JSONRPCResponse& reply)
{
    const bool isActiveRun = m_activeRunInterface != nullptr && m_activeRunInterface->GetBundleId() == interfaceId;
    const auto axisEntry = m_yAxes.constFind(axisId);
    if (axisEntry == m_yAxes.constEnd() || (!m_dataInterfaces.contains(interfaceId) && !isActiveRun)) {
        reply.result = JsonObject{};
        return 0;
    }
    ZData::IDataBundle2D* bundle = GetDataInterface(interfaceId);
    if (bundle == nullptr) {
        // The active run may be absent from the view's own interfaces, so it is taken from
        // m_activeRunInterface instead, provided it is a two-dimensional bundle.
        if (!isActiveRun)
            return kNoBundle;
        bundle = dynamic_cast<ZData::IDataBundle2D*>(m_activeRunInterface);
        if (bundle == nullptr)
            return kNoBundle;
    }
    const GraphAxis& axis = axisEntry.value();
    const bool hasSelection = bundle->HasSelections();
    const auto plotAreaEntry = m_plotAreas.constFind(axis.plotAreaId);
    if (axis.plotAreaId.isNull() || plotAreaEntry == m_plotAreas.constEnd()) {
        reply.result = JsonObject{};
        return 0;
    }
    const PlotArea& plotArea = plotAreaEntry.value();
    const int dataGroupType = InputDataGroupType(*bundle, 1);
    const ZDataValue firstY = GetFirstDependentValue(*bundle);
    // The first y value alone decides this for the whole run. It keeps the walk from being seeded
    // and is reported to the page.
    const bool preRecording = firstY.IsPresent() && (firstY.GetAttributes() & GraphPixelWalk::PendingBit) != 0;
    const auto optionsEntry = m_errorBars.constFind(axis.token.GetEUID());
    const bool errorBars = optionsEntry != m_errorBars.constEnd() && optionsEntry->enabled;
    const ErrorBarOptions options = errorBars ? optionsEntry.value() : ErrorBarOptions();

    const GraphPixelMapping mapping{m_xAxis.minimum,       m_xAxis.scale,         axis.minimum,
                                    axis.scale,            plotArea.xPixelOffset, plotArea.yPixelOffset,
                                    plotArea.pixelHeight,  plotArea.pixelWidth};
    GraphPixelWalk::Options walkOptions;
    walkOptions.drawing = InterfaceDrawing();
    walkOptions.lastPixel = lastPixelPoint;
    walkOptions.bundleHasSelection = hasSelection;
    walkOptions.skipPending = !m_includePending && !isActiveRun;
    walkOptions.maxPixelPoints = maxPixelPoints;
    if (errorBars) {
        // Captures locals of this method by reference, so the callback must not be used after
        // ReadData returns. The walk that holds it is itself a local.
        walkOptions.errorBarRows = [&](quint32 index, double y, double& lower, double& upper) {
            return ComputeErrorBarPixels(axis.token, index, dataGroupType, y, plotArea.pixelHeight,
                                         plotArea.yPixelOffset, axis.scale, axis.minimum, lower, upper, options);
        };
    }
    GraphPixelWalk walk(mapping, std::move(walkOptions));

    // Continues the line from the pixel where the previous read ended, which belongs to row
    // beginIndex - 1. Testing for 0 first keeps that unsigned subtraction from wrapping.
    if (beginIndex != 0 && lastPixelPoint.x() >= 0 && lastPixelPoint.y() >= 0 && lastPixelPoint != kNoLastPixel &&
        !preRecording) {
        ZDataValue x;
        ZDataValue y;
        const bool seedHasBars = errorBars && bundle->GetPoint(beginIndex - 1, x, y) == 0;
        walk.AddSeed(lastPixelPoint, beginIndex - 1, seedHasBars ? std::optional<double>(y.ToDouble()) : std::nullopt);
    }
    const int aligned = bundle->GetAlignedCount();
    const unsigned pointCount = aligned > 0 ? static_cast<unsigned>(aligned) : 0;
    if (IsManualRecordingActive() && bundle->GetPointCount() != 0)
        walk.DropSeedPixel();

    // A negative limit reads everything after the start.
    const unsigned limit = maxDataPoints < 0 ? std::numeric_limits<unsigned>::max() : static_cast<unsigned>(maxDataPoints);
    // Counts from the run's full length, not from what lies after beginIndex; the loop also stops
    // when a block comes back past the end or empty. A run of 150000 points read from row 0 takes
    // blocks of 65536, 65536 and 18928.
    unsigned remaining = std::min(pointCount, limit);
    quint64 index = beginIndex;
    bool readAny = false;
    QVector<ZDataValue> xs;
    QVector<ZDataValue> ys;
    while (remaining > 0 && !walk.IsFull()) {
        unsigned count = std::min(remaining, kReadBlockPoints);
        const int error = index > std::numeric_limits<unsigned>::max()
                              ? kReadPastEnd
                              : bundle->GetPoints(static_cast<unsigned>(index), count, xs, ys);
        if (error == kReadPastEnd)
            break;
        // Gives up the blocks already walked: the reply is reset and carries only the error.
        if (error != 0) {
            JsonObject unused;
            reply.result = JsonObject{};
            SetDataError(reply, unused, error);
            qDebug("Graph View Model readData error %d", error);
            return error;
        }
        // The arrays may be shorter than the count, and the walk gets bare pointers, so the
        // smaller number keeps it within both. A count of 0 must end the loop, as remaining would
        // never shrink.
        count = std::min<unsigned>(count, static_cast<unsigned>(std::min(xs.size(), ys.size())));
        if (count == 0)
            break;
        readAny = true;
        walk.AddPoints(static_cast<quint32>(index), xs.constData(), ys.constData(), count);
        index += count;
        remaining -= count;
    }
    walk.Finish();
    // A full walk may stop inside a block, so the next read has to resume at the row the walk
    // names rather than after the whole block.
    if (walk.IsFull())
        index = walk.ResumeIndex();

    JsonObject result;
    walk.WriteTo(result);
    if (readAny)
        AddStatisticsToResult(*bundle, result);
    // While manual recording is active the next read starts again from row 0, so more data is
    // reported as long as the run has any points.
    const quint64 next = IsManualRecordingActive() ? 0 : index;
    result[GraphKeys::NextDataPointIndex] = static_cast<double>(next);
    result[GraphKeys::MoreDataToGet] = pointCount != 0 && next < pointCount;
    result[GraphKeys::PreRecording] = preRecording;
    reply.result = std::move(result);
    return 0;
}

GraphDrawing GraphViewModel::InterfaceDrawing() const
{
    return GraphDrawing::ConnectedLine;
}

// Gives the bar's ends in data units, or false when there is no bar to draw. Ten percent either
// way on a y of 50 gives 45 and 55.
bool GraphViewModel::ComputeErrorBarValues(const ZDataToken& token, quint32 index, int dataGroupType, double y,
                                           double& lower, double& upper, const ErrorBarOptions& options)
{
    lower = 0.0;
    upper = 0.0;
    switch (options.errorBarType) {
    case ErrorBarOptions::FixedValues:
        lower = y - options.errorValueBelow;
        upper = y + options.errorValueAbove;
        return true;
    case ErrorBarOptions::PercentOfValue:
        lower = y - options.percentErrorBelow / 100.0 * y;
        upper = y + options.percentErrorAbove / 100.0 * y;
        return true;
    case ErrorBarOptions::CrossRunSpread: {
        // Spread bars apply only to data of the cross-run average group; other data gets no bar.
        if (dataGroupType != kCrossRunAverageGroupForBars)
            return false;
        ZDataValue spread;
        ReadCrossRunSpread(token, index, spread);
        // A missing spread makes both ends NaN and the method still returns true. Otherwise half
        // the spread goes to either side: 4 around a y of 10 gives 8 and 12.
        const double s = spread.IsPresent() ? spread.ToDouble() : std::numeric_limits<double>::quiet_NaN();
        lower = y - s * 0.5;
        upper = y + s * 0.5;
        return true;
    }
    default:
        return false;
    }
}

bool GraphViewModel::ComputeErrorBarPixels(const ZDataToken& token, quint32 index, int dataGroupType, double y,
                                           double pixelHeight, double yPixelOffset, double scale, double minimum,
                                           double& lower, double& upper, const ErrorBarOptions& options)
{
    double low = 0.0;
    double high = 0.0;
    if (!ComputeErrorBarValues(token, index, dataGroupType, y, low, high, options))
        return false;
    // Only the vertical members are filled in, since RowOf is the only mapping used here.
    GraphPixelMapping mapping;
    mapping.yMinimum = minimum;
    mapping.yScale = scale;
    // An offset outside the quint32 range, or NaN, becomes 0, because converting such a double
    // would be undefined.
    mapping.yPixelOffset = yPixelOffset >= 0 && yPixelOffset <= std::numeric_limits<quint32>::max()
                               ? static_cast<quint32>(yPixelOffset)
                               : 0;
    mapping.pixelHeight = static_cast<qint32>(pixelHeight);
    lower = mapping.RowOf(low);
    upper = mapping.RowOf(high);
    return true;
}

// Takes the first spread data set of the token's measurement that has a reader, and converts its
// value from the measurement's base unit to the token's unit. If none is found, spread keeps the
// caller's value.
void GraphViewModel::ReadCrossRunSpread(const ZDataToken& token, quint32 index, ZDataValue& spread)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataMeasurement* measurement = repository == nullptr ? nullptr
                                                                 : repository->GetSourceWithDataSets(token.GetEUID());
    if (measurement == nullptr)
        return;
    QList<ZData::IDataInfo*> spreads;
    measurement->GetDataSetsOfGroupType(spreads, kCrossRunSpreadGroupForBars);
    for (ZData::IDataInfo* dataSet : spreads) {
        if (dataSet->GetDataGroupType() != kCrossRunSpreadGroupForBars || dataSet->GetDataRead() == nullptr)
            continue;
        ZDataValue value;
        dataSet->GetDataRead()->GetDependentValue(index, value);
        ZUnitConverter converter;
        converter.SetBaseUnit(measurement->GetBaseUnit());
        converter.SetConverterUnit(token.GetUnitType());
        converter.ConvertFromBaseUnit(value);
        spread = value;
        return;
    }
}

void GraphViewModel::AddStatisticsToResult(ZData::IDataBundle2D& bundle, JsonObject& result)
{
    // The order is fixed: the statistics of input 0 come first, then those of input 1.
    result[JsonKeys::Statistics] = JsonArray{StatisticsOfInput(bundle, 0), StatisticsOfInput(bundle, 1)};
}
