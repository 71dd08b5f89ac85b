#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <array>
#include <mutex>

class ZDataSource;

// The registry's list with its indexes: by EUID and by each kind of name the
// registry's look-ups compare. Every key leads to the sources that carry it
// in list order, so a look-up costs constant time, finds what a scan of the
// list from the front would, and a deleted first entry does not hide a
// later live one from a name look-up.
//
// The index is the list's only writer: each change updates the keys of the
// one source it concerns, and the lazy rebuild after a load in place or a
// rename reads the list under the same lock as the changes take. Look-ups
// may therefore come from any thread; the owner reads the list itself only
// on the thread that changes it.
class SourceIndex {
public:
    // The names a source is filed under, one table per kind.
    enum NameKey : int {
        GenericTypeNameKey,
        ShortNameKey,
        SymbolNameKey,
        LongNameKey,
        // Every text IsLongName accepts (a sensor column's name with and
        // without its channel text).
        LongNameMatchKey,
        NameKeyCount
    };
    // Decides on a candidate the name matched; option is the caller's.
    using Accept = bool (*)(const ZDataSource* candidate, bool option);

    // sources is the list this index writes; it must outlive the index.
    explicit SourceIndex(QList<ZDataSource*>& sources);

    // ---- Changes of the list ----
    void Append(ZDataSource* source);
    void Prepend(ZDataSource* source);
    // The first entry of source leaves the list; false when there is none.
    bool Remove(ZDataSource* source);
    // Null for an empty list.
    ZDataSource* TakeLast();
    // A registered source answers other names: the name tables are read
    // again at the next name look-up. Unregistered sources are ignored.
    void NamesChanged(const ZDataSource* source);
    // Registered sources may carry other EUIDs and names (a load in place):
    // everything is read again at the next look-up.
    void Invalidate();

    // ---- Look-ups ----
    // The first source carrying euid, deleted or not; null for the null EUID
    // and when none does.
    ZDataSource* First(const QUuid& euid) const;
    // The first live source that answers name for key and that accept (when
    // given) takes; null when none does. accept must not call the index.
    ZDataSource* FirstLiveNamed(NameKey key, const QString& name, Accept accept = nullptr,
                                bool option = false) const;
    // Whether source answers name for key, asked of the source itself.
    static bool HasName(const ZDataSource* source, NameKey key, const QString& name);

private:
    using Bucket = QVector<ZDataSource*>;
    using NameTable = QHash<QString, Bucket>;

    void FileSource(ZDataSource* source, bool atFront);
    void UnfileSource(ZDataSource* source);
    void FileNames(ZDataSource* source, bool atFront) const;
    void UnfileNames(ZDataSource* source) const;
    void RebuildEuids() const;
    void RebuildNames() const;
    // The first live match in the bucket; sets stale when an entry no longer
    // answers the name it is filed under.
    ZDataSource* FirstLiveIn(const Bucket& bucket, NameKey key, const QString& name, Accept accept, bool option,
                             bool& stale) const;

    QList<ZDataSource*>& m_sources;
    // A standard mutex, whose hand-overs ThreadSanitizer sees (a contended
    // QMutex waits on a futex inside Qt, which it does not).
    mutable std::mutex m_lock;
    mutable QHash<QUuid, Bucket> m_byEuid;
    mutable std::array<NameTable, NameKeyCount> m_byName;
    // How many entries of the list each source has.
    QHash<const ZDataSource*, int> m_members;
    mutable bool m_euidsStale = true;
    mutable bool m_namesStale = true;
};
