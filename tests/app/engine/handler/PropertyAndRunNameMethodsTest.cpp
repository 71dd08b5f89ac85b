// The measurement-property, run symbol and run name methods of the
// data-engine handler over the real libraries.
#include "app/engine/handler/RealLibrariesFixture.h"

#include "core/text/StringTable.h"
#include "data/repository/IRepository.h"

#include <QtCore/QHash>

#include <string>

namespace {

// Sends property, number-format, symbol and run-name requests as JSON and compares the answers
// with what the column or the events show afterwards. SetUp creates one user-entered column under
// a fixed EUID, which Properties reads and SetProperties writes. The write tests read the
// properties again after each write whose effect they check, because the true or false answer
// doesn't tell which settings changed. The renaming test uses runs registered directly in the
// repository instead.
constexpr const char* kPropertiesEuid = "{6b656c76-616e-4523-8000-0000000000d1}";
// No request here creates a column under this EUID; it differs from the one above only in its last
// digit.
constexpr const char* kMissingColumnEuid = "{6b656c76-616e-4523-8000-0000000000d9}";

// A complete properties object with the number-format values given.
std::string PropertiesObject(const std::string& overrides)
{
    // The fixed part ends with a comma, so the overrides must supply at least one member and no
    // trailing comma. It leaves out numericOutputFormatMode, exponentFormat and
    // rangeValidationAction; the object is complete only when the caller gives all three.
    return std::string(R"({"measurementName":"Renamed","displayRangeMinimum":-4,"displayRangeMaximum":4,)"
                       R"("accuracy":0.25,"significantFiguresDigitsCount":4,"fixedPrecisionDigitsCount":3,)"
                       R"("scientificNotationDigitsCount":2,"engineeringNotationDigitsCount":2,)"
                       R"("allowTransitionToScientificNotation":true,)"
                       R"("lowerScientificNotationExponentTransitionThreshold":-3,)"
                       R"("upperScientificNotationExponentTransitionThreshold":6,"negativeNumberLocaleSettings":1,)"
                       R"("allowZeroThresholdDetection":false,"lowerZeroDetectionThreshold":-0.001,)"
                       R"("upperZeroDetectionThreshold":0.001,"performRangeValidation":true,)"
                       R"("PreferredColor":"#00ff00","UsePreferredColor":true,"protectDataFromRunDeletion":false,)") +
           overrides + "}";
}

class PropertyAndRunNameMethodsTest : public AppTestSupport::RealLibrariesFixture {
protected:
    void SetUp() override
    {
        RealLibrariesFixture::SetUp();
        // A fatal failure here keeps the test body from running against a column that was not
        // created. Both flags are set to true so that reading them back, and later switching one
        // off, shows a real change.
        ASSERT_TRUE(Ask("CreateUEDMeasurement",
                        std::string(R"({"measurementName":"Notes","unitName":"","isRunTracked":true,)"
                                    R"("getNewSetGetsPriorSetDataBool":true,"protectDataFromRunDeletion":true,)"
                                    R"("SetNameFormat":"","measurementEUID":")") +
                            kPropertiesEuid + "\"}")
                        .IsObject());
    }
    JsonValue Properties()
    {
        return Ask("GetMeasurementProperties", std::string("{\"measurementEUID\":\"") + kPropertiesEuid + "\"}");
    }
    // The properties go in as raw JSON text, which lets a test send an object with missing or
    // mistyped members.
    JsonValue SetProperties(const std::string& properties)
    {
        return Ask("SetMeasurementProperties", std::string("{\"measurementEUID\":\"") + kPropertiesEuid +
                                                   "\",\"measurementProperties\":" + properties + "}");
    }
};

TEST_F(PropertyAndRunNameMethodsTest, AUserEnteredColumnShowsPlainRangesAndItsFlags)
{
    const JsonValue properties = Properties();
    ASSERT_TRUE(properties.IsObject());
    // The creation request names no range and no accuracy, so -10, 10 and 0 are what a new column
    // reports by itself.
    EXPECT_EQ(Member(properties, "defaultRangeMinimum"), JsonValue(-10));
    EXPECT_EQ(Member(properties, "defaultRangeMaximum"), JsonValue(10));
    EXPECT_EQ(Member(properties, "accuracy"), JsonValue(0));
    EXPECT_EQ(Member(properties, "protectDataFromRunDeletion"), JsonValue(true));
    EXPECT_EQ(Member(properties, "getNewSetGetsPriorSetDataBool"), JsonValue(true));
    EXPECT_EQ(Member(properties, "measurementEUID"), JsonValue(kPropertiesEuid));
    // The number-format keys alone, the same as in the properties.
    const JsonValue format =
        Ask("GetMeasurementNumberFormatter", std::string("{\"measurementEUID\":\"") + kPropertiesEuid + "\"}");
    // The count is checked first, because the loop below would pass on an empty object without
    // comparing anything.
    ASSERT_EQ(format.AsObject().size(), 15u);
    for (const auto& [key, value] : format.AsObject())
        EXPECT_EQ(Member(properties, key), value) << key;
}

TEST_F(PropertyAndRunNameMethodsTest, CodesOutsideTheirRangeKeepTheSettingWhileTheOthersApply)
{
    const JsonValue before = Properties();
    // The answer is true although 7, 9 and 4 are all out of range: such a code is passed over by
    // itself and doesn't refuse the object.
    ASSERT_EQ(SetProperties(PropertiesObject(
                  R"("numericOutputFormatMode":7,"exponentFormat":9,"rangeValidationAction":4)")),
              JsonValue(true));
    const JsonValue after = Properties();
    // Compared with the earlier reading and not with fixed numbers, so the test doesn't depend on
    // a new column's defaults.
    EXPECT_EQ(Member(after, "numericOutputFormatMode"), Member(before, "numericOutputFormatMode"));
    EXPECT_EQ(Member(after, "exponentFormat"), Member(before, "exponentFormat"));
    EXPECT_EQ(Member(after, "rangeValidationAction"), Member(before, "rangeValidationAction"));
    EXPECT_EQ(Member(after, "performRangeValidation"), JsonValue(true));
    EXPECT_EQ(Member(after, "fixedPrecisionDigitsCount"), JsonValue(3));
    EXPECT_EQ(Member(after, "negativeNumberLocaleSettings"), JsonValue(1));
    EXPECT_EQ(Member(after, "displayRangeMinimum"), JsonValue(-4));
    EXPECT_EQ(Member(after, "measurementName"), JsonValue("Renamed"));
    // SetUp created the column with this flag true, so false can only come from the write.
    EXPECT_EQ(Member(after, "protectDataFromRunDeletion"), JsonValue(false));
    // Only the low 24 bits travel, and they come back as written.
    EXPECT_EQ(Member(after, "PreferredColor"), JsonValue("#00ff00"));
    EXPECT_EQ(Member(after, "UsePreferredColor"), JsonValue(true));
    // The same object with codes inside their ranges, showing that the settings above were kept
    // because of the values and not because these keys are ignored.
    ASSERT_EQ(SetProperties(PropertiesObject(
                  R"("numericOutputFormatMode":2,"exponentFormat":1,"rangeValidationAction":2)")),
              JsonValue(true));
    EXPECT_EQ(Member(Properties(), "numericOutputFormatMode"), JsonValue(2));
    EXPECT_EQ(Member(Properties(), "rangeValidationAction"), JsonValue(2));
}

TEST_F(PropertyAndRunNameMethodsTest, AnIncompleteObjectIsRefusedBeforeAnythingIsApplied)
{
    const JsonValue before = Properties();
    // Each row spoils one required key and leaves the rest valid. 1e300 is a number but fits no
    // integer code, so it refuses the whole object, unlike the 7 in the test before, which is
    // merely skipped.
    const struct {
        std::string properties;
    } cases[] = {
        // "rangeValidationAction" missing.
        {PropertiesObject(R"("numericOutputFormatMode":2,"exponentFormat":1)")},
        // A required number of another kind.
        {PropertiesObject(R"("numericOutputFormatMode":"2","exponentFormat":1,"rangeValidationAction":2)")},
        {PropertiesObject(R"("numericOutputFormatMode":1e300,"exponentFormat":1,"rangeValidationAction":2)")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetProperties(c.properties), JsonValue(false));
        // Comparing the whole text catches a partial write: had the name been applied before the
        // bad key was found, "Renamed" would show here.
        EXPECT_EQ(Text(Properties()), Text(before));
    }
    // Leaving out the properties member altogether is refused as well.
    EXPECT_EQ(Ask("SetMeasurementProperties", std::string("{\"measurementEUID\":\"") + kPropertiesEuid + "\"}"),
              JsonValue(false));
}

TEST_F(PropertyAndRunNameMethodsTest, AnUnknownColumnAnswersEachMethodsOwnEmptyForm)
{
    // Has no closing brace, so each row can add its own parameters.
    const std::string unknown = std::string("{\"measurementEUID\":\"") + kMissingColumnEuid + "\"";
    // Setting properties on the unknown column answers true even with an empty object, while an
    // existing column refuses one that lacks a key. The sample period is 0 for the existing
    // user-entered column too, and the last row sends no EUID at all.
    const struct {
        const char* method;
        std::string params;
        const char* result;
    } cases[] = {
        {"GetMeasurementProperties", unknown + "}", "null"},
        {"GetMeasurementNumberFormatter", unknown + "}", "{}"},
        {"SetMeasurementProperties", unknown + ",\"measurementProperties\":{}}", "true"},
        {"GetMeasurementSamplePeriod", unknown + "}", R"({"Period":0})"},
        {"GetMeasurementSamplePeriod", std::string("{\"measurementEUID\":\"") + kPropertiesEuid + "\"}",
         R"({"Period":0})"},
        {"GetDataSymbolAndRunColor", unknown + ",\"runNumber\":1}", R"({"DataSymbolColor":"#ffffff","DataSymbolShape":-1})"},
        {"GetDataSymbolAndRunColor", unknown + "}", "null"},
        {"SetCustomColorForRunsMeasurement",
         unknown + R"(,"RunGroupType":1,"RunNumber":1,"CustomColor":"#ff0000"})", "null"},
        {"GetMeasurementProperties", "{}", "null"},
    };
    // Results are compared as JSON text, which keeps null, {} and true apart.
    for (const auto& c : cases)
        EXPECT_EQ(Text(Ask(c.method, c.params)), c.result) << c.method << " " << c.params;
}

TEST_F(PropertyAndRunNameMethodsTest, RunsAreRenamedInRunOrderWithOneEscapedEventEach)
{
    // The runs are registered as 2, 1, 3 so that events in run order can't come from registration
    // order. The apostrophe in the template is the character that needs escaping on the way to the
    // page.
    OnEngine([] {
        StringTable::Load({{20202, QStringLiteral("Lauf '%d")}});
        ZData::IRepository* repository = ZData::IRepository::Instance();
        for (unsigned run : {2u, 1u, 3u})
            repository->RegisterRun(QUuid::createUuid(), run, QString());
    });
    EXPECT_EQ(Text(Ask("LocalizeRunNames")), R"({"result":true})");
    // The template has to stay loaded until the request above has answered, since the new names
    // are built from it.
    OnEngine([] { StringTable::Load({}); });
    for (const int run : {1, 2, 3}) {
        const std::optional<AppTestSupport::DecodedEvent> event = m_page->WaitEvent("RunRenamed", 1000);
        // Stops the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(event.has_value()) << run;
        EXPECT_EQ(event->body.at("RunNumber"), JsonValue(run));
        // For run 2 the decoded name is "Lauf '2", with the apostrophe back as a plain character.
        EXPECT_EQ(event->body.at("RunName"), JsonValue("Lauf '" + std::to_string(run)));
    }
    // Three runs give three events; a fourth would mean that a run was announced twice.
    EXPECT_FALSE(m_page->WaitEvent("RunRenamed", 100).has_value());
}

}  // namespace
