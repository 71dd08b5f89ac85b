#pragma once

#include "core/events/ZEventArgs.h"
#include "core/threads/ZThreadCompletionArgs.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QVector>
#include <QtCore/QtGlobal>

class ZDataInput;

// One question put to the interpolation controller: the dependent values at
// an independent value. The inputs belong to the asking bundle.
struct InterpolationParameters {
    qint32 method = 0;
    ZDataInput* dependentInput = nullptr;
    ZDataInput* independentInput = nullptr;
    ZDataValue value;

    bool Names(const ZDataInput* input) const
    {
        return input != nullptr && (input == dependentInput || input == independentInput);
    }
};

// The answer the interpolation worker posts back to the controller's thread.
class InterpolationThreadCompletionArgs : public ZThreadCompletionArgs {
public:
    int resultCode = 0;
    QVector<ZDataValue> values;
    ZDataValue value;
    int method = 0;
    bool hasSmallerIndependentValue = false;
    bool hasLargerIndependentValue = false;
};

namespace ZData {

// What the controller raises for every answered request.
class ZInterpolatedValuesResultArgs : public ZEventArgs {
public:
    int resultCode = 0;
    QVector<ZDataValue> values;
    int method = 0;
    ZDataValue value;
    bool fromWorker = false;
    bool hasSmallerIndependentValue = false;
    bool hasLargerIndependentValue = false;
};

}  // namespace ZData
