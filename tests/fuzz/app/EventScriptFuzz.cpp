// Scripts as the page would receive them: the test page's decoder must take
// any bytes without harm, and every text it decodes, escaped again by the
// program's escaper and placed in an event body, must decode the same.
#include "app/bridge/IJavascriptSink.h"
#include "app/bridge/PageScriptText.h"
#include "app/support/PageScriptDecoder.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <string_view>

namespace {

void CheckRoundTrip(const std::string& text)
{
    const std::string script =
        IJavascriptSink::BuildEventScript("{s}", "e", FormatEventBody("a: '%1', b: \"%1\"", {text}));
    const auto decoded = AppTestSupport::DecodeEventScript(script);
    if (!decoded || decoded->body.at("a").AsString() != decoded->body.at("b").AsString())
        std::abort();
    // Valid UTF-8 comes back exact; other bytes come back as U+FFFD.
    std::string escaped;
    AppendScriptLiteralText(text, escaped);
    const auto literal = AppTestSupport::DecodeScriptLiteral(escaped);
    if (!literal || *literal != decoded->body.at("a").AsString())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip(std::string(bytes));
    if (const auto event = AppTestSupport::DecodeEventScript(bytes)) {
        CheckRoundTrip(event->sender);
        CheckRoundTrip(event->name);
        for (const auto& [key, value] : event->body) {
            if (value.IsString())
                CheckRoundTrip(value.AsString());
        }
    }
    if (const auto literal = AppTestSupport::DecodeScriptLiteral(bytes))
        CheckRoundTrip(*literal);
    return 0;
}
