#pragma once

#include "core/support/ISavable.h"
#include "data/bundles/selections/ISelectedPoints.h"
#include "data/bundles/selections/ZSelection.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/bundles/selections/ZSelectionScope.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace ZData {
class IDataRead;
}

// The process-wide register of selection sets: each set under the id of the
// selection it was made with, in the scope (the bundles of one display) and
// with the data token of the input it belongs to. Its scopes relay the
// sets' changes to every bundle of a display. Bundles call it on the
// data-engine thread; the selection adapter asks its point questions from
// any thread that reads data. One mutex guards the scopes, the entries and
// the pending shifts; events are raised with no lock held.
class ZSelectionManager : public ISavable, public ISelectedPoints {
public:
    // The new manager is the process-wide one until it is destroyed.
    ZSelectionManager();
    // Frees the pending shifts and deletes every set.
    ~ZSelectionManager() override;
    ZSelectionManager(const ZSelectionManager&) = delete;
    ZSelectionManager& operator=(const ZSelectionManager&) = delete;

    // The process-wide manager, made on first use; safe from any thread.
    static ZSelectionManager* Instance() { return Instance(true); }
    static void Create() { Instance(); }
    // The process-wide manager when one exists; never makes one. For
    // teardown paths, which must not bring a manager back.
    static ZSelectionManager* ExistingInstance() { return Instance(false); }
    // Deletes the process-wide manager; the next Instance makes a new one.
    static void Destroy();
    // Whether two tokens name the same column and data set (the
    // repository's match when there is one).
    static bool TokensMatch(const ZDataToken& a, const ZDataToken& b);

    // Deletes every set and its entry; the scopes stay.
    void Reset();

    // ---- Scopes ----
    void AddScope(const QUuid& scopeId);
    bool HasScope(const QUuid& scopeId) const;
    ZSelectionScope* FindScope(const QUuid& scopeId) const;

    // ---- Sets and selections (ids are selection ids) ----
    // A new empty active selection of the token in a new set of the scope;
    // answers its id.
    QUuid CreateSelection(const ZDataToken& token, const QUuid& scopeId);
    // The set made with that selection, or null (also for a placeholder).
    virtual ZSelectionSet* FindSelectionSet(const QUuid& id);
    // The last set of the scope (in id order) whose key has the token's
    // column, data set and unit; without one, a placeholder entry under id
    // and null.
    ZSelectionSet* FindOrRegisterSelectionSet(const QUuid& id, const ZDataToken& token, const QUuid& scopeId);
    // The sets (null for placeholders) of the scope whose keys match the
    // token, in id order.
    std::vector<ZSelectionSet*> FindSelectionSets(const ZDataToken& token, const QUuid& scopeId) const;
    bool HasSelectionSets(const ZDataToken& token, const QUuid& scopeId) const;
    QUuid GetScopeIdOfSelection(const QUuid& id) const;
    // A copy, or the default selection.
    ZSelection GetSelection(const QUuid& id);
    // Stores the selection in its set (adding it when missing), then raises
    // the scope's SelectionUpdated in any case.
    void UpdateSelection(const ZSelection& selection, bool force, bool raise, const ZSelectionSummary& summary);
    // Deletes the set with its selections and worker; the scope's
    // SelectionRemoved carries the removed selection.
    void RemoveSelection(const QUuid& id);
    void ClearSelectionSet(const QUuid& id);
    void RaiseActivationChanged(const ZSelection& selection);
    void DeleteAllSelectionSets();

    // ---- Point questions of the selection adapter (any thread) ----
    // The sets are asked with the mutex held, so none is deleted meanwhile.
    bool IsPointSelected(const ZDataToken& token, const QUuid& scope, int row, const ZDataValue& value) override;
    void MarkSelectedValues(const ZDataToken& token, const QUuid& scope, int firstRow, QVector<ZDataValue>& values,
                            bool addOnly) override;
    bool IsIndexRangeSelected(const ZDataToken& token, const QUuid& scope, quint32 first, quint32 last);
    bool IsIndexRangeInSelection(const QUuid& id, quint32 first, quint32 last);
    // Whether one selection holds both rows, which is when it holds every row
    // between: of the scope for scoped selections, else of the set under
    // setId. False for a negative row.
    bool RowsShareSelection(bool scoped, const ZDataToken& token, const QUuid& scope, const QUuid& setId, int a, int b);
    // The same for the one set under id: false, values untouched, when the
    // manager holds no set under it.
    bool IsPointInSelectionSet(const QUuid& id, int row, const ZDataValue& value) override;
    bool MarkSelectedValuesOfSet(const QUuid& id, int firstRow, QVector<ZDataValue>& values) override;

    // ---- Deleted rows ----
    // Rows first..last of the set's input were deleted: its row ranges
    // after them move down, those inside go, those across are cut. Answers
    // the id that restores them (null when nothing was done).
    QUuid ShiftSelectionsForDeletedRows(const QUuid& scopeId, quint32 first, quint32 last, const QUuid& selectionId);
    // Puts back the row ranges of the shift with that id. The id is looked
    // up, not taken as the newest shift: undo stacks are per bundle, and a
    // display undoing an older deletion must not restore another display's
    // selections.
    void RestoreShiftedSelections(const QUuid& restoreId);

    // ---- Value boxes ----
    // Starts (or restarts) the worker of the Y selection's set on the box.
    void StartSelectionUpdate(const ZSelection& xSelection, const ZSelection& ySelection, ZData::IDataRead* xInput,
                              ZData::IDataRead* yInput);
    // Stops every worker that scans the input and waits until each has
    // ended: its owner calls this before the input is re-bound or freed.
    void StopWorkersReading(const ZData::IDataRead* input);

    // One "SelectionScopeID" attribute, the id of the last scope in id order.
    void SaveToXml(QDomElement& element) const override;
    // Scopes and selections come back with the bundles that load: nothing
    // is restored here.
    bool LoadFromXml(const QDomElement& element) override;

private:
    static ZSelectionManager* Instance(bool make);

    struct SelectionEntry {
        QUuid scopeId;
        ZSelectionSetKey key;
        // Null for a placeholder.
        std::unique_ptr<ZSelectionSet> set;
    };
    struct ShiftRecord {
        QUuid restoreId;
        ZSelectionSetKey key;
        std::vector<ZSelection> savedSelections;
        QUuid scopeId;
        QUuid selectionId;
    };

    // Under the mutex.
    std::vector<ZSelectionSet*> MatchingSets(const ZDataToken& token, const QUuid& scopeId) const;

    mutable std::mutex m_mutex;
    std::map<QUuid, std::unique_ptr<ZSelectionScope>> m_scopes;
    std::map<QUuid, SelectionEntry> m_entries;
    std::vector<ShiftRecord> m_pendingShifts;
};
