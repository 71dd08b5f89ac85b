#pragma once

#include <string>
#include <vector>

// One file type a dialog offers: the filter pattern ("*.vrlab"), its MIME
// type and the text shown for it. UTF-8.
struct FileExtension {
    std::string fileExtension;
    std::string mimeType;
    std::string description;

    bool operator==(const FileExtension& other) const = default;
};

namespace Platform {

// What a save or open dialog is shown with. UTF-8 texts.
struct FileDialogRequest {
    enum class Kind { Save, Open };

    Kind kind = Kind::Open;
    std::string title;
    std::string initialFolder;
    // The name the save dialog proposes; empty for the open dialog.
    std::string defaultName;
    // Added to a name typed without one; empty for none.
    std::string defaultSuffix;
    // Offered in this order, the first one selected.
    std::vector<FileExtension> types;
    // The save dialog asks before an existing file is chosen.
    bool confirmOverwrite = false;

    bool operator==(const FileDialogRequest& other) const = default;
};

// The desktop's file dialogs. Show blocks the calling thread until the user
// has chosen, and answers the chosen path, or "" when the dialog was
// cancelled or could not be shown. Any thread may call it.
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    virtual std::string Show(const FileDialogRequest& request) = 0;
};

// The dialogs the process shows: a headless run has none, and every dialog
// answers "" at once (cancelled), unless the window or a test installed
// others.
IFileDialogs& CurrentFileDialogs();

// Installs dialogs (null restores the headless ones). They must outlive
// their installation.
void InstallFileDialogs(IFileDialogs* dialogs);

}  // namespace Platform
