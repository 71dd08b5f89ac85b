#include "data/calculated/CalculationWorkPlan.h"

#include "data/calculated/ZCalculationThread.h"
#include "data/calculated/ZCalculationWorkOrder.h"
#include "data/calculator/expressions/ICalculationExpression.h"

#include <algorithm>

namespace CalculationWorkPlan {

namespace {

using Kind = ZCalculationWorkOrder::Kind;

constexpr int RowsAppended = 8;
constexpr int SubKindNamesWork = 1;
constexpr int RowsRecomputed = 2;

// Rows start..end as one range before the window is applied; the formula
// may ask to start again at row 0.
void ApplyRestart(ZCalculationSupport::ICalculationExpression& expression, const QUuid& dataSetId,
                  unsigned& start, unsigned& end, unsigned rowCount)
{
    bool wholeSeries = false;
    int reach = 0;
    int halfWidth = 0;
    if (expression.GetWindowExtent(wholeSeries, reach, halfWidth)) {
        start = 0;
        return;
    }
    int restart = 0;
    if (expression.GetRestartRow(dataSetId, static_cast<int>(start), restart)) {
        start = 0;
        if (end + 1 < rowCount)
            end = rowCount - 1;
    }
}

}  // namespace

int WorkKindOf(int changeKind, int changeSubKind)
{
    switch (changeKind) {
    case RowsAppended:
        return Kind::AppendRows;
    case SubKindNamesWork:
        return changeSubKind;
    case RowsRecomputed:
        return Kind::RecomputeRows;
    default:
        return 0;
    }
}

QVector<Piece> PiecesFor(ZCalculationSupport::ICalculationExpression& expression, const QUuid& dataSetId, int kind,
                         int first, int lastRow, unsigned rowCount)
{
    if (lastRow < first || lastRow < 0)
        return {};
    unsigned start = static_cast<unsigned>(std::max(first, 0));
    unsigned end = static_cast<unsigned>(lastRow);
    if (kind == Kind::DeleteRows || kind == Kind::CommitPendingRows)
        return {{kind, start, end}};

    ApplyRestart(expression, dataSetId, start, end, rowCount);
    int width = 0;
    const bool windowed = expression.GetSmoothingWidth(width) && width > 0;
    if (!windowed)
        return {{kind, start, end}};

    const unsigned w = static_cast<unsigned>(width);
    const unsigned last = rowCount > 1 ? rowCount - 1 : 0;
    const unsigned windowStart = start > w ? start - w : 0;
    // Cut at the last row rather than dropped, so rows near the end that
    // read the changed ones are computed again too.
    const unsigned windowEnd = std::max(end, std::min(end + w, last));

    QVector<Piece> pieces;
    switch (kind) {
    case Kind::AppendRows:
        if (windowStart < start)
            pieces.append({Kind::RecomputeRows, windowStart, start - 1});
        pieces.append({Kind::AppendRows, start, end});
        break;
    case Kind::RowsChanged:
        if (windowStart < start)
            pieces.append({Kind::RecomputeRows, windowStart, start - 1});
        pieces.append({Kind::RowsChanged, start, end});
        // From the row after the change: the changed rows are computed once,
        // and a sequenced formula meets its rows in order.
        if (end < windowEnd)
            pieces.append({Kind::RecomputeRows, end + 1, windowEnd});
        break;
    case Kind::RecomputeRows:
        pieces.append({Kind::RecomputeRows, windowStart, windowEnd});
        break;
    default:
        pieces.append({kind, start, end});
        break;
    }
    return pieces;
}

void QueueWorkOrder(ZCalculationThread& thread, int kind, unsigned start, unsigned end, bool live, bool rowIndexed)
{
    if (end < start)
        return;
    // end - start + 1 rows; a range one row longer than the limit splits too.
    while (end - start >= ZCalculationWorkOrder::MaximumRows) {
        thread.QueueOrder(kind, start, start + ZCalculationWorkOrder::MaximumRows - 1, live, rowIndexed);
        start += ZCalculationWorkOrder::MaximumRows;
    }
    thread.QueueOrder(kind, start, end, live, rowIndexed);
}

}  // namespace CalculationWorkPlan
