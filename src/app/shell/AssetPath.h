#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Where a path of the asset scheme's URL leads in the asset folder.
struct AssetLookup {
    enum class Outcome {
        // A regular file under the root.
        Found,
        // A path that tries to leave the root, or a file that does (a link out).
        Refused,
        // Nothing there, or not a regular file.
        Missing,
    };

    Outcome outcome = Outcome::Missing;
    // The file's canonical path when found.
    QString filePath;
};

// Looks up the URL path (still percent-encoded, starting with "/") under the
// canonical root folder. Refused: a decoded path holding a "." or ".."
// segment, an empty segment (which an absolute path gives), a backslash, a
// NUL, text that is not UTF-8, or a file whose canonical path is not inside
// the root.
AssetLookup LookUpAsset(const QString& canonicalRoot, const QByteArray& encodedPath);

// The MIME type the page gets for a file, by its extension:
// application/octet-stream for any the front end does not use.
QByteArray AssetMimeType(const QString& filePath);
