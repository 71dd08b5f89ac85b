#pragma once

#include <QtXml/QDomElement>

// Root persistence interface. The owner creates the element (with its own tag),
// hands it over and appends it where it belongs; the object writes its state as
// attributes of that element and, where needed, child elements made through the
// element's document. It never renames the element. Header-only so that any
// library may implement it.
class ISavable {
public:
    virtual ~ISavable() = default;

    virtual void SaveToXml(QDomElement& element) const = 0;

    // Answers false when the element cannot be used; the object then keeps a
    // state that is safe to use (documented by each implementation).
    virtual bool LoadFromXml(const QDomElement& element) = 0;
};
