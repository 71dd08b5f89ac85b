#include "app/bridge/files/FileReplacement.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/bridge/files/FileManager.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Without following a last link: a link to a folder is not a folder here.
bool IsThere(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool IsFolderItself(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// As the copy reads it: a link to a folder copies as the folder.
bool IsFolderSource(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(fs::status(path, error));
}

// A hidden name beside the path that nothing holds yet; empty when none is
// found.
std::string UnusedNameBeside(const std::string& path, const char* purpose)
{
    const fs::path target(path);
    const std::string prefix = (target.parent_path() / ("." + target.filename().string() + purpose)).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            prefix + QString::number(QRandomGenerator::global()->generate64(), 36).toStdString();
        if (!IsThere(candidate))
            return candidate;
    }
    return {};
}

// The missing folders above a destination, made for the transfer and taken
// away again when it fails.
class MadeFolders {
public:
    bool Make(const std::string& folder)
    {
        std::vector<std::string> missing;
        for (fs::path level(folder); !level.empty() && !IsThere(level.string()); level = level.parent_path()) {
            missing.push_back(level.string());
            if (level == level.parent_path())
                break;
        }
        for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
            if (::mkdir(level->c_str(), 0777) != 0)
                return false;
            m_made.push_back(*level);
        }
        return true;
    }

    // Only empty folders go: the transfer's leftovers are removed first.
    void Undo()
    {
        for (auto level = m_made.rbegin(); level != m_made.rend(); ++level)
            ::rmdir(level->c_str());
        m_made.clear();
    }

private:
    std::vector<std::string> m_made;
};

std::string ParentOf(const std::string& path)
{
    const std::string parent = FileAdapter::getParentFolder(path);
    return parent.empty() ? std::string(".") : parent;
}

}  // namespace

FileReplacement::FileReplacement(const char* method, Transfer transfer, bool movesSource)
    : m_method(method), m_transfer(transfer), m_movesSource(movesSource)
{
}

bool FileReplacement::Run(const std::string& source, const std::string& destination) const
{
    if (IsFolderSource(source) && IsThere(destination) && !IsFolderItself(destination)) {
        qWarning("FileReplacement::Run: %s: the folder %s cannot replace the file %s", m_method, source.c_str(),
                 destination.c_str());
        return false;
    }
    MadeFolders made;
    if (!made.Make(ParentOf(destination))) {
        qWarning("FileReplacement::Run: %s: the folder of %s cannot be made: %s", m_method, destination.c_str(),
                 std::strerror(errno));
        made.Undo();
        return false;
    }
    const std::string transferred = UnusedNameBeside(destination, ".replacing-");
    if (transferred.empty() || !m_transfer(source, transferred)) {
        // A copy that failed half-way leaves part of itself there.
        if (!transferred.empty() && IsThere(transferred))
            FileManager::remove(transferred);
        made.Undo();
        return false;
    }
    if (!IsThere(transferred))
        return !IsThere(destination) || FileManager::remove(destination);
    if (Replace(transferred, destination))
        return true;
    if (!m_movesSource)
        FileManager::remove(transferred);
    else if (!FileManager::move(transferred, source))
        qWarning("FileReplacement::Run: %s: %s could not go back and stays as %s", m_method, source.c_str(),
                 transferred.c_str());
    made.Undo();
    return false;
}

bool FileReplacement::Replace(const std::string& transferred, const std::string& destination) const
{
    // A file over a file is one rename; a folder cannot be renamed over
    // anything but an empty folder, so the old one steps aside first.
    if (!IsThere(destination) || (!IsFolderItself(transferred) && !IsFolderItself(destination))) {
        if (std::rename(transferred.c_str(), destination.c_str()) == 0)
            return true;
        qWarning("FileReplacement::Replace: %s: %s cannot be replaced: %s", m_method, destination.c_str(),
                 std::strerror(errno));
        return false;
    }
    const std::string aside = UnusedNameBeside(destination, ".replaced-");
    if (aside.empty() || std::rename(destination.c_str(), aside.c_str()) != 0) {
        qWarning("FileReplacement::Replace: %s: %s cannot be moved aside: %s", m_method, destination.c_str(),
                 std::strerror(errno));
        return false;
    }
    if (std::rename(transferred.c_str(), destination.c_str()) != 0) {
        qWarning("FileReplacement::Replace: %s: %s cannot be replaced: %s", m_method, destination.c_str(),
                 std::strerror(errno));
        if (std::rename(aside.c_str(), destination.c_str()) != 0)
            qWarning("FileReplacement::Replace: %s: %s could not go back and stays as %s", m_method,
                     destination.c_str(), aside.c_str());
        return false;
    }
    if (!FileManager::remove(aside))
        qWarning("FileReplacement::Replace: %s: the replaced %s stays as %s", m_method, destination.c_str(),
                 aside.c_str());
    return true;
}
