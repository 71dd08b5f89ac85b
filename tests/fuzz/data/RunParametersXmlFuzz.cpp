// The "RunParameters" element of a workbook: loading must never crash, what
// it loaded must answer its queries, and a second load and save of what the
// first one saved must write the same text.
#include <QtCore/QByteArray>
#include <QtXml/QDomDocument>

#include "core/support/XmlDocumentLoader.h"
#include "data/parameters/ZDataParameterManager.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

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

// Loads the element into the freshly reset store and saves it.
void LoadAndSaveRunParameters(const QDomElement& element, QDomDocument& saved)
{
    ZDataParameterManager& store = *ZDataParameterManager::Current();
    store.Reset();
    store.LoadFromXml(element);
    WorkTheStore(store);
    QDomElement root = saved.createElement(QStringLiteral("RunParameters"));
    saved.appendChild(root);
    store.SaveToXml(root);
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
    FuzzSupport::RequireStableRoundTrip(document.documentElement(), LoadAndSaveRunParameters);
    return 0;
}
