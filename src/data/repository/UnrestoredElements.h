#pragma once

#include <QtCore/QList>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

// The elements a load could not restore, kept for the next save. They are
// copied into a document of their own: a clone stays a node of the document
// it came from, which the loader lets go of once the load is over, and
// reading it after that reads freed memory.
class UnrestoredElements {
public:
    void Append(const QDomElement& element) { m_elements.append(m_document.importNode(element, true).toElement()); }
    void Clear()
    {
        m_elements.clear();
        m_document = QDomDocument();
    }
    int size() const { return int(m_elements.size()); }
    QList<QDomElement>::const_iterator begin() const { return m_elements.cbegin(); }
    QList<QDomElement>::const_iterator end() const { return m_elements.cend(); }

private:
    QDomDocument m_document;
    QList<QDomElement> m_elements;
};
