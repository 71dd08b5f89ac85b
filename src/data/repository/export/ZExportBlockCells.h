#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <vector>

#include "core/text/ZNumberFormatter.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

class IBundleDetail;
class ZDataInput;
class ZExportCellWriter;

namespace ZData {
class IDataBundle;
}

// The cells of a bundle's inputs for rows read in order. A number column is
// read a block of values at a time and each value formatted with the input's
// formatter straight into the line; a text column is read a block of texts
// at a time. So a large table neither takes the input's lock nor allocates
// a text per cell. The texts are the ones a single read gives; without the
// inside view of the bundle, or where a block cannot be read, each cell is
// read on its own.
class ZExportBlockCells {
public:
    // The cells are written through the cell writer, which decides once per
    // number column whether its texts can need quotes at all.
    ZExportBlockCells(ZData::IDataBundle& bundle, IBundleDetail* detail, const ZExportCellWriter& cells);

    // Appends the cell of input i at the row through the cell writer; nothing
    // for an empty cell (no such row, an empty value, or a failed read).
    void AppendCell(QString& line, const ZExportCellWriter& cells, int i, int row);

private:
    struct Column {
        ZDataInput* input = nullptr;
        // Numbers are formatted here; other columns are read as texts.
        bool numbers = false;
        ZNumberFormatter formatter;
        // False when no number text of the formatter can need quotes.
        bool checksQuotes = true;
        // Rows past the input's count are empty cells, read from no one.
        int count = 0;
        int first = 0;
        QVector<ZDataValue> values;
        QVector<ZStringDataValue> texts;
    };

    // Reads the block that starts at the row; false when it holds nothing.
    bool ReadBlock(Column& column, int row);
    const QString* ReadSingle(int i, int row);

    ZData::IDataBundle& m_bundle;
    std::vector<Column> m_columns;
    ZStringDataValue m_single;
};
