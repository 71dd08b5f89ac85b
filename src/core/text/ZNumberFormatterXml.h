#pragma once

#include <QtCore/QString>
#include <QtXml/QDomElement>
#include <QtXml/QDomNode>

class ZNumberFormatter;

// The element names under which owners keep their formatter: data sources
// and bundle inputs.
inline constexpr char kDataSourceNumberFormatterElement[] = "DataSourceNumberFormatter";
inline constexpr char kInputNumberFormatterElement[] = "InputNumberFormatter";

// Writes the fourteen attributes of the formatter (mode, the four digit
// counts, range, resolution, the SN window and the ZL window, booleans as 0
// and 1) into a new child element of that name, or into the parent itself
// when the name is empty. False, writing nothing, when there is no element to
// write into. Other settings are not saved.
bool SaveNumberFormatterToXml(QDomElement parent, const QString& elementName, const ZNumberFormatter& formatter);

// Reads the first child element of that name into the formatter through its
// setters. A saved engineering format loads as scientific notation with the
// engineering digit count. The saved range is applied as a pair, whatever
// range the formatter had. False when the element is missing (formatter
// unchanged) or an attribute does not convert: that attribute is applied as
// 0 and nothing after it is read.
bool LoadNumberFormatterFromXml(const QDomNode& parent, const QString& elementName, ZNumberFormatter& formatter);
