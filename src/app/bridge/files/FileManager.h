#pragma once

#include "app/bridge/JsonValue.h"
#include "app/bridge/files/FileAdapter.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// Receives the path a file dialog of the file manager ended with.
class FileManagerDelegate {
public:
    virtual ~FileManagerDelegate() = default;
    virtual void onFileDialogCompleted(const std::string& path) = 0;
};

// The file and folder operations of the page's file requests and of the
// workbook requests, over UTF-8 paths joined with "/". The operations keep no
// state and run on whichever thread calls them; only whole-file text writes
// and reads are serialised with each other (fileMutex). Paths have no length
// limit of their own.
class FileManager : public FileAdapterDelegate {
public:
    // The process-wide object that forwards dialog results; made on first
    // use, never destroyed.
    static FileManager& Instance();

    // The receiver of dialog results; null for none. Any thread may set it.
    void setDelegate(FileManagerDelegate* delegate);
    // Passes the path on to the delegate, when one is set.
    void onFileDialogCompleted(const std::string& path) override;

    // The eight folders the page works with: "localAppPath", "rootFilePath",
    // "htmlFilePath", "resourcePath", "documentsPath" (of this user),
    // "experimentsPath", "tempPath" and "supportPath". Nothing is created.
    static JsonObject getApplicationPaths(const std::string& userName);
    // The documents folder, then "/" and the user name unless the name is
    // "" or exactly "system".
    static std::string getApplicationDocumentsPathForUser(const std::string& userName);
    // "preferences.json" in the per-user data folder.
    static std::string getPreferencesFilePath();
    // The adapter's data folder.
    static std::string getAppDataFolderPath();
    // The shipped experiments: the bundle resources + "/Assets/Experiments".
    static std::string getExperimentsPath();

    // Removes the old curriculum's lab files from the experiments folder's
    // "Ostrelle" folder once per machine (OldLabFileCleanup); true once done.
    static bool removeOldOstrelleExperiments();

    // A file or folder is there (a link counts by what it points at).
    static bool exists(const std::string& path);
    // Deletes a file, a link (never what it points at) or a folder with all
    // it holds; false for a missing path or when something stayed.
    static bool remove(const std::string& path);
    // Makes the folder and its missing parents; true when it exists after.
    static bool createDirectory(const std::string& path);
    // Moves or renames a file or folder. An existing destination is never
    // replaced and the destination's folder must exist. Across file systems
    // a file is copied and its source removed; a folder is not moved.
    static bool move(const std::string& source, const std::string& destination);
    static bool copy(const std::string& source, const std::string& destination);

    // Replaces the file with contents up to its first zero byte, making
    // missing parent folders. The file is replaced whole or not at all.
    static bool writeTextFile(const std::string& path, const std::string& contents);
    // Appends contents up to its first zero byte; the file is made when
    // missing, its folder is not.
    static bool append(const std::string& path, const std::string& contents);
    static bool appendBase64(const std::string& path, const std::string& contents);
    // The file's bytes unchanged; empty when it cannot be read.
    static std::string readTextFile(const std::string& path);

    // The folder's entries as {"filename", "filePath", "type"} objects: the
    // folders first, then the files, each group in listing order.
    static JsonArray getFolderContents(const std::string& folder);
    // The "filePath" of every file of the folder, in listing order.
    static std::vector<std::string> getFilePathsInFolder(const std::string& folder);

    // Opens a web address or a document with the desktop's default program
    // ("xdg-open", the text as its one argument). Nothing is answered.
    static void openUrl(const std::string& text);
    // The PNG picture of a data URL into the file.
    static bool saveScreenshotToDisk(const std::string& dataUrl, const std::string& path);

    // Mail and printing are the page's business here: these answer the fixed
    // values that tell it so.
    static bool emailAttachment(const std::string& path);
    static bool printDocument(const std::string& contents);
    static std::string checkExternalFilePath();
    static bool clearExternalFilePath();

    // The bytes of one entry of a ZIP archive, unchanged. False, with text
    // empty, when the archive cannot be read or lacks the entry or the entry
    // cannot be read; the reason is logged.
    static bool extractFileFromArchiveAsText(const std::string& archivePath, const std::string& entryName,
                                             std::string& text);

private:
    FileManager() = default;

    static std::mutex fileMutex;
    std::atomic<FileManagerDelegate*> m_delegate{nullptr};
};
