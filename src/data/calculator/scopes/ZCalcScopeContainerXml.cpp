#include <QtCore/QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>

#include "core/support/XmlAttributes.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcChecker.h"

namespace {

const QString kScope = QStringLiteral("Scope");
const QString kCount = QStringLiteral("Count");
const QString kRulesVersion = QStringLiteral("RulesVersion");
const QString kExpression = QStringLiteral("Expression");
const QString kIndex = QStringLiteral("Index");

int CountExpressionChildren(const QDomElement& element)
{
    int count = 0;
    for (QDomElement child = element.firstChildElement(kExpression); !child.isNull();
         child = child.nextSiblingElement(kExpression))
        ++count;
    return count;
}

}  // namespace

void ZCalcScopeContainer::SaveToXml(QDomElement& element) const
{
    WriteIntAttribute(element, kScope, m_scope);
    WriteIntAttribute(element, kCount, GetRowCount());
    WriteDoubleAttribute(element, kRulesVersion, ZCalcXmlContext::kRulesVersion);
    for (int i = 0; i < GetRowCount(); ++i) {
        if (!m_rows[i]->GetExpression())
            continue;
        QDomElement row = AppendChildElement(element, kExpression);
        WriteIntAttribute(row, kIndex, i);
        m_rows[i]->SaveToXml(row);
    }
}

bool ZCalcScopeContainer::LoadFromXml(const QDomElement& element, const FunctionLocalizer& localizer)
{
    if (!m_rows.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ZCalcScopeContainer::LoadFromXml: scope %1 still has rows, "
                                               "nothing is loaded")
                                    .arg(m_scope);
        return false;
    }
    double rulesVersion = ZCalcXmlContext::kOlderRulesVersion;
    ReadDoubleAttribute(element, kRulesVersion, rulesVersion);
    ZCalcXmlContext context(m_scopeSet, m_scope, rulesVersion);
    if (localizer)
        context.SetFunctionLocalizer(localizer);

    // A written file never holds an index at or past both its count and its
    // number of rows; a larger one would only make placeholders by the billion.
    int count = 0;
    ReadIntAttribute(element, kCount, count);
    const int limit = std::max(count, CountExpressionChildren(element));
    for (QDomElement child = element.firstChildElement(kExpression); !child.isNull();
         child = child.nextSiblingElement(kExpression)) {
        int index = -1;
        ReadIntAttribute(child, kIndex, index);
        if (index < 0)
            continue;
        if (index >= limit) {
            qWarning().noquote() << QStringLiteral("ZCalcScopeContainer::LoadFromXml: the formula with index %1 "
                                                   "is skipped, scope %2 has only %3 rows")
                                        .arg(index)
                                        .arg(m_scope)
                                        .arg(limit);
            continue;
        }
        auto* row = new ZCalcScopedExpression(this, nullptr);
        if (!row->LoadFromXml(child, context)) {
            delete row;
            continue;
        }
        while (m_rows.size() < index)
            m_rows.append(new ZCalcScopedExpression(nullptr, nullptr));
        if (index < m_rows.size()) {
            // The later element of an index wins; the formula it replaces
            // was never bound, so it must not take a column with it.
            ZCalcScopedExpression* replaced = m_rows[index];
            replaced->ResetExpression(true);
            m_rows[index] = row;
            delete replaced;
        } else {
            m_rows.append(row);
        }
    }
    ResolveAfterLoad(context);
    context.Clear();
    return true;
}

void ZCalcScopeContainer::ResolveAfterLoad(ZCalcXmlContext& context)
{
    EditScope edit(*this);
    for (int i = 0; i < GetRowCount(); ++i) {
        MarkRowChanged(i, false);
        ZCalcScopedExpression* scoped = m_rows[i];
        if (!scoped->HasTree())
            continue;
        if (CalcSymbol* target = scoped->GetTargetSymbolOrBad(false))
            context.LinkSymbolToSource(target);
        CalcSymbolVector needed;
        CheckLoadedRow(i, &needed);
        int validity = 0;
        if (scoped->GetValidity() == CheckBadAssignment && context.GetValidity(scoped, validity)) {
            QChar unknown;
            if (context.GetUnknownChar(scoped, unknown))
                scoped->SetUnknownCharacter(validity, unknown.unicode());
            else
                scoped->SetCheckCode(validity);
        }
        context.RemoveDefined(needed);
        if (!needed.empty()) {
            context.SetPendingDependencies(i, needed);
            continue;
        }
        if (!DefineLoadedRow(i, context))
            continue;
        while (context.ReadyCount() > 0) {
            const int ready = context.PopReady();
            // A row still waiting for its names is checked again, circles
            // included, when it is defined; only one that lost its check
            // meanwhile needs a check of its own first.
            const ZCalcExpression* formula = FormulaAt(ready);
            if (formula && !IsValidCheckCode(formula->GetAnalysis().code))
                CheckLoadedRow(ready, nullptr);
            if (!DefineLoadedRow(ready, context))
                break;
        }
    }
}

void ZCalcScopeContainer::CheckLoadedRow(int row, CalcSymbolVector* needed)
{
    ZCalcExpression* formula = FormulaAt(row);
    if (!formula || !formula->GetRoot())
        return;
    formula->SetCheckQuestions(m_scopeSet);
    ZCalcChecker record;
    formula->InitFreshChecker(record);
    CalcSymbolVector references;
    formula->Analyse(record, needed, &references, false);
    if (!needed)
        return;
    // A column computed by a formula of this scope counts once that formula is read.
    for (CalcSymbol* reference : references) {
        if (reference && reference->stype == CalculationSymbol && !reference->partner &&
            std::find(needed->begin(), needed->end(), reference) == needed->end())
            needed->push_back(reference);
    }
}

bool ZCalcScopeContainer::DefineLoadedRow(int row, ZCalcXmlContext& context)
{
    ZCalcExpression* formula = FormulaAt(row);
    if (!formula || !formula->GetRoot())
        return false;
    PrepareFormula(formula);
    const QUuid euid = formula->GetTargetId();
    if (NeedsTarget(formula) && !euid.isNull())
        formula->BindTarget(euid, false);
    formula->RebuildSymbolDependencies();
    FinishRow(row, true, nullptr);
    CalcSymbol* target = m_rows[row]->GetTargetSymbolOrBad(false);
    if (!target || !IsValidCheckCode(formula->GetAnalysis().code))
        return false;
    if (!euid.isNull())
        target->euid = euid;
    context.SymbolDefined(target);
    return true;
}
