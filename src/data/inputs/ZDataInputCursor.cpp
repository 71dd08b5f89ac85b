#include "data/inputs/ZDataInputCursor.h"

#include "data/datasets/IDataRead.h"

#include <algorithm>
#include <limits>

ZDataResultCode ChainLowerBound(const ZData::IDataRead& chain, const ZDataValue& value, unsigned& position)
{
    unsigned low = 0;
    unsigned high = chain.GetSampleCount();
    if (high == 0)
        return ZDataResultCode::ValueNotFound;
    while (low < high) {
        const unsigned middle = low + (high - low) / 2;
        ZDataValue read;
        if (const ZDataResultCode code = chain.GetIndependentValue(middle, read); code != ZDataResultCode::NoError)
            return code;
        if (read < value)
            low = middle + 1;
        else
            high = middle;
    }
    // Past the last value: no block holds it.
    if (low == chain.GetSampleCount())
        return ZDataResultCode::ValueNotFound;
    position = low;
    return ZDataResultCode::NoError;
}

ZDataInputCursor::TimesOrder ZDataInputCursor::ClassifyTimes(const QVector<ZDataValue>& values)
{
    const ZDataValue* const begin = values.constData();
    const ZDataValue* const end = begin + values.size();
    // Most blocks hold plain real numbers in order: one look at each value's
    // attributes and one comparison decide them, without a branch. NaN
    // fails the order test as well.
    bool inOrder = true;
    quint32 notPlain = 0;
    double previous = -std::numeric_limits<double>::infinity();
    for (const ZDataValue* value = begin; value != end; ++value) {
        const double number = value->GetStoredValue();
        inOrder &= number >= previous;
        notPlain |= value->GetAttributes() ^ ZDataValue::KindReal;
        previous = number;
    }
    if (inOrder && notPlain == 0)
        return TimesOrder::OrderedPlain;
    previous = -std::numeric_limits<double>::infinity();
    for (const ZDataValue* value = begin; value != end; ++value) {
        const double number = value->GetStoredValue();
        if (!(number >= previous) || !value->IsValid())
            return TimesOrder::Unordered;
        previous = number;
    }
    return TimesOrder::OrderedValid;
}

void ZDataInputCursor::Reset(const ZData::IDataRead* chain, int accessMode)
{
    m_chain = chain;
    m_accessMode = accessMode;
    m_dependent.resize(0);
    m_independent.resize(0);
    m_start = 0;
    m_orderedValid = false;
    m_plainOrdered = false;
    m_findHint = 0;
    m_headRead = false;
    m_headDependent.resize(0);
    m_headIndependent.resize(0);
}

void ZDataInputCursor::ReadHead()
{
    m_headRead = true;
    if (m_chain == nullptr)
        return;
    unsigned count = HeadRows;
    unsigned independentCount = HeadRows;
    if (m_chain->GetDependentValues(0, count, m_headDependent) != ZDataResultCode::NoError ||
        m_chain->GetIndependentValues(0, independentCount, m_headIndependent) != ZDataResultCode::NoError) {
        m_headDependent.resize(0);
        m_headIndependent.resize(0);
    }
    const int rows = std::min(m_headDependent.size(), m_headIndependent.size());
    m_headDependent.resize(rows);
    m_headIndependent.resize(rows);
}

bool ZDataInputCursor::ReachElsewhere(unsigned index)
{
    return Load(index >= LookBehind ? index - LookBehind : 0) && Holds(index);
}

bool ZDataInputCursor::ReachValue(const ZDataValue& value)
{
    if (Spans(value))
        return true;
    if (m_chain == nullptr)
        return false;
    // A walk leaves the block at its end: the next one overlaps it by the
    // look-behind rows.
    if (Size() == BlockLength && value > m_independent.last() && Load(m_start + BlockLength - LookBehind) &&
        Spans(value))
        return true;
    unsigned position = 0;
    if (ChainLowerBound(*m_chain, value, position) != ZDataResultCode::NoError)
        return false;
    if (!Load(position >= LookBehind ? position - LookBehind : 0))
        return false;
    // Below the first row the first block holds the answer, row 0.
    return Spans(value) || (m_start == 0 && value < m_independent.first());
}

bool ZDataInputCursor::LocateElsewhere(const ZDataValue& value, unsigned& index)
{
    if (IsFirstNotBelow(m_findHint, value)) {
        index = m_start + static_cast<unsigned>(m_findHint);
        return true;
    }
    if (!ReachValue(value))
        return false;
    index = LowerBound(value);
    return true;
}

unsigned ZDataInputCursor::LowerBound(const ZDataValue& value)
{
    int found = -1;
    for (const int guess : {m_findHint, m_findHint + 1}) {
        if (guess >= 0 && guess < m_independent.size() && !(m_independent[guess] < value) &&
            (guess == 0 || m_independent[guess - 1] < value)) {
            found = guess;
            break;
        }
    }
    if (found == -1)
        found = static_cast<int>(std::lower_bound(m_independent.cbegin(), m_independent.cend(), value) -
                                 m_independent.cbegin());
    m_findHint = found;
    return m_start + static_cast<unsigned>(found);
}

bool ZDataInputCursor::Spans(const ZDataValue& value) const
{
    return !m_independent.isEmpty() && !(value < m_independent.first()) && !(value > m_independent.last());
}

bool ZDataInputCursor::Load(unsigned start)
{
    // The block read over the one held keeps its size: a read resized to
    // the same count does not clear the rows it then overwrites.
    m_start = start;
    m_orderedValid = false;
    m_plainOrdered = false;
    m_findHint = 0;
    if (m_chain == nullptr) {
        m_dependent.resize(0);
        m_independent.resize(0);
        return false;
    }
    unsigned count = BlockLength;
    if (m_chain->GetDependentValues(start, count, m_dependent) != ZDataResultCode::NoError) {
        m_dependent.resize(0);
        m_independent.resize(0);
        return false;
    }
    count = BlockLength;
    if (m_chain->GetIndependentValues(start, count, m_independent) != ZDataResultCode::NoError) {
        m_dependent.resize(0);
        m_independent.resize(0);
        return false;
    }
    // Both sides hold the same rows, or the walk would read one past the
    // other's end.
    const int rows = std::min(m_dependent.size(), m_independent.size());
    m_dependent.resize(rows);
    m_independent.resize(rows);
    const TimesOrder order = ClassifyTimes(m_independent);
    m_orderedValid = order != TimesOrder::Unordered;
    m_plainOrdered = order == TimesOrder::OrderedPlain;
    return rows > 0;
}
