#pragma once

#include "core/events/ZEventArgs.h"

namespace ZData {

// Aligned rows of a bundle were added, changed or dropped.
class ZBundleDataChangedEventArgs : public ZEventArgs {
public:
    // Reasons.
    static constexpr int RowsAligned = 1;
    static constexpr int PassedThrough = 3;
    static constexpr int RowsDropped = 4;
    static constexpr int RowsAlignedInBurst = 8;

    ZBundleDataChangedEventArgs(int first, int last, int aligned, int reason, int kind, int subKind, bool ignore)
        : FirstIndex(first), LastIndex(last), AlignedIndex(aligned), Reason(reason), ChangeKind(kind),
          ChangeSubKind(subKind), IgnoreForCalculation(ignore)
    {
    }

    int FirstIndex;
    int LastIndex;
    // The last aligned row after the change; for a reset the old aligned count.
    int AlignedIndex;
    int Reason;
    int ChangeKind;
    int ChangeSubKind;
    bool IgnoreForCalculation;
};

// Progress of a complete alignment.
class ZProgressEventArgs : public ZEventArgs {
public:
    static constexpr int Begin = 0;
    static constexpr int StepCount = 1;
    static constexpr int StepDone = 2;
    static constexpr int End = 3;

    ZProgressEventArgs(int phaseOfWork, int valueOfPhase) : phase(phaseOfWork), value(valueOfPhase) {}

    int phase;
    int value;
};

}  // namespace ZData

// The bundle's alignment was reset; carries the start offset of the data set
// that drives the alignment.
class ZAlignmentResetEventArgs : public ZEventArgs {
public:
    explicit ZAlignmentResetEventArgs(double offset) : startOffset(offset) {}

    double startOffset;
};
