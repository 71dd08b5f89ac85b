// The file adapter's dialogs: what the page asked for, turned into the
// installed dialogs' request.
#include "app/bridge/files/FileAdapter.h"

#include "app/bridge/files/Utf16Conversion.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<FileAdapterDelegate*> g_fileAdapterDelegate{nullptr};

void DeliverDialogPath(const std::string& path)
{
    if (FileAdapterDelegate* delegate = g_fileAdapterDelegate.load())
        delegate->onFileDialogCompleted(path);
}

int Utf16UnitCount(const std::string& text)
{
    std::u16string units;
    int count = 0;
    ConvertUtf8ToUtf16(units, count, text.data(), text.size());
    return count - 1;  // without the terminating zero
}

// "*.vrlab" becomes "vrlab": the pattern without its stars and full stops.
std::string DefaultSuffixOfPattern(std::string pattern)
{
    std::erase_if(pattern, [](char c) { return c == '*' || c == '.'; });
    return pattern;
}

}  // namespace

void FileAdapter::setDelegate(FileAdapterDelegate* delegate)
{
    g_fileAdapterDelegate = delegate;
}

void FileAdapter::saveFileDialog(const std::string& title, const std::string& defaultFileName,
                                 const std::string& initialLocation, const std::vector<FileExtension>& types)
{
    if (types.empty() || defaultFileName.empty()) {
        DeliverDialogPath(std::string());
        return;
    }
    if (Utf16UnitCount(defaultFileName) > MaxFileNameUnits) {
        qDebug("FileHandler::saveFileDialog failed with initial file name being too long");
        DeliverDialogPath(std::string());
        return;
    }
    Platform::FileDialogRequest request;
    request.kind = Platform::FileDialogRequest::Kind::Save;
    request.title = title;
    request.initialFolder = initialLocation;
    request.defaultName = defaultFileName;
    request.defaultSuffix = DefaultSuffixOfPattern(types.front().fileExtension);
    request.types = types;
    request.confirmOverwrite = true;
    const std::string path = Platform::CurrentFileDialogs().Show(request);
    if (path.empty())
        qInfo("FileAdapter::saveFileDialog GetSaveFileName null 3");
    DeliverDialogPath(path);
}

void FileAdapter::openFileDialog(const std::string& title, const std::string& initialLocation,
                                 const std::vector<FileExtension>& types)
{
    Platform::FileDialogRequest request;
    request.kind = Platform::FileDialogRequest::Kind::Open;
    request.title = title;
    request.initialFolder = initialLocation;
    request.types = types;
    DeliverDialogPath(Platform::CurrentFileDialogs().Show(request));
}
