#include "data/inputs/ZDataInputReadCache.h"

#include "data/datasets/IDataRead.h"
#include "data/inputs/ZDataInputCursor.h"

#include <algorithm>
#include <mutex>

using Code = ZDataResultCode;

ZDataResultCode ZDataInputReadCache::Read(const ZData::IDataRead* chain, unsigned index, bool dependent,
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
    std::unique_lock loading(m_lock);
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
    std::unique_lock loading(m_lock);
    if (!Spans(value)) {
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
    if (position == m_independent.size() || m_independent[position] > value || position >= m_dependent.size())
        return Code::ValueNotFound;
    index = static_cast<unsigned>(m_start + position);
    dependent = m_dependent[position];
    return Code::NoError;
}

int ZDataInputReadCache::LowerBoundInBlock(const ZDataValue& value) const
{
    for (const int guess : {m_findHint, m_findHint + 1}) {
        if (guess >= 0 && guess < m_independent.size() && !(m_independent[guess] < value) &&
            (guess == 0 || m_independent[guess - 1] < value))
            return guess;
    }
    const auto found = std::lower_bound(m_independent.cbegin(), m_independent.cend(), value);
    return static_cast<int>(found - m_independent.cbegin());
}

bool ZDataInputReadCache::OutsideKeptBounds(const ZDataValue& value) const
{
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
    if (!kept.IsPresent()) {
        if (chain == nullptr)
            return Code::NoDataConnection;
        ZDataValue read;
        const unsigned index = last ? chain->GetSampleCount() - 1 : 0;
        if (const Code code = chain->GetIndependentValue(index, read); code != Code::NoError)
            return code;
        kept = read;
    }
    value = kept;
    return Code::NoError;
}

void ZDataInputReadCache::Clear()
{
    std::unique_lock changing(m_lock);
    ClearHeld();
}

void ZDataInputReadCache::ForgetLastIndependent()
{
    std::unique_lock changing(m_lock);
    m_lastIndependent.Clear();
}

bool ZDataInputReadCache::Spans(const ZDataValue& value) const
{
    return !m_independent.isEmpty() && !(value < m_independent.first()) && !(value > m_independent.last());
}

ZDataResultCode ZDataInputReadCache::Copy(unsigned index, bool dependent, ZDataValue& value) const
{
    const QVector<ZDataValue>& block = dependent ? m_dependent : m_independent;
    const qint64 offset = index - m_start;
    if (m_start < 0 || index < m_start || offset >= m_independent.size() || offset >= block.size())
        return Code::InvalidIndex;
    value = block[static_cast<int>(offset)];
    return Code::NoError;
}

ZDataResultCode ZDataInputReadCache::Load(const ZData::IDataRead* chain, unsigned index)
{
    if (chain == nullptr) {
        ClearHeld();
        return Code::NoDataConnection;
    }
    const unsigned start = BlockStartFor(index);
    unsigned count = BlockLength;
    Code code = chain->GetDependentValues(start, count, m_nextDependent);
    // Nothing at the start leaves the block as it was.
    if (code == Code::InvalidIndex)
        return code;
    if (code == Code::NoError) {
        count = BlockLength;
        code = chain->GetIndependentValues(start, count, m_nextIndependent);
    }
    if (code != Code::NoError) {
        ClearHeld();
        return code;
    }
    m_dependent.swap(m_nextDependent);
    m_independent.swap(m_nextIndependent);
    m_start = start;
    if (start == 0) {
        KeepHead();
        if (!m_independent.isEmpty())
            m_firstIndependent = m_independent.first();
    }
    return Code::NoError;
}

void ZDataInputReadCache::KeepHead()
{
    const int rows = std::min({HeadRows, static_cast<int>(m_dependent.size()), static_cast<int>(m_independent.size())});
    m_headDependent.resize(rows);
    m_headIndependent.resize(rows);
    std::copy_n(m_dependent.cbegin(), rows, m_headDependent.begin());
    std::copy_n(m_independent.cbegin(), rows, m_headIndependent.begin());
}

void ZDataInputReadCache::ClearHeld()
{
    m_dependent.clear();
    m_independent.clear();
    m_start = -1;
    m_headDependent.resize(0);
    m_headIndependent.resize(0);
    m_firstIndependent.Clear();
    m_lastIndependent.Clear();
}
