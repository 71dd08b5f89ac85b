#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <functional>

#include "updates/IFirmwareQueries.h"

// The version text of a device: per component the translation of
// "FWVersionFormat" (label, major, minor, build date) or, without a build
// date, of "FWVersionFormatNoDate", lines joined by "\n"; then a line of
// "BootMode" when the device runs its boot loader. `translate` gives a key's
// text, the key itself when there is none.
QString FormatFirmwareVersionText(const QVector<FirmwareComponent>& components, bool bootMode,
                                  const std::function<QString(const QString&)>& translate);

// Compares the version with a dotted text of up to four decimal parts
// (missing or unreadable parts 0): 1 when the version is greater, -1 when
// lower, 0 when equal.
int CompareFirmwareVersion(const FirmwareVersion& version, const QString& text);
