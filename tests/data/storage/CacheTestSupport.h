#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtEndian>
#include <QtXml/QDomDocument>

#include <initializer_list>
#include <utility>

#include "core/support/ISavable.h"

namespace TestSupport {

// The 12-byte file record of a number: attribute word, then the double.
inline QByteArray NumberRecord(quint32 attributes, double value)
{
    QByteArray bytes(12, '\0');
    qToLittleEndian(attributes, bytes.data());
    qToLittleEndian(value, bytes.data() + 4);
    return bytes;
}

// An element of its own document, as a segment hands it to a storage.
struct StorageElement {
    StorageElement() : element(document.createElement(QStringLiteral("Storage"))) { document.appendChild(element); }

    QDomDocument document;
    QDomElement element;
};

// What a storage saves.
inline StorageElement Saved(const ISavable& storage)
{
    StorageElement saved;
    storage.SaveToXml(saved.element);
    return saved;
}

inline StorageElement ElementWith(std::initializer_list<std::pair<const char*, QString>> attributes)
{
    StorageElement made;
    for (const auto& [name, value] : attributes)
        made.element.setAttribute(QString::fromLatin1(name), value);
    return made;
}

}  // namespace TestSupport
