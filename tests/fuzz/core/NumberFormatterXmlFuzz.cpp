// The number-format element of a workbook: loading any element leaves a
// formatter that formats numbers and saves again.
#include <QtXml/QDomDocument>

#include <cstdint>
#include <limits>

#include "core/text/ZNumberFormatter.h"
#include "core/text/ZNumberFormatterXml.h"
#include "fuzz/support/FuzzEnvironment.h"

// Parses the input as XML and, for each of two element names, loads a formatter, formats seven
// numbers through it, saves it under a new root and loads that into a second formatter. The
// results are dropped, so an input fails by a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    if (FuzzSupport::XmlInput(data, size, document).isNull())
        return 0;
    for (const QString& name : {QStringLiteral("DataSourceNumberFormatter"), QStringLiteral("InputNumberFormatter")}) {
        ZNumberFormatter formatter;
        LoadNumberFormatterFromXml(document, name, formatter);
        // Besides ordinary values these cover both ends of the exponent range, and NaN and
        // infinity, which have no digits to lay out.
        for (const double x : {0.0, -1.5, 123456.789, 1e-300, 1e300, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()}) {
            formatter.Format(x);
            formatter.GetText(x);
            formatter.FormatToText(x);
        }
        QDomDocument saved;
        QDomElement root = saved.createElement(QStringLiteral("Saved"));
        saved.appendChild(root);
        SaveNumberFormatterToXml(root, name, formatter);
        ZNumberFormatter reloaded;
        LoadNumberFormatterFromXml(root, name, reloaded);
    }
    return 0;
}
