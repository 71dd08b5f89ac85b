#pragma once

#include "data/values/INamespaceFactory.h"

#include <QtCore/QMap>

#include <memory>

namespace Namespaces {

// The plain name factory: templates only as they are set, no special names.
class ZNamespaceFactory : public INamespaceFactory {
public:
    void Initialize() override {}
    // Empties the numbered-id registries.
    void Reset() override;
    void Connect() override {}

    // "Bad namespace type".
    QString GetUndefinedName(QString nameSpace) const override;
    QString MakeName(ZNumberedObjectID id) const override;
    // "*".
    QString GetNoneName(QString nameSpace) const override;
    // "*".
    QString GetMonitorName(QString nameSpace) const override;
    bool SetNameTemplate(QString nameSpace, QString nameTemplate, bool create) override;
    // Always true.
    bool IsNameAvailable(QString name) const override;

    // The process-wide factory; a plain one without templates is made when
    // none was installed.
    static ZNamespaceFactory* Instance();
    static bool HasInstance();
    // Makes the factory the process-wide one; the previous one is deleted.
    static void SetInstance(std::unique_ptr<ZNamespaceFactory> factory);

private:
    QMap<QString, QString> m_templates;
};

}  // namespace Namespaces
