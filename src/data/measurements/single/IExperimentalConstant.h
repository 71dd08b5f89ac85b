#pragma once

#include "data/measurements/single/ISingleValueDataSource.h"

namespace ZData {

// A constant the user defined, or one of the repository's built-in
// constants.
class IExperimentalConstant : public ISingleValueDataSource {
public:
    virtual bool IsUserDefined() const = 0;
    // 0 for a user constant, else the code of the built-in constant.
    virtual int GetConstantType() const = 0;
};

}  // namespace ZData
