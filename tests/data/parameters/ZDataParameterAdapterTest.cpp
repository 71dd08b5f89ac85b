/*
 * Checks the adapters that present the parameter value of one run or one trial as a data set with
 * a single sample. A stub column keeps run texts in a map, and an adapter is bound to the stub's
 * address and a row number. Reads reach the stub at the time of the call, so a test changes the
 * map and reads again to see the new value or the error.
 */
#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVector>

#include "data/parameters/IDataParameterReferenceMeasurementAccess.h"
#include "data/parameters/ZDataParameterBaseAdapter.h"
#include "data/values/ZDataValue.h"
#include "data/values/ZStringDataValue.h"

namespace {

// A run-parameter column: runs hold texts, trials have no values.
class RunColumnAccess : public ZData::IDataParameterReferenceMeasurementAccess {
public:
    // Keyed by run number and written directly by the tests. A missing key stands for a run
    // without a value.
    QMap<uint, QString> runValues;

    QUuid GetParameterID() const override { return QUuid(); }
    ZDataToken GetDataToken() const override { return ZDataToken(); }
    ZData::IDataMeasurement* GetDataMeasurement() override { return nullptr; }
    ZData::IDataInfo* GetRunDataInfo(uint) override { return nullptr; }
    ZData::IDataInfo* GetTrialDataInfo(uint) override { return nullptr; }
    ZDataResultCode GetRunValueText(uint runNumber, QString& text) override
    {
        if (!runValues.contains(runNumber))
            return ZDataResultCode::NoDataConnection;
        text = runValues.value(runNumber);
        return ZDataResultCode::NoError;
    }
    // The value is cleared first, so a failed read leaves no older number in it. A missing run
    // gives NoDataConnection, while a text such as red gives InvalidValue.
    ZDataResultCode GetRunValue(uint runNumber, ZDataValue& value) override
    {
        value.Clear();
        QString text;
        if (GetRunValueText(runNumber, text) != ZDataResultCode::NoError)
            return ZDataResultCode::NoDataConnection;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            return ZDataResultCode::InvalidValue;
        value = number;
        return ZDataResultCode::NoError;
    }
    // Trial reads fail for every number, which the test of the trial adapter counts on.
    ZDataResultCode GetTrialValueText(uint, QString&) override { return ZDataResultCode::NoDataConnection; }
    ZDataResultCode GetTrialValue(uint, ZDataValue&) override { return ZDataResultCode::NoDataConnection; }
};

TEST(ZDataParameterAdapterTest, RunAdapterAnswersItsRowsValueAtAnyIndexAndFollowsChanges)
{
    RunColumnAccess access;
    access.runValues[3] = QStringLiteral("4.5");
    // The adapter reads through this pointer later on, so access is declared first and outlives
    // it.
    ZDataParameterMeasurementRunAdapter adapter(&access, 3);
    EXPECT_EQ(adapter.GetSampleCount(), 1u);
    // Index 7 lies past the single sample reported, yet it must give the same value as index 0.
    for (unsigned index : {0u, 7u}) {
        ZDataValue value;
        EXPECT_EQ(adapter.GetDependentValue(index, value), ZDataResultCode::NoError);
        EXPECT_EQ(value.GetStoredValue(), 4.5);
    }
    access.runValues[3] = QStringLiteral("6");
    ZDataValue last;
    EXPECT_EQ(adapter.GetLastDependentValue(last), ZDataResultCode::NoError);
    EXPECT_EQ(last.GetStoredValue(), 6.0);
    ZStringDataValue text;
    EXPECT_EQ(adapter.GetDependentValueText(2, text), ZDataResultCode::NoError);
    EXPECT_EQ(text.GetText(), QStringLiteral("6"));
    EXPECT_EQ(adapter.GetAdapterType(), 1000);
    EXPECT_EQ(adapter.Clone(), nullptr);
}

TEST(ZDataParameterAdapterTest, BlockReadAppendsTheValueCountTimes)
{
    RunColumnAccess access;
    access.runValues[1] = QStringLiteral("2.5");
    ZDataParameterMeasurementRunAdapter adapter(&access, 1);
    // One value is already there and five are asked for, which makes six. The start index 40 is
    // past the single sample and does not matter.
    QVector<ZDataValue> values{ZDataValue(9.0)};
    unsigned count = 5;
    EXPECT_EQ(adapter.GetDependentValues(40, count, values), ZDataResultCode::NoError);
    ASSERT_EQ(values.size(), 6) << "the caller's vector is not emptied first";
    EXPECT_EQ(values[0].GetStoredValue(), 9.0);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(values[i].GetStoredValue(), 2.5);

    access.runValues[1] = QStringLiteral("red");
    EXPECT_EQ(adapter.GetDependentValues(0, count, values), ZDataResultCode::InvalidValue);
    EXPECT_EQ(values.size(), 6) << "nothing is appended on failure";
}

TEST(ZDataParameterAdapterTest, UnboundAndInapplicableFormsAnswerNoDataConnection)
{
    RunColumnAccess access;
    access.runValues[1] = QStringLiteral("1");
    ZDataParameterMeasurementRunAdapter unbound;
    ZDataParameterMeasurementTrialAdapter trialOnRunColumn(&access, 1);
    // One adapter has no access at all, the other has one whose trial reads fail. Callers get the
    // same code from both, and still a sample count of 1.
    for (ZDataParameterBaseAdapter* adapter :
         std::initializer_list<ZDataParameterBaseAdapter*>{&unbound, &trialOnRunColumn}) {
        ZDataValue value;
        EXPECT_EQ(adapter->GetSampleCount(), 1u);
        EXPECT_EQ(adapter->GetDependentValue(0, value), ZDataResultCode::NoDataConnection);
        EXPECT_EQ(adapter->GetDataInfo(), nullptr);
    }
    // Binding later is enough to make a default-constructed adapter work.
    unbound.Bind(&access, 1);
    ZDataValue value;
    EXPECT_EQ(unbound.GetDependentValue(0, value), ZDataResultCode::NoError);
    EXPECT_EQ(value.GetStoredValue(), 1.0);
    QVector<ZDataValue> independents;
    unsigned count = 1;
    EXPECT_EQ(unbound.GetIndependentValues(0, count, independents), ZDataResultCode::NoDataConnection)
        << "what the adapter does not answer falls back on the missing upstream";
}

}  // namespace
