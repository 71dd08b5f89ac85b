#pragma once

#include <gtest/gtest.h>

#include "data/storage/IDataStorage.h"
#include "data/values/ZDataValue.h"

namespace TestSupport {

inline ZDataValue Real(double x)
{
    return ZDataValue(x);
}

inline ZDataValue Imaginary(double x)
{
    ZDataValue value(x);
    value.SetAttributes(ZDataValue::KindImaginary);
    return value;
}

// The number and the attribute word a storage answers at an index that must
// be inside.
inline double ValueAt(const IDataStorage& storage, unsigned index)
{
    ZDataValue value;
    EXPECT_EQ(storage.GetValue(index, value), ZDataResultCode::NoError) << index;
    return value.GetStoredValue();
}

inline quint32 AttributesAt(const IDataStorage& storage, unsigned index)
{
    ZDataValue value;
    EXPECT_EQ(storage.GetValue(index, value), ZDataResultCode::NoError) << index;
    return value.GetAttributes();
}

}  // namespace TestSupport
