// The digits meter over the real repository: a new meter's value, the flags
// and indexes of the statistics, the refusals, a bound column's value and
// unit, one statistics push per request, the auxiliary value of type 14 and
// a deleted column.
#include "app/displays/meters/DigitsMeterViewModel.h"
#include "app/displays/meters/MeterFixture.h"
#include "data/bundles/kinds/IDataBundle1D.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/repository/IRepository.h"
#include "data/values/ZDataToken.h"
#include "support/LogCapture.h"

#include <QtCore/QThread>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using MeterTestSupport::MeterFixture;

// The meter is made, asked and destroyed through OnEngine, which finishes the work before it
// returns, so locals captured by reference can be read afterwards. A test has no meter until it
// calls Make, and Ask dereferences the pointer, so Make has to come first.
class DigitsMeterTest : public MeterFixture {
protected:
    void TearDown() override
    {
        // The meter has to go before the fixture deletes the experiment control and takes the back
        // end down. Left to the member's own destructor, it would go after both and off the engine
        // thread.
        OnEngine([this] { meter.reset(); });
        MeterFixture::TearDown();
    }
    void Make(int type)
    {
        // A second call replaces the meter. The new one is constructed before the old one is
        // destroyed, so for a moment both exist.
        OnEngine([&] { meter = std::make_unique<DigitsMeterViewModel>(QUuid::createUuid(), type); });
    }
    JsonValue Ask(const std::string& params) { return MeterFixture::Ask(*meter, params); }
    // Function 1 binds the column to the main value, function 5 to the auxiliary one. The unit
    // sent is the one in the column's own token.
    JsonValue Connect(int function, ZData::IDataMeasurement& column, int run)
    {
        return Ask(R"({"Function":)" + std::to_string(function) + R"(,"MeasurementEUID":")" +
                   IdText(column.GetEUID()) + R"(","UnitType":)" +
                   std::to_string(column.GetDataToken().GetUnitType()) + R"(,"RunNumber":)" + std::to_string(run) +
                   "}");
    }

    std::unique_ptr<DigitsMeterViewModel> meter;
};

TEST(DigitsMeterStatistics, FlagsSelectTheirStatistic)
{
    // Whatever is not exactly one known flag falls back to index 4: 3 is not taken apart into 1
    // and 2, and 0, 128 and -8 match nothing. The flags 8 and 64 share index 2.
    const struct {
        int flag;
        int index;
    } cases[] = {{1, 4}, {2, 0}, {4, 1}, {8, 2}, {16, 3}, {32, 5}, {64, 2}, {0, 4}, {3, 4}, {128, 4}, {-8, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(DigitsMeterViewModel::StatisticFlagToIndex(c.flag), c.index) << c.flag;
}

TEST_F(DigitsMeterTest, ANewMeterShowsZeroWithoutADataError)
{
    Make(5);
    const JsonValue value = Ask(R"({"Function":2})");
    EXPECT_EQ(Member(value, "CurrentDataValue"), JsonValue(0.0)) << JsonText(value);
    EXPECT_EQ(Member(value, "CurrentStringDataValue"), JsonValue("0"));
    EXPECT_EQ(Member(value, "CurrentAuxStringDataValue"), JsonValue(""));
    // Member gives a null value for a key that is not there, so this also holds when the answer
    // leaves the key out.
    EXPECT_TRUE(Member(value, "DataError").IsNull());
    EXPECT_TRUE(Member(value, "IsPreviewData").IsNull());
    EXPECT_TRUE(Member(value, "Statistics").IsArray());
    EXPECT_FALSE(meter->IsSaveable());
    EXPECT_EQ(meter->GetOwnerName(), QStringLiteral("DigitsMeterViewModel"));
    // The fraction is cut off, not rounded: 7.9 comes back as 7.
    EXPECT_EQ(Ask(R"({"Function":6,"GenericIntValue":7.9})"), Json(R"({"GenericIntValue":7})"));
    // Ask presets the reply to true, so this is also the answer of a handler that leaves the
    // result alone.
    EXPECT_EQ(Ask(R"({"Function":7})"), JsonValue(true));
}

TEST_F(DigitsMeterTest, MalformedConnectsAreRefusedAndBindNothing)
{
    Make(14);
    // A connect without a run number is refused with 4 and one without a unit type with 3. Code
    // 2000 stands for a value of the wrong type or out of range, such as 1e20 for an integer, and
    // for a missing id in function 5.
    const struct {
        const char* params;
        int error;
        int function;
    } cases[] = {
        {R"({"Function":1,"UnitType":1})", 4, 1},
        {R"({"Function":1,"RunNumber":1})", 3, 1},
        {R"({"Function":1,"RunNumber":"1","UnitType":1})", 2000, 1},
        {R"({"Function":1,"RunNumber":1,"UnitType":1e20})", 2000, 1},
        {R"({"Function":5,"UnitType":1,"MeasurementEUID":"x"})", 4, 5},
        {R"({"Function":5,"RunNumber":1,"MeasurementEUID":"x"})", 3, 5},
        {R"({"Function":5,"RunNumber":1,"UnitType":1})", 2000, 5},
        {R"({"Function":5,"RunNumber":1,"UnitType":1,"MeasurementEUID":3})", 2000, 5},
        {R"({"Function":2,"GetStatistics":true,"StatisticType":9})", 2000, 2},
    };
    TestSupport::LogCapture log;
    for (const auto& c : cases) {
        EXPECT_EQ(Ask(c.params), Json(R"({"ConnectError":)" + std::to_string(c.error) +
                                      R"(,"ConnectErrorFunction":)" + std::to_string(c.function) + "}"))
            << c.params;
    }
    // Two rows end in code 4, one for function 1 and one for function 5. Both are logged under the
    // same ConnectToData name, hence the count of 2.
    EXPECT_EQ(log.Count(QStringLiteral("DigitsMeterViewModelFunction::ConnectToData Error: 4")), 2);
    EXPECT_EQ(meter->AuxBundle(), nullptr);
}

TEST_F(DigitsMeterTest, ABoundColumnShowsItsLastValueAndUnitAndARunlessNumberKeepsIt)
{
    Make(5);
    ZData::IDataMeasurement* column = UserColumn(QStringLiteral("Absorbance"), {0.25, 0.35});
    ASSERT_NE(column, nullptr);
    const JsonValue bound = Connect(1, *column, 1);
    EXPECT_EQ(Member(bound, "MeasurementEUID").AsString(), IdText(column->GetEUID())) << JsonText(bound);
    EXPECT_EQ(Member(bound, "RunNumber"), JsonValue(1));
    EXPECT_EQ(Member(bound, "DataColor").AsString().size(), 7u);
    EXPECT_TRUE(Member(bound, "MeasurementDeleted").IsNull());
    ASSERT_TRUE(NextPush("DataInterfaceMeasurementChanged").has_value());

    const JsonValue value = Ask(R"({"Function":2,"IncludeUnitName":true})");
    ASSERT_TRUE(Member(value, "CurrentDataValue").IsNumber()) << JsonText(value);
    EXPECT_DOUBLE_EQ(Member(value, "CurrentDataValue").AsNumber(), 0.35);
    EXPECT_EQ(Member(value, "CurrentStringDataValue").AsString().substr(0, 4), "0.35");
    QString unit;
    // The expected unit comes from the bundle itself, so the test does not depend on how the units
    // database spells it.
    OnEngine([&] { unit = meter->MainBundle()->GetInputUnitText(0, 0); });
    EXPECT_EQ(Member(value, "UnitName"), JsonValue(unit.toStdString()));
    EXPECT_TRUE(Member(value, "AuxUnitName").IsNull());

    // Run 7 does not exist: the meter stays on the data set it shows.
    const JsonValue kept = Connect(1, *column, 7);
    EXPECT_EQ(Member(kept, "RunNumber"), JsonValue(1));
    EXPECT_EQ(Member(kept, "MeasurementEUID").AsString(), IdText(column->GetEUID()));
}

TEST_F(DigitsMeterTest, EachStatisticsRequestIsAnsweredByOnePush)
{
    Make(5);
    ZData::IDataMeasurement* column = UserColumn(QStringLiteral("Level"), {1.0, 2.0, 6.0});
    ASSERT_NE(column, nullptr);
    Connect(1, *column, 1);
    // The request is answered at once with an empty object; the results follow later as a push.
    // Two requests in a row must therefore lead to two pushes, not to one merged push.
    EXPECT_EQ(Ask(R"({"Function":4})"), Json("{}"));
    EXPECT_EQ(Ask(R"({"Function":4})"), Json("{}"));
    const std::optional<JsonObject> first = NextPush("StatisticsChanged", 5000);
    ASSERT_TRUE(first.has_value());
    const JsonValue body(*first);
    const JsonValue& texts = Member(body, "Statistics");
    ASSERT_TRUE(texts.IsArray());
    EXPECT_EQ(texts.AsArray().size(), 9u);
    EXPECT_TRUE(NextPush("StatisticsChanged", 5000).has_value());
    EXPECT_EQ(meter->PendingStatisticsRequests(), 0);
    // Waits a further 300 ms to show that no third push follows the two already taken.
    EXPECT_EQ(CountPushes("StatisticsChanged", 300), 0);

    // The results are at hand now: the minimum by its flag, the count by the
    // default when no statistic is named, and the array of numbers.
    const JsonValue minimum = Ask(R"({"Function":2,"GetStatistics":true,"StatisticValue":2})");
    // Flag 2 selects index 0, which is the minimum: 1.0 of the rows 1.0, 2.0 and 6.0.
    EXPECT_EQ(Member(minimum, "CurrentDataValue"), JsonValue(1.0)) << JsonText(minimum);
    TestSupport::LogCapture log;
    // Without a StatisticValue the meter logs error 12 but still answers, using index 4, the count
    // of the three rows. The capture starts after the request for the minimum, so only this one
    // can add to it.
    const JsonValue count = Ask(R"({"Function":2,"GetStatistics":true})");
    EXPECT_EQ(Member(count, "CurrentDataValue"), JsonValue(3.0)) << JsonText(count);
    EXPECT_EQ(Member(count, "CurrentStringDataValue"), JsonValue("3"));
    EXPECT_EQ(log.Count(QStringLiteral("DigitsMeterViewModelFunction::GetCurrentDataValue Error: 12")), 1);
    const JsonValue array = Ask(R"({"Function":3})");
    ASSERT_EQ(Member(array, "Statistics").AsArray().size(), 9u);
    EXPECT_EQ(Member(array, "Statistics").AsArray()[1], JsonValue(6.0));
}

TEST_F(DigitsMeterTest, OnlyTheAuxiliaryTypeGrowsASecondValue)
{
    ZData::IDataMeasurement* column = UserColumn(QStringLiteral("Side"), {5.0});
    ASSERT_NE(column, nullptr);
    Make(6);
    EXPECT_EQ(Connect(5, *column, 1), Json(R"({"MeasurementEUID":"{00000000-0000-0000-0000-000000000000}",)"
                                           R"("UnitType":-1,"RunNumber":0,"DataColor":"","DataSymbol":-1})"));
    EXPECT_EQ(meter->AuxBundle(), nullptr);

    Make(14);
    Connect(5, *column, 1);
    ZData::IDataBundle1D* aux = meter->AuxBundle();
    ASSERT_NE(aux, nullptr);
    // Connecting again must reuse the auxiliary bundle, which the pointer comparison shows.
    Connect(5, *column, 1);
    EXPECT_EQ(meter->AuxBundle(), aux);
    const JsonValue value = Ask(R"({"Function":2,"IncludeUnitName":true})");
    EXPECT_TRUE(Member(value, "AuxUnitName").IsString()) << JsonText(value);
}

TEST_F(DigitsMeterTest, ADeletedColumnAnswersTheNullIdAndSaysSo)
{
    Make(5);
    ZData::IDataMeasurement* column = UserColumn(QStringLiteral("Gone"), {1.0});
    ASSERT_NE(column, nullptr);
    // The id and the unit are copied before the deletion, because the column pointer must not be
    // used after it. That is also why the request is spelled out here instead of going through
    // Connect.
    const QUuid euid = column->GetEUID();
    const int unit = column->GetDataToken().GetUnitType();
    OnEngine([&] { ZData::IRepository::Instance()->DeleteDataSource(euid, false); });
    const JsonValue answer = Ask(R"({"Function":1,"MeasurementEUID":")" + IdText(euid) + R"(","UnitType":)" +
                                 std::to_string(unit) + R"(,"RunNumber":1})");
    EXPECT_EQ(Member(answer, "MeasurementEUID"), JsonValue(IdText(QUuid()))) << JsonText(answer);
    EXPECT_EQ(Member(answer, "MeasurementDeleted"), JsonValue(true));
}

TEST_F(DigitsMeterTest, SavingDirectlyWritesTheMainBundleOnly)
{
    Make(14);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ViewModel"));
    document.appendChild(element);
    // SaveToXml is called without asking IsSaveable, which is false for type 14. It still writes
    // one bundle, although no column was ever bound.
    OnEngine([&] { meter->SaveToXml(element); });
    EXPECT_EQ(element.elementsByTagName(QStringLiteral("DataBundle")).size(), 1);
}

}  // namespace
