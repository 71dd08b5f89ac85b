/*
 * Checks what a data set reports about itself: name, times, run mode, symbol, intervals,
 * exclusions, offsets and its owner's answers. Many of these have several sources, so the tests
 * set a run parameter, an owner flag or the set's own value and see which one wins. InfoListener
 * records the events, which shows both that a change is announced and that repeating it is not.
 * The fixture's fakes are plain members that a test changes before, and sometimes after, it makes
 * the set.
 */
#include "core/events/ZDelegate.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/measurements/base/FakeDataSetContainer.h"
#include "data/parameters/FakeParameterManager.h"
#include "data/repository/FakeRepository.h"
#include "data/storage/IDataStorage.h"
#include "data/values/FixedIdentifiers.h"

#include <gtest/gtest.h>

namespace ZDataSetInfoTests {

namespace {

using namespace TestSupport;

constexpr int RunGroup = 1;
constexpr int CalibrationRunGroup = 1536;

// Counts the events of a data set's information face.
struct InfoListener : ZEventHandlerHost {
    explicit InfoListener(ZDataSet& dataSet)
    {
        // The delegates keep the address of this listener, so it must stay where it is. The tests
        // declare it after the data set, which means it is destroyed first.
        dataSet.DataSetNameChanged.AddHandler(
            ZTwoArgDelegate<InfoListener, InfoListener, ZData::IDataInfo&, ZData::ZDataSetNameChangedEventArgs&>(
                this, &InfoListener::OnName));
        dataSet.DataSymbolChanged.AddHandler(
            ZTwoArgDelegate<InfoListener, InfoListener, ZData::IDataInfo&, ZData::ZDataSymbolChangedEventArgs&>(
                this, &InfoListener::OnSymbol));
        dataSet.DataSetStartTimeChanged.AddHandler(
            ZTwoArgDelegate<InfoListener, InfoListener, ZDataSet&, ZData::ZDataStartTimeChangedEventArgs&>(
                this, &InfoListener::OnStartTime));
    }
    void OnName(ZData::IDataInfo&, ZData::ZDataSetNameChangedEventArgs& args) { names.append(args.name); }
    void OnSymbol(ZData::IDataInfo&, ZData::ZDataSymbolChangedEventArgs& args) { symbols.push_back(args.symbol); }
    void OnStartTime(ZDataSet&, ZData::ZDataStartTimeChangedEventArgs& args) { startTimes.append(args.startTime); }

    QStringList names;
    std::vector<ZDataSymbol> symbols;
    QList<QDateTime> startTimes;
};

class DataSetInformation : public ::testing::Test {
protected:
    std::unique_ptr<ZDataSet> Run(unsigned number, const QUuid& id = QUuid::createUuid())
    {
        // Passing the id that AddRun returned ties the set to that run; otherwise a new id is
        // made.
        return MakeDataSet(CountingSegments({2}), &m_owner, RunGroup, static_cast<int>(number), 1, id);
    }

    StagingFolder m_staging;
    // The tests hand neither the parameters nor the repository to a data set, yet what is set in
    // them shows up there. Both must therefore exist before a set is asked.
    FakeParameterManager m_parameters;
    FakeRepository m_repository;
    FakeDataSetContainer m_owner;
};

TEST_F(DataSetInformation, NamesComeFromTheRunOrTheCalibrationText)
{
    m_parameters.AddRun(2);
    auto run = Run(2);
    // The run exists but has no name parameter yet, so the set's own name is used. Once the
    // parameter is set below, it takes precedence over the stored name.
    run->Rename(QStringLiteral("Stored"));
    EXPECT_EQ(run->GetName(), QStringLiteral("Stored"));
    m_parameters.SetRunParameterValueByRunNumber(2, RunNameParameterID, QStringLiteral("Run 2"));
    EXPECT_EQ(run->GetName(), QStringLiteral("Run 2"));

    // With no calibration text set in the repository the name is the same for any run number.
    for (int number : {1, 7}) {
        auto calibration = MakeDataSet(CountingSegments({1}), &m_owner, CalibrationRunGroup, number);
        EXPECT_EQ(calibration->GetName(), QStringLiteral("!CalibrationRun!"));
    }
    // The run number goes into the first placeholder and nothing into the second, so %2 stays in
    // the name.
    m_repository.calibrationRunName = QStringLiteral("Calibration %1 of %2");
    auto calibration = MakeDataSet(CountingSegments({1}), &m_owner, CalibrationRunGroup, 7);
    EXPECT_EQ(calibration->GetName(), QStringLiteral("Calibration 7 of %2"));

    // Group 12 is neither of the two constants above, so the set's own name applies.
    auto other = MakeDataSet(CountingSegments({1}), &m_owner, 12);
    other->Rename(QStringLiteral("Set A"));
    EXPECT_EQ(other->GetName(), QStringLiteral("Set A"));
}

TEST_F(DataSetInformation, ARunIsRenamedThroughItsRunParameter)
{
    const QUuid id = m_parameters.AddRun(4);
    auto run = Run(4, id);
    InfoListener listener(*run);
    // The name goes into the run's parameter, and GetName then reads it from there. One event is
    // raised for it, not one for the parameter and another for the set.
    run->SetName(QStringLiteral("Warm-up"));
    EXPECT_EQ(listener.names, QStringList{QStringLiteral("Warm-up")});
    EXPECT_EQ(run->GetName(), QStringLiteral("Warm-up"));
    QVariant stored;
    m_parameters.GetRunParameterValue(stored, id, RunNameParameterID);
    EXPECT_EQ(stored.toString(), QStringLiteral("Warm-up"));
}

TEST_F(DataSetInformation, ARunWithoutItsRunIsRenamedOnlyByAColumnThatPermitsIt)
{
    struct Case {
        bool hasMeasurement;
        int type;
        bool permits;
        bool renamed;
    };
    // Run 9 was not added to the parameters, so there is no name parameter to write and the column
    // decides. All three conditions are needed: a measurement, the user-entered type and its
    // permission. Each later row breaks one of them.
    const Case cases[] = {
        {true, ZDataSourceType::UserEnteredData, true, true},
        {true, ZDataSourceType::UserEnteredData, false, false},
        {true, ZDataSourceType::SensorMeasurement, true, false},
        {false, ZDataSourceType::UserEnteredData, true, false},
    };
    for (const Case& c : cases) {
        m_owner.hasMeasurement = c.hasMeasurement;
        m_owner.measurement.type = c.type;
        m_owner.measurement.permitsRenaming = c.permits;
        auto run = Run(9);
        InfoListener listener(*run);
        run->SetName(QStringLiteral("Own name"));
        EXPECT_EQ(listener.names.size(), c.renamed ? 1 : 0) << c.type << c.permits;
        // After a refusal the name is still empty, so nothing was stored silently either.
        EXPECT_EQ(run->GetName(), c.renamed ? QStringLiteral("Own name") : QString());
    }
}

TEST_F(DataSetInformation, RenamingAnnouncesOnlyANewName)
{
    auto dataSet = MakeDataSet(CountingSegments({1}), &m_owner, 12);
    InfoListener listener(*dataSet);
    dataSet->SetName(QStringLiteral("B"));
    dataSet->SetName(QStringLiteral("B"));
    dataSet->Rename(QStringLiteral("B"));
    // Three calls with the same name give one event: the first changes the name, the others find
    // it already in place.
    EXPECT_EQ(listener.names, QStringList{QStringLiteral("B")});
}

TEST_F(DataSetInformation, TimesComeFromTheRunUntilSet)
{
    const QDateTime start(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);
    const QDateTime stop = start.addSecs(60);
    m_parameters.AddRun(5);
    m_parameters.SetRunParameterValueByRunNumber(5, StartTimeParameterID, start);
    m_parameters.SetRunParameterValueByRunNumber(5, StopTimeParameterID, stop);
    auto run = Run(5);
    EXPECT_EQ(run->GetStartTime(), start);
    EXPECT_EQ(run->GetStopTime(), stop);

    InfoListener listener(*run);
    // A day later than the run's start, so the set's own time cannot be mistaken for the
    // parameter.
    const QDateTime own = start.addDays(1);
    run->SetStartTime(own);
    EXPECT_EQ(run->GetStartTime(), own);
    EXPECT_EQ(listener.startTimes, QList<QDateTime>{own});

    auto other = MakeDataSet(CountingSegments({1}), &m_owner, 12);
    // Without a run to ask and without a time of its own, the set answers an invalid QDateTime.
    EXPECT_FALSE(other->GetStartTime().isValid());
    EXPECT_FALSE(other->GetStopTime().isValid());
}

TEST_F(DataSetInformation, RunModeOrdersTheIndependentValues)
{
    struct Case {
        int groupType;
        int independentVariableType;
        QVariant mode;
        qint32 runMode;
        bool ordered;
    };
    // The order depends on mode and variable type together: type 1 is ordered in mode 0 but not in
    // mode 2, type 2 is ordered in mode 4, and type 3 is not ordered even in mode 0. A mode that
    // is no number, such as "fast", counts as 0. Group 12 is no run, so its stored mode 2 is
    // ignored and 0 is reported.
    const Case cases[] = {
        {RunGroup, 1, 0, 0, true},       {RunGroup, 1, 2, 2, false},    {RunGroup, 2, 4, 4, true},
        {RunGroup, 3, 0, 0, false},      {RunGroup, 1, QStringLiteral("fast"), 0, true},
        {12, 1, 2, 0, true},
    };
    for (const Case& c : cases) {
        const QUuid id = m_parameters.AddRun(6);
        m_parameters.SetRunParameterValueByRunNumber(6, ModeParameterID, c.mode);
        auto dataSet = MakeDataSet(CountingSegments({1}), &m_owner, c.groupType, 6, c.independentVariableType, id);
        EXPECT_EQ(dataSet->GetRunMode(), c.runMode) << c.mode.toString().toStdString();
        EXPECT_EQ(dataSet->HasOrderedIndependentValues(), c.ordered) << c.mode.toString().toStdString();
        EXPECT_EQ(dataSet->IsRunDataSet(), c.groupType == RunGroup);
    }
}

TEST_F(DataSetInformation, NewSymbolsFollowTheSequenceUnlessTheColumnHasAColour)
{
    // The sequence is shared by the whole process, so it is rewound before each use. The first
    // pass reads the expected shapes and colours; the second lets the data sets draw the same
    // ones.
    ZDataSymbol::ResetAutomaticSequence();
    const int firstShape = ZDataSymbol::NextShape();
    const int secondShape = ZDataSymbol::NextShape();
    const ColorValue firstColor = ZDataSymbol::NextPaletteColor();
    const ColorValue secondColor = ZDataSymbol::NextPaletteColor();

    ZDataSymbol::ResetAutomaticSequence();
    auto first = MakeDataSet(CountingSegments({1}), &m_owner);
    auto second = MakeDataSet(CountingSegments({1}), &m_owner);
    EXPECT_EQ(first->GetSymbol()->GetShape(), firstShape);
    EXPECT_EQ(first->GetSymbolColor(), firstColor);
    EXPECT_EQ(second->GetSymbolColor(), secondColor);
    EXPECT_EQ(second->GetSymbol()->GetShape(), secondShape);
    // The pointer is the same on each call: a set gets its symbol once and does not draw another.
    EXPECT_EQ(first->GetSymbol(), first->GetSymbol());

    ZDataSymbol::ResetAutomaticSequence();
    m_owner.usePreferredColor = true;
    auto coloured = MakeDataSet(CountingSegments({1}), &m_owner);
    auto alsoColoured = MakeDataSet(CountingSegments({1}), &m_owner);
    EXPECT_EQ(coloured->GetSymbolColor(), m_owner.preferredColor);
    EXPECT_EQ(alsoColoured->GetSymbolColor(), m_owner.preferredColor);
    EXPECT_EQ(alsoColoured->GetSymbol()->GetShape(), secondShape);
    // A preferred colour replaces the draw from the palette, so the palette is still at its first
    // entry, while the shapes have moved on to the second.
    EXPECT_EQ(ZDataSymbol::NextPaletteColor(), firstColor);
}

TEST_F(DataSetInformation, SettingTheSameSymbolAnnouncesNothing)
{
    auto dataSet = MakeDataSet(CountingSegments({1}), &m_owner);
    InfoListener listener(*dataSet);
    // A copy, so changing its colour below does not touch the set until SetSymbol is called.
    ZDataSymbol symbol = *dataSet->GetSymbol();
    dataSet->SetSymbol(symbol);
    EXPECT_TRUE(listener.symbols.empty());

    symbol.SetColor(0xFF00FF00);
    dataSet->SetSymbol(symbol);
    ASSERT_EQ(listener.symbols.size(), 1u);
    EXPECT_EQ(listener.symbols[0].GetColor(), 0xFF00FF00u);
    EXPECT_EQ(dataSet->GetSymbolColor(), 0xFF00FF00u);
}

TEST_F(DataSetInformation, AscendingValuesMustRiseByMoreThanTheTolerance)
{
    struct Case {
        std::vector<std::vector<double>> segments;
        bool ascending;
    };
    // The rule also holds across segment borders: from 3 to 3.0000000001 the rise is too small,
    // and from 5 to 4 the value falls between two segments of one point each. An empty segment at
    // the end changes nothing.
    const Case cases[] = {
        {{{1, 2, 3}, {3.0000000001, 4}}, false},
        {{{1, 2, 3}, {3.5, 4}}, true},
        {{{1, 2, 3}, {3.5, 4}, {}}, true},
        {{{1, 3, 2}}, false},
        {{{1, 2}, {5}, {4}}, false},
    };
    for (const Case& c : cases) {
        std::vector<SegmentPoints> segments;
        for (const std::vector<double>& values : c.segments)
            segments.push_back({values, values});
        EXPECT_EQ(MakeDataSet(segments)->AreDependentValuesAscending(), c.ascending) << c.segments.size();
    }
}

TEST_F(DataSetInformation, IntervalsAreUniformOnlyWhenEverySegmentSharesThem)
{
    ZDataSet spaced(QUuid::createUuid(), 1, 4095, false, 1, IntervalStorage(0.5, 2), NumberStorage({1, 2}), &m_owner);
    // AddSegment takes the dependent storage first, unlike the constructor above. The new segment
    // starts at 1.0, where the grid of two points with step 0.5 goes on.
    spaced.AddSegment(NumberStorage({3}), IntervalStorage(0.5, 1, 1.0));
    EXPECT_TRUE(spaced.HasUniformIndependentInterval());
    EXPECT_EQ(spaced.GetIndependentInterval(), 0.5);
    EXPECT_FALSE(spaced.HasUniformDependentInterval());
    EXPECT_EQ(spaced.GetDependentInterval(), 0.0);
    EXPECT_FALSE(spaced.HasUniformSampling());
    // Nothing in the set changes here. Equal steps are not enough for uniform sampling; the owner
    // has to confirm it.
    m_owner.uniformInterval = true;
    EXPECT_TRUE(spaced.HasUniformSampling());

    // One segment with another step is enough to lose the common interval, which is then reported
    // as 0.
    spaced.AddSegment(NumberStorage({4}), IntervalStorage(0.25, 1, 2.0));
    EXPECT_FALSE(spaced.HasUniformIndependentInterval());
    EXPECT_EQ(spaced.GetIndependentInterval(), 0.0);
}

TEST_F(DataSetInformation, ExclusionsAreFoundInTheSegmentThatHoldsThem)
{
    auto dataSet = MakeDataSet(CountingSegments({5, 5}));
    EXPECT_FALSE(dataSet->HasExcludedValues());
    QVector<ZExclusionRecord> changes;
    // Index 6 lies in the second segment, which starts at 5. The storage counts from its own
    // start, so position 1 there is index 6 of the set.
    dataSet->FindSegment(6)->GetDependentStorage()->ExcludeRange(1, 1, changes);

    EXPECT_TRUE(dataSet->HasExcludedValues());
    EXPECT_TRUE(dataSet->HasExcludedInRange(6, 6));
    EXPECT_TRUE(dataSet->HasExcludedInRange(3, 8));
    EXPECT_FALSE(dataSet->HasExcludedInRange(5, 5));
    // Index 1 has the same position in the first segment and would be reported if the storage
    // position were used without the segment's start.
    EXPECT_FALSE(dataSet->HasExcludedInRange(1, 1));
    EXPECT_FALSE(dataSet->HasIncludedInRange(6, 6));
    // Included and excluded are not opposites for a range: 5 to 6 holds one of each, so both
    // questions would be answered with true.
    EXPECT_TRUE(dataSet->HasIncludedInRange(5, 6));
}

TEST_F(DataSetInformation, OwnerQueriesAnswerTheOwnersAnswers)
{
    m_owner.usesRecordedRates = true;
    m_owner.recordedRate = 0.02;
    auto dataSet = MakeDataSet(CountingSegments({1}), &m_owner);
    EXPECT_TRUE(dataSet->QueryOwnerFlag());
    EXPECT_EQ(dataSet->GetOwnerValue(), 0.02);
    EXPECT_EQ(dataSet->GetDataMeasurement(), &m_owner.measurement);

    // The token joins both sides: the EUID and unit type come from the owner, the data set id from
    // the set.
    const ZDataToken token = dataSet->GetDataToken();
    EXPECT_EQ(token.GetEUID(), m_owner.GetEUID());
    EXPECT_EQ(token.GetDataSetID(), dataSet->GetDataSetID());
    EXPECT_EQ(token.GetUnitType(), m_owner.token.GetUnitType());
    EXPECT_TRUE(dataSet->MatchesToken(token));
    // The owner part matches here and the data set id does not, which is enough for a mismatch.
    EXPECT_FALSE(dataSet->MatchesToken(ZDataToken(token.GetEUID(), QUuid::createUuid(), 0, 0)));

    auto ownerless = MakeDataSet(CountingSegments({1}));
    EXPECT_FALSE(ownerless->QueryOwnerFlag());
    EXPECT_EQ(ownerless->GetOwnerValue(), 0.0);
    EXPECT_FALSE(ownerless->IsCollectingPending());
    EXPECT_FALSE(ownerless->HasUniformSampling());
    EXPECT_EQ(ownerless->GetDataMeasurement(), nullptr);
    // Without an owner a set does not match even the token it has just given out.
    EXPECT_FALSE(ownerless->MatchesToken(ownerless->GetDataToken()));
}

TEST_F(DataSetInformation, RegularDataSetsAreTheOnesThatAreSaved)
{
    EXPECT_TRUE(MakeDataSet(CountingSegments({1}), &m_owner, 12)->IsRegularDataSet());
    // Same group as the line above; the fixed id alone makes the difference.
    EXPECT_FALSE(MakeDataSet(CountingSegments({1}), &m_owner, 12, 1, 1, MonitorDataSetID)->IsRegularDataSet());
    EXPECT_FALSE(MakeDataSet(CountingSegments({1}), &m_owner, CalibrationRunGroup)->IsRegularDataSet());
}

TEST_F(DataSetInformation, OffsetsAndKindsComeFromTheFirstSegment)
{
    auto dataSet = MakeDataSet(CountingSegments({3}));
    // The offset is set on the dependent storage alone, so the independent offset must stay 0.
    dataSet->FindSegment(0)->GetDependentStorage()->SetDataOffset(5.0);
    EXPECT_TRUE(dataSet->DependentSupportsDataOffset());
    EXPECT_TRUE(dataSet->IndependentSupportsDataOffset());
    EXPECT_EQ(dataSet->GetDependentDataOffset(), 5.0);
    EXPECT_EQ(dataSet->GetIndependentDataOffset(), 0.0);
    EXPECT_EQ(dataSet->GetDependentValueKind(), 1);

    ZDataSet loading(nullptr);
    EXPECT_FALSE(loading.DependentSupportsDataOffset());
    EXPECT_EQ(loading.GetIndependentDataOffset(), 0.0);
    EXPECT_EQ(loading.GetDependentValueKind(), 0);
    EXPECT_FALSE(loading.HasUniformIndependentInterval());
    // With no values there is no pair that fails to rise, so the answer is true, whereas a common
    // interval needs at least one segment.
    EXPECT_TRUE(loading.AreDependentValuesAscending());
}

TEST_F(DataSetInformation, FreshDataSetHasNoTransactionsAndNoFrames)
{
    auto dataSet = MakeDataSet(CountingSegments({3}));
    EXPECT_FALSE(dataSet->HasTransactions());
    EXPECT_FALSE(dataSet->HasDeletedBlocks());
    EXPECT_FALSE(dataSet->HasOffsetTransactions());
    EXPECT_EQ(dataSet->GetFillCount(), 0u);
    EXPECT_TRUE(dataSet->IsDataAvailable());
    EXPECT_EQ(dataSet->AsAggregateDataSet(), nullptr);
    // The casts turn the object into the base that the getter returns, since the address of a base
    // may differ from that of the whole object. Both read interfaces must lead back to the same
    // information part.
    EXPECT_EQ(dataSet->GetDataRead(), static_cast<ZData::IDataRead*>(dataSet.get()));
    EXPECT_EQ(dataSet->GetDataRead()->GetDataInfo(), static_cast<ZData::IDataInfo*>(dataSet.get()));
    EXPECT_EQ(dataSet->GetDataReadFilter()->GetDataInfo(), static_cast<ZData::IDataInfo*>(dataSet.get()));
}

}  // namespace

}  // namespace ZDataSetInfoTests
