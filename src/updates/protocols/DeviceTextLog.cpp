#include "updates/protocols/DeviceTextLog.h"

#include <QtCore/QDebug>

void LogDeviceText(const QString& text)
{
    QString line = text;
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    qDebug().noquote() << line;
}
