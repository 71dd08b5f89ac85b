#pragma once

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <atomic>

#include "data/calculator/evaluation/EvaluationResult.h"
#include "data/calculator/evaluation/ValueCopies.h"
#include "data/values/ZDataValue.h"

namespace ZData {
class IAlignedRowSource;
}

// The one result code of the evaluator, the transforms, the expressions and
// the calculation thread. A calculation thread appends the point on Ok,
// replaces its single point on SingleValue, skips the row on NoValue and
// stops its work order on anything above SingleValue.
enum EvaluationStatus : int {
    Ok = 0,
    NoValue = 1,
    SingleValue = 2,
    NoExpressionObject = 3,
    NoExpression = 4,
    OutOfRange = 5,
    NoData = 6,
    OutOfSequence = 7,
    NoSource = 8,
};

// The independent value x and the data value y of one row, as the transforms
// take and give them.
struct CalcPoint {
    ZDataValue x;
    ZDataValue y;
};

// Everything one evaluation of a tree reads, handed through every recursive
// call. The pointers are not owned and may be null.
struct EvaluationContext {
    int status = Ok;
    ZDataValue independentValue;
    QUuid runId;  // selects the per-run transform instances; null outside rows
    int row = 0;
    const ZDataValue* defaultValue = nullptr;  // what an unreadable bound reference takes
    const QVector<double>* parameters = nullptr;  // the values of a curve fit's parameters
    ZData::IAlignedRowSource* bundle = nullptr;
    // The values of dependencies that are not bundle inputs, by position.
    const QVector<ZDataValue>* fixedValues = nullptr;
    // The bundle input of each dependency by position: 0 or more an input,
    // -1 none, -2 the value stands in fixedValues at the same position.
    const QVector<int>* dependencies = nullptr;
    // Set by the calculation thread that is asked to stop; long work inside
    // one row looks at it.
    const std::atomic<bool>* stopRequested = nullptr;
    // random() seeds its generator once, at the first call of row 0.
    bool randomSeeded = false;
    // The bundle's aligned row count, asked once for rows evaluated
    // together; -1 while each row asks the bundle.
    int alignedCount = -1;

    bool IsRunning() const { return status == Ok || status == SingleValue; }
    // Goes on to row, as fresh as the context of a row of its own; the
    // independent value is the caller's.
    void BeginRow(int at)
    {
        status = Ok;
        row = at;
        randomSeeded = false;
    }
    bool StopRequested() const { return stopRequested && stopRequested->load(std::memory_order_relaxed); }
};

// The independent value of a row-indexed row: its number counted from 1.
inline ZDataValue RowNumberValue(int row)
{
    return ZDataValue(static_cast<double>(row) + 1.0);
}

// A value's flags reduced to the pending bit: the kind and 0x400 stay.
inline void KeepPendingFlagOf(ZDataValue& value)
{
    value.SetAttributes(value.GetAttributes() & (ZDataValue::KindMask | ZDataValue::Pending));
}

inline ZDataValue KeepPendingFlag(ZDataValue value)
{
    KeepPendingFlagOf(value);
    return value;
}
