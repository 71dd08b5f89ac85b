/*
 * Checks what a parameter column shows when it is built over trials, runs and values already in
 * the store. The first constructor argument is 1 for a run column and 2048 for a trial column, and
 * most tests compare the rows each kind lists. Others cover reading values as numbers, the number
 * format, creation through the repository and saving to XML. The fixture supplies the store `m`,
 * the repository and the helpers that turn data sets into text.
 */
#include "data/parameters/ParameterColumnFixture.h"

#include "data/parameters/ZDataParameterMeasurement.h"

#include <QtXml/QDomDocument>

#include <memory>

namespace TestSupport {
namespace {

class ParameterColumnViewTest : public ParameterColumnTest {};

TEST_F(ParameterColumnViewTest, ARunColumnListsTrialByTrialWithAPlaceholderForATrialWithoutRuns)
{
    AddTrial(1);
    AddTrial(2);
    AddTrial(3);
    AddRun(1, 1);
    AddRun(2, 3);
    AddRun(3, 3);
    // Built after the trials and runs, so the rows below come from reading the store and not from
    // events.
    ZDataParameterMeasurement column(1, AddRunParameter());
    EXPECT_EQ(column.GetDataSourceType(), 1014);
    ASSERT_NE(column.GetAcrossRunsDataSet(), nullptr);
    EXPECT_EQ(column.GetAcrossTrialsDataSet(), nullptr);
    // Rows go trial by trial. Trial 2 has no run, so "0:t2" holds its place between run 1 of trial
    // 1 and runs 2 and 3 of trial 3.
    EXPECT_EQ(Rows(*column.GetAcrossRunsDataSet()), (QStringList{"1:1", "0:t2", "2:2", "3:3"}));
    EXPECT_EQ(column.GetDataSetIDForDataGroup(2049), AllRunsDataSetID);
    // The current data set of a run column is that of the last run; in the trial column tested
    // next it is that of the last trial with a value.
    EXPECT_EQ(column.GetCurrentDataSetID(), m->GetRunIDForRunNumber(3));

    ZDataSet* third = column.GetDataSetByID(m->GetTrialIDForTrialNumber(3));
    ASSERT_NE(third, nullptr) << "each trial has its data set";
    EXPECT_EQ(third->GetName(), QStringLiteral("Trial 3"));
    EXPECT_EQ(Rows(*third), (QStringList{"2:2", "3:3"}));
    EXPECT_EQ(column.GetDataSetCount(0x10000), 3);
    EXPECT_EQ(column.GetDataSetCount(0x1), 3);
}

TEST_F(ParameterColumnViewTest, ATrialColumnListsOnlyTrialsWithAValue)
{
    for (uint trial = 1; trial <= 3; ++trial)
        AddTrial(trial);
    AddRun(1, 1);
    AddRun(2, 1);
    const QUuid dose = AddTrialParameter();
    m->SetDataParameterValueByTrialNumber(1, dose, QStringLiteral("4"));
    m->SetDataParameterValueByTrialNumber(3, dose, QStringLiteral("6"));
    ZDataParameterMeasurement column(2048, dose);
    EXPECT_EQ(column.GetDataSourceType(), 1015);
    ASSERT_NE(column.GetAcrossTrialsDataSet(), nullptr);
    // Trial 2 has no value and is left out, with no placeholder.
    EXPECT_EQ(Rows(*column.GetAcrossTrialsDataSet()), (QStringList{"1:1", "3:3"}));
    // Across runs, a trial's value appears once for each of its runs: trial 1 has two runs and
    // gives 4 twice. Trial 3 has a value but no run and still gets one row.
    EXPECT_EQ(Rows(*column.GetAcrossRunsDataSet()), (QStringList{"1:1", "1:1", "3:3"}));
    EXPECT_EQ(Values(*column.GetAcrossRunsDataSet()), (QStringList{"4", "4", "6"}));
    EXPECT_EQ(column.GetCurrentDataSetID(), m->GetTrialIDForTrialNumber(3));
}

TEST_F(ParameterColumnViewTest, AReadFilterLimitsTheRowsToItsTrials)
{
    for (uint trial = 1; trial <= 3; ++trial) {
        AddTrial(trial);
        AddRun(trial, trial);
    }
    ZDataParameterMeasurement column(1, AddRunParameter());
    ZDataSet& across = *column.GetAcrossRunsDataSet();
    // The filter sets the order as well as the choice: asking for 3 and then 1 lists trial 3
    // first.
    across.SetFilter(1, QList<int>{3, 1});
    EXPECT_EQ(Rows(across), (QStringList{"3:3", "1:1"}));
    across.ClearFilter();
    EXPECT_EQ(Rows(across), (QStringList{"1:1", "2:2", "3:3"}));
}

TEST_F(ParameterColumnViewTest, AnswersThatDependOnTheDataSet)
{
    ZDataParameterMeasurement column(2048, AddTrialParameter());
    // Starts as a real id, so that finding it null afterwards proves that the call cleared it.
    QUuid euid = QUuid::createUuid();
    EXPECT_EQ(column.GetDataSetIndependentVariable(AllRunsDataSetID, euid), 7);
    EXPECT_TRUE(euid.isNull());
    EXPECT_EQ(column.GetDataSetIndependentVariable(AllTrialsDataSetID, euid), 8);
    // A fresh id matches no data set of the column, which shows the answer for ids other than the
    // two aggregate ones.
    EXPECT_EQ(column.GetDataSetIndependentVariable(QUuid::createUuid(), euid), 2);
    EXPECT_EQ(column.GetAggregateDataSetOwner(), static_cast<ZData::IAggregateDataSetOwner*>(&column));
    EXPECT_TRUE(column.IsUserEditable());
}

TEST_F(ParameterColumnViewTest, TheRunNumberColumnShowsNoDecimals)
{
    ZDataParameterMeasurement numbers(1, RunNumberParameterID);
    EXPECT_EQ(numbers.GetNumberFormatter().GetOutputFormatMode(), ZNumberFormatter::kFixedDecimals);
    EXPECT_EQ(numbers.GetNumberFormatter().GetFixedDecimals(), 0);
    // The counterpart: an ordinary run parameter does show decimals, so the 0 above is special to
    // the run number.
    ZDataParameterMeasurement other(1, AddRunParameter());
    EXPECT_NE(other.GetNumberFormatter().GetFixedDecimals(), 0);
}

// Values of run 1 in a run column and of trial 1 in a trial column.
struct ValueCase {
    // Null stands for no value: the test turns it into an invalid QVariant, which also removes
    // what the previous case had written.
    const char* value;
    ZDataResultCode run;
    ZDataResultCode trial;
    // Compared only when a value is present; in the other cases the 0.0 is a filler.
    double number;
};

TEST_F(ParameterColumnViewTest, RunAndTrialValuesAsNumbers)
{
    AddTrial(1);
    AddRun(1, 1);
    const QUuid colour = AddRunParameter();
    const QUuid dose = AddTrialParameter();
    ZDataParameterMeasurement runs(1, colour);
    ZDataParameterMeasurement trials(2048, dose);
    const ValueCase cases[] = {
        {"2.5", ZDataResultCode::NoError, ZDataResultCode::NoError, 2.5},
        {"red", ZDataResultCode::InvalidValue, ZDataResultCode::InvalidValue, 0.0},
        {nullptr, ZDataResultCode::NoDataConnection, ZDataResultCode::NoDataConnection, 0.0},
    };
    for (const ValueCase& c : cases) {
        const QVariant value = c.value != nullptr ? QVariant(QString::fromLatin1(c.value)) : QVariant();
        m->SetRunParameterValueByRunNumber(1, colour, value);
        m->SetDataParameterValueByTrialNumber(1, dose, value);
        // Begins with a value present, so a failed read has to clear it; one that left it
        // untouched would still report 7.0 as present.
        ZDataValue read(7.0);
        EXPECT_EQ(runs.GetRunValue(1, read), c.run) << c.value;
        EXPECT_EQ(read.IsPresent(), c.run == ZDataResultCode::NoError);
        if (read.IsPresent()) {
            EXPECT_EQ(read.GetStoredValue(), c.number);
        }
        EXPECT_EQ(trials.GetTrialValue(1, read), c.trial) << c.value;
        // Run 1 belongs to trial 1, so asking the trial column for the run must give the same
        // result as asking for the trial.
        EXPECT_EQ(trials.GetRunValue(1, read), c.trial) << "a run reads its trial's value";
    }
    ZDataValue read;
    EXPECT_EQ(runs.GetTrialValue(1, read), ZDataResultCode::NoDataConnection) << "no trial values in a run column";
}

TEST_F(ParameterColumnViewTest, TheRepositoryMakesOneColumnPerShownParameter)
{
    const QUuid colour = AddRunParameter();
    const QUuid hidden = QUuid::createUuid();
    m->AddRunParameter(hidden, QStringLiteral("Hidden"), 0x200);
    // An unknown parameter and a hidden one both yield a column with a null id, which is how a
    // caller can tell that none was made.
    EXPECT_TRUE(repository->CreateDataParameterMeasurement(QUuid::createUuid()).GetEUID().isNull());
    EXPECT_TRUE(repository->CreateDataParameterMeasurement(hidden).GetEUID().isNull());
    EXPECT_EQ(repository->CreateDataParameterMeasurement(colour).GetEUID(), colour);
    // The second request for the same parameter must return the existing column; the count below
    // would otherwise be 2.
    EXPECT_EQ(repository->CreateDataParameterMeasurement(colour).GetEUID(), colour);
    EXPECT_EQ(repository->CountDataSourcesOfType(1014), 1);
    ZData::IDataSource* column = repository->GetDataSource(colour);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetLongName(), QStringLiteral("Colour"));
}

TEST_F(ParameterColumnViewTest, AManualFormatEndsTheAutomaticDecimalsAlsoAfterLoading)
{
    const QUuid colour = AddRunParameter();
    ZDataParameterMeasurement column(1, colour);
    EXPECT_TRUE(column.IsAutoDetectNumberFormat());
    // The format passed in is the one already in use, so it is the call itself that ends the
    // automatic mode.
    column.SetNumberFormatter(column.GetNumberFormatter());
    EXPECT_FALSE(column.IsAutoDetectNumberFormat());
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    column.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("AutoDetectNumberFormat")), QStringLiteral("FALSE"));
    EXPECT_EQ(element.attribute(QStringLiteral("DataMeasSourceType")), QStringLiteral("1014"));
    // Made without a parameter: the id and the manual format must both come from the element, and
    // the data set across runs must exist once loading is done.
    ZDataParameterMeasurement loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetEUID(), colour);
    EXPECT_FALSE(loaded.IsAutoDetectNumberFormat());
    ASSERT_NE(loaded.GetAcrossRunsDataSet(), nullptr);
}

}  // namespace
}  // namespace TestSupport
