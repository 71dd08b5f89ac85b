#pragma once

#include <QtCore/QString>

// The hardware resource registry as the data library sees it: display texts
// of units, of generic measurements and of the measurement names and symbols
// that built-in columns name by key. The hardware manager's registry
// implements this face and installs its process-wide instance at start-up.
// Installed once, then only read, on the data-engine thread.
class IHWResourceInfo {
public:
    virtual ~IHWResourceInfo() = default;

    // The display text of a unit id; empty for 0, -1 and custom units.
    virtual QString GetUnitName(int unit) const = 0;
    // The display name of a generic measurement id; empty for an unknown id.
    virtual QString GetGenericMeasurementName(int genericType) const = 0;
    // The translation of a measurement-name key, of a symbol key; without one
    // the key between two unknown markers; empty for an empty key.
    virtual QString TranslateMeasurementName(const QString& key) const = 0;
    virtual QString TranslateSymbol(const QString& key) const = 0;
    // The marker that wraps an untranslated key.
    virtual QString GetUnknownMarker() const = 0;

    // The installed registry; none before start-up.
    static const IHWResourceInfo* Instance() { return s_instance; }
    static void SetInstance(const IHWResourceInfo* registry) { s_instance = registry; }

    // The installed registry's text of a unit; empty while none is installed.
    static QString UnitDisplayName(int unit) { return s_instance ? s_instance->GetUnitName(unit) : QString(); }
    // The installed registry's name of a generic measurement; empty while none
    // is installed.
    static QString GenericMeasurementDisplayName(int genericType)
    {
        return s_instance ? s_instance->GetGenericMeasurementName(genericType) : QString();
    }

    // The installed registry's measurement name, symbol of a key, marked when
    // it has no translation; the key itself while none is installed.
    static QString MeasurementDisplayName(const QString& key)
    {
        return Translate(&IHWResourceInfo::TranslateMeasurementName, key);
    }
    static QString SymbolDisplayName(const QString& key) { return Translate(&IHWResourceInfo::TranslateSymbol, key); }
    // The translation of a key, or the key itself when the installed registry
    // has none (no strings file loaded) or none is installed.
    static QString MeasurementNameOrKey(const QString& key)
    {
        return TranslateOrKey(&IHWResourceInfo::TranslateMeasurementName, key);
    }
    static QString SymbolOrKey(const QString& key) { return TranslateOrKey(&IHWResourceInfo::TranslateSymbol, key); }

private:
    using Translation = QString (IHWResourceInfo::*)(const QString&) const;

    static QString Translate(Translation translation, const QString& key)
    {
        return s_instance ? (s_instance->*translation)(key) : key;
    }
    static QString TranslateOrKey(Translation translation, const QString& key)
    {
        if (s_instance == nullptr)
            return key;
        const QString text = (s_instance->*translation)(key);
        const QString marker = s_instance->GetUnknownMarker();
        return text == marker + key + marker ? key : text;
    }

    static inline const IHWResourceInfo* s_instance = nullptr;
};
