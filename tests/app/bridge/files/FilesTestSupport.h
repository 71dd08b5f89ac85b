#pragma once

#include <QtCore/QTemporaryDir>

#include <string>

namespace FilesTestSupport {

// Writes the bytes, making the file's folders; false when it could not.
bool PutFile(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be opened.
std::string FileText(const std::string& path);
bool IsFolder(const std::string& path);
bool IsThere(const std::string& path);  // without following a last link

// A temporary folder as a UTF-8 path, and paths inside it.
class TempTree {
public:
    std::string Root() const { return m_folder.path().toStdString(); }
    std::string operator/(const std::string& relative) const { return Root() + '/' + relative; }

private:
    QTemporaryDir m_folder;
};

}  // namespace FilesTestSupport
