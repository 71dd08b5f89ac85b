#pragma once

#include "core/events/ZEvent.h"
#include "data/bundles/base/IDataBundle.h"

#include <QtCore/QString>
#include <QtCore/QVector>

class ZDataValue;

namespace ZData {

class ZFindNearestPointEventArgs;

// The face of a bundle of one column: meters and recording conditions read
// its count, values and last value. It takes no part in selections.
class IDataBundle1D : public virtual IDataBundle {
public:
    // The one-dimensional nearest-point result.
    ZEvent<IDataBundle&, ZFindNearestPointEventArgs&> OneDimensionalNearestPointFound;

    // 0 without a column.
    virtual unsigned GetSampleCount() = 0;
    // count values from first, cut to the column's count; count comes back
    // as the number read. 2 (InvalidIndex) for a first row at or past the end.
    virtual int GetValues(unsigned first, unsigned& count, QVector<ZDataValue>& values) = 0;
    // 8 (NoDataConnection) without the input.
    virtual int GetLastValueText(QString& text) = 0;
    virtual int GetLastValue(ZDataValue& value) = 0;
    // Adds offset to every value the input shows, through one offset adapter
    // that later calls change; a bad index or an unbound input is ignored.
    virtual void SetInputValueOffset(unsigned input, double offset) = 0;
    // Starts no search in this kind: a column of one dimension has no points
    // to be near to.
    virtual void FindNearestPoint(double targetX, double targetY, double weightX, double weightY,
                                  bool searchDisabled) = 0;
    // Makes the finder when there is none, then ends its running search.
    virtual void CancelNearestPointSearch() = 0;
};

}  // namespace ZData
