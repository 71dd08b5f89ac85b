/*
 * Puts together a readable label for a stored column reference from three nested elements: the
 * reference gives the name, its first node child the unit, and that child's first node child the
 * data group. A missing level yields a null element, whose attributes read as empty, so its part
 * drops out of the label without a special case.
 */
#include <QtCore/QVariant>
#include <QtXml/QDomElement>

#include "core/text/LabelTemplates.h"
#include "data/calculator/printers/SyntaxTreeXml.h"
#include "data/calculator/printers/TreeXmlTexts.h"
#include "data/parameters/IDataParameterControl.h"
#include "data/values/FixedIdentifiers.h"
#include "hardware/manager/IHWResourceInfo.h"

using namespace TreeXmlTexts;

namespace {

QString UnitText(const QDomElement& unit)
{
    const QString baseUnit = unit.attribute(kBaseUnit);
    return baseUnit.isEmpty() ? QString() : IHWResourceInfo::UnitDisplayName(baseUnit.toInt());
}

// An unreadable type counts as 0 and an unreadable number as kAnyGroupNumber, so some text always
// results: no type and number 7, without a run text, give "0:7".
QString DataSetText(const QDomElement& selector, ZData::IDataParameterControl* runTexts)
{
    bool ok = false;
    const int type = selector.attribute(kDataGroup).toInt(&ok);
    const int groupType = ok ? type : 0;
    const uint number = selector.attribute(kDataGroupNumber).toUInt(&ok);
    const uint groupNumber = ok ? number : kAnyGroupNumber;
    QString text;
    QVariant name;
    // Only a return of 0 counts as success; an empty run name also falls through to the numbers.
    if (groupType == kRunGroupType && runTexts &&
        runTexts->GetRunParameterDisplayText(name, groupNumber, RunNameParameterID) == 0)
        text = name.toString();
    if (text.isEmpty())
        text = QStringLiteral("%1:%2").arg(groupType).arg(groupNumber);
    return text;
}

// Strips at most one bracket from each end, independently: "[[a]]" gives "[a]".
QString InnerName(const QString& bracketed)
{
    QString inner = bracketed;
    if (inner.startsWith(QLatin1Char('[')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char(']')))
        inner.chop(1);
    return inner;
}

}  // namespace

QString BuildReferenceDisplayText(const QDomElement& element, ZData::IDataParameterControl* runTexts)
{
    if (!element.hasAttribute(kName))
        return QString::fromLatin1(kUnknownReference);
    const QString name = element.attribute(kName);
    const QDomElement unit = element.firstChildElement(kNodeElement);
    const QDomElement selector = unit.firstChildElement(kNodeElement);
    const QString unitText = UnitText(unit);
    const QString dataSetText = selector.isNull() ? QString() : DataSetText(selector, runTexts);
    // Nothing to add, so the name goes out as stored, with or without brackets.
    if (unitText.isEmpty() && dataSetText.isEmpty())
        return name;
    // The brackets come off first so that unit and run land inside the new pair.
    QString inner = InnerName(name);
    if (!unitText.isEmpty())
        inner = FormatLabelWithUnits(inner, unitText, false, false);
    QString text = QLatin1Char('[') + inner;
    if (!dataSetText.isEmpty())
        text += QStringLiteral(", ") + dataSetText;
    return text + QLatin1Char(']');
}
