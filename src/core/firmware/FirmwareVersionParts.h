#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Firmware versions travel as one 32-bit number: major in the upper half,
// minor in the lower. These helpers read the parts from the texts of image
// headers, versions.txt and the firmware table.

// Major in the upper 16 bits, minor in the lower.
constexpr quint32 PackFirmwareVersion(quint32 major, quint32 minor)
{
    return (major << 16) | minor;
}

// The decimal number at the start of the text (after leading blanks), like
// atoi: "12abc" is 12, a text without leading digits 0. A part above 0xFFFF
// would spill into the other half of a packed version: it counts 0 and the
// caller's name is logged with it.
quint32 ParseVersionPart(QStringView text, const char* caller);
