#pragma once

#include "app/bridge/JsonValue.h"

#include <string>
#include <vector>

// Builds one JsonValue from a stream of parse events, without recursion:
// the request reader and the whole-text reader both feed it. Each call
// answers false to stop the parse (a value past the depth limit, or a value
// where none fits).
class JsonValueBuilder {
public:
    explicit JsonValueBuilder(JsonValue& root) : m_root(root) {}

    bool Scalar(JsonValue value) { return Place(std::move(value)) != nullptr; }
    bool StartObject() { return Open(JsonValue(JsonObject())); }
    bool StartArray() { return Open(JsonValue(JsonArray())); }
    bool Key(std::string key)
    {
        m_key = std::move(key);
        return true;
    }
    bool End()
    {
        if (m_open.empty())
            return false;
        m_open.pop_back();
        return true;
    }

    // The root value is complete.
    bool IsComplete() const { return m_placedRoot && m_open.empty(); }
    bool TooDeep() const { return m_tooDeep; }

private:
    bool Open(JsonValue container)
    {
        if (static_cast<int>(m_open.size()) >= kJsonMaximumDepth) {
            m_tooDeep = true;
            return false;
        }
        JsonValue* placed = Place(std::move(container));
        if (placed == nullptr)
            return false;
        m_open.push_back(placed);
        return true;
    }

    // Containers on the stack stay where they are: a parent only grows
    // after its open child has been closed.
    JsonValue* Place(JsonValue value)
    {
        if (m_open.empty()) {
            if (m_placedRoot)
                return nullptr;
            m_placedRoot = true;
            m_root = std::move(value);
            return &m_root;
        }
        JsonValue& parent = *m_open.back();
        if (parent.IsArray()) {
            JsonArray& array = parent.AsArray();
            array.push_back(std::move(value));
            return &array.back();
        }
        JsonValue& member = parent.AsObject()[m_key];
        member = std::move(value);
        return &member;
    }

    JsonValue& m_root;
    std::vector<JsonValue*> m_open;
    std::string m_key;
    bool m_placedRoot = false;
    bool m_tooDeep = false;
};
