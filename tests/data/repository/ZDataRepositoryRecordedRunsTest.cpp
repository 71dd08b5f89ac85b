// What the run face answers about recorded runs, the data timer's pre-start
// end, the constants made from definitions, and followers made during a
// replay, asked through the faces the later subsystems use.
#include "data/repository/export/ExportTestSupport.h"

#include "data/bundles/base/BundleTestSupport.h"
#include "data/bundles/kinds/IDataBundle2D.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/measurements/clocks/ZDataTimer.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/repository/IRepositoryRunControl.h"
#include "hardware/manager/IDatasheetDatabase.h"

#include <QtXml/QDomDocument>

#include <cfloat>
#include <vector>

namespace ExportTests {
namespace {

// The group number under which data sets count as those of a run; the tests use 8 for sets outside
// it.
constexpr int RunGroup = 1;

class RecordedRunsTest : public ExportTest {
protected:
    // Calls through this reference use the interface, so the tests need nothing that just the
    // concrete class offers.
    ZData::IRepository& Face() { return *repository; }
    ZData::IRepositoryRunControl& Runs() { return *repository->GetRunControl(); }
};

// One way a run's data set can look when the recording has stopped.
struct RecordedRunCase {
    const char* what;
    int sourceType;
    // Passed when the data set is created, in contrast to the frame values, which are appended
    // later.
    std::vector<double> values;
    // Frames refilled after the values, each holding these values.
    int frames;
    std::vector<double> frameValues;
    // Whether the run counts as recorded, which is not the same as whether the column has data.
    bool recorded;
};

TEST_F(RecordedRunsTest, ARunHasRecordedDataWhenASensorLikeColumnHoldsValuesFramedOrNot)
{
    const RecordedRunCase cases[] = {
        {"sensor run with values", ZDataSourceType::SensorMeasurement, {1.0, 2.0, 3.0}, 0, {}, true},
        {"sensor run with frames", ZDataSourceType::SensorMeasurement, {}, 2, {4.0, 5.0}, true},
        {"sensor run of empty frames", ZDataSourceType::SensorMeasurement, {}, 2, {}, false},
        {"sensor run without values", ZDataSourceType::SensorMeasurement, {}, 0, {}, false},
        {"sense-and-control run with values", ZDataSourceType::SenseAndControl, {7.0}, 0, {}, true},
        {"user-entered run with values", ZDataSourceType::UserEnteredData, {7.0}, 0, {}, false},
    };
    // The columns of earlier cases stay in the repository, so each case gets its own run number;
    // otherwise the sensor run of the first case would make all the later ones look recorded.
    int runNumber = 0;
    for (const RecordedRunCase& c : cases) {
        ++runNumber;
        MeasurementColumn* column = AddMeasurement(c.sourceType, QString::fromLatin1(c.what), QString());
        const QUuid run = column->AddDataSet(RunGroup, runNumber, c.values);
        ZDataSet* dataSet = column->GetDataSetByID(run);
        ASSERT_NE(dataSet, nullptr) << c.what;
        // Each round is a complete refill with the index as the first value of a point. Without
        // frame values it begins and ends with no point, and such a run must not count as
        // recorded.
        for (int frame = 0; frame < c.frames; ++frame) {
            dataSet->BeginRefill();
            for (std::size_t i = 0; i < c.frameValues.size(); ++i)
                dataSet->AppendPoint(ZDataValue(static_cast<double>(i)), ZDataValue(c.frameValues[i]), true);
            dataSet->EndRefill();
        }
        EXPECT_EQ(Runs().HasRecordedDataForGroup(RunGroup, runNumber), c.recorded) << c.what;
        // Differs from the line above for the user-entered run: its column has data, yet the run
        // is not a recorded one.
        EXPECT_EQ(column->HasData(), c.recorded || !c.values.empty()) << c.what;
    }
    // A run number no case has used has no recorded data.
    EXPECT_FALSE(Runs().HasRecordedDataForGroup(RunGroup, runNumber + 1));
}

TEST_F(RecordedRunsTest, AGroup24SensorWithRecordedValuesIsReportedOthersAreNot)
{
    // Stands in for the datasheets and puts just sensor 2400 into group 24.
    struct Datasheets final : IDatasheetDatabase {
        QDomElement GetDocumentRoot() const override { return QDomElement(); }
        bool GetMeasurementUnitInfo(int, int, int&, int&) const override { return false; }
        bool IsSensorInGroup(int sensorId, int group) const override { return group == 24 && sensorId == 2400; }
    } datasheets;
    // The instance is global and points to a local object, so it has to be cleared again before
    // the test returns.
    IDatasheetDatabase::SetInstance(&datasheets);
    SensorColumn* other = Add<SensorColumn>(11, 1, 1, QStringLiteral("Other"), QString());
    other->AddRun(1, {1.0});
    SensorColumn* group24 = Add<SensorColumn>(2400, 2, 1, QStringLiteral("Special"), QString());
    // At this point a sensor outside the group has values and the one inside has none; neither
    // alone is enough.
    EXPECT_FALSE(Face().HasRecordedGroup24SensorData()) << "a group-24 sensor without values";
    group24->AddRun(1, {2.0});
    EXPECT_TRUE(Face().HasRecordedGroup24SensorData());
    // Reached even when a check above fails, since an EXPECT does not leave the function.
    IDatasheetDatabase::SetInstance(nullptr);
}

TEST_F(RecordedRunsTest, SensorRunDataSetsAreTheRunGroupSetsOfSensorColumnsDeletedOrNot)
{
    SensorColumn* sensor = Add<SensorColumn>(11, 1, 1, QStringLiteral("Sensor"), QString());
    MeasurementColumn* calculation = AddMeasurement(ZDataSourceType::Calculation, QStringLiteral("Calc"), QString());
    const QUuid sensorRun = sensor->AddRun(1, {1.0});
    // Same column and same run number, but group 8, so it is not a run's data set.
    const QUuid sensorOther = sensor->AddDataSet(8, 1, {1.0});
    const QUuid calculationRun = calculation->AddRun(1, {1.0});
    EXPECT_TRUE(Face().IsSensorRunDataSet(sensorRun));
    EXPECT_FALSE(Face().IsSensorRunDataSet(sensorOther));
    EXPECT_FALSE(Face().IsSensorRunDataSet(calculationRun));
    // A deletion mark on the column does not change the answer for its data sets.
    sensor->SetDeleted(true);
    EXPECT_TRUE(Face().IsSensorRunDataSet(sensorRun));
}

TEST_F(RecordedRunsTest, TokensByDataSetNameAndRunNamesForTokens)
{
    MeasurementColumn* column = AddMeasurement(ZDataSourceType::Calculation, QStringLiteral("Calc"), QString());
    const QUuid plain = column->AddDataSet(8, 1, {1.0}, QStringLiteral("Plain set"));
    // The unit type is handed through into the token, as the 5 shows.
    const ZDataToken byName = Face().GetDataSetTokenByName(column->GetEUID(), QStringLiteral("Plain set"), 5);
    EXPECT_EQ(byName.GetDataSetID(), plain);
    EXPECT_EQ(byName.GetUnitType(), 5);
    // An unknown name gives a token with a null EUID.
    EXPECT_TRUE(Face().GetDataSetTokenByName(column->GetEUID(), QStringLiteral("none"), 5).GetEUID().isNull());

    const QUuid run = QUuid::createUuid();
    // The column has no data set with this id, so the name "Third" must come from the registered
    // run. For the plain set it is the other way round: no run has its id, and the data set's own
    // name answers.
    repository->RegisterRun(run, 3, QStringLiteral("Third"));
    QString name;
    EXPECT_TRUE(Face().GetRunNameForToken(name, ZDataToken(column->GetEUID(), run, 0, -1)));
    EXPECT_EQ(name, QStringLiteral("Third"));
    EXPECT_TRUE(Face().GetRunNameForToken(name, ZDataToken(column->GetEUID(), plain, 0, -1)));
    EXPECT_EQ(name, QStringLiteral("Plain set"));
    EXPECT_FALSE(Face().GetRunNameForToken(name, ZDataToken(column->GetEUID(), QUuid(), 0, -1)));
    // A failed look-up also empties the name, which still held "Plain set" from the call before.
    EXPECT_TRUE(name.isEmpty());

    const QUuid monitor = QUuid::createUuid();
    // Run numbers are passed unsigned, so -4 wraps round to the largest unsigned value minus 3;
    // the run registered under it is the monitor run.
    repository->RegisterRun(monitor, static_cast<unsigned>(-4), QString());
    EXPECT_EQ(Face().GetMonitorRunId(), monitor);
}

// The data timer tracks no runs, yet the pre-start end gives its time line
// the trigger's start and the recording's limit.
TEST_F(RecordedRunsTest, EndPreStartGivesTheDataTimerItsLimitAndTheTimeLineFromTheStartOffset)
{
    ZDataTimer* timer = repository->GetDataTimerObject();
    ASSERT_NE(timer, nullptr);
    // Starts with a pre-start of 2.0 and a limit of 10.0. The timer must not get the limit until
    // the pre-start ends.
    Runs().StartRecording(1, 1, QStringLiteral("Run"), 4, 2.0, true, 10.0);
    EXPECT_EQ(timer->GetEndLimit(), DBL_MAX) << "a pre-start hands no limit on";

    Runs().EndPreStart(2.0, 0.5);

    EXPECT_EQ(timer->GetEndLimit(), 10.0);
    const ZData::IDataRead* timeLine = timer->GetDataSetByID(timer->GetTimeLineID());
    ASSERT_NE(timeLine, nullptr);
    ZDataValue first;
    ZDataValue last;
    // Both reads must succeed before the values are compared, as the variables hold nothing useful
    // otherwise.
    ASSERT_EQ(timeLine->GetDependentValue(0, first), ZDataResultCode::NoError);
    ASSERT_EQ(timeLine->GetLastDependentValue(last), ZDataResultCode::NoError);
    // The time line begins at minus the start offset, here -2.0, and has reached 0.0, the moment
    // of the trigger.
    EXPECT_DOUBLE_EQ(first.ToDouble(), -2.0);
    EXPECT_DOUBLE_EQ(last.ToDouble(), 0.0);
    Runs().StopRecording();
    // Stopping takes the limit off again, so it does not carry over to the next recording.
    EXPECT_EQ(timer->GetEndLimit(), DBL_MAX);
}

TEST_F(RecordedRunsTest, ManualSamplingRunsTheDataTimerUntilItEnds)
{
    ZDataTimer* timer = repository->GetDataTimerObject();
    ASSERT_NE(timer, nullptr);
    Runs().StartManualSampling(1, 1, QStringLiteral("Run"), 2);
    // The timer takes over the state 2 given as the last argument above, and returns to 0 when
    // sampling stops.
    EXPECT_EQ(timer->GetRecordingState(), 2);
    Runs().StopManualSampling();
    EXPECT_EQ(timer->GetRecordingState(), 0);
}

// Writes the repository into a new element of the document and returns that element, ready to be
// loaded. The caller provides the document, so it lives as long as the caller uses the element.
QDomElement SaveInto(ZDataRepository& repository, QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("DataRepository"));
    document.appendChild(element);
    repository.SaveToXml(element);
    return element;
}

TEST_F(RecordedRunsTest, ConstantsFromDefinitionsCannotBeDeletedBeforeOrAfterASaveAndLoad)
{
    repository->AddConstantDefinition(7, QStringLiteral("Gravity"), QStringLiteral("g"), ZDataValue(9.81), 3, 12);
    // Follows the definition, because the constants are made from the definitions present at this
    // call.
    repository->InstantiateConstantDefinitions();
    const ZDataToken own = Face().CreateExperimentalConstant(QStringLiteral("Own"), ZDataValue(2.0), true);
    // Looks the constant up anew each time. The reset and the load replace the columns, so a
    // pointer kept from before them must not be used afterwards.
    const auto definitionConstant = [&] { return Face().FindDataSourceByName(QStringLiteral("Gravity"), 2); };
    ASSERT_NE(definitionConstant(), nullptr);
    const QUuid gravity = definitionConstant()->GetEUID();

    // Refused in both forms, kept for undo and for good, and the column must still be found
    // afterwards.
    EXPECT_FALSE(Face().DeleteDataSource(gravity, true));
    EXPECT_FALSE(Face().DeleteDataSource(gravity, false));
    EXPECT_EQ(Face().GetDataSource(gravity), definitionConstant());

    QDomDocument document;
    const QDomElement saved = SaveInto(*repository, document);
    // Emptied first, so that what is found afterwards comes from the saved element.
    Face().Reset();
    Face().LoadFromXml(saved);

    ASSERT_NE(definitionConstant(), nullptr);
    // Gravity and the user's own constant: the load must neither lose one nor add a second copy
    // from the definition.
    EXPECT_EQ(Face().CountDataSourcesOfType(ZDataSourceType::ExperimentalConstant), 2);
    EXPECT_FALSE(Face().DeleteDataSource(definitionConstant()->GetEUID(), true));
    EXPECT_NE(definitionConstant(), nullptr);
    // The EUID dates from before the save, so this also shows that the load gives the column its
    // old EUID back.
    EXPECT_TRUE(Face().DeleteDataSource(own.GetEUID(), true)) << "the user's own constant goes";
}

TEST_F(RecordedRunsTest, TheFactoriesOfTheFaceMakeTheirKinds)
{
    const ZDataToken constant =
        Face().CreateExperimentalConstantWithUnitText(QStringLiteral("c"), ZDataValue(3.0), true, QStringLiteral("u"));
    ASSERT_NE(Face().GetSingleValueSource(constant.GetEUID()), nullptr);
    EXPECT_EQ(Face().GetSingleValueSource(constant.GetEUID())->GetUnitName(), QStringLiteral("u"));

    // The caller owns the result, hence the unique_ptr; no other column in the test is held this
    // way.
    std::unique_ptr<ZData::IDataSource> immediate(Face().CreateImmediateCalculation(QStringLiteral("i")));
    ASSERT_NE(immediate, nullptr);
    EXPECT_EQ(immediate->GetDataSourceType(), static_cast<int>(ZDataSourceType::ImmediateCalculation));
    EXPECT_EQ(Face().GetDataSource(immediate->GetEUID()), nullptr) << "returned unregistered";

    const ZDataToken configurable =
        Face().CreateConfigurableMeasurement(QStringLiteral("k"), 1, 8, 1, 1, 1, 2, false, true, true);
    const ZData::IDataSource* made = Face().GetDataSource(configurable.GetEUID());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDataSourceType(), static_cast<int>(ZDataSourceType::Configurable));
    EXPECT_TRUE(made->TracksRuns());
    EXPECT_EQ(Face().GetDataControl(configurable.GetEUID()), nullptr) << "only calculated columns have one";

    SensorColumn* real = Add<SensorColumn>(11, 1, 1, QStringLiteral("Real"), QString());
    // The twin is a column of its own with its own EUID and name, but reads the same hardware
    // measurement as the real one.
    const ZDataToken twin = Face().CreateVirtualSensorMeasurement(real, QStringLiteral("Twin"));
    ASSERT_NE(Face().GetSensorMeasurement(twin.GetEUID()), nullptr);
    EXPECT_EQ(Face().GetSensorMeasurement(twin.GetEUID())->GetLongName(), QStringLiteral("Twin"));
    // The link is kept on the real column, which lists the twin among its related sources.
    EXPECT_EQ(real->GetRelatedSourceIDs(0, 2), QList<QUuid>{twin.GetEUID()});
    // Asks for the column each time rather than keeping a pointer. It uses EXPECT with a null
    // fallback because ASSERT cannot stand in a function that returns a value.
    const auto twinHardware = [&] {
        auto* column = dynamic_cast<ZData::ISensorMeasurement*>(Face().GetSensorMeasurement(twin.GetEUID()));
        EXPECT_NE(column, nullptr);
        return column != nullptr ? column->GetHardwareMeasurement() : nullptr;
    };
    EXPECT_EQ(twinHardware(), real->GetHardwareMeasurement());
    // Without a real sensor there is nothing to follow, and the token comes back with a null EUID.
    EXPECT_TRUE(Face().CreateVirtualSensorMeasurement(nullptr, QStringLiteral("none")).GetEUID().isNull());

    // The real column owns the fake hardware measurement, as the hardware
    // manager does in the program: the twin lets go when the real one goes.
    repository->MarkDataSourceDeleted(real->GetEUID(), false);
    EXPECT_EQ(twinHardware(), nullptr);
}

// A bundle's own time axis made while a run is replayed follows the replay
// clock like the columns the replay started on.
TEST_F(RecordedRunsTest, AFollowerMadeDuringAReplayFollowsTheReplayClock)
{
    MeasurementColumn* column = AddMeasurement(ZDataSourceType::Calculation, QStringLiteral("Calc"), QString());
    const QUuid run = QUuid::createUuid();
    repository->RegisterRun(run, 1, QStringLiteral("Run 1"));
    // The data set gets the id of the registered run, and it is under this id that the followers
    // are asked for theirs.
    column->AddDataSet(RunGroup, 1, {1.0, 2.0, 3.0, 4.0}, QStringLiteral("Run 1"), 1, run);
    // Makes a time axis and associates it with the run, which gives it a data set under the run's
    // id. On a failed cast it returns null, which the callers check.
    const auto followerOf = [&] {
        auto* follower = dynamic_cast<ZIndependentMeasurement*>(
            repository->CreateIndependentMeasurement(ZData::IIndependentMeasurement::TimeKind, nullptr));
        EXPECT_NE(follower, nullptr);
        if (follower != nullptr)
            follower->AddAssociation(ZDataToken(column->GetEUID(), run, ZDataSourceType::Calculation, -1));
        return follower;
    };
    ZIndependentMeasurement* before = followerOf();
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->GetDataSetByID(run), nullptr);
    // Makes sure the limit seen later comes from the replay and was not there from the start.
    EXPECT_FALSE(before->GetDataSetByID(run)->IsReplayLimited());

    Runs().StartReplay(1);
    // Created after the replay has started, so it misses the start itself and must pick up the
    // running replay when it is made or associated.
    ZIndependentMeasurement* during = followerOf();
    ASSERT_NE(during, nullptr);
    ASSERT_NE(during->GetDataSetByID(run), nullptr);
    EXPECT_TRUE(during->GetDataSetByID(run)->IsReplayLimited());
    EXPECT_TRUE(before->GetDataSetByID(run)->IsReplayLimited()) << "the replay start took the other along";

    Runs().StopReplay();
    // The end of the replay must also reach the follower that joined in the middle.
    EXPECT_FALSE(during->GetDataSetByID(run)->IsReplayLimited());
}

// Binding one input of a pair to a column without naming a data set takes
// the run the other input reads; a column that does not follow runs gives
// its only data set, or the one of that run's number among several.
TEST_F(RecordedRunsTest, AnInputWithoutADataSetTakesTheRunOfTheOtherInput)
{
    // AddMeasurement makes a column that follows runs; the false passed for the next two columns
    // turns that off.
    MeasurementColumn* tracking = AddMeasurement(ZDataSourceType::Calculation, QStringLiteral("Runs"), QString());
    tracking->AddRun(1, {1.0, 2.0});
    const QUuid secondRun = tracking->AddRun(2, {3.0, 4.0});
    MeasurementColumn* single =
        AddMeasurement(ZDataSourceType::Calculation, QStringLiteral("Single"), QString(), false);
    // Lies in group 8, so it belongs to no run and can be chosen just because it is the column's
    // only set.
    const QUuid onlySet = single->AddDataSet(8, 1, {5.0});
    MeasurementColumn* perRun = AddMeasurement(ZDataSourceType::Calculation, QStringLiteral("PerRun"), QString(), false);
    perRun->AddRun(1, {6.0});
    // Has an id of its own, so it can be matched to the second run by its number 2 but not by id.
    const QUuid perRunSecond = perRun->AddRun(2, {7.0});
    MeasurementColumn* alsoTracking =
        AddMeasurement(ZDataSourceType::Calculation, QStringLiteral("Also"), QString());
    alsoTracking->AddRun(1, {8.0});
    // Columns that follow runs share the run's id as their data sets' id.
    alsoTracking->AddDataSet(RunGroup, 2, {9.0}, QStringLiteral("Run 2"), 1, secondRun);

    // Declared before the bundle is made and alive until after it is deleted at the end of the
    // test.
    BundleTests::RecordingOwner owner;
    ZData::IDataBundle2D* pair = repository->CreateBundle2D(&owner);
    ASSERT_NE(pair, nullptr);
    const auto tokenOf = [](MeasurementColumn* column, const QUuid& dataSet) {
        return ZDataToken(column->GetEUID(), dataSet, column->GetDataSourceType(), -1);
    };
    // Fixes the second run for the whole table; the cases rebind input 1 alone. Taking the second
    // run rather than the first shows that the choice is not simply the first data set.
    pair->SetInputSource(0, tokenOf(tracking, secondRun));
    const struct {
        const char* what;
        MeasurementColumn* column;
        QUuid expected;
    } cases[] = {
        {"a non-tracking column with one data set", single, onlySet},
        {"a non-tracking column with a set per run", perRun, perRunSecond},
        {"a tracking column", alsoTracking, secondRun},
    };
    for (const auto& c : cases) {
        // The null id means that no data set is named, and the bundle must fill it in. For the
        // column with a set per run, input 0 reads run 2, so the set numbered 2 is taken and not
        // the one of run 1.
        pair->SetInputSource(1, tokenOf(c.column, QUuid()));
        EXPECT_EQ(pair->GetInputToken(1).GetDataSetID(), c.expected) << c.what;
    }
    // The other way round: the tracking column takes the run of the set per run.
    pair->ClearInputSource(0);
    // Input 0 was cleared before this, so the run it read earlier cannot decide the result.
    pair->SetInputSource(1, tokenOf(perRun, perRunSecond));
    pair->SetInputSource(0, tokenOf(tracking, QUuid()));
    // The set per run has number 2, which leads to the tracking column's data set of the second
    // run.
    EXPECT_EQ(pair->GetInputToken(0).GetDataSetID(), secondRun);
    // Done while the owner still exists, as the bundle was created with a pointer to it.
    repository->DeleteBundle(pair);
}

}  // namespace
}  // namespace ExportTests
