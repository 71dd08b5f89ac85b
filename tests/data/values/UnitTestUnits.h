#pragma once

#include "support/FakeHardwareResources.h"

namespace AdapterTests {

constexpr int Metre = 0x0500;
constexpr int Centimetre = 0x0501;
constexpr int Celsius = 0x0E00;
constexpr int Fahrenheit = 0x0E01;

// Loads a units database of lengths and temperatures while it lives.
class UnitTestUnits {
public:
    UnitTestUnits();

private:
    TestSupport::FakeDatasheetDatabase m_database;
};

}  // namespace AdapterTests
