/*
 * Renders a syntax tree as one compact line so that tests can compare trees as text. DumpTree
 * picks the form by node kind and Children calls back into it for the operands, so the two recurse
 * together. Which member of left and right is meaningful depends on the kind, and each case must
 * read the matching one.
 */
#include "data/calculator/tree/TreeDump.h"

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"

namespace CalculatorTest {

namespace {

// Indexed by node kind, so the order must follow the kind values: 39 names for kinds 0 to 38, with
// StatementPair at 26.
const char* const kKindNames[] = {
    "Placeholder", "Number", "NumberDegrees", "Reference", "Unit", "Add", "Subtract", "Multiply", "Divide",
    "ImplicitMultiply", "AbsoluteValue", "UnaryPlus", "UnaryMinus", "Power", "PowerSuperscript", "Greater", "Less",
    "NotEqual", "Equal", "GreaterOrEqual", "LessOrEqual", "Call", "UserCall", "FunctionDefinition", "TransformCall",
    "ArgumentList", "StatementPair", "Assignment", "Parentheses", "ExpressionString", "BadAssignment", "ModelRange",
    "ValueRange", "BranchIfThen", "BranchIfThEl", "BranchThenElse", "Infinity", "Group", "Empty",
};

QByteArray SymbolName(const CalcSymbol* symbol)
{
    return symbol && symbol->name ? QByteArray(symbol->name) : QByteArray("<null>");
}

// The comma appears only after a left part. A null right child is left out, while a null left
// child would print as "null".
QByteArray Children(const ASTNode* node)
{
    QByteArray text;
    if (LeftIsNode(node))
        text += DumpTree(node->left.node);
    if (RightIsNode(node) && node->right.node)
        text += (text.isEmpty() ? "" : ", ") + DumpTree(node->right.node);
    return text;
}

}  // namespace

QByteArray DumpTree(const ASTNode* node)
{
    if (!node)
        return "null";
    // 38 is the last index of kKindNames; this test keeps other values from reading outside the
    // table.
    if (node->kind < 0 || node->kind > 38)
        return "Kind" + QByteArray::number(node->kind);
    const QByteArray name = kKindNames[node->kind];
    switch (node->kind) {
    case Number:
        return node->right.text;
    case NumberDegrees:
        return QByteArray(node->right.text) + "deg";
    case Infinity:
        return "Infinity(" + QByteArray(node->right.text) + ")";
    case Reference:
        // The symbol decides how right is read: without one it is the name's text, with one it is
        // an optional child node, so this test must come first.
        if (!node->left.symbol)
            return "?" + QByteArray(node->right.text);
        return node->right.node ? SymbolName(node->left.symbol) + "(" + DumpTree(node->right.node) + ")"
                                : SymbolName(node->left.symbol);
    case ReferenceUnit:
        return "Unit " + QByteArray::number(node->left.integer) +
               (node->right.node ? "(" + DumpTree(node->right.node) + ")" : QByteArray());
    case DataGroupSelector:
        return "Group " + QByteArray::number(node->left.integer) + " " + QByteArray::number(node->right.integer);
    case FunctionCall:
    case UserFunctionCall:
        return name + ":" + SymbolName(node->left.symbol) + "(" + Children(node) + ")";
    case Assignment:
    case BadAssignment:
        return name + "(" + SymbolName(node->left.symbol) + ", " + Children(node) + ")";
    case ExpressionString:
        return name + "(" + QByteArray(node->left.text) + ")";
    case EmptyParameter:
        return name;
    // Operators and other plain kinds show just their children, so 1 + 2 becomes Add(1, 2).
    default:
        return name + "(" + Children(node) + ")";
    }
}

}  // namespace CalculatorTest
