/*
 * Keeps points in a ring of slots, with m_head at the oldest and m_size counting those held. Store
 * overwrites the oldest once the slots are used up, while AppendGrowing enlarges the ring first
 * and so drops none.
 */
#include "data/calculator/evaluation/PointHistory.h"

#include <algorithm>

bool PointHistory::Append(const CalcPoint& point)
{
    return Store({point.x, point.y, point.x});
}

bool PointHistory::AppendWithIndependent(const CalcPoint& point, const ZDataValue& independentValue)
{
    return Store({point.x, point.y, independentValue});
}

bool PointHistory::Store(const TransformPoint& point)
{
    if (m_capacity == 0)
        return true;
    const auto slots = static_cast<quint32>(m_points.size());
    if (m_size < slots) {
        // With 4 slots, head 3 and size 2, the point lands in slot (3 + 2) % 4 = 1.
        m_points[(m_head + m_size) % slots] = point;
        ++m_size;
    } else {
        m_points[m_head] = point;
        m_head = (m_head + 1) % slots;
    }
    return IsFull();
}

void PointHistory::Grow()
{
    std::vector<TransformPoint> grown;
    grown.reserve(std::max<std::size_t>(16, m_points.size() * 2));
    // Copied oldest first, since positions wrap at the old slot count; the head can then restart
    // at 0.
    for (quint32 i = 0; i < m_size; ++i)
        grown.push_back(At(i));
    grown.resize(grown.capacity());
    m_points.swap(grown);
    m_head = 0;
}

bool PointHistory::AppendGrowing(const CalcPoint& point)
{
    if (m_size == m_points.size())
        Grow();
    // With the capacity still 0, Store would discard the point.
    m_capacity = std::max(m_capacity, m_size + 1);
    Store({point.x, point.y, point.x});
    return true;
}

bool PointHistory::GetRecent(quint32 k, TransformPoint& out) const
{
    // The m_size check also keeps the unsigned subtraction below from wrapping.
    if (k >= m_capacity || k >= m_size)
        return false;
    out = At(m_size - 1 - k);
    return true;
}

const TransformPoint& PointHistory::At(quint32 position) const
{
    return m_points[(m_head + position) % m_points.size()];
}

quint32 PointHistory::CombinedFlags() const
{
    quint32 flags = 0;
    for (quint32 i = 0; i < m_size; ++i)
        flags |= At(i).y.GetAttributes();
    return flags & ~ZDataValue::KindMask;
}

void PointHistory::EraseBefore(quint32 position)
{
    position = std::min(position, m_size);
    // An empty ring returns here, before a modulo by zero slots.
    if (position == 0)
        return;
    m_head = (m_head + position) % static_cast<quint32>(m_points.size());
    m_size -= position;
}

void PointHistory::Clear()
{
    m_head = 0;
    m_size = 0;
}

void PointHistory::SetCapacity(quint32 capacity)
{
    Clear();
    m_capacity = capacity;
    m_points.assign(capacity, TransformPoint{});
}
