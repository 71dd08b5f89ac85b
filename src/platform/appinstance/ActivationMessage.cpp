#include "platform/appinstance/ActivationMessage.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <string_view>
#include <vector>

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

// A cursor over the line for the shape check below.
class LineScanner {
public:
    explicit LineScanner(const QByteArray& line) : m_at(line.constData()), m_end(line.constData() + line.size()) {}

    bool AtEnd() const { return m_at == m_end; }
    void SkipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }
    // Takes the character when it comes next.
    bool Take(char expected)
    {
        SkipSpace();
        if (m_at == m_end || *m_at != expected)
            return false;
        ++m_at;
        return true;
    }
    bool Next(char expected)
    {
        SkipSpace();
        return m_at != m_end && *m_at == expected;
    }
    // A string's text between its quotes, escapes as written; the JSON
    // reader checks the escapes themselves later.
    std::optional<std::string_view> String()
    {
        if (!Take('"'))
            return std::nullopt;
        const char* const start = m_at;
        while (m_at != m_end && *m_at != '"') {
            if (*m_at == '\\' && ++m_at == m_end)
                return std::nullopt;
            ++m_at;
        }
        if (m_at == m_end)
            return std::nullopt;
        return std::string_view(start, static_cast<std::size_t>(m_at++ - start));
    }
    bool StringArray()
    {
        if (!Take('['))
            return false;
        if (Take(']'))
            return true;
        do {
            if (!String())
                return false;
        } while (Take(','));
        return Take(']');
    }

private:
    const char* m_at;
    const char* m_end;
};

// Whether the line has the activation's shape before the JSON reader sees it:
// one object whose keys are written plainly and differ, and whose values are
// strings or arrays of strings. The line comes from another process, and the
// JSON reader takes a repeated key's last value and leaks the arrays of those
// it replaces.
bool HasActivationShape(const QByteArray& line)
{
    LineScanner scanner(line);
    if (!scanner.Take('{'))
        return false;
    std::vector<std::string_view> keys;
    if (!scanner.Take('}')) {
        do {
            const std::optional<std::string_view> key = scanner.String();
            if (!key || key->find('\\') != std::string_view::npos ||
                std::find(keys.begin(), keys.end(), *key) != keys.end())
                return false;
            keys.push_back(*key);
            if (!scanner.Take(':'))
                return false;
            if (!(scanner.Next('"') ? scanner.String().has_value() : scanner.StringArray()))
                return false;
        } while (scanner.Take(','));
        if (!scanner.Take('}'))
            return false;
    }
    scanner.SkipSpace();
    return scanner.AtEnd();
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
    if (!HasActivationShape(line))
        return RefuseActivationLine("neither a launch nor a file activation");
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
