// The import of a smart sensor's own datasheet as a Sensor element.
#include "hardware/manager/ZDatasheetDatabase.h"

#include <QtCore/QDebug>

#include "hardware/manager/datasheets/BinaryDatasheet.h"
#include "hardware/manager/datasheets/RawDatasheetImport.h"

// QDomElement copies share their node, so what is written through element reaches the caller's
// tree although it is passed by value. The rewrite comes last because it works on the Sensor
// element that the decoded datasheet has just filled.
bool ZDatasheetDatabase::ImportRawDatasheet(const QString& sourcePath, const QByteArray& raw,
                                            QDomElement element) const
{
    BinaryDatasheet datasheet;
    if (!datasheet.Decode(raw)) {
        qDebug().noquote() << QStringLiteral("***** Failed to parse raw datasheet data ***");
        return false;
    }
    if (!datasheet.WriteToElement(element)) {
        qDebug().noquote() << QStringLiteral("***** Failed to save datasheet to DOM ***");
        return false;
    }
    RawDatasheetImport::RewriteSensorElement(element, sourcePath);
    return true;
}
