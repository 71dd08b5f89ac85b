/*
 * Keeps two records of the same type: m_system takes the answers of the platform's locale source,
 * and m_effective is the one that getters read and setters change. ResetFromSystem copies the
 * first over the second, so adjustments made by setters have to come after it, which is the order
 * ApplyStartupSettings follows. Two flags live outside the records: m_localizedNames, which a
 * reset leaves alone, and m_arabicLanguage, which is derived from the effective abbreviation and
 * renewed whenever that text is written.
 */
#include "core/text/ZLocaleSettings.h"

#include "core/text/LanguageCodes.h"
#include "core/text/StringTable.h"
#include "platform/locale/ILocaleSource.h"

namespace {

constexpr int kMaxSeparatorLength = 3;
constexpr int kPrimaryLanguageBits = 10;
constexpr int kPrimaryLanguageMask = 0x3FF;
// Applied before the shift, so a larger sublanguage id loses its high bits instead of spilling
// past bit 15 of the language id.
constexpr int kSublanguageMask = 0x3F;

// The language ids every interface language runs with.
constexpr int kEnglishPrimaryLanguageId = 9;
constexpr int kUnitedStatesSublanguageId = 1;

// Ids of the locale's texts in the string table.
constexpr int kDecimalSeparatorString = 4;
constexpr int kHourMinuteSeparatorString = 6;
constexpr int kMinuteSecondSeparatorString = 7;
constexpr int kDateSeparatorString = 8;
constexpr int kShortDatePatternString = 9;
constexpr int k24HourClockString = 10;

void ReadSeparator(const QString& answer, QString& field)
{
    // The length is counted in UTF-16 units. An empty answer passes the test and replaces the
    // field; only an answer that is too long keeps the earlier text.
    if (answer.size() <= kMaxSeparatorLength)
        field = answer;
}

void ReadDigits(const QString& answer, ZAvailableLanguageResource& record)
{
    static const QString latinDigits = QStringLiteral("0123456789");
    // Ten UTF-16 units, one for each digit, let a digit be looked up by its value as an index.
    // Digits that need surrogate pairs make twenty units and are refused, leaving both fields as
    // they were.
    if (answer.size() != latinDigits.size())
        return;
    // Latin digits clear an earlier native set, so a locale changed between two
    // engine starts is not shown in the old digits.
    record.usesLatinDigits = answer == latinDigits;
    record.nativeDigits = record.usesLatinDigits ? QString() : answer;
}

}  // namespace

ZLocaleSettings& ZLocaleSettings::Instance()
{
    // Constructed at the first call. Construction reads no locale, so the user's values appear
    // only after ResetFromSystem or ApplyStartupSettings has run.
    static ZLocaleSettings instance;
    return instance;
}

// Changes m_system alone; no getter sees the new values until ResetFromSystem copies them. Date
// and time pieces, the clock style and the text direction are not read here.
void ZLocaleSettings::ReadSystemLocale()
{
    const Platform::ILocaleSource& source = Platform::CurrentLocaleSource();
    auto& texts = m_system.texts;

    QString abbreviation;
    int primaryLanguageId = 0;
    int sublanguageId = 0;
    LookupLanguageCodes(source.LanguageTag(), abbreviation, primaryLanguageId, sublanguageId);
    // Lowered because NoteEffectiveLanguage compares the abbreviation case-sensitively with a
    // lower-case text.
    texts[ZAvailableLanguageResource::LanguageAbbreviationText] = abbreviation.toLower();
    m_system.primaryLanguageId = primaryLanguageId;
    m_system.sublanguageId = sublanguageId;
    texts[ZAvailableLanguageResource::LanguageNameText] = source.LanguageName();

    ReadSeparator(source.DecimalSeparator(), texts[ZAvailableLanguageResource::DecimalSeparatorText]);
    ReadSeparator(source.ThousandsSeparator(),
                  texts[ZAvailableLanguageResource::ThousandsSeparatorText]);
    ReadSeparator(source.ListSeparator(), texts[ZAvailableLanguageResource::ListSeparatorText]);
    ReadDigits(source.NativeDigits(), m_system);
}

void ZLocaleSettings::ResetFromSystem()
{
    ReadSystemLocale();
    // Replaces the whole record, so every earlier setter change to it is lost, including the text
    // direction and the date pieces.
    m_effective = m_system;
    // The copy may have brought another abbreviation, and the Arabic flag is not part of the
    // record.
    NoteEffectiveLanguage();
}

void ZLocaleSettings::ApplyStartupSettings(const QString& interfaceLanguageTag)
{
    // Has to come first, because the copy would wipe out anything the calls below had already
    // stored. What they don't touch, such as the thousands and list separators and the digits,
    // stays as the user's locale gave it.
    ResetFromSystem();
    SetUseLocalizedNames(true);
    SetLanguage(GetLanguageAbbreviationForTag(interfaceLanguageTag), kEnglishPrimaryLanguageId,
                kUnitedStatesSublanguageId);
    SetShortDatePattern(StringTable::GetString(kShortDatePatternString));
    SetDateSeparator(StringTable::GetString(kDateSeparatorString));
    SetHourMinuteSeparator(StringTable::GetString(kHourMinuteSeparatorString));
    SetMinuteSecondSeparator(StringTable::GetString(kMinuteSecondSeparatorString));
    // Upper or lower case makes no difference; any other text, an empty one included, selects the
    // 12-hour clock.
    Set24HourClock(StringTable::GetString(k24HourClockString).toUpper() == QLatin1String("TRUE"));
    // Without a loaded table the separator of the user's locale stays in force.
    if (StringTable::IsLoaded())
        SetDecimalSeparator(StringTable::GetString(kDecimalSeparatorString));
}

QString ZLocaleSettings::GetDecimalSeparator() const
{
    return m_effective.texts[ZAvailableLanguageResource::DecimalSeparatorText];
}

QString ZLocaleSettings::GetThousandsSeparator() const
{
    return m_effective.texts[ZAvailableLanguageResource::ThousandsSeparatorText];
}

QString ZLocaleSettings::GetListSeparator() const
{
    return m_effective.texts[ZAvailableLanguageResource::ListSeparatorText];
}

QString ZLocaleSettings::GetHourMinuteSeparator() const
{
    return m_effective.texts[ZAvailableLanguageResource::HourMinuteSeparatorText];
}

QString ZLocaleSettings::GetMinuteSecondSeparator() const
{
    return m_effective.texts[ZAvailableLanguageResource::MinuteSecondSeparatorText];
}

QString ZLocaleSettings::GetDateSeparator() const
{
    return m_effective.texts[ZAvailableLanguageResource::DateSeparatorText];
}

QString ZLocaleSettings::GetShortDatePattern() const
{
    return m_effective.texts[ZAvailableLanguageResource::ShortDatePatternText];
}

QString ZLocaleSettings::GetLanguageAbbreviation() const
{
    return m_effective.texts[ZAvailableLanguageResource::LanguageAbbreviationText];
}

bool ZLocaleSettings::IsArabicLanguage() const
{
    return m_arabicLanguage;
}

// Has to run after each write of the effective abbreviation, otherwise IsArabicLanguage goes on
// answering for the previous language.
void ZLocaleSettings::NoteEffectiveLanguage()
{
    // Asked once per number text, so compared once here.
    m_arabicLanguage =
        m_effective.texts[ZAvailableLanguageResource::LanguageAbbreviationText] == QLatin1String("arx");
}

int ZLocaleSettings::GetLanguageId() const
{
    // With the start-up ids, sublanguage 1 and primary language 9, this gives (1 << 10) | 9 =
    // 1033.
    return ((m_effective.sublanguageId & kSublanguageMask) << kPrimaryLanguageBits) |
           (m_effective.primaryLanguageId & kPrimaryLanguageMask);
}

bool ZLocaleSettings::Uses24HourClock() const
{
    return m_effective.uses24HourClock;
}

bool ZLocaleSettings::UsesLatinDigits() const
{
    return m_effective.usesLatinDigits;
}

// Ten characters starting with the digit zero, or empty once ReadDigits has accepted Latin digits;
// callers check the length before indexing.
QString ZLocaleSettings::GetNativeDigits() const
{
    return m_effective.nativeDigits;
}

bool ZLocaleSettings::IsRightToLeft() const
{
    return m_effective.rightToLeft;
}

bool ZLocaleSettings::UsesLocalizedNames() const
{
    return m_localizedNames;
}

void ZLocaleSettings::SetDecimalSeparator(const QString& separator)
{
    m_effective.texts[ZAvailableLanguageResource::DecimalSeparatorText] = separator;
}

void ZLocaleSettings::SetHourMinuteSeparator(const QString& separator)
{
    m_effective.texts[ZAvailableLanguageResource::HourMinuteSeparatorText] = separator;
}

void ZLocaleSettings::SetMinuteSecondSeparator(const QString& separator)
{
    m_effective.texts[ZAvailableLanguageResource::MinuteSecondSeparatorText] = separator;
}

void ZLocaleSettings::SetDateSeparator(const QString& separator)
{
    m_effective.texts[ZAvailableLanguageResource::DateSeparatorText] = separator;
}

void ZLocaleSettings::SetShortDatePattern(const QString& pattern)
{
    m_effective.texts[ZAvailableLanguageResource::ShortDatePatternText] = pattern;
}

void ZLocaleSettings::Set24HourClock(bool uses24HourClock)
{
    m_effective.uses24HourClock = uses24HourClock;
}

void ZLocaleSettings::SetUseLocalizedNames(bool useLocalizedNames)
{
    m_localizedNames = useLocalizedNames;
}

// The abbreviation is stored as passed, without lowering, so the Arabic check matches only a
// lower-case text. The ids are not compared with the abbreviation: start-up pairs English ids with
// the abbreviation of any interface language.
void ZLocaleSettings::SetLanguage(const QString& abbreviation, int primaryLanguageId,
                                  int sublanguageId)
{
    m_effective.texts[ZAvailableLanguageResource::LanguageAbbreviationText] = abbreviation;
    m_effective.primaryLanguageId = primaryLanguageId;
    m_effective.sublanguageId = sublanguageId;
    NoteEffectiveLanguage();
}

// ReadSystemLocale does not fill this field, so a direction set here lasts only until the next
// ResetFromSystem and has to be set again afterwards.
void ZLocaleSettings::SetRightToLeft(bool rightToLeft)
{
    m_effective.rightToLeft = rightToLeft;
}
