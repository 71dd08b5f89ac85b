#include "platform/zip/ZipEntryNames.h"

#include <QtCore/QStringList>

namespace Platform {

namespace {

// The characters a name on disk may hold and an entry name may not, each
// with the private-use character that stands for it in the archive.
constexpr struct {
    char16_t onDisk;
    char16_t inArchive;
} kCarriedCharacters[] = {{u':', u'\uF03A'}, {u'\\', u'\uF05C'}};

}  // namespace

QString ZipEntryNameOfPath(const QString& path)
{
    QString name = path;
    for (const auto& carried : kCarriedCharacters)
        name.replace(QChar(carried.onDisk), QChar(carried.inArchive));
    return name;
}

QString ZipPathOfEntryName(const QString& entryName)
{
    QString path = entryName;
    for (const auto& carried : kCarriedCharacters)
        path.replace(QChar(carried.inArchive), QChar(carried.onDisk));
    return path;
}

const char* RefusalOfEntryName(QString& name, bool& markedFolder, ZipNameComponentCheck checkComponent)
{
    markedFolder = name.endsWith(QLatin1Char('/'));
    if (markedFolder)
        name.chop(1);
    if (name.isEmpty())
        return "the name is empty";
    if (name.contains(QLatin1Char('\\')))
        return "the name holds a backslash";
    if (name.startsWith(QLatin1Char('/')))
        return "the name is absolute";
    for (const QChar character : name) {
        if (character.unicode() < 0x20 || character.unicode() == 0x7f)
            return "the name holds a control character";
    }
    for (const QString& component : name.split(QLatin1Char('/'))) {
        if (component.isEmpty())
            return "the name has an empty part";
        if (checkComponent == nullptr)
            continue;
        if (const char* refusal = checkComponent(component))
            return refusal;
    }
    return nullptr;
}

const char* RefusalOfArchivedPath(const QString& path, ZipNameComponentCheck checkComponent)
{
    for (const auto& carried : kCarriedCharacters) {
        if (path.contains(QChar(carried.inArchive)))
            return "the name holds a character the archive keeps for \":\" or \"\\\"";
    }
    QString name = ZipEntryNameOfPath(path);
    bool markedFolder = false;
    return RefusalOfEntryName(name, markedFolder, checkComponent);
}

}  // namespace Platform
