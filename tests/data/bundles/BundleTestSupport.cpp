/*
 * Builds and tears down what the bundle tests share: the repository, a bundle, and an owner whose
 * handlers are attached to the bundle's data and progress events. Tests add measurement columns to
 * the repository first and then hand them to the bundle as inputs by token.
 */
#include "data/bundles/BundleTestSupport.h"

#include "core/events/ZDelegate.h"

namespace BundleTests {

void RecordingOwner::Watch(ZData::IDataBundle& bundle)
{
    bundle.DataChanged.AddHandler(
        ZTwoArgDelegate<RecordingOwner, RecordingOwner, ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&>(
            this, &RecordingOwner::OnDataChanged));
    bundle.Progress.AddHandler(
        ZTwoArgDelegate<RecordingOwner, RecordingOwner, ZData::IDataBundle&, ZData::ZProgressEventArgs&>(
            this, &RecordingOwner::OnProgress));
}

void BundleTest::SetUp()
{
    ZDataRepository::Create();
    repository = ZDataRepository::Instance();
    ASSERT_NE(repository, nullptr);
    bundle = std::make_unique<TestBundle>(&owner);
    owner.Watch(*bundle);
}

void BundleTest::TearDown()
{
    // The bundle goes first, while the repository it was set up with still exists.
    bundle.reset();
    ZDataRepository::Destroy();
    delete ZSelectionManager::Instance();
}

InputTests::FakeMeasurement* BundleTest::AddColumn(int count, int independentType)
{
    auto* column = new InputTests::FakeMeasurement();
    // AddInputFor builds its token from this data set id, so it must be set before the column
    // becomes an input.
    column->currentDataSet = column->AddDataSet(count, independentType);
    repository->AddDataSource(column);
    return column;
}

int BundleTest::AddInputFor(InputTests::FakeMeasurement& column)
{
    return bundle->AddInput(ZDataToken(column.GetEUID(), column.currentDataSet, column.GetDataSourceType(), -1));
}

}  // namespace BundleTests
