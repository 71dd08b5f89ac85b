// The "DataRepository" element of a workbook: loading must never crash, and
// what it loaded must save and load again; elements it could not restore
// must come back out of the save.
#include <QtCore/QByteArray>
#include <QtXml/QDomDocument>

#include <cstdlib>

#include "data/repository/ZDataRepository.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace {

void Restart()
{
    ZDataRepository::Destroy();
    ZDataRepository::Create();
}

QDomElement SaveInto(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("DataRepository"));
    document.appendChild(element);
    ZDataRepository::Instance()->SaveToXml(element);
    return element;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    FuzzSupport::EnsureEnvironment();
    QDomDocument document;
    const QDomElement element =
        FuzzSupport::ParseElement(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), document);
    if (element.isNull())
        return 0;
    Restart();
    ZDataRepository::Instance()->LoadFromXml(element);
    const int unrestored = ZDataRepository::Instance()->GetUnrestoredSourceCount();
    QDomDocument saved;
    const QDomElement first = SaveInto(saved);
    Restart();
    ZDataRepository::Instance()->LoadFromXml(first);
    if (ZDataRepository::Instance()->GetUnrestoredSourceCount() < unrestored)
        std::abort();
    QDomDocument again;
    SaveInto(again);
    ZDataRepository::Destroy();
    return 0;
}
