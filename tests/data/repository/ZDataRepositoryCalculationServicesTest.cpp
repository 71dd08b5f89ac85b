/*
 * Checks that the repository hands out the calculation services it was last given. The pointer
 * starts as null, a second set replaces the first, and clearing brings null back.
 */
#include <gtest/gtest.h>

#include "data/calculator/manager/ICalculationServices.h"
#include "data/repository/RepositoryFixture.h"

namespace {

// Answers with null or false throughout, since the test compares addresses and asks nothing of the
// services.
class Services final : public ZCalculationSupport::ICalculationServices {
public:
    ZCalculationSupport::IUserCurveFitExpressionService* GetUserCurveFitExpressionService() override
    {
        return nullptr;
    }
    bool GetExternalSourceInfo(const QUuid&, int&, int&, bool&) override { return false; }
    bool IsExternalSource(const QUuid&) override { return false; }
};

using RepositoryCalculationServicesTest = TestSupport::RepositoryTest;

TEST_F(RepositoryCalculationServicesTest, TheServicesAreKeptUntilCleared)
{
    EXPECT_EQ(repository->GetCalculationServices(), nullptr);
    Services first;
    Services second;
    repository->SetCalculationServices(&first);
    EXPECT_EQ(repository->GetCalculationServices(), &first);
    repository->SetCalculationServices(&second);
    EXPECT_EQ(repository->GetCalculationServices(), &second);
    // Both services are locals of this test, so the repository must let go of them before it ends.
    repository->ClearCalculationServices();
    EXPECT_EQ(repository->GetCalculationServices(), nullptr);
}

}  // namespace
