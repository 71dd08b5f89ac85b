// The rate units the page is shown, the rate indices into the real list of
// 60 valid rates, and which page rates may reach a sensor.
#include "app/viewmodels/experiment/ExperimentSamplingOptions.h"

#include "app/support/PageScriptDecoder.h"

#include "data/values/UnitIds.h"
#include "experiment/StandardSamplingRates.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ExperimentRateUnits, EachRateIsShownInTheUnitOfTheFirstRowThatHoldsItsPeriod)
{
    const struct {
        SamplingRate rate;
        int unit;
    } cases[] = {
        // Exactly one second reads as 1 Hz.
        {SamplingRate(1.0, UnitIds::Seconds), UnitIds::Hertz},
        {SamplingRate(1.0, UnitIds::Hertz), UnitIds::Hertz},
        {SamplingRate(0.999, UnitIds::Seconds), UnitIds::Seconds},
        {SamplingRate(1.5, UnitIds::Seconds), UnitIds::Seconds},
        {SamplingRate(90.0, UnitIds::Seconds), UnitIds::Minutes},
        {SamplingRate(2.0, UnitIds::Hours), UnitIds::Hours},
        {SamplingRate(12.0, UnitIds::Hours), UnitIds::Hours},
        // 24 h lies outside the hours row and inside the sub-hertz one.
        {SamplingRate(24.0, UnitIds::Hours), UnitIds::Seconds},
        {SamplingRate(2.0, UnitIds::Days), UnitIds::Seconds},
        {SamplingRate(0.5, UnitIds::Seconds), UnitIds::Hertz},
        {SamplingRate(20.0, UnitIds::KiloHertz), UnitIds::KiloHertz},
        {SamplingRate(0.001, UnitIds::Seconds), UnitIds::KiloHertz},
        {SamplingRate(2.5, UnitIds::MegaHertz), UnitIds::MegaHertz},
        {SamplingRate(1.0, UnitIds::GigaHertz), UnitIds::GigaHertz},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreferredRateUnit(c.rate), c.unit) << c.rate.ToDebugString().toStdString();

    // The value is converted along with the unit: 90 s / 60 = 1.5 min.
    const SamplingRate minutes = InPreferredUnit(SamplingRate(90.0, UnitIds::Seconds));
    EXPECT_EQ(minutes.GetUnit(), UnitIds::Minutes);
    EXPECT_DOUBLE_EQ(minutes.ToDouble(), 1.5);
    // Going from a time to a frequency takes the reciprocal: 1 / 0.1 s = 10 Hz.
    const SamplingRate tenHertz = InPreferredUnit(SamplingRate(0.1, UnitIds::Seconds));
    EXPECT_EQ(tenHertz.GetUnit(), UnitIds::Hertz);
    EXPECT_DOUBLE_EQ(tenHertz.ToDouble(), 10.0);
}

// Looks up rates given in various units. A rate slower than the list, such as 48 h, gives 0 just
// as 24 h does, so index 0 alone does not prove that a rate is listed. A gap in the list (7 Hz, 90
// min) or a rate beyond its fast end (2 GHz) gives -1.
TEST(ExperimentRateIndices, ARateIsFoundAcrossUnitsAndOneOutsideTheListIsZeroOrMinusOne)
{
    const QVector<SamplingRate>& rates = ExperimentControls::StandardSamplingRates();
    // The indices below are positions in this list, with 59 as the last, so a change in its length
    // has to stop the test first.
    ASSERT_EQ(rates.size(), 60);
    const struct {
        SamplingRate rate;
        int index;
    } cases[] = {
        {SamplingRate(7.0, UnitIds::Hertz), -1},
        {SamplingRate(48.0, UnitIds::Hours), 0},
        {SamplingRate(24.0, UnitIds::Hours), 0},
        {SamplingRate(1000.0, UnitIds::Hertz), 29},
        {SamplingRate(1.0, UnitIds::Seconds), 17},
        {SamplingRate(0.05, UnitIds::Seconds), 21},
        {SamplingRate(90.0, UnitIds::Minutes), -1},
        {SamplingRate(1.0, UnitIds::GigaHertz), 59},
        {SamplingRate(2.0, UnitIds::GigaHertz), -1},
    };
    for (const auto& c : cases) {
        // Passing one rate in all three places shows that each key uses the same lookup.
        const JsonObject indices = FindRateIndices(rates, c.rate, c.rate, c.rate);
        for (const char* key : {"currentIndex", "slowestIndex", "fastestIndex"})
            EXPECT_EQ(indices.at(key), JsonValue(c.index)) << c.rate.ToDebugString().toStdString() << " " << key;
    }
    // Three different rates show which argument feeds which key: current, slowest, fastest. 20 Hz
    // finds the same entry, 21, as 0.05 s does above, and 1 kHz the same entry, 29, as 1000 Hz.
    const JsonObject mixed = FindRateIndices(rates, SamplingRate(20.0, UnitIds::Hertz),
                                             SamplingRate(1.0, UnitIds::Hours), SamplingRate(1.0, UnitIds::KiloHertz));
    EXPECT_EQ(mixed, (JsonObject{{"currentIndex", 21}, {"slowestIndex", 5}, {"fastestIndex", 29}}));
}

// Unlike the preferred-unit conversion, this list leaves value and unit as given: 2.5 kHz stays
// 2.5 and does not become 2500 Hz.
TEST(ExperimentRateIndices, TheValidListKeepsEachRateInItsOwnUnit)
{
    JsonArray list;
    BuildValidRatesList({SamplingRate(24.0, UnitIds::Hours), SamplingRate(2.5, UnitIds::KiloHertz), SamplingRate()},
                        list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], JsonValue(JsonObject{{"Value", 24.0}, {"UnitType", UnitIds::Hours}}));
    EXPECT_EQ(list[1], JsonValue(JsonObject{{"Value", 2.5}, {"UnitType", UnitIds::KiloHertz}}));
    // An empty rate keeps its place in the list with NaN as its value. NaN is unequal even to
    // itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(list[2].AsObject().at("Value").AsNumber()));
}

// Value and unit are judged together: a finite 1.0 is still refused when its unit cannot be turned
// into seconds.
TEST(ExperimentPageRates, OnlyAFiniteRateAboveZeroInAUnitOfTimeOrFrequencyMayReachASensor)
{
    // Both need a check of their own: every ordered comparison with NaN is false, so a test for
    // "zero or less" would not catch it, and infinity does lie above zero.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        SamplingRate rate;
        bool usable;
    } cases[] = {
        {SamplingRate(10.0, UnitIds::Hertz), true},
        {SamplingRate(0.25, UnitIds::Seconds), true},
        {SamplingRate(2.0, UnitIds::Minutes), true},
        {SamplingRate(0.0, UnitIds::Hertz), false},
        {SamplingRate(-1.0, UnitIds::Seconds), false},
        {SamplingRate(nan, UnitIds::Hertz), false},
        {SamplingRate(infinity, UnitIds::Hertz), false},
        // A unit with no conversion to seconds (metres, or none at all).
        {SamplingRate(1.0, 12345), false},
        {SamplingRate(1.0, UnitIds::Unitless), false},
        {SamplingRate(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsablePageRate(c.rate), c.usable) << c.rate.ToDebugString().toStdString();
}

// Compares whole records as text, so the order of the members, the spacing and the escaping are
// all fixed by this test.
TEST(ExperimentSamplingTexts, TheRecordsAreWrittenPieceByPieceWithTheirNamesEscaped)
{
    SensorSamplingOptions sensor;
    sensor.sensor = QUuid("{6b656c76-616e-4523-8000-000000000001}");
    sensor.name = QString::fromUtf8("Tem\"p\\\n\xe2\x80\xa8x");
    sensor.qualifier = QStringLiteral("Port 1");
    // The record writes each rate in the unit it holds and does not convert it to the preferred
    // one: 0.1 s stays 0.1 and is not written as 10 Hz.
    sensor.slowestRate = SamplingRate(86400.0, UnitIds::Seconds);
    sensor.fastestRate = SamplingRate(0.001, UnitIds::Seconds);
    sensor.defaultRate = SamplingRate(0.1, UnitIds::Seconds);
    sensor.currentRate = SamplingRate(10.0, UnitIds::Hertz);
    // CanChangeSampleRate is left unset on purpose of the comparison below, which expects its
    // default, false.
    sensor.isOnboard = true;
    sensor.isConnected = true;
    sensor.enabled = true;
    const std::string text = sensor.ToText();
    EXPECT_EQ(text, "{ SensorEUID: \"{6b656c76-616e-4523-8000-000000000001}\",Name: \"Tem\\\"p\\\\\\n\\u2028x\","
                    "Qualifier: \"Port 1\",SlowestSampleRate: {Value: 86400, UnitType: 256},"
                    "FastestSampleRate: {Value: 0.001, UnitType: 256},DefaultSampleRate: {Value: 0.1, UnitType: 256},"
                    "CurrentRate: {Value: 10, UnitType: 7936},IsOnboard: true,IsConnected: true,"
                    "CanChangeSampleRate: false,Enabled:true}");
    // The name reads back exactly from between its quotes.
    const std::size_t nameStart = text.find("Name: \"") + 7;
    // The quote inside the name is followed by "p", so this search passes over it and finds the
    // closing one.
    const std::size_t nameEnd = text.find("\",Qualifier");
    const auto name = AppTestSupport::DecodeScriptLiteral(text.substr(nameStart, nameEnd - nameStart));
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(QString::fromStdString(*name), sensor.name);

    // An absent sensor: only the id and the current rate; empty rates are NaN.
    SensorSamplingOptions absent;
    // The other rates stay default-constructed. The check ends before the unit number and so
    // leaves that open.
    absent.currentRate = SamplingRate(2.0, UnitIds::Hertz);
    EXPECT_NE(absent.ToText().find("SlowestSampleRate: {Value: NaN, UnitType: "), std::string::npos);

    // Filled by position: enabled, sensor, measurement, rate. A null id is written as zeros in
    // braces, not as an empty string.
    ScopeSamplingOptions scope{true, QUuid(), QUuid(), SamplingRate(20.0, UnitIds::Hertz)};
    EXPECT_EQ(scope.ToText(), "{ Enabled: true,SensorEUID: \"{00000000-0000-0000-0000-000000000000}\","
                              "MeasurementEUID: \"{00000000-0000-0000-0000-000000000000}\","
                              "SampleRate: {Value: 20, UnitType: 7936}}");
}

}  // namespace
