#pragma once

#include "app/bridge/JsonValue.h"

#include <array>
#include <cstddef>
#include <string>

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
        if (m_openCount == 0)
            return false;
        --m_openCount;
        return true;
    }

    // The root value is complete.
    bool IsComplete() const { return m_placedRoot && m_openCount == 0; }
    bool TooDeep() const { return m_tooDeep; }

private:
    bool Open(JsonValue container)
    {
        if (m_openCount >= kJsonMaximumDepth) {
            m_tooDeep = true;
            return false;
        }
        JsonValue* placed = Place(std::move(container));
        if (placed == nullptr)
            return false;
        m_open[m_openCount++] = placed;
        return true;
    }

    // Containers on the stack stay where they are: a parent only grows
    // after its open child has been closed.
    JsonValue* Place(JsonValue value)
    {
        if (m_openCount == 0) {
            if (m_placedRoot)
                return nullptr;
            m_placedRoot = true;
            m_root = std::move(value);
            return &m_root;
        }
        JsonValue& parent = *m_open[m_openCount - 1];
        if (parent.IsArray()) {
            JsonArray& array = parent.AsArray();
            // Short arrays, the usual ones, then take one allocation
            // instead of growing through 1, 2 and 4.
            if (array.capacity() == 0)
                array.reserve(kFirstArrayCapacity);
            array.push_back(std::move(value));
            return &array.back();
        }
        // A repeated key keeps the later value.
        JsonValue& member = parent.AsObject().try_emplace(std::move(m_key)).first->second;
        member = std::move(value);
        return &member;
    }

    static constexpr std::size_t kFirstArrayCapacity = 4;

    JsonValue& m_root;
    // The containers open, outermost first; a fixed stack, since the
    // depth is limited anyway and parsing should not allocate for it.
    std::array<JsonValue*, kJsonMaximumDepth> m_open;
    int m_openCount = 0;
    std::string m_key;
    bool m_placedRoot = false;
    bool m_tooDeep = false;
};
