#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <QtCore/QUuid>
#include <QtCore/QVarLengthArray>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <map>
#include <thread>

class ZDataSource;

// The registry's list with its indexes: by EUID and by each kind of name the
// registry's look-ups compare. Every key leads to the sources that carry it
// in list order, so a look-up costs constant time, finds what a scan of the
// list from the front would, and a deleted first entry does not hide a
// later live one from a name look-up.
//
// The index is the list's only writer. Each entry of the list has an order
// key that grows towards the back, and each change files or unfiles the one
// entry it concerns under the keys recorded when its source was filed: a
// removal, an append or a rename costs a few map steps whatever the list's
// length, and a source whose names changed unannounced still leaves every
// table it was filed in. A load in place makes the tables stale; the lazy
// rebuild reads the sources under the same lock as the changes take, so
// look-ups may come from any thread. The owner reads the list itself only on
// the thread that changes it.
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
    // A registered source answers other names: its entries are filed again
    // under them. Unregistered sources are ignored.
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
    using Names = std::array<QStringList, NameKeyCount>;
    using Order = qint64;

    // An EUID as two words: hashed and compared without QUuid's byte loop,
    // which costs a look-up more than the rest of it.
    struct EuidKey {
        explicit EuidKey(const QUuid& euid) { std::memcpy(words, &euid, sizeof words); }
        bool operator==(const EuidKey& other) const
        {
            return words[0] == other.words[0] && words[1] == other.words[1];
        }
        friend uint qHash(const EuidKey& key, uint seed)
        {
            const quint64 mixed = (key.words[0] ^ seed) * 0x9E3779B97F4A7C15ULL ^ key.words[1];
            return static_cast<uint>(mixed ^ (mixed >> 32));
        }
        quint64 words[2];
    };
    static_assert(sizeof(QUuid) == sizeof(quint64[2]));

    // A name as a table key, hashed a word at a time and compared inline,
    // where QString's hash and comparison are library calls that cost as
    // much as the rest of a look-up. A filed key holds its text; the key of
    // a look-up only views the caller's, so building it takes no reference.
    class NameText {
    public:
        explicit NameText(QStringView text) : m_view(text) {}
        static NameText Holding(const QString& text)
        {
            NameText key(text);
            key.m_text = text;
            return key;
        }
        // The text of a filed key.
        const QString& Text() const { return m_text; }
        bool operator==(const NameText& other) const
        {
            const qsizetype bytes = m_view.size() * qsizetype{sizeof(QChar)};
            return m_view.size() == other.m_view.size()
                   && (bytes == 0 || m_view.data() == other.m_view.data()
                       || std::memcmp(m_view.data(), other.m_view.data(), static_cast<std::size_t>(bytes)) == 0);
        }
        friend uint qHash(const NameText& key, uint seed)
        {
            constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ULL;
            const auto* bytes = reinterpret_cast<const unsigned char*>(key.m_view.data());
            std::size_t left = static_cast<std::size_t>(key.m_view.size()) * sizeof(QChar);
            quint64 mixed = (seed ^ left) * kMultiplier;
            for (; left >= sizeof(quint64); left -= sizeof(quint64), bytes += sizeof(quint64)) {
                quint64 word = 0;
                std::memcpy(&word, bytes, sizeof word);
                mixed = (mixed ^ word) * kMultiplier;
                mixed ^= mixed >> 29;
            }
            // The last one to three code units, read at fixed widths: a copy
            // of a variable length would be a library call.
            quint64 tail = 0;
            if (left >= sizeof(quint32)) {
                quint32 units = 0;
                std::memcpy(&units, bytes, sizeof units);
                tail = units;
                bytes += sizeof units;
                left -= sizeof units;
            }
            if (left >= sizeof(quint16)) {
                quint16 unit = 0;
                std::memcpy(&unit, bytes, sizeof unit);
                tail = tail << 16 | unit;
            }
            mixed = (mixed ^ tail) * kMultiplier;
            return static_cast<uint>(mixed ^ (mixed >> 32));
        }

    private:
        // Keeps the viewed text alive in a filed key; copies share it, so
        // the view stays valid.
        QString m_text;
        QStringView m_view;
    };

    // Guards the list, the tables and the records. Held for a few hundred
    // instructions at a time, except during a rebuild: a look-up takes one
    // atomic exchange and releases with a plain store, where a mutex costs
    // two locked operations and two library calls, as much as the rest of
    // the look-up. A waiter spins a little, then yields. ThreadSanitizer sees
    // its hand-overs, being standard atomics.
    //
    // The thread holding it may take it again: a source's names can come
    // from another source it looks up in the repository (a bundle's own
    // index column asks for the built-in one), and the index reads names
    // while it holds the lock.
    class Lock {
    public:
        void lock()
        {
            const std::thread::id self = std::this_thread::get_id();
            if (m_holder.load(std::memory_order_relaxed) == self) {
                ++m_depth;
                return;
            }
            if (m_held.test_and_set(std::memory_order_acquire))
                Wait();
            m_holder.store(self, std::memory_order_relaxed);
        }
        void unlock()
        {
            if (m_depth > 0) {
                --m_depth;
                return;
            }
            m_holder.store(std::thread::id(), std::memory_order_relaxed);
            m_held.clear(std::memory_order_release);
        }

    private:
        void Wait();

        std::atomic_flag m_held = ATOMIC_FLAG_INIT;
        std::atomic<std::thread::id> m_holder{};
        // How often the holder took it again.
        int m_depth = 0;
    };

    // The entries filed under one key, by order key. The first is kept
    // beside the map, so that a hit reads no map node.
    class Bucket {
    public:
        void Insert(Order order, ZDataSource* source);
        // True when the bucket is empty afterwards.
        bool Erase(Order order);
        ZDataSource* First() const { return m_first; }
        const std::map<Order, ZDataSource*>& Entries() const { return m_entries; }

    private:
        ZDataSource* m_first = nullptr;
        std::map<Order, ZDataSource*> m_entries;
    };
    // A registered source: the order keys of its entries, front first, and
    // the keys it is filed under in each table that is current.
    struct Member {
        QVarLengthArray<Order, 1> orders;
        QUuid euid;
        Names names;
    };

    void Add(ZDataSource* source, bool atFront);
    // Files or unfiles one entry under its member's recorded keys.
    void FileEntry(ZDataSource* source, const Member& member, Order order) const;
    void UnfileEntry(const Member& member, Order order) const;
    void FileNames(ZDataSource* source, const Member& member, Order order) const;
    void UnfileNames(const Member& member, Order order) const;
    // Takes the source's first (or last) entry out of its member and the
    // tables.
    void DropEntry(ZDataSource* source, bool first);
    void RebuildEuids() const;
    void RebuildNames() const;
    static Names NamesOf(const ZDataSource* source);
    // The first live match in the bucket; sets stale when an entry no longer
    // answers the name it is filed under.
    static ZDataSource* FirstLiveIn(const Bucket& bucket, NameKey key, const QString& name, Accept accept,
                                    bool option, bool& stale);

    QList<ZDataSource*>& m_sources;
    mutable Lock m_lock;
    mutable QHash<EuidKey, Bucket> m_byEuid;
    mutable std::array<QHash<NameText, Bucket>, NameKeyCount> m_byName;
    mutable QHash<ZDataSource*, Member> m_members;
    // The order keys of the list's front and back entries.
    Order m_frontOrder = 1;
    Order m_backOrder = 0;
    mutable bool m_euidsStale = false;
    mutable bool m_namesStale = false;
};
