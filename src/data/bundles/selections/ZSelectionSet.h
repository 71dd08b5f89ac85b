#pragma once

#include "core/events/ZEvent.h"
#include "core/support/ISavable.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>
#include <mutex>
#include <vector>

class ZSelectionThread;

// The token of the bundle input a selection set belongs to.
class ZSelectionSetKey : public ISavable {
public:
    ZSelectionSetKey() = default;
    explicit ZSelectionSetKey(const ZDataToken& token) : m_token(token) {}

    const ZDataToken& GetToken() const { return m_token; }

    // The attribute "SelectionDataToken".
    void SaveToXml(QDomElement& element) const override;
    // The null token when the attribute is missing or unreadable.
    bool LoadFromXml(const QDomElement& element) override;

private:
    ZDataToken m_token;
};

// The selections of one bundle input: normally its main selection and the
// internal row runs the latest value box produced. Safe to ask from any
// thread: one mutex guards the selections, and events are raised only after
// it is released, on the calling thread, so that handlers may call back.
class ZSelectionSet : public ISavable {
public:
    ZSelectionSet();
    explicit ZSelectionSet(const ZSelectionSetKey& key);
    // Removes the selections one by one, first remaining first, raising
    // SelectionRemoved for each, then stops the worker and waits for it.
    ~ZSelectionSet() override;
    ZSelectionSet(const ZSelectionSet&) = delete;
    ZSelectionSet& operator=(const ZSelectionSet&) = delete;

    const ZSelectionSetKey& GetKey() const { return m_key; }

    // Appends a copy unless the id is present and answers whether it did.
    // With raise, a selection that is not internal raises SelectionAdded
    // (previous the default selection) even when its id was present.
    bool AddSelection(const ZSelection& selection, bool raise);
    // Adds an unknown selection (raising), otherwise overwrites the stored
    // one when it changed (force, type, sorted range), or its activity or
    // excluded flag did. A change of a main selection raises SelectionUpdated
    // with the set's previous main selection and the summary; a change of
    // activity raises SelectionActivationChanged.
    void UpdateSelection(const ZSelection& selection, bool force, bool raise, const ZSelectionSummary& summary);
    // Removes the selection and its internal children; one SelectionRemoved
    // with the removed selection in both fields.
    void RemoveSelection(const QUuid& id);
    // Removes every selection without events; the last main one is kept as
    // previous.
    void Clear();

    bool HasSelection(const QUuid& id) const;
    // A copy, or the default selection.
    ZSelection GetSelection(const QUuid& id) const;
    void GetSelections(std::vector<ZSelection>& out) const;
    // The selections that are not internal.
    void GetVisibleSelections(std::vector<ZSelection>& out) const;
    int GetSelectionCount() const;
    int CountVisibleSelections() const;
    bool HasActiveSelection() const;
    // A stored value range with the same begin and end values and activity.
    bool ContainsEquivalent(const ZSelection& selection) const;
    // A stored row range, active or not, holds the row.
    bool ContainsIndex(quint32 row) const;
    // A single selection answers by its sorted rows whatever its type and
    // activity; several answer by their active row ranges. Never for an
    // unset row.
    bool ContainsIndexRange(quint32 first, quint32 last) const;
    // An active row range holds the row, or an active empty or everything
    // selection spans the value (an everything selection every value).
    // Never for an unusable or excluded value; value ranges never match here
    // (their rows come as internal row ranges).
    virtual bool ContainsPoint(int row, const ZDataValue& value) const;
    // Sets the selected mark of each usable, not excluded value of the
    // block (row of element k is firstRow + k) that ContainsPoint selects
    // and, unless addOnly, clears it on the others. A set holding nothing,
    // or only one value range, leaves the block as it is.
    virtual void MarkSelectedValues(int firstRow, QVector<ZDataValue>& values, bool addOnly) const;

    // The worker that turns value boxes into row runs; the set owns it.
    ZSelectionThread* GetWorker() const { return m_worker.get(); }
    void SetWorker(std::unique_ptr<ZSelectionThread> worker);
    // Stops the worker and waits until its thread has ended; its results are
    // dropped. True without a worker.
    bool StopThread();

    // One "Selection" element per selection, in order.
    void SaveToXml(QDomElement& element) const override;
    // Appends every "Selection" child as it is, without events or checks.
    bool LoadFromXml(const QDomElement& element) override;

    ZEvent<ZSelectionSet&, ZData::ZSelectionEventArgs&> SelectionAdded;
    ZEvent<ZSelectionSet&, ZData::ZSelectionUpdatedEventArgs&> SelectionUpdated;
    ZEvent<ZSelectionSet&, ZData::ZSelectionEventArgs&> SelectionActivationChanged;
    ZEvent<ZSelectionSet&, ZData::ZSelectionEventArgs&> SelectionRemoved;

private:
    // Under the mutex.
    int IndexOf(const QUuid& id) const;
    bool IsPointSelected(quint32 row, const ZDataValue& value) const;

    ZSelectionSetKey m_key;
    std::vector<ZSelection> m_selections;
    mutable std::mutex m_mutex;
    std::unique_ptr<ZSelectionThread> m_worker;
    ZSelection m_previous;
};
