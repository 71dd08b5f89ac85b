/*
 * Turns a device's component list into display text and compares a version with a dotted string.
 * Each component gives one line, made by filling the translated format's numbered placeholders in
 * a single pass; only the first two of the four version parts appear in it.
 */
#include "updates/FirmwareVersionText.h"

#include <QtCore/QStringList>

namespace {

// Substitutes %1 to %n in one pass, so that a label holding "%2" stays as it is.
QString FillPlaceholders(const QString& format, const QStringList& values)
{
    QString text;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const int index = format[i + 1].digitValue();
            // One digit is read, counted from 1: with three values "%4" is copied as it stands,
            // and "%12" gives the first value followed by "2".
            if (index >= 1 && index <= values.size()) {
                text += values[index - 1];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

}  // namespace

QString FormatFirmwareVersionText(const QVector<FirmwareComponent>& components, bool bootMode,
                                  const std::function<QString(const QString&)>& translate)
{
    QStringList lines;
    for (const FirmwareComponent& component : components) {
        const QString major = QString::number(component.current[0]);
        const QString minor = QString::number(component.current[1]);
        if (component.buildDate.isEmpty())
            lines << FillPlaceholders(translate(QStringLiteral("FWVersionFormatNoDate")),
                                      {component.label, major, minor});
        else
            lines << FillPlaceholders(translate(QStringLiteral("FWVersionFormat")),
                                      {component.label, major, minor, component.buildDate});
    }
    QString text = lines.join(QLatin1Char('\n'));
    if (bootMode)
        text += QLatin1Char('\n') + translate(QStringLiteral("BootMode"));
    return text;
}

int CompareFirmwareVersion(const FirmwareVersion& version, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    FirmwareVersion other{};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        other[i] = parts[i].toInt();
    if (version > other)
        return 1;
    return version < other ? -1 : 0;
}
