#pragma once

#include "data/parameters/ZDataParameterEventArgs.h"
#include "data/parameters/ZDataParameterValueChangedEventArgs.h"

// What a parameter group reports to the store that owns it.
class IGroupParameterOwner {
public:
    virtual void OnParameterValueChanged(ZData::ZDataParameterValueChangedEventArgs args, bool deferred) = 0;
    virtual void OnParameterAdded(ZData::ZDataGroupParameterEventArgs args) = 0;

protected:
    ~IGroupParameterOwner() = default;
};
