#pragma once

#include <QtCore/QUuid>
#include <QtCore/QVector>

class ZCalculationThread;

namespace ZCalculationSupport {
class ICalculationExpression;
}

// How a calculated column turns a change of its bundle into work orders:
// which kind of work the change asks for, and which rows the formula's
// windows make it touch. Pure rules; the column queues the pieces.
namespace CalculationWorkPlan {

// A row range of one work kind (ZCalculationWorkOrder::Kind).
struct Piece {
    int kind;
    unsigned start;
    unsigned end;

    bool operator==(const Piece& other) const = default;
};

// The work kind of a bundle change: 8 (rows appended) asks for kind 1, 1 for
// its sub-kind, 2 (rows recomputed) for kind 3; 0 for a change that asks for
// nothing.
int WorkKindOf(int changeKind, int changeSubKind);

// The pieces, in queue order, that work of that kind on rows start..end of a
// data set of rowCount rows asks for. A formula over the whole series or
// with a restart row starts again at row 0; a smoothing window of width w
// also recomputes the w rows before the change and, for changed rows, the w
// rows after it (never the change's last row twice). Kinds 4 and 7 stay as
// given. Nothing for an empty range.
QVector<Piece> PiecesFor(ZCalculationSupport::ICalculationExpression& expression, const QUuid& dataSetId, int kind,
                         int start, int end, unsigned rowCount);

// Queues start..end on the thread in orders of at most
// ZCalculationWorkOrder::MaximumRows rows; nothing when end < start.
void QueueWorkOrder(ZCalculationThread& thread, int kind, unsigned start, unsigned end, bool live, bool rowIndexed);

}  // namespace CalculationWorkPlan
