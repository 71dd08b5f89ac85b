/*
 * Shows a formula's syntax tree in two forms: DumpTree writes report lines through ReportError,
 * and FillTreeViewNodes builds items in a caller's AstTreeSink. Both recurse from a node to its
 * children, read the tree without changing it, and let the node's kind decide which member of left
 * and right to read. Operator kinds are recognised first, by a table that answers null for other
 * kinds, and treated as nodes with two children; the rest go through a switch. Nothing is
 * remembered between calls except what the sink keeps.
 */
#include "data/calculator/tree/SyntaxTreeDumps.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaDebugOutput.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "data/calculator/tree/TransformBinding.h"

namespace {

constexpr int kUnreadableMark = 13;

// Null becomes an empty string, because the result is passed on to a %s conversion, where a null
// pointer is undefined behaviour.
const char* Text(const char* text)
{
    return text ? text : "";
}

// Covers both a null symbol and a symbol without a name, so callers can pass a node's symbol
// unchecked.
const char* SymbolName(const CalcSymbol* symbol)
{
    return symbol ? Text(symbol->name) : "";
}

// The operator of a binary kind or an argument list as the text dump shows it.
const char* DumpOperator(int kind)
{
    // The null answer is also the test for "not an operator" in both walks. A kind added here is
    // at once handled as a node with two children, so its left and right must both hold nodes or
    // null.
    switch (kind) {
    case Add: return "+";
    case Subtract: return "-";
    case Multiply: return "*";
    case Divide: return "\\";
    case ImplicitMultiply: return " ";
    case Power:
    case PowerSuperscript: return "^";
    case Greater: return ">";
    case Less: return "<";
    case NotEqual: return "<>";
    case Equal: return "==";
    case GreaterOrEqual: return ">=";
    case LessOrEqual: return "<=";
    case ArgumentList: return ",";
    default: return nullptr;
    }
}

// The same in the tree view, where the products without sign are set apart.
const char* ViewOperator(int kind)
{
    // Just two texts differ from the dump: the blank of ImplicitMultiply becomes (*), and
    // PowerSuperscript becomes (^) to tell it from Power. Null for other kinds still comes through
    // from DumpOperator.
    switch (kind) {
    case ImplicitMultiply: return "(*)";
    case PowerSuperscript: return "(^)";
    default: return DumpOperator(kind);
    }
}

// The format must take exactly one string argument. At depth 2, side -1, "ref %s\n" and the
// argument "A", the joined format is "%*s%sref %s\n": an empty string padded to 4 gives the
// indent, then "L " and "ref A" follow.
void DumpLine(int depth, int side, const char* format, const char* argument)
{
    const char* sideText = side < 0 ? "L " : side > 0 ? "R " : "";
    const QByteArray line = QByteArray("%*s%s") + format;
    ReportError(-1, line.constData(), 2 * depth, "", sideText, argument);
}

}  // namespace

// Writes the node's own line before those of its children, so the report reads from the top down.
// A missing operand gets a NULL line of its own instead of disappearing.
void DumpTree(const ASTNode* node, int depth, int side)
{
    if (!node) {
        DumpLine(depth, side, "NULL\n%s", "");
        return;
    }
    const int kind = node->kind;
    if (DumpOperator(kind)) {
        // Just digits are joined into the format; the operator goes in as the argument, so no text
        // from the tree can act as a conversion.
        const QByteArray line = "binop " + QByteArray::number(kind) + " (%s)\n";
        DumpLine(depth, side, line.constData(), DumpOperator(kind));
        DumpTree(node->left.node, depth + 1, -1);
        DumpTree(node->right.node, depth + 1, 1);
        return;
    }
    switch (kind) {
    case Number:
        // The temporary that FormatGeneral returns lives until the whole call ends, so its
        // character pointer stays valid while DumpLine uses it.
        DumpLine(depth, side, "number %s\n", FormatGeneral(node->left.number, 12, 8).constData());
        return;
    case NumberDegrees:
        DumpLine(depth, side, "number %s degrees\n", FormatGeneral(node->left.number, 4, 4).constData());
        return;
    case Reference:
        // The text on the right is read just when there is no symbol. With a symbol, the right
        // side can hold a unit node instead, which must not be read as text.
        if (!node->left.symbol)
            DumpLine(depth, side, "bad meas. ref %s\n", Text(node->right.text));
        else if (IsMeasurementSymbolType(node->left.symbol->stype))
            DumpLine(depth, side, "meas. ref %s\n", SymbolName(node->left.symbol));
        else
            DumpLine(depth, side, "ref %s\n", SymbolName(node->left.symbol));
        return;
    case AbsoluteValue:
    case UnaryPlus:
    case UnaryMinus:
    case Parentheses:
        DumpLine(depth, side, QByteArray("unop " + QByteArray::number(kind) + "\n%s").constData(), "");
        DumpTree(node->left.node, depth + 1, -1);
        return;
    case FunctionCall:
    case UserFunctionCall: {
        // A call whose symbol is missing is reported as function 0. The arguments hang on the
        // right, since the left holds the symbol, yet they carry the "L " label of a first child.
        const int functionType = node->left.symbol ? node->left.symbol->ftype : 0;
        DumpLine(depth, side, QByteArray("function " + QByteArray::number(functionType) + "\n%s").constData(), "");
        DumpTree(node->right.node, depth + 1, -1);
        return;
    }
    case Assignment:
        DumpLine(depth, side, "==> %s\n", SymbolName(node->left.symbol));
        // Side 0 leaves out the L or R label, as the expression is the one child shown.
        DumpTree(node->right.node, depth + 1, 0);
        return;
    case ExpressionString:
        DumpLine(depth, side, "Expression String: %s\n", Text(node->left.text));
        return;
    case BadAssignment:
        DumpLine(depth, side, "Bad Assignment %s = \n", SymbolName(node->left.symbol));
        DumpTree(node->right.node, depth + 1, -1);
        return;
    case Infinity:
        DumpLine(depth, side, "infinity: %s\n", node->right.text ? node->right.text : "inf");
        return;
    case EmptyParameter:
        DumpLine(depth, side, "<emptyParam>%s", "");
        return;
    // Kinds with neither an operator text nor a case above end here, among them TransformCall and
    // ModelRange. They are shown by number and their children are not walked.
    default:
        DumpLine(depth, side, QByteArray("bad nodeType " + QByteArray::number(kind) + "\n%s").constData(), "");
        return;
    }
}

namespace {

// The text form of a QUuid starts with a brace, eight hex digits and a hyphen, so ten characters
// give for example "{1a2b3c4d-".
QString ShortEuid(const QUuid& euid)
{
    return euid.toString().left(10);
}

// A null symbol gives an empty text without quotes.
QString QuotedWhenNeeded(const CalcSymbol* symbol)
{
    const QString name = QString::fromUtf8(SymbolName(symbol));
    return symbol && symbol->nameClass != 0 ? '"' + name + '"' : name;
}

// The stored text wins over the number. Without it the value is shown with six significant digits,
// so 1234567 appears as 1.23457e+06.
QString LiteralText(const ASTNode* node)
{
    if (node->right.text)
        return QString::fromUtf8(node->right.text);
    return QString::number(node->left.number, 'g', 6);
}

// Stored text comes first here too; otherwise the sign of left.byte decides: -1 gives -inf, 1
// gives +inf and 0 plain inf.
QString InfinityText(const ASTNode* node)
{
    if (node->right.text)
        return QString::fromUtf8(node->right.text);
    return node->left.byte < 0 ? QStringLiteral("-inf") : node->left.byte > 0 ? QStringLiteral("+inf")
                                                                               : QStringLiteral("inf");
}

// The parameters are read from the function symbol's dependency list, in list order. A null
// function skips the loop and gives an empty text.
QString ParameterNames(const CalcSymbol* function)
{
    QStringList names;
    for (const SymbolDependency* link = function ? function->dependencies : nullptr; link; link = link->next)
        names.append(QString::fromUtf8(SymbolName(link->symbol)));
    return names.join(',');
}

// Null means some other kind, which sends FillTreeViewNodes on to its switch. The kinds named here
// must have nodes or null on both sides.
const char* RangeOrBranchName(int kind)
{
    switch (kind) {
    case ModelRange: return "ModelRange";
    case ValueRange: return "ValueRange";
    case BranchIfThen: return "BranchIfThen";
    case BranchIfThEl: return "BranchIfThEl";
    case BranchThenElse: return "BranchThenElse";
    default: return nullptr;
    }
}

// A result of -1 means that no state is set on the item at all. Pending and Bound share one image.
int StateImage(int status)
{
    switch (status) {
    case Folded: return 8;
    case Pending:
    case Bound: return 9;
    case Error: return 7;
    default: return -1;
    }
}

// Expects the right child of a reference that has a symbol. A unit with integer 2 and a selector
// holding 1 and 3 adds "2" and "DataSet" under the item, with "Type 1" and "Number 3" below
// DataSet.
void AddReferenceDetails(AstTreeSink& sink, const ASTNode* unit, int depth, AstTreeItem* item)
{
    if (!unit || unit->kind != ReferenceUnit)
        return;
    // An integer of -1 adds no item, but the selector is still looked at.
    if (unit->left.integer != -1)
        sink.AddItem(depth, 2, QString::number(unit->left.integer), item);
    const ASTNode* selector = unit->right.node;
    if (!selector || selector->kind != DataGroupSelector)
        return;
    AstTreeItem* dataSet = sink.AddItem(depth, 2, QStringLiteral("DataSet"), item);
    sink.AddItem(depth + 1, 2, QStringLiteral("Type %1").arg(selector->left.integer), dataSet);
    sink.AddItem(depth + 1, 2, QStringLiteral("Number %1").arg(selector->right.integer), dataSet);
}

}  // namespace

// Each branch adds the node's item and picks up to two children; the shared end then recurses and
// sets marks and states. Leaves keep both children null, which the recursion ignores. If the sink
// makes no item, the children are still offered, with a null parent.
void FillTreeViewNodes(AstTreeSink& sink, const ASTNode* node, int depth, AstTreeItem* parentItem)
{
    if (!node)
        return;
    const int kind = node->kind;
    const int childDepth = depth + 1;
    AstTreeItem* item = nullptr;
    const ASTNode* firstChild = nullptr;
    const ASTNode* secondChild = nullptr;
    if (ViewOperator(kind)) {
        item = sink.AddItem(depth, 4, QString::fromUtf8(ViewOperator(kind)), parentItem);
        firstChild = node->left.node;
        secondChild = node->right.node;
    } else if (const char* name = RangeOrBranchName(kind)) {
        item = sink.AddItem(depth, 5, QString::fromUtf8(name), parentItem);
        firstChild = node->left.node;
        secondChild = node->right.node;
    } else {
        switch (kind) {
        case Number:
            item = sink.AddItem(depth, 0, LiteralText(node), parentItem);
            break;
        case NumberDegrees:
            item = sink.AddItem(depth, 6, LiteralText(node), parentItem);
            break;
        case Reference:
            // Leaves before AddReferenceDetails, because without a symbol the right side is read
            // as text and not as a unit node.
            if (!node->left.symbol) {
                item = sink.AddItem(depth, 2, QString::fromUtf8(Text(node->right.text)), parentItem);
                break;
            }
            // A name of class 0 gets the short id behind it, as in "Mass;{1a2b3c4d-"; other names
            // stand alone in quotes.
            item = sink.AddItem(depth, 2,
                                node->left.symbol->nameClass != 0
                                    ? QuotedWhenNeeded(node->left.symbol)
                                    : QuotedWhenNeeded(node->left.symbol) + ';' + ShortEuid(node->left.symbol->euid),
                                parentItem);
            AddReferenceDetails(sink, node->right.node, childDepth, item);
            break;
        case AbsoluteValue:
            item = sink.AddItem(depth, 1, QStringLiteral("| |"), parentItem);
            firstChild = node->left.node;
            break;
        case UnaryPlus:
        case UnaryMinus:
            item = sink.AddItem(depth, 1, kind == UnaryPlus ? QStringLiteral("+") : QStringLiteral("-"), parentItem);
            firstChild = node->left.node;
            break;
        case Parentheses:
            item = sink.AddItem(depth, 1, QStringLiteral("()"), parentItem);
            firstChild = node->left.node;
            break;
        case FunctionCall:
        case UserFunctionCall:
            item = sink.AddItem(depth, 3, QString::fromUtf8(SymbolName(node->left.symbol)), parentItem);
            firstChild = node->right.node;
            break;
        case FunctionDefinition:
            item = sink.AddItem(depth, 3, QString::fromUtf8(SymbolName(node->left.symbol)), parentItem);
            // Added before the shared recursion, so the parameter names come ahead of the function
            // body.
            sink.AddItem(childDepth, 2, ParameterNames(node->left.symbol), item);
            firstChild = node->right.node;
            break;
        case TransformCall: {
            const TransformBinding* binding = node->left.binding;
            // The binding may be null, which gives an empty name and a plain "Xform" child. An
            // asterisk after the name marks a call that has an internal expression id.
            const bool internal = binding && !binding->internalExpressionId.isNull();
            QString name = QString::fromUtf8(SymbolName(binding ? binding->functionSymbol : nullptr));
            if (internal)
                name += '*';
            item = sink.AddItem(depth, 5, name, parentItem);
            sink.AddItem(childDepth, 5,
                         internal ? QStringLiteral("Xform, DSID=") + binding->internalExpressionId.toString()
                                  : QStringLiteral("Xform"),
                         item);
            firstChild = node->right.node;
            break;
        }
        case Assignment: {
            const CalcSymbol* target = node->left.symbol;
            item = sink.AddItem(depth, 7,
                                QString::fromUtf8(SymbolName(target)) + QStringLiteral(" = ") +
                                    (target ? ShortEuid(target->euid) : QString()),
                                parentItem);
            firstChild = node->right.node;
            break;
        }
        case ExpressionString:
            item = sink.AddItem(depth, 7, QString::fromUtf8(Text(node->left.text)), parentItem);
            break;
        case BadAssignment:
            item = sink.AddItem(depth, 2, QuotedWhenNeeded(node->left.symbol), parentItem);
            firstChild = node->right.node;
            break;
        case Infinity:
            item = sink.AddItem(depth, 0, InfinityText(node), parentItem);
            break;
        case EmptyParameter:
            item = sink.AddItem(depth, 0, QStringLiteral("empty"), parentItem);
            break;
        default:
            return;  // units, statement pairs and selectors have no item of their own
        }
    }
    FillTreeViewNodes(sink, firstChild, childDepth, item);
    FillTreeViewNodes(sink, secondChild, childDepth, item);
    // Marks and states are set after the children were added, so the item must stay valid while
    // the sink adds others.
    if (item && (kind == BadAssignment || kind == EmptyParameter))
        item->MarkItem(kUnreadableMark);
    if (item && StateImage(node->status) >= 0)
        item->SetItemState(StateImage(node->status));
}
