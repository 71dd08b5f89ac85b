#pragma once

#include <QtCore/QString>

// The number by which a wireless device's name is matched to a connected
// interface and to the page's device ids: 0 for a name shorter than seven
// characters; otherwise, with every "-" removed, the last six characters
// read as a decimal number (0 when they are not one) plus 65536 times the
// sum of the UTF-16 codes of all the remaining characters, modulo 2^32.
quint32 ParseDeviceIdNumber(const QString& name);
