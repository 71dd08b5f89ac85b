// The "Expression" element of one formula row.
#include <QtCore/QDebug>
#include <QtXml/QDomElement>

#include "core/support/XmlAttributes.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/printers/SyntaxTreeXml.h"
#include "data/calculator/printers/TreeXmlTexts.h"
#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/SyntaxTreeDumps.h"
#include "data/sources/IDataSource.h"

using namespace TreeXmlTexts;

namespace {

// The validity code that comes with a character. Saving and loading both test it, so the
// kUnknownCharacter attribute is written, and passed on to the context, for this code alone.
constexpr int kUnknownCharacterCode = 32;

// An id without a column and a symbol without a name both count as no match. The comparison is
// exact, including upper and lower case.
bool NamesColumn(const QUuid& euid, const CalcSymbol* symbol)
{
    const ZData::IDataSource* column = ZCalcParserLib::GetSource(euid);
    return column && symbol->name && column->GetLongName() == QString::fromUtf8(symbol->name);
}

// An assignment's symbol and the file can disagree on the target column;
// the column that carries the symbol's name wins.
void ReconcileTargetEuid(const ASTNode* root, QUuid& euid)
{
    // With no target id from the file there is nothing to reconcile, so whatever id the symbol
    // carries is left alone.
    if (!root || root->kind != Assignment || !root->left.symbol || euid.isNull())
        return;
    CalcSymbol* symbol = root->left.symbol;
    // Say the file names column A, the symbol holds column B and is called Speed. If A is called
    // Speed, the symbol moves to A; otherwise, if B is called Speed, the caller's id becomes B.
    // When neither column has that name, both ids stay as they were.
    if (symbol->euid.isNull() || NamesColumn(euid, symbol))
        symbol->euid = euid;
    else if (symbol->euid != euid && NamesColumn(symbol->euid, symbol))
        euid = symbol->euid;
}

}  // namespace

bool ZCalcScopedExpression::FillTreeView(AstTreeSink& sink) const
{
    if (!HasTree())
        return false;
    FillTreeViewNodes(sink, m_expression->GetRoot(), 0, nullptr);
    return true;
}

bool ZCalcScopedExpression::DescribeTargetBundle(QString& text) const
{
    return m_expression != nullptr && m_expression->DescribeTargetBundle(text);
}

void ZCalcScopedExpression::SaveToXml(QDomElement& element) const
{
    if (!m_expression) {
        qWarning().noquote() << QStringLiteral("ZCalcScopedExpression::SaveToXml: the row holds no formula");
        return;
    }
    const ExpressionSettings& settings = m_expression->GetSettings();
    WriteBoolAttribute(element, kUsesDegrees, settings.UsesDeg);
    WriteBoolAttribute(element, kUsesDecimalComma, settings.UsesDC);
    WriteBoolAttribute(element, kUsesRowIndex, settings.UsesTM);
    const QUuid target = m_expression->GetTargetId();
    if (!target.isNull())
        element.setAttribute(kEuid, target.toString(QUuid::WithBraces));
    const ASTNode* root = m_expression->GetRoot();
    // Only a formula whose root is BadAssignment gets a validity attribute. For other formulas its
    // absence makes LoadFromXml skip the whole validity step.
    if (root && root->kind == BadAssignment) {
        const int code = GetValidity();
        element.setAttribute(kValidity, code);
        if (code == kUnknownCharacterCode)
            element.setAttribute(kUnknownCharacter, QString(GetUnknownCharacter()));
    }
    WriteAstNode(element, root);
}

ZCalcExpression* ZCalcScopedExpression::LoadFromXml(const QDomElement& element, ZCalcXmlContext& context)
{
    // Refused before anything is read, so the existing formula keeps its tree and its settings.
    // The null result means that nothing was loaded, not that the row is empty.
    if (m_expression) {
        qWarning().noquote() << QStringLiteral("ZCalcScopedExpression::LoadFromXml: the row already holds a formula");
        return nullptr;
    }
    const ZCalcParser* parser = context.GetParser();
    // Without a parser the current decimal mode counts as point, not comma.
    const bool currentUsesComma = parser && parser->GetDecimalComma();
    ExpressionSettings settings;
    ReadBoolAttribute(element, kUsesDegrees, settings.UsesDeg);
    ReadBoolAttribute(element, kUsesDecimalComma, settings.UsesDC);
    ReadBoolAttribute(element, kUsesRowIndex, settings.UsesTM);
    QUuid euid = element.hasAttribute(kEuid) ? QUuid(element.attribute(kEuid)) : QUuid();
    int validity = 0;
    if (ReadIntAttribute(element, kValidity, validity)) {
        context.SetValidity(this, validity);
        const QString unknown = element.attribute(kUnknownCharacter);
        // The empty check must come before at(0), which needs at least one character. Further
        // characters in the attribute are ignored.
        if (validity == kUnknownCharacterCode && !unknown.isEmpty())
            context.SetUnknownChar(this, unknown.at(0));
    }
    // The context has to know both the file's decimal mode and the current one before the tree is
    // read. For a file saved with a comma under a parser set to a point it receives true and
    // false.
    context.SetDecimalMode(settings.UsesDC, currentUsesComma);
    ASTNode* root = context.LoadTree(element);
    // Runs before the expression is built, because it may change euid, which the constructor below
    // takes as the target.
    ReconcileTargetEuid(root, euid);
    // From here on the formula follows the parser's decimal mode. The file's own value was needed
    // only for SetDecimalMode, so this line must stay after that call.
    settings.UsesDC = currentUsesComma;
    ExpressionAnalysis analysis;
    ResetAnalysis(analysis);
    m_expression = new ZCalcExpression(settings, root, analysis, euid);
    ClearTexts();
    return m_expression;
}
