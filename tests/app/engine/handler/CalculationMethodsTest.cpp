// The formula-row methods of the data-engine handler over the real
// calculator and repository.
#include "app/engine/handler/RealLibrariesFixture.h"

#include <string>
#include <vector>

namespace {

// Works through the handler's JSON requests alone: Commit stores a formula in a row, and
// MainScopeTexts reads the rows back through a second request, so the tests see what was really
// stored and not just what the reply claims.
class CalculationMethodsTest : public AppTestSupport::RealLibrariesFixture {
protected:
    JsonValue Commit(int index, const std::string& text, bool degrees = false, bool requiresColumn = false)
    {
        return Ask("ParseCalculation", "{\"calcIndex\":" + std::to_string(index) + ",\"calcUsesDegrees\":" +
                                           (degrees ? "true" : "false") + ",\"calcReqMeasurement\":" +
                                           (requiresColumn ? "true" : "false") +
                                           ",\"calcUsesSandbox\":false,\"calcEquation\":\"" + text +
                                           "\",\"calcStartIndex\":0}");
    }
    // The formula texts of the main scope, in row order.
    std::vector<std::string> MainScopeTexts()
    {
        std::vector<std::string> texts;
        // No start index is given, so the list begins at row 0. The empty row at the end is
        // included and shows up as an empty string.
        const JsonValue list = Member(Ask("EnumCalculations", R"({"calcUsesSandbox":false})"), "calcList");
        for (const JsonValue& row : list.AsArray())
            texts.push_back(row.AsObject().at("calcEquation").AsString());
        return texts;
    }
};

TEST_F(CalculationMethodsTest, TheFirstCommitPadsOneEmptyRowAndAnswersTheRowForm)
{
    const JsonValue reply = Commit(0, "a=5");
    ASSERT_TRUE(reply.IsObject()) << Text(reply);
    EXPECT_EQ(Member(reply, "appendEmptyCalc"), JsonValue(true));
    EXPECT_EQ(Member(reply, "rejectCalcMorph"), JsonValue(false));
    const JsonValue info = Member(reply, "calcInfo");
    EXPECT_EQ(Member(info, "calcIndex"), JsonValue(0));
    EXPECT_EQ(Member(info, "originIndex"), JsonValue(-10000));
    // The handler lives for the process, so its counter continues from
    // earlier tests: ids are negative and count down by one per insertion.
    const JsonValue firstId = Member(info, "calcPropertiesID");
    ASSERT_TRUE(firstId.IsNumber());
    EXPECT_LT(firstId.AsNumber(), 0);
    EXPECT_EQ(Member(info, "calcName"), JsonValue("a"));
    EXPECT_EQ(Member(info, "calcValue"), JsonValue(5));
    // One commit into an empty scope leaves two rows, the formula and an empty row after it for
    // the next entry.
    EXPECT_EQ(MainScopeTexts(), (std::vector<std::string>{"a=5", ""}));
    // The next inserted row takes the next id of the handler's counter.
    EXPECT_EQ(Member(Member(Commit(1, "b=a*2"), "calcInfo"), "calcPropertiesID"), JsonValue(firstId.AsNumber() - 1));
}
}  // namespace

namespace {

TEST_F(CalculationMethodsTest, TwoUndefinedNamesGetDefinitionRowsAboveAndTheFullList)
{
    ASSERT_TRUE(Commit(0, "a=5").IsObject());
    const JsonValue reply = Commit(1, "c=x+y");
    ASSERT_TRUE(reply.IsObject()) << Text(reply);
    EXPECT_EQ(Member(reply, "newCalcVarsInserted"), JsonValue(true)) << Text(reply);
    // The formula was sent for row 1, but the definition rows for x and y take rows 1 and 2, which
    // moves it to 1 + 2 = 3. The caller has to go by the index in the reply.
    EXPECT_EQ(Member(reply, "calcIndex"), JsonValue(3));
    EXPECT_EQ(MainScopeTexts(), (std::vector<std::string>{"a=5", "x=", "y=", "c=x+y", ""}));
}

TEST_F(CalculationMethodsTest, DirectionMarksAreStrippedAndTheDegreesSettingStays)
{
    // "b=" U+200E "2" U+200F, in degrees.
    const JsonValue reply = Commit(0, "b=\\u200e2\\u200f", true);
    ASSERT_TRUE(reply.IsObject()) << Text(reply);
    // The stored text is free of the marks, so the formula reads back as plain "b=2".
    EXPECT_EQ(Member(Member(reply, "calcInfo"), "calcEquation"), JsonValue("b=2"));
    // The append takes the parser's degrees setting the commit left.
    const JsonValue appended = Ask("AppendCalculation", R"({"calcEquation":"d=3","calcStartIndex":0,"unitName":"m"})");
    EXPECT_EQ(Member(Member(appended, "calcInfo"), "calcUsesDegrees"), JsonValue(true)) << Text(appended);
    // The appended formula goes in front of the empty last row, which stays last.
    EXPECT_EQ(MainScopeTexts(), (std::vector<std::string>{"b=2", "d=3", ""}));
}

TEST_F(CalculationMethodsTest, RefusedRequestsAnswerTheirFormAndChangeNoRow)
{
    ASSERT_TRUE(Commit(0, "a=5").IsObject());
    // Requests with a missing parameter get null. Complete requests that name a row or column
    // which is not there get the method's own negative answer: false, -1, or an object with
    // success or removed set to false. ParseCalculation is the exception, giving null for an index
    // out of reach as well. With the two rows present, index 10003 lies 10,001 past the end, and
    // 1e300 fits no integer type, so it has to be refused as a number before any conversion.
    const struct {
        const char* method;
        const char* params;
        const char* result;
    } cases[] = {
        // Padding is capped 10,000 rows past the end.
        {"ParseCalculation",
         R"({"calcIndex":10003,"calcUsesDegrees":false,"calcReqMeasurement":false,"calcUsesSandbox":false,)"
         R"("calcEquation":"z=1","calcStartIndex":0})",
         "null"},
        {"ParseCalculation",
         R"({"calcIndex":1e300,"calcUsesDegrees":false,"calcReqMeasurement":false,"calcUsesSandbox":false,)"
         R"("calcEquation":"z=1","calcStartIndex":0})",
         "null"},
        {"ParseCalculation", R"({"calcIndex":1,"calcEquation":"z=1"})", "null"},
        {"AppendCalculation", R"({"calcEquation":"z=1"})", "null"},
        {"RemoveCalculation", R"({"calcIndex":0})", "null"},
        {"SetCalculationUnit", R"({"calcIndex":7,"unitName":"m"})", "false"},
        {"SetCalculationUnit", R"({"calcIndex":0})", "null"},
        {"IdentifyCalculationIndex", R"({"measurementEUID":"","calcUsesSandbox":false})", "-1"},
        {"IdentifyCalculationIndex", R"({"measurementEUID":"{6b656c76-616e-4523-8000-0000000000ed}",)"
                                     R"("calcUsesSandbox":false})", "-1"},
        {"IdentifyCalculationIndex", R"({"measurementEUID":""})", "null"},
        {"ChangeCalculationAngleMode", R"({"calcIndex":9,"calcUsesDegrees":true})", R"({"success":false})"},
        {"ChangeCalculationAngleMode", R"({"calcIndex":0})", "null"},
        {"EnumCalculations", "{}", "null"},
        // No sandbox is open, so scope 5 has no rows to list or remove.
        {"EnumCalculations", R"({"calcUsesSandbox":true})", R"({"calcList":[]})"},
        {"RemoveCalculation", R"({"calcIndex":0,"calcUsesSandbox":true,"calcStartIndex":0})", R"({"removed":false})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(Ask(c.method, c.params)), c.result) << c.method << " " << c.params;
        // Checked after each request rather than once at the end, so the message names the request
        // that changed a row.
        EXPECT_EQ(MainScopeTexts(), (std::vector<std::string>{"a=5", ""})) << c.method << " " << c.params;
    }
}

TEST_F(CalculationMethodsTest, ListsStartAtTheIndexAndRemovingAMainRowAnswersTheList)
{
    ASSERT_TRUE(Commit(0, "a=5").IsObject());
    ASSERT_TRUE(Commit(1, "b=a+1").IsObject());
    const JsonValue list = Member(Ask("EnumCalculations", R"({"calcUsesSandbox":false,"calcStartIndex":1})"),
                                  "calcList");
    // Of the three rows a=5, b=a+1 and the empty one, a start index of 1 leaves two.
    ASSERT_EQ(list.AsArray().size(), 2u) << Text(list);
    // calcIndex is the position in the scope, not in the returned list: the first entry here says
    // 1.
    EXPECT_EQ(Member(list.AsArray()[0], "calcIndex"), JsonValue(1));
    // Follows from the row above it: a is 5, so a+1 is 6.
    EXPECT_EQ(Member(list.AsArray()[0], "calcValue"), JsonValue(6));
    EXPECT_EQ(Member(list.AsArray()[1], "calcValidity"), JsonValue(3));
    // The row's column is found by its EUID.
    const JsonValue euid = Member(list.AsArray()[0], "measurementEUID");
    // Text gives the EUID as JSON, quotes included, so it goes into the request without quotes of
    // its own.
    EXPECT_EQ(Ask("IdentifyCalculationIndex", "{\"measurementEUID\":" + Text(euid) + ",\"calcUsesSandbox\":false}"),
              JsonValue(1));
    // The main scope answers the full list after a removal.
    const JsonValue removed = Ask("RemoveCalculation", R"({"calcIndex":0,"calcUsesSandbox":false,"calcStartIndex":0})");
    EXPECT_TRUE(Member(removed, "calcList").IsArray()) << Text(removed);
    // Removing the definition of a leaves b=a+1 as it was written. No definition row is put in for
    // the name that is now undefined; that happens on a commit.
    EXPECT_EQ(MainScopeTexts(), (std::vector<std::string>{"b=a+1", ""}));
}

// A formula without angle functions keeps the option all the same: the
// page's switch must read back what it set.
TEST_F(CalculationMethodsTest, TheAngleModeIsTakenAndReadBackAlsoWithoutAngleFunctions)
{
    ASSERT_TRUE(Commit(0, "a=5").IsObject());
    ASSERT_TRUE(Commit(1, "b=a+1").IsObject());
    // Returns the reply as text, so the comparisons below cover the complete object, and an added
    // or missing key fails them too.
    const auto change = [&](int index, bool degrees) {
        return Text(Ask("ChangeCalculationAngleMode", "{\"calcIndex\":" + std::to_string(index) +
                                                          ",\"calcUsesDegrees\":" + (degrees ? "true" : "false") +
                                                          "}"));
    };
    // The cases build on each other. Row 0 is switched on twice, and the repeat must answer
    // success like the first time; row 1 is switched on and off again. The values stay at 5 and 6
    // throughout, as neither formula has an angle to convert.
    const struct {
        int index;
        bool degrees;
        const char* answer;
    } cases[] = {
        {0, true, R"({"calcUsesDegrees":true,"calcValue":5,"success":true})"},
        // Asked again for what it holds already.
        {0, true, R"({"calcUsesDegrees":true,"calcValue":5,"success":true})"},
        {1, true, R"({"calcUsesDegrees":true,"calcValue":6,"success":true})"},
        {1, false, R"({"calcUsesDegrees":false,"calcValue":6,"success":true})"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(change(entry.index, entry.degrees), entry.answer) << entry.index << " " << entry.degrees;
    const JsonValue list = Member(Ask("EnumCalculations", R"({"calcUsesSandbox":false,"calcStartIndex":0})"),
                                  "calcList");
    ASSERT_EQ(list.AsArray().size(), 3u) << Text(list);
    EXPECT_EQ(Member(list.AsArray()[0], "calcUsesDegrees"), JsonValue(true)) << "kept by the formula's row";
    // Row 1 is back to false while row 0 is still true, so the mode belongs to the single row and
    // not to the whole scope.
    EXPECT_EQ(Member(list.AsArray()[1], "calcUsesDegrees"), JsonValue(false));
}

// A text refused over a column formula is not stored, so its undefined
// names get no definition rows either, as on a refused empty row.
TEST_F(CalculationMethodsTest, ARefusedTextAddsNoDefinitionsForItsUndefinedNames)
{
    // Supplies a real column for the formula. Its unit is s, which is why [Notes] is read back
    // below as [Notes (s)].
    ASSERT_TRUE(Ask("CreateUEDMeasurement", R"({"measurementName":"Notes","unitName":"s","isRunTracked":true,)"
                                            R"("getNewSetGetsPriorSetDataBool":false,"protectDataFromRunDeletion":true,)"
                                            R"("SetNameFormat":"","measurementEUID":"{6b656c76-616e-4523-8000-0000000000ee}"})")
                    .IsObject());
    // A formula that refers to a column becomes a column itself, and this is what makes row 0
    // refuse a plain formula later.
    const JsonValue column = Commit(0, "m=[Notes]*2");
    ASSERT_EQ(Member(Member(column, "calcInfo"), "calcIsMeasurement"), JsonValue(true)) << Text(column);
    // The two refusals mirror each other: n=u+v refers to no column, so it can neither replace the
    // column formula in row 0 nor fill row 1 when a column is required there.
    const struct {
        const char* what;
        int index;
        bool requiresColumn;
        std::vector<std::string> texts;
    } cases[] = {
        {"over a column formula", 0, false, {"m=[Notes (s)]*2", ""}},
        {"on an empty row that must become a column", 1, true, {"m=[Notes (s)]*2", ""}},
    };
    for (const auto& c : cases) {
        const JsonValue reply = Commit(c.index, "n=u+v", false, c.requiresColumn);
        EXPECT_EQ(Member(reply, "rejectCalcMorph"), JsonValue(true)) << c.what << " " << Text(reply);
        // Neither u= nor v= may appear. As a refusal changes no row, the second case starts from
        // the same two rows as the first.
        EXPECT_EQ(MainScopeTexts(), c.texts) << c.what;
    }
    // The same text accepted on an empty row brings its definitions.
    ASSERT_TRUE(Commit(1, "n=u+v").IsObject());
    // Without the column requirement the same text is stored. Its two definitions take rows 1 and
    // 2, the formula ends up in row 3, and the empty row stays last.
    EXPECT_EQ(MainScopeTexts(), (std::vector<std::string>{"m=[Notes (s)]*2", "u=", "v=", "n=u+v", ""}));
}

}  // namespace
