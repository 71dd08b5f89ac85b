#pragma once

#include "app/bridge/JsonValue.h"

#include <mutex>
#include <string>
#include <string_view>

// The machine's one settings file, ".XBinfo.json" in the data folder: a JSON
// object of small named settings that the page keeps, and the marker of the
// one-time clean-up. It is written compact, its keys in ascending byte
// order, whole numbers without a fraction. Every write replaces the file
// whole (never half-written) and the read-change-write of one setting is
// serialised with every other, whichever thread asks, so two settings set at
// once both stay.
class SettingsFile {
public:
    // The file in the data folder; another path for tests.
    SettingsFile();
    explicit SettingsFile(std::string path);

    const std::string& Path() const { return m_path; }

    // The stored object; false when the file cannot be read, does not parse
    // or does not hold an object.
    bool Read(JsonObject& document) const;
    // The stored value of the name, whatever its kind; false when the file
    // cannot be read as above or lacks the name.
    bool Get(std::string_view name, JsonValue& value) const;
    // Stores a boolean, text or number under the name, replacing a value of
    // any kind and keeping the other names. A file that is not an object is
    // replaced by one holding just this name (logged). False, the file
    // untouched, for another kind of value or when the file cannot be
    // written; its folder is never made. writeError, when given, receives the
    // system's error number of a failed write.
    bool Set(const std::string& name, const JsonValue& value, int* writeError = nullptr) const;

private:
    std::string m_path;
    // One for every settings file of the process: there is one in use.
    static std::mutex s_updateMutex;
};
