#pragma once

#include <QtCore/QString>

// The build date text a device reports ("Mar052021093015"), spaced into a
// date and time: from the first month abbreviation (in calendar order) that
// occurs in it, with blanks and colons put in when the day is followed by a
// year beginning "20". Empty without a month abbreviation. A two-digit day
// gets a "0" appended, as the devices' own tools print it ("Mar 05 2021
// 09:30:150").
QString FormatBuildDate(const QString& text);
