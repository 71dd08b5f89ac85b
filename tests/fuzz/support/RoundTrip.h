#pragma once

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/support/XmlDocumentLoader.h"
#include "support/CanonicalXml.h"

namespace FuzzSupport {

// The texts of two rounds of a workbook element, in canonical form: the
// first load and save, then a load of the saved text and a save again.
struct RoundTripTexts {
    QString first;
    QString second;
};

// loadAndSave(element, document) loads the element into a fresh object and
// saves that object as the root element of the empty document.
template <class LoadAndSave>
RoundTripTexts TwoRounds(const QDomElement& element, LoadAndSave&& loadAndSave)
{
    QDomDocument first;
    loadAndSave(element, first);
    // The second round reads the first one's file, as a workbook does.
    QDomDocument reread;
    XmlDocumentLoader::Load(reread, first.toString(), QStringLiteral("the first round's save"));
    QDomDocument second;
    loadAndSave(reread.documentElement(), second);
    return {TestSupport::CanonicalText(first.documentElement()),
            TestSupport::CanonicalText(second.documentElement())};
}

// The oracle of the workbook readers: what a load keeps, the save writes,
// and the next load reads unchanged. Aborts, printing both texts, otherwise.
template <class LoadAndSave>
void RequireStableRoundTrip(const QDomElement& element, LoadAndSave&& loadAndSave)
{
    const RoundTripTexts texts = TwoRounds(element, std::forward<LoadAndSave>(loadAndSave));
    if (texts.first == texts.second)
        return;
    std::fprintf(stderr, "first save:\n%s\nsecond save:\n%s\n", qPrintable(texts.first), qPrintable(texts.second));
    std::abort();
}

}  // namespace FuzzSupport
