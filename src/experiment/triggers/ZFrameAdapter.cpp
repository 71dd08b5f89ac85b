#include "experiment/triggers/ZFrameAdapter.h"

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/datasets/ZDataChangedEventArgs.h"
#include "data/values/DataCodeNames.h"

#include <algorithm>

ZFrameAdapter::ZFrameAdapter(bool relative) : ZDataAdapter(Rank), m_relative(relative) {}

ZFrameAdapter::~ZFrameAdapter()
{
    if (Destroyed.HandlerCount() > 0)
        Destroyed.Raise(*this);
}

qint32 ZFrameAdapter::GetAdapterType() const
{
    return ZDataAdapterType::Frame;
}

// ---- The frame ----

void ZFrameAdapter::SetTriggerValue(double triggerValue)
{
    m_triggerValue = triggerValue;
    UpdateFrameRange();
    m_open = true;
    m_valid = true;
    RaiseFillStarted();
}

void ZFrameAdapter::SetFrameLengths(double preLength, double postLength)
{
    m_preLength = preLength;
    m_postLength = postLength;
    UpdateFrameRange();
    const unsigned count = GetSampleCount();
    if (count == 0)
        return;
    // The samples already received may reach the new end and fill the frame.
    ZData::ZDataChangedEventArgs args(m_firstIndex, m_firstIndex + static_cast<qint32>(count) - 1,
                                      ZDataChangeKind::Modified, true, false, false, false);
    RaiseDataChanged(args);
}

void ZFrameAdapter::UpdateFrameRange()
{
    const ZDataAdapter* upstream = GetUpstream();
    if (upstream == nullptr)
        return;
    m_frameStart = m_triggerValue - m_preLength;
    m_frameEnd = m_triggerValue + m_postLength;
    // NoIndex, for an end that no sample can be found for, reads as -1.
    m_firstIndex = static_cast<int>(upstream->FindNearestIndex(ZDataValue(m_frameStart), true, false));
    m_lastIndex = static_cast<int>(upstream->FindNearestIndex(ZDataValue(m_frameEnd), false, false));
}

void ZFrameAdapter::GetFrameRange(int& first, int& last) const
{
    first = m_firstIndex;
    last = m_lastIndex;
}

bool ZFrameAdapter::HoldsSamples() const
{
    return m_valid && m_firstIndex >= 0 && m_lastIndex >= m_firstIndex;
}

bool ZFrameAdapter::MapIndex(unsigned index, unsigned& upstreamIndex) const
{
    if (!HoldsSamples())
        return false;
    const quint64 mapped = quint64(index) + static_cast<quint64>(m_firstIndex);
    if (mapped > static_cast<quint64>(m_lastIndex))
        return false;
    upstreamIndex = static_cast<unsigned>(mapped);
    return true;
}

bool ZFrameAdapter::MapRange(unsigned first, unsigned& count, unsigned& upstreamFirst) const
{
    if (!MapIndex(first, upstreamFirst))
        return false;
    count = std::min(count, static_cast<unsigned>(m_lastIndex) - upstreamFirst + 1);
    return true;
}

bool ZFrameAdapter::NewestReceived(unsigned& upstreamIndex) const
{
    const ZDataAdapter* upstream = GetUpstream();
    if (upstream == nullptr || !HoldsSamples())
        return false;
    const unsigned received = upstream->GetSampleCount();
    if (received <= static_cast<unsigned>(m_firstIndex))
        return false;
    upstreamIndex = std::min(received - 1, static_cast<unsigned>(m_lastIndex));
    return true;
}

void ZFrameAdapter::ShiftToTrigger(ZDataValue& value) const
{
    // Empty and imaginary values have no number to shift.
    if (m_relative && value.IsPresentReal())
        value = value.GetStoredValue() - m_triggerValue;
}

void ZFrameAdapter::Close()
{
    m_open = false;
    RaiseFillCompleted();
}

// ---- Reads ----

unsigned ZFrameAdapter::GetSampleCount() const
{
    unsigned newest = 0;
    if (!NewestReceived(newest))
        return 0;
    return newest - static_cast<unsigned>(m_firstIndex) + 1;
}

ZDataResultCode ZFrameAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    unsigned upstreamIndex = 0;
    if (!MapIndex(index, upstreamIndex))
        return ZDataResultCode::InvalidIndex;
    const ZDataResultCode result = ZDataAdapter::GetDependentValue(upstreamIndex, value);
    if (result == ZDataResultCode::NoError)
        ShiftToTrigger(value);
    return result;
}

ZDataResultCode ZFrameAdapter::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    unsigned upstreamFirst = 0;
    if (!MapRange(first, count, upstreamFirst))
        return ZDataResultCode::InvalidIndex;
    const ZDataResultCode result = ZDataAdapter::GetDependentValues(upstreamFirst, count, values);
    if (m_relative) {
        // Locals, so that the loop does not reload members its stores might alias.
        const double shift = m_triggerValue;
        ZDataValue* value = values.data();
        ZDataValue* const end = value + std::min(static_cast<int>(count), values.size());
        for (; value != end; ++value)
            if (value->IsPresentReal())
                *value = value->GetStoredValue() - shift;
    }
    return result;
}

ZDataResultCode ZFrameAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                 ZDataValue& dependent) const
{
    const double wanted = independent.ToDouble();
    // Written so that NaN lies outside the frame.
    if (!HoldsSamples() || !(wanted >= m_frameStart && wanted <= m_frameEnd))
        return ZDataResultCode::InvalidValue;
    unsigned upstreamIndex = 0;
    const ZDataResultCode result = ZDataAdapter::FindIndexForValue(independent, upstreamIndex, dependent);
    if (result != ZDataResultCode::NoError)
        return result;
    // A search that lands on a sample outside the frame found nothing in it.
    if (upstreamIndex < static_cast<unsigned>(m_firstIndex) || upstreamIndex > static_cast<unsigned>(m_lastIndex))
        return ZDataResultCode::InvalidValue;
    index = upstreamIndex - static_cast<unsigned>(m_firstIndex);
    ShiftToTrigger(dependent);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZFrameAdapter::GetLastDependentValue(ZDataValue& value) const
{
    unsigned newest = 0;
    if (!NewestReceived(newest))
        return ZDataResultCode::InvalidIndex;
    const ZDataResultCode result = ZDataAdapter::GetDependentValue(newest, value);
    if (result == ZDataResultCode::NoError)
        ShiftToTrigger(value);
    return result;
}

ZDataResultCode ZFrameAdapter::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    unsigned upstreamIndex = 0;
    if (!MapIndex(index, upstreamIndex))
        return ZDataResultCode::InvalidIndex;
    return ZDataAdapter::GetIndependentValue(upstreamIndex, value);
}

ZDataResultCode ZFrameAdapter::GetIndependentValues(unsigned first, unsigned& count,
                                                    QVector<ZDataValue>& values) const
{
    unsigned upstreamFirst = 0;
    if (!MapRange(first, count, upstreamFirst))
        return ZDataResultCode::InvalidIndex;
    return ZDataAdapter::GetIndependentValues(upstreamFirst, count, values);
}

ZDataResultCode ZFrameAdapter::GetDependentValueText(unsigned, ZStringDataValue&) const
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZFrameAdapter::GetDependentValueTexts(unsigned, unsigned&, QVector<ZStringDataValue>&) const
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZFrameAdapter::FindIndexForValueText(const ZDataValue&, unsigned&, ZStringDataValue&) const
{
    return ZDataResultCode::InvalidOperation;
}

ZDataResultCode ZFrameAdapter::GetLastDependentValueText(ZStringDataValue&) const
{
    return ZDataResultCode::InvalidOperation;
}

// ---- Change notices ----

void ZFrameAdapter::RaiseDataChanged(ZData::ZDataChangedEventArgs& args)
{
    if (!m_open)
        return;
    if (m_firstIndex < 0 || m_lastIndex < 0) {
        // No sample can join a frame with an end not placed: the first
        // change after the trigger ends it.
        Close();
        return;
    }
    if (args.firstIndex < 0 || args.lastIndex < 0) {
        // A change without a range: readers read the frame afresh.
        ZDataAdapter::RaiseDataChanged(args);
        return;
    }
    if (args.lastIndex < m_firstIndex && args.firstIndex > m_lastIndex) {
        Close();
        return;
    }
    const qint32 clippedFirst = std::max(args.firstIndex, m_firstIndex);
    const qint32 clippedLast = std::min(args.lastIndex, m_lastIndex);
    ZData::ZDataChangedEventArgs framed = args;
    framed.firstIndex = clippedFirst - m_firstIndex;
    framed.lastIndex = clippedLast - m_firstIndex;
    ZDataAdapter::RaiseDataChanged(framed);
    if (clippedLast >= m_lastIndex)
        Close();
}
