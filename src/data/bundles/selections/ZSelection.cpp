/*
 * Holds a range twice, for values and for rows: the ends as given, which keep the direction, and a
 * sorted low and high pair. Setting one kind of range clears the other. Comparison and containment
 * use the sorted pairs, while emptiness and the saved form use the given ends, from which loading
 * rebuilds the sorted ones.
 */
#include "data/bundles/selections/ZSelection.h"

#include "core/support/XmlAttributes.h"
#include "data/bundles/selections/SelectionTokenXml.h"

#include <QtCore/QString>

#include <limits>

namespace {

const QString kId = QStringLiteral("SelectionID");
const QString kActive = QStringLiteral("SelectionActive");
const QString kInternal = QStringLiteral("SelectionInternal");
const QString kType = QStringLiteral("SelectionType");
// These two name child elements, unlike the other names here, which are attributes.
const QString kBeginValue = QStringLiteral("SelectionBeginValue");
const QString kEndValue = QStringLiteral("SelectionEndValue");
const QString kBeginIndex = QStringLiteral("SelectionBeginIndex");
const QString kEndIndex = QStringLiteral("SelectionEndIndex");

void AppendValueElement(QDomElement& element, const QString& tag, const ZDataValue& value)
{
    // A DOM node belongs to a document, so the child is created by the one that owns the parent.
    QDomElement child = element.ownerDocument().createElement(tag);
    value.SaveToXml(child);
    element.appendChild(child);
}

// A missing child reads as value 0 with attribute word 0.
ZDataValue ReadValueElement(const QDomElement& element, const QString& tag)
{
    ZDataValue value;
    const QDomElement child = element.firstChildElement(tag);
    if (!child.isNull())
        value.LoadFromXml(child);
    return value;
}

// A missing or unreadable row reads 0.
quint32 ReadIndex(const QDomElement& element, const QString& name)
{
    bool ok = false;
    const quint32 index = element.attribute(name).toUInt(&ok);
    return ok ? index : 0;
}

}  // namespace

ZSelection::ZSelection(const QUuid& id, const ZDataToken& token) : m_id(id), m_dataToken(token), m_active(true) {}

void ZSelection::SetValueRange(const ZDataValue& begin, const ZDataValue& end)
{
    // A single unusable value leaves the whole selection as it was, type included.
    if (!begin.IsValid() || !end.IsValid())
        return;
    if (begin == m_beginValue && end == m_endValue)
        return;
    m_type = ValueRange;
    m_beginValue = begin;
    m_endValue = end;
    SortValues();
    // The rows belonged to the former range; kept, they would pass for the rows of the new values.
    ClearIndexes();
}

// The given order is kept beside the sorted one: 20 to 10 stores begin 20, end 10, low 10 and high
// 20. Repeating the present rows returns early and so also keeps the mapped flag.
void ZSelection::SetIndexRange(quint32 begin, quint32 end)
{
    if (begin == m_beginIndex && end == m_endIndex)
        return;
    m_beginIndex = begin;
    m_endIndex = end;
    m_type = IndexRange;
    SortIndexes();
    m_beginValue = m_endValue = m_lowValue = m_highValue = ZDataValue();
    m_indexMapped = false;
}

void ZSelection::SelectAll()
{
    if (m_type == Everything)
        return;
    m_type = Everything;
    ClearIndexes();
    const double infinity = std::numeric_limits<double>::infinity();
    // Low and high are set directly, as minus infinity to infinity is already in order.
    m_lowValue = m_beginValue = ZDataValue(-infinity);
    m_highValue = m_endValue = ZDataValue(infinity);
}

// Judges the given ends, so storing a sorted span alone does not make a row range non-empty. Types
// outside the known ones, which loading may bring in, count as empty.
bool ZSelection::IsEmpty() const
{
    switch (m_type) {
    case ValueRange:
        return !m_beginValue.IsPresent() || !m_endValue.IsPresent();
    case IndexRange:
        return m_beginIndex == NoIndex || m_endIndex == NoIndex;
    case Everything:
        return false;
    default:
        return true;
    }
}

// False for every other type, so a caller must treat a selection of everything separately.
bool ZSelection::ContainsValue(const ZDataValue& value) const
{
    return m_type == ValueRange && value >= m_lowValue && value <= m_highValue;
}

void ZSelection::GetValueRange(ZDataValue& begin, ZDataValue& end) const
{
    begin = m_beginValue;
    end = m_endValue;
}

void ZSelection::GetSortedValueRange(ZDataValue& low, ZDataValue& high) const
{
    low = m_lowValue;
    high = m_highValue;
}

void ZSelection::GetIndexRange(quint32& begin, quint32& end) const
{
    begin = m_beginIndex;
    end = m_endIndex;
}

void ZSelection::GetSortedIndexRange(quint32& low, quint32& high) const
{
    low = m_lowIndex;
    high = m_highIndex;
}

void ZSelection::SetSortedIndexRange(quint32 low, quint32 high)
{
    m_lowIndex = low;
    m_highIndex = high;
}

void ZSelection::SetIndexes(quint32 begin, quint32 end, quint32 low, quint32 high)
{
    m_beginIndex = begin;
    m_endIndex = end;
    SetSortedIndexRange(low, high);
}

// Compares sorted pairs, so 10 to 20 and 20 to 10 are not different. Token, active flag and owner
// play no part.
bool ZSelection::operator!=(const ZSelection& other) const
{
    if (m_id != other.m_id || m_type != other.m_type)
        return true;
    if (m_type == ValueRange)
        return m_lowValue != other.m_lowValue || m_highValue != other.m_highValue;
    if (m_type == IndexRange) {
        if (m_indexMapped != other.m_indexMapped)
            return false;
        return m_lowIndex != other.m_lowIndex || m_highIndex != other.m_highIndex;
    }
    return false;
}

// The sorted pairs are left out because they follow from the ends. An unset row is written as
// 4294967295, which ReadIndex reads back unchanged.
void ZSelection::SaveToXml(QDomElement& element) const
{
    element.setAttribute(kId, m_id.toString(QUuid::WithBraces));
    WriteSelectionToken(element, m_dataToken);
    WriteBoolAttribute(element, kActive, m_active);
    WriteBoolAttribute(element, kInternal, m_internal);
    element.setAttribute(kType, QString::number(m_type));
    AppendValueElement(element, kBeginValue, m_beginValue);
    AppendValueElement(element, kEndValue, m_endValue);
    element.setAttribute(kBeginIndex, QString::number(m_beginIndex));
    element.setAttribute(kEndIndex, QString::number(m_endIndex));
}

bool ZSelection::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    m_id = QUuid(element.attribute(kId));
    m_dataToken = ReadSelectionToken(element);
    ReadBoolAttribute(element, kActive, m_active);
    // Preset to false, so a value from before the load does not survive a missing attribute.
    m_internal = false;
    ReadBoolAttribute(element, kInternal, m_internal);
    int type = None;
    ReadIntAttribute(element, kType, type);
    m_type = type;
    m_beginValue = ReadValueElement(element, kBeginValue);
    m_endValue = ReadValueElement(element, kEndValue);
    m_beginIndex = ReadIndex(element, kBeginIndex);
    m_endIndex = ReadIndex(element, kEndIndex);
    // Must follow the reading of both ends. Parent id, owner and the excluded flag are not in the
    // XML and keep their present values.
    SortValues();
    SortIndexes();
    // Saved rows are in the data source's own numbering.
    m_indexMapped = true;
    return true;
}

void ZSelection::SortValues()
{
    // Equal values may land either way round without effect; 5 and 2 give low 2 and high 5.
    const bool ascending = m_beginValue < m_endValue;
    m_lowValue = ascending ? m_beginValue : m_endValue;
    m_highValue = ascending ? m_endValue : m_beginValue;
}

void ZSelection::SortIndexes()
{
    m_lowIndex = qMin(m_beginIndex, m_endIndex);
    m_highIndex = qMax(m_beginIndex, m_endIndex);
}

void ZSelection::ClearIndexes()
{
    m_beginIndex = m_endIndex = m_lowIndex = m_highIndex = NoIndex;
}
