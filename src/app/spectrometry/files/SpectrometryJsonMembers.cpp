/*
 * Looks up and replaces members of JSON objects in place. ObjectMember and ArrayMember check the
 * kind and return pointers into the object, FindMapEntry chains them to reach one pair of a tab
 * map, and SetMapEntry overwrites that pair. The pointers hold only while the containers they
 * point into are not restructured.
 */
#include "app/spectrometry/files/SpectrometryJsonMembers.h"

#include <cmath>
#include <string>

namespace SpectrometryJsonMembers {

namespace {

constexpr char kMapValues[] = "value";

// The pair is replaced as a whole, key included: setting false for key 2 turns [2.7, true] into
// [2, false].
bool SetMapEntry(JsonObject& object, std::string_view name, int key, JsonValue value)
{
    JsonArray* pair = FindMapEntry(object, name, key);
    if (pair == nullptr)
        return false;
    *pair = JsonArray{JsonValue(key), std::move(value)};
    return true;
}

}  // namespace

void SetBoolMember(JsonObject& object, std::string_view name, bool value)
{
    // A missing member is created and one of another kind replaced, unlike in the tab map setters.
    object[std::string(name)] = value;
}

void SetNumberMember(JsonObject& object, std::string_view name, double value)
{
    object[std::string(name)] = value;
}

void SetStringMember(JsonObject& object, std::string_view name, const std::string& text)
{
    object[std::string(name)] = text;
}

JsonObject* ObjectMember(JsonObject& object, std::string_view name)
{
    const auto found = object.find(name);
    return found != object.end() && found->second.IsObject() ? &found->second.AsObject() : nullptr;
}

JsonArray* ArrayMember(JsonObject& object, std::string_view name)
{
    const auto found = object.find(name);
    return found != object.end() && found->second.IsArray() ? &found->second.AsArray() : nullptr;
}

JsonArray* FindMapEntry(JsonObject& object, std::string_view name, int key)
{
    JsonObject* map = ObjectMember(object, name);
    JsonArray* pairs = map != nullptr ? ArrayMember(*map, kMapValues) : nullptr;
    if (pairs == nullptr)
        return nullptr;
    for (JsonValue& element : *pairs) {
        if (!element.IsArray() || element.AsArray().empty())
            continue;
        const JsonValue& first = element.AsArray().front();
        // Truncation also lets a stored -0.5 match key 0.
        if (first.IsNumber() && std::isfinite(first.AsNumber()) && std::trunc(first.AsNumber()) == key)
            return &element.AsArray();
    }
    return nullptr;
}

bool SetMapEntryBool(JsonObject& object, std::string_view name, int key, bool value)
{
    return SetMapEntry(object, name, key, value);
}

bool SetMapEntryNumber(JsonObject& object, std::string_view name, int key, double value)
{
    return SetMapEntry(object, name, key, value);
}

}  // namespace SpectrometryJsonMembers
