// Request lines from the page: the reader must refuse or accept any bytes
// without harm, and an accepted request, written back, must read the same.
// The corpus also holds preferences files, which the whole-text reader takes.
#include "app/bridge/JSONRPCInterface.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // A value written and read back writes the same text again (a number
    // too large for a double reads as infinity and is written null once).
    JsonValue whole;
    if (ReadJson(text, whole) == JsonReadError::None) {
        std::string written;
        std::string rewritten;
        JsonValue again;
        if (!WriteJson(whole, written) || ReadJson(written, again) != JsonReadError::None ||
            !WriteJson(again, rewritten) || rewritten != written)
            std::abort();
    }

    JSONRPCRequest request;
    if (!ReadJSONRPCRequest(text, request))
        return 0;
    std::string written;
    if (!WriteJSONRPCRequest(request, written))
        std::abort();
    JSONRPCRequest again;
    std::string rewritten;
    if (!ReadJSONRPCRequest(written, again) || !WriteJSONRPCRequest(again, rewritten) || rewritten != written)
        std::abort();
    if (again.jsonrpc != request.jsonrpc || again.requestId != request.requestId || again.object != request.object ||
        again.method != request.method || again.sessionId != request.sessionId)
        std::abort();
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    reply.result = request.params;
    std::string replyText;
    if (!reply.Write(replyText))
        std::abort();
    return 0;
}
