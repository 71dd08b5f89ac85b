#pragma once

#include "app/bridge/JsonValue.h"

#include <string_view>

// The member operations the import of a stand-alone experiment uses on the
// page's module state. A tab map is an object whose "value" is an array of
// [key, value] pairs, the key a number; the operations only replace pairs
// that exist, never add one. Members of another JSON kind than an operation
// needs count as missing.
namespace SpectrometryJsonMembers {

void SetBoolMember(JsonObject& object, std::string_view name, bool value);
void SetNumberMember(JsonObject& object, std::string_view name, double value);
void SetStringMember(JsonObject& object, std::string_view name, const std::string& text);

// The member as an object or an array; null when missing or of another kind.
JsonObject* ObjectMember(JsonObject& object, std::string_view name);
JsonArray* ArrayMember(JsonObject& object, std::string_view name);

// The first pair of the tab map whose key, truncated toward zero, is the
// key; elements that are not arrays, empty ones and ones whose first
// element is no finite number are passed over. Null when there is none.
JsonArray* FindMapEntry(JsonObject& object, std::string_view name, int key);
// The found pair becomes [key, value]; false, changing nothing, when none
// was found.
bool SetMapEntryBool(JsonObject& object, std::string_view name, int key, bool value);
bool SetMapEntryNumber(JsonObject& object, std::string_view name, int key, double value);

}  // namespace SpectrometryJsonMembers
