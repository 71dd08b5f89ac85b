#include "core/files/StagingFileResolver.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

namespace StagingFileResolver {

namespace {

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// The bare file name the outside name stands for, or why it is refused.
struct PlainName {
    QString fileName;
    const char* refusal = nullptr;
};

PlainName ToPlainName(const QString& name, const QString& subfolderName)
{
    if (name.isEmpty())
        return {QString(), "the name is empty"};
    if (HasControlCharacter(name))
        return {QString(), "the name holds a control character"};
    if (name.contains(QLatin1Char(':')))
        return {QString(), "the name holds a drive or stream mark"};
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return {QString(), "the name is an absolute path"};
    QStringList parts = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() == 2 && parts.first() == subfolderName)
        parts.removeFirst();
    if (parts.size() != 1)
        return {QString(), "the name leads into another folder"};
    const QString& fileName = parts.first();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return {QString(), "the name is not a file name"};
    return {fileName, nullptr};
}

// Why the subfolder cannot hold outside files, or null. It must exist and
// must not be a link, so its canonical path is the staging folder's plus its
// name.
const char* CheckSubfolder(const QString& subfolderPath, const QString& subfolderName, QString& canonicalSubfolder)
{
    const QFileInfo subfolder(subfolderPath);
    canonicalSubfolder = subfolder.canonicalFilePath();
    const QString canonicalStaging = QFileInfo(subfolder.absolutePath()).canonicalFilePath();
    if (canonicalSubfolder.isEmpty() || !subfolder.isDir()
        || canonicalSubfolder != canonicalStaging + QLatin1Char('/') + subfolderName)
        return "the staging subfolder is missing or is a link";
    return nullptr;
}

// Why the file cannot be used, or null: an existing file, or a link, must end
// inside the subfolder. A dangling link is refused, since writing through it
// would create its target.
const char* CheckFile(const QString& filePath, const QString& canonicalSubfolder)
{
    const QFileInfo file(filePath);
    if (!file.exists() && !file.isSymLink())
        return nullptr;
    const QString canonicalFile = file.canonicalFilePath();
    if (canonicalFile.isEmpty() || QFileInfo(canonicalFile).absolutePath() != canonicalSubfolder)
        return "the file is a link leading out of the folder";
    return nullptr;
}

QString Refuse(const QString& fileName, const QString& subfolderName, const QString& reason)
{
    QDebug line = qWarning().nospace();
    line << "StagingFileResolver::Resolve: refused " << fileName << " for the staging folder " << subfolderName
         << ": ";
    line.noquote() << reason;
    return QString();
}

Resolution Refusal(const char* reason)
{
    return {QString(), QString::fromLatin1(reason)};
}

}  // namespace

const char* RefusalOfPlainName(const QString& name)
{
    return ToPlainName(name, QString()).refusal;
}

Resolution Check(StagingSubfolderKind kind, const QString& fileName)
{
    const QString subfolderName = GetStagingSubfolderName(kind);
    if (subfolderName.isEmpty())
        return Refusal("no staging subfolder of this kind");
    const PlainName plain = ToPlainName(fileName, subfolderName);
    if (plain.refusal != nullptr)
        return Refusal(plain.refusal);
    const QString subfolderPath = GetExperimentStagingSubfolder(kind).absolutePath();
    QString canonicalSubfolder;
    if (const char* refusal = CheckSubfolder(subfolderPath, subfolderName, canonicalSubfolder))
        return Refusal(refusal);
    const QString filePath = subfolderPath + QLatin1Char('/') + plain.fileName;
    if (const char* refusal = CheckFile(filePath, canonicalSubfolder))
        return Refusal(refusal);
    return {filePath, QString()};
}

Resolution CheckAbsolutePath(StagingSubfolderKind kind, const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isAbsolute())
        return Refusal("the path is not absolute");
    const QString subfolder = QDir::cleanPath(GetExperimentStagingSubfolder(kind).absolutePath());
    if (GetStagingSubfolderName(kind).isEmpty() || QDir::cleanPath(file.absolutePath()) != subfolder)
        return Refusal("the path is outside the staging subfolder");
    return Check(kind, file.fileName());
}

QString Resolve(StagingSubfolderKind kind, const QString& fileName)
{
    const Resolution resolution = Check(kind, fileName);
    if (!resolution.IsAccepted())
        return Refuse(fileName, GetStagingSubfolderName(kind), resolution.refusal);
    return resolution.path;
}

}  // namespace StagingFileResolver
