// The readers of the spectrometry requests' arguments.
#include "app/spectrometry/requests/SpectrometryRequestParameters.h"

#include "core/text/NumberTextSymbols.h"
#include "core/text/ZLocaleSettings.h"

#include <gtest/gtest.h>

namespace {

using namespace SpectrometryRequestParameters;

// Wraps the members in braces, so an empty text gives an object without members. Parsing is
// checked with EXPECT because the function returns a value.
JsonObject Params(const std::string& members)
{
    JsonValue value;
    EXPECT_EQ(ReadJson("{" + members + "}", value), JsonReadError::None) << members;
    return value.IsObject() ? value.AsObject() : JsonObject();
}

TEST(SpectrometryRequestParametersTest, RunNumbersAreNumbersCutTowardZero)
{
    struct Case {
        std::string members;
        bool read;
        int run;
    };
    // The negative cases separate cutting from rounding down: -2.7 gives -2, not -3. The largest
    // int, 2147483647, is still read, while 1e12 is refused instead of being clamped. A boolean or
    // a number in quotes is not a number here.
    const std::vector<Case> cases = {
        {R"("runNumber":3.9)", true, 3},      {R"("runNumber":-0.5)", true, 0},
        {R"("runNumber":-2.7)", true, -2},    {R"("runNumber":"3")", false, 99},
        {R"("runNumber":true)", false, 99},   {"", false, 99},
        {R"("runNumber":1e12)", false, 99},   {R"("runNumber":2147483647)", true, 2147483647},
    };
    for (const Case& test : cases) {
        // Set anew for each case. A refused read must leave 99 in place, so a reader that stored 0
        // on failure would be caught.
        int run = 99;
        EXPECT_EQ(ReadRunNumber(Params(test.members), run), test.read) << test.members;
        EXPECT_EQ(run, test.run) << test.members;
    }
    int solutionRun = 0;
    EXPECT_TRUE(ReadSolutionRunNumber(Params(R"("solutionRunNumber":12.2)"), solutionRun));
    EXPECT_EQ(solutionRun, 12);
}

TEST(SpectrometryRequestParametersTest, ARunValueIsADoubleUnlessReadWithItsRun)
{
    const JsonObject params = Params(R"("runValue":250.7,"runNumber":2)");
    double value = 0;
    EXPECT_TRUE(ReadRunValue(params, value));
    EXPECT_EQ(value, 250.7);
    int truncated = 0;
    int run = 0;
    // The value comes first and the run second in the argument order. The same 250.7 that was read
    // whole above is cut to 250 here.
    EXPECT_TRUE(ReadRunNumberAndValue(params, truncated, run));
    EXPECT_EQ(truncated, 250);
    EXPECT_EQ(run, 2);

    // Pairs are stored together or not at all.
    truncated = 5;
    run = 6;
    // In each refused pair the first member is good and the second is missing or of the wrong
    // type. A reader that stored the first before checking the second would change the 5 or the 8.
    EXPECT_FALSE(ReadRunNumberAndValue(Params(R"("runValue":250.7)"), truncated, run));
    EXPECT_FALSE(ReadRunState(Params(R"("runState":1,"runNumber":"2")"), truncated, run));
    int page = 8;
    int tab = 9;
    EXPECT_FALSE(ReadPageAndTab(Params(R"("pageType":1)"), page, tab));
    EXPECT_EQ(truncated, 5);
    EXPECT_EQ(run, 6);
    EXPECT_EQ(page, 8);
    EXPECT_EQ(tab, 9);
    EXPECT_TRUE(ReadPageAndTab(Params(R"("pageType":2,"tabType":1)"), page, tab));
    EXPECT_EQ(page, 2);
    EXPECT_EQ(tab, 1);
    EXPECT_TRUE(ReadRunState(Params(R"("runState":1,"runNumber":4)"), truncated, run));
    EXPECT_EQ(truncated, 1);
    EXPECT_EQ(run, 4);
}

TEST(SpectrometryRequestParametersTest, ListsNeedOneElementAndEveryElementOfTheirKind)
{
    // The list starts with an entry to show two rules at once: a refused read changes nothing, and
    // a successful one appends instead of replacing.
    QStringList names = {QStringLiteral("kept")};
    EXPECT_FALSE(ReadStringList(Params(R"("names":[])"), "names", names));
    // The first element is usable, so this would leave "a" behind if elements were stored while
    // the list was still being checked.
    EXPECT_FALSE(ReadStringList(Params(R"("names":["a",1])"), "names", names));
    EXPECT_FALSE(ReadStringList(Params(R"("names":"a")"), "names", names));
    EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(ReadStringList(Params(R"("names":["a","b"])"), "names", names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QStringLiteral("b")}));

    QVector<int> runs = {1};
    EXPECT_FALSE(ReadNumberList(Params(R"("runs":[])"), "runs", runs));
    EXPECT_FALSE(ReadNumberList(Params(R"("runs":[2,"3"])"), "runs", runs));
    // 1e40 is a number but fits no int, and it refuses the valid 2 along with it.
    EXPECT_FALSE(ReadNumberList(Params(R"("runs":[2,1e40])"), "runs", runs));
    EXPECT_EQ(runs, QVector<int>{1});
    EXPECT_TRUE(ReadNumberList(Params(R"("runs":[2.5,3])"), "runs", runs));
    // 2.5 is cut to 2, and both numbers follow the 1 that was already there.
    EXPECT_EQ(runs, (QVector<int>{1, 2, 3}));
}

TEST(SpectrometryRequestParametersTest, ATextNumberTakesTheUsersDecimalMarkWhenNormalised)
{
    // The user's decimal mark is ".", as the process's first number
    // formatter captured it.
    ZLocaleSettings& locale = ZLocaleSettings::Instance();
    const QString separator = locale.GetDecimalSeparator();
    locale.SetDecimalSeparator(QStringLiteral("."));
    // A reference into the shared symbols, so assigning to it changes them for the whole process.
    // The line below takes a copy, which is what makes restoring them possible.
    QString& captured = NumberTextSymbols::Shared().decimalSeparator;
    const QString capturedBefore = captured;
    captured = QStringLiteral(".");
    double value = 0;
    // Only text is accepted for these arguments; a JSON number is refused.
    EXPECT_FALSE(ReadLocalizedNumber(Params(R"("slope":1.5)"), "slope", true, value));
    EXPECT_TRUE(ReadLocalizedNumber(Params(R"("slope":"1,5")"), "slope", true, value));
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(ReadLocalizedNumber(Params(R"("slope":"2.25")"), "slope", true, value));
    EXPECT_EQ(value, 2.25);
    // As it came, the comma is no decimal mark.
    EXPECT_TRUE(ReadLocalizedNumber(Params(R"("slope":"1,5")"), "slope", false, value));
    // The read still succeeds without normalising, so only the value shows that the comma was not
    // taken as a decimal mark.
    EXPECT_NE(value, 1.5);
    // Both settings are shared by the process and go back to their earlier values. The checks
    // above are all EXPECTs, so a failure does not skip these lines.
    captured = capturedBefore;
    locale.SetDecimalSeparator(separator);
}

}  // namespace
