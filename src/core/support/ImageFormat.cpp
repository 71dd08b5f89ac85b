/*
 * Recognises a picture format by comparing leading bytes with the PNG and JPEG signatures, and
 * maps the result to a file extension or MIME type.
 */
#include "core/support/ImageFormat.h"

ImageFormat ImageFormatOfBytes(const QByteArray& head)
{
    // All eight bytes must be present, so a head cut to seven gives Unknown even for a real PNG.
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        return ImageFormat::Png;
    // The start-of-image marker and the first segment's marker.
    if (head.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

QString ImageFileExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png:
        return QStringLiteral("png");
    case ImageFormat::Jpeg:
        return QStringLiteral("jpeg");
    case ImageFormat::Unknown:
        break;
    }
    // Reached for Unknown, whose case only breaks out of the switch.
    return QString();
}

QByteArray ImageMimeType(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png:
        return QByteArrayLiteral("image/png");
    case ImageFormat::Jpeg:
        return QByteArrayLiteral("image/jpeg");
    case ImageFormat::Unknown:
        break;
    }
    return QByteArray();
}
