/*
 * Writes the scopes of the calculator as child elements of a workbook element and rebuilds them
 * from such elements. Saving changes nothing; loading is destructive, so it first asks
 * HoldsFormulas whether rows, curve fits or a sandbox target remain and refuses if so. It then
 * resets the parser, rebuilds the data-source symbols and fills one container after another.
 */
#include <QtCore/QDebug>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtXml/QDomElement>

#include "core/support/XmlAttributes.h"
#include "data/calculator/manager/ZCalcManager.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcDataSourceManager.h"

// ---- The workbook's "CalculationManager" element ----

namespace {

const QString kContainer = QStringLiteral("Container");
const QString kScope = QStringLiteral("Scope");

}  // namespace

void ZCalcManager::SaveToXml(QDomElement& element) const
{
    if (!m_parser || !m_scopes)
        return;
    // The internal scope 0 lives outside the scope set, so it is never
    // written: its smoothing formulas are made again by their users.
    for (const int scope : {ScopeConstants, ScopeWorkbook, ScopeInternal}) {
        const ZCalcScopeContainer* container = m_scopes->GetContainer(scope);
        if (!container)
            continue;
        QDomElement child = AppendChildElement(element, kContainer);
        container->SaveToXml(child);
    }
}

bool ZCalcManager::LoadFromXml(const QDomElement& element)
{
    if (!m_parser || !m_scopes)
        return false;
    // Rebuilding the data-source symbols frees those the trees of formulas
    // still hold: a load needs a reset calculator.
    if (HoldsFormulas()) {
        qWarning() << "ZCalcManager::LoadFromXml: formulas are still held; the calculator must be reset before a "
                      "workbook is loaded";
        return false;
    }
    m_parser->Reset();
    if (ZCalcDataSourceManager* sources = m_scopes->GetDataSourceSymbols())
        sources->RebuildSymbols();
    const auto localizer = [this](int functionId, CalcSymbol* symbol) {
        return SelectLocalizedFunction(functionId, symbol);
    };
    bool loaded = true;
    for (QDomElement child = element.firstChildElement(kContainer); !child.isNull();
         child = child.nextSiblingElement(kContainer)) {
        int scope = -1;
        ReadIntAttribute(child, kScope, scope);
        // A negative scope, or one without a container, is skipped and does not turn the result to
        // false.
        ZCalcScopeContainer* container = scope >= 0 ? m_scopes->GetContainer(scope) : nullptr;
        if (!container)
            continue;
        container->Clear(false);
        // The container has just been emptied, so the constants are defined again before the
        // stored rows are read.
        if (scope == ScopeConstants)
            DefineConstants(*container);
        // The load stands left of the && so that it still runs after an earlier container failed;
        // one failure keeps the result false.
        loaded = container->LoadFromXml(child, localizer) && loaded;
    }
    return loaded;
}

// Dereferences m_scopes unchecked, so the caller has to test it first, as LoadFromXml does.
bool ZCalcManager::HoldsFormulas() const
{
    if (m_sandboxTarget != -1 || !m_curveFits.empty() || (m_internal && m_internal->GetRowCount() > 0))
        return true;
    for (const int scope : {ScopeInternal, ScopeConstants, ScopeWorkbook}) {
        const ZCalcScopeContainer* container = m_scopes->GetContainer(scope);
        if (container && container->GetRowCount() > 0)
            return true;
    }
    return false;
}
