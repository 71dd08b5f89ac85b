// File requests from outside: the bytes as the params of each of the file
// handler's methods and of an unknown one. Every request gets exactly one
// reply with its own id, and the gate is free after each (a dialog request
// that follows would otherwise wait for good). Paths stay inside a
// temporary folder: each text of the params is put below it, "." and ".."
// taken out, and the desktop opener is a recording one.
#include "app/bridge/files/FileHandler.h"
#include "app/support/RecordedReplies.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/dialogs/ScriptedFileDialogs.h"
#include "platform/launcher/ProcessLauncher.h"

#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class NoProcessLauncher final : public Platform::ProcessLauncher {
public:
    bool StartDetached(const QString&, const QStringList&, QString& error) override
    {
        error = "not started while fuzzing";
        return false;
    }
};

// The text as a path below the root: "." and ".." steps become "_".
std::string BelowFuzzRoot(const std::string& root, const std::string& text)
{
    std::string path = root;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        std::string step = text.substr(start, end - start);
        if (step == "." || step == "..")
            step = "_";
        if (!step.empty())
            path += '/' + step;
        start = end + 1;
    }
    return path;
}

void ConfineFuzzTexts(const std::string& root, JsonValue& value)
{
    if (value.IsString()) {
        value = BelowFuzzRoot(root, value.AsString());
    } else if (value.IsArray()) {
        for (JsonValue& element : value.AsArray())
            ConfineFuzzTexts(root, element);
    } else if (value.IsObject()) {
        for (auto& [key, member] : value.AsObject())
            ConfineFuzzTexts(root, member);
    }
}

void RequireOneFileReply(const JSONRPCRequest& request)
{
    std::vector<HandlerArgs> replies;
    FileHandler::OnDispatch(request, HandlerCallback(std::make_unique<AppTestSupport::RecordedReplies>(replies)));
    if (replies.size() != 1 || replies.front().requestId != request.requestId)
        std::abort();
}

constexpr const char* kFuzzedFileMethods[] = {
    "getApplicationDocumentsPathForUser", "getApplicationPaths", "getFolderContents", "readTextFile",
    "readBase64", "writeBase64", "copyContentURIToFilePath", "copyFilePathToContentURI", "saveFileDialog",
    "openFileDialog", "saveScreenshotToDisk", "copy", "move", "writeTextFile", "append", "appendBase64",
    "remove", "exists", "createDirectory", "emailAttachment", "printDocument", "checkExternalFilePath",
    "clearExternalFilePath", "readImageDataBase64", "getPropertyInSettingsFile", "setPropertyInSettingsFile",
    "openUrl", "extractFileFromArchiveAsText", "noSuchMethod",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    static NoProcessLauncher launcher;
    static const bool installed = (Platform::ProcessLauncher::Install(&launcher), true);
    static_cast<void>(installed);
    Platform::ScriptedFileDialogs dialogs;
    Platform::ScopedFileDialogs shownDialogs(dialogs);

    QTemporaryDir root;
    JSONRPCRequest request;
    request.object = "FileHandler";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ReadJson(text, request.params) != JsonReadError::None)
        request.params = JsonValue();
    ConfineFuzzTexts(root.path().toStdString(), request.params);
    for (const char* method : kFuzzedFileMethods) {
        dialogs.QueueAnswer(root.path().toStdString() + "/chosen.vrlab");
        request.method = std::string(method);
        request.requestId = method;
        RequireOneFileReply(request);
    }
    return 0;
}
