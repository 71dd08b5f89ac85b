#pragma once

#include "data/values/ZDataToken.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

class ZSelectionSet;

// The process-wide register of selection sets: each set under the id it was
// created with, and with the scope and data token of the input it belongs
// to. Only what the selection adapter asks is declared so far; the bundles
// complete the manager. Asked from any thread that reads data.
class ZSelectionManager {
public:
    // The process-wide manager; null while none exists.
    static ZSelectionManager* Instance();

    virtual ~ZSelectionManager();
    ZSelectionManager(const ZSelectionManager&) = delete;
    ZSelectionManager& operator=(const ZSelectionManager&) = delete;

    // The set registered under the id, or null.
    virtual ZSelectionSet* FindSelectionSet(const QUuid& id) = 0;
    // Whether one of the sets of the scope for a matching token holds the point.
    virtual bool IsPointSelected(const ZDataToken& token, const QUuid& scope, int row, const ZDataValue& value) = 0;
    // The block marking of every set of the scope for a matching token, in turn.
    virtual void MarkSelectedValues(const ZDataToken& token, const QUuid& scope, int firstRow,
                                    QVector<ZDataValue>& values, bool addOnly) = 0;

protected:
    // The new manager is the process-wide one until it is destroyed.
    ZSelectionManager();
};
