#pragma once

#include "data/values/ZDataResultCode.h"
#include "data/values/ZDataValue.h"

// Codes, flags and a value test that several bundle kinds share.

// The answer of an input operation given an index past the inputs.
constexpr int InputIndexInvalid = CodeNumber(ZDataResultCode::InputIndexInvalid);
// The unit flag of a unit the user typed.
constexpr int CustomUnit = 0x8000;
// The FFT bundle's state while it follows a fast monitor.
constexpr int FastMonitorState = 3;

inline bool IsExcluded(const ZDataValue& value)
{
    return (value.GetAttributes() & ZDataValue::Excluded) != 0;
}
