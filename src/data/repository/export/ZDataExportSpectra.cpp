/*
 * Turns a list of column items into bundles that share a time or wavelength column, and writes
 * them side by side as one text table. GroupSpectrumItems cuts the list into blocks, and
 * BuildSpectrumBundles makes a bundle of each and notes in ColumnCodes which item every input came
 * from. WriteSpectrumHeader looks these codes up by bundle position and item index, so
 * WriteSpectrumTable must get the same items and the bundles in the order they were built.
 * WriteSpectrumTable updates the bundles, writes header, data and side columns, and finally
 * releases the bundles.
 */
#include "data/repository/export/ZDataExport.h"

#include "core/text/LabelTemplates.h"
#include "core/text/ZNumberFormatter.h"
#include "data/analysis/ZQuickCalcAdapter.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/datasets/IDataInfo.h"
#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/base/ZDataMeasurement.h"
#include "data/repository/ZDataRepository.h"
#include "data/repository/export/ZExportCellWriter.h"
#include "data/repository/export/ZExportTextConstants.h"
#include "data/repository/export/ZExportTextOutput.h"
#include "data/values/ZAdapterSettings.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

#include <QtCore/QVector>

#include <cmath>
#include <limits>

namespace {

// Marks an input as the independent column that an item brought along, as opposed to the item's
// own column. It lies outside kItemIndexMask: item 3 gives 0x40000003 for its independent column,
// and masking returns 3.
constexpr quint32 kIndependentColumnBit = 1u << 30;
constexpr quint32 kItemIndexMask = 0x0FFFFFFF;
// Values of a data set's independent variable type; they decide how items are grouped and which
// master column a bundle gets.
constexpr int kTimeVariable = 1;
constexpr int kWavelengthVariable = 6;
// How many wavelengths from the start decide whether two spectra share one.
constexpr unsigned kComparedWavelengths = 5;
// Applied to the items' own columns only; the independent column keeps its own format.
constexpr int kItemDecimals = 3;

// With several bits in flag, one match is enough; BuildSpectrumBundles uses this to ask for either
// of two flags.
bool HasFlag(const ExportColumnItem& item, int flag)
{
    return (item.Flags & flag) != 0;
}

// Two spectra with the same count whose first wavelengths agree are taken to
// share their wavelength column.
bool SameWavelengths(ZData::IDataRead& a, ZData::IDataRead& b)
{
    if (&a == &b)
        return true;
    if (a.GetSampleCount() != b.GetSampleCount())
        return false;
    // Each read takes its count as a request for five values; the counts are compared again
    // afterwards, so both lists can be walked with one index.
    unsigned countA = kComparedWavelengths;
    unsigned countB = kComparedWavelengths;
    QVector<ZDataValue> valuesA;
    QVector<ZDataValue> valuesB;
    if (a.GetIndependentValues(0, countA, valuesA) != ZDataResultCode::NoError
        || b.GetIndependentValues(0, countB, valuesB) != ZDataResultCode::NoError || countA != countB)
        return false;
    // Agreement here is enough, together with equal sample counts: two spectra of 1000 values that
    // differ only from the tenth wavelength on still count as sharing.
    for (unsigned k = 0; k < countA; ++k) {
        if (!(valuesA[static_cast<int>(k)] == valuesB[static_cast<int>(k)]))
            return false;
    }
    return true;
}

}  // namespace

// Fills two parallel lists: where each block starts in items, and the data set whose independent
// values serve that block. Items without GroupFlag or without a measurement have no say in the
// grouping and simply belong to the block around them.
int ZDataExport::GroupSpectrumItems(const QList<ExportColumnItem*>& items, QList<int>& firstItems,
                                    QList<QUuid>& groupIds)
{
    ZDataRepository* repository = Repository();
    if (repository == nullptr)
        return 0;
    int groupStart = 0;
    QUuid groupId;
    // Id and sample count of the item that causes a split wait in pendingId and splitCount,
    // because the block being closed must first be stored with its own id.
    QUuid pendingId;
    unsigned bestCount = 0;
    unsigned splitCount = 0;
    int previousType = 0;
    int type = 0;
    ZData::IDataRead* previousReader = nullptr;
    QUuid previousDataSetId;
    // NaN stands for an offset not known yet.
    double previousOffset = std::nan("");
    double offset = std::nan("");
    for (int i = 0; i < items.size(); ++i) {
        const ExportColumnItem& item = *items[i];
        ZData::IDataMeasurement* face =
            HasFlag(item, ExportColumnItem::GroupFlag) ? repository->GetSourceWithDataSets(item.SourceId) : nullptr;
        ZDataMeasurement* measurement = face != nullptr ? repository->GetDataMeasurementObject(face) : nullptr;
        if (measurement == nullptr)
            continue;
        ZData::IDataRead* reader = measurement->GetDataRead(item.DataSetId);
        // Without a reader the later items all fall into the last group.
        if (reader == nullptr)
            break;
        ZData::IDataInfo* dataSet = reader->GetDataInfo();
        // An item without a data set keeps the type of the one before it, so it does not cause a
        // split by type.
        if (dataSet != nullptr)
            type = dataSet->GetIndependentVariableType();
        bool split = i > 0 && type != previousType;
        if (type == kTimeVariable) {
            if (dataSet != nullptr)
                offset = dataSet->GetIndependentDataOffset();
            const unsigned count = reader->GetSampleCount();
            // The flag lets a differing start offset open a new block. An unknown offset never
            // counts as equal, not even to another unknown one.
            if (i > 0 && HasFlag(item, ExportColumnItem::OffsetSplitFlag)
                && (offset != previousOffset || std::isnan(offset) || std::isnan(previousOffset))) {
                split = true;
                splitCount = count;
                pendingId = item.DataSetId;
            } else if (!split && count > bestCount) {
                // The longest time series lends the block its time column, so the shorter ones fit
                // beside it. With counts 100, 250 and 80 at one offset, the second item's data set
                // is chosen; if the third had another offset and the flag, it would open its own
                // block with 80 as the count to beat.
                bestCount = count;
                groupId = item.DataSetId;
            }
            previousOffset = offset;
        } else if (type == kWavelengthVariable && dataSet != nullptr) {
            previousOffset = 0.0;
            const bool sameDataSet = dataSet->GetDataSetID() == previousDataSetId;
            // Each spectrum is compared with the one just before it, not with the first of the
            // block.
            if (previousReader != nullptr && !sameDataSet && !SameWavelengths(*previousReader, *reader)) {
                split = true;
                // The new block's wavelength column is this spectrum's.
                pendingId = item.DataSetId;
            }
            // A spectrum that merely shares its wavelengths leaves groupId alone, so the block
            // keeps the column it already has.
            if (previousReader == nullptr || sameDataSet)
                groupId = item.DataSetId;
            previousReader = reader;
            previousDataSetId = dataSet->GetDataSetID();
        } else if (type != kWavelengthVariable) {
            split = true;
        }
        if (split) {
            // Stores the block that ends before item i, then starts the next one at i with the
            // values kept aside.
            firstItems.append(groupStart);
            groupIds.append(groupId);
            groupStart = i;
            bestCount = splitCount;
            groupId = pendingId;
            pendingId = QUuid();
            splitCount = 0;
        }
        previousType = type;
    }
    // The last block has no successor to close it, so it is stored here. With a repository the
    // result is therefore at least 1, even for an empty item list.
    firstItems.append(groupStart);
    groupIds.append(groupId);
    return firstItems.size();
}

// Ends a bundle and hands it to the list; codes comes back empty, ready for the next bundle.
void ZDataExport::CloseSpectrumBundle(ZData::IDataBundle* bundle, QMap<int, quint32>& codes,
                                      QList<ZData::IDataBundle*>& bundles)
{
    // The size before the append is the position the bundle is about to take, so the first
    // bundle's codes are stored under 0. Appending first would shift every key by one.
    ColumnCodes[bundles.size()] = codes;
    codes.clear();
    bundle->EndUpdate(true);
    bundles.append(bundle);
}

// Walks the items once and opens a new bundle at each block start. Returns the size of the bundle
// list; the caller takes over the bundles, which WriteSpectrumTable later releases.
int ZDataExport::BuildSpectrumBundles(const QList<ExportColumnItem*>& items, QList<ZData::IDataBundle*>& bundles)
{
    ZDataRepository* repository = Repository();
    if (repository == nullptr)
        return 0;
    ZNumberFormatter formatter;
    formatter.SetDefaults();
    formatter.SetOutputFormatMode(1);
    formatter.SetFixedDecimals(kItemDecimals);

    QList<int> firstItems;
    QList<QUuid> groupIds;
    GroupSpectrumItems(items, firstItems, groupIds);
    int group = 0;
    QUuid groupId;
    ZData::IDataBundle* bundle = nullptr;
    bool hasIndependent = false;
    QMap<int, quint32> codes;
    for (int i = 0; i < items.size(); ++i) {
        const ExportColumnItem& item = *items[i];
        if (group < firstItems.size() && i == firstItems[group]) {
            // A bundle is closed only when the next block begins, which is why the last one is
            // closed after the loop.
            if (bundle != nullptr)
                CloseSpectrumBundle(bundle, codes, bundles);
            bundle = CreateExportBundle(1);
            groupId = groupIds[group];
            ++group;
            hasIndependent = false;
        }
        // An item may bring only the independent column, only its own, or both. With neither flag
        // it adds nothing, though it has already been able to open a block.
        if (bundle == nullptr || !HasFlag(item, ExportColumnItem::ColumnFlag | ExportColumnItem::GroupFlag))
            continue;
        ZData::IDataMeasurement* measurement = repository->GetSourceWithDataSets(item.SourceId);
        ZData::IDataInfo* dataSet = measurement != nullptr ? measurement->GetDataSet(item.DataSetId) : nullptr;
        if (dataSet == nullptr)
            continue;
        // One independent column per bundle: the first item able to supply it does so, ahead of
        // its own column, which puts it to the left of that item's data.
        if (HasFlag(item, ExportColumnItem::GroupFlag) && !hasIndependent) {
            const int variable = dataSet->GetIndependentVariableType();
            // Any other variable type yields an empty token, so no independent column is added.
            const ZDataToken master = variable == kTimeVariable         ? repository->GetMasterTimeToken()
                                      : variable == kWavelengthVariable ? repository->GetMasterWavelengthToken()
                                                                        : ZDataToken();
            ZData::IDataMeasurement* masterColumn =
                master.GetEUID().isNull() ? nullptr : repository->GetSourceWithDataSets(master.GetEUID());
            // The master column stands for many data sets; groupId picks the one chosen for this
            // block.
            ZData::IDataInfo* masterData = masterColumn != nullptr ? masterColumn->GetDataSet(groupId) : nullptr;
            if (masterData != nullptr) {
                const int input = bundle->AddInput(masterData->GetDataToken());
                if (input >= 0)
                    codes[input] = static_cast<quint32>(i) | kIndependentColumnBit;
                // Set even if the bundle refused the input, so later items do not try again.
                hasIndependent = true;
            }
        }
        if (!HasFlag(item, ExportColumnItem::ColumnFlag))
            continue;
        const int input = bundle->AddInput(dataSet->GetDataToken());
        if (input < 0)
            continue;
        // Keeps the position in items, not in the bundle. If item 0 has both flags and item 1 only
        // ColumnFlag, inputs 0, 1 and 2 get the codes 0x40000000, 0 and 1.
        codes[input] = static_cast<quint32>(i);
        IBundleDetail* detail = repository->GetBundleDetail(bundle);
        if (ZDataInput* target = detail != nullptr ? detail->GetInput(input) : nullptr)
            target->SetNumberFormatter(formatter, false);
        // Inverse wins if both flags are set. SpectrumColumnName tests them in the same order, so
        // heading and values agree.
        if (HasFlag(item, ExportColumnItem::InverseFlag))
            bundle->SetInputAdapterSettings(input, ZAdapterSettings::MakeQuickCalcRequest(ZQuickCalcAdapter::InverseType));
        else if (HasFlag(item, ExportColumnItem::NaturalLogFlag))
            bundle->SetInputAdapterSettings(input,
                                            ZAdapterSettings::MakeQuickCalcRequest(ZQuickCalcAdapter::NaturalLogType));
    }
    if (bundle != nullptr)
        CloseSpectrumBundle(bundle, codes, bundles);
    return bundles.size();
}

// Builds the heading from the data set's owner. The independent column ignores the item's given
// name and its quick calculation but does follow ShortNameFlag.
QString ZDataExport::SpectrumColumnName(ZData::IDataInfo* dataSet, const ExportColumnItem& item, bool independentColumn)
{
    const ZData::IDataSource* source = OwnerOf(dataSet);
    if (source == nullptr)
        return QStringLiteral("Unknown");
    QString name;
    if (HasFlag(item, ExportColumnItem::GivenNameFlag) && !independentColumn)
        name = item.Text;
    else if (HasFlag(item, ExportColumnItem::ShortNameFlag))
        name = source->GetShortName();
    else
        name = LongNameOf(*source);
    QString unit = source->GetUnitName();
    // The quick calculation is on the item's column, not on the independent
    // column it brought.
    if (!independentColumn && HasFlag(item, ExportColumnItem::InverseFlag)) {
        // Name and unit are both decorated, as the inverse of a quantity has the inverse unit; an
        // empty unit stays empty.
        name = ZQuickCalcAdapter::DecorateName(ZQuickCalcAdapter::InverseType, name, false);
        if (!unit.isEmpty())
            unit = ZQuickCalcAdapter::DecorateName(ZQuickCalcAdapter::InverseType, unit, true);
    } else if (!independentColumn && HasFlag(item, ExportColumnItem::NaturalLogFlag)) {
        // Returns before the unit is added, so a logarithm's heading carries none.
        return ZQuickCalcAdapter::DecorateName(ZQuickCalcAdapter::NaturalLogType, name, false);
    }
    return FormatLabelWithUnits(name, unit, false, false);
}

// Appends one header line: type 0 gives column names, 1 data set names, 2 both joined. Also
// returns the largest sample count among the inputs, from which WriteSpectrumTable gets its number
// of data rows.
int ZDataExport::WriteSpectrumHeader(int type, QString& line, const ZExportCellWriter& cells,
                                     const QList<ZData::IDataBundle*>& bundles, const QList<ExportColumnItem*>& items,
                                     const QString& trailingText, bool endLine)
{
    static const ExportColumnItem kNoItem;
    int largest = 0;
    for (int b = 0; b < bundles.size(); ++b) {
        ZData::IDataBundle& bundle = *bundles[b];
        const QMap<int, quint32> codes = ColumnCodes.value(b);
        for (int j = 0; j < bundle.GetInputCount(); ++j) {
            // The separator goes out before it is known whether the column has a heading, so a
            // column without a data set leaves an empty cell and the rest stay aligned.
            if (j > 0)
                cells.AppendSeparator(line);
            largest = std::max(largest, bundle.GetInputSampleCount(j));
            const quint32 code = codes.value(j, 0);
            const bool independent = (code & kIndependentColumnBit) != 0;
            const int index = static_cast<int>(code & kItemIndexMask);
            // An index beyond the list falls back to a default item instead of reading past the
            // end.
            const ExportColumnItem& item = index < items.size() ? *items[index] : kNoItem;
            ZData::IDataRead* upstream = bundle.GetInputUpstream(j);
            ZData::IDataInfo* dataSet = upstream != nullptr ? upstream->GetDataInfo() : nullptr;
            // A given title replaces the whole joined heading, but not that of the independent
            // column, which shows just its name even for type 2.
            if (type == 2 && HasFlag(item, ExportColumnItem::GivenTitleFlag) && !independent)
                cells.AppendCell(line, item.Text);
            else if (dataSet == nullptr)
                continue;
            else if (type == 1)
                cells.AppendCell(line, dataSet->GetName());
            else if (type == 0 || independent)
                cells.AppendCell(line, SpectrumColumnName(dataSet, item, independent));
            else
                cells.AppendCell(line, JoinedTitle(SpectrumColumnName(dataSet, item, independent), dataSet->GetName()));
        }
        if (b + 1 < bundles.size())
            cells.AppendSeparator(line);
    }
    if (!trailingText.isEmpty()) {
        // Two separators leave one empty column between the data and the side text.
        cells.AppendSeparator(line);
        cells.AppendSeparator(line);
        cells.AppendCell(line, trailingText);
    }
    // Without endLine the line stays open for AppendMetadataRow, which adds the line feed.
    if (endLine)
        line.append(kLineFeed);
    else
        cells.AppendSeparator(line);
    return largest;
}

// Appends one row of the metadata block and always ends the line. Row 0 holds the column names
// above a blank label cell; row 2 holds RowLabels[1] and entry 1 of each column. Entries past the
// end of a list come out as empty cells.
void ZDataExport::AppendMetadataRow(QString& line, const ZExportCellWriter& cells, int row,
                                    const ExportMetadataTable& metadata)
{
    cells.AppendSeparator(line);
    if (row == 0) {
        cells.AppendSeparator(line);
        for (const QString& name : metadata.ColumnNames) {
            cells.AppendCell(line, name);
            cells.AppendSeparator(line);
        }
    } else {
        cells.AppendCell(line, metadata.RowLabels.value(row - 1));
        cells.AppendSeparator(line);
        for (const QStringList& column : metadata.Columns) {
            cells.AppendCell(line, column.value(row - 1));
            cells.AppendSeparator(line);
        }
    }
    line.append(kLineFeed);
}

// Releases the bundles before returning true, so the caller must not use its own list afterwards;
// with an empty list it returns false and writes nothing. A failed write only ends the row loop
// and has to be looked up in out.
bool ZDataExport::WriteSpectrumTable(ZExportTextOutput& out, int separatorKind,
                                     const QList<ZData::IDataBundle*>& bundles, const QList<ExportColumnItem*>& items,
                                     const QStringList& headerTexts, int layout, const ExportMetadataTable& metadata)
{
    if (bundles.isEmpty())
        return false;
    QList<ZData::IDataBundle*> owned = bundles;
    // Has to come before the headers, because WriteSpectrumHeader reads the sample counts that set
    // the number of rows.
    UpdateExportBundles(owned, kUnlimitedRows, false);
    const ZExportCellWriter cells(FieldSeparator(separatorKind), false);
    const int headers = headerTexts.size();
    const QString title = headers >= 2 ? headerTexts.first() : QString();
    // One more than the labels, for the row of column names: three labels make four rows.
    const int metadataRows = metadata.NoMetadata ? 0 : metadata.RowLabels.size() + 1;
    const bool endLine = metadata.NoMetadata;

    QString line;
    // Next row of the side text and metadata. It equals the number of header lines already
    // written, since those took the first rows.
    int counter = 1;
    int rows = 0;
    if ((layout & ExportColumnItem::LayoutColumnNames) != 0 || (layout & ExportColumnItem::LayoutTitles) != 0) {
        // Column names win if both layout bits are set.
        const int type = (layout & ExportColumnItem::LayoutColumnNames) != 0 ? 0 : 2;
        rows = WriteSpectrumHeader(type, line, cells, owned, items, title, endLine);
        if (!metadata.NoMetadata)
            AppendMetadataRow(line, cells, 0, metadata);
    } else {
        rows = WriteSpectrumHeader(1, line, cells, owned, items, title, endLine);
        if (!metadata.NoMetadata)
            AppendMetadataRow(line, cells, 0, metadata);
        // This call's row count is dropped, as the first header line has already returned it for
        // the same bundles.
        WriteSpectrumHeader(0, line, cells, owned, items, headers >= 3 ? headerTexts[1] : QString(), endLine);
        if (!metadata.NoMetadata) {
            // With no labels there is no row 1, and the line left open by the header must be ended
            // here.
            if (metadataRows > 1)
                AppendMetadataRow(line, cells, 1, metadata);
            else
                line.append(kLineFeed);
        }
        counter = 2;
    }
    out.Write(line);
    // Long side texts or metadata extend the table past the data: with 2 samples and 5 header
    // texts the loop runs 5 times, and the later rows have empty data cells.
    rows = std::max({rows, headers, metadataRows});

    ZStringDataValue text;
    // A failed write stops the loop but still leads to the release below.
    for (int r = 0; r < rows && !out.HasFailed(); ++r, ++counter) {
        line.clear();
        for (int b = 0; b < owned.size(); ++b) {
            ZData::IDataBundle& bundle = *owned[b];
            for (int i = 0; i < bundle.GetInputCount(); ++i) {
                if (i > 0)
                    cells.AppendSeparator(line);
                // A missing value leaves its cell empty; the separators around it are written
                // regardless and hold the column's place.
                if (bundle.GetInputValueText(i, r, text) == 0 && text.IsPresent())
                    cells.AppendCell(line, text.GetText());
            }
            if (b + 1 < owned.size())
                cells.AppendSeparator(line);
        }
        if (counter < headers) {
            cells.AppendSeparator(line);
            cells.AppendSeparator(line);
            cells.AppendCell(line, headerTexts[counter]);
            if (counter < metadataRows) {
                // Together with the separator that AppendMetadataRow puts first, this leaves an
                // empty column between side text and metadata.
                cells.AppendSeparator(line);
                AppendMetadataRow(line, cells, counter, metadata);
            } else {
                line.append(kLineFeed);
            }
        } else if (counter < metadataRows) {
            // Three separators stand in for the two before the side text and the one after it, so
            // the metadata stays in the same column once the texts have run out.
            cells.AppendSeparator(line);
            cells.AppendSeparator(line);
            cells.AppendSeparator(line);
            AppendMetadataRow(line, cells, counter, metadata);
        } else {
            line.append(kLineFeed);
        }
        out.Write(line);
    }
    ReleaseExportBundles(owned);
    return true;
}
