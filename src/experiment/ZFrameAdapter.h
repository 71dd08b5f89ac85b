#pragma once

#include "data/adapters/ZDataAdapter.h"
#include "data/adapters/ZDataAdapterTypes.h"

// The chain adapter that presents one pre- or post-trigger frame of a data
// set. Only what a bundle input reads of it is declared so far; the frame
// control completes it.
class ZFrameAdapter : public ZDataAdapter {
public:
    static constexpr qint32 Rank = 46;

    ZFrameAdapter() : ZDataAdapter(Rank) {}

    qint32 GetAdapterType() const override { return ZDataAdapterType::Frame; }

    // The first and last column index of the frame; -1 for an end not set.
    virtual void GetFrameRange(int& first, int& last) const = 0;

    // Set by the frame control when a frame starts.
    double GetFrameStartValue() const { return m_frameStartValue; }
    void SetFrameStartValue(double value) { m_frameStartValue = value; }

private:
    double m_frameStartValue = 0.0;
};
