/*
 * Builds the replies that show a table's cells, in three ways: stored rows, the single live
 * preview value of each column, and keep mode, where kept rows are joined by a preview row for the
 * next sample. A read first bounds the requested row count, then walks the columns in order and
 * collects counts, texts and attributes in a TableWindow, which FillTableDataInfo turns into the
 * "TableDataInfo" object. Reading the last rows only works out a start row and hands over to one
 * of the other reads. The preview row comes from the experiment control's first manual target,
 * which SetPreviewDataIndex moves. Statistics are added to a reply on request.
 */
#include "app/displays/table/TableViewModel.h"

#include "core/support/ColorValue.h"
#include "core/text/ZNumberFormatter.h"
#include "data/analysis/ZDataStats.h"
#include "data/bundles/base/ZDataStatsResult.h"
#include "data/bundles/kinds/IDataBundlenD.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"
#include "experiment/ZExperimentControl.h"

#include <QtCore/QVector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

constexpr int kLivePreviewState = 1;
constexpr int kNoReadableData = 2;
// HasInputForToken: the token names an input's data set.
constexpr int kMatchDataSet = 16;

// The per-column lists of a read and what it found, as "TableDataInfo"
// reports them.
struct TableWindow {
    // Set as soon as one column gives a cell, while dataIsEmpty is set by one column without
    // samples; both can be true in the same reply.
    bool dataExists = false;
    bool dataIsEmpty = false;
    int first = 0;
    // Last row reached by the widest column read, and 0 when no column gave a cell.
    int last = 0;
    // The three lists run in parallel, with one entry per column in column order; a column without
    // cells still adds its empty entry, or later columns would shift.
    JsonArray counts;
    JsonArray texts;
    JsonArray attributes;
};

void AppendCells(const QVector<ZStringDataValue>& cells, JsonArray& texts, JsonArray& attributes)
{
    // Each cell adds to both lists, so a text and its attribute word share an index.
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

// Gives an empty list when no experiment control exists, so callers need to test only for
// emptiness before they take the first target.
QVector<ZDataToken> KeepTargets()
{
    const ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    return control != nullptr ? control->GetActiveManualTargets() : QVector<ZDataToken>();
}

// The input's preview value as one cell: its display text, and its
// attribute word with the cell's kind (empty or text) in the low byte; the
// bundle's result code.
int AppendPreviewCell(ZData::IDataBundlenD& bundle, int input, JsonArray& texts, JsonArray& attributes)
{
    QString text;
    const int result = bundle.GetInputLatestValueText(static_cast<unsigned>(input), text);
    // Leaving before either list is touched keeps texts and attributes equally long when there is
    // no preview value.
    if (result != 0)
        return result;
    ZDataValue value;
    // The low byte is cleared to make room for the kind: 0x1205 becomes 0x1200 and then takes
    // KindEmpty or KindText. If the value cannot be read although its text could, the upper bits
    // are 0.
    const quint32 flags = bundle.GetInputLatestValue(static_cast<unsigned>(input), value) == 0
                              ? value.GetAttributes() & ~quint32{0xFF}
                              : 0;
    texts.emplace_back(text.toStdString());
    attributes.emplace_back(
        static_cast<double>(flags | (text.isEmpty() ? ZDataValue::KindEmpty : ZDataValue::KindText)));
    return result;
}

// The stored rows of one column in the window, as the normal read gives
// them: a shorter column is read up to its end, since the bundle's read
// fails as a whole when the window passes the column's last row.
void ReadStoredCells(ZData::IDataBundlenD& bundle, int input, int first, int rows, TableWindow& window, int& widest)
{
    QVector<ZStringDataValue> cells;
    const int samples = bundle.GetInputSampleCount(input);
    // With 10 samples, first 8 and 5 rows, min(5, 2) asks for rows 8 and 9 only. A start at 10 or
    // beyond, or a negative one, gives 0 and skips the bundle's read.
    const int available = first >= 0 && first < samples ? std::min(rows, samples - first) : 0;
    const int result = available > 0 ? bundle.GetInputValueTexts(input, first, available, cells) : kNoReadableData;
    if (result == 0 && !cells.isEmpty()) {
        window.dataExists = true;
        // widest is shared by the columns of one read, so the last index follows the longest one:
        // 2 cells from row 8 give 9, and a later column with 1 cell leaves that unchanged.
        if (cells.size() > widest) {
            widest = static_cast<int>(cells.size());
            window.last = first + widest - 1;
        }
    } else {
        cells.clear();
        // A column that has samples, but none in the window, does not count as empty.
        if (result == kNoReadableData && samples == 0)
            window.dataIsEmpty = true;
    }
    JsonArray texts;
    JsonArray attributes;
    AppendCells(cells, texts, attributes);
    // This is the column's full sample count, not the number of cells sent for the window.
    window.counts.emplace_back(samples);
    window.texts.emplace_back(std::move(texts));
    window.attributes.emplace_back(std::move(attributes));
}

// Moves the three lists out of the window, so it must be the last step that uses them.
void FillTableDataInfo(TableWindow& window, int alignedSize, double maximum, JsonObject& info)
{
    info["DataExists"] = window.dataExists;
    info["DataIsEmpty"] = window.dataIsEmpty;
    info["FirstDataIndex"] = window.first;
    info["LastDataIndex"] = window.last;
    info["AlignedSize"] = alignedSize;
    info["MaximumSize"] = maximum;
    info["ColumnCounts"] = std::move(window.counts);
    info["TableData"] = std::move(window.texts);
    info["TableDataAttrs"] = std::move(window.attributes);
}

}  // namespace

int TableViewModel::BoundedRowCount(int count)
{
    const long long largest = m_bundle != nullptr ? static_cast<long long>(m_bundle->GetMaxSampleCount(false)) : 0;
    // One row beyond the longest column is allowed, so that the blank row below the data can be
    // asked for. With 10 samples, a request for 50 becomes 11 and a negative one becomes 0.
    return static_cast<int>(std::clamp<long long>(count, 0, largest + 1));
}

void TableViewModel::ReadTableData(int first, int count, bool withStatistics, JSONRPCResponse& reply)
{
    TableWindow window;
    window.first = first;
    JsonObject info;
    const int rows = BoundedRowCount(count);
    // In live preview the requested start and count play no part: each column gives at most one
    // cell.
    if (m_bundle != nullptr && IsLivePreview()) {
        JsonArray colors;
        for (int c = 0; c < m_columns.ColumnCount(); ++c) {
            const int k = m_columns.InputOfColumn(c).value_or(-1);
            JsonArray texts;
            JsonArray attributes;
            int columnCount = 1;
            const int result = AppendPreviewCell(*m_bundle, k, texts, attributes);
            if (result == 0) {
                window.dataExists = true;
                // A column without a color adds an empty string, so that colors stay in step with
                // the columns.
                if (!AppendPreviewColor(k, colors))
                    colors.emplace_back(std::string());
            } else {
                // The count drops to 0 only for a column that has no samples at all; it stays 1
                // after another failure, though no cell is sent.
                if (result == kNoReadableData && m_bundle->GetInputSampleCount(k) == 0) {
                    columnCount = 0;
                    window.dataIsEmpty = true;
                }
                colors.emplace_back(std::string());
            }
            window.counts.emplace_back(columnCount);
            window.texts.emplace_back(std::move(texts));
            window.attributes.emplace_back(std::move(attributes));
        }
        // The preview cell is reported as row 0 whatever start was asked for; the last index has
        // stayed 0 as well.
        window.first = 0;
        info["PreviewDataIndex"] = 0;
        info["colorArray"] = std::move(colors);
    } else if (m_bundle != nullptr) {
        int widest = 0;
        for (int c = 0; c < m_columns.ColumnCount(); ++c)
            ReadStoredCells(*m_bundle, m_columns.InputOfColumn(c).value_or(-1), first, rows, window, widest);
    }
    const double maximum = m_bundle != nullptr ? static_cast<double>(m_bundle->GetMaxSampleCount(false)) : 0.0;
    FillTableDataInfo(window, m_bundle != nullptr ? m_bundle->GetAlignedCount() : 0, maximum, info);
    JsonObject result{{"TableDataInfo", std::move(info)}};
    if (withStatistics)
        GetTableStatistics(result);
    reply.result = std::move(result);
}

std::optional<TableViewModel::KeepModeInfo> TableViewModel::GetKeepModeInfo(int column, int first, int count)
{
    const int k = m_columns.InputOfColumn(column).value_or(-1);
    // An empty result means the column is not sampled by keeping, and the keep-mode read then
    // treats it as a plain stored column.
    if (m_bundle == nullptr || k < 0 || !m_bundle->IsInputKeepSampled(static_cast<unsigned>(k)))
        return std::nullopt;
    KeepModeInfo info;
    info.kept = m_bundle->GetInputSampleCount(static_cast<unsigned>(k));
    const QVector<ZDataToken> targets = KeepTargets();
    // Without a target, or with a negative target row, the next sample goes right after the kept
    // ones: 5 kept samples fill rows 0 to 4 and the preview row is 5. A window of 5 rows from row
    // 0 still shows it, one of 4 rows does not.
    info.previewRow = !targets.isEmpty() && targets.front().GetRow() >= 0 ? static_cast<unsigned>(targets.front().GetRow())
                                                                          : info.kept;
    // The window holds rows first .. first + count - 1; the preview row just
    // after it shows too, so that a window of the kept rows shows where the
    // next sample goes.
    info.previewInWindow = first >= 0 && static_cast<unsigned>(first) <= info.previewRow &&
                           info.previewRow <= static_cast<unsigned>(first) + static_cast<unsigned>(count);
    return info;
}

void TableViewModel::ReadKeepModeTableData(int first, int count, bool withStatistics, JSONRPCResponse& reply)
{
    TableWindow window;
    window.first = first;
    JsonArray colors;
    bool keepSeen = false;
    unsigned maxKept = 0;
    unsigned lastKept = 0;
    unsigned previewRow = 0;
    int widest = 0;
    // Uses the keep-mode bound, since the preview row may lie further down than the stored data.
    const int rows = BoundedKeepModeRowCount(count);
    for (int c = 0; m_bundle != nullptr && c < m_columns.ColumnCount(); ++c) {
        const int k = m_columns.InputOfColumn(c).value_or(-1);
        const std::optional<KeepModeInfo> keep = GetKeepModeInfo(c, first, rows);
        bool colored = false;
        if (!keep) {
            ReadStoredCells(*m_bundle, k, first, rows, window, widest);
        } else {
            keepSeen = true;
            // The last keep-sampled column decides both the kept count and the preview row of the
            // reply, whereas maxKept is the largest over such columns.
            lastKept = keep->kept;
            previewRow = keep->previewRow;
            QVector<ZStringDataValue> cells;
            bool show = keep->previewInWindow;
            if (keep->kept > 0) {
                maxKept = std::max(maxKept, keep->kept);
                // With 10 kept samples, first 8 and 5 rows, this gives 2. A window that starts at
                // or after the kept count gives 0, which skips the read and counts as success, so
                // the preview can still be shown.
                const int keptInWindow = first >= 0 && static_cast<unsigned>(first) < keep->kept
                                             ? static_cast<int>(std::min<unsigned>(rows, keep->kept - first))
                                             : 0;
                const int result = keptInWindow > 0 ? m_bundle->GetInputValueTexts(k, first, keptInWindow, cells) : 0;
                if (result != 0)
                    cells.clear();
                // After a failed read the kept cells are missing, and a preview added to the
                // shortened list would land in the wrong row.
                show = show && result == 0;
            }
            JsonArray texts;
            JsonArray attributes;
            AppendCells(cells, texts, attributes);
            if (show) {
                JsonArray previewText;
                JsonArray previewAttributes;
                if (AppendPreviewCell(*m_bundle, k, previewText, previewAttributes) == 0) {
                    const unsigned row = keep->previewRow;
                    // A preview at or below the end of the kept rows is appended. With 3 kept,
                    // first 0 and preview row 5, rows 3 and 4 are filled with empty cells and the
                    // preview becomes the sixth entry; the position in the list is the only thing
                    // that tells the row.
                    if (row >= keep->kept) {
                        // Rows between the kept ones and the preview stay empty.
                        const unsigned from = std::max<unsigned>(keep->kept, static_cast<unsigned>(first));
                        for (unsigned filler = from; filler < row; ++filler) {
                            texts.emplace_back(std::string());
                            attributes.emplace_back(static_cast<double>(ZDataValue::KindEmpty));
                        }
                        texts.emplace_back(previewText.front());
                        attributes.emplace_back(previewAttributes.front());
                    } else {
                        texts[row - static_cast<unsigned>(first)] = previewText.front();
                        attributes[row - static_cast<unsigned>(first)] = previewAttributes.front();
                    }
                    // Records whether a color was really added, so that the end of the loop adds
                    // the empty one exactly when it was not.
                    colored = AppendPreviewColor(k, colors);
                }
            }
            const int cellCount = static_cast<int>(texts.size());
            if (cellCount > 0) {
                window.dataExists = true;
                if (cellCount > widest) {
                    widest = cellCount;
                    window.last = first + cellCount - 1;
                }
            }
            // Unlike a stored column, a keep-sampled one reports the cells sent, with filler and
            // preview cells included.
            window.counts.emplace_back(cellCount);
            window.texts.emplace_back(std::move(texts));
            window.attributes.emplace_back(std::move(attributes));
        }
        if (!colored)
            colors.emplace_back(std::string());
    }
    double maximum = m_bundle != nullptr ? static_cast<double>(m_bundle->GetMaxSampleCount(true)) : 0.0;
    JsonObject info;
    if (keepSeen) {
        info["MaximumKept"] = static_cast<double>(maxKept);
        // The table must be tall enough for the preview row. With 5 kept, a maximum of 5 and
        // preview row 5, the maximum becomes 6; with preview row 3 it stays 5, as that row already
        // exists.
        if (previewRow >= maxKept && previewRow >= maximum)
            maximum = static_cast<double>(previewRow) + 1;
    }
    FillTableDataInfo(window, m_bundle != nullptr ? m_bundle->GetAlignedCount() : 0, maximum, info);
    info["PreviewDataIndex"] = static_cast<double>(previewRow);
    info["NumKeptPoints"] = static_cast<double>(lastKept);
    info["colorArray"] = std::move(colors);
    JsonObject result{{"TableDataInfo", std::move(info)}};
    if (withStatistics)
        GetTableStatistics(result);
    reply.result = std::move(result);
}

void TableViewModel::ReadLastTableData(int count, int recordingMode, bool withStatistics, JSONRPCResponse& reply)
{
    if (recordingMode != kKeepRecordingMode) {
        const int rows = BoundedRowCount(count);
        const int largest = m_bundle != nullptr ? static_cast<int>(m_bundle->GetMaxSampleCount(false)) : 0;
        // With 100 samples and 20 rows the read starts at 80 and ends at row 99. If more rows are
        // asked for than exist, the difference is negative and the read starts at 0.
        ReadTableData(std::max(0, largest - rows), rows, withStatistics, reply);
        return;
    }
    const int rows = BoundedKeepModeRowCount(count);
    // With 10 committed rows and a window of 5, the start becomes 10 + 2 - 5 = 7, so rows 7 to 11
    // include the last kept row 9 and row 10 below it. With 3 committed rows the window starts at
    // 0.
    const long long committed = m_bundle != nullptr ? static_cast<long long>(m_bundle->GetMaxSampleCount(true)) : 0;
    // The last kept row and the preview row below it are in view.
    int first = committed + 1 < rows ? 0 : static_cast<int>(std::min<long long>(committed + 2 - rows, INT_MAX));
    // A target moved up to an earlier row pulls the window with it: a start of 7 and a target in
    // row 2 give 2. Only the first target that feeds this table counts, hence the break.
    for (const ZDataToken& target : KeepTargets()) {
        if (m_bundle != nullptr && m_bundle->HasInputForToken(target, kMatchDataSet)) {
            if (target.GetRow() >= 0 && target.GetRow() < first)
                first = target.GetRow();
            break;
        }
    }
    ReadKeepModeTableData(first, rows, withStatistics, reply);
}

void TableViewModel::SetPreviewDataIndex(int row, JSONRPCResponse& reply)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    const QVector<ZDataToken> targets = KeepTargets();
    if (control == nullptr || targets.isEmpty()) {
        reply.result = JsonObject{{"success", false}};
        return;
    }
    const int old = targets.front().GetRow();
    // A copy of the whole token is changed in its row only, so the target keeps pointing at the
    // same data set.
    ZDataToken moved = targets.front();
    // The preview row can be no further than the row after the longest column.
    const long long largest = m_bundle != nullptr ? static_cast<long long>(m_bundle->GetMaxSampleCount(false)) : 0;
    // With a longest column of 5 samples, row 20 becomes 6 and a negative row becomes 0.
    moved.SetRow(static_cast<int>(std::clamp<long long>(row, 0, std::min<long long>(largest + 1, INT_MAX))));
    control->SetActiveManualTarget(moved);
    // The targets are fetched again so that the reply names the row the control now holds; the
    // requested row stands in only if no target is left.
    const QVector<ZDataToken> now = KeepTargets();
    const double kept = m_bundle != nullptr ? static_cast<double>(m_bundle->GetMaxSampleCount(true)) : 0.0;
    reply.result = JsonObject{{"OldPreviewDataIndex", old},
                              {"PreviewDataIndex", now.isEmpty() ? moved.GetRow() : now.front().GetRow()},
                              {"NumKeptPoints", kept},
                              {"success", true}};
}

bool TableViewModel::AppendPreviewColor(int input, JsonArray& colors)
{
    ZData::IDataInfo* dataSet = DataSetOfInput(input);
    // Nothing is appended on false, and the caller has to add its own empty entry.
    if (dataSet == nullptr)
        return false;
    colors.emplace_back(ColorToHexString(dataSet->GetSymbolColor()).toStdString());
    return true;
}

int TableViewModel::BoundedKeepModeRowCount(int count)
{
    // The preview row may lie below the longest column.
    const QVector<ZDataToken> targets = KeepTargets();
    // With a longest column of 4 samples and the preview in row 9, up to 10 rows are allowed;
    // BoundedRowCount would stop at 5 and cut the preview off. A negative target row counts as 0.
    const long long preview = !targets.isEmpty() ? std::max(0, targets.front().GetRow()) : 0;
    const long long largest = m_bundle != nullptr ? static_cast<long long>(m_bundle->GetMaxSampleCount(false)) : 0;
    return static_cast<int>(std::clamp<long long>(count, 0, std::min<long long>(std::max(largest, preview) + 1, INT_MAX)));
}

void TableViewModel::GetTableStatistics(JsonObject& result)
{
    JsonArray statistics;
    // Columns without statistics still add an object, with "DataExists" false, so positions match
    // the columns.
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
    // The size test makes sure the index Total exists before it is read below.
    if (statistics.State == 0 || statistics.Quantities.size() <= ZDataStatsResult::Total)
        return JsonObject{{"DataExists", false}};
    ZNumberFormatter formatter = m_bundle->GetInputNumberFormatter(*input);
    ZNumberFormatter countFormatter;
    ConstructCountNumberFormatter(countFormatter);
    const QList<ZPhysicalQuantity>& values = statistics.Quantities;
    ZData::IDataInfo* dataSet = DataSetOfInput(*input);
    const bool hasValues = dataSet != nullptr && dataSet->HasData();
    JsonArray texts;
    // A data set without values gives empty strings here, so the list keeps its length and the
    // total after it keeps its position.
    for (int i = ZDataStatsResult::Minimum; i <= ZDataStatsResult::StandardDeviation; ++i)
        texts.emplace_back(hasValues ? formatter.Format(values[i].ToDouble()).toStdString() : std::string());
    const ZPhysicalQuantity& total = values[ZDataStatsResult::Total];
    texts.emplace_back(countFormatter.Format(total.ToDouble()).toStdString());
    const double count = total.ToDouble();
    // A total that is not finite, negative, or 9.0e15 and above is reported as 0 in "ColumnCount";
    // the formatted text in the list is not affected.
    const bool countFits = std::isfinite(count) && count >= 0 && count < 9.0e15;
    return JsonObject{{"DataExists", true},
                      {"ColumnCount", countFits ? std::trunc(count) : 0.0},
                      {"ColumnDataStats", std::move(texts)}};
}
