/*
 * Writes measurements as text tables in two forms. The aligned table builds export bundles,
 * updates them, then writes one title line and rows that run across the inputs of all bundles. The
 * simple table reads the planned data sets directly and writes two header lines, names and labels,
 * before its rows. In both, cells go through a ZExportCellWriter into a ZExportTextOutput, and an
 * empty cell still keeps its separator, so columns stay in place. Both stop at a failed write,
 * which the caller learns from the output and not from the result.
 */
#include "data/repository/export/ZDataExport.h"

#include "core/text/LabelTemplates.h"
#include "core/text/ZLocaleSettings.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/repository/export/ZDataExportBlocks.h"
#include "data/repository/export/ZExportBlockCells.h"
#include "data/repository/export/ZExportCellWriter.h"
#include "data/repository/export/ZExportDataSetCells.h"
#include "data/repository/export/ZExportProgressPlan.h"
#include "data/repository/export/ZExportTextConstants.h"
#include "data/repository/export/ZExportTextOutput.h"

#include <algorithm>
#include <limits>
#include <vector>

// Null in gives null out, so callers need to test only the result.
ZData::IDataSource* ZDataExport::OwnerOf(ZData::IDataInfo* dataSet)
{
    return dataSet != nullptr ? dataSet->GetDataMeasurement() : nullptr;
}

QString ZDataExport::LongNameOf(const ZData::IDataSource& source) const
{
    if (UseChannelNames && source.GetShowChannelIDName())
        return FormatNameWithChannel(source.GetLongName(), source.GetChannelIDName(), false, false);
    return source.GetLongName();
}

QString ZDataExport::LabelOf(const ZData::IDataSource& source) const
{
    return FormatLabelWithUnits(LongNameOf(source), source.GetUnitName(), false, false);
}

QString ZDataExport::JoinedTitle(const QString& label, const QString& dataSetName)
{
    const QString pattern =
        ZLocaleSettings::Instance().IsRightToLeft() ? QStringLiteral("%2 %1") : QStringLiteral("%1 %2");
    // The two-argument arg replaces both places in one pass, so a "%2" inside a label is left
    // alone; chained calls would fill it. "Speed" and "Run 1" give "Speed Run 1", or "Run 1 Speed"
    // from right to left.
    return pattern.arg(label, dataSetName);
}

// Returns the largest input sample count, which becomes the number of rows to write. An input
// without a data set gets an empty title but still counts toward that result.
int ZDataExport::WriteColumnHeader(ZExportTextOutput& out, const ZExportCellWriter& cells,
                                   const QList<ZData::IDataBundle*>& bundles)
{
    QString line;
    int largest = 0;
    for (int b = 0; b < bundles.size(); ++b) {
        ZData::IDataBundle& bundle = *bundles[b];
        for (int i = 0; i < bundle.GetInputCount(); ++i) {
            if (i > 0)
                cells.AppendSeparator(line);
            largest = std::max(largest, bundle.GetInputSampleCount(i));
            ZData::IDataRead* upstream = bundle.GetInputUpstream(i);
            ZData::IDataInfo* dataSet = upstream != nullptr ? upstream->GetDataInfo() : nullptr;
            const ZData::IDataSource* source = OwnerOf(dataSet);
            if (source != nullptr)
                cells.AppendTitle(line, JoinedTitle(LabelOf(*source), dataSet->GetName()));
        }
        if (b + 1 < bundles.size())
            cells.AppendSeparator(line);
    }
    line.append(kLineFeed);
    out.Write(line);
    return largest;
}

// Inputs of 3, 1 and 3 samples give "x,,z" at row 1 of a comma table: the short input adds nothing
// between its separators.
void ZDataExport::AppendBundleRow(QString& line, ZExportBlockCells& texts, int inputs, int row,
                                  const ZExportCellWriter& cells)
{
    for (int i = 0; i < inputs; ++i) {
        if (i > 0)
            cells.AppendSeparator(line);
        // A row the input does not have, or an empty value, is an empty cell.
        texts.AppendCell(line, cells, i, row);
    }
}

bool ZDataExport::WriteAlignedTable(ZExportTextOutput& out, int kind, int mode)
{
    const ZExportCellWriter cells =
        ZExportCellWriter::ForTable(kind, ZLocaleSettings::Instance().GetDecimalSeparator());
    QList<QUuid> euids;
    if (IdentifyAllDataMeasurements(euids) == 0)
        return false;
    QList<ZData::IDataBundle*> bundles;
    if (BuildExportBundles(euids, {}, mode, bundles) == 0)
        return false;

    const int steps = bundles.size() + 1;
    qint64 total = 0;
    int longest = 0;
    for (ZData::IDataBundle* bundle : std::as_const(bundles)) {
        int largest = 0;
        int sum = 0;
        // These counts are taken before the update and serve only the progress plan; the row count
        // comes from the header afterwards.
        bundle->GetSampleCountLimits(kUnlimitedRows, largest, sum);
        total += sum;
        longest = std::max(longest, largest);
    }
    // With 25000 rows the step is 10000 and the count 4: reports at rows 0, 10000 and 20000, and
    // one for the end.
    const ZExportProgressPlan plan = ZExportProgressPlan::Make(total, longest, ExportProgress.HandlerCount() > 0);
    const bool report = plan.reporting;

    Cancelled = false;
    bool result = false;
    // A true return from RaiseProgress stops the export, and result then stays false. Without
    // reporting it is not called at all.
    const bool started = !report || (!RaiseProgress(0, 0, steps) && !RaiseProgress(0, 1, steps));
    if (started && UpdateExportBundles(bundles, kUnlimitedRows, report)) {
        // Must follow the update, as must the ZExportBlockCells below: both take the inputs'
        // sample counts here and do not ask again while the rows are written.
        const int rows = std::min(kUnlimitedRows, WriteColumnHeader(out, cells, bundles));
        if (!report || (!RaiseProgress(2, 0, plan.count) && !RaiseProgress(2, 1, plan.count))) {
            // Built in the order of bundles, so index b means the same bundle in both. Each
            // element refers to its bundle and must be gone before the bundles are released.
            std::vector<ZExportBlockCells> texts;
            for (ZData::IDataBundle* bundle : std::as_const(bundles))
                texts.emplace_back(*bundle, Repository()->GetBundleDetail(bundle), cells);
            for (int r = 0; r < rows && !out.HasFailed(); ++r) {
                // Each row ends with a line feed, so the line is never empty.
                QString& line = out.BeginLine();
                for (int b = 0; b < bundles.size(); ++b) {
                    AppendBundleRow(line, texts[static_cast<std::size_t>(b)], bundles[b]->GetInputCount(), r, cells);
                    if (b + 1 < bundles.size())
                        cells.AppendSeparator(line);
                    else
                        line.append(kLineFeed);
                }
                out.EndLine();
                if (plan.ReportsRow(r) && RaiseProgress(2, 2, 1))
                    break;
            }
            result = !report || (!RaiseProgress(2, 3, 0) && !RaiseProgress(0, 3, 0));
        }
    }
    // Reached after a cancelled or failed run too, so bundles once built are released on each path
    // from there.
    ReleaseExportBundles(bundles);
    return result;
}

bool ZDataExport::WriteSimpleTable(ZExportTextOutput& out, int kind)
{
    const ZExportCellWriter cells(FieldSeparator(kind), false);
    QList<QUuid> euids;
    if (IdentifyAllDataMeasurements(euids) == 0)
        return false;
    std::vector<ZExportDataSetCells> columns;
    for (const Block& block : PlanBlocks(euids, 1)) {
        for (const Block::Column& column : block.columns) {
            const QUuid id = column.dataSet->GetDataSetID();
            if (ZData::IDataRead* reader = column.measurement->GetDataRead(id)) {
                const ZDataSet* dataSet = column.measurement->GetDataSetByID(id);
                // Block reading is allowed only when the reader is the data set itself. For any
                // other reader the data set's rows need not be the reader's, so null selects
                // single reads.
                columns.emplace_back(*reader, static_cast<const ZData::IDataRead*>(dataSet) == reader ? dataSet
                                                                                                   : nullptr);
            }
        }
    }
    // Having measurements but no readable column counts as success, with nothing written; having
    // no measurements returned false above.
    if (columns.empty())
        return true;

    QString names;
    QString labels;
    unsigned rows = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            cells.AppendSeparator(names);
            cells.AppendSeparator(labels);
        }
        // The separators are already in both lines, so a missing data set or source leaves an
        // empty header cell and later columns do not shift.
        ZData::IDataInfo* dataSet = columns[i].Reader().GetDataInfo();
        if (dataSet != nullptr)
            cells.AppendCell(names, dataSet->GetName());
        if (const ZData::IDataSource* source = OwnerOf(dataSet))
            cells.AppendCell(labels, LabelOf(*source));
        rows = std::max(rows, columns[i].Count());
    }
    names.append(kLineFeed);
    labels.append(kLineFeed);
    out.Write(names);
    out.Write(labels);

    QString line;
    for (unsigned r = 0; r < rows && !out.HasFailed(); ++r) {
        // Empties the text but keeps its room for the next row.
        line.truncate(0);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                cells.AppendSeparator(line);
            columns[i].AppendCell(line, cells, r);
        }
        line.append(kLineFeed);
        out.Write(line);
    }
    return true;
}
