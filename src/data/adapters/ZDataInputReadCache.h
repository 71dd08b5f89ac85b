#pragma once

#include "data/storage/ZDataResultCode.h"
#include "data/storage/ZDataValue.h"

#include <QtCore/QVector>

namespace ZData {
class IDataRead;
}

// One block of consecutive dependent and independent values of a chain, so
// that an ordered column walked index by index, or searched by value, costs
// one chain read per block. A block starts a little before the index it is
// loaded for, so that short steps back stay inside it. Not locked: its
// input guards it.
class ZDataInputReadCache {
public:
    static constexpr unsigned BlockLength = 10000;
    static constexpr unsigned LookBehind = 100;

    // Where the block for an index starts.
    static unsigned BlockStartFor(unsigned index) { return index >= LookBehind ? index - LookBehind : index; }

    // -1 while empty.
    qint64 GetStart() const { return m_start; }
    // The dependent block covers the index.
    bool Holds(unsigned index) const
    {
        return m_start >= 0 && index >= m_start && index < m_start + m_dependent.size();
    }

    // Reads the block for the index: both reads succeed, or the block is as
    // it was and the failing read's code is answered. keep tells the caller
    // whether the failure leaves the rest of its caches valid: only a
    // dependent read past the end (InvalidIndex) does.
    ZDataResultCode Load(const ZData::IDataRead& chain, unsigned index, bool& keep);

    // The values of a held index; InvalidIndex when the independent block
    // does not reach it.
    ZDataResultCode GetDependent(unsigned index, ZDataValue& value) const { return Copy(m_dependent, index, value); }
    ZDataResultCode GetIndependent(unsigned index, ZDataValue& value) const
    {
        return Copy(m_independent, index, value);
    }

    // Whether the independent block spans the value (within the values'
    // tolerance).
    bool Spans(const ZDataValue& value) const;
    // The first index whose independent value is not below the value, and
    // its dependent value; ValueNotFound unless that value equals the one
    // searched.
    ZDataResultCode Find(const ZDataValue& value, unsigned& index, ZDataValue& dependent) const;

    void Clear();

private:
    ZDataResultCode Copy(const QVector<ZDataValue>& block, unsigned index, ZDataValue& value) const;

    QVector<ZDataValue> m_dependent;
    QVector<ZDataValue> m_independent;
    // What a load reads into, swapped in when both reads succeeded, so that a
    // failed load leaves the block and reloads allocate nothing.
    QVector<ZDataValue> m_nextDependent;
    QVector<ZDataValue> m_nextIndependent;
    qint64 m_start = -1;
};
