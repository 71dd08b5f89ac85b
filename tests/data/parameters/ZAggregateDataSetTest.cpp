/*
 * Checks that an aggregate data set shows the rows of several trials for one parameter column and
 * follows changes to its members. The fixture fills the store first and then makes a run column
 * and a trial column over it. A test gets an aggregate from a column, changes its members through
 * the column by ID or on the aggregate itself, and compares the rows as text. Row order, result
 * codes and a round trip through XML are covered.
 */
#include "data/parameters/ParameterColumnFixture.h"

#include "data/parameters/ParameterColumnNames.h"
#include "data/parameters/ZAggregateDataSet.h"
#include "data/parameters/ZDataParameterMeasurement.h"

#include <QtXml/QDomDocument>

#include <memory>

namespace TestSupport {
namespace {

// Trials 1, 2 and 3 holding runs {3}, {4, 5, 6} and {1, 2}, and a run and
// a trial parameter column made after them.
class AggregateTest : public ParameterColumnTest {
protected:
    void SetUp() override
    {
        ParameterColumnTest::SetUp();
        for (uint trial = 1; trial <= 3; ++trial)
            trials.append(AddTrial(trial));
        // Each pair is a run number and its trial number. Trial 3 holds the lowest runs, so an
        // order by trial gives runs 3, 4, 5, 6, 1, 2, which cannot be mistaken for an order by
        // run.
        const QList<QPair<uint, uint>> runsOfTrials = {{1, 3}, {2, 3}, {3, 1}, {4, 2}, {5, 2}, {6, 2}};
        for (const auto& [run, trial] : runsOfTrials)
            AddRun(run, trial);
        runColumn = std::make_unique<ZDataParameterMeasurement>(1, AddRunParameter());
        const QUuid dose = AddTrialParameter();
        for (uint trial = 1; trial <= 3; ++trial)
            m->SetDataParameterValueByTrialNumber(trial, dose, trial * 10);
        trialColumn = std::make_unique<ZDataParameterMeasurement>(2048, dose);
    }
    void TearDown() override
    {
        // The columns go while what the base fixture set up is still there, so its own TearDown
        // comes last.
        runColumn.reset();
        trialColumn.reset();
        ParameterColumnTest::TearDown();
    }

    // Creation answers with a token, so the data set is looked up again by the ID in it. The
    // pointer is borrowed from the column: do not delete it or use it once the column is reset. It
    // is null if the ID is not found or the data set is no aggregate.
    ZAggregateDataSet* NewAggregate(ZDataParameterMeasurement& column)
    {
        const ZDataToken token = column.CreateAggregateDataSet(QUuid(), false);
        ZDataSet* dataSet = column.GetDataSetByID(token.GetDataSetID());
        return dataSet != nullptr ? dataSet->AsAggregateDataSet() : nullptr;
    }

    // Indexed by trial number minus one.
    QList<QUuid> trials;
    std::unique_ptr<ZDataParameterMeasurement> runColumn;
    std::unique_ptr<ZDataParameterMeasurement> trialColumn;
};

TEST_F(AggregateTest, MembersAreOrderedByTrialNumberWhateverTheOrderTheyCameIn)
{
    ZAggregateDataSet* aggregate = NewAggregate(*runColumn);
    ASSERT_NE(aggregate, nullptr);
    EXPECT_EQ(aggregate->GetDataGroupType(), 13);
    for (int trial : {3, 1, 2})
        EXPECT_EQ(runColumn->AddToAggregate(aggregate->GetDataSetID(), trials[trial - 1]), ZDataResultCode::NoError);
    EXPECT_EQ(Rows(*aggregate), (QStringList{"3:3", "4:4", "5:5", "6:6", "1:1", "2:2"}));
    EXPECT_EQ(aggregate->GetContainedDataSetIDs(), (QList<QUuid>{trials[0], trials[1], trials[2]}));
    // Row 0 is run 3, so mid(1, 2) picks runs 4 and 5. The text red is no number and shows as an
    // empty value, but its row stays.
    m->SetRunParameterValueByRunNumber(4, runColumn->GetEUID(), QStringLiteral("2.5"));
    m->SetRunParameterValueByRunNumber(5, runColumn->GetEUID(), QStringLiteral("red"));
    EXPECT_EQ(Values(*aggregate).mid(1, 2), (QStringList{"2.5", ""})) << "rows show the current values";

    EXPECT_EQ(aggregate->AddContainedDataSet(trials[1]), ZDataResultCode::NoError);
    EXPECT_EQ(aggregate->GetSampleCount(), 6u) << "a member already there adds no second block";
    EXPECT_EQ(aggregate->AddContainedDataSet(QUuid::createUuid()), ZDataResultCode::AggregateDataSetNotFound);
}

TEST_F(AggregateTest, ATrialColumnGivesARowPerRunOrOneRowPerTrial)
{
    // Trial 4 gets neither runs nor a dose. It is still accepted as a member, so it can show up
    // once the row rule changes.
    const QUuid empty = AddTrial(4);
    ZAggregateDataSet* aggregate = NewAggregate(*trialColumn);
    ASSERT_NE(aggregate, nullptr);
    for (const QUuid& trial : {trials[0], empty, trials[2]})
        EXPECT_EQ(aggregate->AddContainedDataSet(trial), ZDataResultCode::NoError);
    EXPECT_EQ(Rows(*aggregate), (QStringList{"1:1", "3:3", "3:3"})) << "trial 4 has no runs, so no row";
    EXPECT_TRUE(aggregate->ContainsDataSet(empty));

    // The switch acts on members already there: trial 3 shrinks from two rows to one and trial 4
    // gains a row. Trial 4 has no dose, so its value is left out of the comparison.
    aggregate->SetOneRowPerRun(false);
    EXPECT_EQ(Rows(*aggregate), (QStringList{"1:1", "3:3", "4:4"}));
    EXPECT_EQ(Values(*aggregate).mid(0, 2), (QStringList{"10", "30"}));
}

TEST_F(AggregateTest, RemovingWithKeepAndRestoringGivesTheSameRowsBack)
{
    ZAggregateDataSet* aggregate = NewAggregate(*runColumn);
    ASSERT_NE(aggregate, nullptr);
    const QUuid id = aggregate->GetDataSetID();
    EXPECT_EQ(runColumn->AddListToAggregate(id, trials), ZDataResultCode::NoError);
    const QStringList all = Rows(*aggregate);

    // The last argument keeps the removed member for RestoreToAggregate. Kept or not, it no longer
    // counts as a member, so removing it again fails.
    EXPECT_EQ(runColumn->RemoveFromAggregate(id, trials[1], true), ZDataResultCode::NoError);
    EXPECT_EQ(Rows(*aggregate), (QStringList{"3:3", "1:1", "2:2"}));
    EXPECT_EQ(runColumn->RemoveFromAggregate(id, trials[1], true), ZDataResultCode::AggregateDataSetNotFound);
    EXPECT_EQ(runColumn->AggregateContains(id, trials[1]), ZDataResultCode::NoDataParameterInformation);

    // The block returns to its place between trials 1 and 3. Restoring uses up what was kept, so a
    // second restore finds nothing.
    EXPECT_EQ(runColumn->RestoreToAggregate(id, trials[1]), ZDataResultCode::NoError);
    EXPECT_EQ(Rows(*aggregate), all);
    EXPECT_EQ(runColumn->RestoreToAggregate(id, trials[1]), ZDataResultCode::AggregateDataSetNotFound);
    EXPECT_EQ(runColumn->RemoveListFromAggregate(id, {}, false), ZDataResultCode::TextReadNotSupported);
    EXPECT_EQ(runColumn->RemoveListFromAggregate(id, {trials[0], trials[2]}, false), ZDataResultCode::NoError);
    EXPECT_EQ(Rows(*aggregate), (QStringList{"4:4", "5:5", "6:6"}));
    EXPECT_EQ(runColumn->ClearAggregate(id), ZDataResultCode::NoError);
    EXPECT_EQ(aggregate->GetSampleCount(), 0u);
    // When adding, an unknown aggregate ID gives another code than an unknown member ID.
    EXPECT_EQ(runColumn->AddToAggregate(QUuid::createUuid(), trials[0]), ZDataResultCode::NoDataParameterInformation);
}

TEST_F(AggregateTest, AMemberFollowsItsTrialsRuns)
{
    ZAggregateDataSet* aggregate = NewAggregate(*runColumn);
    ASSERT_NE(aggregate, nullptr);
    aggregate->AddContainedDataSet(trials[0]);
    aggregate->AddContainedDataSet(trials[2]);
    // Runs 7 and 8 join trial 1 after it became a member. Its refreshed block grows to 3, 7, 8 in
    // place, ahead of trial 3's runs, although their numbers are the highest.
    AddRun(7, 1);
    AddRun(8, 1);
    EXPECT_EQ(aggregate->UpdateContainedDataSet(trials[0]), ZDataResultCode::NoError);
    EXPECT_EQ(Rows(*aggregate), (QStringList{"3:3", "7:7", "8:8", "1:1", "2:2"}));
    EXPECT_EQ(aggregate->UpdateContainedDataSet(trials[1]), ZDataResultCode::AggregateDataSetNotFound);
}

TEST_F(AggregateTest, OnlyTheMembersAreSavedAndLoadingRebuildsTheRows)
{
    // The order of creation matters: kept comes second and so has number 2, which the check of the
    // next number at the end relies on.
    ZAggregateDataSet* unsaved = NewAggregate(*runColumn);
    ZAggregateDataSet* kept = NewAggregate(*runColumn);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(unsaved, nullptr);
    kept->AddContainedDataSet(trials[2]);
    kept->AddContainedDataSet(trials[0]);
    runColumn->SetAggregateNotSaved(unsaved->GetDataSetID(), true);

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    runColumn->SaveToXml(element);
    QDomElement saved = element.firstChildElement(ParameterColumnNames::DataSet);
    ASSERT_FALSE(saved.isNull());
    EXPECT_TRUE(saved.nextSiblingElement(ParameterColumnNames::DataSet).isNull()) << "the unsaved one is left out";
    EXPECT_TRUE(saved.firstChildElement(QStringLiteral("DataSegmentElement")).isNull());
    QStringList members;
    for (QDomElement child = saved.firstChildElement(ParameterColumnNames::ContainedDataSet); !child.isNull();
         child = child.nextSiblingElement(ParameterColumnNames::ContainedDataSet))
        members.append(child.attribute(ParameterColumnNames::ContainedDataSetID));
    EXPECT_EQ(members, (QStringList{trials[0].toString(), trials[2].toString()}));

    // Copied before the reset, since kept goes away with its column.
    const QUuid id = kept->GetDataSetID();
    const QStringList rows = Rows(*kept);
    runColumn.reset();
    ZDataParameterMeasurement loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    ZDataSet* reloaded = loaded.GetDataSetByID(id);
    ASSERT_NE(reloaded, nullptr);
    ASSERT_NE(reloaded->AsAggregateDataSet(), nullptr);
    EXPECT_EQ(Rows(*reloaded), rows);
    // With 2 as the highest loaded number the next is 3; counting the loaded data sets would give
    // 2.
    const ZDataToken next = loaded.CreateAggregateDataSet(QUuid(), false);
    EXPECT_FALSE(next.GetDataSetID().isNull());
    EXPECT_EQ(loaded.GetDataSetByID(next.GetDataSetID())->GetDataGroupNumber(), 3)
        << "the counter passes the highest loaded number";
}

}  // namespace
}  // namespace TestSupport
