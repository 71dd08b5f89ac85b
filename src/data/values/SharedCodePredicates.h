#pragma once

// Tests on codes of other subsystems (data groups, bundle kinds, interface and
// sensor product codes) that the data library keeps beside its own.

bool IsDataGroupTypeIn8_9_11_12(int dataGroupType);
bool IsDataGroupTypeIn8_9_11(int dataGroupType);

bool IsBundleTypeCode5To7(int bundleType);
bool IsBundleTypeCode1_14_15(int bundleType);
bool IsBundleTypeCode2Or3(int bundleType);

// Interface types 1024 to 1279 are the on-board sensor interfaces.
bool IsOnBoardSensorProductCode(int productCode);
bool IsProductCode24_29OrOnBoard(int productCode);
bool IsProductCode1029Or1057(int productCode);
bool IsProductCode1064(int productCode);
bool IsProductCode2086(int productCode);
