/*
 * Checks the scripts that carry events to the page, from filling a body's placeholders to handing
 * the finished script to the sink. Bodies come from FormatEventBody, are wrapped by
 * BuildEventScript and, in the round-trip tests, are read back by a decoder that stands in for the
 * page. The escaping rules are then tested directly, for JSON strings and script literals side by
 * side. The sink is one static instance shared by the process, so a test that needs it sets it
 * first, directly or through a FakePage.
 */
#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/PageScriptText.h"
#include "app/bridge/Utf8Text.h"
#include "app/support/FakePage.h"
#include "app/support/PageScriptDecoder.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace {

using AppTestSupport::DecodeEventScript;
using AppTestSupport::FakePage;

TEST(EventScript, HasTheNotifyFormWithTheBodyLast)
{
    // Created before the events are sent, because scripts go to whatever sink is set at that
    // moment.
    FakePage page;
    IJavascriptSink::NotifyEvent("s", "e", "");
    // The body is taken as finished text: its "%1 %2 %3" stays as it is, since filling
    // placeholders is the task of FormatEventBody. An empty body gives "{}".
    IJavascriptSink::NotifyEvent("{00000000-0000-0000-0000-000000000000}", "SourceNameChanged", "text: '%1 %2 %3'");
    const std::vector<std::string> scripts = page.Scripts();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0], "EventManager.Notify('s','e',{});");
    EXPECT_EQ(scripts[1],
              "EventManager.Notify('{00000000-0000-0000-0000-000000000000}','SourceNameChanged',{text: '%1 %2 %3'});");
}

TEST(EventScript, WithoutASinkEachScriptIsLoggedAndDropped)
{
    // No FakePage is made here, and the test relies on no sink being set. Both calls end in the
    // same check, hence two log lines.
    TestSupport::LogCapture log;
    IJavascriptSink::NotifyEvent("s", "e", "");
    IJavascriptSink::ExecuteJavascript("x();");
    EXPECT_EQ(log.Count("IJavascriptSink::ExecuteJavascript has a null static instance"), 2);
}

TEST(EventBody, FillsPlaceholdersOnceSoValuesStayAsTheyAre)
{
    // The values are put in during a single pass. Were the result scanned again, the "%2 and %3"
    // placed for %1 would turn into "42 and x".
    EXPECT_EQ(FormatEventBody("a: '%1', b: %2, c: '%3'", {"%2 and %3", 42, "x"}), "a: '%2 and %3', b: 42, c: 'x'");
    // One value is given, so %4 has nothing to stand for and is left in the text.
    EXPECT_EQ(FormatEventBody("a: %1, b: '%4'", {-3}), "a: -3, b: '%4'");
}

// A name a user could type, with every character that can end a literal.
const std::string kHostileName = "a'b\"c\\ with a\nline break\r, \xE2\x80\xA8 and \xE2\x80\xA9 </script> \x01\x7F";

TEST(EventBody, AHostileNameComesBackExactThroughThePageDecoder)
{
    // %2 is used once in double quotes and once in single quotes. The same escaped value has to
    // hold in both, so both kinds of quote must be escaped.
    const std::string body = FormatEventBody("sourceEUID: '%1', sourceName: \"%2\", other: '%2', n: %3",
                                             {"{1}", kHostileName, 7});
    const std::optional<AppTestSupport::DecodedEvent> event =
        DecodeEventScript(IJavascriptSink::BuildEventScript("{s}", "DataSourceRemoved", body));
    ASSERT_TRUE(event.has_value()) << body;
    EXPECT_EQ(event->name, "DataSourceRemoved");
    EXPECT_EQ(event->body.at("sourceName").AsString(), kHostileName);
    EXPECT_EQ(event->body.at("other").AsString(), kHostileName);
    EXPECT_EQ(event->body.at("n").AsNumber(), 7.0);
}

TEST(EventBody, WindowEventsDecodeInBothWrittenForms)
{
    // The accepted forms differ in spacing and in the final semicolon. The refused ones have text
    // after that semicolon, or lack the "detail" member.
    const struct {
        std::string script;
        bool decodes;
    } cases[] = {
        {"window.dispatchEvent(new CustomEvent('DataSetColorChanged', {detail: {RunNumber:4,DataColor:'#12ab0c'}}))",
         true},
        {"window.dispatchEvent(new CustomEvent('DataSetColorChanged',{detail:{RunNumber:4,DataColor:'#12ab0c'}}));",
         true},
        {"window.dispatchEvent(new CustomEvent('DataSetColorChanged', {detail: {RunNumber:4,DataColor:'#12ab0c'}}));x",
         false},
        {"window.dispatchEvent(new CustomEvent('DataSetColorChanged', {RunNumber:4}))", false},
    };
    for (const auto& c : cases) {
        const std::optional<AppTestSupport::DecodedEvent> event = AppTestSupport::DecodeCustomEventScript(c.script);
        ASSERT_EQ(event.has_value(), c.decodes) << c.script;
        // A refused script has no event to look into, and the assertion above has already
        // confirmed the refusal.
        if (!event)
            continue;
        EXPECT_EQ(event->sender, "window");
        EXPECT_EQ(event->name, "DataSetColorChanged");
        EXPECT_EQ(JsonValue(event->body), JsonValue(JsonObject{{"RunNumber", 4}, {"DataColor", "#12ab0c"}}));
    }
}

TEST(EventBody, PastedNamesBreakTheScriptWhichIsWhatTheDecoderCatches)
{
    // The counterpart of the round trip above: the name goes in without escaping, and its first
    // apostrophe, right after "a", ends the literal. If the decoder accepted this, its success
    // there would prove nothing.
    const std::string pasted = std::string("sourceName: '") + kHostileName + "'";
    EXPECT_FALSE(DecodeEventScript(IJavascriptSink::BuildEventScript("s", "e", pasted)).has_value());
}

TEST(EventBody, NumbersHaveSixSignificantDigitsAndTheScriptsNamesWhenNotFinite)
{
    // The form changes with the exponent, as with printf's %g: 123456.7 rounds to 123457, but
    // 1234567 needs a seventh digit and becomes 1.23457e+06. On the small side 0.000123457 is
    // still written out, while 1e-5 is not. Digits past the sixth are lost, unlike in the JSON
    // writer.
    const struct {
        double number;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {42.0, "42"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1.23456789, "1.23457"},
        {123456.7, "123457"},
        {1234567.0, "1.23457e+06"},
        {1e-5, "1e-05"},
        {0.000123456789, "0.000123457"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        std::string written;
        AppendScriptNumber(c.number, written);
        EXPECT_EQ(written, c.text) << c.number;
        // A number placed through a placeholder must take the same form as one appended directly.
        EXPECT_EQ(FormatEventBody("v: %1", {c.number}), std::string("v: ") + c.text) << c.number;
    }
}

TEST(EventBody, AFragmentIsPlacedAsItIsAndATextBesideItIsStillEscaped)
{
    // The inner body is escaped once here. Wrapped as a ScriptFragment it goes in unchanged;
    // passed as plain text, its backslash and quotes would be escaped a second time.
    const std::string inner = FormatEventBody("Rate: %1, Name: '%2'", {0.5, "it's"});
    // The second value holds a placeholder and a quote: "%1" is not filled again, and the
    // apostrophe is escaped.
    EXPECT_EQ(FormatEventBody("SamplingOptions: {%1}, Name: '%2'", {ScriptFragment{inner}, "%1'"}),
              "SamplingOptions: {Rate: 0.5, Name: 'it\\'s'}, Name: '%1\\''");
}

TEST(EventBody, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    std::string escaped;
    // The literal is split because a hex escape takes every hex digit after it, and "b" would be
    // read as part of \xFF.
    AppendScriptLiteralText("a\xFF" "b", escaped);
    EXPECT_EQ(escaped, "a\\ufffdb");
}

// Writes scripts until told to stop.
class BusySink : public IJavascriptSink {
public:
    void RunScript(const std::string&) override { ++calls; }
    // Atomic because the calling thread counts while the test's thread reads.
    std::atomic<int> calls{0};
};

// The JSON string and the script literal share one escaper; they part only
// where their syntax does.
TEST(QuotedText, JsonAndScriptRulesPartOnlyWhereTheirSyntaxDoes)
{
    struct Case {
        std::string_view text;
        std::string_view json;
        std::string_view script;
    };
    const Case cases[] = {
        {"it's", "it's", "it\\'s"},
        {"a\tb", "a\\tb", "a\\u0009b"},
        {"\b\f", "\\b\\f", "\\u0008\\u000c"},
        {"\x7F", "\x7F", "\\u007f"},
        {"\"\\\n\r", "\\\"\\\\\\n\\r", "\\\"\\\\\\n\\r"},
        {"</b>", "<\\/b>", "<\\/b>"},
        {"\xE2\x80\xA8", "\\u2028", "\\u2028"},
    };
    for (const Case& c : cases) {
        std::string json;
        std::string script;
        EXPECT_TRUE(AppendQuotedText(c.text, QuotedTextRules::JsonString, json));
        EXPECT_TRUE(AppendQuotedText(c.text, QuotedTextRules::ScriptLiteral, script));
        EXPECT_EQ(json, c.json) << c.text;
        EXPECT_EQ(script, c.script) << c.text;
    }
    std::string json;
    // JSON text with a bad byte is reported as a failure, whereas AppendScriptLiteralText above
    // puts in a replacement character.
    EXPECT_FALSE(AppendQuotedText("a\xFF", QuotedTextRules::JsonString, json)) << "not UTF-8";
}

// Long plain runs are copied several bytes at a time: a byte that needs its
// escape is found wherever it falls in the run, and "</" is found across the
// boundary between two such steps too.
TEST(QuotedText, AnEscapedByteIsFoundAtEveryPlaceInALongPlainRun)
{
    struct Case {
        std::string_view inserted;
        std::string_view json;
        std::string_view script;
    };
    // "<" and "/" alone are controls: they stay as they are, and only the pair "</" is changed.
    // The two-byte character checks that bytes above 0x7F are not escaped merely for being high.
    const Case cases[] = {
        {"\"", "\\\"", "\\\""},
        {"\\", "\\\\", "\\\\"},
        {"'", "'", "\\'"},
        {"\n", "\\n", "\\n"},
        {"\x01", "\\u0001", "\\u0001"},
        {"\x7F", "\x7F", "\\u007f"},
        {"</", "<\\/", "<\\/"},
        {"<", "<", "<"},
        {"/", "/", "/"},
        {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x80\xA9", "\\u2029", "\\u2029"},
    };
    // None of these 38 characters needs an escape or is "<" or "/", so a difference in the output
    // can come only from the inserted text.
    const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789+=";
    for (const Case& c : cases) {
        // The end position is included, which gives 39 places, from before the first character to
        // after the last.
        for (std::size_t at = 0; at <= plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + std::string(c.inserted) + plain.substr(at);
            std::string json;
            std::string script;
            EXPECT_TRUE(AppendQuotedText(text, QuotedTextRules::JsonString, json));
            EXPECT_TRUE(AppendQuotedText(text, QuotedTextRules::ScriptLiteral, script));
            EXPECT_EQ(json, plain.substr(0, at) + std::string(c.json) + plain.substr(at)) << text;
            EXPECT_EQ(script, plain.substr(0, at) + std::string(c.script) + plain.substr(at)) << text;
        }
    }
}

TEST(ScriptSink, ClearingWaitsForCallsThatReachedTheInstance)
{
    // Held by pointer so that it can be destroyed below while the caller thread is still running.
    auto sink = std::make_unique<BusySink>();
    IJavascriptSink::SetInstance(sink.get());
    std::atomic<bool> stop{false};
    std::thread caller([&stop] {
        // Once the instance is cleared, each further call logs that there is no sink; the capture
        // takes those lines.
        TestSupport::LogCapture quiet;
        while (!stop)
            IJavascriptSink::ExecuteJavascript("x();");
    });
    // Waits until calls are in full flow, so that the clearing meets a busy sink.
    while (sink->calls < 100)
        std::this_thread::yield();
    // This must not return while a call is still inside the sink, and later calls must no longer
    // reach it. Otherwise the reset below would destroy an object in use. The caller is stopped
    // only after that reset, so it keeps calling throughout.
    IJavascriptSink::SetInstance(nullptr);
    // Read before the reset, since the counter belongs to the sink.
    const int callsAtClear = sink->calls;
    sink.reset();
    stop = true;
    caller.join();
    EXPECT_GE(callsAtClear, 100);
}

}  // namespace
