/*
 * Pins the numeric codes, code names and fixed identifiers that the data value headers define.
 * Each test but the short formatting ones walks a local table of cases, and the expectations carry
 * the case label and code, so one run reports every wrong entry. Name lookups are tried inside and
 * outside their tables, and code predicates are tried with codes they must accept and codes they
 * must refuse. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "data/values/DataCodeNames.h"
#include "data/values/DataSourceTypes.h"
#include "data/values/FixedIdentifiers.h"
#include "data/values/SharedCodePredicates.h"
#include "data/values/ZDataResultCode.h"

#include <functional>
#include <set>

namespace {

// The code is a plain number and not the enum, so that the table can also hold values that no
// enumerator has, such as 0xFFFFFFFF.
struct ResultCodeCase {
    quint32 code;
    const char* name;
};

TEST(DataResultCode, NamesCoverTheWholeTableAndNothingPastIt)
{
    // Names end at 14. Codes from 15 on give an empty string, and the largest 32-bit value checks
    // that the lookup tests its bound before it indexes.
    const ResultCodeCase cases[] = {
        {0, "NoError"},           {1, "UnitializedStorage"},   {2, "InvalidIndex"},
        {3, "DataIsReadOnly"},    {4, "StorageBufferError"},   {5, "ValueNotFound"},
        {6, "InputIndexInvalid"}, {7, "InputValueOutOfRange"}, {8, "NoDataConnection"},
        {9, "FileSystemError"},   {10, "InvalidOperation"},    {11, "UndefinedResult"},
        {12, "InvalidValue"},     {13, "StorageBufferOverflow"}, {14, "TransactionIDNotFound"},
        {15, ""},                 {16, ""},                    {17, ""},
        {18, ""},                 {0xFFFFFFFFu, ""},
    };
    for (const ResultCodeCase& c : cases)
        EXPECT_EQ(ZDataResultCodeName(static_cast<ZDataResultCode>(c.code)), QString::fromLatin1(c.name))
            << "code " << c.code;
}

TEST(DataResultCode, LogFormsQuoteNameAndNumber)
{
    EXPECT_EQ(FormatErrorNameCode(ZDataResultCode::InvalidIndex), "error = InvalidIndex(2)");
    EXPECT_EQ(FormatErrorCodeName(ZDataResultCode::InvalidIndex), "error(2) = InvalidIndex");
    // TextReadNotSupported is an enumerator with the value 17 but has no entry in the name table.
    // Both forms then leave the name empty and still print the number, so a log line stays
    // traceable.
    EXPECT_EQ(FormatErrorNameCode(ZDataResultCode::TextReadNotSupported), "error = (17)");
    EXPECT_EQ(FormatErrorCodeName(ZDataResultCode::TextReadNotSupported), "error(17) = ");
}

TEST(DataResultCode, TestFailuresPrintNameAndNumber)
{
    // PrintToString goes through the same printer that gtest uses for the operands of a failed
    // EXPECT_EQ, so this fixes what a failing result code looks like in the test output.
    EXPECT_EQ(testing::PrintToString(ZDataResultCode::InvalidIndex), "InvalidIndex(2)");
    EXPECT_EQ(testing::PrintToString(ZDataResultCode::TextReadNotSupported), "(17)");
}

// One lookup in one of several name tables. The table text only labels a failure, and
// std::function lets functions of different code groups share the array.
struct NameTableCase {
    const char* table;
    std::function<QString(qint32)> name;
    qint32 code;
    const char* expected;
};

TEST(DataCodeNames, TablesNameTheirCodesAndEndWhereTheyEnd)
{
    // For most tables, a code just past the last name must give an empty string: 9 for change
    // kinds, 12 for bundle reasons, 3 for frame modes, 19 for fit types. The -1 shows that a
    // negative code is refused and does not index in front of the table. COSINE_HYPERBOLIC has a
    // constant, yet its expected name is empty.
    const NameTableCase cases[] = {
        {"change kind", ZDataChangeKind::Name, ZDataChangeKind::Undefined, "Undefined"},
        {"change kind", ZDataChangeKind::Name, ZDataChangeKind::Attribute_Preview, "Attribute_Preview"},
        {"change kind", ZDataChangeKind::Name, ZDataChangeKind::FrameComplete, "FrameComplete"},
        {"change kind", ZDataChangeKind::Name, 9, ""},
        {"change kind", ZDataChangeKind::Name, -1, ""},
        {"bundle reason", ZBundleChangeReason::Name, ZBundleChangeReason::InputChangedDataConnection,
         "InputChangedDataConnection"},
        {"bundle reason", ZBundleChangeReason::Name, ZBundleChangeReason::CurveFitComplete, "CurveFitComplete"},
        {"bundle reason", ZBundleChangeReason::Name, 12, ""},
        {"frame mode", ZFrameMode::Name, ZFrameMode::AsDataIsAvailable, "AsDataIsAvailable"},
        {"frame mode", ZFrameMode::Name, 3, ""},
        {"alignment", ZBundleAlignmentMode::Name, ZBundleAlignmentMode::Time_Interleaved, "Time_Interleaved"},
        {"alignment", ZBundleAlignmentMode::Name, ZBundleAlignmentMode::Time_Interpolated, "Time_Interpolated"},
        {"fit type", ZCurveFitType::Name, ZCurveFitType::POLYNOMIAL, "POLYNOMIAL"},
        {"fit type", ZCurveFitType::Name, ZCurveFitType::GAUSSIAN_NORMALIZED, "GAUSSIAN_NORMALIZED"},
        {"fit type", ZCurveFitType::Name, ZCurveFitType::COSINE_SQUARED, "COSINE_SQUARED"},
        {"fit type", ZCurveFitType::Name, ZCurveFitType::COSINE_HYPERBOLIC, ""},
        {"fit type", ZCurveFitType::Name, 19, ""},
    };
    for (const NameTableCase& c : cases)
        EXPECT_EQ(c.name(c.code), QString::fromLatin1(c.expected)) << c.table << " " << c.code;
}

// Every predicate against the full set of codes it accepts; all other codes of
// the table (and a few outside it) must be refused.
struct PredicateCase {
    const char* name;
    bool (*test)(quint32);
    std::set<quint32> accepted;
};

// Both ends are included, so Span(1000, 1017) holds 18 codes. last must stay below 0xFFFFFFFF,
// because code would wrap to 0 and the loop would not end.
std::set<quint32> Span(quint32 first, quint32 last)
{
    std::set<quint32> codes;
    for (quint32 code = first; code <= last; ++code)
        codes.insert(code);
    return codes;
}

// a is taken by value and serves as the result, so the caller's set stays unchanged. Codes present
// in both sets appear once.
std::set<quint32> Join(std::set<quint32> a, const std::set<quint32>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

TEST(DataSourceTypes, PredicatesAcceptExactlyTheirCodes)
{
    // The sets overlap on purpose: 101 is a single value, a calculation and computed, while 1005
    // is computed but not a calculation.
    const PredicateCase cases[] = {
        {"SingleValue", IsSingleValueSourceType, {100, 101}},
        {"Calculation", IsCalculationSourceType, {101, 1007, 1016, 1017}},
        {"Computed", IsComputedSourceType, {101, 1005, 1007, 1016, 1017}},
        {"Video", IsVideoSourceType, {200, 201, 202}},
        {"WithDataSets", IsSourceTypeWithDataSets, Join({200, 202}, Span(1000, 1017))},
        {"Measurement", IsMeasurementSourceType, Span(1000, 1017)},
        {"Sensor", IsSensorSourceType, {1000}},
        {"UserEntered", IsUserEnteredSourceType, {1001}},
        {"Time", IsTimeSourceType, {1002}},
        {"Independent", IsIndependentSourceType, {1002, 1006, 1008, 1012}},
        {"DataParameter", IsDataParameterSourceType, Span(1014, 1017)},
        {"RunParameter", IsRunParameterSourceType, {1014, 1016}},
        {"TrialParameter", IsTrialParameterSourceType, {1015, 1017}},
        {"DataParameterCalculation", IsDataParameterCalculationType, {1016, 1017}},
    };
    // A code is checked only if it stands here, so a new accepted code has to be added to the
    // probes as well. The values 99, 102, 199, 203, 999, 1018 and 1019 are the neighbours at the
    // edges of the accepted ranges.
    const std::set<quint32> probes =
        Join({0, 99, 100, 101, 102, 199, 200, 201, 202, 203, 999, 0xFFFFFFFFu}, Span(1000, 1019));
    for (const PredicateCase& c : cases)
        for (quint32 code : probes)
            EXPECT_EQ(c.test(code), c.accepted.count(code) == 1) << c.name << " " << code;
}

// Unlike PredicateCase, this names the refused codes too, since only the listed codes are tried. A
// code in neither set goes unchecked.
struct IntPredicateCase {
    const char* name;
    bool (*test)(int);
    std::set<int> accepted;
    std::set<int> refused;
};

TEST(SharedCodePredicates, AcceptTheirCodesAndRefuseTheNeighbours)
{
    // The refused codes sit next to the accepted ones or in the gaps between them, such as 10
    // between 9 and 11. 24 is refused by the OnBoard predicate but accepted by the one that adds
    // 24 and 29 to the same range.
    const IntPredicateCase cases[] = {
        {"DataGroup8_9_11_12", IsDataGroupTypeIn8_9_11_12, {8, 9, 11, 12}, {7, 10, 13, 0}},
        {"DataGroup8_9_11", IsDataGroupTypeIn8_9_11, {8, 9, 11}, {7, 10, 12}},
        {"Bundle5To7", IsBundleTypeCode5To7, {5, 6, 7}, {4, 8}},
        {"Bundle1_14_15", IsBundleTypeCode1_14_15, {1, 14, 15}, {0, 2, 13, 16}},
        {"Bundle2Or3", IsBundleTypeCode2Or3, {2, 3}, {1, 4}},
        {"OnBoard", IsOnBoardSensorProductCode, {1024, 1100, 1279}, {1023, 1280, 24}},
        {"24_29OrOnBoard", IsProductCode24_29OrOnBoard, {24, 29, 1024, 1279}, {23, 25, 28, 30, 1280}},
        {"1029Or1057", IsProductCode1029Or1057, {1029, 1057}, {1028, 1030, 1056, 1058}},
        {"1064", IsProductCode1064, {1064}, {1063, 1065}},
        {"2086", IsProductCode2086, {2086}, {2085, 2087}},
    };
    for (const IntPredicateCase& c : cases) {
        for (int code : c.accepted)
            EXPECT_TRUE(c.test(code)) << c.name << " " << code;
        for (int code : c.refused)
            EXPECT_FALSE(c.test(code)) << c.name << " " << code;
    }
}

struct IdentifierCase {
    QUuid constant;
    const char* text;
};

TEST(FixedIdentifiers, HoldTheirStoredValues)
{
    // The text must be lower case and without braces, because it is compared with what
    // QUuid::toString(QUuid::WithoutBraces) returns.
    const IdentifierCase cases[] = {
        {MasterIndexEUID, "da3ad186-f6ed-4e83-bd4e-51e095f10e7a"},
        {MasterWavelengthEUID, "e84ffdb8-b59b-4345-a43f-f3e60defb16a"},
        {RunNumberParameterID, "220b6554-b900-48d4-af7c-c26c715b1d8a"},
        {RunNameParameterID, "6146dbbd-4655-4ef2-8e97-41077f540fc8"},
        {StartTimeParameterID, "41d3da07-5078-4629-9782-ff43029a85e3"},
        {StopTimeParameterID, "ecbdf5bb-eb82-4582-8911-6c8a4dff66ad"},
        {RecordingStartParameterID, "149d498d-e8f6-4fb8-87d9-b758b638fc99"},
        {RatesParameterID, "fb92178f-ac57-4584-85f8-6811bc7dde57"},
        {ModeParameterID, "d40562c1-14e5-4e12-a093-f0bc8de69b67"},
        {TrialIDParameterID, "cd5d1d79-9546-4f6f-81a8-0e634c61d264"},
        {RunCommentParameterID, "ed54804f-c3e7-4f21-877a-094d5778bdb4"},
        {TrialNumberParameterID, "975395ad-82cf-40e4-8854-6dfa4e36ce14"},
        {TrialNameParameterID, "e3fb4bb1-dfd8-4788-af33-fb8721665f9c"},
        {IndexDataSetID, "af301ef8-d96e-4f20-91b8-e0de8a42b7a4"},
        {IndependentReservedDataSetID, "c5afb57e-0eaf-42a5-b765-80343c225c82"},
        {MonitorDataSetID, "dda94ba9-0a86-441f-bf48-b4db4dbf23e8"},
        {LatestDataSetID, "7ccc2ef6-49bc-4761-8470-aa7c8aef7a14"},
        {AllRunsDataSetID, "f88ead6d-7984-4edf-9f34-67fcfb3dfd1f"},
        {AllTrialsDataSetID, "00d9c033-7e90-47c6-b2e6-cd79881d2dc2"},
        {RunSelectorEUID, "5c6e25b5-d97c-4272-a606-6f0d90ed0b9e"},
    };
    for (const IdentifierCase& c : cases)
        EXPECT_EQ(c.constant.toString(QUuid::WithoutBraces), QString::fromLatin1(c.text));
}

}  // namespace
