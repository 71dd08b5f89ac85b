/*
 * Checks how request texts become records, how records are written as requests and replies, and
 * how the general JSON reader judges whole texts. Read and ReplyText carry most cases: one turns
 * text into a request and the other turns a result into reply text. The last part sends responses
 * through a callback that records what it receives. Expected replies are compared as exact text,
 * so member order, number form and escapes all count.
 */
#include "app/bridge/JSONRPCInterface.h"

#include "app/support/RecordedReplies.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The name becomes the suffix of the generated test, so it has to be unique and made of letters
// and digits. The text is a std::string because the nesting cases are built at run time.
struct ReaderCase {
    const char* name;
    std::string text;
    bool isRequest;
};

class RequestReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(RequestReaderTest, AcceptsExactlyTheRequestForms)
{
    JSONRPCRequest request;
    EXPECT_EQ(ReadJSONRPCRequest(GetParam().text, request), GetParam().isRequest) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RequestReaderTest,
    testing::Values(
        ReaderCase{"Full", R"({"jsonrpc":"2.0","requestId":"17","object":"WindowsService","method":"m","sessionId":"","params":{}})", true},
        ReaderCase{"AnyOrderAndSpaces", " \t\r\n{ \"params\" : [1,2] , \"object\":\"X\" }", true},
        ReaderCase{"Empty", "", false},
        ReaderCase{"OnlySpaces", "   ", false},
        ReaderCase{"NotAnObject", "[1]", false},
        ReaderCase{"ScalarText", "\"x\"", false},
        ReaderCase{"ExtraMemberId", R"({"requestId":"1","object":"X","method":"m","params":{},"id":5})", false},
        ReaderCase{"NumberRequestId", R"({"requestId":5,"object":"X","method":"m"})", false},
        ReaderCase{"MethodAboveInt32", R"({"requestId":"1","method":2147483648})", false},
        ReaderCase{"MethodBelowInt32", R"({"requestId":"1","method":-2147483649})", false},
        ReaderCase{"MethodInt32Limits", R"({"requestId":"1","method":-2147483648})", true},
        ReaderCase{"MethodFraction", R"({"requestId":"1","method":1.5})", false},
        ReaderCase{"MethodExponent", R"({"requestId":"1","method":1e2})", false},
        ReaderCase{"MethodTrue", R"({"requestId":"1","method":true})", false},
        ReaderCase{"MethodNull", R"({"requestId":"1","method":null})", false},
        ReaderCase{"MethodObject", R"({"requestId":"1","method":{}})", false},
        ReaderCase{"ObjectArray", R"({"object":["X"]})", false},
        ReaderCase{"EmptyKey", R"({"":"x"})", false},
        ReaderCase{"TextAfterTheBrace", R"({"object":"X"} this is not read)", true},
        ReaderCase{"Unclosed", R"({"object":"X")", false},
        ReaderCase{"BadUtf8", "{\"object\":\"\xff\"}", false},
        ReaderCase{"LoneSurrogate", R"({"object":"\ud800"})", false},
        ReaderCase{"ParamsTooDeep", std::string(R"({"params":)") + std::string(300, '[') + std::string(300, ']') + "}", false},
        ReaderCase{"ParamsDeepButAllowed", std::string(R"({"params":)") + std::string(200, '[') + std::string(200, ']') + "}", true}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

JSONRPCRequest Read(const std::string& text)
{
    JSONRPCRequest request;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    // After a failure the caller still gets the record, so its own checks may fail as well.
    EXPECT_TRUE(ReadJSONRPCRequest(text, request)) << text;
    return request;
}

TEST(RequestReader, MethodAlternativesFollowTheJsonKind)
{
    // The number 5 and the text "5" are different alternatives and never compare equal. A missing
    // method reads as the empty text, not as 0.
    EXPECT_EQ(Read(R"({"method":5})").method, JSONRPCRequest::Method(std::int32_t{5}));
    EXPECT_EQ(Read(R"({"method":"5"})").method, JSONRPCRequest::Method(std::string("5")));
    EXPECT_EQ(Read(R"({"object":"X"})").method, JSONRPCRequest::Method(std::string()));
}

TEST(RequestReader, MissingParamsAreNullAndRepeatedKeysKeepTheLaterValue)
{
    EXPECT_TRUE(Read(R"({"object":"X"})").params.IsNull());
    // Keys repeat at two levels. The second "params" replaces the first as a whole instead of
    // merging with it, so "k" is gone; inside it the later null replaces "w", and "z" stays as a
    // key with a null value.
    const JSONRPCRequest request = Read(R"({"object":"A","object":"B","params":{"k":1,"k":[true]},"params":{"z":"w","z":null}})");
    EXPECT_EQ(request.object, "B");
    EXPECT_EQ(request.params, JsonValue(JsonObject{{"z", JsonValue()}}));
}

TEST(RequestReader, ReadsEscapesIntoUtf8)
{
    const JSONRPCRequest request = Read(R"({"requestId":"a\"b\\c\u00e9\ud83d\ude00","params":{"t":"\n"}})");
    EXPECT_EQ(request.requestId, "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(request.params.AsObject().at("t").AsString(), "\n");
}

TEST(RequestWriter, ARequestWrittenBackReadsTheSame)
{
    const JSONRPCRequest first = Read(R"({"params":{"b":[1,2.5,"x",false,null],"a":{}},"method":-7,"requestId":"r","sessionId":"s","jsonrpc":"1"})");
    std::string text;
    ASSERT_TRUE(WriteJSONRPCRequest(first, text));
    // Records are compared instead of texts, since members may be written in another order than
    // they came in. The version "1" has to survive too; a request keeps what it was given.
    const JSONRPCRequest second = Read(text);
    EXPECT_EQ(second.params, first.params);
    EXPECT_EQ(second.method, first.method);
    EXPECT_EQ(second.requestId, "r");
    EXPECT_EQ(second.sessionId, "s");
    EXPECT_EQ(second.jsonrpc, "1");
}

// Sets the id and the result alone, so the "2.0" in the expected texts comes from the response's
// own default.
std::string ReplyText(const JsonValue& result, const std::string& id = "abc")
{
    JSONRPCResponse response;
    response.responseId = id;
    response.result = result;
    std::string text;
    EXPECT_TRUE(response.Write(text));
    return text;
}

TEST(ReplyWriter, WritesTheThreeMembersInOrderWithSortedKeys)
{
    const JSONRPCRequest request = Read(R"({"jsonrpc":"1.0","requestId":"abc"})");
    // The request says "1.0" and the reply still says "2.0": the id is carried over, the version
    // is not.
    JSONRPCResponse response = JSONRPCResponse::For(request);
    response.result = JsonObject{{"zeta", 1}, {"Alpha", "x"}, {"alpha", JsonArray{true, JsonValue()}}};
    std::string text;
    ASSERT_TRUE(response.Write(text));
    // Keys are sorted by byte value, so the capital in "Alpha" (0x41) puts it before "alpha"
    // (0x61), with "zeta" last.
    EXPECT_EQ(text, R"({"responseId":"abc","result":{"Alpha":"x","alpha":[true,null],"zeta":1},"jsonrpc":"2.0"})");
}

TEST(ReplyWriter, NumbersAreShortestAndNonFiniteOnesNull)
{
    // Whole numbers lose their fraction, so 5.0 is written as 5. 123456789012 keeps all its
    // digits, while 1e21 is written with an exponent.
    EXPECT_EQ(ReplyText(JsonArray{5.0, -0.5, 0.1, 1e21, 123456789012.0, -3.0}),
              R"({"responseId":"abc","result":[5,-0.5,0.1,1e+21,123456789012,-3],"jsonrpc":"2.0"})");
    // JSON has no form for NaN or infinity. Each becomes null in its place, and the write still
    // succeeds.
    EXPECT_EQ(ReplyText(JsonArray{std::nan(""), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()}),
              R"({"responseId":"abc","result":[null,null,null],"jsonrpc":"2.0"})");
}

// Negative zero is a double of its own: "-0" would read back as the whole
// number 0, so it is written with its fraction and keeps its sign.
TEST(ReplyWriter, NegativeZeroKeepsItsSignThroughAWriteAndARead)
{
    std::string written;
    ASSERT_TRUE(WriteJson(JsonArray{-0.0, 0.0}, written));
    EXPECT_EQ(written, "[-0.0,0]");
    JsonValue read;
    ASSERT_EQ(ReadJson(written, read), JsonReadError::None);
    const JsonArray& numbers = read.AsArray();
    ASSERT_EQ(numbers.size(), 2u);
    // -0.0 and 0.0 compare equal, so only the sign bit can show that the sign was lost.
    EXPECT_TRUE(std::signbit(numbers[0].AsNumber()));
    EXPECT_FALSE(std::signbit(numbers[1].AsNumber()));
    std::string rewritten;
    ASSERT_TRUE(WriteJson(read, rewritten));
    EXPECT_EQ(rewritten, written);
}

TEST(ReplyWriter, EscapesTextsForJsonAndForScripts)
{
    // "</" is written as "<\/" so that the text can't end a script element it is placed in.
    // U+2028, the bytes E2 80 A8, is escaped because JavaScript has treated it as a line end
    // inside a string literal.
    EXPECT_EQ(ReplyText(JsonValue("q\"b\\n\nt\t\x01</script>\xE2\x80\xA8")),
              "{\"responseId\":\"abc\",\"result\":\"q\\\"b\\\\n\\nt\\t\\u0001<\\/script>\\u2028\",\"jsonrpc\":\"2.0\"}");
}

using AppTestSupport::RecordedReplies;

TEST(SendResponse, AnEmptyOutCallbackSendsNothingAndAFullOneGetsTheReply)
{
    JSONRPCResponse response;
    response.responseId = "7";
    response.result = true;
    HandlerCallback empty;
    // There is no receiver to inspect here; the call passes by returning normally.
    response.SendResponse(empty);

    // Declared before the callback that records into it, so it outlives that callback.
    std::vector<HandlerArgs> received;
    HandlerCallback out(std::make_unique<RecordedReplies>(received));
    response.SendResponse(out);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].requestId, "7");
    EXPECT_EQ(received[0].replyText, R"({"responseId":"7","result":true,"jsonrpc":"2.0"})");
}

TEST(SendResponse, AnUnwritableResultIsLoggedAndAnsweredNull)
{
    TestSupport::LogCapture log;
    JSONRPCResponse response;
    response.responseId = "8";
    // 0xC3 opens a two-byte sequence whose second byte is absent, so the text is not UTF-8 and the
    // result can't be written.
    response.result = JsonObject{{"name", JsonValue("\xC3")}};
    std::vector<HandlerArgs> received;
    HandlerCallback out(std::make_unique<RecordedReplies>(received));
    response.SendResponse(out);
    ASSERT_EQ(received.size(), 1u);
    // The failed write still yields one reply with its own id, so a caller waiting for "8" gets an
    // answer.
    EXPECT_EQ(received[0].replyText, R"({"responseId":"8","result":null,"jsonrpc":"2.0"})");
    EXPECT_EQ(log.Count("JSONRPCResponse::SendResponse: Failed to write json reponse"), 1);
}

TEST(JsonReader, ReadsWholeTextsAndNamesItsErrors)
{
    JsonValue value;
    EXPECT_EQ(ReadJson(R"( {"LanguageCode":"de-DE","n":[1,{"x":null}]} )", value), JsonReadError::None);
    EXPECT_EQ(value.AsObject().at("LanguageCode").AsString(), "de-DE");
    // Stricter than the request reader, which accepts text after the closing brace; here only
    // white space may surround the value.
    EXPECT_EQ(ReadJson("{\"a\":1} trailing", value), JsonReadError::SyntaxError);
    // The 400 brackets are also never closed, but the depth limit is met before the end of the
    // text.
    EXPECT_EQ(ReadJson(std::string(400, '['), value), JsonReadError::TooDeep);
    EXPECT_STREQ(JsonReadErrorName(JsonReadError::SyntaxError), "syntax_error");
}

}  // namespace
