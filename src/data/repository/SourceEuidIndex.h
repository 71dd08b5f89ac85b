#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QUuid>

class ZDataSource;

// The registry's sources by EUID: for each EUID the first source in list
// order that carries it, so a look-up costs constant time, also when it
// finds nothing. It answers exactly what a scan of the list would.
//
// The owner of the list tells it of every change: an append is indexed in
// place; any other change, and any load that may give a registered source
// another EUID, makes it stale, and the next look-up reads the list again.
// As a guard, a list whose length differs from what it was told is read
// again too, and so is a hit whose source no longer carries the EUID.
// Look-ups may come from several threads; the index guards its own state.
class SourceEuidIndex {
public:
    // The first of sources carrying euid; null for the null EUID or when
    // none does. sources is the list the owner reports changes of.
    ZDataSource* First(const QUuid& euid, const QList<ZDataSource*>& sources) const;
    // source was appended to the end of the list.
    void Appended(ZDataSource* source);
    // The list changed other than by an append, or sources' EUIDs may have.
    void Invalidate();

private:
    bool IsCurrentFor(const QList<ZDataSource*>& sources) const;
    void Rebuild(const QList<ZDataSource*>& sources) const;
    void Index(ZDataSource* source) const;

    mutable QMutex m_lock;
    mutable QHash<QUuid, ZDataSource*> m_first;
    // The length of the list as last read or told.
    mutable int m_indexedCount = 0;
    mutable bool m_stale = true;
};
