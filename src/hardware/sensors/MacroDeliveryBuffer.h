#pragma once

#include "hardware/sensors/MacroSamplePair.h"

#include <memory>

class QuarvoMeasurement;
class QuarvoTriggerState;

// Hands a macro's finished pairs to its measurement in batches. Direct mode
// collects pairs and delivers them when full or flushed. Ring mode, used
// while the frame mode has a frame source, keeps the latest pairs as
// pre-trigger history, detects the trigger on the source measurement's
// values, and after the manager has released the frame re-times the pairs
// to the trigger and ends the frame after the post-trigger time.
//
// Deliveries point into the storage (a wrapped ring in two calls, oldest
// part first); the storage is allocated by Configure only, so pushing and
// delivering allocate nothing.
class MacroDeliveryBuffer {
public:
    MacroDeliveryBuffer() = default;
    MacroDeliveryBuffer(const MacroDeliveryBuffer&) = delete;
    MacroDeliveryBuffer& operator=(const MacroDeliveryBuffer&) = delete;

    // The receiver of the pairs; null delivers nowhere.
    void SetMeasurement(QuarvoMeasurement* measurement) { m_measurement = measurement; }
    QuarvoMeasurement* GetMeasurement() const { return m_measurement; }
    // The hardware manager's frame mode; null behaves as no frame source.
    void SetTriggerState(QuarvoTriggerState* triggerState) { m_triggerState = triggerState; }

    // Capacity pairs (0 or less: no storage, every pair on its own), empty,
    // in direct or ring mode. Storage already large enough is reused.
    void Configure(int capacity, bool direct);

    // Time and value come apart: the macros pass them from registers, which
    // a pair copied through memory would first have to wait for. Always
    // inlined: the compiler otherwise leaves it a call on every sample.
    [[gnu::always_inline]] void Push(double time, double value)
    {
        // The direct batch is the path of every sample while sampling runs
        // without frames.
        if (m_directBatch) {
            MacroSamplePair& stored = m_storage[m_cursor++];
            stored.time = time;
            stored.value = value;
            if (++m_count == m_capacity)
                DeliverFullBatch();
            return;
        }
        PushSingleOrRing(time, value);
    }
    void Push(const MacroSamplePair& pair) { Push(pair.time, pair.value); }
    // How many pairs Append takes at once: up to a full direct batch, else
    // one.
    int GetRoom() const { return m_directBatch ? m_capacity - m_count : 1; }
    // Pushes count pairs, at most GetRoom(): into a direct batch in one
    // copy.
    void Append(const MacroSamplePair* pairs, int count);
    // Direct mode delivers what is held. Ring mode delivers when the ring is
    // full or force is set, but holds back while a frame source waits for
    // its frame to be released.
    void Flush(bool force);
    // Releases a started frame: re-times the held pairs to the trigger, drops
    // those before the pre-trigger time and those after the first one past
    // the post-trigger time, and delivers the rest.
    void DeliverBufferedSamples();

    bool IsDirect() const { return m_direct; }
    int GetCapacity() const { return m_capacity; }
    int GetCount() const { return m_count; }

private:
    void DeliverFullBatch();
    // By value: a pair passed by reference would need a place on each
    // caller's stack.
    void PushSingleOrRing(double time, double value);
    // Index of the oldest held pair.
    int OldestIndex() const;
    int Wrap(int index) const { return index >= m_capacity ? index - m_capacity : index; }
    bool IsWaitingForRelease() const;
    void DeliverHeldPairs();
    void Deliver(const MacroSamplePair* pairs, int count) const;
    void MarkFrameDone() const;

    QuarvoMeasurement* m_measurement = nullptr;
    QuarvoTriggerState* m_triggerState = nullptr;
    bool m_direct = true;
    // Direct with storage: Push's own path.
    bool m_directBatch = false;
    std::unique_ptr<MacroSamplePair[]> m_storage;
    int m_allocated = 0;
    int m_cursor = 0;
    int m_capacity = 0;
    int m_count = 0;
};
