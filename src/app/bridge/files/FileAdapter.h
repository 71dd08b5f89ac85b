#pragma once

#include "platform/dialogs/IFileDialogs.h"

#include <map>
#include <string>
#include <vector>

// Receives the path a file dialog ended with; empty when nothing was chosen.
class FileAdapterDelegate {
public:
    virtual ~FileAdapterDelegate() = default;
    virtual void onFileDialogCompleted(const std::string& path) = 0;
};

// One entry of a folder listing: exactly "filePath", "filename" and "type"
// ("folder" or "file").
using FolderListingEntry = std::map<std::string, std::string>;

// The file layer under the file manager: the application's folders, folder
// listings, copies, whole-file reads, base64 payloads into files and pictures
// into data URLs. Paths and texts are UTF-8, joined with "/". Failures are
// answered (false, empty) and logged; nothing throws. The messages go to the
// log: standard output carries the page scripts of the headless host.
class FileAdapter {
public:
    // The folder the program is installed in, absolute.
    static std::string getInstalledPath();
    // The installation folder + "/Assets/BundleResources", absolute.
    static std::string getBundleResourcesPath();
    // The data folder, CommonAppDataFolder() + "/QUARVO Scientific/Kelvane".
    static std::string getAppDataFolderPath();
    // The per-user data folder. Linux has no machine-wide folder every user
    // may write, so it is the data folder itself.
    static std::string getLocalAppDataFolderPath();

    // The folder's entries in the order the file system gives them, every
    // name that starts with "." left out (so ".", ".." and the hidden
    // settings file). "filePath" is the folder text unchanged, "/" and the
    // name. A folder that cannot be read lists nothing.
    static std::vector<FolderListingEntry> getFolderContents(const std::string& folder);

    // Copies a file, replacing an existing destination and making its missing
    // parent folders, or a folder's entries recursively (dot-names left out).
    // A folder makes no destination folder of its own, so an empty one copies
    // to nothing and answers true; a linked folder inside it is copied as the
    // link. A missing source answers false without a message; other failures
    // log "FileAdapter::copy Error: " and the error number. A folder is never
    // copied into itself.
    static bool copy(const std::string& source, const std::string& destination);

    // The path without its last component; the root "/" stays.
    static std::string getParentFolder(const std::string& path);

    // The file's bytes unchanged; empty when it cannot be read.
    static std::string readTextFile(const std::string& path);

    // Decodes what follows the first "base64," of contents and appends the
    // bytes to the file, making its parent folders. False, logging "contents
    // is not base64 string", without the marker; false when the file cannot
    // be opened or fully written.
    static bool appendBase64(const std::string& path, const std::string& contents);

    // The bytes of the base64 text, decoding up to the first "=" or
    // character outside the alphabet.
    static std::string base64Decode(const std::string& text);

    // "data:image/png;base64," and the picture re-encoded as PNG; the prefix
    // alone for a file that is not a readable picture or whose size cannot
    // be learned first or passes MaxImageSide on either side.
    static std::string readImageDataBase64(const std::string& path);
    static constexpr int MaxImageSide = 8192;

    // Writes the picture of a data URL "data:image/<type>;base64,<payload>"
    // to the file (replaced), making its parent folders. Format 0 expects a
    // PNG and 1 a JPEG; a URL no longer than that format's prefix, or not of
    // that form, writes nothing and answers false, and so does a file that
    // cannot be made or fully written.
    static bool saveScreenshotToDisk(int format, const std::string& dataUrl, const std::string& path);

    // The receiver of the dialogs' results; the opener of each dialog sets it
    // first, since one dialog at a time is open. Null for none.
    static void setDelegate(FileAdapterDelegate* delegate);

    // The save dialog of the installed dialogs (Platform::CurrentFileDialogs),
    // offering the types in order, the first one's extension added to a name
    // typed without one, and asking before an existing file is replaced.
    // Its path, "" when cancelled, goes to the delegate exactly once before
    // the call returns. Without types or a default name, or with a name
    // longer than MaxFileNameUnits UTF-16 units, nothing is shown and ""
    // goes to the delegate at once.
    static void saveFileDialog(const std::string& title, const std::string& defaultFileName,
                               const std::string& initialLocation, const std::vector<FileExtension>& types);
    // The open dialog, likewise; it adds no extension.
    static void openFileDialog(const std::string& title, const std::string& initialLocation,
                               const std::vector<FileExtension>& types);
    // A file name, without its terminating zero, that the dialog's name
    // buffer of the desktop it came from could hold.
    static constexpr int MaxFileNameUnits = 259;
};

// Makes every missing folder above the file (never the file's own name),
// logging the prefixes that fail for another reason than existing already.
void createDirectoryForFilePath(const std::string& path);
