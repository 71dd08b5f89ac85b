#pragma once

#include "data/values/IMajorSubsystem.h"
#include "data/values/ZNumberedObjectID.h"

#include <QtCore/QString>

namespace Namespaces {

// Turns numbered ids into display names through one name template per
// namespace, and gives the texts that stand for ids without a number.
class INamespaceFactory : public IMajorSubsystem {
public:
    // The text of an undefined id of the namespace.
    virtual QString GetUndefinedName(QString nameSpace) const = 0;
    // The namespace's template with %1 replaced by the number; the empty text
    // when the namespace has no template.
    virtual QString MakeName(ZNumberedObjectID id) const = 0;
    // The text used when a name cannot be read.
    virtual QString GetNoneName(QString nameSpace) const = 0;
    // The display name of the namespace's monitor run.
    virtual QString GetMonitorName(QString nameSpace) const = 0;
    // Stores the template; a namespace without a template is added only when
    // create is set, else the answer is false.
    virtual bool SetNameTemplate(QString nameSpace, QString nameTemplate, bool create) = 0;
    // Whether a new object may take this name.
    virtual bool IsNameAvailable(QString name) const = 0;
};

}  // namespace Namespaces
