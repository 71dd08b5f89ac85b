/*
 * Answers which source carries an EUID from a hash filled on demand. A look-up refills it when the
 * stale flag is set or the list's length differs from the recorded one; appends extend it in
 * place, and invalidating only sets the flag. The public methods take the lock, and the private
 * ones count on it being held.
 */
#include "data/repository/SourceEuidIndex.h"

#include "data/sources/ZDataSource.h"

#include <QtCore/QMutexLocker>

ZDataSource* SourceEuidIndex::First(const QUuid& euid, const QList<ZDataSource*>& sources) const
{
    if (euid.isNull())
        return nullptr;
    QMutexLocker locker(&m_lock);
    if (!IsCurrentFor(sources))
        Rebuild(sources);
    ZDataSource* found = m_first.value(euid, nullptr);
    if (found != nullptr && found->GetEUID() != euid) {
        // A registered source was loaded in place without the owner saying so.
        Rebuild(sources);
        found = m_first.value(euid, nullptr);
    }
    return found;
}

void SourceEuidIndex::Appended(ZDataSource* source)
{
    QMutexLocker locker(&m_lock);
    // Nothing to do while stale: the next look-up reads the whole list, source included.
    if (m_stale)
        return;
    ++m_indexedCount;
    Index(source);
}

void SourceEuidIndex::Invalidate()
{
    QMutexLocker locker(&m_lock);
    m_stale = true;
}

bool SourceEuidIndex::IsCurrentFor(const QList<ZDataSource*>& sources) const
{
    return !m_stale && m_indexedCount == sources.size();
}

void SourceEuidIndex::Rebuild(const QList<ZDataSource*>& sources) const
{
    m_first.clear();
    m_first.reserve(sources.size());
    for (ZDataSource* source : sources)
        Index(source);
    m_indexedCount = sources.size();
    m_stale = false;
}

void SourceEuidIndex::Index(ZDataSource* source) const
{
    const QUuid euid = source->GetEUID();
    // An earlier source with the same EUID stays the answer.
    if (!euid.isNull() && !m_first.contains(euid))
        m_first.insert(euid, source);
}
