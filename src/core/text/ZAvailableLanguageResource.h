#pragma once

#include <array>

#include <QtCore/QString>

// One locale's language ids, separators, digits and date and time pieces.
class ZAvailableLanguageResource {
public:
    // Positions in texts.
    enum TextIndex {
        LanguageNameText = 0,
        UnusedText = 1,
        LanguageAbbreviationText = 2,  // lower case, for example "enu"
        DecimalSeparatorText = 3,
        ThousandsSeparatorText = 4,
        ListSeparatorText = 5,
        HourMinuteSeparatorText = 6,
        MinuteSecondSeparatorText = 7,
        DateSeparatorText = 8,
        // Day, month and year codes in the locale's order, joined by "_".
        ShortDatePatternText = 9,
        TextCount = 10
    };

    ZAvailableLanguageResource() = default;
    ZAvailableLanguageResource(const ZAvailableLanguageResource&) = default;
    ZAvailableLanguageResource& operator=(const ZAvailableLanguageResource&) = default;
    virtual ~ZAvailableLanguageResource() = default;

    QString name;
    int primaryLanguageId = 0;  // 10 bits of a Windows language id
    int sublanguageId = 0;      // 6 bits of a Windows language id
    std::array<QString, TextCount> texts;
    bool uses24HourClock = false;
    bool usesLatinDigits = true;
    // The ten digits of the locale when they are not 0 to 9, else empty.
    QString nativeDigits;
    bool rightToLeft = false;
};
