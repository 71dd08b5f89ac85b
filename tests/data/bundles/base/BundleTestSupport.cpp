/*
 * Connects the test recorders to a bundle's events and builds the fixture that the bundle tests
 * share. Each handler turns one event into a text line, so a test can compare what a bundle
 * raised, and in which order, with plain strings. The fixture's calls depend on each other: the
 * repository comes before the bundle, a column before the input that reads it, and the bundle goes
 * before the repository.
 */
#include "data/bundles/base/BundleTestSupport.h"

#include "core/events/ZDelegate.h"

namespace BundleTests {

// Has to be called for each bundle that is to be recorded. SetUp does it for the fixture's first
// bundle only, so one that a test creates itself goes unrecorded until it is watched too.
void RecordingOwner::Watch(ZData::IDataBundle& bundle)
{
    bundle.DataChanged.AddHandler(
        ZTwoArgDelegate<RecordingOwner, RecordingOwner, ZData::IDataBundle&, ZData::ZBundleDataChangedEventArgs&>(
            this, &RecordingOwner::OnDataChanged));
    bundle.Progress.AddHandler(
        ZTwoArgDelegate<RecordingOwner, RecordingOwner, ZData::IDataBundle&, ZData::ZProgressEventArgs&>(
            this, &RecordingOwner::OnProgress));
}

namespace {

template <class Args>
using LogDelegate = ZTwoArgDelegate<BindingLog, BindingLog, ZData::IDataBundle&, Args&>;

}  // namespace

// All kinds of event write to the same list, so the lines keep the order across kinds. Events
// raised before construction are missing, which lets a test start logging just before the step it
// checks.
BindingLog::BindingLog(ZData::IDataBundle& bundle)
{
    using SourceArgs = ZData::ZInputDataSourceChangedEventArgs;
    using DataSetArgs = ZData::ZInputDataSetChangedEventArgs;
    bundle.InputDataSourceSet.AddHandler(LogDelegate<SourceArgs>(this, &BindingLog::OnSourceSet));
    bundle.InputDataSourceRemoved.AddHandler(LogDelegate<SourceArgs>(this, &BindingLog::OnSourceRemoved));
    bundle.InputDataSourceChanged.AddHandler(LogDelegate<SourceArgs>(this, &BindingLog::OnSourceChanged));
    bundle.InputDataSourceReplaced.AddHandler(
        LogDelegate<ZData::ZInputDataSourceReplacedEventArgs>(this, &BindingLog::OnSourceReplaced));
    bundle.InputDataSetSet.AddHandler(LogDelegate<DataSetArgs>(this, &BindingLog::OnDataSetSet));
    bundle.InputDataSetRemoved.AddHandler(LogDelegate<DataSetArgs>(this, &BindingLog::OnDataSetRemoved));
    bundle.InputDataSetChanged.AddHandler(LogDelegate<DataSetArgs>(this, &BindingLog::OnDataSetChanged));
    bundle.InputDisplayUnitChanged.AddHandler(
        LogDelegate<ZData::ZInputUnitChangedEventArgs>(this, &BindingLog::OnUnit));
    bundle.InputAdapterChanged.AddHandler(
        LogDelegate<ZData::ZInputAdapterChangedEventArgs>(this, &BindingLog::OnAdapter));
}

void BindingLog::OnSourceSet(ZData::IDataBundle&, ZData::ZInputDataSourceChangedEventArgs& args)
{
    Note(QStringLiteral("source set"), args.inputIndex);
}

void BindingLog::OnSourceRemoved(ZData::IDataBundle&, ZData::ZInputDataSourceChangedEventArgs& args)
{
    Note(QStringLiteral("source removed"), args.inputIndex);
}

void BindingLog::OnSourceChanged(ZData::IDataBundle&, ZData::ZInputDataSourceChangedEventArgs& args)
{
    Note(QStringLiteral("source changed"), args.inputIndex);
}

// Carries a second number, so it does not go through Note: index 0 with value 1 reads "source
// replaced 0 flag 1".
void BindingLog::OnSourceReplaced(ZData::IDataBundle&, ZData::ZInputDataSourceReplacedEventArgs& args)
{
    lines.append(QStringLiteral("source replaced %1 flag %2").arg(args.inputIndex).arg(args.value));
}

void BindingLog::OnDataSetSet(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
{
    Note(QStringLiteral("data set set"), args.inputIndex);
}

void BindingLog::OnDataSetRemoved(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
{
    Note(QStringLiteral("data set removed"), args.inputIndex);
}

void BindingLog::OnDataSetChanged(ZData::IDataBundle&, ZData::ZInputDataSetChangedEventArgs& args)
{
    Note(QStringLiteral("data set changed"), args.inputIndex);
}

void BindingLog::OnUnit(ZData::IDataBundle&, ZData::ZInputUnitChangedEventArgs& args)
{
    lines.append(QStringLiteral("unit %1 %2>%3").arg(args.inputIndex).arg(args.oldUnit).arg(args.newUnit));
}

void BindingLog::OnAdapter(ZData::IDataBundle&, ZData::ZInputAdapterChangedEventArgs& args)
{
    lines.append(QStringLiteral("adapter %1 %2").arg(args.inputIndex).arg(args.adapterType));
}

void BundleTest::SetUp()
{
    ZDataRepository::Create();
    repository = ZDataRepository::Instance();
    // A failed assertion leaves SetUp here, before a bundle is built without a repository.
    ASSERT_NE(repository, nullptr);
    bundle = std::make_unique<TestBundle>(&owner);
    owner.Watch(*bundle);
}

void BundleTest::TearDown()
{
    // Without this the bundle, a fixture member, would outlive the repository, because members are
    // destroyed only after TearDown.
    bundle.reset();
    ZDataRepository::Destroy();
}

InputTests::FakeMeasurement* BundleTest::AddColumn(int count, int independentType)
{
    auto* column = new InputTests::FakeMeasurement();
    // The data set is made current before the repository gets the column, so AddInputFor can read
    // its id at once.
    column->currentDataSet = column->AddDataSet(count, independentType);
    repository->AddDataSource(column);
    return column;
}

int BundleTest::AddInputFor(InputTests::FakeMeasurement& column)
{
    // The last argument is the unit type; -1 asks for none.
    return bundle->AddInput(ZDataToken(column.GetEUID(), column.currentDataSet, column.GetDataSourceType(), -1));
}

}  // namespace BundleTests
