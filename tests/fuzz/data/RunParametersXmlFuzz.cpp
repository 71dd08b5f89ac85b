// The "RunParameters" element of a workbook: loading must never crash, and
// what it loaded must save, load again and answer its queries.
#include <QtCore/QByteArray>
#include <QtXml/QDomDocument>

#include "core/support/XmlDocumentLoader.h"
#include "data/parameters/ZDataParameterManager.h"
#include "fuzz/support/FuzzEnvironment.h"

namespace {
void WorkTheStore(ZDataParameterManager& store)
{
    for (int run : store.GetRunNumbers()) {
        QVariant value;
        store.GetRunParameterDisplayText(value, static_cast<uint>(run), QUuid());
        store.GetTrialNumberForRun(run);
    }
    for (int trial : store.GetTrialNumbers())
        store.GetRunNumbersForTrial(static_cast<uint>(trial));
    QList<QUuid> ids;
    store.GetDataParameterIDs(4095, ids);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    FuzzSupport::EnsureEnvironment();
    QDomDocument document;
    if (!XmlDocumentLoader::Load(document, QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)),
                                 QStringLiteral("fuzz input")))
        return 0;
    ZDataParameterManager::CreateCurrent();
    ZDataParameterManager& store = *ZDataParameterManager::Current();
    store.Reset();
    store.LoadFromXml(document.documentElement());
    WorkTheStore(store);

    QDomDocument saved;
    QDomElement root = saved.createElement(QStringLiteral("RunParameters"));
    saved.appendChild(root);
    store.SaveToXml(root);
    store.Reset();
    store.LoadFromXml(root);
    WorkTheStore(store);
    return 0;
}
