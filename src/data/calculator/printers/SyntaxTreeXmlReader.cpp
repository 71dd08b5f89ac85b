/*
 * Rebuilds a formula tree from nested elements by recursion: ReadNode checks depth and kind, makes
 * the node and reads its spacing, then ReadPayload fills the left and right slots, calling
 * ReadNode again for the children. Names become symbols through the context's parser, column table
 * and scopes, which may create symbols or set their EUIDs as a side effect. Stored forms of older
 * files are converted on the way: decimal separators, the run attribute of units and smoothing
 * widths. Unreadable parts become null slots, or empty parameters inside argument lists, so
 * callers must expect null.
 */
#include "data/calculator/printers/SyntaxTreeXmlReader.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtXml/QDomElement>

#include <cmath>

#include "data/calculator/parser/FormulaLimits.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/printers/SyntaxTreeXml.h"
#include "data/calculator/printers/TreeXmlTexts.h"
#include "data/calculator/printers/ZCalcXmlContext.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/FormulaDebugOutput.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/ZCalcDataSourceManager.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/values/DataSourceTypes.h"

using namespace TreeXmlTexts;

namespace {

constexpr int kSmoothFunctionId = 49;

QDomElement FirstNodeChild(const QDomElement& element)
{
    return element.firstChildElement(kNodeElement);
}

QDomElement LastNodeChild(const QDomElement& element)
{
    return element.lastChildElement(kNodeElement);
}

// Counts node elements only; children with another tag do not disturb the left and right slots.
int NodeChildCount(const QDomElement& element)
{
    int count = 0;
    for (QDomElement child = FirstNodeChild(element); !child.isNull(); child = child.nextSiblingElement(kNodeElement))
        ++count;
    return count;
}

// An absent attribute and one that is not a number both give the fallback.
int IntAttribute(const QDomElement& element, const char* name, int fallback)
{
    bool ok = false;
    const int value = element.attribute(name).toInt(&ok);
    return ok ? value : fallback;
}

// Takes up to four comma-separated numbers; "1,0,2" sets the first three entries and leaves the
// fourth alone. A longer list is ignored as a whole, since the array has four places, and an
// unreadable part counts as 0.
void ReadSpacing(ASTNode* node, const QDomElement& element)
{
    if (!element.hasAttribute(kSpacing))
        return;
    const QStringList parts = element.attribute(kSpacing).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() > 4)
        return;
    for (int i = 0; i < parts.size(); ++i)
        node->spacing[i] = static_cast<quint8>(parts.at(i).toUInt());
}

// In an argument list spacing[3] holds the separator character itself, so this must run after
// ReadSpacing, whose fourth number it replaces.
void ReadSeparator(ASTNode* node, const QDomElement& element)
{
    if (!element.hasAttribute(kSeparator))
        return;
    const QString separator = element.attribute(kSeparator);
    node->spacing[3] = separator.isEmpty() ? 0 : static_cast<quint8>(separator.at(0).toLatin1());
}

// The limit of 1e15 lies below 2^53, where doubles still represent every whole number, and well
// inside long long, so the cast is exact. 4.0 passes; 4.5, infinities and NaN do not.
bool IntegralValue(double value, long long& out)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e15 || std::floor(value) != value)
        return false;
    out = static_cast<long long>(value);
    return true;
}

}  // namespace

ASTNode* SyntaxTreeXmlReader::ReadTree(const QDomElement& element)
{
    return element.isNull() ? nullptr : ReadNode(FirstNodeChild(element), 0);
}

// Depth is the number of nodes above this one. The caller owns the returned tree.
ASTNode* SyntaxTreeXmlReader::ReadNode(const QDomElement& element, int depth)
{
    if (element.isNull())
        return nullptr;
    // Bounds the recursion, so a deeply nested file cannot exhaust the stack. The flag is not
    // reset, which keeps the warning to one per reader however many branches are cut.
    if (depth >= kMaxFormulaDepth) {
        if (!m_depthReported)
            qWarning().noquote() << QStringLiteral("SyntaxTreeXmlReader::ReadNode: formula nested deeper than %1 "
                                                   "levels, the nodes below are dropped")
                                        .arg(kMaxFormulaDepth);
        m_depthReported = true;
        return nullptr;
    }
    int kind = IntAttribute(element, kType, -1);
    // Relies on Number and EmptyParameter being the first and last node kinds; a missing type
    // reads as -1 and fails here too.
    if (kind < Number || kind > EmptyParameter)
        return nullptr;
    if (kind == TransformCall)
        kind = FunctionCall;  // the binding to its transform is made again on analysis
    ASTNode* node = NewNode(kind);
    // Spacing comes before the payload because an ExpressionString then overwrites spacing[3] with
    // its error length.
    ReadSpacing(node, element);
    if (kind == ArgumentList)
        ReadSeparator(node, element);
    ReadPayload(node, element, depth + 1);
    return node;
}

// The kind decides which member of left and right is set, so code that reads a node must check its
// kind first. The depth passed in is already that of the children.
void SyntaxTreeXmlReader::ReadPayload(ASTNode* node, const QDomElement& element, int depth)
{
    switch (node->kind) {
    case Number:
    case NumberDegrees:
        ReadNumber(node, element);
        break;
    case Reference:
        ReadReference(node, element, depth);
        break;
    case ReferenceUnit:
        ReadReferenceUnit(node, element, depth);
        break;
    case AbsoluteValue:
    case UnaryPlus:
    case UnaryMinus:
    case Parentheses:
        node->left.node = ReadNode(FirstNodeChild(element), depth);
        break;
    case FunctionCall:
        ReadFunctionCall(node, element, depth);
        break;
    case UserFunctionCall:
        // Looked up by name alone; built-in calls also go through their function id.
        node->left.symbol = FindFunction(element);
        node->right.node = ReadNode(LastNodeChild(element), depth);
        break;
    case FunctionDefinition:
        ReadFunctionDefinition(node, element, depth);
        break;
    case ArgumentList:
        ReadArgumentList(node, element, depth);
        break;
    case Assignment:
    case BadAssignment: {
        bool missing = false;
        // The missing flag is not used here: an assignment whose column is gone keeps a null
        // target and, unlike a reference, no display text.
        node->left.symbol = ResolveSymbolAttribute(element, true, missing);
        const QDomElement child = LastNodeChild(element);
        // The right side of a BadAssignment is the unparsed text, so another kind of child is
        // dropped there.
        node->right.node = node->kind == BadAssignment ? ReadChildOfKind(child, depth, ExpressionString)
                                                       : ReadNode(child, depth);
        break;
    }
    case ExpressionString:
        node->left.text = DuplicateText(element.attribute(kString).toUtf8());
        node->right.integer = IntAttribute(element, kErrorColumn, 0);
        // The length has to fit one byte, so it saturates: 300 is kept as 255. An unreadable
        // length becomes 0.
        node->spacing[3] = static_cast<quint8>(qMin(element.attribute(kErrorLength).toUInt(), 255u));
        break;
    case Infinity:
        node->left.byte = static_cast<signed char>(IntAttribute(element, kValue, 0));
        if (element.hasAttribute(kString))
            node->right.text = DuplicateText(element.attribute(kString).toUtf8());
        break;
    case DataGroupSelector: {
        node->left.integer = IntAttribute(element, kDataGroup, 0);
        bool ok = false;
        // Parsed as unsigned, so numbers above the int range are still read; the cast below then
        // stores them in the int slot.
        const uint number = element.attribute(kDataGroupNumber).toUInt(&ok);
        node->right.integer = static_cast<int>(ok ? number : kAnyGroupNumber);
        break;
    }
    case EmptyParameter:
        break;
    default:  // ModelRange, the binary kinds, StatementPair, ValueRange and the branches
        // A lone child is the left operand only: the writer leaves out an
        // empty slot, and reading the child into both would double it.
        node->left.node = ReadNode(FirstNodeChild(element), depth);
        if (NodeChildCount(element) >= 2)
            node->right.node = ReadNode(LastNodeChild(element), depth);
        break;
    }
}

void SyntaxTreeXmlReader::ReadNumber(ASTNode* node, const QDomElement& element)
{
    bool ok = false;
    const double value = element.attribute(kValue, QStringLiteral("0.0")).toDouble(&ok);
    node->left.number = ok ? value : 0.0;
    if (!element.hasAttribute(kString))
        return;
    QByteArray text = element.attribute(kString).toUtf8();
    ConvertDecimalSeparator(text);
    node->right.text = DuplicateText(text);
}

// Replaces the first separator only: in the comma-to-point mode "2,5" becomes "2.5". Text without
// one stays as it is.
void SyntaxTreeXmlReader::ConvertDecimalSeparator(QByteArray& text) const
{
    const int mode = m_context.GetDecimalMode();
    if (mode == ZCalcXmlContext::KeepSeparator)
        return;
    const char from = mode == ZCalcXmlContext::CommaToPoint ? ',' : '.';
    const char to = mode == ZCalcXmlContext::CommaToPoint ? '.' : ',';
    const int at = text.indexOf(from);
    if (at >= 0)
        text[at] = to;
}

// Leaves one of three states: a symbol with an optional unit node in right, no symbol but a
// display text in right for a lost column, or neither when there is no name or no parser.
void SyntaxTreeXmlReader::ReadReference(ASTNode* node, const QDomElement& element, int depth)
{
    bool missing = false;
    node->left.symbol = ResolveSymbolAttribute(element, false, missing);
    if (missing)
        node->right.text = DuplicateText(
            BuildReferenceDisplayText(element, ZData::IRepository::GetDataParameterManager()).toUtf8());
    else if (node->left.symbol)
        node->right.node = ReadChildOfKind(LastNodeChild(element), depth, ReferenceUnit);
}

void SyntaxTreeXmlReader::ReadReferenceUnit(ASTNode* node, const QDomElement& element, int depth)
{
    node->left.integer = IntAttribute(element, kBaseUnit, 0);
    const QDomElement child = LastNodeChild(element);
    if (!child.isNull()) {
        // A child element settles the matter even if it is dropped as the wrong kind; the older
        // attribute below is then not consulted.
        node->right.node = ReadChildOfKind(child, depth, DataGroupSelector);
        return;
    }
    // Older form, with the run as an attribute of the unit: 3 becomes a selector for run 3, as if
    // it had been stored as a child. 0, absent or unreadable means no data group.
    const int run = IntAttribute(element, kLegacyDataSet, 0);
    if (run == 0)
        return;
    ASTNode* selector = NewNode(DataGroupSelector);
    selector->left.integer = kRunGroupType;
    selector->right.integer = run;
    node->right.node = selector;
}

ASTNode* SyntaxTreeXmlReader::ReadChildOfKind(const QDomElement& child, int depth, int kind)
{
    // The child is read in full before its kind is checked. A null result is passed on without the
    // log line below.
    ASTNode* node = ReadNode(child, depth);
    if (!node || node->kind == kind)
        return node;
    qWarning().noquote() << QStringLiteral("SyntaxTreeXmlReader::ReadChildOfKind: a node of type %1 where type %2 "
                                           "belongs is dropped")
                                .arg(node->kind)
                                .arg(kind);
    // The rejected subtree has no parent yet, so it must be freed here or it leaks.
    FreeTree(node);
    return nullptr;
}

CalcSymbol* SyntaxTreeXmlReader::FindFunction(const QDomElement& element) const
{
    ZCalcParser* parser = m_context.GetParser();
    if (!parser || !element.hasAttribute(kName))
        return nullptr;
    // The temporary byte array lives until the end of this statement, so the pointer is valid for
    // the call but must not be stored.
    return parser->FindSymbol(element.attribute(kName).toUtf8().constData());
}

void SyntaxTreeXmlReader::ReadFunctionCall(ASTNode* node, const QDomElement& element, int depth)
{
    const int functionId = IntAttribute(element, kFunctionType, -1);
    // The context gets both the stored id (-1 if absent) and the symbol found by name, which may
    // be null, and decides which symbol the call uses.
    node->left.symbol = m_context.LocalizeFunction(functionId, FindFunction(element));
    node->right.node = ReadNode(LastNodeChild(element), depth);
    // Must follow the line above, since it edits the argument nodes just read.
    MigrateSmoothingWidth(node, functionId);
}

// Acts only on files with the older rules version, and only when the first argument of a smoothing
// call is a plain whole number. A computed width, or a call whose argument is not in a list, keeps
// its value.
void SyntaxTreeXmlReader::MigrateSmoothingWidth(ASTNode* call, int functionId) const
{
    if (m_context.GetRulesVersion() != ZCalcXmlContext::kOlderRulesVersion || functionId != kSmoothFunctionId)
        return;
    const ASTNode* arguments = call->right.node;
    if (!arguments || arguments->kind != ArgumentList)
        return;
    ASTNode* width = arguments->left.node;
    long long n = 0;
    if (!width || width->kind != Number || !IntegralValue(width->left.number, n))
        return;
    long long migrated = n;
    // Even widths become odd and small ones rise to 5: 2, 3 and 4 give 5, 6 gives 7, while 1, 5
    // and 7 stay.
    if (n >= 2 && n <= 4)
        migrated = 5;
    else if (n % 2 == 0)
        migrated = n + 1;
    if (migrated == n)
        return;
    width->left.number = static_cast<double>(migrated);
    // The typed text has to change with the value, or the formula would print the old width and
    // calculate with the new one. A number without text stays without.
    if (width->right.text && width->right.text[0] != '\0') {
        delete[] width->right.text;
        width->right.text = DuplicateText(QByteArray::number(migrated));
    }
}

void SyntaxTreeXmlReader::ReadFunctionDefinition(ASTNode* node, const QDomElement& element, int depth)
{
    const QByteArray name = element.attribute(kName).toUtf8();
    if (element.hasAttribute(kName) && m_context.GetParser()) {
        const ZCalcDataSourceManager* sources = m_context.GetDataSources();
        node->left.symbol = sources ? sources->Table().Find(name.constData()) : nullptr;
        // A name in brackets stands for a column, so it is not created as a plain name when the
        // table lacks it; the definition then has no symbol.
        if (!node->left.symbol && !name.startsWith('['))
            node->left.symbol =
                m_context.GetParser()->FindOrCreateName(name.constData(), m_context.GetScopeIndex(), false);
    }
    node->right.node = ReadNode(LastNodeChild(element), depth);
}

// Once a first child element exists both slots end up filled; an element without node children
// leaves both null.
void SyntaxTreeXmlReader::ReadArgumentList(ASTNode* node, const QDomElement& element, int depth)
{
    const QDomElement first = FirstNodeChild(element);
    node->left.node = ReadNode(first, depth);
    if (first.isNull())
        return;
    // An argument the reader drops keeps its place as an empty one: the
    // writer cannot write a missing slot, so the next open would shift the
    // arguments that follow.
    if (!node->left.node)
        node->left.node = NewNode(EmptyParameter);
    const QDomElement second = first.nextSiblingElement(kNodeElement);
    node->right.node = second.isNull() ? nullptr : ReadNode(second, depth);
    // Covers a second argument that was dropped as well as one that was not stored, so a list with
    // one child gets an empty second parameter.
    if (!node->right.node)
        node->right.node = NewNode(EmptyParameter);
}

// Tries the name as stored, then in double quotes. A source that is found but is not of a computed
// type counts as not found and gives a null EUID.
QUuid SyntaxTreeXmlReader::EuidOfComputedSource(const QByteArray& name) const
{
    const ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!repository)
        return {};
    const QString text = QString::fromUtf8(name);
    const ZData::IDataSource* source = repository->FindDataSourceByName(text, 2);
    if (!source)
        source = repository->FindDataSourceByName(QLatin1Char('"') + text + QLatin1Char('"'), 2);
    if (!source || !IsComputedSourceType(static_cast<quint32>(source->GetDataSourceType())))
        return {};
    return source->GetEUID();
}

// Names in brackets are columns and are found by EUID; other names are looked up in the column
// table and then in the parser, which may create them.
CalcSymbol* SyntaxTreeXmlReader::ResolveSymbolAttribute(const QDomElement& element, bool assignmentTarget,
                                                        bool& missing)
{
    // Reset first, so that each early return below reports "not missing", including those without
    // a name or a parser.
    missing = false;
    if (!element.hasAttribute(kName))
        return nullptr;
    const QString nameText = element.attribute(kName);
    const QByteArray name = nameText.toUtf8();
    QUuid euid;
    if (element.hasAttribute(kEuid)) {
        euid = QUuid(element.attribute(kEuid));
        // The attribute is there but holds no usable EUID. Constants are left so; for other names
        // the repository is asked, and a failure is only logged.
        if (euid.isNull() && !m_context.GetConstantNames().contains(nameText)) {
            euid = EuidOfComputedSource(name);
            if (euid.isNull())
                qCDebug(lcFormulaDebug).noquote() << QString::fromLatin1(kNullSourceMessage).arg(nameText);
        }
    }
    ZCalcParser* parser = m_context.GetParser();
    if (!parser)
        return nullptr;
    ZCalcDataSourceManager* sources = m_context.GetDataSources();
    // Does not fall back to the name: a column that was renamed is still found, and another one
    // that took over the old name is not mistaken for it.
    if (name.startsWith('[')) {
        CalcSymbol* symbol = sources ? sources->FindByEuid(euid) : nullptr;
        if (!symbol) {
            missing = true;
            qCDebug(lcFormulaDebug).noquote() << QString::fromLatin1(kMissingSourceMessage).arg(nameText);
        }
        return symbol;
    }
    const int scope = m_context.GetScopeIndex();
    CalcSymbol* symbol = sources ? sources->Table().Find(name.constData()) : nullptr;
    if (!symbol)
        symbol = parser->FindOrCreateName(name.constData(), scope, false);
    // An assignment must not write to a symbol of another scope. If the formula has scope 2 and
    // the name was found in scope 0, scope 2 gets a symbol of its own; a mere reference keeps the
    // one from scope 0.
    if (symbol && assignmentTarget && symbol->scope != scope) {
        if (ZCalcScopeContainer* own = m_context.GetScopes()->GetContainer(scope))
            symbol = own->FindOrCreateSymbol(name.constData());
    }
    // A reference without a usable EUID tells nothing of the symbol's column:
    // it must not clear the EUID another row (its target's) gave the symbol.
    if (symbol && !euid.isNull())
        symbol->euid = euid;
    return symbol;
}
