#include "platform/appinstance/ActivationMessage.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QtGlobal>

namespace Platform {

namespace {

const QString kKindKey = QStringLiteral("kind");
const QString kFilesKey = QStringLiteral("files");
const QString kLaunchKind = QStringLiteral("launch");
const QString kFileKind = QStringLiteral("file");

std::optional<Activation> RefuseActivationLine(const char* reason)
{
    qWarning("ParseActivationLine: activation dropped: %s", reason);
    return std::nullopt;
}

// A path the running instance may open as it stands, whatever its folder.
bool IsUsableAbsolutePath(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !path.contains(QChar(u'\0'));
}

}  // namespace

Activation ActivationFromArguments(const QStringList& fileArguments, const QString& workingFolder)
{
    Activation activation;
    if (fileArguments.isEmpty())
        return activation;
    activation.kind = Activation::Kind::File;
    const QDir folder(workingFolder);
    for (const QString& argument : fileArguments)
        activation.files.append(QDir::cleanPath(folder.absoluteFilePath(argument)));
    return activation;
}

QByteArray FormatActivationLine(const Activation& activation)
{
    QJsonObject message;
    if (activation.kind == Activation::Kind::File) {
        message.insert(kKindKey, kFileKind);
        message.insert(kFilesKey, QJsonArray::fromStringList(activation.files));
    } else {
        message.insert(kKindKey, kLaunchKind);
    }
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Activation> ParseActivationLine(const QByteArray& line)
{
    if (line.size() > kMaximumActivationLineLength)
        return RefuseActivationLine("line too long");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return RefuseActivationLine("not a JSON object");
    const QJsonObject message = document.object();
    const QJsonValue kind = message.value(kKindKey);
    if (kind == QJsonValue(kLaunchKind) && message.size() == 1)
        return Activation{};
    if (kind != QJsonValue(kFileKind) || message.size() != 2 || !message.value(kFilesKey).isArray())
        return RefuseActivationLine("neither a launch nor a file activation");
    Activation activation;
    activation.kind = Activation::Kind::File;
    for (const QJsonValue& file : message.value(kFilesKey).toArray()) {
        if (!file.isString() || !IsUsableAbsolutePath(file.toString()))
            return RefuseActivationLine("a file that is not an absolute path");
        activation.files.append(file.toString());
    }
    if (activation.files.isEmpty())
        return RefuseActivationLine("a file activation without files");
    return activation;
}

}  // namespace Platform
