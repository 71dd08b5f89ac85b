#include <QtCore/QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cstddef>
#include <map>
#include <vector>

#include "core/support/XmlAttributes.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/SymbolCircles.h"
#include "data/calculator/tree/ZCalcChecker.h"

namespace {

const QString kScope = QStringLiteral("Scope");
const QString kCount = QStringLiteral("Count");
const QString kRulesVersion = QStringLiteral("RulesVersion");
const QString kExpression = QStringLiteral("Expression");
const QString kIndex = QStringLiteral("Index");

// Gaps between indices become placeholder rows, which nothing stored fills:
// a scope makes at most this many, so that one formula at a huge index
// cannot make placeholders by the billion. A gap past what is left of them
// closes up, and the formulas after it move up by as many rows: every stored
// formula is kept, in its order, and the next save writes the rows as they
// loaded.
constexpr int kPlaceholderBudget = 1024;

// The row each stored index loads at; repeated indices share their row.
std::map<int, int> RowsOfStoredIndices(const QDomElement& element)
{
    std::map<int, int> rows;
    for (QDomElement child = element.firstChildElement(kExpression); !child.isNull();
         child = child.nextSiblingElement(kExpression)) {
        int index = -1;
        ReadIntAttribute(child, kIndex, index);
        if (index >= 0)
            rows.emplace(index, index);
    }
    int next = 0;
    int placeholdersLeft = kPlaceholderBudget;
    for (auto& [index, row] : rows) {
        const int gap = index - next;
        if (gap <= placeholdersLeft) {
            placeholdersLeft -= gap;
            row = index;
        } else {
            row = next;
        }
        next = row + 1;
    }
    return rows;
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

    // The count the file claims does not bound the rows: the formulas do.
    const std::map<int, int> rows = RowsOfStoredIndices(element);
    for (QDomElement child = element.firstChildElement(kExpression); !child.isNull();
         child = child.nextSiblingElement(kExpression)) {
        int storedIndex = -1;
        ReadIntAttribute(child, kIndex, storedIndex);
        if (storedIndex < 0)
            continue;
        const int index = rows.at(storedIndex);
        if (index != storedIndex) {
            qWarning().noquote() << QStringLiteral("ZCalcScopeContainer::LoadFromXml: the formula with index %1 "
                                                   "loads at row %2 of scope %3, past the placeholders of its gap")
                                        .arg(storedIndex)
                                        .arg(index)
                                        .arg(m_scope);
        }
        auto* row = new ZCalcScopedExpression(this, nullptr);
        if (!row->LoadFromXml(child, context)) {
            delete row;
            continue;
        }
        NoteBadAssignment(row->GetExpression());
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
    // Rows are defined as their names become known, without walking the
    // chain below each one for circles: a chain stored in reverse would
    // otherwise cost a walk of the whole chain per row. One search over the
    // loaded graph gives that answer before any formula meets its column.
    // Folding a constant meanwhile reads the values of the names it uses and
    // never follows their definitions, so a circle cannot make it recurse.
    std::vector<bool> defined(static_cast<std::size_t>(GetRowCount()), false);
    std::vector<int> definedOrder;
    const auto define = [&](int row) {
        defined[static_cast<std::size_t>(row)] = true;
        definedOrder.push_back(row);
        return DefineLoadedRow(row, context);
    };
    for (int i = 0; i < GetRowCount(); ++i) {
        MarkRowChanged(i, false);
        ZCalcScopedExpression* scoped = m_rows[i];
        if (!scoped->HasTree())
            continue;
        if (CalcSymbol* target = scoped->GetTargetSymbolOrBad(false))
            context.LinkSymbolToSource(target);
        CalcSymbolVector needed;
        CheckLoadedRow(i, &needed, true);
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
        if (!define(i))
            continue;
        while (context.ReadyCount() > 0) {
            const int ready = context.PopReady();
            // A row still waiting for its names is checked again when it is
            // defined; only one that lost its check meanwhile needs a check
            // of its own first.
            const ZCalcExpression* formula = FormulaAt(ready);
            if (formula && !IsValidCheckCode(formula->GetAnalysis().code))
                CheckLoadedRow(ready, nullptr, true);
            if (!define(ready))
                break;
        }
    }
    RecheckLoadedCircles(defined);
    for (int row : definedOrder) {
        ZCalcExpression* formula = FormulaAt(row);
        if (formula && formula->GetRoot())
            formula->AttachToTarget(m_rows[row]);
    }
}

void ZCalcScopeContainer::CheckLoadedRow(int row, CalcSymbolVector* needed, bool circleWalkDeferred)
{
    ZCalcExpression* formula = FormulaAt(row);
    if (!formula || !formula->GetRoot())
        return;
    formula->SetCheckQuestions(m_scopeSet);
    ZCalcChecker record;
    formula->InitFreshChecker(record);
    record.circleWalkDeferred = circleWalkDeferred ? 1 : 0;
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
    PrepareFormula(formula, true);
    const QUuid euid = formula->GetTargetId();
    if (NeedsTarget(formula) && !euid.isNull())
        formula->BindTarget(euid, false);
    formula->RebuildSymbolDependencies();
    FinishRow(row, false, nullptr);
    CalcSymbol* target = m_rows[row]->GetTargetSymbolOrBad(false);
    if (!target || !IsValidCheckCode(formula->GetAnalysis().code))
        return false;
    if (!euid.isNull())
        target->euid = euid;
    context.SymbolDefined(target);
    return true;
}

void ZCalcScopeContainer::RecheckLoadedCircles(const std::vector<bool>& defined)
{
    std::vector<SymbolCircles::Definition> definitions;
    std::vector<int> rows;
    for (int row = 0; row < GetRowCount(); ++row) {
        const ZCalcExpression* formula = FormulaAt(row);
        CalcSymbol* target = m_rows[row]->GetTargetSymbolOrBad(false);
        if (!formula || !target || !IsValidCheckCode(formula->GetAnalysis().code))
            continue;
        SymbolCircles::Definition definition;
        definition.target = target;
        m_rows[row]->CollectReferencedSymbols(definition.references);
        definitions.push_back(std::move(definition));
        rows.push_back(row);
    }
    const SymbolCircles circles(definitions);
    std::vector<int> circular;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!circles.IsOnCircle(definitions[i].target))
            continue;
        const int row = rows[i];
        CalcSymbol* target = definitions[i].target;
        if (!defined[static_cast<std::size_t>(row)] || target->definition != FormulaAt(row)->GetRoot()) {
            // A row still waiting, or one whose name a later row defined
            // again, gets its answer; the name keeps the type its own
            // definition gave it.
            const int type = target->stype;
            CheckLoadedRow(row, nullptr, false);
            target->stype = type;
            continue;
        }
        if (!IsValidCheckCode(static_cast<quint32>(ReanalyseRow(row))))
            circular.push_back(row);
    }
    // The names lose their definitions only once every row of the circle
    // has its answer. Telling a name's dependents marks them as waiting for
    // it, so a row of the circle is given its own answer back afterwards.
    for (int row : circular)
        FinishRow(row, false, nullptr);
    for (int row : circular) {
        const ZCalcExpression* formula = FormulaAt(row);
        if (IsValidCheckCode(formula->GetAnalysis().code))
            CheckLoadedRow(row, nullptr, false);
    }
}
