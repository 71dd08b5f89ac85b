/*
 * Turns dotted version text into a record of four integers.
 */
#include "core/support/VersionRecord.h"

#include <QtCore/QStringList>

VersionRecord SplitVersionString(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    VersionRecord version;
    // The order of these pointers decides which part fills which field.
    int* const fields[] = {&version.major, &version.minor, &version.build, &version.revision};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        *fields[i] = parts.at(i).toInt(nullptr, 10);
    return version;
}
