#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// A strict reader of separated text after RFC 4180, with a chosen separator:
// records end in a line feed or CR LF; a field is either plain (no quote, no
// separator, no line end inside) or between double quotes with its inner
// quotes doubled. Anything else, a stray quote included, answers nothing.
inline std::optional<QList<QStringList>> ReadRfc4180(const QString& text, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    int i = 0;
    const int size = text.size();
    auto endOfRecord = [&](int at) {
        return at < size && (text[at] == QLatin1Char('\n')
                             || (text[at] == QLatin1Char('\r') && at + 1 < size && text[at + 1] == QLatin1Char('\n')));
    };
    while (i < size) {
        field.clear();
        if (text[i] == QLatin1Char('"')) {
            for (++i;; ++i) {
                if (i >= size)
                    return std::nullopt;  // the closing quote is missing
                if (text[i] != QLatin1Char('"')) {
                    field.append(text[i]);
                } else if (i + 1 < size && text[i + 1] == QLatin1Char('"')) {
                    field.append(QLatin1Char('"'));
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        } else {
            for (; i < size && text[i] != separator && !endOfRecord(i); ++i) {
                if (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
                    return std::nullopt;
                field.append(text[i]);
            }
        }
        record.append(field);
        if (i < size && text[i] == separator) {
            ++i;
            if (i == size)
                return std::nullopt;  // the record's last field has no line end
            continue;
        }
        if (!endOfRecord(i))
            return std::nullopt;  // text after a closing quote, or no line end
        i += text[i] == QLatin1Char('\r') ? 2 : 1;
        records.append(record);
        record.clear();
    }
    return records;
}
