#pragma once

#include "core/events/ZEventArgs.h"
#include "core/text/ZNumberFormatter.h"

#include <QtCore/QtGlobal>

// The records a bundle input reports its own changes with.
namespace ZData {

class ZInputNumberFormatterChangedEventArgs : public ZEventArgs {
public:
    ZInputNumberFormatterChangedEventArgs(qint32 index, const ZNumberFormatter& before, const ZNumberFormatter& after,
                                          bool fromSource)
        : bundleIndex(index), oldFormatter(before), newFormatter(after), useSource(fromSource)
    {
    }

    qint32 bundleIndex;
    ZNumberFormatter oldFormatter;
    ZNumberFormatter newFormatter;
    // The change came from the source's formatter.
    bool useSource;
};

class ZErrorOptionsChangedEventArgs : public ZEventArgs {
public:
    ZErrorOptionsChangedEventArgs(qint32 index, bool shown, bool changedAccuracy, qint32 changedLimit, double newValue,
                                  qint32 type)
        : bundleIndex(index),
          errorBarsShown(shown),
          accuracyChanged(changedAccuracy),
          limit(changedLimit),
          value(newValue),
          accuracyType(type)
    {
    }

    qint32 bundleIndex;
    bool errorBarsShown;
    // False when only the display of the error bars or the source's
    // settings as a whole changed.
    bool accuracyChanged;
    // 1 lower, 0 upper.
    qint32 limit;
    double value;
    qint32 accuracyType;
};

}  // namespace ZData
