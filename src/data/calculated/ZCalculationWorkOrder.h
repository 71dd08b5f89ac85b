#pragma once

#include "data/values/ZDataValue.h"

#include <QtCore/QVector>
#include <QtCore/QtGlobal>

// One piece of work of a calculation thread: a row range of one kind, and,
// once computed, the values to write back. A plain record, copied by value
// between the data-engine thread and the worker.
struct ZCalculationWorkOrder {
    enum Kind : qint32 {
        AppendRows = 1,
        RowsChanged = 2,
        RecomputeRows = 3,
        DeleteRows = 4,
        CommitPendingRows = 7
    };

    // No order spans more rows than this, so one write-back stays short.
    static constexpr quint32 MaximumRows = 500000;

    // The data came in live (the bundle's live-data flag when it was made).
    bool live = false;
    // The row number is the independent value of every row.
    bool rowIndexed = false;
    // A row answered one value for the whole column: the vectors replace the
    // data set's values from row 0.
    bool replaceFromStart = false;
    qint32 kind = 0;
    quint32 start = 0;
    // Inclusive.
    quint32 end = 0;
    QVector<ZDataValue> independentValues;
    QVector<ZDataValue> dependentValues;
};

static_assert(sizeof(ZCalculationWorkOrder) == 32, "the work order is a 32-byte record");
