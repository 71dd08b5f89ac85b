#pragma once

#include "app/bridge/JsonValue.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <string_view>

// The readers of the spectrometry module's request arguments. Each looks its
// keys up in the request's "params", checks the JSON kind and converts; it
// answers whether every value was there with the right kind and leaves its
// outputs untouched when not. Integers are numbers truncated toward zero; a
// number that is not finite or does not fit a 32-bit integer counts as
// missing, like a value of another kind.
namespace SpectrometryRequestParameters {

bool ReadInteger(const JsonObject& params, std::string_view key, int& value);
bool ReadNumber(const JsonObject& params, std::string_view key, double& value);
bool ReadFlag(const JsonObject& params, std::string_view key, bool& value);

bool ReadRunNumber(const JsonObject& params, int& run);
bool ReadSolutionRunNumber(const JsonObject& params, int& solutionRun);
bool ReadRunValue(const JsonObject& params, double& value);
// "pageType" and "tabType"; both or neither are stored.
bool ReadPageAndTab(const JsonObject& params, int& page, int& tab);
// "runState" and "runNumber"; both or neither are stored.
bool ReadRunState(const JsonObject& params, int& state, int& run);
// "runValue" truncated and "runNumber"; both or neither are stored.
bool ReadRunNumberAndValue(const JsonObject& params, int& value, int& run);
// Appends every element of a non-empty array of numbers (as integers) or of
// strings; an empty array, or one element of another kind, appends nothing
// and answers false.
bool ReadNumberList(const JsonObject& params, std::string_view key, QVector<int>& values);
bool ReadStringList(const JsonObject& params, std::string_view key, QStringList& values);
bool ReadString(const JsonObject& params, std::string_view key, QString& text);
// A number the page sent as text. With normalise the text's decimal marks
// are made the user's first: with "." as the user's separator every ","
// becomes ".", otherwise every "." becomes ",".
bool ReadLocalizedNumber(const JsonObject& params, std::string_view key, bool normalise, double& value);

}  // namespace SpectrometryRequestParameters
