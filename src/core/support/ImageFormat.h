#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The picture formats the program stores, told apart by their first bytes:
// a file's name or a page's data URL may claim another.
enum class ImageFormat { Unknown, Png, Jpeg };

// The format whose signature starts the bytes (eight are enough).
ImageFormat ImageFormatOfBytes(const QByteArray& head);
// The file-name extension without the dot; empty for Unknown.
QString ImageFileExtension(ImageFormat format);
// The MIME type of a data URL; empty for Unknown.
QByteArray ImageMimeType(ImageFormat format);
