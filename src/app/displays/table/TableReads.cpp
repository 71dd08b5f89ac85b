#include "app/displays/table/TableViewModel.h"

#include "core/support/ColorValue.h"
#include "core/text/ZNumberFormatter.h"
#include "data/analysis/ZDataStats.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "experiment/ZExperimentControl.h"

#include <QtCore/QVector>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int kLivePreviewState = 1;
constexpr int kNoReadableData = 2;

// The per-column lists of a read and what it found, as "TableDataInfo"
// reports them.
struct TableWindow {
    bool dataExists = false;
    bool dataIsEmpty = false;
    int first = 0;
    int last = 0;
    JsonArray counts;
    JsonArray texts;
    JsonArray attributes;
};

void AppendCells(const QVector<ZStringDataValue>& cells, JsonArray& texts, JsonArray& attributes)
{
    for (const ZStringDataValue& cell : cells) {
        texts.emplace_back(cell.GetText().toStdString());
        attributes.emplace_back(static_cast<double>(cell.GetAttributes()));
    }
}


bool IsLivePreview()
{
    const ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr && control->GetState() == kLivePreviewState;
}

}  // namespace

int TableViewModel::BoundedRowCount(int count)
{
    const long long largest = m_bundle != nullptr ? static_cast<long long>(m_bundle->GetMaxSampleCount(false)) : 0;
    return static_cast<int>(std::clamp<long long>(count, 0, largest + 1));
}

void TableViewModel::ReadTableData(int first, int count, bool withStatistics, JSONRPCResponse& reply)
{
    TableWindow window;
    window.first = first;
    JsonObject info;
    const int rows = BoundedRowCount(count);
    if (m_bundle != nullptr && IsLivePreview()) {
        JsonArray colors;
        for (int c = 0; c < m_columns.ColumnCount(); ++c) {
            const int k = m_columns.InputOfColumn(c).value_or(-1);
            JsonArray texts;
            JsonArray attributes;
            int columnCount = 1;
            QString text;
            ZData::IDataInfo* dataSet = DataSetOfInput(k);
            const int result = m_bundle->GetInputLatestValueText(static_cast<unsigned>(k), text);
            if (result == 0) {
                texts.emplace_back(text.toStdString());
                attributes.emplace_back(static_cast<double>(text.isEmpty() ? ZDataValue::KindEmpty : ZDataValue::KindText));
                window.dataExists = true;
            } else if (result == kNoReadableData && m_bundle->GetInputSampleCount(k) == 0) {
                columnCount = 0;
                window.dataIsEmpty = true;
            }
            colors.emplace_back(result == 0 && dataSet != nullptr ? ColorToHexString(dataSet->GetSymbolColor()).toStdString()
                                                                  : std::string());
            window.counts.emplace_back(columnCount);
            window.texts.emplace_back(std::move(texts));
            window.attributes.emplace_back(std::move(attributes));
        }
        window.first = 0;
        info["PreviewDataIndex"] = 0;
        info["colorArray"] = std::move(colors);
    } else if (m_bundle != nullptr) {
        int widest = 0;
        for (int c = 0; c < m_columns.ColumnCount(); ++c) {
            const int k = m_columns.InputOfColumn(c).value_or(-1);
            QVector<ZStringDataValue> cells;
            // The bundle's read fails as a whole when the window passes the
            // column's last row, so a shorter column is read up to its end.
            const int samples = m_bundle->GetInputSampleCount(k);
            const int available = first >= 0 && first < samples ? std::min(rows, samples - first) : 0;
            const int result =
                available > 0 ? m_bundle->GetInputValueTexts(k, first, available, cells) : kNoReadableData;
            if (result == 0 && !cells.isEmpty()) {
                window.dataExists = true;
                if (cells.size() > widest) {
                    widest = static_cast<int>(cells.size());
                    window.last = first + widest - 1;
                }
            } else {
                cells.clear();
                if (result == kNoReadableData && samples == 0)
                    window.dataIsEmpty = true;
            }
            JsonArray texts;
            JsonArray attributes;
            AppendCells(cells, texts, attributes);
            window.counts.emplace_back(samples);
            window.texts.emplace_back(std::move(texts));
            window.attributes.emplace_back(std::move(attributes));
        }
    }
    info["DataExists"] = window.dataExists;
    info["DataIsEmpty"] = window.dataIsEmpty;
    info["FirstDataIndex"] = window.first;
    info["LastDataIndex"] = window.last;
    info["AlignedSize"] = m_bundle != nullptr ? m_bundle->GetAlignedCount() : 0;
    info["MaximumSize"] = m_bundle != nullptr ? static_cast<double>(m_bundle->GetMaxSampleCount(false)) : 0.0;
    info["ColumnCounts"] = std::move(window.counts);
    info["TableData"] = std::move(window.texts);
    info["TableDataAttrs"] = std::move(window.attributes);
    JsonObject result{{"TableDataInfo", std::move(info)}};
    if (withStatistics)
        GetTableStatistics(result);
    reply.result = std::move(result);
}

void TableViewModel::ReadLastTableData(int count, bool withStatistics, JSONRPCResponse& reply)
{
    const int rows = BoundedRowCount(count);
    const int largest = m_bundle != nullptr ? static_cast<int>(m_bundle->GetMaxSampleCount(false)) : 0;
    ReadTableData(std::max(0, largest - rows), rows, withStatistics, reply);
}

void TableViewModel::GetTableStatistics(JsonObject& result)
{
    JsonArray statistics;
    for (int c = 0; c < m_columns.ColumnCount(); ++c)
        statistics.emplace_back(GetColumnStatistics(c));
    result["TableDataStats"] = std::move(statistics);
}

JsonObject TableViewModel::GetColumnStatistics(int column)
{
    const std::optional<int> input = m_columns.InputOfColumn(column);
    if (m_bundle == nullptr || !input)
        return JsonObject{{"DataExists", false}};
    const ZDataStatsResult statistics = m_bundle->GetInputStatistics(*input);
    if (statistics.State == 0 || statistics.Quantities.size() <= ZDataStatsResult::Total)
        return JsonObject{{"DataExists", false}};
    ZNumberFormatter formatter = m_bundle->GetInputNumberFormatter(*input);
    ZNumberFormatter countFormatter;
    ConstructCountNumberFormatter(countFormatter);
    const QList<ZPhysicalQuantity>& values = statistics.Quantities;
    ZData::IDataInfo* dataSet = DataSetOfInput(*input);
    const bool hasValues = dataSet != nullptr && dataSet->HasData();
    JsonArray texts;
    for (int i = ZDataStatsResult::Minimum; i <= ZDataStatsResult::StandardDeviation; ++i)
        texts.emplace_back(hasValues ? formatter.Format(values[i].ToDouble()).toStdString() : std::string());
    const ZPhysicalQuantity& total = values[ZDataStatsResult::Total];
    texts.emplace_back(countFormatter.Format(total.ToDouble()).toStdString());
    const double count = total.ToDouble();
    const bool countFits = std::isfinite(count) && count >= 0 && count < 9.0e15;
    return JsonObject{{"DataExists", true},
                      {"ColumnCount", countFits ? std::trunc(count) : 0.0},
                      {"ColumnDataStats", std::move(texts)}};
}
