#include "data/repository/export/ZExportBlockCells.h"

#include "data/bundles/IBundleDetail.h"
#include "data/bundles/IDataBundle.h"
#include "data/inputs/ZDataInput.h"

#include <algorithm>

namespace {

constexpr unsigned kBlockRows = 4096;

}  // namespace

ZExportBlockCells::ZExportBlockCells(ZData::IDataBundle& bundle, IBundleDetail* detail) : m_bundle(bundle)
{
    m_columns.resize(static_cast<std::size_t>(bundle.GetInputCount()));
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        m_columns[i].input = detail != nullptr ? detail->GetInput(static_cast<int>(i)) : nullptr;
        m_columns[i].count = bundle.GetInputSampleCount(static_cast<int>(i));
    }
}

const QString* ZExportBlockCells::ReadSingle(int i, int row)
{
    if (m_bundle.GetInputValueText(i, row, m_single) != 0 || !m_single.IsPresent())
        return nullptr;
    return &m_single.GetText();
}

const QString* ZExportBlockCells::Text(int i, int row)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_columns.size() || row < 0)
        return nullptr;
    Column& column = m_columns[static_cast<std::size_t>(i)];
    if (column.input == nullptr)
        return ReadSingle(i, row);
    if (row >= column.count)
        return nullptr;
    if (row < column.first || row >= column.first + column.texts.size()) {
        column.first = row;
        unsigned count = std::min(kBlockRows, static_cast<unsigned>(column.count - row));
        if (column.input->GetDependentValueTexts(static_cast<unsigned>(row), count, column.texts)
            != ZDataResultCode::NoError)
            column.texts.clear();
        // Fewer texts than asked: the rows past the input's end are empty.
        if (column.texts.isEmpty())
            return ReadSingle(i, row);
    }
    const ZStringDataValue& text = column.texts[row - column.first];
    return text.IsPresent() ? &text.GetText() : nullptr;
}
