#pragma once

// The element and attribute names of stored formulas: the syntax tree and
// the element of one formula row.
namespace TreeXmlTexts {

constexpr const char* kNodeElement = "ASTNode";
constexpr const char* kType = "Type";
constexpr const char* kSpacing = "WSCount";
constexpr const char* kSeparator = "ArgSep";
constexpr const char* kValue = "Value";
constexpr const char* kString = "String";
constexpr const char* kName = "Name";
constexpr const char* kEuid = "EUID";
constexpr const char* kFunctionType = "FuncType";
constexpr const char* kLanguage = "SymLangID";
constexpr const char* kBaseUnit = "BaseUnit";
constexpr const char* kDataGroup = "DataGroup";
constexpr const char* kDataGroupNumber = "DataGroupNumber";
constexpr const char* kErrorColumn = "ErrCol";
constexpr const char* kErrorLength = "ErrLen";
// Read only: older files named the run of a reference this way.
constexpr const char* kLegacyDataSet = "DataSetID";

// One formula row.
constexpr const char* kExpressionElement = "Expression";
constexpr const char* kUsesDegrees = "UsesDeg";
constexpr const char* kUsesDecimalComma = "UsesDC";
constexpr const char* kUsesRowIndex = "UsesTM";
constexpr const char* kValidity = "ExpValidity";
constexpr const char* kUnknownCharacter = "UnknownChar";

// A stored data group of the run kind, and the number of a data group that
// names none.
constexpr int kRunGroupType = 1;
constexpr unsigned kAnyGroupNumber = 4095;

// Shown for a reference whose column is gone and whose element has no name.
constexpr const char* kUnknownReference = "Unknown";

constexpr const char* kNullSourceMessage = "Attempt to load an expression symbol named %1 fails because it has a "
                                           "NullDataSourceID";
constexpr const char* kMissingSourceMessage = "Unable to find the expression's Data Source dependency symbol named %1";

}  // namespace TreeXmlTexts
