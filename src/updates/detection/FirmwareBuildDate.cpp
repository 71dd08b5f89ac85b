#include "updates/detection/FirmwareBuildDate.h"

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A text too short for the time gets no separators past its end
// (QString::insert would pad it with blanks).
void InsertAt(QString& text, int position, QChar c)
{
    if (position <= text.size())
        text.insert(position, c);
}

}  // namespace

QString FormatBuildDate(const QString& text)
{
    int start = -1;
    for (const char* month : kMonths) {
        start = text.indexOf(QLatin1String(month));
        if (start >= 0)
            break;
    }
    if (start < 0)
        return {};
    QString date = text.mid(start);
    const int year = date.indexOf(QLatin1String("20"));
    if (date.size() > 3 && date[3].isDigit() && (year == 4 || year == 5)) {
        InsertAt(date, 3, QLatin1Char(' '));
        InsertAt(date, year + 1, QLatin1Char(' '));
        InsertAt(date, year + 6, QLatin1Char(' '));
        InsertAt(date, year + 9, QLatin1Char(':'));
        InsertAt(date, year + 12, QLatin1Char(':'));
        if (year == 5)
            date += QLatin1Char('0');
    }
    return date;
}
