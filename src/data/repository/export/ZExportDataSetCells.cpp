/*
 * Turns one column's rows into cells, from a held block where possible and by single reads
 * otherwise.
 */
#include "data/repository/export/ZExportDataSetCells.h"

#include "data/datasets/IDataRead.h"
#include "data/repository/export/ZExportCellWriter.h"

ZExportDataSetCells::ZExportDataSetCells(ZData::IDataRead& reader, const ZDataSet* dataSet)
    : m_reader(&reader), m_dataSet(dataSet), m_count(reader.GetSampleCount())
{
}

void ZExportDataSetCells::AppendCell(QString& line, const ZExportCellWriter& cells, unsigned row)
{
    if (row >= m_count)
        return;
    // A held row is not read again, and a block that cannot be read falls through to the single
    // read.
    if (m_dataSet != nullptr && (m_block.Holds(row) || m_block.Read(*m_dataSet, row))) {
        const qsizetype start = line.size();
        m_block.AppendText(row, line);
        cells.QuoteWrittenCell(line, start);
        return;
    }
    if (m_reader->GetDependentValueText(row, m_single) == ZDataResultCode::NoError)
        cells.AppendCell(line, m_single.GetText());
}
