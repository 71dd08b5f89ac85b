#include "app/bridge/files/SettingsFile.h"

#include "app/bridge/files/FileAdapter.h"
#include "app/bridge/files/FileBytes.h"
#include "core/files/ZAtomicFileWriter.h"

#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cerrno>

namespace {

bool IsStorableSetting(const JsonValue& value)
{
    return value.IsBool() || value.IsString() || value.IsNumber();
}

}  // namespace

std::mutex SettingsFile::s_updateMutex;

SettingsFile::SettingsFile() : SettingsFile(FileAdapter::getAppDataFolderPath() + "/.XBinfo.json") {}

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path)) {}

bool SettingsFile::Read(JsonObject& document) const
{
    const std::string bytes = ReadFileBytes(m_path);
    JsonValue value;
    if (ReadJson(bytes, value) != JsonReadError::None || !value.IsObject())
        return false;
    document = std::move(value.AsObject());
    return true;
}

bool SettingsFile::Get(std::string_view name, JsonValue& value) const
{
    JsonObject document;
    if (!Read(document))
        return false;
    const auto found = document.find(name);
    if (found == document.end())
        return false;
    value = found->second;
    return true;
}

bool SettingsFile::Set(const std::string& name, const JsonValue& value, int* writeError) const
{
    if (!IsStorableSetting(value))
        return false;
    std::lock_guard<std::mutex> lock(s_updateMutex);
    JsonObject document;
    if (!Read(document) && QFileInfo::exists(QString::fromStdString(m_path)))
        qWarning("SettingsFile::Set: %s does not hold a JSON object; it is replaced", m_path.c_str());
    document[name] = value;
    std::string text;
    if (!WriteJson(JsonValue(std::move(document)), text))
        return false;
    ZAtomicFileWriter file(QString::fromStdString(m_path));
    const bool written = file.Open() && file.Write(text.data(), static_cast<qint64>(text.size())) && file.Commit();
    if (!written && writeError != nullptr)
        *writeError = file.Error() != 0 ? file.Error() : EIO;
    return written;
}
