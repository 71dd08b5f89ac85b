/*
 * Checks how the repository makes, finds and takes back its data bundles. The bundles come from
 * its own factories, are compared with the detail face it keeps for them, and are then returned
 * through DeleteBundle. A returned bundle drops out of the look-ups at once while the object
 * itself lives on, and the curve-fit test relies on that gap to question the fit after handing it
 * back.
 */
#include "data/repository/RepositoryFixture.h"

#include "data/analysis/FakeCurveFit.h"
#include "data/bundles/base/IBundleDetail.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/bundles/kinds/IDataBundleCurveFit.h"
#include "data/bundles/base/IDataBundleOwner.h"
#include "data/bundles/kinds/IDataBundlenD.h"

#include <gtest/gtest.h>

namespace {

// The factories take an owner; this one answers no to both options and records nothing.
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
    // Expected input counts in the order of made: one for 1D, two for 2D and none yet for nD.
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

// The bundle is deleted on a later tick, but its caller may free the fit
// function at once: no refit of the source until then may reach it.
TEST_F(BundleKindsTest, AHandedBackCurveFitLetsGoOfItsFunctionAtOnce)
{
    SilentOwner owner;
    AnalysisTests::LineFunction line;
    ZData::IDataBundle2D* source = repository->CreateBundle2D(&owner);
    ZData::IDataBundleCurveFit* fit = repository->CreateBundleCurveFit(&owner);
    ASSERT_NE(fit, nullptr);
    fit->SetSourceBundle(source);
    fit->SetFitFunction(&line);
    // Without this check the zero expected after the deletion could come from a function that was
    // never set.
    ASSERT_EQ(fit->GetFitFunctionType(), line.GetType());
    repository->DeleteBundle(fit);
    EXPECT_EQ(fit->GetFitFunctionType(), 0);
    // With its function gone, even a start asked for directly must leave no fit running.
    fit->StartFit();
    EXPECT_FALSE(fit->IsFitRunning());
    repository->DeleteBundle(source);
}

}  // namespace
