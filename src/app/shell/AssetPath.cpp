/*
 * Turns a percent-encoded request path into a file below a root folder and names the MIME type for
 * a file. The path is decoded first, then checked as text, then resolved on disk, and the result
 * is Refused unless a later step sets Missing or Found.
 */
#include "app/shell/AssetPath.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <array>
#include <utility>

namespace {

bool IsUtf8(const QByteArray& bytes, const QString& decoded)
{
    // Decoding replaces malformed bytes with U+FFFD, so encoding again gives different bytes and
    // the comparison fails.
    return decoded.toUtf8() == bytes;
}

bool IsSafeRelativePath(const QString& relativePath)
{
    if (relativePath.contains(QLatin1Char('\\')) || relativePath.contains(QChar(u'\0')))
        return false;
    // Empty segments cover a doubled, leading or trailing slash, and also the empty path: a
    // request for "/" is refused.
    const QStringList segments = relativePath.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

}  // namespace

AssetLookup LookUpAsset(const QString& canonicalRoot, const QByteArray& encodedPath)
{
    AssetLookup lookup;
    lookup.outcome = AssetLookup::Outcome::Refused;
    if (canonicalRoot.isEmpty() || !encodedPath.startsWith('/'))
        return lookup;
    // Decoded before the checks, so "%2e%2e" is seen as "..".
    const QByteArray bytes = QByteArray::fromPercentEncoding(encodedPath.mid(1));
    const QString relativePath = QString::fromUtf8(bytes);
    if (!IsUtf8(bytes, relativePath) || !IsSafeRelativePath(relativePath))
        return lookup;
    const QFileInfo file(canonicalRoot + QLatin1Char('/') + relativePath);
    const QString canonicalPath = file.canonicalFilePath();
    if (canonicalPath.isEmpty()) {
        lookup.outcome = AssetLookup::Outcome::Missing;
        return lookup;
    }
    // The canonical path has symbolic links resolved, so a link leading out of the root is
    // refused. The added slash keeps root "/a/app" from matching "/a/app2/x". canonicalRoot must
    // itself be canonical for this to hold.
    if (!canonicalPath.startsWith(canonicalRoot + QLatin1Char('/')))
        return lookup;
    // A directory exists but counts as Missing.
    if (!QFileInfo(canonicalPath).isFile()) {
        lookup.outcome = AssetLookup::Outcome::Missing;
        return lookup;
    }
    lookup.outcome = AssetLookup::Outcome::Found;
    lookup.filePath = canonicalPath;
    return lookup;
}

QByteArray AssetMimeType(const QString& filePath)
{
    static const std::array<std::pair<const char*, const char*>, 11> kTypes = {{
        {"html", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"css", "text/css"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"},
        {"wasm", "application/wasm"},
    }};
    // Takes the part after the last dot in lower case: "app.min.JS" gives "js".
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    for (const auto& [extension, type] : kTypes) {
        if (suffix == QLatin1String(extension))
            return QByteArray(type);
    }
    return QByteArrayLiteral("application/octet-stream");
}
