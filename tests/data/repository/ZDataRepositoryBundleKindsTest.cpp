#include "data/repository/RepositoryFixture.h"

#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/kinds/IDataBundlenD.h"

#include <gtest/gtest.h>

namespace {

class SilentOwner final : public ZData::IDataBundleOwner {
public:
    QString GetOwnerName() override { return QStringLiteral("SilentOwner"); }
    bool OwnerOptionA() override { return false; }
    bool OwnerOptionB(const QUuid&) override { return false; }
};

using BundleKindsTest = TestSupport::RepositoryTest;

TEST_F(BundleKindsTest, EachFactoryKeepsABundleOfItsKindUntilItIsHandedBack)
{
    SilentOwner owner;
    ZData::IDataBundle* made[] = {repository->CreateBundle1D(&owner), repository->CreateBundle2D(&owner),
                                  repository->CreateBundlenD(&owner)};
    const int kinds[] = {0, 1, 2};
    const int inputs[] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(made[k], nullptr);
        IBundleDetail* detail = repository->GetBundleDetail(made[k]);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->GetBundleKind(), kinds[k]);
        EXPECT_EQ(made[k]->GetBundleKind(), kinds[k]);
        EXPECT_EQ(made[k]->GetInputCount(), inputs[k]);
        EXPECT_EQ(detail->GetDataBundle(), made[k]);
    }
    EXPECT_EQ(repository->GetBundles().size(), 3);
    repository->DeleteBundle(made[1]);
    EXPECT_EQ(repository->GetBundleDetail(made[1]), nullptr);
    EXPECT_EQ(repository->GetBundles().size(), 2);
}

}  // namespace
