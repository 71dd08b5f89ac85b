#include "data/adapters/ZDataInputReadCache.h"

#include "data/storage/IDataRead.h"

#include <algorithm>

ZDataResultCode ZDataInputReadCache::Load(const ZData::IDataRead& chain, unsigned index, bool& keep)
{
    const unsigned start = BlockStartFor(index);
    unsigned count = BlockLength;
    ZDataResultCode code = chain.GetDependentValues(start, count, m_nextDependent);
    keep = code == ZDataResultCode::InvalidIndex;
    if (code != ZDataResultCode::NoError)
        return code;
    count = BlockLength;
    code = chain.GetIndependentValues(start, count, m_nextIndependent);
    if (code != ZDataResultCode::NoError)
        return code;
    m_dependent.swap(m_nextDependent);
    m_independent.swap(m_nextIndependent);
    m_start = start;
    return ZDataResultCode::NoError;
}

bool ZDataInputReadCache::Spans(const ZDataValue& value) const
{
    return !m_independent.isEmpty() && !(value < m_independent.first()) && !(value > m_independent.last());
}

ZDataResultCode ZDataInputReadCache::Find(const ZDataValue& value, unsigned& index, ZDataValue& dependent) const
{
    const auto found = std::lower_bound(m_independent.cbegin(), m_independent.cend(), value);
    if (found == m_independent.cend() || *found > value)
        return ZDataResultCode::ValueNotFound;
    const auto position = static_cast<unsigned>(found - m_independent.cbegin());
    if (position >= static_cast<unsigned>(m_dependent.size()))
        return ZDataResultCode::ValueNotFound;
    index = static_cast<unsigned>(m_start) + position;
    dependent = m_dependent[position];
    return ZDataResultCode::NoError;
}

void ZDataInputReadCache::Clear()
{
    m_dependent.clear();
    m_independent.clear();
    m_start = -1;
}

ZDataResultCode ZDataInputReadCache::Copy(const QVector<ZDataValue>& block, unsigned index, ZDataValue& value) const
{
    if (m_start < 0 || index < m_start)
        return ZDataResultCode::InvalidIndex;
    const qint64 offset = index - m_start;
    if (offset >= m_independent.size() || offset >= block.size())
        return ZDataResultCode::InvalidIndex;
    value = block[static_cast<int>(offset)];
    return ZDataResultCode::NoError;
}
