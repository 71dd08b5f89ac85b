// A selection set's element as a workbook holds it: loading must never
// crash, and what loaded must answer its queries and save to a text that
// loads back to itself.
#include <QtCore/QByteArray>
#include <QtXml/QDomDocument>

#include "core/support/XmlDocumentLoader.h"
#include "data/bundles/ZSelectionSet.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QString>

#include <cstdlib>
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

QString SavedText(const ZSelectionSet& set)
{
    QDomDocument saved;
    QDomElement root = saved.createElement(QStringLiteral("Selections"));
    saved.appendChild(root);
    set.SaveToXml(root);
    return saved.toString();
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
    ZSelectionSet set;
    set.LoadFromXml(document.documentElement());
    AskEverything(set);

    // What loaded saves to a text that loads and saves to the same text.
    const QString text = SavedText(set);
    ZSelectionSet again;
    QDomDocument reread;
    if (!reread.setContent(text))
        std::abort();
    again.LoadFromXml(reread.documentElement());
    if (SavedText(again) != text)
        std::abort();
    return 0;
}
