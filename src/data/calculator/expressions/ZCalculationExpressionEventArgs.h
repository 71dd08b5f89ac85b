#pragma once

#include "core/events/ZEventArgs.h"
#include "data/values/ZDataValue.h"

namespace ZCalculationSupport {

// Why a formula announces itself changed: a new expression object took the
// place of the old one, its printed texts were dropped, a symbol it uses
// changed, an undo or redo gave it its target column back, or its settings
// changed.
enum ExpressionChange : qint32 {
    Replaced = 0,
    TextsInvalidated = 1,
    SymbolsChanged = 2,
    TargetRestored = 3,
    SettingsChanged = 4
};

class ZExpressionChangedEventArgs : public ZEventArgs {
public:
    ZExpressionChangedEventArgs(qint32 changeCode, bool recalculate, bool transaction)
        : change(changeCode), needsRecalculation(recalculate), fromTransaction(transaction)
    {
    }

    // An ExpressionChange code.
    qint32 change;
    bool needsRecalculation;
    bool fromTransaction;
};

// A single-number formula was computed again: its result before and after.
class ZImmediateCalculationValueChangedEventArgs : public ZEventArgs {
public:
    ZImmediateCalculationValueChangedEventArgs(const ZDataValue& before, const ZDataValue& after)
        : oldValue(before), newValue(after)
    {
    }

    ZDataValue oldValue;
    ZDataValue newValue;
};

}  // namespace ZCalculationSupport
