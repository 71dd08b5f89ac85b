#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/ZAdapterSettings.h"

#include <QtCore/QUuid>

namespace ZData {

class IDataInfo;
class IDataSource;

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

// An input's column changed: set, removed or replaced by another.
class ZInputDataSourceChangedEventArgs : public ZEventArgs {
public:
    ZInputDataSourceChangedEventArgs(int input, IDataSource* newOne, IDataSource* oldOne)
        : inputIndex(input), newSource(newOne), oldSource(oldOne)
    {
    }

    int inputIndex;
    IDataSource* newSource;
    IDataSource* oldSource;
};

// The repository replaced an input's column; value is the replacement's flag.
class ZInputDataSourceReplacedEventArgs : public ZInputDataSourceChangedEventArgs {
public:
    ZInputDataSourceReplacedEventArgs(int input, IDataSource* newOne, IDataSource* oldOne, int flag)
        : ZInputDataSourceChangedEventArgs(input, newOne, oldOne), value(flag)
    {
    }

    int value;
};

// An input's data set changed: set, removed or taken anew.
class ZInputDataSetChangedEventArgs : public ZEventArgs {
public:
    ZInputDataSetChangedEventArgs(int input, const QUuid& id, IDataInfo* newOne, IDataInfo* oldOne)
        : inputIndex(input), newDataSetId(id), newDataSet(newOne), oldDataSet(oldOne)
    {
    }

    int inputIndex;
    QUuid newDataSetId;
    IDataInfo* newDataSet;
    IDataInfo* oldDataSet;
};

// An input's source or display unit changed; old unit -1 when it had none.
class ZInputUnitChangedEventArgs : public ZEventArgs {
public:
    ZInputUnitChangedEventArgs(int input, int before, int after) : inputIndex(input), oldUnit(before), newUnit(after)
    {
    }

    int inputIndex;
    int oldUnit;
    int newUnit;
};

// An adapter upstream of an input was added, changed or removed.
class ZInputAdapterChangedEventArgs : public ZEventArgs {
public:
    ZInputAdapterChangedEventArgs(int input, int type, const ZAdapterSettings& before, const ZAdapterSettings& after)
        : inputIndex(input), adapterType(type), settingsBefore(before), settingsAfter(after)
    {
    }

    int inputIndex;
    int adapterType;
    ZAdapterSettings settingsBefore;
    ZAdapterSettings settingsAfter;
};

}  // namespace ZData

// The bundle's alignment was reset; carries the start offset of the data set
// that drives the alignment.
class ZAlignmentResetEventArgs : public ZEventArgs {
public:
    explicit ZAlignmentResetEventArgs(double offset) : startOffset(offset) {}

    double startOffset;
};
