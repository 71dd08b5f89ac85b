#pragma once

#include "core/events/ZEvent.h"
#include "data/adapters/ZDataAdapter.h"
#include "experiment/IFrameRange.h"

#include <mutex>

// The chain adapter that presents one pre- and post-trigger frame of a
// time-based input: after a trigger only the samples from the pre-trigger
// length before it to the post-trigger length after it, re-indexed from 0,
// optionally with the trigger value subtracted from the dependent values.
//
// Until the first trigger it shows nothing, and it passes change notices on
// only while a frame is open (being filled); the notice that reaches the
// frame's last index closes it and raises FillCompleted. A new trigger starts
// a new frame at once and raises FillStarted, so readers read afresh.
//
// A frame that holds no sample (an end not placed, or the last index before
// the first) counts 0 samples and answers InvalidIndex to every read: no read
// ever reaches the upstream at a shifted index outside the frame.
//
// The frame is placed on the thread that owns the chain while statistics
// workers read through it: each read works from one copy of the placement,
// taken under a lock, so that it never mixes two frames.
class ZFrameAdapter final : public ZDataAdapter, public IFrameRange {
public:
    static constexpr qint32 Rank = 46;

    // Relative: dependent values are shown less the trigger value.
    explicit ZFrameAdapter(bool relative);
    // Raises Destroyed first.
    ~ZFrameAdapter() override;

    ZEvent<ZFrameAdapter&, ZNullTypelist> Destroyed;

    // Starts a frame around the trigger.
    void SetTriggerValue(double triggerValue);
    // Places the frame anew; an open frame closes when the samples already
    // received reach its new last index.
    void SetFrameLengths(double preLength, double postLength);

    void GetFrameRange(int& first, int& last) const override;
    double GetFrameStartValue() const override { return Placement().frameStart; }
    double GetTriggerValue() const { return Placement().triggerValue; }
    // A frame has been started and is not yet filled.
    bool IsOpen() const { return m_open; }
    bool IsRelative() const { return m_relative; }

    qint32 GetAdapterType() const override;

    // ---- Reads through the frame: index i is upstream index i + first. ----
    unsigned GetSampleCount() const override;
    ZDataResultCode GetDependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetDependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // Only values within the frame's start and end are searched.
    ZDataResultCode FindIndexForValue(const ZDataValue& independent, unsigned& index,
                                      ZDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValue(ZDataValue& value) const override;
    // Never shifted.
    ZDataResultCode GetIndependentValue(unsigned index, ZDataValue& value) const override;
    ZDataResultCode GetIndependentValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) const override;
    // A frame has no texts: InvalidOperation.
    ZDataResultCode GetDependentValueText(unsigned index, ZStringDataValue& text) const override;
    ZDataResultCode GetDependentValueTexts(unsigned first, unsigned& count,
                                           QVector<ZStringDataValue>& texts) const override;
    ZDataResultCode FindIndexForValueText(const ZDataValue& independent, unsigned& index,
                                          ZStringDataValue& dependent) const override;
    ZDataResultCode GetLastDependentValueText(ZStringDataValue& text) const override;

    // Clips an upstream change to the frame and closes the frame when the
    // change reaches its last index; nothing passes while no frame is open.
    void RaiseDataChanged(ZData::ZDataChangedEventArgs& args) override;

private:
    // Where the frame lies, as one read sees it.
    struct FramePlacement {
        // Valid and both ends placed with the last not before the first.
        bool HoldsSamples() const { return valid && firstIndex >= 0 && lastIndex >= firstIndex; }
        // The upstream index of frame index i; false when it lies past the frame.
        bool MapIndex(unsigned index, unsigned& upstreamIndex) const;
        // Cuts a range read at the frame's last index; false when it starts past it.
        bool MapRange(unsigned first, unsigned& count, unsigned& upstreamFirst) const;

        bool valid = false;
        int firstIndex = -1;
        int lastIndex = -1;
        double triggerValue = 0.0;
        double frameStart = 0.0;
        double frameEnd = 0.0;
    };

    FramePlacement Placement() const;
    void Place(const FramePlacement& placement);
    // The placement around the trigger value for the current lengths.
    FramePlacement PlaceAround(double triggerValue, bool valid) const;
    // The upstream index of the newest sample received within the frame;
    // false when none has been received yet.
    bool NewestReceived(const FramePlacement& placement, unsigned& upstreamIndex) const;
    void ShiftToTrigger(const FramePlacement& placement, ZDataValue& value) const;
    void Close();

    mutable std::mutex m_placementLock;
    FramePlacement m_placement;
    // Owner's thread only.
    bool m_open = false;
    double m_preLength = 0.0;
    double m_postLength = 0.0;
    const bool m_relative;
};
