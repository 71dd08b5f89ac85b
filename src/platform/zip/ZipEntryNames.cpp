/*
 * Translates between paths on disk and ZIP entry names, and judges whether a name may be used. Two
 * characters that entry names may not hold travel as private-use characters, and one table drives
 * both directions. RefusalOfArchivedBytes and RefusalOfArchivedPath lead from a disk path into
 * RefusalOfEntryName, which also takes names read from an archive, so both ways obey one rule. The
 * refusals are texts, with null for a good name.
 */
#include "platform/zip/ZipEntryNames.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace Platform {

namespace {

// The characters a name on disk may hold and an entry name may not, each
// with the private-use character that stands for it in the archive.
constexpr struct {
    char16_t onDisk;
    char16_t inArchive;
} kCarriedCharacters[] = {{u':', u'\uF03A'}, {u'\\', u'\uF05C'}};

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that starts at the byte, or 0 when none
// does there (a stray or short sequence, an overlong form, a surrogate or a
// code past U+10FFFF).
int Utf8SequenceLength(const QByteArray& bytes, int at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead < 0x80)
        return 1;
    // Leads C0 and C1 could only start overlong forms and fall through to 0. The range of the
    // second byte shuts out the other bad codes: after E0 it starts at A0 (overlong), after ED it
    // ends at 9F (surrogates), after F0 it starts at 90 (overlong) and after F4 it ends at 8F
    // (past U+10FFFF). So E2 82 AC gives 3, and ED A0 80 gives 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Must come before the bytes after the lead are read, as the sequence may be cut off by the
    // end of the name.
    if (at + length > bytes.size())
        return 0;
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if (second < secondLow || second > secondHigh)
        return 0;
    for (int next = at + 2; next < at + length; ++next) {
        if (!IsContinuation(bytes[next]))
            return 0;
    }
    return length;
}

// C0 and C1 controls, DEL, and the backslash that starts an escape.
bool IsEscapedInLog(const QString& character)
{
    // One UTF-16 unit is enough: a character above U+FFFF starts with a surrogate, which lies
    // outside these ranges.
    const char16_t code = character.at(0).unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == u'\\';
}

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
    // Only one "/" is cut, and from the caller's own string. "a//" becomes "a/" and is refused
    // below for its empty part; "/" becomes empty.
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
        // A null check means the caller sets no rule of its own for the parts.
        if (checkComponent == nullptr)
            continue;
        if (const char* refusal = checkComponent(component))
            return refusal;
    }
    return nullptr;
}

bool IsUtf8Name(const QByteArray& bytes)
{
    for (int at = 0; at < bytes.size();) {
        const int length = Utf8SequenceLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

QString LoggedName(const QByteArray& bytes)
{
    QString text;
    for (int at = 0; at < bytes.size();) {
        const int length = Utf8SequenceLength(bytes, at);
        const QString character = length > 0 ? QString::fromUtf8(bytes.constData() + at, length) : QString();
        // The length test comes first because character is empty for a bad byte, and
        // IsEscapedInLog reads its first unit.
        if (length > 0 && !IsEscapedInLog(character)) {
            text += character;
            at += length;
            continue;
        }
        // A bad byte is escaped alone and decoding resumes at the next one; a control character is
        // escaped over its full length. A line feed becomes \x0a, and U+0085 becomes \xc2\x85. A
        // backslash becomes \x5c, so each backslash in the result starts an escape.
        for (const int end = at + std::max(length, 1); at < end; ++at)
            text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(bytes[at]), 2, 16, QLatin1Char('0'));
    }
    return text;
}

const char* RefusalOfArchivedBytes(const QByteArray& path, ZipNameComponentCheck checkComponent)
{
    // Tested on the raw bytes, because fromUtf8 would replace bad sequences and hide them.
    if (!IsUtf8Name(path))
        return "the name is not UTF-8";
    return RefusalOfArchivedPath(QString::fromUtf8(path), checkComponent);
}

const char* RefusalOfArchivedPath(const QString& path, ZipNameComponentCheck checkComponent)
{
    // Such a character would come back from the archive as ":" or "\", so the file would return
    // under another name.
    for (const auto& carried : kCarriedCharacters) {
        if (path.contains(QChar(carried.inArchive)))
            return "the name holds a character the archive keeps for \":\" or \"\\\"";
    }
    // Converted first, so a backslash in the disk name does not meet the backslash refusal.
    // checkComponent therefore sees the archive's spelling, as it does on extraction.
    QString name = ZipEntryNameOfPath(path);
    bool markedFolder = false;
    return RefusalOfEntryName(name, markedFolder, checkComponent);
}

}  // namespace Platform
