#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <vector>

#include "data/values/ZStringDataValue.h"

class IBundleDetail;
class ZDataInput;

namespace ZData {
class IDataBundle;
}

// The value texts of a bundle's inputs for rows read in order: each input's
// texts are read a block of rows at a time, so a large table does not take
// the input's lock once per cell. The texts are the ones a single read
// gives; without the inside view of the bundle, or where a block cannot be
// read, each cell is read on its own.
class ZExportBlockCells {
public:
    ZExportBlockCells(ZData::IDataBundle& bundle, IBundleDetail* detail);

    // The text of input i at the row; null for an empty cell (no such row,
    // an empty value, or a failed read).
    const QString* Text(int i, int row);

private:
    struct Column {
        ZDataInput* input = nullptr;
        // Rows past the input's count are empty cells, read from no one.
        int count = 0;
        int first = 0;
        QVector<ZStringDataValue> texts;
    };

    const QString* ReadSingle(int i, int row);

    ZData::IDataBundle& m_bundle;
    std::vector<Column> m_columns;
    ZStringDataValue m_single;
};
