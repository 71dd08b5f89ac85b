#include "data/values/ZNumberedObjectID.h"

#include "core/support/XmlAttributes.h"
#include "data/values/NamespaceKeys.h"

#include <QtCore/QDebug>
#include <QtCore/QMap>

#include <algorithm>

namespace {

using Registry = QMap<QString, QList<int>>;

Registry& InUseRegistry()
{
    static Registry registry;
    return registry;
}

Registry& ReleasedRegistry()
{
    static Registry registry;
    return registry;
}

const QString NamespaceTag = QStringLiteral("namespace");
const QString NameAttribute = QStringLiteral("name");
const QString NameIDTag = QStringLiteral("nameID");
const QString NameIDValueAttribute = QStringLiteral("value");

// The registry files take the parent's first child element whatever its tag,
// then its following siblings of the expected tag.
template <typename Visit>
void ForEachChildElement(const QDomElement& parent, const QString& siblingTag, Visit visit)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement(siblingTag))
        visit(child);
}

}  // namespace

ZNumberedObjectID::ZNumberedObjectID() : m_number(0), m_namespace(Namespaces::Key::None) {}

ZNumberedObjectID::ZNumberedObjectID(const QString& nameSpace, int number)
    : m_number(number), m_namespace(nameSpace)
{
}

ZNumberedObjectID ZNumberedObjectID::Create(const QString& nameSpace)
{
    const int number = NextNumber(nameSpace);
    if (number == 0) {
        qWarning().noquote()
            << QStringLiteral("ZNumberedObjectID::Create: the namespace %1 has no number left").arg(nameSpace);
        return ZNumberedObjectID(nameSpace, 0);
    }
    InUseRegistry()[nameSpace].append(number);
    ReleasedRegistry()[nameSpace].removeOne(number);
    return ZNumberedObjectID(nameSpace, number);
}

void ZNumberedObjectID::Release(bool keep)
{
    if (keep && IsReleased())
        return;
    auto inUse = InUseRegistry().find(m_namespace);
    if (inUse == InUseRegistry().end() || !inUse->removeOne(m_number)) {
        qDebug().noquote() << "In NameFactory, line 250: ZNumberedObjectID was not created by Create()";
        return;
    }
    QList<int>& released = ReleasedRegistry()[m_namespace];
    if (keep)
        released.append(m_number);
    else
        released.removeOne(m_number);
}

void ZNumberedObjectID::Reclaim()
{
    auto released = ReleasedRegistry().find(m_namespace);
    if (released == ReleasedRegistry().end() || !released->removeOne(m_number))
        return;
    QList<int>& inUse = InUseRegistry()[m_namespace];
    auto greater = std::find_if(inUse.begin(), inUse.end(), [this](int n) { return n > m_number; });
    inUse.insert(greater, m_number);
}

bool ZNumberedObjectID::IsReleased() const
{
    return ReleasedRegistry().value(m_namespace).contains(m_number);
}

int ZNumberedObjectID::NextNumber(const QString& nameSpace)
{
    const QList<int> inUse = InUseRegistry().value(nameSpace);
    if (inUse.isEmpty())
        return 1;
    return inUse.last() < LargestNumber ? inUse.last() + 1 : 0;
}

QList<int> ZNumberedObjectID::NumbersInUse(const QString& nameSpace)
{
    return InUseRegistry()[nameSpace];
}

QList<int> ZNumberedObjectID::ReleasedNumbers(const QString& nameSpace)
{
    return ReleasedRegistry()[nameSpace];
}

void ZNumberedObjectID::ResetRegistries()
{
    InUseRegistry().clear();
    ReleasedRegistry().clear();
}

void ZNumberedObjectID::LoadRegistry(const QDomElement& node)
{
    ResetRegistries();
    ForEachChildElement(node, NamespaceTag, [](const QDomElement& nameSpaceElement) {
        const QString key = nameSpaceElement.attribute(NameAttribute);
        QList<int>& inUse = InUseRegistry()[key];
        ForEachChildElement(nameSpaceElement, NameIDTag, [&inUse, &key](const QDomElement& nameID) {
            const QString text = nameID.attribute(NameIDValueAttribute);
            // Read wide, so that a number past the unsigned range is refused
            // too instead of reading as 0.
            const qulonglong number = text.toULongLong();
            if (number > qulonglong(LargestNumber)) {
                qWarning().noquote() << QStringLiteral("ZNumberedObjectID::LoadRegistry: refused number %1 of the "
                                                       "namespace %2: it leaves no next number")
                                            .arg(text, key);
                return;
            }
            inUse.append(static_cast<int>(number));
        });
        // Create hands out the last entry + 1 and Reclaim inserts in order, so
        // a list from a file that is unsorted or repeats a number would make
        // them give out a number already in use.
        std::sort(inUse.begin(), inUse.end());
        inUse.erase(std::unique(inUse.begin(), inUse.end()), inUse.end());
    });
}

void ZNumberedObjectID::SaveRegistry(QDomElement& node)
{
    const Registry& registry = InUseRegistry();
    for (auto entry = registry.cbegin(); entry != registry.cend(); ++entry) {
        QDomElement nameSpaceElement = AppendChildElement(node, NamespaceTag);
        nameSpaceElement.setAttribute(NameAttribute, entry.key());
        for (int number : entry.value())
            AppendChildElement(nameSpaceElement, NameIDTag).setAttribute(NameIDValueAttribute, number);
    }
}
