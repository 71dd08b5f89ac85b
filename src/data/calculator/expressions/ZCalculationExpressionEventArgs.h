#pragma once

#include <QtCore/QUuid>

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

namespace ZCalcParserLib {

// A row's formula now fills another column: the one it filled before, the
// one it fills now, and whether a restoring step made the change.
class ZExpressionMorphedEventArgs : public ZEventArgs {
public:
    ZExpressionMorphedEventArgs(const QUuid& before, const QUuid& after, bool restore)
        : oldTarget(before), newTarget(after), transactionKind3(restore)
    {
    }

    QUuid oldTarget;
    QUuid newTarget;
    bool transactionKind3;
};

// A row lost its expression object: the column it filled, the scope the row
// belongs to and whether that column stays.
class ZExpressionRemovedEventArgs : public ZEventArgs {
public:
    ZExpressionRemovedEventArgs(const QUuid& target, qint32 scope, bool kept)
        : oldTarget(target), scopeId(scope), targetKept(kept)
    {
    }

    QUuid oldTarget;
    qint32 scopeId;
    bool targetKept;
};

}  // namespace ZCalcParserLib
