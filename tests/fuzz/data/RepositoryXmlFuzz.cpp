// The "DataRepository" element of a workbook: loading must never crash,
// elements it could not restore must come back out of the save, and a second
// load and save of what the first one saved must write the same text.
#include <QtCore/QByteArray>
#include <QtXml/QDomDocument>

#include <cstdlib>

#include "data/repository/ZDataRepository.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

namespace {

void Restart()
{
    ZDataRepository::Destroy();
    ZDataRepository::Create();
}

// Loads an element into a new repository and saves it. Elements a load
// could not restore come back out of the save, so a later load misses none
// of them.
class LoadAndSaveRepository {
public:
    void operator()(const QDomElement& element, QDomDocument& saved)
    {
        Restart();
        ZDataRepository::Instance()->LoadFromXml(element);
        const int unrestored = ZDataRepository::Instance()->GetUnrestoredSourceCount();
        if (unrestored < m_unrestored)
            std::abort();
        m_unrestored = unrestored;
        QDomElement root = saved.createElement(QStringLiteral("DataRepository"));
        saved.appendChild(root);
        ZDataRepository::Instance()->SaveToXml(root);
    }

private:
    int m_unrestored = 0;
};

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
    FuzzSupport::RequireStableRoundTrip(element, LoadAndSaveRepository());
    ZDataRepository::Destroy();
    return 0;
}
