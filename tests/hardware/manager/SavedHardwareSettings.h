#pragma once

#include "hardware/manager/QuarvoHardware.h"

#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace HardwareTestSupport {

// The manager's settings saved into a "Hardware" element of the document,
// which is emptied first.
inline QDomElement SaveHardwareSettings(QuarvoHardware& hardware, QDomDocument& document)
{
    document.clear();
    QDomElement element = document.createElement(QStringLiteral("Hardware"));
    document.appendChild(element);
    hardware.SaveSettings(element);
    return element;
}

}  // namespace HardwareTestSupport
