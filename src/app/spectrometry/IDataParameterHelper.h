#pragma once

// What the module's code asks of the fourteen run parameters that mark a
// spectrometry run, and of the two pages' smoothing locks. Everything runs
// on the data-engine thread.
//
// The destructor is protected and not virtual: the controller is owned and
// deleted as itself, never through this face.
class IDataParameterHelper {
public:
    // Page 0 or 1 only; false, changing nothing, for other pages.
    virtual bool SetSmoothingLocked(int page, bool locked) = 0;
    // False for pages other than 0 and 1.
    virtual bool IsSmoothingLocked(int page) = 0;

protected:
    IDataParameterHelper() = default;
    ~IDataParameterHelper() = default;
    IDataParameterHelper(const IDataParameterHelper&) = default;
    IDataParameterHelper& operator=(const IDataParameterHelper&) = default;
};
