/*
 * Collects sample pairs in one array that serves either as a linear batch or as a ring, and passes
 * them to the measurement in blocks. Configure picks the mode and must run before pairs can be
 * held. In ring mode each push may detect the trigger, and the shared trigger state decides
 * whether Flush holds the pairs back. DeliverBufferedSamples trims and re-times the history once
 * the frame is released, and later pushes subtract the same trigger time.
 */
#include "hardware/sensors/MacroDeliveryBuffer.h"

#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/QuarvoTriggerState.h"

#include <algorithm>

void MacroDeliveryBuffer::Configure(int capacity, bool direct)
{
    if (capacity <= 0) {
        m_storage.reset();
        m_allocated = 0;
        m_capacity = 0;
    } else {
        if (capacity > m_allocated) {
            m_storage = std::make_unique<MacroSamplePair[]>(capacity);
            m_allocated = capacity;
        }
        m_capacity = capacity;
    }
    m_cursor = 0;
    m_count = 0;
    m_direct = direct;
    // Without storage the batch path stays off even in direct mode, so each pair goes through
    // PushSingleOrRing and is delivered at once.
    m_directBatch = direct && m_capacity > 0;
}

void MacroDeliveryBuffer::Append(const MacroSamplePair* pairs, int count)
{
    if (!m_directBatch) {
        for (int i = 0; i < count; ++i)
            PushSingleOrRing(pairs[i].time, pairs[i].value);
        return;
    }
    // The copy is not split, so count must not exceed GetRoom(). Keeping to that also makes the
    // equality test below sufficient, as m_count cannot jump past the capacity.
    std::copy_n(pairs, count, m_storage.get() + m_cursor);
    m_cursor += count;
    m_count += count;
    if (m_count == m_capacity)
        DeliverFullBatch();
}

void MacroDeliveryBuffer::DeliverFullBatch()
{
    Deliver(m_storage.get(), m_count);
    m_cursor = 0;
    m_count = 0;
}

void MacroDeliveryBuffer::PushSingleOrRing(double time, double value)
{
    const MacroSamplePair pair{time, value};
    if (m_capacity == 0) {
        Deliver(&pair, 1);
        return;
    }
    MacroSamplePair& stored = m_storage[m_cursor];
    stored = pair;

    // Once the frame is released, new pairs are timed from the trigger, while before that they
    // keep the time of the run.
    QuarvoTriggerState* trigger = m_triggerState;
    if (trigger && trigger->triggerHandled) {
        stored.time -= trigger->triggerTime;
        if (stored.time > trigger->bufferTime2) {
            // Past the end of the frame: the pair is not kept.
            MarkFrameDone();
            Flush(true);
            return;
        }
    }
    // From here m_cursor points past the new pair, but the reference stored still names its slot.
    m_cursor = Wrap(m_cursor + 1);
    if (m_count < m_capacity)
        ++m_count;

    if (trigger && !trigger->hardwareTriggerArmed && !trigger->triggered && m_measurement
        && trigger->triggerMeasurement == m_measurement && stored.time >= trigger->bufferTime1 && m_count > 1) {
        // The capacity is added so the index cannot go negative. With capacity 4 and the cursor
        // wrapped to 0, newest is 3 and the pair before it is at Wrap(6) = 2.
        const int newest = Wrap(m_cursor + m_capacity - 1);
        const double before = m_storage[Wrap(newest + m_capacity - 1)].value;
        const double level = trigger->triggerLevel;
        const double now = stored.value;
        // Modes 2 and 3 need a crossing between two neighbouring pairs, upward or downward; other
        // modes fire on the first pair that gets here.
        bool fires = true;
        if (trigger->frameMode == 2)
            fires = before <= level && level < now;
        else if (trigger->frameMode == 3)
            fires = before >= level && level > now;
        if (fires) {
            trigger->triggered = true;
            trigger->triggerTime = stored.time;
        }
    }
    Flush(false);
}

void MacroDeliveryBuffer::Flush(bool force)
{
    if (m_capacity == 0 || m_count == 0)
        return;
    if (m_direct) {
        Deliver(m_storage.get(), m_count);
        m_cursor = 0;
        m_count = 0;
        return;
    }
    if ((m_count >= m_capacity || force) && !IsWaitingForRelease())
        DeliverHeldPairs();
}

// With trigger time 5.0, pre-trigger 0.5 and post-trigger 1.0, held times 4.0, 4.6, 5.4, 6.1 and
// 6.2 come out as -0.4, 0.4 and 1.1. Each pass either lowers m_count or raises walked, so the loop
// ends.
void MacroDeliveryBuffer::DeliverBufferedSamples()
{
    if (m_capacity == 0 || m_count == 0)
        return;
    const double triggerTime = m_triggerState ? m_triggerState->triggerTime : 0.0;
    const double preTrigger = m_triggerState ? m_triggerState->bufferTime1 : 0.0;
    const double postTrigger = m_triggerState ? m_triggerState->bufferTime2 : 0.0;
    int index = OldestIndex();
    int walked = 0;
    while (walked < m_count) {
        MacroSamplePair& pair = m_storage[index];
        pair.time -= triggerTime;
        if (pair.time < -preTrigger) {
            // Dropped from the front: the oldest held pair moves on.
            --m_count;
            index = Wrap(index + 1);
            continue;
        }
        ++walked;
        if (pair.time > postTrigger) {
            const int dropped = m_count - walked;
            m_count = walked;
            // The cursor moves back by the pairs cut from the end, since OldestIndex counts back
            // from it.
            m_cursor = Wrap(m_cursor + m_capacity - dropped);
            MarkFrameDone();
            break;
        }
        index = Wrap(index + 1);
    }
    if (m_count > 0)
        DeliverHeldPairs();
    else
        m_cursor = 0;
}

int MacroDeliveryBuffer::OldestIndex() const
{
    return Wrap(m_cursor + m_capacity - m_count);
}

bool MacroDeliveryBuffer::IsWaitingForRelease() const
{
    return m_triggerState && m_triggerState->triggerMeasurement && !m_triggerState->triggerHandled;
}

// With capacity 8, cursor 2 and 5 pairs held, the oldest is at 5: slots 5 to 7 go first, then
// slots 0 and 1.
void MacroDeliveryBuffer::DeliverHeldPairs()
{
    const int oldest = OldestIndex();
    const int firstPiece = oldest + m_count <= m_capacity ? m_count : m_capacity - oldest;
    Deliver(m_storage.get() + oldest, firstPiece);
    if (firstPiece < m_count)
        Deliver(m_storage.get(), m_count - firstPiece);
    m_cursor = 0;
    m_count = 0;
}

void MacroDeliveryBuffer::Deliver(const MacroSamplePair* pairs, int count) const
{
    // Without a measurement the pairs are dropped, as the callers empty the buffer either way.
    if (m_measurement)
        m_measurement->DeliverSamples(pairs, count);
}

void MacroDeliveryBuffer::MarkFrameDone() const
{
    if (m_measurement && m_measurement->GetSensor())
        m_measurement->GetSensor()->SetFrameDone(true);
}
