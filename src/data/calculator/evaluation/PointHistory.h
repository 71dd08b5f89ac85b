#pragma once

#include <QtCore/QtGlobal>

#include <vector>

#include "data/calculator/evaluation/EvaluationContext.h"

// One point of a history: the row's x and y and the independent value of
// the calculated column at that row.
struct TransformPoint {
    ZDataValue x;
    ZDataValue y;
    ZDataValue independent;
};

// The recent input points of a history transform, oldest first. A ring over
// storage taken when the capacity is set, so appending does not allocate;
// only AppendGrowing raises the capacity as it goes.
class PointHistory {
public:
    // Appends (x, y, x); past the capacity the oldest point goes. True when
    // the history is full. With capacity 0 the point is dropped at once.
    bool Append(const CalcPoint& point);
    // The same with (x, y, independentValue).
    bool AppendWithIndependent(const CalcPoint& point, const ZDataValue& independentValue);
    // Appends and raises the capacity to the size; true.
    bool AppendGrowing(const CalcPoint& point);
    // The point k places before the newest (0 the newest); false when k is
    // not below the capacity or the size.
    bool GetRecent(quint32 k, TransformPoint& out) const;
    // The point at position (0 the oldest); position must be below the size.
    const TransformPoint& At(quint32 position) const;
    // The or of the y values' attribute words without the kind; 0 when empty.
    quint32 CombinedFlags() const;
    // Deletes the points before the position.
    void EraseBefore(quint32 position);
    // Deletes all points; the capacity stays.
    void Clear();
    // Clear, then the capacity.
    void SetCapacity(quint32 capacity);

    quint32 Capacity() const { return m_capacity; }
    quint32 Size() const { return m_size; }
    bool IsFull() const { return m_size == m_capacity; }

private:
    bool Store(const TransformPoint& point);
    void Grow();

    quint32 m_capacity = 0;
    quint32 m_head = 0;
    quint32 m_size = 0;
    std::vector<TransformPoint> m_points;
};
