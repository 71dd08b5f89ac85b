#include "data/calculated/ZDataParameterCalculationMeasurement.h"
#include "data/datasets/DataSetTestSupport.h"
#include "data/parameters/ParameterColumnFixture.h"
#include "data/parameters/ZParameterReferenceCache.h"

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"

#include <QtXml/QDomDocument>

#include <cmath>
#include <memory>

namespace {

using Column = ZDataParameterCalculationMeasurement;

// The trial events of a column as text lines, e.g. "created 3 info".
class TrialLog final : public ZEventHandlerHost {
public:
    explicit TrialLog(ZData::ITrialMeasurement& column)
    {
        using Delegate = ZTwoArgDelegate<TrialLog, TrialLog, ZData::ITrialMeasurement&, ZData::TrialEventArgs&>;
        column.TrialCreatedEvent.AddHandler(Delegate(this, &TrialLog::OnCreated));
        column.TrialDeleteChangingEvent.AddHandler(Delegate(this, &TrialLog::OnDeleting));
        column.TrialDeleteChangedEvent.AddHandler(Delegate(this, &TrialLog::OnDeleteChanged));
        column.TrialRunDeleteChangedEvent.AddHandler(Delegate(this, &TrialLog::OnRunDeleteChanged));
    }

    QStringList lines;

private:
    void Note(const char* what, const ZData::TrialEventArgs& args)
    {
        lines.append(QStringLiteral("%1 %2%3%4")
                         .arg(QLatin1String(what))
                         .arg(args.trialNumber)
                         .arg(args.trialInfo != nullptr ? QStringLiteral(" info") : QString())
                         .arg(args.flag ? QStringLiteral(" flag") : QString()));
    }
    void OnCreated(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("created", args); }
    void OnDeleting(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("deleting", args); }
    void OnDeleteChanged(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("delete-changed", args); }
    void OnRunDeleteChanged(ZData::ITrialMeasurement&, ZData::TrialEventArgs& args) { Note("run-deleted", args); }
};

class DataParameterCalculation : public TestSupport::ParameterColumnTest {
protected:
    // A computed data set of the column for that run or trial, holding the
    // values, announced as computed.
    void Computed(Column& column, const QUuid& rowID, int number, const std::vector<ZDataValue>& values)
    {
        QUuid id;
        column.CreateDataSetWithStorages(id, 1, number, rowID, QStringLiteral("Row %1").arg(number), 1, false,
                                         TestSupport::NumberStorage({}), TestSupport::NumberStorage({}), QString());
        ZDataSet* dataSet = column.GetDataSetByID(id);
        ASSERT_NE(dataSet, nullptr);
        for (std::size_t i = 0; i < values.size(); ++i)
            dataSet->AppendPoint(ZDataValue(double(i)), values[i], true);
        column.OnWorkOrderCompleted(nullptr, dataSet, 0, 0);
    }

    QVariant RunValue(const QUuid& runID, const QUuid& parameter) const
    {
        QVariant value;
        m->GetRunParameterValue(value, runID, parameter);
        return value;
    }

    static int CacheModeOf(const ZDataSet& dataSet)
    {
        const ZDataSegment* segment = dataSet.FindSegment(0);
        const auto* cache = segment != nullptr
                                ? dynamic_cast<const ZParameterReferenceCache*>(segment->GetDependentStorage())
                                : nullptr;
        return cache != nullptr ? cache->GetCacheType() : -1;
    }
};

TEST_F(DataParameterCalculation, AByRunResultBecomesTheRunsValueAndShowsInTheAggregate)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter(QStringLiteral("Slope"));
    Column column(parameter, Column::ByRunType);
    ASSERT_NE(column.GetFirstAggregate(), nullptr);
    EXPECT_EQ(column.GetSecondAggregate(), nullptr);
    EXPECT_EQ(column.GetFirstAggregate()->GetDataGroupType(), Column::AggregateGroupType);
    EXPECT_EQ(column.GetIndependentVariableType(), 7);

    Computed(column, runs[1], 2, {ZDataValue(3.5), ZDataValue(9.0)});
    EXPECT_DOUBLE_EQ(RunValue(runs[1], parameter).toDouble(), 3.5);
    ASSERT_EQ(column.GetFirstAggregate()->GetSampleCount(), 3u);
    EXPECT_EQ(Values(*column.GetFirstAggregate()), (QStringList{QString(), QStringLiteral("3.5"), QString()}));
    ZDataValue read;
    EXPECT_EQ(column.GetRunValue(2, read), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(read.GetStoredValue(), 3.5);
    EXPECT_EQ(column.GetTrialValue(1, read), ZDataResultCode::NoDataConnection) << "by run there is no trial value";
}

TEST_F(DataParameterCalculation, AnImaginaryResultIsStoredAsNaN)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    const QUuid parameter = AddRunParameter();
    Column column(parameter, Column::ByRunType);
    const ZDataValue imaginary = ZDataValue::Sqrt(ZDataValue(-4.0));
    ASSERT_TRUE(imaginary.IsImaginary());
    Computed(column, runs[0], 1, {imaginary});
    const QVariant stored = RunValue(runs[0], parameter);
    EXPECT_TRUE(std::isnan(stored.toDouble())) << stored.toString().toStdString();
}

TEST_F(DataParameterCalculation, AByTrialResultWithoutValuesClearsTheTrialsValue)
{
    AddTrial(1);
    AddTrial(2);
    const QUuid dose = AddTrialParameter();
    m->SetDataParameterValueByTrialNumber(2, dose, 5.0);
    Column column(dose, Column::ByTrialType);
    ASSERT_NE(column.GetSecondAggregate(), nullptr);
    EXPECT_EQ(column.GetIndependentVariableType(), 8);
    const QUuid second = m->GetTrialIDForTrialNumber(2);

    Computed(column, second, 2, {});
    QVariant value;
    m->GetDataParameterValueByTrialNumber(value, 2, dose);
    EXPECT_FALSE(value.isValid() && !value.toString().isEmpty()) << value.toString().toStdString();

    Computed(column, m->GetTrialIDForTrialNumber(1), 1, {ZDataValue(4.25)});
    m->GetDataParameterValueByTrialNumber(value, 1, dose);
    EXPECT_DOUBLE_EQ(value.toDouble(), 4.25);
    ZDataValue read;
    EXPECT_EQ(column.GetTrialValue(1, read), ZDataResultCode::NoError);
    EXPECT_DOUBLE_EQ(read.GetStoredValue(), 4.25);
}

TEST_F(DataParameterCalculation, HidingSwitchesTheAggregatesToTheHiddenCacheMode)
{
    AddTrial(1);
    AddRun(1, 1);
    const QUuid dose = AddTrialParameter();
    m->SetDataParameterValueByTrialNumber(1, dose, 5.0);
    Column column(dose, Column::ByTrialType);
    for (ZDataSet* aggregate : {column.GetFirstAggregate(), column.GetSecondAggregate()})
        EXPECT_EQ(CacheModeOf(*aggregate), Column::VisibleCacheMode);
    EXPECT_FALSE(column.SetHidden(true));
    EXPECT_FALSE(column.IsVisible());
    for (ZDataSet* aggregate : {column.GetFirstAggregate(), column.GetSecondAggregate()}) {
        ASSERT_NE(aggregate, nullptr);
        EXPECT_EQ(CacheModeOf(*aggregate), Column::HiddenCacheMode);
    }
    EXPECT_EQ(column.GetDataSetByID(Column::FirstAggregateDataSetID), column.GetFirstAggregate());
    EXPECT_TRUE(column.SetHidden(false));
    EXPECT_EQ(CacheModeOf(*column.GetFirstAggregate()), Column::VisibleCacheMode);
}

TEST_F(DataParameterCalculation, TrialDataSetsListTheirRunsAndFollowAMove)
{
    const QList<QUuid> runs = AddTwoTrialsOfThreeRuns();
    Column column(AddRunParameter(), Column::ByRunType);
    const QUuid first = m->GetTrialIDForTrialNumber(1);
    const QUuid second = m->GetTrialIDForTrialNumber(2);
    ASSERT_NE(column.GetDataSetByID(first), nullptr);
    ASSERT_NE(column.GetDataSetByID(second), nullptr);
    EXPECT_EQ(Rows(*column.GetDataSetByID(first)), (QStringList{"1:1", "2:2"}));
    EXPECT_EQ(Rows(*column.GetDataSetByID(second)), (QStringList{"3:3"}));

    repository->MoveRunToTrial(2, 2);
    EXPECT_EQ(Rows(*column.GetDataSetByID(first)), (QStringList{"1:1"}));
    EXPECT_EQ(Rows(*column.GetDataSetByID(second)), (QStringList{"2:2", "3:3"}));
}

TEST_F(DataParameterCalculation, ByTrialTrialEventsComeInOrderWithTheirInfos)
{
    AddTrial(1);
    const QUuid dose = AddTrialParameter();
    m->SetDataParameterValueByTrialNumber(1, dose, 1.0);
    Column column(dose, Column::ByTrialType);
    TrialLog log(column);
    const QUuid added = AddTrial(2);
    ASSERT_NE(column.GetTrialInfo(added), nullptr);
    repository->DeleteTrial(2, true);
    EXPECT_EQ(column.GetTrialInfo(added), nullptr);
    repository->RestoreTrial(added);
    EXPECT_NE(column.GetTrialInfo(added), nullptr) << "the kept info comes back on undo";
    EXPECT_EQ(log.lines, (QStringList{"created 2 info", "deleting 2 info flag", "delete-changed 2 info flag",
                                      "delete-changed 2 info"}));
    QList<ZData::ITrialInfo*> infos;
    column.GetTrialInfos(infos);
    EXPECT_EQ(infos.size(), 2);
}

TEST_F(DataParameterCalculation, ByRunTrialEventsPassTheRepositorysArguments)
{
    AddTwoTrialsOfThreeRuns();
    Column column(AddRunParameter(), Column::ByRunType);
    TrialLog log(column);
    const QUuid added = AddTrial(3);
    EXPECT_NE(column.GetDataSetByID(added), nullptr) << "a new trial gets its data set";
    repository->DeleteTrial(3, true);
    repository->RestoreTrial(added);
    ASSERT_GE(log.lines.size(), 4);
    EXPECT_EQ(log.lines.first(), QStringLiteral("created 3"));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("delete-changed 3 flag")));
    EXPECT_EQ(log.lines.last(), QStringLiteral("delete-changed 3"));
}

TEST_F(DataParameterCalculation, SavedWithoutValuesAndRebuiltOnLoad)
{
    AddTrial(1);
    AddTrial(2);
    const QUuid dose = AddTrialParameter(QStringLiteral("Dose"));
    Column column(dose, Column::ByTrialType);
    column.SetLongName(QStringLiteral("Dose"));
    Computed(column, m->GetTrialIDForTrialNumber(1), 1, {ZDataValue(2.0)});

    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("DataSource"));
    column.SaveToXml(element);
    EXPECT_EQ(element.attribute(QStringLiteral("DataMeasSourceType")), QStringLiteral("1017"));
    EXPECT_TRUE(element.firstChildElement(QStringLiteral("DataSet")).isNull()) << "no computed values are saved";

    Column loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element));
    EXPECT_EQ(loaded.GetEUID(), dose);
    EXPECT_EQ(loaded.GetDataSourceType(), Column::ByTrialType);
    ASSERT_NE(loaded.GetFirstAggregate(), nullptr);
    ASSERT_NE(loaded.GetSecondAggregate(), nullptr);
    EXPECT_EQ(loaded.GetSecondAggregate()->GetDataSetID(), Column::SecondAggregateDataSetID);
    EXPECT_EQ(loaded.GetDataSetByID(m->GetTrialIDForTrialNumber(1)), nullptr) << "computed again, not loaded";
    TrialLog log(loaded);
    AddTrial(3);
    EXPECT_EQ(log.lines, (QStringList{"created 3 info"})) << "the loaded column follows the trials";
}

}  // namespace
