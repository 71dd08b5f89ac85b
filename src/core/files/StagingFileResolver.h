#pragma once

#include <QtCore/QString>

#include "core/files/ApplicationFolders.h"

// The one gate for file names that come from outside (a workbook, a device,
// the page): such a name may only point into its staging subfolder.
namespace StagingFileResolver {

// The absolute path of the file inside the kind's staging subfolder. Accepts
// a plain file name, or one behind that subfolder's name ("data/x.tmp", also
// with "\" as written on Windows). Refuses, with a warning and an empty
// answer, absolute paths, drive letters and stream marks, "." and "..", other
// folders, control characters, a subfolder that is missing or is a link, and
// a file that is a link leading out of the subfolder.
QString Resolve(StagingSubfolderKind kind, const QString& fileName);

// Why an outside name is not a plain file name (empty, a folder part, a
// drive or stream mark, "." or "..", a control character), or null when it
// is one. For names that will lie in a folder other than a staging one.
const char* RefusalOfPlainName(const QString& name);

// What Check finds: the absolute path, or why the name is refused.
struct Resolution {
    QString path;
    // Empty when the name is accepted.
    QString refusal;

    bool IsAccepted() const { return refusal.isEmpty(); }
};

// Resolve without the log line, for names the program makes itself (a new
// cache file), whose callers log the refusal in their own terms. The same
// containment applies: a subfolder that is missing or a link out refuses
// every name.
Resolution Check(StagingSubfolderKind kind, const QString& fileName);

// Check for an absolute path the program holds: its folder must be the
// kind's staging subfolder itself, and its file name must pass Check.
Resolution CheckAbsolutePath(StagingSubfolderKind kind, const QString& path);

}  // namespace StagingFileResolver
