/*
 * Shows a window of the upstream samples around a trigger value, re-indexed from 0.
 * SetTriggerValue turns the trigger and the two lengths into a placement, which the reads copy
 * under the lock and then use to map frame indices to upstream ones. RaiseDataChanged takes
 * upstream notices while the frame is open, passes them on in frame indices and closes the frame
 * once its last index is reached. SetFrameLengths places the frame anew and sends the samples
 * already there through the same path, so both ways of filling a frame end in Close.
 */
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
    // The placement is stored before FillStarted is raised, so that handlers which read at once
    // see the new frame and not the one before it.
    Place(PlaceAround(triggerValue, true));
    m_open = true;
    RaiseFillStarted();
}

void ZFrameAdapter::SetFrameLengths(double preLength, double postLength)
{
    m_preLength = preLength;
    m_postLength = postLength;
    // The trigger value and the valid flag are carried over: lengths set before the first trigger
    // leave the frame invalid, and it still counts 0 samples.
    const FramePlacement current = Placement();
    const FramePlacement placement = PlaceAround(current.triggerValue, current.valid);
    Place(placement);
    const unsigned count = GetSampleCount();
    if (count == 0)
        return;
    // The samples already received may reach the new end and fill the frame.
    ZData::ZDataChangedEventArgs args(placement.firstIndex, placement.firstIndex + static_cast<qint32>(count) - 1,
                                      ZDataChangeKind::Modified, true, false, false, false);
    // The range is in upstream indices, as in a notice from the chain: a first index of 40 and 11
    // samples give 40 to 50, and a new last index of 50 then closes the frame. If the frame is not
    // open, the call does nothing.
    RaiseDataChanged(args);
}

ZFrameAdapter::FramePlacement ZFrameAdapter::PlaceAround(double triggerValue, bool valid) const
{
    FramePlacement placement = Placement();
    placement.triggerValue = triggerValue;
    placement.valid = valid;
    const ZDataAdapter* upstream = GetUpstream();
    if (upstream == nullptr)
        return placement;
    // A trigger at 5.0 with lengths 1.0 and 2.0 gives a frame from 4.0 to 7.0.
    placement.frameStart = triggerValue - m_preLength;
    placement.frameEnd = triggerValue + m_postLength;
    // NoIndex, for an end that no sample can be found for, reads as -1.
    placement.firstIndex = static_cast<int>(upstream->FindNearestIndex(ZDataValue(placement.frameStart), true, false));
    placement.lastIndex = static_cast<int>(upstream->FindNearestIndex(ZDataValue(placement.frameEnd), false, false));
    return placement;
}

ZFrameAdapter::FramePlacement ZFrameAdapter::Placement() const
{
    // The lock covers just the copy and is released before any upstream call, so a slow read does
    // not hold up the placing of a new frame.
    const std::lock_guard<std::mutex> lock(m_placementLock);
    return m_placement;
}

void ZFrameAdapter::Place(const FramePlacement& placement)
{
    const std::lock_guard<std::mutex> lock(m_placementLock);
    m_placement = placement;
}

void ZFrameAdapter::GetFrameRange(int& first, int& last) const
{
    const FramePlacement placement = Placement();
    first = placement.firstIndex;
    last = placement.lastIndex;
}

bool ZFrameAdapter::FramePlacement::MapIndex(unsigned index, unsigned& upstreamIndex) const
{
    if (!HoldsSamples())
        return false;
    // Added in 64 bits, since a large index would wrap in 32 bits and could land inside the frame.
    // In a frame from 100 to 149, index 49 maps to 149, while index 50 gives 150 and is refused.
    const quint64 mapped = quint64(index) + static_cast<quint64>(firstIndex);
    if (mapped > static_cast<quint64>(lastIndex))
        return false;
    upstreamIndex = static_cast<unsigned>(mapped);
    return true;
}

bool ZFrameAdapter::FramePlacement::MapRange(unsigned first, unsigned& count, unsigned& upstreamFirst) const
{
    if (!MapIndex(first, upstreamFirst))
        return false;
    // MapIndex has already put upstreamFirst at or before lastIndex, so the subtraction cannot
    // wrap. In a frame from 100 to 149, a read of 20 from index 45 starts at 145 and is cut to 5.
    count = std::min(count, static_cast<unsigned>(lastIndex) - upstreamFirst + 1);
    return true;
}

bool ZFrameAdapter::NewestReceived(const FramePlacement& placement, unsigned& upstreamIndex) const
{
    const ZDataAdapter* upstream = GetUpstream();
    if (upstream == nullptr || !placement.HoldsSamples())
        return false;
    const unsigned received = upstream->GetSampleCount();
    // With 100 samples received the newest index is 99, so a frame that starts at 100 has nothing
    // yet. Past this check at least one sample exists, and received - 1 cannot wrap.
    if (received <= static_cast<unsigned>(placement.firstIndex))
        return false;
    upstreamIndex = std::min(received - 1, static_cast<unsigned>(placement.lastIndex));
    return true;
}

void ZFrameAdapter::ShiftToTrigger(const FramePlacement& placement, ZDataValue& value) const
{
    // Empty and imaginary values have no number to shift.
    if (m_relative && value.IsPresentReal())
        value = value.GetStoredValue() - placement.triggerValue;
}

void ZFrameAdapter::Close()
{
    // Cleared before the event, because ZFrameControl::OnFrameClosed asks every adapter whether it
    // is still open, this one included.
    m_open = false;
    RaiseFillCompleted();
}

// ---- Reads ----

unsigned ZFrameAdapter::GetSampleCount() const
{
    const FramePlacement placement = Placement();
    unsigned newest = 0;
    if (!NewestReceived(placement, newest))
        return 0;
    // For a frame from 100 to 149 with 120 samples received, newest is 119 and the count 20; it
    // stops growing at 50.
    return newest - static_cast<unsigned>(placement.firstIndex) + 1;
}

ZDataResultCode ZFrameAdapter::GetDependentValue(unsigned index, ZDataValue& value) const
{
    const FramePlacement placement = Placement();
    unsigned upstreamIndex = 0;
    if (!placement.MapIndex(index, upstreamIndex))
        return ZDataResultCode::InvalidIndex;
    // The qualified call matters: the index is an upstream one by now, and this class's own
    // override would map it a second time.
    const ZDataResultCode result = ZDataAdapter::GetDependentValue(upstreamIndex, value);
    if (result == ZDataResultCode::NoError)
        ShiftToTrigger(placement, value);
    return result;
}

ZDataResultCode ZFrameAdapter::GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const
{
    const FramePlacement placement = Placement();
    unsigned upstreamFirst = 0;
    if (!placement.MapRange(first, count, upstreamFirst))
        return ZDataResultCode::InvalidIndex;
    const ZDataResultCode result = ZDataAdapter::GetDependentValues(upstreamFirst, count, values);
    if (m_relative) {
        // A local, so that the loop does not reload what its stores might alias.
        const double shift = placement.triggerValue;
        // The non-const data() detaches a shared vector once, before the loop. The end is the
        // smaller of the count and the vector's size, so the loop stays inside the storage when
        // the two differ.
        ZDataValue* value = values.data();
        ZDataValue* const end = value + std::min(static_cast<int>(count), values.size());
#pragma GCC unroll 4
        for (; value != end; ++value) {
            // Nearly every value is real: only its number changes.
            if (value->GetKind() == ZDataValue::KindReal)
                *value -= shift;
            else if (value->IsPresentReal())
                *value = value->GetStoredValue() - shift;
        }
    }
    return result;
}

ZDataResultCode ZFrameAdapter::FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                                 ZDataValue& dependent) const
{
    const FramePlacement placement = Placement();
    // Compared unshifted, even in a relative frame: frameStart and frameEnd are kept in the
    // upstream's own independent values.
    const double wanted = independent.ToDouble();
    // Written so that NaN lies outside the frame.
    if (!placement.HoldsSamples() || !(wanted >= placement.frameStart && wanted <= placement.frameEnd))
        return ZDataResultCode::InvalidValue;
    unsigned upstreamIndex = 0;
    const ZDataResultCode result = ZDataAdapter::FindIndexForValue(independent, upstreamIndex, dependent);
    if (result != ZDataResultCode::NoError)
        return result;
    // A search that lands on a sample outside the frame found nothing in it.
    if (upstreamIndex < static_cast<unsigned>(placement.firstIndex) ||
        upstreamIndex > static_cast<unsigned>(placement.lastIndex))
        return ZDataResultCode::InvalidValue;
    // Back to a frame index: upstream sample 120 in a frame that starts at 100 is index 20.
    index = upstreamIndex - static_cast<unsigned>(placement.firstIndex);
    ShiftToTrigger(placement, dependent);
    return ZDataResultCode::NoError;
}

ZDataResultCode ZFrameAdapter::GetLastDependentValue(ZDataValue& value) const
{
    const FramePlacement placement = Placement();
    unsigned newest = 0;
    if (!NewestReceived(placement, newest))
        return ZDataResultCode::InvalidIndex;
    const ZDataResultCode result = ZDataAdapter::GetDependentValue(newest, value);
    if (result == ZDataResultCode::NoError)
        ShiftToTrigger(placement, value);
    return result;
}

ZDataResultCode ZFrameAdapter::GetIndependentValue(unsigned index, ZDataValue& value) const
{
    unsigned upstreamIndex = 0;
    // A temporary copy is enough here, as nothing after the mapping needs the trigger value.
    if (!Placement().MapIndex(index, upstreamIndex))
        return ZDataResultCode::InvalidIndex;
    return ZDataAdapter::GetIndependentValue(upstreamIndex, value);
}

ZDataResultCode ZFrameAdapter::GetIndependentValues(unsigned first, unsigned& count,
                                                    QVector<ZDataValue>& values) const
{
    unsigned upstreamFirst = 0;
    if (!Placement().MapRange(first, count, upstreamFirst))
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
    const FramePlacement placement = Placement();
    const qint32 firstIndex = placement.firstIndex;
    const qint32 lastIndex = placement.lastIndex;
    if (firstIndex < 0 || lastIndex < 0) {
        // No sample can join a frame with an end not placed: the first
        // change after the trigger ends it.
        Close();
        return;
    }
    // The frame stays open, since there is no last index to compare with its end.
    if (args.firstIndex < 0 || args.lastIndex < 0) {
        // A change without a range: readers read the frame afresh.
        ZDataAdapter::RaiseDataChanged(args);
        return;
    }
    if (args.lastIndex < firstIndex && args.firstIndex > lastIndex) {
        Close();
        return;
    }
    const qint32 clippedFirst = std::max(args.firstIndex, firstIndex);
    const qint32 clippedLast = std::min(args.lastIndex, lastIndex);
    // A copy is changed, so the caller's arguments keep their upstream range. For a frame from 100
    // to 149, a notice for 90 to 119 is clipped to 100 to 119 and goes on as 0 to 19.
    ZData::ZDataChangedEventArgs framed = args;
    framed.firstIndex = clippedFirst - firstIndex;
    framed.lastIndex = clippedLast - firstIndex;
    ZDataAdapter::RaiseDataChanged(framed);
    // Closed after the notice has gone out, so that readers downstream hear of the last samples
    // before FillCompleted is raised.
    if (clippedLast >= lastIndex)
        Close();
}
