/*
 * Reads from upstream and then sets or clears the Selected attribute on what came back, as the
 * ISelectedPoints manager answers. Single values go through MarkedRead and MarkPoint, blocks
 * through MarkBlock. The read and its marking happen under one hold of m_lock, which the
 * destructor also takes. The any-set flag decides on each marking whether the manager is asked by
 * token and scope or by the input's own set key.
 */
#include "data/adapters/ZSelectionAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/bundles/selections/ISelectedPoints.h"

namespace {

// Clears as well as sets, so a Selected mark that came from upstream does not survive on an
// unselected value. The other attribute bits are kept.
void SetSelectedMark(ZDataValue& value, bool selected)
{
    const quint32 attributes = value.GetAttributes();
    value.SetAttributes(selected ? attributes | ZDataValue::Selected : attributes & ~ZDataValue::Selected);
}

// The row of an index as the selection sets count rows; -1 for none.
int RowOf(unsigned index)
{
    return static_cast<int>(index);
}

}  // namespace

ZSelectionAdapter::ZSelectionAdapter(const QUuid& selectionSetKey, const ZDataToken& token, const QUuid& scope)
    : ZDataAdapter(ZDataAdapterRank::Selection), m_selectionSetKey(selectionSetKey), m_scope(scope), m_token(token)
{
}

ZSelectionAdapter::~ZSelectionAdapter()
{
    // A read on another thread may still be marking.
    m_lock.Lock();
    // Gives the lock back at the end of the body, before m_lock itself is destroyed.
    const HeldLock held{m_lock};
}

// m_mutex is held just to test and set m_held, not for the length of a read. The lock is not
// re-entrant: a thread that already has it waits out the time and gets false, so nothing called
// during a marked read may start another on this adapter. After false, Unlock must not be called.
bool ZSelectionAdapter::ReadLock::TryLock(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> locked(m_mutex);
    if (!m_released.wait_for(locked, wait, [this] { return !m_held; }))
        return false;
    m_held = true;
    return true;
}

void ZSelectionAdapter::ReadLock::Lock()
{
    std::unique_lock<std::mutex> locked(m_mutex);
    m_released.wait(locked, [this] { return !m_held; });
    m_held = true;
}

void ZSelectionAdapter::ReadLock::Unlock()
{
    {
        std::lock_guard<std::mutex> locked(m_mutex);
        m_held = false;
    }
    // Waking one waiter is enough, since only one can take m_held.
    m_released.notify_one();
}

template <class Read, class RowOf>
ZDataResultCode ZSelectionAdapter::MarkedRead(ZDataValue& value, Read read, RowOf rowOf) const
{
    if (!m_lock.TryLock(LockWait))
        return ZDataResultCode::UndefinedResult;
    const HeldLock held{m_lock};
    const ZDataResultCode code = read();
    // The row is worked out after the read, because FindIndexForValue knows its index only then. A
    // failed read leaves the value unmarked.
    if (code == ZDataResultCode::NoError)
        MarkPoint(rowOf(), value);
    return code;
}

ZDataResultCode ZSelectionAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    return MarkedRead(
        value, [&] { return ZDataAdapter::GetDependentValue(index, value); }, [&] { return RowOf(index); });
}

ZDataResultCode ZSelectionAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                     ZDataValue& dependent) const
{
    return MarkedRead(
        dependent, [&] { return ZDataAdapter::FindIndexForValue(independent, index, dependent); },
        [&] { return RowOf(index); });
}

ZDataResultCode ZSelectionAdapter::GetLastDependentValue(ZDataValue& value) const
{
    // With 12 samples the row is 11. With none, the unsigned subtraction wraps and RowOf turns it
    // into -1, its sign for no row.
    return MarkedRead(
        value, [&] { return ZDataAdapter::GetLastDependentValue(value); },
        [&] { return RowOf(GetSampleCount() - 1); });
}

// A lookup by key yields no index, so the manager is given row -1 along with the value.
ZDataResultCode ZSelectionAdapter::LookUpValue(const ZDataValue& key, ZDataValue& value) const
{
    return MarkedRead(
        value, [&] { return ZDataAdapter::LookUpValue(key, value); }, [] { return -1; });
}

ZDataResultCode ZSelectionAdapter::GetDependentValues(unsigned first, unsigned& count,
                                                      QVector<ZDataValue>& values) const
{
    if (!m_lock.TryLock(LockWait))
        return ZDataResultCode::UndefinedResult;
    const HeldLock held{m_lock};
    const ZDataResultCode code = ZDataAdapter::GetDependentValues(first, count, values);
    if (code == ZDataResultCode::NoError)
        MarkBlock(first, values);
    return code;
}

void ZSelectionAdapter::MarkPoint(int row, ZDataValue& value) const
{
    ISelectedPoints* manager = ISelectedPoints::Instance();
    bool selected = false;
    if (GetAnySetMode()) {
        selected = manager != nullptr && manager->IsPointSelected(m_token, m_scope, row, value);
    } else {
        // Asked under the manager's lock: the engine thread may delete the set.
        selected = manager != nullptr && manager->IsPointInSelectionSet(m_selectionSetKey, row, value);
    }
    SetSelectedMark(value, selected);
}

void ZSelectionAdapter::MarkBlock(unsigned first, QVector<ZDataValue>& values) const
{
    ISelectedPoints* manager = ISelectedPoints::Instance();
    if (GetAnySetMode()) {
        // The sets of the scope add up: none clears what another marked.
        if (manager != nullptr)
            manager->MarkSelectedValues(m_token, m_scope, RowOf(first), values, true);
        return;
    }
    // When the manager is absent or answers false, the loop below clears the mark on the whole
    // block.
    if (manager != nullptr && manager->MarkSelectedValuesOfSet(m_selectionSetKey, RowOf(first), values))
        return;
    for (ZDataValue& value : values)
        SetSelectedMark(value, false);
}

qint32 ZSelectionAdapter::GetAdapterType() const
{
    return ZDataAdapterType::Selection;
}
