#pragma once

#include <QtCore/QString>

#include "data/datasets/ZDependentTextBlock.h"
#include "data/values/ZStringDataValue.h"

class ZDataSet;
class ZExportCellWriter;

namespace ZData {
class IDataRead;
}

// The cells of one column of the simple table for rows read in order. A
// data set read directly is read a block at a time, its cells formatted
// straight into the line as its single reads format them; any other reader
// (an index column's rows, a parameter's adapter) is read a cell at a time.
class ZExportDataSetCells {
public:
    // dataSet is the data set behind the reader, or null when the reader is
    // not the data set itself.
    ZExportDataSetCells(ZData::IDataRead& reader, const ZDataSet* dataSet);

    ZData::IDataRead& Reader() const { return *m_reader; }
    unsigned Count() const { return m_count; }
    // Appends the cell of the row through the cell writer; nothing for an
    // empty cell (no such row, an empty value, or a failed read).
    void AppendCell(QString& line, const ZExportCellWriter& cells, unsigned row);

private:
    ZData::IDataRead* m_reader;
    const ZDataSet* m_dataSet;
    // Counted once: the export runs on the thread that appends, so no count
    // changes while it writes, and a count is a locked read.
    unsigned m_count;
    ZDependentTextBlock m_block;
    ZStringDataValue m_single;
};
