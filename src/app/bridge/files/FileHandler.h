#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/bridge/files/FileManager.h"
#include "app/bridge/files/PendingReplyGate.h"
#include "platform/dialogs/IFileDialogs.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The handler of the page object "FileHandler": the application folders,
// folder listings, file reads and writes, copies and moves, the save and
// open dialogs, data URLs and the settings file. Requests run on pooled
// workers, several at once; the methods keep no state of the handler except
// the dialogs' and the content-URI methods', whose reply goes out through
// the one pending reply behind the gate, so such requests run one at a time
// and each is answered with its own id.
//
// Every request gets exactly one reply. A method that is not a name, params
// that are not an object and a required parameter missing or of another
// kind are logged ("Exception caught: FileHandler <method>: ...") and
// answered null; the gate is let go on every path.
class FileHandler : public FileManagerDelegate {
public:
    // The dispatcher's entry: the process-wide handler, made by the first
    // request.
    static void OnDispatch(const JSONRPCRequest& request, HandlerCallback out);
    static FileHandler& Instance();

    void DoWork(const JSONRPCRequest& request, HandlerCallback& out);

    // Takes the gate (waiting while another pending reply is outstanding),
    // moves the request's callback into the pending one and keeps its id.
    void beginPendingReply(const JSONRPCRequest& request, HandlerCallback& out);
    // Answers the pending request with the result, empties the pending state
    // and lets the gate go. Nothing when no reply is pending.
    void sendPendingReply(JsonValue result);

    // The dialog's path as {"filePath"}.
    void onFileDialogCompleted(const std::string& path) override;
    // {"errorCode": code}
    void onCopyToContentURICompleted(int code);
    // {"errorCode": code, "filePath": path}
    void onCopyToFilePathCompleted(const std::string& path, int code);

    // The dialog types of the request's "fileExtensions": an element without
    // "fileExtension" or "description" is left out, the others keep their
    // order. Nothing when the value is not an array, an element is not an
    // object, or a present key of the three is not a text.
    static std::optional<std::vector<FileExtension>> parseFileExtensions(const JsonValue& fileExtensions);

    // {"success"} and, when the settings file holds the name, "propertyValue".
    static JsonValue getPropertyInSettingsFile(const std::string& propertyName);
    // Stores a boolean, text or number; false for another value or when the
    // file could not be written.
    static bool setPropertyInSettingsFile(const std::string& propertyName, const JsonValue& propertyValue);

private:
    FileHandler() = default;

    PendingReplyGate m_pendingReply;
};
