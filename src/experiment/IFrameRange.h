#pragma once

// What a bundle input reads of the frame adapter in its chain. Header-only
// and pure, so that the data library can cast to it without linking the
// experiment library, where the frame adapter itself lives.
class IFrameRange {
public:
    virtual ~IFrameRange() = default;

    // The column indices of the frame's first and last sample; -1 for an end
    // not placed. The last may lie beyond the samples received so far.
    virtual void GetFrameRange(int& first, int& last) const = 0;
    // The independent value where the frame starts: the trigger value less
    // the pre-trigger length.
    virtual double GetFrameStartValue() const = 0;
};
