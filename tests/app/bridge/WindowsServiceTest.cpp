/*
 * Checks the lenient Base64 decoder, the choice of the system language code, and the answers the
 * "WindowsService" object gives to a page. The decoder tests run each text through a helper that
 * puts guard bytes behind the buffer, so both the reported length and any write past the end can
 * be seen. The request tests go the whole way from a fake page through a dispatcher and back. The
 * activation file they set is static state, so each of them clears it afterwards.
 */
#include "app/bridge/WindowsService.h"

#include "app/bridge/ThreadDispatcher.h"
#include "app/support/FakePage.h"
#include "support/LogCapture.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AppTestSupport::RequestText;

// Decodes with a buffer of this capacity and a guard region after it.
struct DecodeOutcome {
    bool complete;
    std::size_t length;
    std::string written;  // the bytes in the capacity
    bool guardIntact;
};

// The decoded bytes expected in the capacity cases are letters of "foo", which differ from this
// value, so an untouched byte can be told from a written one.
constexpr std::uint8_t kGuardByte = 0x55;

DecodeOutcome DecodeWithCapacity(const std::string& text, std::size_t capacity)
{
    // The eight extra bytes lie behind the capacity the decoder is told about; any change there is
    // an overrun.
    std::vector<std::uint8_t> buffer(capacity + 8, kGuardByte);
    // The length works both ways: it goes in as the room available and comes back as the size the
    // whole decoding needs.
    std::size_t length = capacity;
    const bool complete =
        Base64Decode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), buffer.data(), &length);
    bool guardIntact = true;
    for (std::size_t at = capacity; at < buffer.size(); ++at)
        guardIntact = guardIntact && buffer[at] == kGuardByte;
    return {complete, length, std::string(buffer.begin(), buffer.begin() + static_cast<long>(capacity)), guardIntact};
}

struct TolerantDecodeCase {
    const char* name;
    std::string text;
    std::string bytes;
};

class TolerantBase64Test : public testing::TestWithParam<TolerantDecodeCase> {};

TEST_P(TolerantBase64Test, DecodesToTheExpectedBytes)
{
    const TolerantDecodeCase& decode = GetParam();
    // 64 bytes are more than any case needs, so these cases test decoding alone and never run out
    // of room.
    const DecodeOutcome outcome = DecodeWithCapacity(decode.text, 64);
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.length, decode.bytes.size());
    EXPECT_EQ(outcome.written.substr(0, outcome.length), decode.bytes);

    // Without a buffer: false, and the length a whole decoding needs.
    std::size_t needed = 0;
    EXPECT_FALSE(Base64Decode(reinterpret_cast<const std::uint8_t*>(decode.text.data()), decode.text.size(), nullptr,
                              &needed));
    EXPECT_EQ(needed, decode.bytes.size());
}

// "+/+/" holds the values 62, 63, 62, 63, whose 24 bits make FB FF BF. In "Zm9vY" the last
// character brings only six bits, too few for a byte, so "foo" remains. A zero byte ends the text
// between groups of four but is skipped inside one. Texts with a zero byte are built with an
// explicit length, because a plain C string would stop there.
INSTANTIATE_TEST_SUITE_P(
    Texts, TolerantBase64Test,
    testing::Values(TolerantDecodeCase{"Empty", "", ""}, TolerantDecodeCase{"RfcF", "Zg==", "f"},
                    TolerantDecodeCase{"RfcFo", "Zm8=", "fo"}, TolerantDecodeCase{"RfcFoo", "Zm9v", "foo"},
                    TolerantDecodeCase{"RfcFoob", "Zm9vYg==", "foob"},
                    TolerantDecodeCase{"RfcFooba", "Zm9vYmE=", "fooba"},
                    TolerantDecodeCase{"RfcFoobar", "Zm9vYmFy", "foobar"},
                    TolerantDecodeCase{"Unpadded", "Zm9vYmE", "fooba"},
                    TolerantDecodeCase{"AllSixtyFourValues", "+/+/", "\xfb\xff\xbf"},
                    TolerantDecodeCase{"LineBreaks", "Zm9v\r\nYmFy\n", "foobar"},
                    TolerantDecodeCase{"BlanksAndPaddingInside", "Zm =9v\tYm Fy", "foobar"},
                    TolerantDecodeCase{"OneLeftOverGivesNothing", "Zm9vY", "foo"},
                    TolerantDecodeCase{"ZeroAfterAGroupEnds", std::string("Zm9v\0YmFy", 9), "foo"},
                    TolerantDecodeCase{"ZeroAtTheStartEnds", std::string("\0Zm9v", 5), ""},
                    TolerantDecodeCase{"ZeroInsideAGroupIsSkipped", std::string("Zm\0" "9vYmFy", 9), "foobar"}),
    [](const testing::TestParamInfo<TolerantDecodeCase>& info) { return std::string(info.param.name); });

struct CapacityCase {
    const char* name;
    std::string text;
    std::size_t capacity;
    bool complete;
    std::size_t length;
    std::string written;  // the start of the buffer that must hold decoded bytes
};

class TolerantBase64CapacityTest : public testing::TestWithParam<CapacityCase> {};

// Compares the whole buffer, not only the decoded part. With "Zm9vYmFy" and capacity 4 the
// expected content is "foo" followed by one guard byte, so a partly written second group would
// fail.
TEST_P(TolerantBase64CapacityTest, WritesOnlyWholeGroupsThatFitAndNeverPastTheCapacity)
{
    const CapacityCase& capacity = GetParam();
    const DecodeOutcome outcome = DecodeWithCapacity(capacity.text, capacity.capacity);
    EXPECT_EQ(outcome.complete, capacity.complete);
    EXPECT_EQ(outcome.length, capacity.length);
    EXPECT_TRUE(outcome.guardIntact);
    std::string expected = capacity.written;
    expected.resize(capacity.capacity, static_cast<char>(kGuardByte));
    EXPECT_EQ(outcome.written, expected);
}

// The length is the full need even when the room is too small: "Zm9vYmFyYg" needs 3 + 3 + 1 = 7
// bytes. With capacity 5 the second group does not fit after "foo". The last byte would fit, but
// it stays out too, since writing it would leave a gap in the data.
INSTANTIATE_TEST_SUITE_P(
    Capacities, TolerantBase64CapacityTest,
    testing::Values(CapacityCase{"NoRoom", "Zm9v", 0, false, 3, ""},
                    CapacityCase{"OneByte", "Zm9v", 1, false, 3, ""},
                    CapacityCase{"TwoBytes", "Zm9v", 2, false, 3, ""},
                    CapacityCase{"Exact", "Zm9v", 3, true, 3, "foo"},
                    CapacityCase{"FirstGroupFits", "Zm9vYmFy", 4, false, 6, "foo"},
                    CapacityCase{"LaterGroupsStayOutAfterAMiss", "Zm9vYmFyYg", 5, false, 7, "foo"}),
    [](const testing::TestParamInfo<CapacityCase>& info) { return std::string(info.param.name); });

TEST(TolerantBase64, MissingDataOrLengthAnswersFalse)
{
    std::uint8_t buffer[4] = {};
    std::size_t length = sizeof buffer;
    EXPECT_FALSE(Base64Decode(nullptr, 4, buffer, &length));
    const std::uint8_t text[] = {'Z', 'm', '9', 'v'};
    EXPECT_FALSE(Base64Decode(text, sizeof text, buffer, nullptr));
}

TEST(SystemLanguageCode, TakesTheFirstInterfaceLanguageElseUnitedStatesEnglish)
{
    struct LanguageCase {
        QStringList uiLanguages;
        const char* code;
    };
    // Only the first entry counts: with "C" in front, the "de-DE" behind it is not looked at and
    // the fallback "en-US" is given.
    for (const LanguageCase& language :
         {LanguageCase{{"de-CH", "fr-CH"}, "de-CH"}, LanguageCase{{}, "en-US"}, LanguageCase{{""}, "en-US"},
          LanguageCase{{"C"}, "en-US"}, LanguageCase{{"C", "de-DE"}, "en-US"}})
        EXPECT_EQ(WindowsService::getSystemLanguageCode(language.uiLanguages), language.code)
            << language.uiLanguages.join(',').toStdString();
}

class WindowsServiceRequestTest : public testing::Test {
protected:
    // The activation file is set through a static function and outlasts the fixture, so without
    // this a later test could see the path of an earlier one.
    void TearDown() override { WindowsService::SetFileActivation(""); }

    // Without a reply the result is a string and not null, so a test that expects null cannot pass
    // by a missing answer.
    JsonValue Ask(const std::string& id, const std::string& method)
    {
        m_page.Send(RequestText(id, "WindowsService", method));
        const auto reply = m_page.WaitReply(id);
        EXPECT_TRUE(reply.has_value()) << method;
        return reply.has_value() ? reply->result : JsonValue("no reply");
    }

    ThreadDispatcher m_dispatcher;
    // Declared after the dispatcher whose address it takes, so it is built later and destroyed
    // earlier.
    AppTestSupport::FakePage m_page{&m_dispatcher};
};

TEST_F(WindowsServiceRequestTest, TheLanguageRequestAnswersTheSystemsChoice)
{
    const JsonValue code = Ask("l", "getSystemLanguageCode");
    ASSERT_TRUE(code.IsString());
    // Compares with the same function applied to this machine's languages, so the test does not
    // depend on the locale it runs under.
    EXPECT_EQ(code.AsString(), WindowsService::getSystemLanguageCode(QLocale::system().uiLanguages()));
    EXPECT_FALSE(code.AsString().empty());
}

// On this platform "\\" is an ordinary character of a file name, so the path
// is answered as the activation gave it.
TEST_F(WindowsServiceRequestTest, TheActivationFileIsAnsweredAsThePlatformNamesIt)
{
    EXPECT_EQ(Ask("none", "getFileActivation"), JsonValue(""));
    WindowsService::SetFileActivation("/home/ann/run.qmbl");
    EXPECT_EQ(Ask("posix", "getFileActivation"), JsonValue("/home/ann/run.qmbl"));
    WindowsService::SetFileActivation("/home/ann/Run\\1 a\\b.vrlab");
    EXPECT_EQ(Ask("backslash", "getFileActivation"), JsonValue("/home/ann/Run\\1 a\\b.vrlab"));
}

TEST_F(WindowsServiceRequestTest, UnknownMethodsAreLoggedAndAnsweredNull)
{
    TestSupport::LogCapture log;
    // The first two names differ from the real methods only in letter case, so a match that
    // ignored case would answer them with a string.
    for (const char* method : {"GetFileActivation", "getsystemlanguagecode", "openFile"})
        EXPECT_TRUE(Ask(method, method).IsNull()) << method;
    for (const char* method : {"GetFileActivation", "getsystemlanguagecode", "openFile"})
        EXPECT_EQ(log.Count(QStringLiteral("WindowsService::handle: Can't find handler ") + QLatin1String(method)), 1)
            << method;
    // The method here is a number and not a string; the page still gets a reply, and its result is
    // null.
    m_page.Send(R"({"requestId":"n","object":"WindowsService","method":1})");
    const auto numbered = m_page.WaitReply("n");
    ASSERT_TRUE(numbered.has_value());
    EXPECT_TRUE(numbered->result.IsNull());
}

}  // namespace
