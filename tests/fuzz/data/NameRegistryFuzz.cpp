// The numbered-name registries saved with a workbook: after loading any of
// them, Create hands out a positive number not in use, or fails cleanly.
#include <QtXml/QDomDocument>

#include <cstdint>
#include <cstdlib>

#include "data/values/ZNumberedObjectID.h"
#include "fuzz/support/FuzzEnvironment.h"

// Loads the input as registries, saves them, and takes the names to try from that saved element,
// so each key is one the registry itself wrote. The saved form is then loaded back. The registries
// are static state that outlives a call, so they are reset at the end for the next input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    ZNumberedObjectID::LoadRegistry(element);
    QDomElement saved = document.createElement(QStringLiteral("Names"));
    ZNumberedObjectID::SaveRegistry(saved);
    for (QDomElement nameSpace = saved.firstChildElement(); !nameSpace.isNull();
         nameSpace = nameSpace.nextSiblingElement()) {
        const QString key = nameSpace.attribute(QStringLiteral("name"));
        // Taken before Create, since a list read afterwards could already hold the new number.
        const QList<int> before = ZNumberedObjectID::NumbersInUse(key);
        ZNumberedObjectID created = ZNumberedObjectID::Create(key);
        // Zero passes as a failed Create.
        if (created.GetNumber() < 0 || (created.GetNumber() > 0 && before.contains(created.GetNumber())))
            std::abort();
        if (created.GetNumber() > 0) {
            created.Release(true);
            created.Reclaim();
        }
    }
    ZNumberedObjectID::LoadRegistry(saved);
    ZNumberedObjectID::ResetRegistries();
    return 0;
}
