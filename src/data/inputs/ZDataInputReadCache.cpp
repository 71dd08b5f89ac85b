/*
 * Answers reads by index and searches by value from the held block, and loads another block from
 * the chain when that one cannot serve. ReadLocked looks under the shared lock before it takes the
 * lock alone to load; Find takes it alone at once, since it moves m_findHint and may load.
 * Whatever alters the block runs inside a Changing, which turns lock-free readers away meanwhile.
 * The kept boundary values lie outside the block, so changing them needs the lock but no Changing.
 */
#include "data/inputs/ZDataInputReadCache.h"

#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInputCursor.h"

#include <algorithm>

using Code = ZDataResultCode;

unsigned ZDataInputReadCache::ReadRun(const ZData::IDataRead* chain, unsigned first, unsigned count,
                                      ZDataValue* values)
{
    unsigned read = 0;
    while (read < count) {
        // A run ends where the block ends. Reading 15000 rows from 0 with nothing held, row 0
        // loads rows 0 to 9999, the next pass copies 9999 of them, and row 10000 loads the block
        // that starts at 9900.
        const unsigned copied = m_block.TryReadRun(first + read, count - read, values + read);
        if (copied > 0) {
            read += copied;
            continue;
        }
        if (ReadLocked(chain, first + read, true, values[read]) != Code::NoError) {
            values[read].Clear();
            break;
        }
        ++read;
    }
    return read;
}

ZDataResultCode ZDataInputReadCache::ReadLocked(const ZData::IDataRead* chain, unsigned index, bool dependent,
                                                ZDataValue& value)
{
    {
        std::shared_lock reading(m_lock);
        if (Holds(index))
            return Copy(index, dependent, value);
        if (HeadHolds(index)) {
            value = (dependent ? m_headDependent : m_headIndependent)[static_cast<int>(index)];
            return Code::NoError;
        }
    }
    // The shared lock is gone before this one is taken, and another thread may have loaded the
    // block in between, so both places are checked again.
    Changing loading(*this);
    if (HeadHolds(index) && !Holds(index)) {
        value = (dependent ? m_headDependent : m_headIndependent)[static_cast<int>(index)];
        return Code::NoError;
    }
    if (!Holds(index)) {
        if (const Code code = Load(chain, index); code != Code::NoError)
            return code;
    }
    return Copy(index, dependent, value);
}

ZDataResultCode ZDataInputReadCache::Find(const ZData::IDataRead* chain, const ZDataValue& value, unsigned& index,
                                          ZDataValue& dependent)
{
    Changing loading(*this);
    if (!Spans(value)) {
        // Checked only when the block cannot answer: a value inside its span needs no chain.
        if (chain == nullptr)
            return Code::NoDataConnection;
        if (OutsideKeptBounds(value))
            return Code::ValueNotFound;
        unsigned position = 0;
        ZDataValue ignored;
        Code code = chain->FindIndexForValue(value, position, ignored);
        // A value the column lacks loads the block where it would be: the
        // next values of a walk between the column's rows are answered from
        // it.
        if (code == Code::ValueNotFound)
            code = ChainLowerBound(*chain, value, position);
        if (code == Code::NoError)
            code = Load(chain, position);
        if (code != Code::NoError)
            return code;
    }
    const int position = LowerBoundInBlock(value);
    m_findHint = position;
    // The position equals the count when all held values lie below the value. In a block with 10,
    // 20 and 30, a search for 25 stops at 30, which is greater, and answers ValueNotFound.
    if (position == m_block.Count(false) || IndependentAt(position) > value || position >= m_block.Count(true))
        return Code::ValueNotFound;
    index = static_cast<unsigned>(m_block.Start() + position);
    dependent = m_block.At(position, true);
    return Code::NoError;
}

int ZDataInputReadCache::LowerBoundInBlock(const ZDataValue& value) const
{
    const int size = m_block.Count(false);
    for (const int guess : {m_findHint, m_findHint + 1}) {
        // A guess is right when its value is not below the one searched and the value before it
        // is; a stale hint from an earlier block fails this test or is still correct.
        if (guess >= 0 && guess < size && !(IndependentAt(guess) < value) &&
            (guess == 0 || IndependentAt(guess - 1) < value))
            return guess;
    }
    // A plain binary search: the values live behind IndependentAt, not in a
    // range of their own.
    int first = 0;
    int count = size;
    while (count > 0) {
        const int half = count / 2;
        // For 25 in 10, 20, 30: 20 is below, so first becomes 2 with one value left; 30 is not
        // below, and 2 is returned. For 35 the result is 3, the size.
        if (IndependentAt(first + half) < value) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

bool ZDataInputReadCache::OutsideKeptBounds(const ZDataValue& value) const
{
    // A bound not kept yet rules nothing out, so the search then goes to the chain.
    return (m_firstIndependent.IsPresent() && value < m_firstIndependent) ||
           (m_lastIndependent.IsPresent() && value > m_lastIndependent);
}

ZDataResultCode ZDataInputReadCache::GetBoundaryIndependent(const ZData::IDataRead* chain, bool last,
                                                            ZDataValue& value)
{
    ZDataValue& kept = last ? m_lastIndependent : m_firstIndependent;
    {
        std::shared_lock reading(m_lock);
        if (kept.IsPresent()) {
            value = kept;
            return Code::NoError;
        }
    }
    std::unique_lock loading(m_lock);
    // Checked again, as another thread may have read the bound between the two locks.
    if (!kept.IsPresent()) {
        if (chain == nullptr)
            return Code::NoDataConnection;
        ZDataValue read;
        const unsigned index = last ? chain->GetSampleCount() - 1 : 0;
        // A failed read keeps nothing, so the next call asks the chain again.
        if (const Code code = chain->GetIndependentValue(index, read); code != Code::NoError)
            return code;
        kept = read;
    }
    value = kept;
    return Code::NoError;
}

void ZDataInputReadCache::Clear()
{
    Changing changing(*this);
    ClearHeld();
}

void ZDataInputReadCache::ForgetLastIndependent()
{
    std::unique_lock changing(m_lock);
    m_lastIndependent.Clear();
}

bool ZDataInputReadCache::Spans(const ZDataValue& value) const
{
    const int size = m_block.Count(false);
    // An empty block spans nothing. Both ends count as inside, and so do gaps between rows.
    return size > 0 && !(value < IndependentAt(0)) && !(value > IndependentAt(size - 1));
}

ZDataResultCode ZDataInputReadCache::Copy(unsigned index, bool dependent, ZDataValue& value) const
{
    const qint64 start = m_block.Start();
    const qint64 offset = static_cast<qint64>(index) - start;
    // Holds looks at the dependent count alone; here the index must lie within both counts, which
    // differ when the chain returned fewer values of one kind.
    if (start < 0 || offset < 0 || offset >= m_block.Count(false) || offset >= m_block.Count(dependent))
        return Code::InvalidIndex;
    value = m_block.At(static_cast<int>(offset), dependent);
    return Code::NoError;
}

ZDataResultCode ZDataInputReadCache::Load(const ZData::IDataRead* chain, unsigned index)
{
    if (chain == nullptr) {
        ClearHeld();
        return Code::NoDataConnection;
    }
    // Index 250 loads from 150 and index 100 from 0, but index 50 loads from 50, without rows
    // before it.
    const unsigned start = BlockStartFor(index);
    unsigned count = BlockLength;
    Code code = chain->GetDependentValues(start, count, m_nextDependent);
    // Nothing at the start leaves the block as it was.
    if (code == Code::InvalidIndex)
        return code;
    if (code == Code::NoError) {
        // Set again so that the second read asks for a full block, whatever the first left in
        // count.
        count = BlockLength;
        code = chain->GetIndependentValues(start, count, m_nextIndependent);
    }
    if (code != Code::NoError) {
        ClearHeld();
        return code;
    }
    // Reached only when both reads succeeded, so the two kinds in the block come from the same
    // load.
    m_block.Fill(start, m_nextDependent, m_nextIndependent);
    if (start == 0) {
        KeepHead();
        if (m_block.Count(false) > 0)
            m_firstIndependent = IndependentAt(0);
    }
    return Code::NoError;
}

void ZDataInputReadCache::KeepHead()
{
    // A column shorter than HeadRows keeps just the rows it has, and HeadHolds goes by that size.
    const int rows = std::min({HeadRows, m_block.Count(true), m_block.Count(false)});
    m_headDependent.resize(rows);
    m_headIndependent.resize(rows);
    for (int i = 0; i < rows; ++i) {
        m_headDependent[i] = m_block.At(i, true);
        m_headIndependent[i] = IndependentAt(i);
    }
}

void ZDataInputReadCache::ClearHeld()
{
    // The caller must have a Changing open, since this empties the block. m_findHint may stay, as
    // it is checked before use.
    m_block.Empty();
    m_headDependent.resize(0);
    m_headIndependent.resize(0);
    m_firstIndependent.Clear();
    m_lastIndependent.Clear();
}
