#pragma once

#include "core/events/ZEvent.h"
#include "data/parameters/ZDataParameterValueChangedEventArgs.h"

#include <QtCore/QUuid>
#include <QtCore/QVariant>

namespace ZData {

// The store of run and trial parameters as the rest of the system uses it.
// Only the operations and the event the data sets need are declared so far.
// Result codes: 0 done, 1 no run group, 4 read-only, 5 unknown row,
// 6 unknown parameter.
class IDataParameterControl {
public:
    // Writes a run's parameter, not forced and not deferred.
    virtual int SetRunParameterValueByRunNumber(unsigned runNumber, const QUuid& parameterID,
                                                const QVariant& value) = 0;
    // Reads a run's parameter into value. The incoming value's text is the
    // format request: "NoFormat" gives the raw value; otherwise the rates and
    // mode parameters come as display text.
    virtual int GetRunParameterDisplayText(QVariant& value, unsigned runNumber, const QUuid& parameterID) = 0;
    // The number leads to a live run.
    virtual bool RunNumberExists(unsigned runNumber) const = 0;

    virtual ~IDataParameterControl() = default;

    // Any run parameter value or run-parameter preset changed.
    ZEvent<IDataParameterControl&, ZDataParameterValueChangedEventArgs&> ZRunParameterValueChanged;
};

}  // namespace ZData
