#include "data/values/ZNamespaceFactory.h"

namespace Namespaces {

namespace {

std::unique_ptr<ZNamespaceFactory>& ProcessFactory()
{
    static std::unique_ptr<ZNamespaceFactory> factory;
    return factory;
}

}  // namespace

void ZNamespaceFactory::Reset()
{
    ZNumberedObjectID::ResetRegistries();
}

QString ZNamespaceFactory::GetUndefinedName(QString) const
{
    return QStringLiteral("Bad namespace type");
}

QString ZNamespaceFactory::MakeName(ZNumberedObjectID id) const
{
    const QString nameTemplate = m_templates.value(id.GetNamespace());
    // An empty template names nothing; formatting it would only warn.
    if (nameTemplate.isEmpty())
        return QString();
    return nameTemplate.arg(id.GetNumber(), 0, 10, QLatin1Char(' '));
}

QString ZNamespaceFactory::GetNoneName(QString) const
{
    return QStringLiteral("*");
}

QString ZNamespaceFactory::GetMonitorName(QString) const
{
    return QStringLiteral("*");
}

bool ZNamespaceFactory::SetNameTemplate(QString nameSpace, QString nameTemplate, bool create)
{
    if (!create && !m_templates.contains(nameSpace))
        return false;
    m_templates.insert(nameSpace, nameTemplate);
    return true;
}

bool ZNamespaceFactory::IsNameAvailable(QString) const
{
    return true;
}

ZNamespaceFactory* ZNamespaceFactory::Instance()
{
    std::unique_ptr<ZNamespaceFactory>& factory = ProcessFactory();
    if (!factory)
        factory = std::make_unique<ZNamespaceFactory>();
    return factory.get();
}

bool ZNamespaceFactory::HasInstance()
{
    return ProcessFactory() != nullptr;
}

void ZNamespaceFactory::SetInstance(std::unique_ptr<ZNamespaceFactory> factory)
{
    ProcessFactory() = std::move(factory);
}

}  // namespace Namespaces
