#pragma once

#include "data/calculator/manager/ZCalcManager.h"
#include "data/repository/RepositoryFixture.h"
#include "support/TestLocale.h"

namespace CalculatorTest {

// Plays the data engine: a repository with one sensor column [Voltage],
// then the manager created and reset as at engine start.
class CalcManagerTest : public TestSupport::RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        voltage = AddOfType(1000, QStringLiteral("Voltage"));
        ZCalcManager::Create();
        manager = ZCalcManager::Instance();
        ASSERT_NE(manager, nullptr);
        manager->Reset();
    }
    void TearDown() override
    {
        ZCalcManager::Destroy();
        RepositoryTest::TearDown();
    }

    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    TestSupport::TestColumn* voltage = nullptr;
    ZCalcManager* manager = nullptr;
};

}  // namespace CalculatorTest
