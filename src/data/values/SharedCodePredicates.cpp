#include "data/values/SharedCodePredicates.h"

#include "data/values/CodeTests.h"

bool IsDataGroupTypeIn8_9_11_12(int dataGroupType)
{
    return IsAnyOf(dataGroupType, {8, 9, 11, 12});
}

bool IsDataGroupTypeIn8_9_11(int dataGroupType)
{
    return IsAnyOf(dataGroupType, {8, 9, 11});
}

bool IsBundleTypeCode5To7(int bundleType)
{
    return IsInRange(bundleType, 5, 7);
}

bool IsBundleTypeCode1_14_15(int bundleType)
{
    return IsAnyOf(bundleType, {1, 14, 15});
}

bool IsBundleTypeCode2Or3(int bundleType)
{
    return IsAnyOf(bundleType, {2, 3});
}

bool IsOnBoardSensorProductCode(int productCode)
{
    return IsInRange(productCode, 1024, 1279);
}

bool IsProductCode24_29OrOnBoard(int productCode)
{
    return IsAnyOf(productCode, {24, 29}) || IsOnBoardSensorProductCode(productCode);
}

bool IsProductCode1029Or1057(int productCode)
{
    return IsAnyOf(productCode, {1029, 1057});
}

bool IsProductCode1064(int productCode)
{
    return productCode == 1064;
}

bool IsProductCode2086(int productCode)
{
    return productCode == 2086;
}
