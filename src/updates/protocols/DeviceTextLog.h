#pragma once

#include <QtCore/QString>

// Logs one of a device protocol's own texts, which end in "\r\n" as the
// devices' tools printed them; the log adds its own line end.
void LogDeviceText(const QString& text);
