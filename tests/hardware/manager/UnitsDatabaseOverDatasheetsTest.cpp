#include <gtest/gtest.h>

#include "data/values/ZUnitsDatabase.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"

namespace {

// The data library's units database reads the real datasheet database and
// its registry through the faces they install.
class UnitsDatabaseOverDatasheetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(database.Load(), 0);
        m_previousDatabase = IDatasheetDatabase::Instance();
        m_previousResources = IHWResourceInfo::Instance();
        IDatasheetDatabase::SetInstance(&database);
        IHWResourceInfo::SetInstance(&database.Resources());
        ZUnitsDatabase::Load();
    }

    void TearDown() override
    {
        // The faces installed before, such as the process-wide database's.
        IDatasheetDatabase::SetInstance(m_previousDatabase);
        IHWResourceInfo::SetInstance(m_previousResources);
        ZUnitsDatabase::Load();
    }

    TestSupport::ResourceFolderScope folder{TestSupport::HardwareFixtureFolder(QStringLiteral("resources"))};
    ZDatasheetDatabase database;

private:
    const IDatasheetDatabase* m_previousDatabase = nullptr;
    const IHWResourceInfo* m_previousResources = nullptr;
};

TEST_F(UnitsDatabaseOverDatasheetsTest, TheUnitsSectionAndTheMeasurementDefaultsComeFromTheFile)
{
    const ZUnitsDatabase::UnitRecord fahrenheit = ZUnitsDatabase::GetUnitConversion(3 * 256 + 1);
    EXPECT_EQ(fahrenheit.unit, 3 * 256 + 1);
    EXPECT_DOUBLE_EQ(fahrenheit.scale, 1.8);
    EXPECT_DOUBLE_EQ(fahrenheit.offset, 32.0);
    // Sensor 500, measurement 5: Pa by default, psi for US display.
    EXPECT_EQ(ZUnitsDatabase::LookupDefaultUnit(500, 5, 9 * 256 + 1), 9 * 256);
    EXPECT_EQ(ZUnitsDatabase::LookupUSDefaultUnit(500, 5, 9 * 256 + 1), 9 * 256 + 2);
    UnitWithName resolved;
    ZUnitsDatabase::ResolveDisplayUnit(100, 1, 3 * 256 + 2, 2, resolved);
    EXPECT_EQ(resolved.unit, 3 * 256 + 2);
    EXPECT_EQ(resolved.name, QStringLiteral("K"));
}

}  // namespace
