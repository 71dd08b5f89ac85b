#include "app/bridge/IJavascriptSink.h"

#include "app/bridge/AnswerInTransit.h"
#include "app/bridge/PageScriptText.h"

#include <QtCore/QtGlobal>

#include <atomic>
#include <shared_mutex>

namespace {

// Calls hold the lock shared while they use the instance, so clearing it
// (exclusive) waits for them.
struct JavascriptSinkSlot {
    std::shared_mutex mutex;
    std::atomic<IJavascriptSink*> instance{nullptr};
};

JavascriptSinkSlot& SinkSlot()
{
    static JavascriptSinkSlot slot;
    return slot;
}

}  // namespace

void IJavascriptSink::RunScriptForResult(ResultReceiver, const std::string&) {}

void IJavascriptSink::SetInstance(IJavascriptSink* sink)
{
    JavascriptSinkSlot& slot = SinkSlot();
    std::unique_lock lock(slot.mutex);
    slot.instance = sink;
}

IJavascriptSink* IJavascriptSink::Instance()
{
    return SinkSlot().instance;
}

void IJavascriptSink::ExecuteJavascript(const std::string& script)
{
    // After the answers this thread gave, which go by way of the back end.
    AnswerInTransit::WaitForCallingThreadsAnswers();
    JavascriptSinkSlot& slot = SinkSlot();
    std::shared_lock lock(slot.mutex);
    IJavascriptSink* sink = slot.instance;
    if (sink == nullptr) {
        qWarning("IJavascriptSink::ExecuteJavascript has a null static instance");
        return;
    }
    sink->RunScript(script);
}

std::string IJavascriptSink::BuildEventScript(std::string_view senderId, std::string_view eventName,
                                              std::string_view body)
{
    std::string script;
    script.reserve(32 + senderId.size() + eventName.size() + body.size());
    script += "EventManager.Notify('";
    AppendScriptLiteralText(senderId, script);
    script += "','";
    AppendScriptLiteralText(eventName, script);
    script += "',{";
    script += body;
    script += "});";
    return script;
}

void IJavascriptSink::NotifyEvent(std::string_view senderId, std::string_view eventName, std::string_view body)
{
    ExecuteJavascript(BuildEventScript(senderId, eventName, body));
}

std::string IJavascriptSink::BuildReplyScript(std::string_view replyText)
{
    std::string script;
    script.reserve(replyText.size() + 24);
    script += "nativeBridge.receive(";
    script += replyText;
    script += ");";
    return script;
}
