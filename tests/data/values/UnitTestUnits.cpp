/*
 * Hands a small XML datasheet of one length and one temperature group to a fake database, then has
 * ZUnitsDatabase load it.
 */
#include "data/values/UnitTestUnits.h"

#include "data/values/ZUnitsDatabase.h"

namespace AdapterTests {

namespace {

// Group ID and unit ID form the high and low byte of the header's constants: 14 and 1 give 0x0E01,
// Fahrenheit.
const char* const UnitsDocument = R"(<Datasheets>
  <Sensors/>
  <Units>
    <UnitGroup ID="5" Tag="Length" Default="m">
      <Unit ID="0" Tag="m" Scale="1" Offset="0"/>
      <Unit ID="1" Tag="cm" Scale="100" Offset="0"/>
    </UnitGroup>
    <UnitGroup ID="14" Tag="Temperature" Default="degC">
      <Unit ID="0" Tag="degC" Scale="1" Offset="0"/>
      <Unit ID="1" Tag="degF" Scale="1.8" Offset="32"/>
    </UnitGroup>
  </Units>
</Datasheets>)";

}  // namespace

UnitTestUnits::UnitTestUnits() : m_database(QString::fromUtf8(UnitsDocument))
{
    // Members are built before the body runs, so m_database already holds the document here.
    ZUnitsDatabase::Load();
}

}  // namespace AdapterTests
