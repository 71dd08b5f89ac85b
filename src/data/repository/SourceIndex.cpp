#include "data/repository/SourceIndex.h"

#include "data/sources/ZDataSource.h"

#include <QtCore/QStringList>

#include <utility>

namespace {

QStringList NamesOf(const ZDataSource* source, SourceIndex::NameKey key)
{
    switch (key) {
    case SourceIndex::GenericTypeNameKey:
        return {source->GetGenericTypeName()};
    case SourceIndex::ShortNameKey:
        return {source->GetShortName()};
    case SourceIndex::SymbolNameKey:
        return {source->GetSymbolName()};
    case SourceIndex::LongNameKey:
        return {source->GetLongName()};
    default:
        return source->GetLongNameMatches();
    }
}

template <class Key>
void Insert(QHash<Key, QVector<ZDataSource*>>& table, const Key& key, ZDataSource* source, bool atFront)
{
    QVector<ZDataSource*>& bucket = table[key];
    if (atFront)
        bucket.prepend(source);
    else
        bucket.append(source);
}

template <class Key>
void Erase(QHash<Key, QVector<ZDataSource*>>& table, const Key& key, ZDataSource* source)
{
    auto it = table.find(key);
    if (it == table.end())
        return;
    it->removeOne(source);
    if (it->isEmpty())
        table.erase(it);
}

}  // namespace

SourceIndex::SourceIndex(QList<ZDataSource*>& sources) : m_sources(sources)
{
    for (const ZDataSource* source : std::as_const(m_sources))
        ++m_members[source];
}

// ---- Changes ----

void SourceIndex::Append(ZDataSource* source)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_sources.append(source);
    FileSource(source, false);
}

void SourceIndex::Prepend(ZDataSource* source)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_sources.prepend(source);
    FileSource(source, true);
}

bool SourceIndex::Remove(ZDataSource* source)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (!m_sources.removeOne(source))
        return false;
    UnfileSource(source);
    return true;
}

ZDataSource* SourceIndex::TakeLast()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_sources.isEmpty())
        return nullptr;
    ZDataSource* last = m_sources.takeLast();
    UnfileSource(last);
    return last;
}

void SourceIndex::NamesChanged(const ZDataSource* source)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_members.contains(source))
        m_namesStale = true;
}

void SourceIndex::Invalidate()
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_euidsStale = true;
    m_namesStale = true;
}

void SourceIndex::FileSource(ZDataSource* source, bool atFront)
{
    ++m_members[source];
    if (!m_euidsStale && !source->GetEUID().isNull())
        Insert(m_byEuid, source->GetEUID(), source, atFront);
    if (!m_namesStale)
        FileNames(source, atFront);
}

void SourceIndex::UnfileSource(ZDataSource* source)
{
    // A source can be registered twice; it stays a member until its last
    // entry goes.
    if (--m_members[source] <= 0)
        m_members.remove(source);
    // While a table is current, the source still carries the keys it was
    // filed under: any change of them made the table stale.
    if (!m_euidsStale)
        Erase(m_byEuid, source->GetEUID(), source);
    if (!m_namesStale)
        UnfileNames(source);
}

void SourceIndex::FileNames(ZDataSource* source, bool atFront) const
{
    for (int key = 0; key < NameKeyCount; ++key) {
        for (const QString& name : NamesOf(source, static_cast<NameKey>(key)))
            Insert(m_byName[key], name, source, atFront);
    }
}

void SourceIndex::UnfileNames(ZDataSource* source) const
{
    for (int key = 0; key < NameKeyCount; ++key) {
        for (const QString& name : NamesOf(source, static_cast<NameKey>(key)))
            Erase(m_byName[key], name, source);
    }
}

void SourceIndex::RebuildEuids() const
{
    m_byEuid.clear();
    m_byEuid.reserve(m_sources.size());
    for (ZDataSource* source : std::as_const(m_sources)) {
        if (!source->GetEUID().isNull())
            Insert(m_byEuid, source->GetEUID(), source, false);
    }
    m_euidsStale = false;
}

void SourceIndex::RebuildNames() const
{
    for (NameTable& table : m_byName) {
        table.clear();
        table.reserve(m_sources.size());
    }
    m_namesStale = false;
    for (ZDataSource* source : std::as_const(m_sources))
        FileNames(source, false);
}

// ---- Look-ups ----

ZDataSource* SourceIndex::First(const QUuid& euid) const
{
    if (euid.isNull())
        return nullptr;
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_euidsStale)
        RebuildEuids();
    auto it = m_byEuid.constFind(euid);
    if (it != m_byEuid.constEnd() && it->first()->GetEUID() != euid) {
        // A registered source was loaded in place without the owner saying so.
        RebuildEuids();
        it = m_byEuid.constFind(euid);
    }
    return it != m_byEuid.constEnd() ? it->first() : nullptr;
}

ZDataSource* SourceIndex::FirstLiveNamed(NameKey key, const QString& name, Accept accept, bool option) const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_namesStale)
        RebuildNames();
    bool stale = false;
    auto it = m_byName[key].constFind(name);
    if (it == m_byName[key].constEnd())
        return nullptr;
    ZDataSource* found = FirstLiveIn(*it, key, name, accept, option, stale);
    if (!stale)
        return found;
    // A registered source answers another name without the owner saying so.
    RebuildNames();
    it = m_byName[key].constFind(name);
    return it != m_byName[key].constEnd() ? FirstLiveIn(*it, key, name, accept, option, stale) : nullptr;
}

ZDataSource* SourceIndex::FirstLiveIn(const Bucket& bucket, NameKey key, const QString& name, Accept accept,
                                      bool option, bool& stale) const
{
    for (ZDataSource* source : bucket) {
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
    switch (key) {
    case GenericTypeNameKey:
        return source->GetGenericTypeName() == name;
    case ShortNameKey:
        return source->GetShortName() == name;
    case SymbolNameKey:
        return source->GetSymbolName() == name;
    case LongNameKey:
        return source->GetLongName() == name;
    default:
        return source->IsLongName(name);
    }
}
