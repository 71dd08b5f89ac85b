// A smart sensor's datasheet memory is outside input: any bytes are decoded;
// what decodes must write its element and import, and what does not must be
// refused by the import too. Nothing may crash or read past the bytes.
//
// Input: the raw bytes of a sensor's datasheet memory.
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/manager/datasheets/BinaryDatasheet.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    static const ZDatasheetDatabase database;
    // A copy of exactly the input's bytes, so that a read past them is seen
    // by the sanitizers.
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    BinaryDatasheet datasheet;
    const bool decoded = datasheet.Decode(bytes);
    if (decoded != (datasheet.LastError() == BinaryDatasheet::NoError))
        std::abort();
    if (datasheet.Measurements().size() > BinaryDatasheet::MaxMeasurements)
        std::abort();
    QDomDocument document;
    QDomElement written = document.createElement(QStringLiteral("Sensor"));
    document.appendChild(written);
    if (decoded && !datasheet.WriteToElement(written))
        std::abort();
    QDomElement imported = document.createElement(QStringLiteral("Sensor"));
    if (database.ImportRawDatasheet(QString(), bytes, imported) != decoded)
        std::abort();
    if (decoded && imported.elementsByTagName(QStringLiteral("Measurement")).size() != datasheet.Measurements().size())
        std::abort();
    return 0;
}
