#include "data/parameters/ZParameterValueCodec.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QMetaType>

namespace {
// The version the values have always been written in; reading with the same
// one keeps every type's byte layout fixed whatever Qt the program runs on.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_15;

// The stream form of a QVariant starts with its type id.
bool StartsWithPlainType(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(kStreamVersion);
    quint32 typeId = 0;
    stream >> typeId;
    return stream.status() == QDataStream::Ok && ZParameterValueCodec::IsPlainType(static_cast<int>(typeId));
}
}  // namespace

bool ZParameterValueCodec::IsPlainType(int typeId)
{
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

QString ZParameterValueCodec::EncodeUserValue(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << value;
    return QString::fromLatin1(bytes.toBase64());
}

QVariant ZParameterValueCodec::DecodeUserValue(const QString& text)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Containers and custom types are refused before the stream builds
    // anything: their sizes and constructors would come from the file.
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok || !StartsWithPlainType(decoded.decoded))
        return QVariant();
    QDataStream stream(decoded.decoded);
    stream.setVersion(kStreamVersion);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok || !stream.atEnd() || !IsPlainType(value.userType()))
        return QVariant();
    return value;
}

QString ZParameterValueCodec::PresetTypeName(const QVariant& value)
{
    const int typeId = value.userType();
    if (typeId == QMetaType::QString || !IsPlainType(typeId) || !value.isValid())
        return QString();
    return QString::fromLatin1(QMetaType::typeName(typeId));
}

QVariant ZParameterValueCodec::DecodePreset(const QString& text, const QString& typeName)
{
    if (typeName.isEmpty())
        return text;
    const int typeId = QMetaType::type(typeName.toLatin1().constData());
    QVariant value(text);
    if (!IsPlainType(typeId) || typeId == QMetaType::UnknownType || !value.convert(typeId))
        return text;
    return value;
}
