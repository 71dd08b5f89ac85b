#pragma once

#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>
#include <QtCore/QVector>
#include <QtXml/QDomElement>

class ZSelectionSet;

// The process-wide register of selection sets: each set under the id it was
// created with, and with the scope and data token of the input it belongs
// to. Only what the selection adapter asks is declared so far; the bundles
// complete the manager, which starts with no set. Asked from any thread that
// reads data.
class ZSelectionManager {
public:
    // The new manager is the process-wide one until it is destroyed.
    ZSelectionManager();
    // The process-wide manager; null while none exists.
    static ZSelectionManager* Instance();

    virtual ~ZSelectionManager();
    ZSelectionManager(const ZSelectionManager&) = delete;
    ZSelectionManager& operator=(const ZSelectionManager&) = delete;

    // The set registered under the id, or null.
    virtual ZSelectionSet* FindSelectionSet(const QUuid& id);
    // Whether one of the sets of the scope for a matching token holds the
    // point; never while no set is registered.
    virtual bool IsPointSelected(const ZDataToken& token, const QUuid& scope, int row, const ZDataValue& value);
    // The block marking of every set of the scope for a matching token, in
    // turn; the values stay as they are while no set is registered.
    virtual void MarkSelectedValues(const ZDataToken& token, const QUuid& scope, int firstRow,
                                    QVector<ZDataValue>& values, bool addOnly);
    // The "SelectionManager" element of the repository's: one
    // "SelectionScopeID" per scope in ascending id order, so the last scope's
    // id remains; nothing without scopes. Loading restores nothing: the
    // bundles make their scopes and selections again as they load.
    virtual void SaveToXml(QDomElement& element) const;
    virtual bool LoadFromXml(const QDomElement& element);

private:
    QHash<QUuid, ZSelectionSet*> m_sets;
};
