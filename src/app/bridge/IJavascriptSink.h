#pragma once

#include <functional>
#include <string>
#include <string_view>

// The page host: runs script texts (UTF-8) in the page. There is one static
// instance, installed by the host when it starts and cleared when it goes;
// the static operations may be called from any thread.
class IJavascriptSink {
public:
    using ResultReceiver = std::function<void(const std::string& result)>;

    virtual ~IJavascriptSink() = default;

    // Runs a script and hands its result to the receiver; the base runs
    // nothing.
    virtual void RunScriptForResult(ResultReceiver receiver, const std::string& script);
    // Runs one script; called from any thread, it must not block on the page.
    virtual void RunScript(const std::string& script) = 0;

    // Installs the static instance (null clears it). Clearing returns only
    // after every call that reached the old instance has left it, so the
    // host may be destroyed right afterwards.
    static void SetInstance(IJavascriptSink* sink);
    static IJavascriptSink* Instance();

    // Hands the script to the static instance, once the answers the calling
    // thread gave before have reached the page; without one, logs
    // "IJavascriptSink::ExecuteJavascript has a null static instance" and
    // drops it.
    static void ExecuteJavascript(const std::string& script);

    // "EventManager.Notify('<sender>','<name>',{<body>});". The body, the
    // inside of an object literal, is placed last and as it is; its values
    // come through FormatEventBody.
    static void NotifyEvent(std::string_view senderId, std::string_view eventName, std::string_view body);
    static std::string BuildEventScript(std::string_view senderId, std::string_view eventName, std::string_view body);

    // "nativeBridge.receive(<reply>);"
    static std::string BuildReplyScript(std::string_view replyText);
};
