/*
 * Exercises a bundle's refresh and user-entry options through the IDataBundle interface, then the
 * detaching of its inputs from the events that announce new data sets.
 */
#include "data/bundles/base/BundleTestSupport.h"

#include "data/inputs/ZDataInput.h"

#include <gtest/gtest.h>

namespace {

using namespace BundleTests;

TEST_F(BundleTest, HolderOptionsStartAtTheirDefaultsAndKeepWhatIsSet)
{
    ZData::IDataBundle& face = *bundle;
    EXPECT_EQ(face.GetRefreshMode(), 1);
    EXPECT_FALSE(face.GetRefreshOverride());
    EXPECT_FALSE(face.GetUserEnteredMode());
    EXPECT_EQ(face.GetUserEnteredRowCount(), 0);
    EXPECT_FALSE(face.GetUserEnteredTimeOption());

    // Each value differs from the default checked above, so a setter that stores nothing makes the
    // matching expectation below fail.
    face.SetRefreshMode(3);
    face.SetRefreshOverride(true);
    face.SetUserEnteredMode(true);
    face.SetUserEnteredRowCount(1);
    face.SetUserEnteredTimeOption(true);
    EXPECT_EQ(face.GetRefreshMode(), 3);
    EXPECT_TRUE(face.GetRefreshOverride());
    EXPECT_TRUE(face.GetUserEnteredMode());
    EXPECT_EQ(face.GetUserEnteredRowCount(), 1);
    EXPECT_TRUE(face.GetUserEnteredTimeOption());
}

TEST_F(BundleTest, DetachedInputsNoLongerFollowNewRunsAndNeitherDoInputsAddedLater)
{
    auto* column = AddColumn(3);
    const int first = AddInputFor(*column);
    bundle->SetInputTrackingMode(first, 3);
    const QUuid followed = column->AddDataSet(2);
    column->RaiseDataSetAdded(followed);
    // Following has to work before the detach; otherwise the unchanged tokens further down would
    // prove nothing.
    ASSERT_EQ(bundle->GetInputToken(first).GetDataSetID(), followed);

    bundle->DetachAllInputs();
    EXPECT_TRUE(bundle->AreInputEventsDetached());
    // Added after the detach and given the same tracking mode as the first input, so only the
    // bundle's detached state can keep it from following.
    const int later = AddInputFor(*column);
    bundle->SetInputTrackingMode(later, 3);
    EXPECT_TRUE(bundle->GetInput(later)->AreDataSetEventsDetached());
    const QUuid ignored = column->AddDataSet(2);
    column->RaiseDataSetAdded(ignored);
    // The first input stays on the set it had already followed to; detaching does not send it back
    // to an earlier one.
    EXPECT_EQ(bundle->GetInputToken(first).GetDataSetID(), followed);
    EXPECT_EQ(bundle->GetInputToken(later).GetDataSetID(), column->currentDataSet);

    // A later binding keeps the input deaf to new runs.
    bundle->RebindInput(first, column->currentDataSet);
    const QUuid alsoIgnored = column->AddDataSet(2);
    column->RaiseDataSetAdded(alsoIgnored);
    EXPECT_EQ(bundle->GetInputToken(first).GetDataSetID(), column->currentDataSet);
}

}  // namespace
