#pragma once

#include "data/values/ZDataValue.h"

#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstring>

// The block a bundle input's read cache holds: up to Capacity consecutive
// dependent and independent values of the chain from one index on.
//
// One thread at a time changes it, holding its read cache's lock alone, and
// brackets every change with BeginChange and EndChange. Any thread may copy
// a held value with TryRead and no lock at all: the brackets step a counter
// (odd while a change runs), and a reader that finds it odd, or moved while
// it copied, gives up and asks under the lock instead. The values are kept
// as atomic words, so a reader that overlaps a change copies torn words at
// worst, which it then throws away, and never races with the writer.
class ZDataInputReadBlock {
public:
    static constexpr int Capacity = 10000;

    ZDataInputReadBlock() = default;
    ~ZDataInputReadBlock() { delete m_words.load(std::memory_order_relaxed); }
    ZDataInputReadBlock(const ZDataInputReadBlock&) = delete;
    ZDataInputReadBlock& operator=(const ZDataInputReadBlock&) = delete;

    // The value of the index when the block holds it at both kinds and no
    // change ran while it was copied; false leaves the value unwritten.
    bool TryRead(unsigned index, bool dependent, ZDataValue& value) const
    {
        const quint64 before = m_changes.load(std::memory_order_acquire);
        if ((before & 1) != 0)
            return false;
        const qint64 start = m_start.load(std::memory_order_acquire);
        const qint64 offset = static_cast<qint64>(index) - start;
        if (start < 0 || offset < 0 || offset >= m_bothCount.load(std::memory_order_acquire))
            return false;
        const Words* words = m_words.load(std::memory_order_acquire);
        if (words == nullptr)
            return false;
        const int kind = dependent ? 0 : 1;
        // Acquire loads keep the counter's second load after them; a word a
        // change stored (release) shows that change's odd count there.
        const quint32 attributes = words->attributes[kind][offset].load(std::memory_order_acquire);
        const quint64 bits = words->bits[kind][offset].load(std::memory_order_acquire);
        if (m_changes.load(std::memory_order_relaxed) != before)
            return false;
        value = Compose(attributes, bits);
        return true;
    }

    // Up to count dependent values from first on, those the block holds at
    // both kinds, when no change ran while they were copied: the number
    // copied, 0 when none was (the values may be written then).
    unsigned TryReadRun(unsigned first, unsigned count, ZDataValue* values) const
    {
        const quint64 before = m_changes.load(std::memory_order_acquire);
        if ((before & 1) != 0)
            return 0;
        const qint64 start = m_start.load(std::memory_order_acquire);
        const qint64 offset = static_cast<qint64>(first) - start;
        const qint64 held = m_bothCount.load(std::memory_order_acquire);
        const Words* words = m_words.load(std::memory_order_acquire);
        if (start < 0 || offset < 0 || offset >= held || words == nullptr)
            return 0;
        const auto copied = static_cast<unsigned>(std::min<qint64>(count, held - offset));
        for (unsigned i = 0; i < copied; ++i)
            values[i] = Compose(words->attributes[0][offset + i].load(std::memory_order_acquire),
                                words->bits[0][offset + i].load(std::memory_order_acquire));
        return m_changes.load(std::memory_order_relaxed) == before ? copied : 0;
    }

    // ---- For the one thread that holds the read cache's lock alone ----
    // Holds a change open for as long as it lives.
    class Change {
    public:
        explicit Change(ZDataInputReadBlock& block) : m_block(block) { m_block.Step(); }
        ~Change() { m_block.Step(); }
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        ZDataInputReadBlock& m_block;
    };

    // Holds the values from start on, as many as Capacity of each kind;
    // inside a change.
    void Fill(unsigned start, const QVector<ZDataValue>& dependent, const QVector<ZDataValue>& independent)
    {
        if (m_words.load(std::memory_order_relaxed) == nullptr)
            m_words.store(new Words(), std::memory_order_release);
        Keep(0, dependent);
        Keep(1, independent);
        m_start.store(start, std::memory_order_release);
        m_bothCount.store(std::min(m_counts[0], m_counts[1]), std::memory_order_release);
    }
    // Holds nothing; inside a change.
    void Empty()
    {
        m_start.store(-1, std::memory_order_release);
        m_bothCount.store(0, std::memory_order_release);
        m_counts[0] = 0;
        m_counts[1] = 0;
    }

    // -1 while empty.
    qint64 Start() const { return m_start.load(std::memory_order_relaxed); }
    int Count(bool dependent) const { return m_counts[dependent ? 0 : 1]; }
    ZDataValue At(int offset, bool dependent) const
    {
        const Words* words = m_words.load(std::memory_order_relaxed);
        const int kind = dependent ? 0 : 1;
        return Compose(words->attributes[kind][offset].load(std::memory_order_relaxed),
                       words->bits[kind][offset].load(std::memory_order_relaxed));
    }

private:
    // Dependent values at 0, independent ones at 1; a value's attribute word
    // and the bits of its double.
    struct Words {
        std::atomic<quint32> attributes[2][Capacity];
        std::atomic<quint64> bits[2][Capacity];
    };

    static ZDataValue Compose(quint32 attributes, quint64 bits)
    {
        unsigned char raw[ZDataValue::RawSize];
        std::memcpy(raw, &attributes, sizeof attributes);
        std::memcpy(raw + sizeof attributes, &bits, sizeof bits);
        ZDataValue value;
        std::memcpy(static_cast<void*>(&value), raw, sizeof raw);
        return value;
    }
    void Step() { m_changes.store(m_changes.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    void Keep(int kind, const QVector<ZDataValue>& values)
    {
        Words& words = *m_words.load(std::memory_order_relaxed);
        const int count = std::min(static_cast<int>(values.size()), Capacity);
        const ZDataValue* value = values.constData();
        for (int i = 0; i < count; ++i) {
            unsigned char raw[ZDataValue::RawSize];
            std::memcpy(raw, static_cast<const void*>(&value[i]), sizeof raw);
            quint32 attributes = 0;
            quint64 bits = 0;
            std::memcpy(&attributes, raw, sizeof attributes);
            std::memcpy(&bits, raw + sizeof attributes, sizeof bits);
            // Release: a reader that copies this word sees the change open.
            words.attributes[kind][i].store(attributes, std::memory_order_release);
            words.bits[kind][i].store(bits, std::memory_order_release);
        }
        m_counts[kind] = count;
    }

    std::atomic<quint64> m_changes{0};
    std::atomic<qint64> m_start{-1};
    // The rows held at both kinds: those a reader without the lock may copy.
    std::atomic<qint64> m_bothCount{0};
    // Written and read under the read cache's lock.
    int m_counts[2] = {0, 0};
    // Made at the first fill and kept until the block goes, so a reader
    // without the lock never meets freed words.
    std::atomic<Words*> m_words{nullptr};
};
