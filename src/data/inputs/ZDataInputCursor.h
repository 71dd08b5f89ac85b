#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>

namespace ZData {
class IDataRead;
}

// The first index of the chain whose independent value is not below the
// value, searched row by row; ValueNotFound past the last value (or in an
// empty chain), a failing read's code.
ZDataResultCode ChainLowerBound(const ZData::IDataRead& chain, const ZDataValue& value, unsigned& position);

// A private block of an ordered column's dependent and independent values
// for the bundle's alignment walk on the owner's thread: filled by two block
// reads of the chain (one data-set lock each) and read without any lock, so
// that a walk over a million rows costs a hundred block reads and plain
// array reads in between. It holds no more than the rows the chain gave when
// it loaded; the input empties it with its read cache (chain notices,
// rebinding), and the alignment resets it when it reads in another mode.
class ZDataInputCursor {
public:
    static constexpr unsigned BlockLength = 10000;
    // A block starts this many rows before the index it is loaded for, so
    // that the row below a value at the start of a block is still in hand.
    static constexpr unsigned LookBehind = 100;
    static constexpr unsigned HeadRows = 2;

    // Forgets the block (keeping its capacity) and reads through the chain,
    // in the data set's access mode given, from now on; a null chain holds
    // nothing.
    void Reset(const ZData::IDataRead* chain, int accessMode);
    // Whether the block was read through that chain in that mode.
    bool ReadsThrough(const ZData::IDataRead* chain, int accessMode) const
    {
        return chain == m_chain && accessMode == m_accessMode;
    }

    bool Holds(unsigned index) const { return index >= m_start && index - m_start < Size(); }
    // Every independent value of the block is valid and none is below the
    // one before it.
    bool HoldsOrderedValidValues() const { return m_orderedValid; }
    // ... and each of them is a plain real number, with no flag set: the
    // alignment interpolates between such rows without asking their kinds.
    bool HoldsPlainOrderedValues() const { return m_plainOrdered; }
    // Makes the block hold the index: false when the chain has no such row
    // or its reads fail. Inline while the block holds it: the alignment asks
    // for every row of its master.
    bool Reach(unsigned index) { return Holds(index) || ReachElsewhere(index); }
    // Makes the block span the value (its first independent value not above
    // it and its last not below it): the next block when the value lies just
    // past the one held, else the block a search of the chain finds; for a
    // value below the column's first one, the first block. False past the
    // column's last value, or when a read fails.
    bool ReachValue(const ZDataValue& value);

    // ReachValue, then LowerBound: the first index whose independent value
    // is not below the value, in the block ReachValue loads. A walk in order
    // finds it at the index after the one found last, or at that one, with
    // the row below in the block, which decides it without looking at the
    // block's ends; the first guess is tried inline.
    bool Locate(const ZDataValue& value, unsigned& index)
    {
        if (const int next = m_findHint + 1; IsFirstNotBelow(next, value)) {
            m_findHint = next;
            index = m_start + static_cast<unsigned>(next);
            return true;
        }
        return LocateElsewhere(value, index);
    }

    // The values of an index held.
    const ZDataValue& Independent(unsigned index) const { return m_independent[static_cast<int>(index - m_start)]; }
    const ZDataValue& Dependent(unsigned index) const { return m_dependent[static_cast<int>(index - m_start)]; }
    // The values of a row held in the block or among the first HeadRows of
    // the column, which interpolation reads for every value; those are read
    // once after a reset. False when the row is not in hand.
    bool ValuesAt(unsigned index, bool dependent, ZDataValue& value)
    {
        if (Holds(index)) {
            value = dependent ? Dependent(index) : Independent(index);
            return true;
        }
        if (index >= HeadRows)
            return false;
        if (!m_headRead)
            ReadHead();
        const QVector<ZDataValue>& head = dependent ? m_headDependent : m_headIndependent;
        if (static_cast<int>(index) >= head.size())
            return false;
        value = head[static_cast<int>(index)];
        return true;
    }
    // The first index held whose independent value is not below the value,
    // in a block that spans it; the index found last and the one after it
    // are tried first.
    unsigned LowerBound(const ZDataValue& value);

    // The rows held, for a walk that reads them in place while the block
    // stays: count rows from index start.
    struct HeldRows {
        unsigned start = 0;
        int count = 0;
        const ZDataValue* independent = nullptr;
        const ZDataValue* dependent = nullptr;
    };
    HeldRows Held() const
    {
        return HeldRows{m_start, m_independent.size(), m_independent.constData(), m_dependent.constData()};
    }
    // The block offset the last search found, and the one a walk of the
    // held rows found after it: a guess either way, checked before use.
    int LocatedOffset() const { return m_findHint; }
    void SetLocatedOffset(int offset) { m_findHint = offset; }

private:
    unsigned Size() const { return static_cast<unsigned>(m_independent.size()); }
    // The block's offset is the first whose independent value is not below
    // the value, told by the row below it; at most one offset is.
    bool IsFirstNotBelow(int offset, const ZDataValue& value) const
    {
        if (offset < 1 || offset >= m_independent.size())
            return false;
        const ZDataValue* independent = m_independent.constData();
        if (m_orderedValid && value.IsValid()) {
            // Between valid values the comparison is the tolerant one of
            // their numbers, without asking each value what it is again.
            const double number = value.GetStoredValue();
            return !IsBelow(independent[offset].GetStoredValue(), number) &&
                   IsBelow(independent[offset - 1].GetStoredValue(), number);
        }
        return !(independent[offset] < value) && independent[offset - 1] < value;
    }
    static bool IsBelow(double a, double b) { return CompareWithTolerance(a, b, ZDataValue::Tolerance) < 0; }
    bool ReachElsewhere(unsigned index);
    // Locate past its first guess.
    bool LocateElsewhere(const ZDataValue& value, unsigned& index);
    // Reads the first HeadRows of the column, once after a reset.
    void ReadHead();
    bool Spans(const ZDataValue& value) const;
    bool Load(unsigned start);
    // What Load learns of the independent values of a block.
    enum class TimesOrder { Unordered, OrderedValid, OrderedPlain };
    static TimesOrder ClassifyTimes(const QVector<ZDataValue>& values);

    const ZData::IDataRead* m_chain = nullptr;
    int m_accessMode = -1;
    QVector<ZDataValue> m_dependent;
    QVector<ZDataValue> m_independent;
    unsigned m_start = 0;
    bool m_orderedValid = false;
    bool m_plainOrdered = false;
    // Where the last search ended in the block; a guess, checked before use.
    int m_findHint = 0;
    // The column's first rows; read is false until they were asked for.
    bool m_headRead = false;
    QVector<ZDataValue> m_headDependent;
    QVector<ZDataValue> m_headIndependent;
};
