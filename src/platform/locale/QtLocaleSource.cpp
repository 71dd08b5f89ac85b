#include "platform/locale/QtLocaleSource.h"

#include <atomic>

namespace Platform {

QtLocaleSource::QtLocaleSource() : m_locale(QLocale::system())
{
}

QtLocaleSource::QtLocaleSource(const QLocale& locale) : m_locale(locale)
{
}

QString QtLocaleSource::LanguageTag() const
{
    QString tag = m_locale.name();
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    return tag;
}

QString QtLocaleSource::LanguageName() const
{
    const QString language = QLocale::languageToString(m_locale.language());
    if (m_locale.country() == QLocale::AnyCountry)
        return language;
    return language + QStringLiteral(" (") + QLocale::countryToString(m_locale.country()) +
           QLatin1Char(')');
}

QString QtLocaleSource::DecimalSeparator() const
{
    return QString(m_locale.decimalPoint());
}

QString QtLocaleSource::ThousandsSeparator() const
{
    return QString(m_locale.groupSeparator());
}

QString QtLocaleSource::ListSeparator() const
{
    return m_locale.decimalPoint() == QLatin1Char(',') ? QStringLiteral(";") : QStringLiteral(",");
}

QString QtLocaleSource::NativeDigits() const
{
    // Every decimal digit block of Unicode runs from zero to nine in order.
    const ushort zero = m_locale.zeroDigit().unicode();
    QString digits;
    for (ushort digit = 0; digit < 10; ++digit)
        digits.append(QChar(static_cast<ushort>(zero + digit)));
    return digits;
}

namespace {
std::atomic<const ILocaleSource*> g_installedSource{nullptr};
}  // namespace

const ILocaleSource& CurrentLocaleSource()
{
    // Built on first use, after the application has read the environment.
    static const QtLocaleSource machineSource;
    const ILocaleSource* installed = g_installedSource.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : machineSource;
}

void InstallLocaleSource(const ILocaleSource* source)
{
    g_installedSource.store(source, std::memory_order_release);
}

}  // namespace Platform
