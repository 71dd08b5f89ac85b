#pragma once

#include "data/inputs/ZDataInputReadBlock.h"
#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

#include <mutex>
#include <shared_mutex>

namespace ZData {
class IDataRead;
}

// The read cache of a bundle input over an ordered column: one block of
// consecutive dependent and independent values of the chain, and the
// column's first and last independent values, so that the bundle's alignment
// walking the column index by index, or searching it by value, costs one
// chain read per block. A block starts a little before the index it is loaded
// for, so that short steps back stay inside it. The first rows of a block
// loaded at the start stay held after the block moves on: interpolation
// reads them for every value it computes, and must not reload the block it
// walks for each.
//
// Readers on worker threads share the cache while the owner's thread
// reloads or empties it: a read of a held value copies it without a lock
// unless a change runs meanwhile (ZDataInputReadBlock), and else takes the
// lock shared; every load and change takes it alone, so a reader sees a
// block before or after a reload, never half loaded. The chain is read while
// the lock is held alone; nothing the chain calls may use the cache again.
class ZDataInputReadCache {
public:
    static constexpr unsigned BlockLength = ZDataInputReadBlock::Capacity;
    static constexpr unsigned LookBehind = 100;
    // Rows kept from the start of the column.
    static constexpr int HeadRows = 2;

    // Where the block for an index starts.
    static unsigned BlockStartFor(unsigned index) { return index >= LookBehind ? index - LookBehind : index; }

    // The dependent or independent value of the index, from the block held
    // or from the block loaded for it. A failed load answers its code; it
    // keeps the cache only when the dependent read found nothing at the start
    // (InvalidIndex), else it empties it. NoDataConnection without a chain.
    ZDataResultCode Read(const ZData::IDataRead* chain, unsigned index, bool dependent, ZDataValue& value)
    {
        if (TryReadHeld(index, dependent, value))
            return ZDataResultCode::NoError;
        return ReadLocked(chain, index, dependent, value);
    }
    // Read of a value the block holds, when no change runs: false leaves the
    // value unwritten, for Read to answer.
    bool TryReadHeld(unsigned index, bool dependent, ZDataValue& value) const
    {
        return m_block.TryRead(index, dependent, value);
    }
    // Up to count dependent values from first on, each as Read gives it:
    // the number of leading values read with NoError. A run the block holds
    // is copied at once; the first row that fails is emptied, and the slots
    // after it may be written.
    unsigned ReadRun(const ZData::IDataRead* chain, unsigned first, unsigned count, ZDataValue* values);
    // The first index whose independent value is not below the value, and
    // its dependent value; ValueNotFound unless that value equals the one
    // searched (within the values' tolerance). A value outside the block is
    // first found in the chain, and the block where it is or would be is
    // loaded, so that a walk over values that fall between the column's rows
    // searches the chain once a block, not once a value; a value outside the
    // column's kept first and last values is not searched.
    ZDataResultCode Find(const ZData::IDataRead* chain, const ZDataValue& value, unsigned& index,
                         ZDataValue& dependent);
    // The chain's independent value of the first or last index, kept until
    // the cache is emptied.
    ZDataResultCode GetBoundaryIndependent(const ZData::IDataRead* chain, bool last, ZDataValue& value);

    // Empties the block and the kept independent values.
    void Clear();
    // After an append: only the last independent value may have changed.
    void ForgetLastIndependent();

private:
    // The lock held alone, with the block's change open, while it lives.
    class Changing {
    public:
        explicit Changing(ZDataInputReadCache& cache) : m_lock(cache.m_lock), m_change(cache.m_block) {}

    private:
        std::unique_lock<std::shared_mutex> m_lock;
        ZDataInputReadBlock::Change m_change;
    };

    // Read, under the lock: the block may be changing, or not hold the index.
    ZDataResultCode ReadLocked(const ZData::IDataRead* chain, unsigned index, bool dependent, ZDataValue& value);
    bool Holds(unsigned index) const
    {
        const qint64 start = m_block.Start();
        return start >= 0 && index >= start && index < start + m_block.Count(true);
    }
    // The independent value at a position of the block.
    ZDataValue IndependentAt(int position) const { return m_block.At(position, false); }
    // The block spans the value.
    bool Spans(const ZDataValue& value) const;
    ZDataResultCode Copy(unsigned index, bool dependent, ZDataValue& value) const;
    // The block's first index whose value is not below the value. A walk in
    // order asks next for the index it found last or the one after it, so
    // those two are tried first.
    int LowerBoundInBlock(const ZDataValue& value) const;
    bool OutsideKeptBounds(const ZDataValue& value) const;
    bool HeadHolds(unsigned index) const { return index < static_cast<unsigned>(m_headIndependent.size()); }
    void KeepHead();
    // Loads the block for the index; the caller holds the lock alone.
    ZDataResultCode Load(const ZData::IDataRead* chain, unsigned index);
    void ClearHeld();

    mutable std::shared_mutex m_lock;
    ZDataInputReadBlock m_block;
    // What a load reads into, kept in the block when both reads succeeded,
    // so that a failed load leaves the block and reloads allocate nothing.
    QVector<ZDataValue> m_nextDependent;
    QVector<ZDataValue> m_nextIndependent;
    // The first rows of the last block loaded at the start: capacity for
    // HeadRows, so keeping them allocates nothing after the first time.
    QVector<ZDataValue> m_headDependent;
    QVector<ZDataValue> m_headIndependent;
    // Where the last search ended in the block; a guess, checked before use.
    int m_findHint = 0;
    ZDataValue m_firstIndependent;
    ZDataValue m_lastIndependent;
};
