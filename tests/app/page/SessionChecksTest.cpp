// The page's session checks must fail where the program's answer is wrong:
// a check that passes whatever the program says would let the demo pass a
// broken session.
#include "sim/page/SessionChecks.h"

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using KelvanePage::CheckOutcome;
using KelvanePage::ReadColumn;
using KelvanePage::ReadRun;
using KelvanePage::ReadRuns;

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value. Unreadable text therefore marks the test as failed, but the caller still goes
// on with the value.
JsonValue SessionJson(const std::string& text)
{
    JsonValue value;
    EXPECT_EQ(ReadJson(text, value), JsonReadError::None) << text;
    return value;
}

// A sensor data block as the program sends it: Base64 of 12-byte records,
// the attribute word 1 for a present value, 0 for an absent one (NaN).
JsonValue SessionBlock(const std::string& id, int start, const std::vector<double>& values)
{
    QByteArray records;
    for (double value : values) {
        // Each record is a 4-byte attribute word followed by the 8 bytes of the double, both
        // little-endian whatever the machine. Three values thus give 36 bytes before Base64.
        char record[12];
        qToLittleEndian<quint32>(std::isnan(value) ? 0u : 1u, record);
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        qToLittleEndian<quint64>(bits, record + 4);
        // The size is passed explicitly because the record is binary and usually holds zero bytes,
        // at which a C string would end.
        records.append(record, sizeof record);
    }
    return JsonObject{{"EUID", id},
                      {"start", start},
                      {"count", static_cast<int>(values.size())},
                      {"timeOffset", 0},
                      {"data", records.toBase64().toStdString()}};
}

ReadRuns SessionRuns(const std::string& name, const ReadRun& run)
{
    return ReadRuns{{name, run}};
}

// Builds a run of one column; tests that need a second column add it to the returned map.
ReadRun SessionColumn(const std::string& id, std::vector<double> values, int start = 0)
{
    return ReadRun{{id, ReadColumn{0.0, start, std::move(values)}}};
}

// The check is a JSON object whose key names the kind of check and whose value holds its settings.
// The subject is the JSON answer being judged, and the runs are the data it is compared with. An
// empty failure text in the outcome means that the check passed.
CheckOutcome SessionCheck(const std::string& check, const std::string& subject, const ReadRuns& runs)
{
    return KelvanePage::RunSessionCheck(SessionJson(check), SessionJson(subject), runs);
}

TEST(SessionChecksDecoding, BlocksDecodeToTheirValuesAndAbsentValuesToNaN)
{
    const JsonValue result = JsonObject{{"data", JsonArray{SessionBlock("a", 3, {1.5, std::nan(""), -2.0})}}};
    ReadRun run;
    std::string error;
    ASSERT_TRUE(KelvanePage::DecodeSensorBlocks(result, run, error)) << error;
    ASSERT_EQ(run.count("a"), 1u);
    // The start index is kept beside the values and does not pad them: a block starting at 3 with
    // three values still decodes to three entries.
    EXPECT_EQ(run["a"].start, 3);
    ASSERT_EQ(run["a"].values.size(), 3u);
    EXPECT_EQ(run["a"].values[0], 1.5);
    EXPECT_TRUE(std::isnan(run["a"].values[1]));
    EXPECT_EQ(run["a"].values[2], -2.0);
}

TEST(SessionChecksDecoding, ABlockThatIsNotItsCountOfRecordsIsRefused)
{
    struct Case {
        const char* name;
        JsonValue result;
    };
    // Two records make 24 bytes where a count of 3 calls for 36. Accepting the block would leave
    // the column shorter than it claims to be.
    JsonValue shortBlock = SessionBlock("a", 0, {1.0, 2.0});
    shortBlock.AsObject()["count"] = 3;
    JsonValue notBase64 = SessionBlock("a", 0, {1.0});
    notBase64.AsObject()["data"] = "!!!!";
    const std::vector<Case> cases = {
        {"fewer records than its count", JsonObject{{"data", JsonArray{shortBlock}}}},
        {"data that is not Base64", JsonObject{{"data", JsonArray{notBase64}}}},
        {"no data array", JsonObject{{"done", true}}},
    };
    for (const Case& c : cases) {
        ReadRun run;
        std::string error;
        EXPECT_FALSE(KelvanePage::DecodeSensorBlocks(c.result, run, error)) << c.name;
        // A refusal must also give a reason, since the callers print the error text.
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(SessionChecksShownValues, ATextShowsTheValuesWithinHalfItsLastDigit)
{
    struct Case {
        const char* text;
        double value;
        bool shows;
    };
    // The tolerance follows from the digits shown. "20.06" stands for 20.055 to 20.065, so 20.0628
    // fits and 20.0651 does not. With an exponent the last digit scales too: "1.79e-07" covers
    // 1.785e-7 to 1.795e-7, which leaves out 1.8e-7. Empty text and letters must not pass as zero.
    const std::vector<Case> cases = {
        {"20.06", 20.0628, true},   {"20.06", 20.0651, false}, {"0.0", 0.04, true},
        {"0.1", 0.04, false},       {"19.62", 19.62, true},    {"1.79e-07", 1.786e-7, true},
        {"1.79e-07", 1.8e-7, false}, {"", 0.0, false},          {"abc", 0.0, false},
        {"4.20", 40.0, false},      {"-40.00", -40.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KelvanePage::ShowsValue(c.text, c.value), c.shows) << c.text << " / " << c.value;
}

TEST(SessionChecksSamples, ARunWithAGapOrUnevenColumnsFails)
{
    // The count is a range from least to most samples. Three samples meet its lower end and pass,
    // while the two samples of the last run below fail.
    const std::string check = R"({"samples":{"run":"r","count":[3,4],"samplePeriod":0.01}})";
    ReadRun even = SessionColumn("a", {1, 2, 3});
    even["b"] = ReadColumn{0.0, 0, {4, 5, 6}};
    const CheckOutcome passed = SessionCheck(check, "{}", SessionRuns("r", even));
    EXPECT_TRUE(passed.failure.empty()) << passed.failure;
    EXPECT_EQ(passed.summary, "3 samples");

    ReadRun uneven = even;
    uneven["b"].values.pop_back();
    ReadRun missing = even;
    missing["a"].values[1] = std::nan("");
    ReadRun late = even;
    late["a"].start = 1;
    ReadRun few = SessionColumn("a", {1, 2});
    // Each run breaks one rule: a column one value shorter than its neighbour, a NaN in the
    // middle, a column that starts at index 1 beside one that starts at 0, and too few samples.
    for (const ReadRun& run : {uneven, missing, late, few})
        EXPECT_FALSE(SessionCheck(check, "{}", SessionRuns("r", run)).failure.empty());
}

TEST(SessionChecksSameRun, AnyChangedValueOrLostColumnFails)
{
    const std::string check = R"({"sameRun":{"run":"after","as":"before"}})";
    ReadRun before = SessionColumn("a", {1, 2, 3});
    before["b"] = ReadColumn{0.0, 0, {7, 8, 9}};
    ReadRun changed = before;
    // The change is only 1e-9, so a comparison with a looser tolerance would miss it.
    changed["b"].values[2] = 9.000000001;
    // Column b is gone while column a is unchanged, so comparing only the columns present in the
    // later run would wrongly pass.
    ReadRun lost = SessionColumn("a", {1, 2, 3});
    EXPECT_TRUE(SessionCheck(check, "{}", ReadRuns{{"before", before}, {"after", before}}).failure.empty());
    EXPECT_FALSE(SessionCheck(check, "{}", ReadRuns{{"before", before}, {"after", changed}}).failure.empty());
    EXPECT_FALSE(SessionCheck(check, "{}", ReadRuns{{"before", before}, {"after", lost}}).failure.empty());
}

TEST(SessionChecksLinearFit, TheLeastSquaresLineOfTheColumnAgainstItsTimesPasses)
{
    // y = 3 + 2t with a wobble whose own fit is not zero: the sums decide.
    std::vector<double> values;
    // The wobble adds up to zero over every three samples, but 100 samples leave one over: 34
    // times 0.1 less 66 times 0.05 is 0.1. The fitted line is therefore not exactly 3 + 2t, and a
    // check that expected those round numbers would fail.
    for (int i = 0; i < 100; ++i)
        values.push_back(3.0 + 2.0 * i * 0.01 + (i % 3 == 0 ? 0.1 : -0.05));
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < 100; ++i) {
        const long double x = i * 0.01L;
        sx += x;
        sy += values[i];
        sxx += x * x;
        sxy += x * values[i];
    }
    // The usual closed form of the least squares line, worked out here independently of the check.
    // The sums use long double to keep rounding well below the relative tolerance of 1e-9.
    const double slope = static_cast<double>((100 * sxy - sx * sy) / (100 * sxx - sx * sx));
    const double intercept = static_cast<double>((sy - slope * sx) / 100);
    const ReadRuns runs = SessionRuns("r", SessionColumn("a", values));
    // The slope and intercept settings are paths into the subject, here the first and second
    // entries of its array p.
    const std::string check =
        R"({"linearFit":{"run":"r","EUID":"a","samplePeriod":0.01,"slope":"/p/0","intercept":"/p/1","relative":1e-9}})";
    // Builds the subject through WriteJson so that the numbers keep the digits a tolerance of 1e-9
    // needs; a short decimal text would fail by rounding alone.
    const auto subject = [](double m, double b) {
        std::string text;
        WriteJson(JsonObject{{"p", JsonArray{m, b}}}, text);
        return text;
    };
    const CheckOutcome passed = SessionCheck(check, subject(slope, intercept), runs);
    EXPECT_TRUE(passed.failure.empty()) << passed.failure;
    EXPECT_NE(passed.summary.find("fit slope"), std::string::npos);
    // Six significant digits are off by more than 1e-9.
    EXPECT_FALSE(SessionCheck(check, subject(std::round(slope * 1e5) / 1e5 + 1e-7, intercept), runs).failure.empty());
    // The slope is right here and the intercept is off by 1e-8, ten times the tolerance, so both
    // numbers must be compared.
    EXPECT_FALSE(SessionCheck(check, subject(slope, intercept * (1 + 1e-8)), runs).failure.empty());
    // The intercept's path leads to no entry, which must count as a failure and not as nothing to
    // compare.
    EXPECT_FALSE(SessionCheck(check, R"({"p":[1]})", runs).failure.empty());
}

TEST(SessionChecksAxisRange, ScaleToFitIsTheRunsOwnRangeWidenedByTheMargin)
{
    // The values run from 2 to 7, a span of 5. A margin of 0.05 adds 0.25 at each end, which gives
    // the expected axis from 1.75 to 7.25.
    const ReadRuns runs = SessionRuns("r", SessionColumn("a", {2, 7, 4}));
    const std::string check =
        R"({"axisRange":{"run":"r","EUID":"a","margin":0.05,)"
        R"("min":{"where":{"AxisID":"y"},"member":"Min"},"max":{"where":{"AxisID":"y"},"member":"Max"}}})";
    // The x axis stands first in the list, so the check has to find its entry by AxisID and not by
    // position.
    EXPECT_TRUE(SessionCheck(check, R"({"List":[{"AxisID":"x","Min":0,"Max":1},{"AxisID":"y","Min":1.75,"Max":7.25}]})", runs)
                    .failure.empty());
    // The bare range without the margin is refused, and the next case has the right numbers on the
    // wrong axis.
    EXPECT_FALSE(SessionCheck(check, R"({"List":[{"AxisID":"y","Min":2,"Max":7}]})", runs).failure.empty());
    EXPECT_FALSE(SessionCheck(check, R"({"List":[{"AxisID":"x","Min":1.75,"Max":7.25}]})", runs).failure.empty());
}

TEST(SessionChecksShownColumns, CellsShowTimesValuesAndScaledValuesRowByRow)
{
    // The cells are listed column by column, each with its rows inside. The time column is the row
    // number times 0.01. The factor applies to the measured value before the text is compared:
    // 20.1257 doubled is 40.2514, which "40.3" shows because it covers 40.25 to 40.35.
    const ReadRuns runs = SessionRuns("r", SessionColumn("a", {20.0, 20.0628, 20.1257}));
    const std::string check = R"({"shownColumns":{"run":"r","columns":[{"time":0.01},{"EUID":"a"},)"
                              R"({"EUID":"a","factor":2}],"cells":"/cells","rows":3}})";
    EXPECT_TRUE(SessionCheck(check, R"({"cells":[["0.00","0.01","0.02"],["20.00","20.06","20.13"],["40.0","40.1","40.3"]]})",
                      runs)
                    .failure.empty());
    struct Case {
        const char* name;
        const char* subject;
    };
    // Each subject differs from the passing one in a single respect. In the third, the texts would
    // be right for the values themselves, so the case fails only if the factor is applied.
    const std::vector<Case> cases = {
        {"a time off by a period", R"({"cells":[["0.01","0.02","0.03"],["20.00","20.06","20.13"],["40.0","40.1","40.3"]]})"},
        {"a value of another row", R"({"cells":[["0.00","0.01","0.02"],["20.06","20.06","20.13"],["40.0","40.1","40.3"]]})"},
        {"the measurement, not twice it", R"({"cells":[["0.00","0.01","0.02"],["20.00","20.06","20.13"],["20.0","20.1","20.1"]]})"},
        {"a row short", R"({"cells":[["0.00","0.01"],["20.00","20.06"],["40.0","40.1"]]})"},
        {"a column short", R"({"cells":[["0.00","0.01","0.02"],["20.00","20.06","20.13"]]})"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(SessionCheck(check, c.subject, runs).failure.empty()) << c.name;
}

TEST(SessionChecksCsvFile, TheExportedRowsMustHoldTheRunsValuesByPosition)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("run.csv")).toStdString();
    const ReadRuns runs = SessionRuns("r", SessionColumn("a", {1.25, 2.5}));
    // Columns are matched by position. The null holds the place of the time column, so that A is
    // looked for in the second column and its double in the third.
    const std::string check = R"({"csvFile":{"run":"r","file":")" + path +
                              R"(","columns":[null,{"EUID":"a"},{"EUID":"a","factor":2}]}})";
    const auto exported = [&path](const std::string& text) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the check reads it. Binary mode keeps the line ends and the byte-order
        // mark as written.
        std::ofstream(path, std::ios::binary) << text;
    };
    // The quoted header "Time, s" holds a comma, so splitting the line at every comma would count
    // four columns instead of three.
    exported("\xEF\xBB\xBF\"Time, s\",\"A\",\"Twice\"\r\n0,1.25,2.50\r\n0.01,2.50,5.00\r\n");
    const CheckOutcome passed = SessionCheck(check, "true", runs);
    EXPECT_TRUE(passed.failure.empty()) << passed.failure;

    struct Case {
        const char* name;
        const char* text;
    };
    // These files use plain line feeds. In the last one the time column is missing, so the second
    // position holds 2.50 where the run has 1.25.
    const std::vector<Case> cases = {
        {"no byte-order mark", "\"Time\",\"A\",\"Twice\"\n0,1.25,2.50\n0.01,2.50,5.00\n"},
        {"a row missing", "\xEF\xBB\xBF\"Time\",\"A\",\"Twice\"\n0,1.25,2.50\n"},
        {"an empty calculated cell", "\xEF\xBB\xBF\"Time\",\"A\",\"Twice\"\n0,1.25,\n0.01,2.50,5.00\n"},
        {"columns shifted", "\xEF\xBB\xBF\"A\",\"Twice\"\n1.25,2.50\n2.50,5.00\n"},
    };
    for (const Case& c : cases) {
        exported(c.text);
        EXPECT_FALSE(SessionCheck(check, "true", runs).failure.empty()) << c.name;
    }
    // Only the file is removed and the folder still exists, so this failure comes from the missing
    // file itself.
    std::remove(path.c_str());
    EXPECT_FALSE(SessionCheck(check, "true", runs).failure.empty()) << "no file";
}

TEST(SessionChecksKinds, AnUnknownKindOrAMissingReadFails)
{
    const ReadRuns runs = SessionRuns("r", SessionColumn("a", {1}));
    // A misspelt kind must fail, or a session would pass without having been checked at all.
    EXPECT_FALSE(SessionCheck(R"({"nothing":{}})", "{}", runs).failure.empty());
    // The next two cases name a run and a column that were never read. The second has a text that
    // would suit column a, so the missing column alone must cause the failure.
    EXPECT_FALSE(SessionCheck(R"({"samples":{"run":"other","count":[1,1],"samplePeriod":1}})", "{}", runs).failure.empty());
    EXPECT_FALSE(SessionCheck(R"({"shownLast":{"run":"r","EUID":"b","text":"t"}})", R"({"t":"1"})", runs).failure.empty());
    EXPECT_TRUE(SessionCheck(R"({"shownLast":{"run":"r","EUID":"a","text":"t"}})", R"({"t":"1.0"})", runs).failure.empty());
    // "1.1" covers 1.05 to 1.15, which leaves out the last value 1, while "1.0" above covers it.
    EXPECT_FALSE(SessionCheck(R"({"shownLast":{"run":"r","EUID":"a","text":"t"}})", R"({"t":"1.1"})", runs).failure.empty());
}

}  // namespace
