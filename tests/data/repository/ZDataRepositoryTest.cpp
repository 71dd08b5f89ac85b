/*
 * Exercises the data repository from start-up to teardown: how columns get in, which look-ups find
 * them, how uses are counted, and which columns and names exist from the start. The life test
 * creates and destroys the repository itself and the conversion test calls only static functions,
 * while the remaining tests work on the fixture's repository pointer. Columns made with the
 * fixture's Add helpers are handed to that repository, so a test changes them through raw pointers
 * and then asks the repository again. The deleted flag, the hidden flag and the numeric source
 * type decide most of the answers.
 */
#include "data/repository/RepositoryColumns.h"
#include "data/repository/RepositoryFixture.h"

#include "core/events/ZDelegate.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/measurements/single/FakeSingleValueSource.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/parameters/FakeParameterManager.h"
#include "data/values/FixedIdentifiers.h"
#include "support/FakeHardwareResources.h"
#include "data/values/ZUnitsDatabase.h"

#include <memory>

namespace TestSupport {
namespace {

// Records the columns announced by DataSourceAdded.
class AddedLog final : public ZEventHandlerHost {
public:
    // Subscribes at construction, so the log holds only columns announced after that point. Build
    // it before the first add whose announcement matters.
    explicit AddedLog(ZData::IRepository& repository)
    {
        repository.DataSourceAdded.AddHandler(
            ZTwoArgDelegate<AddedLog, AddedLog, ZData::IRepository&, ZData::ZDataSourceEventArgs&>(
                this, &AddedLog::OnAdded));
    }
    // In order of announcement. The pointers are borrowed and serve for counting and identity
    // checks only.
    QList<ZData::IDataSource*> added;

private:
    void OnAdded(ZData::IRepository&, ZData::ZDataSourceEventArgs& args) { added.append(args.source); }
};

// Walks one full life cycle without the fixture, because it has to see the state before Create and
// after Destroy.
TEST(ZDataRepositoryLifeTest, InstanceLivesFromCreateToDestroyAndTakesTheParameterAndSelectionManagersAlong)
{
    // Both singletons must be absent at the start. Otherwise an instance left by an earlier test
    // would satisfy the later checks without Create having done anything.
    ASSERT_EQ(ZDataRepository::Instance(), nullptr);
    ASSERT_EQ(ZSelectionManager::ExistingInstance(), nullptr);
    // A units section the start-up must load.
    FakeDatasheetDatabase database(QStringLiteral(
        R"(<Datasheets><Units><UnitGroup ID="5" Tag="Length" Default="m"><Unit ID="0" Tag="m" Scale="1" Offset="0"/>
           <Unit ID="1" Tag="cm" Scale="100" Offset="0"/></UnitGroup></Units></Datasheets>)"));
    // No pointer is kept, because the manager is reached through ZDataParameterManager::Current().
    // The check after Destroy expects that to be null, so the test must not delete the manager
    // itself.
    new FakeParameterManager();

    ZDataRepository::Create();
    ZDataRepository* repository = ZDataRepository::Instance();
    ASSERT_NE(repository, nullptr);
    EXPECT_TRUE(repository->IsInitialized());
    // The unit code carries the group ID in its high byte and the unit ID in its low byte: 0x0501
    // is group 5, unit 1, which is "cm" with scale 100 in the section above. The default unit "m"
    // would give 1, so the result shows that the section was really read.
    EXPECT_EQ(ZUnitsDatabase::GetUnitConversion(0x0501).scale, 100.0);
    ZSelectionManager* selections = ZSelectionManager::ExistingInstance();
    EXPECT_NE(selections, nullptr);
    // A second Create has to be harmless: the repository and the selection manager both stay the
    // same objects, so pointers taken earlier remain valid.
    ZDataRepository::Create();
    EXPECT_EQ(ZSelectionManager::ExistingInstance(), selections);
    EXPECT_EQ(ZDataRepository::Instance(), repository);

    ZDataRepository::Destroy();
    EXPECT_EQ(ZDataRepository::Instance(), nullptr);
    EXPECT_EQ(ZDataParameterManager::Current(), nullptr);
    EXPECT_EQ(ZSelectionManager::ExistingInstance(), nullptr);
}

// An EUID may have one live entry at a time. Refusal is silent, so the test detects it by the log
// not growing and the look-up still returning the first column.
TEST_F(RepositoryTest, AddPathAppendsAnnouncesAndRefusesASecondLiveEntryForAnEUID)
{
    AddedLog log(*repository);
    // A null column is ignored without an announcement, which is why the log holds one entry, not
    // two, after the next add.
    repository->AddDataSource(nullptr);
    TestColumn* first = AddOfType(ZDataSourceType::UserEnteredData, QStringLiteral("A"));
    EXPECT_EQ(repository->GetDataSource(first->GetEUID()), first);
    ASSERT_EQ(log.added.size(), 1);
    EXPECT_EQ(log.added[0], first);

    // The twin can live on the stack because the add path refuses it. Had it been accepted, the
    // repository would keep a pointer to an object that dies with this test body.
    TestColumn twin(ZDataSourceType::UserEnteredData, first->GetEUID());
    repository->AddDataSource(&twin);
    EXPECT_EQ(log.added.size(), 1);
    EXPECT_EQ(repository->GetDataSource(first->GetEUID()), first);

    // A deleted entry no longer blocks its EUID, but as the first entry it
    // still decides every look-up.
    first->SetDeleted(true);
    // The add succeeds and is announced, yet the new column can't be reached by its EUID: the
    // search stops at the first match, finds it deleted and answers null. GetDeletedDataSource
    // returns that same first entry.
    TestColumn* second = Add<TestColumn>(ZDataSourceType::UserEnteredData, first->GetEUID());
    EXPECT_EQ(log.added.size(), 2);
    EXPECT_EQ(repository->GetDataSource(first->GetEUID()), nullptr);
    EXPECT_EQ(repository->GetDeletedDataSource(first->GetEUID()), first);
    EXPECT_EQ(repository->FindDataSource(second->GetEUID()), nullptr);
    EXPECT_EQ(repository->FindDataSource(QUuid()), nullptr);
    EXPECT_EQ(repository->FindDeletedDataSource(QUuid()), nullptr);
}

// Registration sets both the long name and the measurement name from the one string, stores the
// value in the source and returns a token carrying the source's own EUID.
TEST_F(RepositoryTest, ASingleValueSourceIsNamedGivenItsValueAndAppended)
{
    FakeSingleValueSource* constant = new FakeSingleValueSource();
    const ZDataToken token = repository->RegisterSingleValueSource(QStringLiteral("g"), constant, ZDataValue(9.81));
    EXPECT_EQ(token.GetEUID(), constant->GetEUID());
    EXPECT_EQ(constant->GetLongName(), QStringLiteral("g"));
    EXPECT_EQ(constant->GetMeasurementName(), QStringLiteral("g"));
    ZDataValue value;
    constant->GetValue(value);
    EXPECT_DOUBLE_EQ(value.ToDouble(), 9.81);
    EXPECT_EQ(repository->GetSingleValueSource(constant->GetEUID()), constant);
}

// Registering passes ownership to the repository even when the column is refused. A caller must
// therefore go on with the returned token and not with the pointer it passed in.
TEST_F(RepositoryTest, ARegisteredMeasurementTheAddPathRefusesIsDeletedAndTheTokenNamesTheLiveOne)
{
    AddedLog log(*repository);
    // The flags are declared ahead of the columns because WatchedColumn reports its destruction
    // through them, so they must outlive both objects.
    bool firstGone = false;
    bool twinGone = false;
    auto* first = new WatchedColumn(ZDataSourceType::UserEnteredData, firstGone);
    const ZDataToken token = repository->RegisterNewMeasurement(QStringLiteral("Volume"), first);
    EXPECT_EQ(token.GetEUID(), first->GetEUID());
    EXPECT_EQ(first->GetLongName(), QStringLiteral("Volume"));
    EXPECT_EQ(log.added.size(), 1);

    // The twin reuses the first column's EUID. It is deleted during the call, nothing is
    // announced, and the token leads to the column that was already there.
    const ZDataToken twinToken = repository->RegisterNewMeasurement(
        QStringLiteral("Twin"), new WatchedColumn(ZDataSourceType::UserEnteredData, twinGone, first->GetEUID()));
    EXPECT_TRUE(twinGone);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(twinToken.GetEUID(), first->GetEUID());
    EXPECT_EQ(log.added.size(), 1);
    // Null is accepted as input and gives a token with a null EUID.
    EXPECT_EQ(repository->RegisterNewMeasurement(QStringLiteral("none"), nullptr).GetEUID(), QUuid());
    // The registry owns the live one: it goes with the repository, while the
    // flags it reports to still exist.
    ZDataRepository::Destroy();
    EXPECT_TRUE(firstGone);
}

TEST_F(RepositoryTest, TypeGroupLookUpsAnswerOnlyLiveColumnsOfTheirGroup)
{
    // One row per source type, with the answer expected from each group look-up. Groups overlap:
    // type 1009 belongs to the data set, video analysis and measurement groups but not to the
    // sensor group, while 1018 belongs to none.
    struct Case {
        int type;
        bool video, withDataSets, sensor, singleValue, videoAnalysis, measurement;
    };
    const Case cases[] = {
        {100, false, false, false, true, false, false},   {101, false, false, false, true, false, false},
        {200, true, true, false, false, false, false},    {202, true, true, false, false, false, false},
        {1000, false, true, true, false, false, true},    {1006, false, true, false, false, false, false},
        {1008, false, true, false, false, false, false},  {1009, false, true, false, false, true, true},
        {1017, false, true, false, false, false, true},   {1018, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TestColumn* column = AddOfType(c.type);
        const QUuid id = column->GetEUID();
        EXPECT_EQ(repository->GetVideoDataSource(id) != nullptr, c.video);
        // Only a column with the measurement face is a source with data sets.
        EXPECT_EQ(repository->GetSourceWithDataSets(id), nullptr);
        // A second column of the same type, this time with the measurement face. Comparing the two
        // separates what the type decides from what the object's interface decides.
        FakeIndependentColumn* measurement = Add<FakeIndependentColumn>(c.type, 0);
        const QUuid measurementId = measurement->GetEUID();
        EXPECT_EQ(repository->GetSourceWithDataSets(measurementId) != nullptr, c.withDataSets);
        EXPECT_EQ(repository->GetSensorMeasurement(id) != nullptr, c.sensor);
        EXPECT_EQ(repository->GetSingleValueSource(id) != nullptr, c.singleValue);
        EXPECT_EQ(repository->GetVideoAnalysisMeasurement(id) != nullptr, c.videoAnalysis);
        EXPECT_EQ(repository->FindDataMeasurement(id) != nullptr, c.measurement);
        // For types 1000, 1009 and 1017 the measurement look-up found this column a moment ago, so
        // the null answer below comes from the deleted flag alone.
        column->SetDeleted(true);
        EXPECT_EQ(repository->GetSourceWithDataSets(id), nullptr);
        EXPECT_EQ(repository->FindDataMeasurement(id), nullptr);
        // A type without a column object is refused, so the test still owns it.
        if (ZDataRepository::GetDataSourceObject(column) == nullptr) {
            // Type 1018 takes this branch. Both columns share the type, so one check settles the
            // ownership of both; for types the repository accepts, deleting here would destroy
            // columns it still holds.
            delete column;
            delete measurement;
        }
    }
}

// The conversions are static and go by the source type, so no repository is needed and the columns
// can sit on the stack.
TEST(ZDataRepositoryConversionTest, FaceToObjectKnowsTheTypesWithObjectsOnly)
{
    for (int type : {100, 101, 200, 202, 1000, 1006, 1008, 1017}) {
        TestColumn column(type);
        EXPECT_EQ(ZDataRepository::GetDataSourceObject(&column), &column) << type;
    }
    // Type 201 lies between two types that do have objects, so a plain range test from 200 to 202
    // would be wrong.
    for (int type : {0, 201, 1018, 1019}) {
        TestColumn column(type);
        EXPECT_EQ(ZDataRepository::GetDataSourceObject(&column), nullptr) << type;
    }
    EXPECT_EQ(ZDataRepository::GetDataSourceObject(nullptr), nullptr);
    FakeSingleValueSource constant;
    EXPECT_EQ(ZDataRepository::GetSingleValueSourceObject(&constant), &constant);
    TestColumn userColumn(ZDataSourceType::UserEnteredData);
    EXPECT_EQ(ZDataRepository::GetSingleValueSourceObject(&userColumn), nullptr);
}

TEST_F(RepositoryTest, CountsLeaveOutHiddenAndDeletedColumns)
{
    // Three calculation columns go in, one hidden and one deleted, which leaves a count of 1. The
    // user-entered column must not add to it.
    AddOfType(ZDataSourceType::Calculation);
    AddOfType(ZDataSourceType::Calculation)->SetHidden(true);
    AddOfType(ZDataSourceType::Calculation)->SetDeleted(true);
    AddOfType(ZDataSourceType::UserEnteredData);
    EXPECT_EQ(repository->CountDataSourcesOfType(ZDataSourceType::Calculation), 1);
    // The built-in time and date-time columns.
    EXPECT_EQ(repository->CountDataSourcesOfType(ZDataSourceType::Time), 2);
}

// Covers two sources of use counts: a repository-wide flag for sensor columns, and single retains
// and releases addressed by token.
TEST_F(RepositoryTest, UseCountsFollowTokensAndTheSensorRetainFlagCountsOnce)
{
    auto* sensor = Add<FakeSensorColumn>(QStringLiteral("Force"), QStringLiteral("CH1"));
    auto* deletedSensor = Add<FakeSensorColumn>(QStringLiteral("Force"), QStringLiteral("CH2"));
    deletedSensor->SetDeleted(true);
    TestColumn* other = AddOfType(ZDataSourceType::UserEnteredData);

    // Setting the flag twice adds one use, not two, so a single false brings the count back to 0.
    // Deleted sensors and columns of other types are left alone.
    repository->SetRetainSensorMeasurements(true);
    repository->SetRetainSensorMeasurements(true);
    EXPECT_EQ(sensor->GetUseCount(), 1);
    EXPECT_EQ(deletedSensor->GetUseCount(), 0);
    EXPECT_EQ(other->GetUseCount(), 0);
    repository->SetRetainSensorMeasurements(false);
    EXPECT_EQ(sensor->GetUseCount(), 0);

    repository->RetainDataSource(other->GetDataToken());
    // A token whose EUID matches no column is ignored, so the other column's count stays at 1.
    repository->RetainDataSource(ZDataToken(QUuid::createUuid(), QUuid(), 1001, -1));
    EXPECT_EQ(other->GetUseCount(), 1);
    // The first release takes the count from 1 to 0 and the second leaves it there: a surplus
    // release never makes the count negative.
    repository->ReleaseDataSource(other->GetDataToken());
    repository->ReleaseDataSource(other->GetDataToken());
    EXPECT_EQ(other->GetUseCount(), 0);
}

TEST_F(RepositoryTest, DisplayNameFollowsTheNamingConvention)
{
    TestColumn* column = AddOfType(ZDataSourceType::UserEnteredData, QStringLiteral("Long"));
    column->SetShortName(QStringLiteral("Short"));
    column->SetSymbolName(QStringLiteral("S"));
    column->SetMeasurementName(QStringLiteral("Meas"));
    // All the names differ, so a mixed-up case shows at once. Conventions 1 to 4 each pick one
    // name; values outside that range, here 0 and 9, fall back to the generic type name.
    const QPair<int, QString> cases[] = {{1, QStringLiteral("Short")}, {2, QStringLiteral("Long")},
                                         {3, QStringLiteral("S")},     {4, QStringLiteral("Meas")},
                                         {0, column->GetGenericTypeName()}, {9, column->GetGenericTypeName()}};
    for (const auto& c : cases) {
        column->SetNamingConvention(c.first);
        EXPECT_EQ(repository->GetSourceNameForDisplay(column), c.second) << c.first;
    }
    EXPECT_EQ(repository->GetSourceNameForDisplay(nullptr), QString());
}

TEST_F(RepositoryTest, BuiltInNamesStartAtTheirReservedDefaults)
{
    const BuiltInNames& names = repository->GetBuiltInNames();
    // The two lists are compared by position, so a name added or moved in one must be added or
    // moved at the same place in the other. Entries with %1 keep the marker unfilled in the
    // default.
    const QStringList actual = {names.senseAndControl, names.index, names.frequency, names.clock,
                                names.userEnteredData, names.calculations, names.experimentConstants, names.video,
                                names.spare, names.previewDataSet, names.crossRun, names.crossRunStandardDeviation,
                                names.calibrationRun, names.videoAnalysis, names.histogram, names.binsFormat,
                                names.countsFormat, names.fftFormat, names.frequencyFormat,
                                names.userClockTimeFormat, names.predictionSetFormat, names.preparingData};
    const QStringList expected = {"!SenseAndControl!", "!Index!", "!Frequency!", "!Clock", "!User Entered Data!",
                                  "!Calculations!", "!Experiment Constants!", "!Video!", "", "!PreviewDataSet!",
                                  "!CrossRun!", "!CrossRunStandardDeviation!", "!CalibrationRun!",
                                  "!Video Analysis!", "!Histogram!", "!%1 Bins!", "!%1 Counts!", "!FFT %1!",
                                  "!%1 Frequency!", "!UserClockTime %1!", "!Prediction Set #%1!",
                                  "!Preparing Data!"};
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(repository->GetCalibrationRunName(), QStringLiteral("!CalibrationRun!"));
    // Stays at -1 until a unit system has been set.
    EXPECT_EQ(repository->GetDefaultUnitSystem(), -1);
    repository->SetDefaultUnitSystem(1);
    EXPECT_EQ(repository->GetDefaultUnitSystem(), 1);
}

TEST_F(RepositoryTest, StartUpMakesTheBuiltInColumnsEachHoldingOneUseWithoutAnnouncingThem)
{
    // Made by Create, before any handler could listen; a second Create
    // makes none.
    AddedLog log(*repository);
    ZDataRepository::Create();
    EXPECT_TRUE(log.added.isEmpty());
    struct Case {
        int kind;
        quint32 type;
    };
    // Kinds 1 and 2 are separate columns that share the Time type, so the type alone can't tell
    // them apart.
    for (const Case& c : {Case{1, ZDataSourceType::Time}, Case{2, ZDataSourceType::Time},
                          Case{3, ZDataSourceType::Index}, Case{4, ZDataSourceType::Wavelength}}) {
        const ZDataToken token = repository->GetIndependentSourceToken(c.kind);
        ASSERT_FALSE(token.GetEUID().isNull()) << c.kind;
        EXPECT_EQ(token.GetDataSourceType(), c.type) << c.kind;
        const ZData::IDataSource* column = repository->GetDataSource(token.GetEUID());
        ASSERT_NE(column, nullptr) << c.kind;
        // The count is already 1 before any test code retains the column, so a balanced retain and
        // release returns it to 1 and not to 0.
        EXPECT_EQ(column->GetUseCount(), 1) << c.kind;
    }
    EXPECT_EQ(repository->GetMasterIndexToken().GetEUID(), MasterIndexEUID);
    EXPECT_EQ(repository->CountDataSourcesOfType(ZDataSourceType::Index), 1);
    // The wavelength column is hidden but still found by its EUID: hiding takes a column out of
    // the type counts, not out of the look-ups.
    EXPECT_TRUE(repository->GetDataSource(repository->GetMasterWavelengthToken().GetEUID())->IsHidden());
    ASSERT_NE(repository->GetDataTimerObject(), nullptr);
    EXPECT_EQ(repository->GetDataTimerObject()->GetUseCount(), 1);
    // The values just outside 1 to 4 give a null token instead of failing.
    for (int kind : {0, 5})
        EXPECT_TRUE(repository->GetIndependentSourceToken(kind).GetEUID().isNull()) << kind;
    EXPECT_FALSE(repository->IsCollecting());
    EXPECT_EQ(repository->GetCollectionState(), 0);
    EXPECT_FALSE(repository->IsReplaySwitching());
}

}  // namespace
}  // namespace TestSupport
