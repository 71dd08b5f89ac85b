#pragma once

#include "app/bridge/workbook/WorkbookStaging.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

namespace WorkbookTestSupport {

// The device-state element of the staged main document as text, as the
// last save wrote it; empty when there is none.
inline QString StagedDeviceState()
{
    QFile file(WorkbookStaging::Root(WorkbookStaging::WorkbookFolderName()) + QStringLiteral("/EPUB/config/main.xml"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QStringLiteral("<no main document>");
    const QDomElement state = document.documentElement()
                                  .firstChildElement(QStringLiteral("Workbook"))
                                  .firstChildElement(QStringLiteral("TrundleAccessoryState"));
    QString text;
    QTextStream stream(&text);
    state.save(stream, -1);
    return text;
}

}  // namespace WorkbookTestSupport
