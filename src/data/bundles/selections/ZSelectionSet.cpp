/*
 * Holds the selections of one input in a vector under a mutex and tells whether rows and values
 * are selected. Main selections raise events as they are added, changed or activated; internal
 * ones hang on a parent id, are added and updated silently and go with that parent. Changes are
 * made under the lock and events raised after it, so a handler can call back into the set.
 * Single-point tests and block marking share one rule, and IndexOf and IsPointSelected rely on the
 * caller to hold the mutex.
 */
#include "data/bundles/selections/ZSelectionSet.h"

#include "data/bundles/selections/SelectionTokenXml.h"
#include "data/bundles/selections/ZSelectionThread.h"

#include <QtCore/QDebug>
#include <QtCore/QString>

#include <algorithm>

namespace {

const QString kSelectionTag = QStringLiteral("Selection");

bool IsMarkable(const ZDataValue& value)
{
    // Invalid and excluded values never count as selected, and marking leaves their flags as they
    // are.
    return value.IsValid() && (value.GetAttributes() & ZDataValue::Excluded) == 0;
}

bool HoldsRow(const ZSelection& selection, quint32 row)
{
    return row >= selection.GetLowIndex() && row <= selection.GetHighIndex();
}

// The one rule of the point test and the block mark, so that a point reads
// selected the same whether it is read alone or in a block: a row range by
// its rows, an empty or everything selection by its values (an everything
// selection spans every value, an empty one none), a value range never (its
// rows come as internal row ranges).
bool SelectsPoint(const ZSelection& selection, quint32 row, const ZDataValue& value)
{
    if (!selection.IsActive())
        return false;
    switch (selection.GetType()) {
    case ZSelection::IndexRange:
        return HoldsRow(selection, row);
    case ZSelection::None:
    case ZSelection::Everything: {
        ZDataValue low, high;
        selection.GetSortedValueRange(low, high);
        return value >= low && value <= high;
    }
    default:
        return false;
    }
}

}  // namespace

void ZSelectionSetKey::SaveToXml(QDomElement& element) const
{
    WriteSelectionToken(element, m_token);
}

bool ZSelectionSetKey::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    m_token = ReadSelectionToken(element);
    return true;
}

ZSelectionSet::ZSelectionSet() = default;

ZSelectionSet::ZSelectionSet(const ZSelectionSetKey& key) : m_key(key) {}

ZSelectionSet::~ZSelectionSet()
{
    for (;;) {
        QUuid first;
        {
            std::scoped_lock lock(m_mutex);
            if (m_selections.empty())
                break;
            // A copy of the id, because RemoveSelection still compares against it after erasing
            // the entry. The lock ends before that call, which takes it itself.
            first = m_selections.front().GetId();
        }
        const int before = GetSelectionCount();
        // Goes through RemoveSelection so that handlers hear of the removal; the internal
        // selections of this parent go along, so the loop may need fewer rounds than there are
        // selections.
        RemoveSelection(first);
        // Two selections sharing an id cannot come from this set's own
        // operations, but loaded XML is not checked: never loop on one.
        if (GetSelectionCount() == before) {
            std::scoped_lock lock(m_mutex);
            m_selections.erase(m_selections.begin());
        }
    }
    // Ended here in the body, while the set's other members still exist for a scan that is
    // running.
    m_worker.reset();
}

bool ZSelectionSet::AddSelection(const ZSelection& selection, bool raise)
{
    bool appended = false;
    {
        std::scoped_lock lock(m_mutex);
        if (IndexOf(selection.GetId()) < 0) {
            m_selections.push_back(selection);
            appended = true;
        }
    }
    // Raised with the lock released, so a handler may read or change the set. Internal selections
    // stay unannounced.
    if (raise && !selection.IsInternal() && SelectionAdded.HandlerCount() > 0) {
        ZData::ZSelectionEventArgs args(selection, ZSelection());
        SelectionAdded.Raise(*this, args);
    }
    return appended;
}

void ZSelectionSet::UpdateSelection(const ZSelection& selection, bool force, bool raise,
                                    const ZSelectionSummary& summary)
{
    bool changed = false;
    bool activityChanged = false;
    ZSelection previous;
    {
        std::unique_lock lock(m_mutex);
        const int index = IndexOf(selection.GetId());
        if (index < 0) {
            // AddSelection takes the mutex itself, so it is released first. The add of a main
            // selection is announced whatever raise says.
            lock.unlock();
            AddSelection(selection, true);
            return;
        }
        ZSelection& stored = m_selections[static_cast<std::size_t>(index)];
        changed = force || stored.GetType() != selection.GetType();
        if (!changed && selection.GetType() == ZSelection::ValueRange) {
            ZDataValue storedLow, storedHigh, low, high;
            // Sorted ends are compared, so a range of 2 to 8 given as 8 to 2 is no change.
            stored.GetSortedValueRange(storedLow, storedHigh);
            selection.GetSortedValueRange(low, high);
            changed = storedLow != low || storedHigh != high;
        } else if (!changed && selection.GetType() == ZSelection::IndexRange) {
            changed = stored.GetLowIndex() != selection.GetLowIndex() ||
                      stored.GetHighIndex() != selection.GetHighIndex();
        }
        activityChanged = stored.IsActive() != selection.IsActive();
        // A difference in ContainsExcluded alone is stored, but it sets neither flag and so no
        // event follows.
        if (!changed && !activityChanged && stored.ContainsExcluded() == selection.ContainsExcluded())
            return;
        previous = m_previous;
        stored = selection;
    }
    if (selection.IsInternal())
        return;
    if (changed && raise && SelectionUpdated.HandlerCount() > 0) {
        ZData::ZSelectionUpdatedEventArgs args(selection, previous, summary);
        SelectionUpdated.Raise(*this, args);
    }
    // Activation is announced whether or not raise is set, and after SelectionUpdated when both
    // apply.
    if (activityChanged) {
        qDebug().noquote() << QStringLiteral("Activation changed");
        if (SelectionActivationChanged.HandlerCount() > 0) {
            ZData::ZSelectionEventArgs args(selection, previous);
            SelectionActivationChanged.Raise(*this, args);
        }
    }
}

void ZSelectionSet::RemoveSelection(const QUuid& id)
{
    ZSelection removed;
    {
        std::scoped_lock lock(m_mutex);
        const int index = IndexOf(id);
        if (index < 0)
            return;
        removed = m_selections[static_cast<std::size_t>(index)];
        m_selections.erase(m_selections.begin() + index);
        // Internal row ranges derived from the removed selection would otherwise stay and still
        // read as selected. They go without an event of their own.
        std::erase_if(m_selections, [&id](const ZSelection& selection) {
            return selection.IsInternal() && selection.GetParentId() == id;
        });
    }
    if (SelectionRemoved.HandlerCount() > 0) {
        ZData::ZSelectionEventArgs args(removed, removed);
        SelectionRemoved.Raise(*this, args);
    }
}

void ZSelectionSet::Clear()
{
    std::scoped_lock lock(m_mutex);
    for (const ZSelection& selection : m_selections) {
        // The last main selection in the vector wins; when the set holds none, m_previous keeps
        // its value. No event is raised here.
        if (!selection.IsInternal())
            m_previous = selection;
    }
    m_selections.clear();
}

bool ZSelectionSet::HasSelection(const QUuid& id) const
{
    std::scoped_lock lock(m_mutex);
    return IndexOf(id) >= 0;
}

ZSelection ZSelectionSet::GetSelection(const QUuid& id) const
{
    std::scoped_lock lock(m_mutex);
    const int index = IndexOf(id);
    return index < 0 ? ZSelection() : m_selections[static_cast<std::size_t>(index)];
}

void ZSelectionSet::GetSelections(std::vector<ZSelection>& out) const
{
    std::scoped_lock lock(m_mutex);
    out = m_selections;
}

void ZSelectionSet::GetVisibleSelections(std::vector<ZSelection>& out) const
{
    out.clear();
    std::scoped_lock lock(m_mutex);
    for (const ZSelection& selection : m_selections) {
        if (!selection.IsInternal())
            out.push_back(selection);
    }
}

int ZSelectionSet::GetSelectionCount() const
{
    std::scoped_lock lock(m_mutex);
    return static_cast<int>(m_selections.size());
}

int ZSelectionSet::CountVisibleSelections() const
{
    std::scoped_lock lock(m_mutex);
    return static_cast<int>(std::count_if(m_selections.begin(), m_selections.end(),
                                          [](const ZSelection& selection) { return !selection.IsInternal(); }));
}

bool ZSelectionSet::HasActiveSelection() const
{
    std::scoped_lock lock(m_mutex);
    // Internal selections count too, unlike in CountVisibleSelections.
    return std::any_of(m_selections.begin(), m_selections.end(),
                       [](const ZSelection& selection) { return selection.IsActive(); });
}

bool ZSelectionSet::ContainsEquivalent(const ZSelection& selection) const
{
    if (selection.GetType() != ZSelection::ValueRange)
        return false;
    ZDataValue begin, end;
    // The ends are compared in their given order, without the sorting that UpdateSelection uses,
    // and the active state must agree as well.
    selection.GetValueRange(begin, end);
    std::scoped_lock lock(m_mutex);
    return std::any_of(m_selections.begin(), m_selections.end(), [&](const ZSelection& stored) {
        ZDataValue storedBegin, storedEnd;
        stored.GetValueRange(storedBegin, storedEnd);
        return stored.GetType() == ZSelection::ValueRange && storedBegin == begin && storedEnd == end &&
               stored.IsActive() == selection.IsActive();
    });
}

bool ZSelectionSet::ContainsIndex(quint32 row) const
{
    std::scoped_lock lock(m_mutex);
    // Inactive row ranges count here, unlike in SelectsPoint.
    return std::any_of(m_selections.begin(), m_selections.end(), [row](const ZSelection& selection) {
        return selection.GetType() == ZSelection::IndexRange && HoldsRow(selection, row);
    });
}

bool ZSelectionSet::ContainsIndexRange(quint32 first, quint32 last) const
{
    if (first == ZSelection::NoIndex || last == ZSelection::NoIndex)
        return false;
    std::scoped_lock lock(m_mutex);
    if (m_selections.size() == 1)
        return HoldsRow(m_selections.front(), first) && HoldsRow(m_selections.front(), last);
    // One selection has to hold both rows: with 0 to 4 and 5 to 9 selected, rows 3 to 6 do not
    // qualify.
    return std::any_of(m_selections.begin(), m_selections.end(), [first, last](const ZSelection& selection) {
        return selection.IsActive() && selection.GetType() == ZSelection::IndexRange && HoldsRow(selection, first) &&
               HoldsRow(selection, last);
    });
}

bool ZSelectionSet::ContainsPoint(int row, const ZDataValue& value) const
{
    if (!IsMarkable(value))
        return false;
    std::scoped_lock lock(m_mutex);
    return IsPointSelected(static_cast<quint32>(row), value);
}

void ZSelectionSet::MarkSelectedValues(int firstRow, QVector<ZDataValue>& values, bool addOnly) const
{
    // One lock for the whole block, so all of its values are judged against the same selections.
    std::scoped_lock lock(m_mutex);
    // A lone value range selects no point by itself, so the block is left untouched, flags
    // included, even when addOnly is false.
    if (m_selections.empty() ||
        (m_selections.size() == 1 && m_selections.front().GetType() == ZSelection::ValueRange))
        return;
    for (int k = 0; k < values.size(); ++k) {
        ZDataValue& value = values[k];
        if (!IsMarkable(value))
            continue;
        const quint32 attributes = value.GetAttributes();
        // Entry k is row firstRow + k: with firstRow 100, entry 3 is row 103. With addOnly the
        // values that are not selected keep their flag, so marks from another set survive.
        if (IsPointSelected(static_cast<quint32>(firstRow + k), value))
            value.SetAttributes(attributes | ZDataValue::Selected);
        else if (!addOnly)
            value.SetAttributes(attributes & ~ZDataValue::Selected);
    }
}

void ZSelectionSet::SetWorker(std::unique_ptr<ZSelectionThread> worker)
{
    m_worker = std::move(worker);
}

bool ZSelectionSet::StopThread()
{
    // Without a worker there is nothing to stop, which counts as success.
    return m_worker == nullptr || m_worker->Stop();
}

void ZSelectionSet::SaveToXml(QDomElement& element) const
{
    std::vector<ZSelection> selections;
    // Written from a copy, so the lock is not held while the XML is built. Internal selections are
    // saved as well.
    GetSelections(selections);
    for (const ZSelection& selection : selections) {
        QDomElement child = element.ownerDocument().createElement(kSelectionTag);
        selection.SaveToXml(child);
        element.appendChild(child);
    }
}

bool ZSelectionSet::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    std::scoped_lock lock(m_mutex);
    // Loaded selections are appended to those already present, with no event raised.
    for (QDomElement child = element.firstChildElement(kSelectionTag); !child.isNull();
         child = child.nextSiblingElement(kSelectionTag)) {
        ZSelection selection;
        selection.LoadFromXml(child);
        m_selections.push_back(selection);
    }
    return true;
}

// The caller must hold the mutex, and the index is good just while it does. With a duplicate id,
// the first entry is found.
int ZSelectionSet::IndexOf(const QUuid& id) const
{
    for (std::size_t i = 0; i < m_selections.size(); ++i) {
        if (m_selections[i].GetId() == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool ZSelectionSet::IsPointSelected(quint32 row, const ZDataValue& value) const
{
    return std::any_of(m_selections.begin(), m_selections.end(),
                       [row, &value](const ZSelection& selection) { return SelectsPoint(selection, row, value); });
}
