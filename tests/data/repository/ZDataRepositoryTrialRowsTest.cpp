/*
 * Checks when the repository reports that a trial's row changed. A small listener subscribes to
 * the repository's event and turns each report into a line of text and an id; the tests set trial,
 * run and preset values and compare what was collected. Because the listener hears nothing from
 * before its construction, each test prepares its trials and parameters first and creates the log
 * afterwards.
 */
#include "data/parameters/ParameterColumnFixture.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/measurements/base/TrialEventArgs.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace {

// The repository's trial-row reports as "number id-matches flag" lines.
class TrialRowLog final : public ZEventHandlerHost {
public:
    explicit TrialRowLog(ZDataRepository& repository)
    {
        using Delegate = ZTwoArgDelegate<TrialRowLog, TrialRowLog, ZData::IRepository&, ZData::TrialEventArgs&>;
        repository.TrialRowChanged.AddHandler(Delegate(this, &TrialRowLog::OnRowChanged));
    }

    // Both lists grow by one entry per report, so equal positions belong to the same event.
    QStringList lines;
    QList<QUuid> ids;

private:
    void OnRowChanged(ZData::IRepository&, ZData::TrialEventArgs& args)
    {
        // The suffixes appear only when set: trial 2 without info or flag gives "row 2", with both
        // it gives "row 2 info flag". An expected "row 2" thus also proves that neither was
        // passed.
        lines.append(QStringLiteral("row %1%2%3")
                         .arg(args.trialNumber)
                         .arg(args.trialInfo != nullptr ? QStringLiteral(" info") : QString())
                         .arg(args.flag ? QStringLiteral(" flag") : QString()));
        ids.append(args.trialId);
    }
};

using RepositoryTrialRowsTest = TestSupport::ParameterColumnTest;

TEST_F(RepositoryTrialRowsTest, AChangedTrialValueIsReportedAsThatTrialsRowChanging)
{
    AddTrial(1);
    const QUuid second = AddTrial(2);
    const QUuid dose = AddTrialParameter();
    TrialRowLog log(*repository);

    ASSERT_EQ(m->SetDataParameterValueByTrialNumber(2, dose, 5.0), 0);
    EXPECT_EQ(log.lines, (QStringList{"row 2"}));
    EXPECT_EQ(log.ids, (QList<QUuid>{second}));

    m->SetDataParameterValue(second, TrialNameParameterID, QStringLiteral("Renamed"), true, false);
    EXPECT_EQ(log.lines.size(), 2) << "a built-in value is a value of the row too";
}

TEST_F(RepositoryTrialRowsTest, MakingATrialAndChangingRunsOrPresetsAreNoTrialRowChanges)
{
    const QUuid first = AddTrial(1);
    const QUuid colour = AddRunParameter();
    const QUuid dose = AddTrialParameter();
    TrialRowLog log(*repository);

    // Made after the log is listening, unlike the first trial, so the values a new trial starts
    // with would show up here.
    AddTrial(2);
    EXPECT_TRUE(log.lines.isEmpty()) << "a new trial's values belong to its TrialAdded";
    const QUuid run = AddRun(1, 1);
    m->SetRunParameterValue(run, colour, QStringLiteral("red"), true, false);
    EXPECT_TRUE(log.lines.isEmpty()) << "run rows are not trial rows";
    ASSERT_EQ(m->SetParameterPreset(dose, first, 3.0), 0);
    EXPECT_TRUE(log.lines.isEmpty()) << "a preset names no row";

    m->SetDataParameterValueByTrialNumber(2, dose, 1.0);
    EXPECT_EQ(log.lines, (QStringList{"row 2"})) << "the trial made quietly is followed afterwards";
}

TEST_F(RepositoryTrialRowsTest, ARestartedRepositoryFollowsTheTrialRowsOnce)
{
    AddTrial(1);
    const QUuid dose = AddTrialParameter();
    // The fixture's pointer is used on without being fetched again, so this call must leave the
    // running instance in place. Following twice would give "row 1" two times for the one change.
    ZDataRepository::Create();
    TrialRowLog log(*repository);
    m->SetDataParameterValueByTrialNumber(1, dose, 2.0);
    EXPECT_EQ(log.lines, (QStringList{"row 1"})) << "a second Create does not follow twice";
}

}  // namespace
