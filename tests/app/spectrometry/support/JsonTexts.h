#pragma once

#include "app/bridge/JsonValue.h"

#include <gtest/gtest.h>

#include <string>

namespace SpectrometryTestSupport {

// The compact text of a value, keys in byte order.
inline std::string JsonText(const JsonValue& value)
{
    std::string text;
    WriteJson(value, text);
    return text;
}

// The value of a text the test wrote; a text that does not read fails the
// test.
inline JsonValue ParsedJson(const std::string& text)
{
    JsonValue value;
    EXPECT_EQ(ReadJson(text, value), JsonReadError::None) << text;
    return value;
}

}  // namespace SpectrometryTestSupport
