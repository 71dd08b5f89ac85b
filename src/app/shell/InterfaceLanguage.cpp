/*
 * Finds the interface language from two sources: the system's choice, which serves as the
 * fallback, and the preferences file, which overrides it. ReadPreferredLanguage returns the
 * fallback at each step that fails, so a damaged file cannot stop the start.
 */
#include "app/shell/InterfaceLanguage.h"

#include "app/bridge/JsonValue.h"
#include "app/bridge/WindowsService.h"
#include "app/bridge/files/FileManager.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtGlobal>

namespace {

void LogPreferencesError(const char* errorName)
{
    qDebug("KelvaneViewModel::StartDispatcher: Error reading language setting file: %s", errorName);
}

}  // namespace

QString SystemLanguageCode(const QStringList& uiLanguages)
{
    return QString::fromStdString(WindowsService::getSystemLanguageCode(uiLanguages));
}

QString PreferencesFilePath()
{
    return QString::fromStdString(FileManager::getPreferencesFilePath());
}

QString ReadPreferredLanguage(const QString& preferencesPath, const QString& fallback)
{
    // Checked apart from the open below, so that a missing file stays out of the log.
    if (!QFileInfo::exists(preferencesPath))
        return fallback;
    QFile file(preferencesPath);
    if (!file.open(QIODevice::ReadOnly)) {
        LogPreferencesError("file_open_failure");
        return fallback;
    }
    const QByteArray bytes = file.readAll();
    JsonValue preferences;
    // The view points into bytes, which has to outlive the call.
    const JsonReadError error = ReadJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                         preferences);
    if (error != JsonReadError::None) {
        LogPreferencesError(JsonReadErrorName(error));
        return fallback;
    }
    // Valid JSON such as [1] parses without an error but has no members to look up, so it is
    // logged under a name of its own.
    if (!preferences.IsObject()) {
        LogPreferencesError("expected_brace");
        return fallback;
    }
    const JsonObject& members = preferences.AsObject();
    const auto found = members.find("LanguageCode");
    // {"LanguageCode": 5} gives the fallback without a log line; an empty string counts as a
    // string and is returned as it is.
    if (found == members.end() || !found->second.IsString())
        return fallback;
    return QString::fromStdString(found->second.AsString());
}
