#pragma once

#include "app/bridge/JsonValue.h"

#include <QtCore/QVector>

#include <string>
#include <string_view>

// The reading of parameters the page always sends: a missing key throws
// std::out_of_range ("invalid map<K, T> key"), a value of another kind
// std::bad_variant_access, and an integer outside the int range
// std::range_error. The request's work item logs the text and answers null,
// so a handler reads every such parameter before it changes anything.
namespace UncheckedParams {

const JsonValue& Member(const JsonObject& object, std::string_view key);
bool Flag(const JsonObject& object, std::string_view key);
double Number(const JsonObject& object, std::string_view key);
// Truncated toward zero.
int Integer(const JsonObject& object, std::string_view key);
const std::string& Text(const JsonObject& object, std::string_view key);
const JsonObject& Object(const JsonObject& object, std::string_view key);
// Every element a number, in order.
QVector<double> Numbers(const JsonArray& array);
int ToInteger(double number);

}  // namespace UncheckedParams
