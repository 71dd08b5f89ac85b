#include "data/repository/SourceIndex.h"

#include "data/sources/ZDataSource.h"

#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

void SourceIndex::Lock::Wait()
{
    // A look-up holds the lock for well under a microsecond: a short spin
    // finds it free; a rebuild holds it longer, and the waiter yields.
    constexpr int SpinsBeforeYielding = 64;
    for (int spins = 0; m_held.test_and_set(std::memory_order_acquire); ++spins) {
        if (spins >= SpinsBeforeYielding)
            std::this_thread::yield();
    }
}

// ---- Buckets ----

void SourceIndex::Bucket::Insert(Order order, ZDataSource* source)
{
    // Sources are appended or prepended, so the hint spares nearly every
    // insert a descent of the tree (a bucket of a type name holds thousands).
    const bool first = !m_entries.empty() && order < m_entries.begin()->first;
    m_entries.emplace_hint(first ? m_entries.begin() : m_entries.end(), order, source);
    m_first = m_entries.begin()->second;
}

bool SourceIndex::Bucket::Erase(Order order)
{
    m_entries.erase(order);
    m_first = m_entries.empty() ? nullptr : m_entries.begin()->second;
    return m_entries.empty();
}

namespace {

template <class Key, class Bucket>
void EraseFromTable(QHash<Key, Bucket>& table, const Key& key, qint64 order)
{
    auto it = table.find(key);
    if (it != table.end() && it->Erase(order))
        table.erase(it);
}

}  // namespace

SourceIndex::SourceIndex(QList<ZDataSource*>& sources) : m_sources(sources)
{
    for (ZDataSource* source : std::as_const(m_sources)) {
        Member& member = m_members[source];
        if (member.orders.isEmpty()) {
            member.euid = source->GetEUID();
            member.names = NamesOf(source);
        }
        member.orders.append(++m_backOrder);
        FileEntry(source, member, m_backOrder);
    }
}

// ---- Changes ----

void SourceIndex::Append(ZDataSource* source)
{
    Add(source, false);
}

void SourceIndex::Prepend(ZDataSource* source)
{
    Add(source, true);
}

void SourceIndex::Add(ZDataSource* source, bool atFront)
{
    // The source is read before the lock is taken: its names may be asked
    // of the repository, whose look-ups take the lock.
    const QUuid euid = source->GetEUID();
    Names names = NamesOf(source);
    const std::lock_guard<Lock> locker(m_lock);
    auto it = m_members.find(source);
    if (it == m_members.end()) {
        it = m_members.insert(source, Member());
        it->euid = euid;
        it->names = std::move(names);
    }
    Order order = 0;
    if (atFront) {
        m_sources.prepend(source);
        order = --m_frontOrder;
        it->orders.insert(it->orders.begin(), order);
    } else {
        m_sources.append(source);
        order = ++m_backOrder;
        it->orders.append(order);
    }
    FileEntry(source, *it, order);
}

bool SourceIndex::Remove(ZDataSource* source)
{
    const std::lock_guard<Lock> locker(m_lock);
    if (!m_sources.removeOne(source))
        return false;
    DropEntry(source, true);
    return true;
}

ZDataSource* SourceIndex::TakeLast()
{
    const std::lock_guard<Lock> locker(m_lock);
    if (m_sources.isEmpty())
        return nullptr;
    ZDataSource* last = m_sources.takeLast();
    DropEntry(last, false);
    return last;
}

void SourceIndex::DropEntry(ZDataSource* source, bool first)
{
    // A source can be registered twice: its entries' order keys stand in
    // list order, so the list's first (or last) entry of it is the first
    // (or last) key.
    auto it = m_members.find(source);
    if (it == m_members.end())
        return;
    const int position = first ? 0 : it->orders.size() - 1;
    const Order order = it->orders[position];
    it->orders.remove(position);
    UnfileEntry(*it, order);
    if (it->orders.isEmpty())
        m_members.erase(it);
}

void SourceIndex::NamesChanged(const ZDataSource* source)
{
    auto* member = const_cast<ZDataSource*>(source);
    {
        const std::lock_guard<Lock> locker(m_lock);
        if (!m_members.contains(member))
            return;
    }
    // Only the owner's thread changes the list, so the source stays
    // registered while its names are read outside the lock.
    Names names = NamesOf(source);
    const std::lock_guard<Lock> locker(m_lock);
    auto it = m_members.find(member);
    if (it == m_members.end())
        return;
    if (!m_namesStale) {
        for (Order order : std::as_const(it->orders))
            UnfileNames(*it, order);
    }
    it->names = std::move(names);
    if (!m_namesStale) {
        for (Order order : std::as_const(it->orders))
            FileNames(member, *it, order);
    }
}

void SourceIndex::Invalidate()
{
    const std::lock_guard<Lock> locker(m_lock);
    m_euidsStale = true;
    m_namesStale = true;
}

void SourceIndex::FileEntry(ZDataSource* source, const Member& member, Order order) const
{
    if (!m_euidsStale && !member.euid.isNull())
        m_byEuid[EuidKey(member.euid)].Insert(order, source);
    if (!m_namesStale)
        FileNames(source, member, order);
}

void SourceIndex::UnfileEntry(const Member& member, Order order) const
{
    if (!m_euidsStale && !member.euid.isNull())
        EraseFromTable(m_byEuid, EuidKey(member.euid), order);
    if (!m_namesStale)
        UnfileNames(member, order);
}

void SourceIndex::FileNames(ZDataSource* source, const Member& member, Order order) const
{
    for (int key = 0; key < NameKeyCount; ++key) {
        for (const QString& name : member.names[key])
            m_byName[key][NameText::Holding(name)].Insert(order, source);
    }
}

void SourceIndex::UnfileNames(const Member& member, Order order) const
{
    for (int key = 0; key < NameKeyCount; ++key) {
        for (const QString& name : member.names[key])
            EraseFromTable(m_byName[key], NameText(name), order);
    }
}

void SourceIndex::RebuildEuids() const
{
    m_byEuid.clear();
    m_byEuid.reserve(m_members.size());
    m_euidsStale = false;
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        it->euid = it.key()->GetEUID();
        if (it->euid.isNull())
            continue;
        Bucket& bucket = m_byEuid[EuidKey(it->euid)];
        for (Order order : std::as_const(it->orders))
            bucket.Insert(order, it.key());
    }
}

void SourceIndex::RebuildNames() const
{
    for (auto& table : m_byName) {
        table.clear();
        table.reserve(m_members.size());
    }
    m_namesStale = false;
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        it->names = NamesOf(it.key());
        for (Order order : std::as_const(it->orders))
            FileNames(it.key(), *it, order);
    }
}

SourceIndex::Names SourceIndex::NamesOf(const ZDataSource* source)
{
    return {QStringList{source->GetGenericTypeName()}, QStringList{source->GetShortName()},
            QStringList{source->GetSymbolName()}, QStringList{source->GetLongName()}, source->GetLongNameMatches()};
}

// ---- Look-ups ----

ZDataSource* SourceIndex::First(const QUuid& euid) const
{
    if (euid.isNull())
        return nullptr;
    const std::lock_guard<Lock> locker(m_lock);
    if (m_euidsStale)
        RebuildEuids();
    const EuidKey key(euid);
    auto it = m_byEuid.constFind(key);
    if (it != m_byEuid.constEnd() && !(EuidKey(it->First()->GetEUID()) == key)) {
        // A registered source was loaded in place without the owner saying so.
        RebuildEuids();
        it = m_byEuid.constFind(key);
    }
    return it != m_byEuid.constEnd() ? it->First() : nullptr;
}

ZDataSource* SourceIndex::FirstLiveNamed(NameKey key, const QString& name, Accept accept, bool option) const
{
    const std::lock_guard<Lock> locker(m_lock);
    if (m_namesStale)
        RebuildNames();
    const QHash<NameText, Bucket>& table = m_byName[key];
    const auto found = table.constFind(NameText(name));
    if (found == table.constEnd())
        return nullptr;
    // Most look-ups end at the first entry, read from the bucket itself.
    ZDataSource* first = found->First();
    const QString& filed = found.key().Text();
    if (HasName(first, key, filed) && !first->IsDeleted() && (accept == nullptr || accept(first, option)))
        return first;
    bool stale = false;
    ZDataSource* later = FirstLiveIn(*found, key, filed, accept, option, stale);
    if (!stale)
        return later;
    // A registered source answers another name without the owner saying so.
    RebuildNames();
    const auto rebuilt = table.constFind(NameText(name));
    return rebuilt != table.constEnd() ? FirstLiveIn(*rebuilt, key, name, accept, option, stale) : nullptr;
}

ZDataSource* SourceIndex::FirstLiveIn(const Bucket& bucket, NameKey key, const QString& name, Accept accept,
                                      bool option, bool& stale)
{
    for (const auto& [order, source] : bucket.Entries()) {
        if (!HasName(source, key, name)) {
            stale = true;
            return nullptr;
        }
        if (!source->IsDeleted() && (accept == nullptr || accept(source, option)))
            return source;
    }
    return nullptr;
}

bool SourceIndex::HasName(const ZDataSource* source, NameKey key, const QString& name)
{
    // A name filed from the source's own text shares it: the comparison
    // ends at the address while the source still holds that text.
    const auto holds = [&name](const QString& text) { return text.isSharedWith(name) || text == name; };
    switch (key) {
    case GenericTypeNameKey:
        return holds(source->GetGenericTypeName());
    case ShortNameKey:
        return holds(source->GetShortName());
    case SymbolNameKey:
        return holds(source->GetSymbolName());
    case LongNameKey:
        return source->HasLongName(name);
    default:
        return source->IsLongName(name);
    }
}
