#include "app/bridge/JSONRPCInterface.h"

#include "app/bridge/JsonValueBuilder.h"

#include <nlohmann/json.hpp>

#include <QtCore/QtGlobal>

#include <limits>

namespace {

enum class RequestMember { None, Jsonrpc, RequestId, Object, Method, SessionId, Params };

RequestMember RequestMemberOf(std::string_view key)
{
    if (key == "jsonrpc")
        return RequestMember::Jsonrpc;
    if (key == "requestId")
        return RequestMember::RequestId;
    if (key == "object")
        return RequestMember::Object;
    if (key == "method")
        return RequestMember::Method;
    if (key == "sessionId")
        return RequestMember::SessionId;
    if (key == "params")
        return RequestMember::Params;
    return RequestMember::None;
}

// Reads the request object in one pass: its own members directly, "params"
// through a value builder. Any event that does not fit ends the parse.
class JsonRpcRequestSax {
public:
    explicit JsonRpcRequestSax(JSONRPCRequest& request) : m_request(request) {}

    bool null() { return Params([](JsonValueBuilder& b) { return b.Scalar(JsonValue()); }); }
    bool boolean(bool flag) { return Params([flag](JsonValueBuilder& b) { return b.Scalar(JsonValue(flag)); }); }
    bool number_integer(std::int64_t number)
    {
        if (m_member == RequestMember::Method && m_paramsDepth == 0)
            return Integer(number);
        return Params([number](JsonValueBuilder& b) { return b.Scalar(JsonValue(static_cast<double>(number))); });
    }
    bool number_unsigned(std::uint64_t number)
    {
        if (m_member == RequestMember::Method && m_paramsDepth == 0)
            return number <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) &&
                   Integer(static_cast<std::int64_t>(number));
        return Params([number](JsonValueBuilder& b) { return b.Scalar(JsonValue(static_cast<double>(number))); });
    }
    bool number_float(double number, const std::string&)
    {
        return Params([number](JsonValueBuilder& b) { return b.Scalar(JsonValue(number)); });
    }
    bool string(std::string& text)
    {
        if (m_paramsDepth == 0 && m_inRequest) {
            std::string* field = TextField();
            if (field != nullptr) {
                *field = std::move(text);
                m_member = RequestMember::None;
                return true;
            }
            if (m_member == RequestMember::Method) {
                m_request.method = std::move(text);
                m_member = RequestMember::None;
                return true;
            }
        }
        return Params([&text](JsonValueBuilder& b) { return b.Scalar(JsonValue(std::move(text))); });
    }
    bool binary(std::vector<std::uint8_t>&) { return false; }
    bool start_object(std::size_t)
    {
        if (!m_inRequest && !m_done) {
            m_inRequest = true;
            return true;
        }
        return Open([](JsonValueBuilder& b) { return b.StartObject(); });
    }
    bool key(std::string& key)
    {
        if (m_paramsDepth > 0)
            return m_params->Key(std::move(key));
        m_member = RequestMemberOf(key);
        return m_member != RequestMember::None;
    }
    bool end_object()
    {
        if (m_paramsDepth == 0) {
            m_inRequest = false;
            m_done = true;
            return true;
        }
        return Close();
    }
    bool start_array(std::size_t) { return Open([](JsonValueBuilder& b) { return b.StartArray(); }); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool IsComplete() const { return m_done; }

private:
    std::string* TextField()
    {
        switch (m_member) {
        case RequestMember::Jsonrpc:
            return &m_request.jsonrpc;
        case RequestMember::RequestId:
            return &m_request.requestId;
        case RequestMember::Object:
            return &m_request.object;
        case RequestMember::SessionId:
            return &m_request.sessionId;
        default:
            return nullptr;
        }
    }

    bool Integer(std::int64_t number)
    {
        if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
            return false;
        m_request.method = static_cast<std::int32_t>(number);
        m_member = RequestMember::None;
        return true;
    }

    // A scalar: only "params" (or a value inside it) takes one here.
    template <typename Add>
    bool Params(Add add)
    {
        if (m_paramsDepth == 0) {
            if (m_member != RequestMember::Params)
                return false;
            StartParams();
            m_member = RequestMember::None;
        }
        return add(*m_params);
    }

    template <typename Add>
    bool Open(Add add)
    {
        if (m_paramsDepth == 0) {
            if (m_member != RequestMember::Params)
                return false;
            StartParams();
            m_member = RequestMember::None;
        }
        if (!add(*m_params))
            return false;
        ++m_paramsDepth;
        return true;
    }

    bool Close()
    {
        if (m_paramsDepth == 0 || !m_params->End())
            return false;
        --m_paramsDepth;
        return true;
    }

    // A repeated "params" starts over: the later value counts.
    void StartParams()
    {
        m_params.emplace(m_request.params);
    }

    JSONRPCRequest& m_request;
    std::optional<JsonValueBuilder> m_params;
    RequestMember m_member = RequestMember::None;
    int m_paramsDepth = 0;
    bool m_inRequest = false;
    bool m_done = false;
};

bool WriteNullResultReply(const std::string& responseId, std::string& out)
{
    out.clear();
    JSONRPCResponse reply;
    reply.responseId = responseId;
    return reply.Write(out);
}

}  // namespace

JSONRPCResponse JSONRPCResponse::For(const JSONRPCRequest& request)
{
    JSONRPCResponse response;
    response.responseId = request.requestId;
    return response;
}

bool JSONRPCResponse::Write(std::string& out) const
{
    out += "{\"responseId\":";
    if (!WriteJsonString(responseId, out))
        return false;
    out += ",\"result\":";
    if (!WriteJson(result, out))
        return false;
    out += ",\"jsonrpc\":";
    return WriteJsonString(jsonrpc, out) && (out += '}', true);
}

void JSONRPCResponse::SendResponse(HandlerCallback& out) const
{
    if (out.IsEmpty())
        return;
    // Written into this thread's scratch text and copied out at its size:
    // the reply stays in flight, perhaps with a thousand others, and is
    // freed on another thread, so it should hold no more than it needs.
    thread_local std::string scratch;
    scratch.clear();
    if (!Write(scratch)) {
        qWarning("JSONRPCResponse::SendResponse: Failed to write json reponse");
        if (!WriteNullResultReply(responseId, scratch))
            return;
    }
    HandlerArgs payload;
    payload.replyText = scratch;
    payload.requestId = responseId;
    out.Invoke(std::move(payload));
}

bool ReadJSONRPCRequest(std::string_view text, JSONRPCRequest& request)
{
    if (text.empty())
        return false;
    request = JSONRPCRequest();
    JsonRpcRequestSax sax(request);
    // Not strict: the text after the closing brace is not read.
    const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &sax,
                                                  nlohmann::json::input_format_t::json, false);
    return parsed && sax.IsComplete();
}

bool WriteJSONRPCRequest(const JSONRPCRequest& request, std::string& out)
{
    const auto member = [&out](const char* key, const std::string& value) {
        out += '"';
        out += key;
        out += "\":";
        return WriteJsonString(value, out);
    };
    out += '{';
    if (!member("jsonrpc", request.jsonrpc))
        return false;
    out += ',';
    if (!member("requestId", request.requestId))
        return false;
    out += ',';
    if (!member("object", request.object))
        return false;
    out += ",\"method\":";
    if (const std::string* name = request.MethodName()) {
        if (!WriteJsonString(*name, out))
            return false;
    } else {
        out += std::to_string(std::get<std::int32_t>(request.method));
    }
    out += ',';
    if (!member("sessionId", request.sessionId))
        return false;
    out += ",\"params\":";
    if (!WriteJson(request.params, out))
        return false;
    out += '}';
    return true;
}
