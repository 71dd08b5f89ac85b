#include "app/bridge/files/OldLabFileCleanup.h"

#include "app/bridge/files/OldOstrelleLabs.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstring>

OldLabFileCleanup::OldLabFileCleanup(SettingsFile settings, std::string folder, RemoveFile remove,
                                     FileExists exists)
    : m_settings(std::move(settings)), m_folder(std::move(folder)), m_remove(remove), m_exists(exists)
{
}

bool OldLabFileCleanup::Run() const
{
    if (MarkerIsSet())
        return true;
    std::size_t gone = 0;
    for (const std::string_view name : kOldOstrelleLabFileNames) {
        const std::string path = m_folder + std::string(name);
        if (m_remove(path) || !m_exists(path))
            ++gone;
    }
    if (gone != kOldOstrelleLabFileNames.size())
        return false;
    int error = 0;
    if (!m_settings.Set(std::string(kOldOstrelleRemovedKey), true, &error)) {
        // The error's name ("ENOENT"), its number when the system has none.
        const char* name = ::strerrorname_np(error);
        qDebug("FileManager::removeOldOstrelleExperiments write json file error: %s",
               name != nullptr ? name : qPrintable(QString::number(error)));
    }
    return true;
}

bool OldLabFileCleanup::MarkerIsSet() const
{
    JsonValue marker;
    return m_settings.Get(kOldOstrelleRemovedKey, marker) && marker == JsonValue(true);
}
