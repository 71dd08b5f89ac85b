#pragma once

#include "core/text/ZAvailableLanguageResource.h"

// The process-wide source of the separators, digits, date and time pieces and
// language codes with which numbers, dates and names are written. Starts from
// the user's locale; the data engine then adjusts it to the interface
// language. Not locked: written at engine start-up, read afterwards.
class ZLocaleSettings {
public:
    static ZLocaleSettings& Instance();

    ZLocaleSettings() = default;
    ZLocaleSettings(const ZLocaleSettings&) = delete;
    ZLocaleSettings& operator=(const ZLocaleSettings&) = delete;
    virtual ~ZLocaleSettings() = default;

    // Fills the system record from the current locale source. A separator
    // longer than three characters, or a digit answer that is not ten
    // characters, leaves the field as it was.
    void ReadSystemLocale();
    // ReadSystemLocale, then the effective record becomes the system record.
    void ResetFromSystem();
    // The data engine's start-up order: the user's locale, localized names,
    // the resource abbreviation of the interface language tag (with United
    // States English ids whatever the tag), the date and time pieces of the
    // string table and, once it is loaded, its decimal separator.
    void ApplyStartupSettings(const QString& interfaceLanguageTag);

    QString GetDecimalSeparator() const;
    QString GetThousandsSeparator() const;
    QString GetListSeparator() const;
    QString GetHourMinuteSeparator() const;
    QString GetMinuteSecondSeparator() const;
    QString GetDateSeparator() const;
    // Day, month and year codes in order, joined by "_".
    QString GetShortDatePattern() const;
    QString GetLanguageAbbreviation() const;
    bool IsArabicLanguage() const;
    // The Windows language id: sublanguage id << 10 | primary language id.
    int GetLanguageId() const;
    bool Uses24HourClock() const;
    bool UsesLatinDigits() const;
    QString GetNativeDigits() const;
    bool IsRightToLeft() const;
    bool UsesLocalizedNames() const;

    void SetDecimalSeparator(const QString& separator);
    void SetHourMinuteSeparator(const QString& separator);
    void SetMinuteSecondSeparator(const QString& separator);
    void SetDateSeparator(const QString& separator);
    void SetShortDatePattern(const QString& pattern);
    void Set24HourClock(bool uses24HourClock);
    void SetUseLocalizedNames(bool useLocalizedNames);
    void SetLanguage(const QString& abbreviation, int primaryLanguageId, int sublanguageId);
    // Right-to-left text order, as the user's locale gives it.
    void SetRightToLeft(bool rightToLeft);

private:
    void NoteEffectiveLanguage();

    ZAvailableLanguageResource m_system;
    ZAvailableLanguageResource m_effective;
    bool m_localizedNames = true;
    bool m_arabicLanguage = false;
};
