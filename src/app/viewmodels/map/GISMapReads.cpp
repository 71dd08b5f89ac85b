/*
 * Reads longitude, latitude and an attached measurement from the map's data bundle and turns them
 * into JSON rows for the page. ReadPositions serves one window of rows from whatever the inputs
 * are bound to, while ReadWholeRun binds them to a run for the length of the request, reads it in
 * blocks, adds the minimum and maximum, and then restores the bindings. Both go through
 * AppendPositionRows and AddPreview, and both answer a failed read with a result holding nothing
 * but the error code. The bundle is shared state, so the order of rebinding, reading and restoring
 * matters.
 */
#include "app/viewmodels/map/GISMapViewModel.h"

#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "app/viewmodels/map/MapKeys.h"
#include "core/text/ZNumberFormatter.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataRead.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int kMapNoReader = 8;
// Rows read at a time for a whole run, so that no one read asks the bundle
// for more rows than a run can hold.
constexpr int kMapRunBlockRows = 4096;

// Pending is one bit among the attributes, so it is masked out instead of compared for equality.
bool IsPendingMapValue(const ZDataValue& value)
{
    return (value.GetAttributes() & ZDataValue::Pending) != 0;
}

double MapValueNumber(const ZDataValue& value)
{
    return value.IsPresent() ? value.ToDouble() : std::numeric_limits<double>::quiet_NaN();
}

void SetMapDataError(JSONRPCResponse& reply)
{
    reply.result = JsonObject{{JsonKeys::DataError, kMapNoReader}};
}

double MapStatistic(const QList<ZPhysicalQuantity>& values, int i)
{
    // The list can be shorter than the index asked for, for instance empty, so the size is tested
    // before the element is touched.
    return i < values.size() && values[i].IsDefined() ? values[i].ToDouble()
                                                       : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// Adds the rows of one window behind those already in the array. It returns false only when a text
// read fails on live data, and then before adding a row or setting longitudeDelivered.
bool GISMapViewModel::AppendPositionRows(int first, int count, bool live, JsonArray& rows, int& longitudeDelivered)
{
    std::array<QVector<ZDataValue>, kInputCount> values;
    std::array<QVector<ZStringDataValue>, kInputCount> texts;
    for (int input = 0; input < kInputCount; ++input) {
        // Only the rows the input holds are asked for: a text read past the
        // end fails.
        const int held = m_bundle->GetInputSampleCount(input);
        // With 100 rows held, a read of 50 from row 90 asks for 10. A window that starts at or
        // past the end asks for none and leaves that input's vectors empty.
        const int available = first < held ? std::min(count, held - first) : 0;
        if (available <= 0)
            continue;
        m_bundle->GetInputValues(input, first, available, values[input]);
        // Without live data a failed text read is tolerated, and the missing texts come out as
        // empty strings.
        if (m_bundle->GetInputValueTexts(input, first, available, texts[input]) != 0 && live)
            return false;
    }
    // Counted before the inputs are paired and pending rows dropped, so a caller can tell whether
    // the window was full even if fewer rows were added.
    longitudeDelivered = static_cast<int>(values[kLongitudeInput].size());
    // A row needs a value from each input: with 10, 10 and 7 values, 7 rows are considered.
    const auto rowCount = std::min({values[0].size(), values[1].size(), values[2].size()});
    const auto text = [&texts](int input, qsizetype row) {
        return row < texts[input].size() ? HandlerParams::Utf8(texts[input][row].GetText()) : std::string();
    };
    for (qsizetype row = 0; row < rowCount; ++row) {
        const ZDataValue& longitude = values[kLongitudeInput][row];
        const ZDataValue& latitude = values[kLatitudeInput][row];
        const ZDataValue& attached = values[kAttachedInput][row];
        // A row with a pending part is left out entirely; one with an invalid part is kept below
        // and marked with IsValueEmpty.
        if (IsPendingMapValue(longitude) || IsPendingMapValue(latitude) || IsPendingMapValue(attached))
            continue;
        rows.push_back(JsonObject{
            {JsonKeys::Longitude, MapValueNumber(longitude)},
            {JsonKeys::LongitudeFormatted, text(kLongitudeInput, row)},
            {JsonKeys::Latitude, MapValueNumber(latitude)},
            {JsonKeys::LatitudeFormatted, text(kLatitudeInput, row)},
            {JsonKeys::AttachedMeasurementValue, MapValueNumber(attached)},
            {JsonKeys::AttachedMeasurementFormatted, text(kAttachedInput, row)},
            {JsonKeys::IsValueEmpty, !(longitude.IsValid() && latitude.IsValid() && attached.IsValid())},
        });
    }
    return true;
}

void GISMapViewModel::AddPreview(JsonObject& result)
{
    // A value being recorded but not yet aligned: the bundle has one only
    // while data are collected.
    std::array<ZDataValue, kInputCount> preview;
    for (int input = 0; input < kInputCount; ++input) {
        // The preview is all or nothing: if one input has no latest value, the key is not added to
        // the result.
        if (m_bundle->GetInputLatestValue(static_cast<unsigned>(input), preview[input]) != 0)
            return;
    }
    result[MapKeys::PreviewData] = JsonObject{
        {JsonKeys::Longitude, MapValueNumber(preview[kLongitudeInput])},
        {JsonKeys::Latitude, MapValueNumber(preview[kLatitudeInput])},
        {JsonKeys::AttachedMeasurementValue, MapValueNumber(preview[kAttachedInput])},
        {JsonKeys::IsValueEmpty,
         !(preview[0].IsValid() && preview[1].IsValid() && preview[2].IsValid())},
    };
}

// The run number is only echoed in the reply; the rows come from the current bindings.
void GISMapViewModel::ReadPositions(int runNumber, int first, int count, JSONRPCResponse& reply)
{
    if (!HasAllInputs() || !m_bundle->InputHasDataSetSource(kAttachedInput)) {
        SetMapDataError(reply);
        return;
    }
    ZData::IDataRead* position = m_bundle->GetInputUpstream(kLongitudeInput);
    const bool live = position != nullptr && position->GetSampleCount() > 0;
    // Negative arguments count as 0, and a count of 0 gives an empty row list with HasMoreData
    // false.
    const int from = std::max(first, 0);
    const int wanted = std::max(count, 0);
    JsonArray rows;
    int delivered = 0;
    if (!AppendPositionRows(from, wanted, live, rows, delivered)) {
        SetMapDataError(reply);
        return;
    }
    JsonObject result;
    AddPreview(result);
    result[MapKeys::Data] = std::move(rows);
    // A full window suggests there is more. With 100 rows held and windows of 50, the second read
    // still says true, and a third read from row 100 delivers 0 and says false.
    result[MapKeys::HasMoreData] = delivered >= wanted && wanted > 0 && live;
    result[JsonKeys::RunNumber] = runNumber;
    reply.result = std::move(result);
}

void GISMapViewModel::ReadWholeRun(int runNumber, JSONRPCResponse& reply)
{
    if (!HasAllInputs()) {
        SetMapDataError(reply);
        return;
    }
    // Inputs that read the run already keep their binding, and with it
    // their finished statistics; the others read it for this request only.
    std::array<ZDataToken, kInputCount> tokens;
    std::array<bool, kInputCount> moved{};
    // Change handling is off while the inputs are moved, so this method's own rebinding does not
    // reach it as data changes. The early return above comes before this point; every later path
    // runs on to SubscribeDataChanges.
    UnsubscribeDataChanges();
    m_bundle->BeginUpdate();
    const QUuid runId = MapRunId(runNumber);
    for (int input = 0; input < kInputCount; ++input) {
        tokens[input] = m_bundle->GetInputToken(input);
        // A run number of 0 or less names no run an input could already be reading, so each input
        // is rebound.
        moved[input] = runNumber <= 0 || MapRunNumberOfToken(tokens[input]) != runNumber;
        if (moved[input])
            RebindInputToRun(input, runId);
    }
    // Comes after the last rebinding and before the first read, so the counts, rows and statistics
    // below are taken from the requested run.
    m_bundle->UpdateData(-1, false);

    if (m_bundle->InputHasDataSetSource(kAttachedInput)) {
        ZData::IDataRead* position = m_bundle->GetInputUpstream(kLongitudeInput);
        const bool live = position != nullptr && position->GetSampleCount() > 0;
        int held = 0;
        // The longest input sets the range. Blocks past the end of a shorter one add no rows,
        // because AppendPositionRows pairs only up to the shortest.
        for (int input = 0; input < kInputCount; ++input)
            held = std::max(held, m_bundle->GetInputSampleCount(input));
        JsonArray rows;
        bool readable = true;
        // A run of 10000 rows is read as 4096, 4096 and 1808. A failed block ends the loop, and
        // the rows gathered so far are dropped in favor of the error reply.
        for (int first = 0; first < held && readable; first += kMapRunBlockRows) {
            int delivered = 0;
            readable = AppendPositionRows(first, std::min(kMapRunBlockRows, held - first), live, rows, delivered);
        }
        if (readable) {
            JsonObject result;
            AddPreview(result);
            result[MapKeys::Data] = std::move(rows);
            // The whole run was read.
            result[MapKeys::HasMoreData] = false;
            result[JsonKeys::RunNumber] = runNumber;
            // Must be read before the sources are restored, since the statistics belong to the run
            // the input is bound to now.
            const QList<ZPhysicalQuantity> statistics = m_bundle->GetInputStatistics(kAttachedInput).Quantities;
            const double minimum = MapStatistic(statistics, ZDataStatsResult::Minimum);
            const double maximum = MapStatistic(statistics, ZDataStatsResult::Maximum);
            ZNumberFormatter formatter = m_bundle->GetInputNumberFormatter(kAttachedInput);
            result[MapKeys::MinValue] = minimum;
            result[MapKeys::MinValueFormatted] = HandlerParams::Utf8(formatter.Format(minimum));
            result[MapKeys::MaxValue] = maximum;
            result[MapKeys::MaxValueFormatted] = HandlerParams::Utf8(formatter.Format(maximum));
            reply.result = std::move(result);
        } else {
            SetMapDataError(reply);
        }
    } else {
        SetMapDataError(reply);
    }

    // Reached after errors too. Only the moved inputs get their saved token back; setting the
    // others again would disturb the binding they were meant to keep.
    for (int input = 0; input < kInputCount; ++input) {
        if (moved[input])
            m_bundle->SetInputSource(input, tokens[input]);
    }
    // The update closes after the old sources are back, and change handling resumes last, so it
    // starts again on the original bindings.
    m_bundle->EndUpdate(false);
    SubscribeDataChanges();
}
