#pragma once

#include <QtCore/QString>

// What the application's name factory asks of the data repository before it
// offers a name. The repository answers it with its own IsNameInUse (kind 0
// compares generic type names; the factory asks with kind 2, the long names).
class INameInUseQuery {
public:
    virtual ~INameInUseQuery() = default;
    virtual bool IsNameInUse(const QString& name, int kind) const = 0;
};
