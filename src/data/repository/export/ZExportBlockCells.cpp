#include "data/repository/export/ZExportBlockCells.h"

#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/inputs/ZDataInput.h"
#include "data/repository/export/ZExportCellWriter.h"
#include "data/sources/IDataSource.h"

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned kBlockRows = 4096;
// Value type of a number column; texts of the other types are read as texts.
constexpr int kNumberValueType = 1;
// Neither error input: the input's own formatter.
constexpr int kOwnFormatter = -1;

}  // namespace

ZExportBlockCells::ZExportBlockCells(ZData::IDataBundle& bundle, IBundleDetail* detail,
                                     const ZExportCellWriter& cells)
    : m_bundle(bundle)
{
    m_columns.resize(static_cast<std::size_t>(bundle.GetInputCount()));
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        Column& column = m_columns[i];
        column.input = detail != nullptr ? detail->GetInput(static_cast<int>(i)) : nullptr;
        column.count = bundle.GetInputSampleCount(static_cast<int>(i));
        const ZData::IDataSource* source = column.input != nullptr ? column.input->GetDataSource() : nullptr;
        column.numbers = source != nullptr && source->GetValueType() == kNumberValueType;
        if (column.numbers) {
            column.formatter = column.input->GetEffectiveNumberFormatter(kOwnFormatter);
            const QString characters = column.formatter.FormattedTextCharacters();
            column.checksQuotes = characters.isEmpty() || cells.MayNeedQuotes(characters);
        }
    }
}

const QString* ZExportBlockCells::ReadSingle(int i, int row)
{
    if (m_bundle.GetInputValueText(i, row, m_single) != 0 || !m_single.IsPresent())
        return nullptr;
    return &m_single.GetText();
}

bool ZExportBlockCells::ReadBlock(Column& column, int row)
{
    column.first = row;
    column.values.clear();
    column.texts.clear();
    unsigned count = std::min(kBlockRows, static_cast<unsigned>(column.count - row));
    // A number block that cannot be read is read as texts, which answer as a
    // single read would.
    if (column.numbers
        && column.input->GetDependentValues(static_cast<unsigned>(row), count, column.values)
               == ZDataResultCode::NoError
        && !column.values.isEmpty())
        return true;
    column.values.clear();
    count = std::min(kBlockRows, static_cast<unsigned>(column.count - row));
    if (column.input->GetDependentValueTexts(static_cast<unsigned>(row), count, column.texts)
        != ZDataResultCode::NoError)
        column.texts.clear();
    return !column.texts.isEmpty();
}

void ZExportBlockCells::AppendCell(QString& line, const ZExportCellWriter& cells, int i, int row)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_columns.size() || row < 0)
        return;
    Column& column = m_columns[static_cast<std::size_t>(i)];
    const QString* text = nullptr;
    if (column.input == nullptr) {
        text = ReadSingle(i, row);
    } else if (row < column.count) {
        const int held = std::max(column.values.size(), column.texts.size());
        // Fewer values than asked: the rows past the input's end are empty.
        if ((row < column.first || row >= column.first + held) && !ReadBlock(column, row)) {
            text = ReadSingle(i, row);
        } else if (!column.values.isEmpty()) {
            // Read through a const view: the block is not shared, and a
            // writable index would check for that on every cell.
            const ZDataValue& value = std::as_const(column.values)[row - column.first];
            if (!value.IsPresent())
                return;
            const qsizetype start = line.size();
            column.formatter.AppendFormattedText(value.ToDouble(), line);
            if (column.checksQuotes)
                cells.QuoteWrittenCell(line, start);
            return;
        } else {
            const ZStringDataValue& cell = std::as_const(column.texts)[row - column.first];
            text = cell.IsPresent() ? &cell.GetText() : nullptr;
        }
    }
    if (text != nullptr)
        cells.AppendCell(line, *text);
}
