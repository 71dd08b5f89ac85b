#include "data/analysis/ZDataStats.h"

#include <QtXml/QDomNamedNodeMap>

void ZDataStats::SaveToXml(QDomElement& element) const
{
    const QDomElement kept = m_kept.documentElement();
    if (kept.isNull() || element.isNull())
        return;
    const QDomNamedNodeMap attributes = kept.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        element.setAttribute(attribute.name(), attribute.value());
    }
    QDomDocument document = element.ownerDocument();
    for (QDomNode child = kept.firstChild(); !child.isNull(); child = child.nextSibling())
        element.appendChild(document.importNode(child, true));
}

bool ZDataStats::LoadFromXml(const QDomElement& element)
{
    m_kept = QDomDocument();
    if (element.isNull())
        return false;
    m_kept.appendChild(m_kept.importNode(element, true));
    return true;
}
