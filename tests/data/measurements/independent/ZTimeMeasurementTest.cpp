/*
 * Checks a time column in its two roles: a master with a name of its own, and a follower, built
 * with a pointer to a master, that answers with the master's name and repeats its notices. Both
 * start with one live data set and gain further data sets from the runs of the columns they are
 * associated with. The fixture holds a master outside the repository, and a test that needs it
 * found there hands it over. The remaining cases save and reload data set symbols through XML and
 * look at the time columns the repository makes itself.
 */
#include "data/measurements/independent/ZTimeMeasurement.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/independent/IndependentColumnSupport.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/sources/ZDataSourceEventArgs.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/ZDataToken.h"

#include <gtest/gtest.h>

#include <QtCore/QVariant>
#include <QtXml/QDomDocument>

#include <memory>

namespace {

// Index caches count 0, 1, 2...; a follower's interval caches step 0.1.
double LiveInterval(const ZDataSet& dataSet)
{
    // The -1.0 matches no expected interval, so a live data set without a uniform interval fails
    // the comparison.
    return dataSet.HasUniformIndependentInterval() ? dataSet.GetIndependentInterval() : -1.0;
}

// Counts the name and number-format notices of a column.
class SourceNoticeLog : public ZEventHandlerHost {
public:
    explicit SourceNoticeLog(ZData::IDataSource& source)
    {
        source.NameChanged.AddHandler(
            ZTwoArgDelegate<SourceNoticeLog, SourceNoticeLog, ZData::IDataSource&, ZData::ZNameChangedEventArgs&>(
                this, &SourceNoticeLog::OnName));
        source.NumberFormatterChanged.AddHandler(
            ZTwoArgDelegate<SourceNoticeLog, SourceNoticeLog, ZData::IDataSource&,
                            ZData::ZNumberFormatterChangedEventArgs&>(this, &SourceNoticeLog::OnFormat));
    }

    // Keeps each new name in order, so a notice passed on twice would show up as a second entry.
    QStringList names;
    int formats = 0;

private:
    void OnName(ZData::IDataSource&, ZData::ZNameChangedEventArgs& args) { names.append(args.newName); }
    void OnFormat(ZData::IDataSource&, ZData::ZNumberFormatterChangedEventArgs&) { ++formats; }
};

class TimeMeasurementTest : public TestSupport::IndependentColumnTest {
protected:
    void SetUp() override
    {
        IndependentColumnTest::SetUp();
        // Built without a master pointer and with the date-time flag off: a plain time column that
        // others can follow.
        master = std::make_unique<ZTimeMeasurement>(QUuid::createUuid(), false);
    }
    void TearDown() override
    {
        // Does nothing when a test has already released the pointer to the repository.
        master.reset();
        IndependentColumnTest::TearDown();
    }

    std::unique_ptr<ZTimeMeasurement> master;
};

TEST_F(TimeMeasurementTest, ANewMasterHasOnlyItsLiveDataSetOnIndexCachesAndTheAutoRunOnce)
{
    ASSERT_EQ(master->GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);
    const ZDataSet* live = master->GetDataSetByID(MonitorDataSetID);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->GetDataGroupType(), 1);
    EXPECT_EQ(live->GetDataGroupNumber(), -2);
    EXPECT_DOUBLE_EQ(LiveInterval(*live), 1.0);
    EXPECT_EQ(live->GetIndependentVariableType(), 0);
    EXPECT_FALSE(master->IsHidden());
    EXPECT_TRUE(master->IsPersistent());
    EXPECT_EQ(master->GetDataSourceType(), 1002);
    EXPECT_DOUBLE_EQ(master->GetSamplePeriod(), 1.0);

    ZDataParameterManager* manager = ZDataRepository::GetDataParameterManager();
    // Run numbers are looked up as unsigned, so -2 wraps round, to 4294967294 with a 32-bit uint.
    // The cast must match the live data set's group number of -2 for the row to be found.
    const QUuid row = manager->GetRunIDForRunNumber(static_cast<uint>(-2));
    EXPECT_EQ(row, MonitorDataSetID);
    QVariant name;
    QVariant mode;
    manager->GetRunParameterValue(name, MonitorDataSetID, RunNameParameterID);
    manager->GetRunParameterValue(mode, MonitorDataSetID, ModeParameterID);
    EXPECT_EQ(name.toString(), QStringLiteral("!Auto!"));
    EXPECT_EQ(mode.toInt(), 1);
    // Taken after the first column has made the automatic run, so an unchanged count shows that
    // the second column shares that run instead of adding another.
    const int runs = manager->GetRunCount();
    ZTimeMeasurement second(QUuid::createUuid(), true);
    EXPECT_EQ(manager->GetRunCount(), runs);
    EXPECT_EQ(second.GetIndependentKind(), ZData::IIndependentMeasurement::DateTimeKind);
    EXPECT_EQ(second.GetNumberFormatter().GetOutputFormatMode(), 4);
}

TEST_F(TimeMeasurementTest, AFollowerAnswersFromItsMasterAndRepeatsItsNotices)
{
    // The third argument makes this a follower, which turns round two answers of a master: it is
    // hidden and it is not persistent.
    ZTimeMeasurement follower(QUuid::createUuid(), false, master.get());
    EXPECT_TRUE(follower.IsHidden());
    EXPECT_FALSE(follower.IsPersistent());
    const ZDataSet* live = follower.GetLiveDataSet();
    ASSERT_NE(live, nullptr);
    // A follower's live data set steps by 0.1, where the master's counts by 1.
    EXPECT_DOUBLE_EQ(LiveInterval(*live), 0.1);
    EXPECT_EQ(live->GetIndependentVariableType(), 1);
    EXPECT_EQ(follower.GetLongName(), master->GetLongName());
    EXPECT_EQ(follower.GetBaseUnit(), 256);

    SourceNoticeLog notices(follower);
    master->SetLongName(QStringLiteral("Elapsed"));
    EXPECT_EQ(follower.GetLongName(), QStringLiteral("Elapsed"));
    // The name test the repository's index asks agrees with the name.
    EXPECT_TRUE(follower.HasLongName(QStringLiteral("Elapsed")));
    // The qualified call gives the name stored in the follower itself, which must stop matching
    // once the master has been renamed.
    EXPECT_FALSE(follower.HasLongName(follower.ZDataSource::GetLongName()));
    EXPECT_EQ(notices.names, QStringList{QStringLiteral("Elapsed")});

    const ZNumberFormatter same = follower.GetNumberFormatter();
    // The format is unchanged, yet notices are still raised. One call gives two of them because it
    // also reaches the master, whose notice comes back through the follower.
    follower.SetNumberFormatter(same);
    EXPECT_EQ(notices.formats, 2) << "its own notice and the master's, passed on";
}

TEST_F(TimeMeasurementTest, AFollowerFallsBackToItsMasterWhenItHasNoOtherAssociation)
{
    auto* sensor = AddSource();
    AddRun(*sensor, QUuid::createUuid(), 1, {0.0, 0.1});
    // The follower has to be built before the release below, since master.get() is null from then
    // on.
    ZTimeMeasurement follower(QUuid::createUuid(), false, master.get());
    // The follower's master must be found in the repository.
    repository->AddDataSource(master.release());
    // The fixture no longer holds the master, so its address is taken from the follower.
    ZTimeMeasurement* registered = static_cast<ZTimeMeasurement*>(follower.GetMaster());

    follower.AssociateWithMaster();
    ASSERT_EQ(follower.GetAssociationCount(), 1);
    EXPECT_EQ(follower.GetAssociation(0)->GetSourceObject(), registered);

    // A real source takes the master's place instead of joining it, so the count stays at 1.
    follower.AddAssociation(sensor->GetDataToken());
    ASSERT_EQ(follower.GetAssociationCount(), 1);
    EXPECT_EQ(follower.GetAssociation(0)->GetSourceObject(), sensor);

    // Removing the last other source brings the master back by itself, without another
    // AssociateWithMaster call.
    follower.RemoveAssociation(sensor->GetDataToken());
    ASSERT_EQ(follower.GetAssociationCount(), 1);
    EXPECT_EQ(follower.GetAssociation(0)->GetSourceObject(), registered);
}

TEST_F(TimeMeasurementTest, AColumnWithOnlyItsLiveDataSetMakesOneForTheRunItFollowsFirst)
{
    auto* sensor = AddSource();
    const QUuid first = QUuid::createUuid();
    AddRun(*sensor, first, 3, {0.0, 0.1, 0.2});
    // A second run that is not followed; the data set made below must come from run 3 and not from
    // this one.
    AddRun(*sensor, QUuid::createUuid(), 4, {0.0, 0.1});
    ZTimeMeasurement follower(QUuid::createUuid(), false, master.get());
    // With no association there is no run to copy, so the call leaves just the live data set.
    follower.EnsureInitialDataSet();
    EXPECT_EQ(follower.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1) << "nothing followed yet";

    // A batch holds the synchronisation back, so only the live data set is there.
    follower.BeginBatchUpdate();
    ZDataToken firstRun = sensor->GetDataToken();
    // Narrows the copied token to one run, so the association names the data set to follow.
    firstRun.SetDataSetID(first);
    follower.AddAssociation(firstRun);
    ASSERT_EQ(follower.GetAssociationCount(), 1);
    ASSERT_EQ(follower.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 1);

    follower.EnsureInitialDataSet();
    ASSERT_EQ(follower.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 2);
    const ZDataSet* made = follower.GetDataSetByID(first);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDataGroupType(), ZDataMeasurement::RunGroupType);
    // The new data set takes over the id, the group number 3 and the 3 samples of the followed
    // run.
    EXPECT_EQ(made->GetDataGroupNumber(), 3);
    EXPECT_EQ(made->GetSampleCount(), 3u) << "filled from the followed run";

    // The column now has a data set besides the live one, so a second call adds nothing.
    follower.EnsureInitialDataSet();
    EXPECT_EQ(follower.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), 2) << "only a first one";
    follower.EndBatchUpdate();

    follower.SuspendDataSets(true);
    // Counted after the suspension and used as the base line: EnsureInitialDataSet must not bring
    // back what was suspended.
    const int suspended = follower.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter);
    follower.EnsureInitialDataSet();
    EXPECT_EQ(follower.GetDataSetCount(ZDataMeasurement::AllDataSetsFilter), suspended);
    EXPECT_EQ(follower.GetDataSetByID(first), nullptr) << "suspended data sets stay gone";
}

TEST_F(TimeMeasurementTest, SymbolsSurviveASaveAndReachTheirDataSetsOnceWhenLoaded)
{
    auto* sensor = AddSource();
    const QUuid run = QUuid::createUuid();
    AddRun(*sensor, run, 3, {0.0, 0.1});
    master->AddAssociation(sensor->GetDataToken());
    ZDataSymbol symbol;
    symbol.SetShape(5);
    // The association above has already made a data set under the run's own id, which is why it
    // can be looked up here.
    master->GetDataSetByID(run)->SetSymbol(symbol);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    master->SaveToXml(element);
    const QDomNodeList attributes = element.elementsByTagName(QStringLiteral("DataSetAttributes"));
    ASSERT_EQ(attributes.count(), 1) << "the live data set is not saved";
    // The saved entry is tied to the run by its group number, and the same 3 is the key under
    // which the symbol waits after loading.
    EXPECT_EQ(attributes.at(0).toElement().attribute(QStringLiteral("DataGroupNumber")), QStringLiteral("3"));

    ZTimeMeasurement loaded(QUuid::createUuid(), false);
    ASSERT_TRUE(loaded.LoadFromXml(element));
    // The loaded column has no data set for run 3 yet, so the symbol is kept aside until one
    // appears.
    ASSERT_TRUE(loaded.PendingDataSetSymbols().contains(3));
    // Associating the sensor makes the data set for run 3, which takes the waiting symbol and
    // removes it from the pending ones.
    loaded.AddAssociation(sensor->GetDataToken());
    ZDataSet* restored = loaded.GetDataSetByID(run);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetSymbol()->GetShape(), 5);
    EXPECT_TRUE(loaded.PendingDataSetSymbols().isEmpty()) << "a symbol is given once";

    ZTimeMeasurement follower(QUuid::createUuid(), false, &loaded);
    QDomElement empty = document.createElement(QStringLiteral("DataSource"));
    // A follower writes neither attributes nor children, in line with its not being persistent.
    follower.SaveToXml(empty);
    EXPECT_FALSE(empty.hasAttributes());
    EXPECT_FALSE(empty.hasChildNodes());
}

TEST_F(TimeMeasurementTest, TheRepositoryMakesTheMasterTimeAndDateTimeColumnsHoldingAUse)
{
    const ZDataToken time = repository->GetMasterTimeToken();
    const ZDataToken dateTime = repository->GetMasterDateTimeToken();
    EXPECT_EQ(time.GetDataSourceType(), 1002u);
    EXPECT_NE(time.GetEUID(), dateTime.GetEUID());
    // The cast gives null for a column of another kind, so the check below covers both a missing
    // column and a wrong type.
    auto* column = dynamic_cast<ZTimeMeasurement*>(repository->GetDataSource(dateTime.GetEUID()));
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(column->IsDateTime());
    // The single use is the one the repository holds itself, as nothing in this test adds another.
    EXPECT_EQ(column->GetUseCount(), 1);
    // Asking by kind must lead to the same column as the master time token, not to a second one.
    EXPECT_EQ(repository->GetIndependentSourceToken(ZData::IIndependentMeasurement::TimeKind).GetEUID(),
              time.GetEUID());
}

}  // namespace
