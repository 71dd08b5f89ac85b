#pragma once

#include "app/bridge/files/SettingsFile.h"

#include <string>

// Removes the old curriculum's lab files once per machine. Until one run
// finds all of them gone (removed then, or absent already) every run tries
// again; that run records the marker "oldOstrelleRemoved" true in the
// settings file, and from then on a run only reads the marker. A marker that
// is not the boolean true counts as missing.
class OldLabFileCleanup {
public:
    // Removes a file; true when it went.
    using RemoveFile = bool (*)(const std::string& path);
    using FileExists = bool (*)(const std::string& path);

    // folder ends with "/"; the names of OldOstrelleLabs.h are put after it.
    OldLabFileCleanup(SettingsFile settings, std::string folder, RemoveFile remove, FileExists exists);

    // True when the marker was there or has just been earned (also when it
    // could not be written, which is logged); false while a file is left.
    bool Run() const;

private:
    bool MarkerIsSet() const;

    SettingsFile m_settings;
    std::string m_folder;
    RemoveFile m_remove;
    FileExists m_exists;
};
