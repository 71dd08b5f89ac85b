#pragma once

#include "data/parameters/IDataParameterControl.h"

#include <QtCore/QUuid>
#include <QtCore/QVariant>

// The process-wide store of run and trial parameters. Only what the data
// sets need is declared so far; the manager itself implements it.
class ZDataParameterManager : public ZData::IDataParameterControl {
public:
    // The current manager, or null.
    static ZDataParameterManager* Current();

    // Reads a parameter of the run row runID: 0, 1 without a run group, 5 when
    // the run is not live, 6 for an undefined parameter. A row without an
    // entry gives an invalid value and 0.
    virtual int GetRunParameterValue(QVariant& value, const QUuid& runID, const QUuid& parameterID) const = 0;

protected:
    // A new manager becomes the current one until it is destroyed.
    ZDataParameterManager();
    ~ZDataParameterManager() override;
};
