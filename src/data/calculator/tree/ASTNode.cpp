/*
 * Creates, copies and frees the nodes of a formula's syntax tree. A slot is a bare union, so
 * copying and freeing first ask the node's kind whether the slot holds a child, a text, a symbol
 * or a binding. Both recurse into left children and loop along right ones, so stack use grows with
 * left nesting and not with the length of an argument chain. Copies made by DeepCopy get their own
 * texts but point to the same symbols as the original.
 */
#include "data/calculator/tree/ASTNode.h"

#include "core/support/NumberHelpers.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "data/calculator/tree/NodeLists.h"
#include "data/calculator/tree/TransformBinding.h"

namespace {

// The copy of one node without its right child: payload, texts and the left
// subtree. DeepCopy links the right child itself, so that argument chains
// and other right-growing trees cost no stack.
ASTNode* CopyOwnPart(const ASTNode* node)
{
    ASTNode* copy = NewNode(node->kind);
    switch (node->kind) {
    case Number:
    case NumberDegrees:
        copy->left.number = node->left.number;
        copy->right.text = DuplicateText(node->right.text);
        break;
    case Infinity:
        copy->left.byte = node->left.byte;
        copy->right.text = DuplicateText(node->right.text);
        break;
    case Reference:
        copy->left.symbol = node->left.symbol;
        // With a symbol the right slot is a unit child, which DeepCopy links; only without one is
        // it a name text to duplicate.
        if (!node->left.symbol)
            copy->right.text = DuplicateText(node->right.text);
        break;
    case ReferenceUnit:
        copy->left.integer = node->left.integer;
        break;
    case FunctionCall:
    case UserFunctionCall:
    case FunctionDefinition:
    case Assignment:
    case BadAssignment:
        copy->left.symbol = node->left.symbol;
        break;
    case TransformCall:
        // The binding belongs to one node and is destroyed with it, so the copy must not share the
        // pointer. The argument chain is still copied, because DeepCopy tests the original node's
        // kind.
        copy->kind = FunctionCall;
        copy->left.symbol = node->left.binding ? node->left.binding->functionSymbol : nullptr;
        break;
    case ExpressionString:
        copy->left.text = DuplicateText(node->left.text);
        copy->right.integer = node->right.integer;
        // For this kind the entry is the error length, part of the content, so it is the one
        // spacing value a deep copy keeps.
        copy->spacing[3] = node->spacing[3];
        break;
    case DataGroupSelector:
        copy->left.integer = node->left.integer;
        copy->right.integer = node->right.integer;
        break;
    default:
        break;
    }
    if (KindHasNodeLeft(node->kind))
        copy->left.node = DeepCopy(node->left.node);
    return copy;
}

}  // namespace

bool KindHasNodeLeft(int kind)
{
    // The ranges rely on the numeric order of ASTNodeKind: a kind added inside one counts as
    // having a left child, and the copy and free code will then follow that slot.
    return InRange(kind, Add, LessOrEqual) || kind == ArgumentList || kind == StatementPair || kind == Parentheses ||
           InRange(kind, ModelRange, BranchThenElse);
}

bool KindHasNodeRight(int kind)
{
    return InRange(kind, ReferenceUnit, ImplicitMultiply) || InRange(kind, Power, Assignment) ||
           InRange(kind, BadAssignment, BranchThenElse);
}

bool LeftIsNode(const ASTNode* node)
{
    return node && KindHasNodeLeft(node->kind);
}

bool RightIsNode(const ASTNode* node)
{
    if (!node)
        return false;
    if (node->kind == Reference)
        return node->left.symbol != nullptr;
    return KindHasNodeRight(node->kind);
}

ASTNode* LeftChild(const ASTNode* node)
{
    return LeftIsNode(node) ? node->left.node : nullptr;
}

ASTNode* RightChild(const ASTNode* node)
{
    return RightIsNode(node) ? node->right.node : nullptr;
}

ASTNode* NewNode(int kind, ASTNodeList* list)
{
    auto* node = new ASTNode;
    node->kind = kind;
    if (list)
        list->push_back(node);
    return node;
}

void CopyNode(ASTNode* destination, const ASTNode* source)
{
    if (!destination || !source)
        return;
    destination->kind = source->kind;
    destination->status = source->status;
    destination->cache = source->cache;
    destination->left = source->left;
    destination->right = source->right;
    if (IsUnaryKind(source->kind))
        destination->left.node = DeepCopy(source->left.node);
}

ASTNode* DeepCopy(const ASTNode* node)
{
    ASTNode* root = nullptr;
    // Points to where the next copy belongs: first the root, then the right slot of the copy just
    // made. A call whose chain is ArgumentList(a), then b, takes three passes, with a copied by
    // recursion.
    ASTNode** slot = &root;
    while (node) {
        ASTNode* copy = CopyOwnPart(node);
        *slot = copy;
        if (!RightIsNode(node))
            break;
        slot = &copy->right.node;
        node = node->right.node;
    }
    return root;
}

void FreeNodePayload(ASTNode* node)
{
    if (!node)
        return;
    switch (node->kind) {
    case Number:
    case NumberDegrees:
    case Infinity:
        delete[] node->right.text;
        break;
    case Reference:
        if (!node->left.symbol)
            delete[] node->right.text;
        break;
    case FunctionDefinition:
        if (node->left.symbol) {
            FreeDependencies(node->left.symbol->dependencies);
            // The symbol outlives the node and may be shared by a copied definition, so it must
            // not keep a pointer to the freed list.
            node->left.symbol->dependencies = nullptr;
        }
        break;
    case TransformCall:
        TransformBinding::Destroy(node->left.binding);
        break;
    case ExpressionString:
        delete[] node->left.text;
        break;
    default:
        break;
    }
    delete node;
}

void FreeTree(ASTNode* node)
{
    while (node) {
        if (LeftIsNode(node))
            FreeTree(node->left.node);
        // Read before the payload is freed, since that call deletes the node itself.
        ASTNode* right = RightChild(node);
        FreeNodePayload(node);
        node = right;
    }
}

void FreeNode(ASTNode* node, bool deep)
{
    if (deep)
        FreeTree(node);
    else
        FreeNodePayload(node);
}

int CountCallArguments(const ASTNode* node)
{
    if (!node || (node->kind != FunctionCall && node->kind != TransformCall) || !node->right.node)
        return 0;
    int count = 0;
    const ASTNode* argument = node->right.node;
    // Two links followed by a plain last argument give 2 + 1 = 3; two links ending in null give 2.
    for (; argument && argument->kind == ArgumentList; argument = argument->right.node)
        ++count;
    return argument ? count + 1 : count;
}

int CollectArgumentLinks(const ASTNode* node, ASTNodeList& links)
{
    if (!node || node->kind != FunctionCall)
        return 0;
    // A last argument that stands without its own link is counted in the result but adds nothing
    // to the list.
    for (ASTNode* argument = node->right.node; argument && argument->kind == ArgumentList;
         argument = argument->right.node)
        AppendUnique(links, argument);
    return CountCallArguments(node);
}
