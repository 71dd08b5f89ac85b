// A selection set's element as a workbook holds it: loading must never
// crash, what loaded must answer its queries, and a second load and save of
// what the first one saved must write the same text.
#include <QtCore/QByteArray>
#include <QtXml/QDomDocument>

#include "core/support/XmlDocumentLoader.h"
#include "data/bundles/selections/ZSelectionSet.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

#include <vector>

namespace {

void AskEverything(const ZSelectionSet& set)
{
    std::vector<ZSelection> selections;
    set.GetSelections(selections);
    QVector<ZDataValue> block(8, ZDataValue(1.0));
    set.MarkSelectedValues(0, block, false);
    for (const ZSelection& selection : selections) {
        set.ContainsPoint(static_cast<int>(selection.GetLowIndex()), ZDataValue(0.5));
        set.ContainsIndexRange(selection.GetLowIndex(), selection.GetHighIndex());
        selection.IsEmpty();
        selection.ContainsValue(ZDataValue(0.5));
    }
}

// Loads the element into a new set, works it and saves it.
void LoadAndSaveSelection(const QDomElement& element, QDomDocument& saved)
{
    ZSelectionSet set;
    set.LoadFromXml(element);
    AskEverything(set);
    QDomElement root = saved.createElement(QStringLiteral("Selections"));
    saved.appendChild(root);
    set.SaveToXml(root);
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
    FuzzSupport::RequireStableRoundTrip(document.documentElement(), LoadAndSaveSelection);
    return 0;
}
