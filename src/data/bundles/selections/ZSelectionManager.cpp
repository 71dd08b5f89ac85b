/*
 * Keeps selection sets in a map keyed by selection id and answers which rows and values they hold.
 * A change goes first to the set, which raises its own events, then to the entry's scope, so other
 * views hear of it. Point questions run with the manager's mutex held and take each set's mutex
 * inside it, so code holding a set's mutex must not call the manager. Sets leave the map under the
 * lock but are destroyed after it, because their destructors raise events and stop workers that
 * may call the manager.
 */
#include "data/bundles/selections/ZSelectionManager.h"

#include "core/support/ZExperimentUIDManager.h"
#include "data/bundles/selections/ZSelectionThread.h"
#include "data/repository/IRepository.h"

#include <QtCore/QString>

#include <algorithm>
#include <atomic>

namespace {

const QString kScopeIdAttribute = QStringLiteral("SelectionScopeID");

// Read by the data readers of every thread; made under the creation lock.
std::atomic<ZSelectionManager*> instance{nullptr};
// Held while Instance makes a manager and while Destroy deletes one. The constructor must not lock
// it, as Instance already holds it at that point and a std::mutex cannot be taken twice by one
// thread.
std::mutex creationMutex;

}  // namespace

ZSelectionManager::ZSelectionManager()
{
    instance.store(this);
}

ZSelectionManager::~ZSelectionManager()
{
    ZSelectionManager* self = this;
    // Clears the pointer only if it still names this manager: when a second one was constructed
    // later, the pointer names that one and stays. The exchange writes the found value into its
    // first argument on failure, hence the local copy of this.
    instance.compare_exchange_strong(self, nullptr);
    {
        std::scoped_lock lock(m_mutex);
        m_pendingShifts.clear();
    }
    DeleteAllSelectionSets();
}

ZSelectionManager* ZSelectionManager::Instance(bool make)
{
    if (ZSelectionManager* existing = instance.load(); existing != nullptr || !make)
        return existing;
    std::scoped_lock lock(creationMutex);
    // Looked up again under the lock, since another thread may have made the manager between the
    // first test and here.
    if (ZSelectionManager* existing = instance.load())
        return existing;
    return new ZSelectionManager();
}

ISelectedPoints* ISelectedPoints::Instance()
{
    return ZSelectionManager::Instance();
}

void ZSelectionManager::Destroy()
{
    std::scoped_lock lock(creationMutex);
    // The pointer is null before the destructor runs, so handlers of the removal events get null
    // from ExistingInstance rather than a half-destroyed manager.
    delete instance.exchange(nullptr);
}

bool ZSelectionManager::TokensMatch(const ZDataToken& a, const ZDataToken& b)
{
    if (const ZData::IRepository* repository = ZData::IRepository::Instance())
        return repository->TokensMatch(a, b, ZData::IRepository::MatchSameSource | ZData::IRepository::MatchSameDataSet);
    return a.GetEUID() == b.GetEUID() && a.GetDataSetID() == b.GetDataSetID();
}

void ZSelectionManager::Reset()
{
    // Pending shifts stay too; restoring one whose set is gone just drops its record.
    DeleteAllSelectionSets();
}

void ZSelectionManager::AddScope(const QUuid& scopeId)
{
    std::scoped_lock lock(m_mutex);
    // A known scope is kept as it is: replacing it would lose its subscribed handlers and leave
    // pointers from FindScope dangling.
    if (m_scopes.find(scopeId) == m_scopes.end())
        m_scopes.emplace(scopeId, std::make_unique<ZSelectionScope>(scopeId));
}

bool ZSelectionManager::HasScope(const QUuid& scopeId) const
{
    return FindScope(scopeId) != nullptr;
}

ZSelectionScope* ZSelectionManager::FindScope(const QUuid& scopeId) const
{
    std::scoped_lock lock(m_mutex);
    const auto found = m_scopes.find(scopeId);
    return found != m_scopes.end() ? found->second.get() : nullptr;
}

QUuid ZSelectionManager::CreateSelection(const ZDataToken& token, const QUuid& scopeId)
{
    const QUuid id = ZExperimentUIDManager::Instance().CreateUID();
    auto set = std::make_unique<ZSelectionSet>(ZSelectionSetKey(token));
    // No handler can be subscribed yet.
    set->AddSelection(ZSelection(id, token), true);
    std::scoped_lock lock(m_mutex);
    m_entries[id] = SelectionEntry{scopeId, ZSelectionSetKey(token), std::move(set)};
    return id;
}

ZSelectionSet* ZSelectionManager::FindSelectionSet(const QUuid& id)
{
    // The lock covers the lookup alone. The returned set lives until its entry is removed or
    // replaced, so the pointer must not be kept across a removal.
    std::scoped_lock lock(m_mutex);
    const auto found = m_entries.find(id);
    return found != m_entries.end() ? found->second.set.get() : nullptr;
}

ZSelectionSet* ZSelectionManager::FindOrRegisterSelectionSet(const QUuid& id, const ZDataToken& token,
                                                             const QUuid& scopeId)
{
    std::scoped_lock lock(m_mutex);
    ZSelectionSet* match = nullptr;
    // Kept apart from match because a matching placeholder has a null set; testing match alone
    // would register another placeholder each time.
    bool matched = false;
    for (const auto& [entryId, entry] : m_entries) {
        const ZDataToken& key = entry.key.GetToken();
        if (entry.scopeId == scopeId && key.GetEUID() == token.GetEUID() &&
            key.GetDataSetID() == token.GetDataSetID() && key.GetUnitType() == token.GetUnitType()) {
            match = entry.set.get();
            matched = true;
        }
    }
    if (!matched)
        m_entries[id] = SelectionEntry{scopeId, ZSelectionSetKey(token), nullptr};
    return match;
}

std::vector<ZSelectionSet*> ZSelectionManager::FindSelectionSets(const ZDataToken& token,
                                                                 const QUuid& scopeId) const
{
    std::scoped_lock lock(m_mutex);
    return MatchingSets(token, scopeId);
}

bool ZSelectionManager::HasSelectionSets(const ZDataToken& token, const QUuid& scopeId) const
{
    // A placeholder counts as well, since its null pointer is in the list.
    return !FindSelectionSets(token, scopeId).empty();
}

QUuid ZSelectionManager::GetScopeIdOfSelection(const QUuid& id) const
{
    std::scoped_lock lock(m_mutex);
    const auto found = m_entries.find(id);
    return found != m_entries.end() ? found->second.scopeId : QUuid();
}

ZSelection ZSelectionManager::GetSelection(const QUuid& id)
{
    ZSelectionSet* set = FindSelectionSet(id);
    return set != nullptr ? set->GetSelection(id) : ZSelection();
}

void ZSelectionManager::UpdateSelection(const ZSelection& selection, bool force, bool raise,
                                        const ZSelectionSummary& summary)
{
    if (ZSelectionSet* set = FindSelectionSet(selection.GetId())) {
        // The set can outlive its selection, for example after ClearSelectionSet; the selection is
        // then added again.
        if (!set->HasSelection(selection.GetId())) {
            set->AddSelection(selection, true);
            // The update below would find the row range just added equal to the given one and
            // raise nothing; force makes it count as changed.
            force = force || selection.GetType() == ZSelection::IndexRange;
        }
        // Tested again because a handler of the added event may have removed the selection, and
        // the set's UpdateSelection would add a missing one back.
        if (set->HasSelection(selection.GetId()))
            set->UpdateSelection(selection, force, raise, summary);
    }
    // Runs even when no set was found, as for a placeholder, whose entry still gives the scope.
    // Both selections in the arguments are the new one.
    ZSelectionScope* scope = FindScope(GetScopeIdOfSelection(selection.GetId()));
    if (scope != nullptr && scope->SelectionUpdated.HandlerCount() > 0) {
        ZData::ZSelectionUpdatedEventArgs args(selection, selection, summary);
        scope->SelectionUpdated.Raise(*scope, args);
    }
}

void ZSelectionManager::RemoveSelection(const QUuid& id)
{
    // Copied first, because the scope's event needs the selection after its set is gone.
    const ZSelection removed = GetSelection(id);
    QUuid scopeId;
    std::unique_ptr<ZSelectionSet> set;
    {
        std::scoped_lock lock(m_mutex);
        const auto found = m_entries.find(id);
        if (found != m_entries.end()) {
            scopeId = found->second.scopeId;
            // Taken out here and destroyed below without the lock: the set's handlers and its
            // worker may call the manager, which would deadlock on this mutex.
            set = std::move(found->second.set);
            m_entries.erase(found);
        }
    }
    // Its selections go one by one with their events, and its worker stops.
    set.reset();
    ZSelectionScope* scope = FindScope(scopeId);
    if (scope != nullptr && scope->SelectionRemoved.HandlerCount() > 0) {
        ZData::ZSelectionEventArgs args(removed, removed);
        scope->SelectionRemoved.Raise(*scope, args);
    }
}

void ZSelectionManager::ClearSelectionSet(const QUuid& id)
{
    if (ZSelectionSet* set = FindSelectionSet(id))
        set->Clear();
}

void ZSelectionManager::RaiseActivationChanged(const ZSelection& selection)
{
    ZSelectionScope* scope = FindScope(GetScopeIdOfSelection(selection.GetId()));
    if (scope != nullptr && scope->SelectionActivationChanged.HandlerCount() > 0) {
        ZData::ZSelectionEventArgs args(selection, selection);
        scope->SelectionActivationChanged.Raise(*scope, args);
    }
}

void ZSelectionManager::DeleteAllSelectionSets()
{
    std::map<QUuid, SelectionEntry> entries;
    {
        std::scoped_lock lock(m_mutex);
        // The swap empties the register at once, so handlers called during the deletion no longer
        // find the sets.
        entries.swap(m_entries);
    }
    // Deleted with no lock held: the sets raise their removal events.
    entries.clear();
}

bool ZSelectionManager::IsPointSelected(const ZDataToken& token, const QUuid& scope, int row,
                                        const ZDataValue& value)
{
    std::scoped_lock lock(m_mutex);
    for (ZSelectionSet* set : MatchingSets(token, scope)) {
        if (set != nullptr && set->ContainsPoint(row, value))
            return true;
    }
    return false;
}

void ZSelectionManager::MarkSelectedValues(const ZDataToken& token, const QUuid& scope, int firstRow,
                                           QVector<ZDataValue>& values, bool addOnly)
{
    std::scoped_lock lock(m_mutex);
    for (ZSelectionSet* set : MatchingSets(token, scope)) {
        if (set != nullptr)
            set->MarkSelectedValues(firstRow, values, addOnly);
    }
}

bool ZSelectionManager::IsPointInSelectionSet(const QUuid& id, int row, const ZDataValue& value)
{
    std::scoped_lock lock(m_mutex);
    const auto found = m_entries.find(id);
    return found != m_entries.end() && found->second.set != nullptr && found->second.set->ContainsPoint(row, value);
}

bool ZSelectionManager::MarkSelectedValuesOfSet(const QUuid& id, int firstRow, QVector<ZDataValue>& values)
{
    std::scoped_lock lock(m_mutex);
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.set == nullptr)
        return false;
    found->second.set->MarkSelectedValues(firstRow, values, false);
    return true;
}

bool ZSelectionManager::IsIndexRangeSelected(const ZDataToken& token, const QUuid& scope, quint32 first,
                                             quint32 last)
{
    std::scoped_lock lock(m_mutex);
    for (ZSelectionSet* set : MatchingSets(token, scope)) {
        if (set != nullptr && set->ContainsIndexRange(first, last))
            return true;
    }
    return false;
}

bool ZSelectionManager::RowsShareSelection(bool scoped, const ZDataToken& token, const QUuid& scope,
                                           const QUuid& setId, int a, int b)
{
    // A negative row would turn into a huge unsigned one in the casts below, -1 into 4294967295.
    if (a < 0 || b < 0)
        return false;
    const auto low = static_cast<quint32>(std::min(a, b));
    const auto high = static_cast<quint32>(std::max(a, b));
    // A row range is contiguous, so holding the lowest and highest row means holding the rows
    // between: a 9 and b 4 ask for 4 to 9.
    return scoped ? IsIndexRangeSelected(token, scope, low, high) : IsIndexRangeInSelection(setId, low, high);
}

bool ZSelectionManager::IsIndexRangeInSelection(const QUuid& id, quint32 first, quint32 last)
{
    std::scoped_lock lock(m_mutex);
    const auto found = m_entries.find(id);
    const ZSelectionSet* set = found != m_entries.end() ? found->second.set.get() : nullptr;
    return set != nullptr && set->ContainsIndexRange(first, last);
}

QUuid ZSelectionManager::ShiftSelectionsForDeletedRows(const QUuid& scopeId, quint32 first, quint32 last,
                                                       const QUuid& selectionId)
{
    if (first == ZSelection::NoIndex || last == ZSelection::NoIndex || last < first)
        return QUuid();
    const quint32 count = last - first + 1;
    ZSelectionSet* set = FindSelectionSet(selectionId);
    if (set == nullptr)
        return QUuid();
    std::vector<ZSelection> snapshot;
    set->GetSelections(snapshot);
    ShiftRecord record{ZExperimentUIDManager::Instance().CreateUID(), set->GetKey(), {}, scopeId, selectionId};
    for (const ZSelection& selection : snapshot) {
        const quint32 low = selection.GetLowIndex();
        const quint32 high = selection.GetHighIndex();
        // Ranges that end before the deleted rows keep their numbers, so they are neither changed
        // nor saved.
        if (selection.GetType() != ZSelection::IndexRange || high < first)
            continue;
        record.savedSelections.push_back(selection);
        if (low >= first && high <= last) {
            set->RemoveSelection(selection.GetId());
            continue;
        }
        ZSelection shifted = selection;
        // With rows 10 to 14 deleted, 20 to 30 becomes 15 to 25, 12 to 20 becomes 10 to 15, and 5
        // to 12 becomes 5 to 9. In the last case low is below first, so first is at least 1 and
        // first - 1 cannot wrap.
        if (low > last)
            shifted.SetIndexRange(low - count, high - count);
        else if (low >= first)
            shifted.SetIndexRange(first, high - count);
        else
            shifted.SetIndexRange(low, first - 1);
        set->UpdateSelection(shifted, false, true, ZSelectionSummary());
    }
    // Locked only now, because the set's events above may lead handlers back into the manager.
    std::scoped_lock lock(m_mutex);
    m_pendingShifts.push_back(std::move(record));
    return m_pendingShifts.back().restoreId;
}

void ZSelectionManager::RestoreShiftedSelections(const QUuid& restoreId)
{
    ShiftRecord record;
    {
        std::scoped_lock lock(m_mutex);
        const auto found = std::find_if(m_pendingShifts.begin(), m_pendingShifts.end(),
                                        [&restoreId](const ShiftRecord& shift) { return shift.restoreId == restoreId; });
        if (found == m_pendingShifts.end())
            return;
        // The record is taken out before use, so an id restores once; a second call finds nothing
        // and returns.
        record = std::move(*found);
        m_pendingShifts.erase(found);
    }
    ZSelectionSet* set = FindSelectionSet(record.selectionId);
    if (set == nullptr)
        return;
    // Ranges that were moved or cut get their old rows back; those that were removed are missing
    // from the set, so its UpdateSelection adds them.
    for (const ZSelection& selection : record.savedSelections)
        set->UpdateSelection(selection, false, true, ZSelectionSummary());
}

void ZSelectionManager::StartSelectionUpdate(const ZSelection& xSelection, const ZSelection& ySelection,
                                             ZData::IDataRead* xInput, ZData::IDataRead* yInput)
{
    ZSelectionSet* set = FindSelectionSet(ySelection.GetId());
    if (set == nullptr)
        return;
    // One worker per set, made on the first box and reused afterwards; the set owns it, so it ends
    // with the set.
    if (set->GetWorker() == nullptr)
        set->SetWorker(std::make_unique<ZSelectionThread>(*this));
    set->GetWorker()->StartUpdate(xSelection, ySelection, xInput, yInput);
}

void ZSelectionManager::StopWorkersReading(const ZData::IDataRead* input)
{
    std::vector<ZSelectionThread*> workers;
    {
        std::scoped_lock lock(m_mutex);
        for (const auto& entry : m_entries) {
            ZSelectionThread* worker = entry.second.set ? entry.second.set->GetWorker() : nullptr;
            if (worker != nullptr && worker->Reads(input))
                workers.push_back(worker);
        }
    }
    // Stopped with no lock held: a scan asks the manager for its sets.
    for (ZSelectionThread* worker : workers)
        worker->Stop();
}

void ZSelectionManager::SaveToXml(QDomElement& element) const
{
    std::scoped_lock lock(m_mutex);
    // Each write replaces the last, so the id that sorts last stays.
    for (const auto& scope : m_scopes)
        element.setAttribute(kScopeIdAttribute, scope.first.toString(QUuid::WithBraces));
}

bool ZSelectionManager::LoadFromXml(const QDomElement& element)
{
    return !element.isNull();
}

std::vector<ZSelectionSet*> ZSelectionManager::MatchingSets(const ZDataToken& token, const QUuid& scopeId) const
{
    // Does not lock, because the callers hold the mutex and a std::mutex cannot be locked twice.
    // Placeholders put a null pointer in the list, so callers must test each one before using it.
    std::vector<ZSelectionSet*> sets;
    for (const auto& [id, entry] : m_entries) {
        if (entry.scopeId == scopeId && TokensMatch(entry.key.GetToken(), token))
            sets.push_back(entry.set.get());
    }
    return sets;
}
