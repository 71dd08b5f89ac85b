/*
 * Turns a text such as A*x + B into a formula that can be computed again and again with changing
 * parameter values. SetFormula parses it into a private container, numbers its names as parameters
 * and analyses it once more; SetIndependentVariable then picks the name that takes x, and
 * EvaluateExpression computes one point. The parser and scope set are borrowed only while the text
 * is stored. The symbols link these steps: a parameter's value field holds its position in
 * m_parameters, the independent variable's holds the current x.
 */
#include "data/calculator/expressions/ZUserCurveFitExpression.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cmath>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/values/ZDataValue.h"

namespace {

// The private container is created, registered and taken out again under this one number, so these
// uses must agree.
constexpr int kCurveFitScope = 3;
constexpr int kConstantsScope = 2;
constexpr int kPlainText = 0x8;
constexpr int kMarkupText = 0x9;
constexpr int kNoFormula = 3;
// Attribute bits from here up mark a value that is not a usable measurement.
constexpr quint32 kUnusableAttributes = 0xF0000000u;
// A writable array, because GetTextTemplate puts it into the symbol's name field, which is a plain
// char pointer.
char kTemplateName[] = "%1";

}  // namespace

ZUserCurveFitExpression::ZUserCurveFitExpression(ZCalcParser& parser, CalcScopeSet& scopes)
    : m_parser(parser), m_scopes(scopes)
{
}

ZUserCurveFitExpression::~ZUserCurveFitExpression() = default;

ZCalcScopedExpression* ZUserCurveFitExpression::Formula() const
{
    return m_container ? m_container->GetRow(m_row) : nullptr;
}

// ---- Setting up ----

void ZUserCurveFitExpression::SetFormula(const QString& text)
{
    // The variable and the parameter list point to symbols of the container, so they are dropped
    // before it is emptied.
    m_independent = nullptr;
    m_parameters.clear();
    m_row = -1;
    if (m_container)
        m_container->Clear(false);
    else
        m_container = std::make_unique<ZCalcScopeContainer>(kCurveFitScope, true);
    StoreFormula(text);
    // Gives the symbols a common starting state. It must come before CollectParameters, which sets
    // the type and value of the names it finds and would otherwise be overwritten.
    m_container->SetAllSymbols(NumberSymbol, 0.0);
    CollectParameters();
    PrepareForEvaluation();
}

void ZUserCurveFitExpression::StoreFormula(const QString& text)
{
    // The parser is shared with other formulas, so its scope and check option are saved here and
    // put back at the end.
    const int savedScope = m_parser.GetCurrentScope();
    const quint8 savedOption = m_parser.GetCheckOption();
    // The container must be registered and its scope made current before parsing, so that the
    // names of the text are looked up there.
    m_scopes.SetContainer(m_container.get());
    m_parser.SetCurrentScope(kCurveFitScope);
    m_parser.SetCheckOption(0);

    m_parser.Reset();
    m_parser.Parse(text, 0);
    m_row = m_parser.AppendExpressionRow(kCurveFitScope);
    m_parser.Reset();

    m_parser.SetCurrentScope(savedScope);
    // Takes the private container out of the shared scope set, which would otherwise keep pointing
    // to it after this formula is finished with it.
    m_scopes.ClearContainer(kCurveFitScope);
    m_parser.SetCheckOption(savedOption);
}

void ZUserCurveFitExpression::CollectParameters()
{
    m_parameters.clear();
    CalcSymbolVector referenced;
    if (Formula() && Formula()->CollectReferencedSymbols(referenced)) {
        for (CalcSymbol* symbol : referenced)
            if (symbol->scope != kConstantsScope)
                m_parameters.push_back(symbol);
        // Numbering starts only after the constants are left out, so positions have no gaps.
        // Symbols arriving as A, x, B get 0, 1 and 2.
        for (std::size_t i = 0; i < m_parameters.size(); ++i)
            MakeParameter(m_parameters[i], static_cast<int>(i));
        return;
    }
    // Reached when there is no stored formula or its references cannot be collected; the names
    // known to the container are then used instead.
    QStringList names;
    m_container->ListSymbolNames(names);
    for (int i = 0; i < names.size(); ++i)
        if (CalcSymbol* symbol = m_container->FindSymbol(names[i].toUtf8().constData())) {
            m_parameters.push_back(symbol);
            MakeParameter(symbol, i);
        }
}

void ZUserCurveFitExpression::PrepareForEvaluation()
{
    ZCalcExpression* expression = Formula() ? Formula()->GetExpression() : nullptr;
    // A text that did not parse keeps its parse error for GetValidity.
    if (!expression || !expression->GetRoot() || expression->GetRoot()->kind == ExpressionString ||
        expression->GetRoot()->kind == BadAssignment)
        return;
    ZCalcChecker record;
    expression->InitFreshChecker(record);
    Formula()->Analyse(record, nullptr, nullptr, true);
}

void ZUserCurveFitExpression::MakeParameter(CalcSymbol* symbol, int position)
{
    // The value field now holds a position, not a number to compute with: the third parameter gets
    // 2.
    symbol->stype = ParameterSymbol;
    symbol->value = position;
}

// Gives -1 for a null symbol too, since the list holds no null entries. GetParameterCount relies
// on this while no independent variable is chosen.
int ZUserCurveFitExpression::PositionOf(const CalcSymbol* symbol) const
{
    const auto at = std::find(m_parameters.begin(), m_parameters.end(), symbol);
    return at == m_parameters.end() ? -1 : static_cast<int>(at - m_parameters.begin());
}

QString ZUserCurveFitExpression::GetText(bool markup)
{
    return Formula() ? Formula()->GetText(markup ? kMarkupText : kPlainText) : QString();
}

QString ZUserCurveFitExpression::GetTextTemplate()
{
    if (!m_independent || !Formula() || !Formula()->HasTree())
        return QString();
    // The symbol's name is swapped for the placeholder during printing, so with x as the variable
    // A*x + B should come out with %1 in place of x. The old pointer must be put back before
    // returning, because the name look-ups use the same symbol.
    char* name = m_independent->name;
    m_independent->name = kTemplateName;
    QString text;
    Formula()->PrintText(text, kPlainText);
    m_independent->name = name;
    return text;
}

int ZUserCurveFitExpression::GetValidity(QChar& unknownCharacter)
{
    // Without a formula the caller's unknownCharacter is left unchanged.
    if (!Formula() || !Formula()->GetExpression())
        return kNoFormula;
    unknownCharacter = Formula()->GetUnknownCharacter();
    return Formula()->GetValidity();
}

int ZUserCurveFitExpression::GetParameterCount(bool includeIndependent) const
{
    const int count = static_cast<int>(m_parameters.size());
    // With A, x and B and x as the variable, this gives 2, or 3 when the variable is included.
    return !includeIndependent && PositionOf(m_independent) >= 0 ? count - 1 : count;
}

bool ZUserCurveFitExpression::GetParameterNames(bool includeIndependent, QStringList& names) const
{
    for (const CalcSymbol* symbol : m_parameters)
        if (includeIndependent || symbol != m_independent)
            names << QString::fromUtf8(symbol->name);
    // Tells whether the formula has parameters at all, not whether names were added. If x is the
    // only one and is left out, the result is true though the list gained nothing.
    return !m_parameters.empty();
}

int ZUserCurveFitExpression::SetIndependentVariable(const QString& name)
{
    CalcSymbol* symbol = m_container ? m_container->FindSymbol(name.toUtf8().constData()) : nullptr;
    const int position = PositionOf(symbol);
    // A name the container knows but the formula does not use is refused as well, and the earlier
    // choice stays in force.
    if (!symbol || position < 0)
        return -1;
    if (m_independent && m_independent != symbol) {
        // No value folded while the old variable was fixed may survive.
        if (ZCalcExpression* expression = Formula() ? Formula()->GetExpression() : nullptr) {
            ZCalcChecker record;
            expression->InitFreshChecker(record);
            ResetStatuses(record, expression->GetRoot(), true);
        }
        // The old variable becomes a parameter again at its unchanged position. Switching from x
        // at 1 to A at 0 gives x the value 1 and returns 0.
        MakeParameter(m_independent, PositionOf(m_independent));
    }
    m_independent = symbol;
    m_independent->stype = VariableSymbol;
    return position;
}

int ZUserCurveFitExpression::RenameIndependentVariable(const QString& currentName, const QString& newName)
{
    CalcSymbol* old = m_independent;
    // currentName matters only while no variable has been chosen; otherwise the chosen one is
    // renamed, whatever name is passed.
    if (!old && m_container)
        old = m_container->FindSymbol(currentName.toUtf8().constData());
    if (!old)
        return -1;
    CalcSymbol* renamed = m_container->FindOrCreateSymbol(newName.toUtf8().constData());
    if (!renamed)
        return -1;
    const int position = PositionOf(old);
    if (position < 0)
        return -1;
    renamed->stype = VariableSymbol;
    m_container->RenameSymbolReferences(old, renamed, false);
    m_independent = renamed;
    // The new symbol takes over the old one's slot, so the other parameters keep their numbers.
    m_parameters[static_cast<std::size_t>(position)] = renamed;
    return position;
}

// ---- Evaluation ----

bool ZUserCurveFitExpression::EvaluateExpression(double x, const QVector<double>& parameters, double& result)
{
    if (!Formula() || !Formula()->GetExpression())
        return false;
    if (m_independent)
        m_independent->value = x;
    ZDataValue value;
    const int status = Formula()->EvaluateWithParameters(ZDataValue(x), parameters, value);
    const double number = value.ToDouble();
    const quint32 kind = value.GetKind();
    // Each of these outcomes makes the point fail, and result then keeps the value the caller gave
    // it.
    if (status != Ok || std::isnan(number) || kind == ZDataValue::KindEmpty || kind == ZDataValue::KindImaginary ||
        (value.GetAttributes() & kUnusableAttributes) != 0)
        return false;
    result = number;
    if (m_traceEvaluation)
        qDebug().noquote() << QStringLiteral("EvaluateExpression(%1) -> %2").arg(x, 0, 'g', 6).arg(result, 0, 'g', 6);
    return true;
}
