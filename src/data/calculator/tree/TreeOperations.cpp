/*
 * Searches and rewrites syntax trees: it collects nodes and symbols, turns neg calls into unary
 * minus, detaches a symbol from its references, reads constants and undoes transform bindings. The
 * collecting walks and UnbindTransforms loop along right children and recurse into left ones, so a
 * long chain to the right does not deepen the stack. What left and right hold depends on the
 * node's kind, so those walks ask LeftIsNode and RightChild before following a link. Rewrites
 * happen in place and keep the existing nodes.
 */
#include "data/calculator/tree/TreeOperations.h"

#include <limits>

#include "data/calculator/tree/FormulaText.h"
#include "data/calculator/tree/NodeKindClasses.h"
#include "data/calculator/tree/NodeLists.h"
#include "data/calculator/tree/TransformBinding.h"

namespace {

constexpr int kNegFunctionId = 63;
constexpr int kFirstStatisticsId = 34;   // min
constexpr int kLastStatisticsId = 39;    // sum
constexpr int kSingleStatisticsOffset = 32;  // min 34 -> singleMin 66

bool IsNegCall(const ASTNode* node)
{
    return node->kind == FunctionCall && node->left.symbol && node->left.symbol->ftype == kNegFunctionId;
}

// Run and trial parameters count as data beside the measurement types.
bool IsDataSymbolType(int stype)
{
    return IsMeasurementSymbolType(stype) || stype == RunParameterSymbol || stype == TrialParameterSymbol;
}

// Reuses the call node as the UnaryMinus, so neg(x) becomes -x. Under an implicit product it is
// first wrapped in parentheses: 2 neg(x) becomes 2 (-x), as "2 -x" would read like a subtraction.
void RewriteNegCall(ASTNode* parent, ASTNode*& slot, ASTNode* call)
{
    if (parent->kind == ImplicitMultiply) {
        ASTNode* parentheses = NewNode(Parentheses);
        parentheses->left.node = call;
        slot = parentheses;
    }
    // The argument moves from right to left and the old link is cleared, so that the subtree hangs
    // in one place only.
    ASTNode* argument = call->right.node;
    call->kind = UnaryMinus;
    call->left.node = argument;
    call->right.node = nullptr;
}

// Visits the children of parent; answers whether a call was rewritten.
bool RewriteNegChildren(ASTNode* parent)
{
    // A call just rewritten is not entered: one pass turns neg(neg(x)) into -neg(x) and answers
    // true, and the inner call is left to another pass.
    bool rewritten = false;
    while (parent) {
        ASTNode* next = nullptr;
        ASTNode** slots[2] = {LeftIsNode(parent) ? &parent->left.node : nullptr,
                              RightIsNode(parent) ? &parent->right.node : nullptr};
        for (ASTNode** slot : slots) {
            ASTNode* child = slot ? *slot : nullptr;
            if (!child || child->kind == Reference)
                continue;
            if (IsNegCall(child)) {
                RewriteNegCall(parent, *slot, child);
                rewritten = true;
            } else if (slot == slots[1]) {
                // The right child is handled by the loop instead of by recursion, which keeps long
                // argument lists from using up the stack.
                next = child;
            } else {
                // The recursive call must stand first; after an earlier hit the other order would
                // skip this subtree.
                rewritten = RewriteNegChildren(child) || rewritten;
            }
        }
        parent = next;
    }
    return rewritten;
}

bool DetachWalk(ASTNode* node, const CalcSymbol* symbol, int status, bool detach)
{
    if (!node)
        return false;
    if (node->kind == Reference) {
        if (!node->left.symbol || node->left.symbol != symbol)
            return false;
        // The status is set on each matching reference, whether or not it is detached.
        node->status = status;
        if (detach) {
            // The right side changes from a unit tree to the symbol's name, the form in which the
            // dumps show a reference without a symbol. The tree has to be freed while its link is
            // still there.
            FreeTree(node->right.node);
            node->right.text = DuplicateText(symbol->name);
            node->left.symbol = nullptr;
        }
        return true;
    }
    // Both sides are walked before the results are joined, so a hit on the left does not hide
    // references on the right.
    const bool left = DetachWalk(LeftChild(node), symbol, status, detach);
    const bool right = DetachWalk(RightChild(node), symbol, status, detach);
    // Nodes above a hit lose their status, because ConstantValue would otherwise go on answering
    // from the cached value of a folded one.
    if (left || right)
        node->status = StatusNone;
    return left || right;
}

}  // namespace

bool CollectNodesOfKind(ASTNode* root, int kind, int stopKind, ASTNodeList& list)
{
    for (ASTNode* node = root; node; node = RightChild(node)) {
        // The node is tested before the stop kind, so a node that matches both is still collected;
        // only what lies below it is left out.
        if (node->kind == kind)
            AppendUnique(list, node);
        if (node->kind == stopKind)
            break;
        if (LeftIsNode(node))
            CollectNodesOfKind(node->left.node, kind, stopKind, list);
    }
    // Tells whether the list holds anything, including entries it had before the call.
    return !list.empty();
}

void CollectReferencedSymbols(const ASTNode* root, CalcSymbolVector& symbols)
{
    for (const ASTNode* node = root; node; node = RightChild(node)) {
        if (node->kind == Reference) {
            if (node->left.symbol)
                AppendUnique(symbols, node->left.symbol);
            // A reference ends this branch: what hangs on its right is a unit or a text, not an
            // operand.
            return;
        }
        if (LeftIsNode(node))
            CollectReferencedSymbols(node->left.node, symbols);
    }
}

void CollectDataReferences(ASTNode* root, ASTNodeList& nodes)
{
    for (ASTNode* node = root; node; node = RightChild(node)) {
        if (node->kind == Reference) {
            if (node->left.symbol && IsDataSymbolType(node->left.symbol->stype))
                AppendUnique(nodes, node);
            return;
        }
        // A transform that is not pointwise is collected as a whole, and the references inside its
        // arguments are not listed. A pointwise one is passed through to its arguments.
        if (node->kind == TransformCall && node->left.binding && !node->left.binding->IsPointwise()) {
            AppendUnique(nodes, node);
            return;
        }
        if (LeftIsNode(node))
            CollectDataReferences(node->left.node, nodes);
    }
}

int RemapStatisticsFunction(const ASTNode* callNode, int functionId, int expressionKind)
{
    if ((expressionKind != 8 && expressionKind != 10) || functionId < kFirstStatisticsId ||
        functionId > kLastStatisticsId || !callNode)
        return functionId;
    // The argument must itself be the reference; a sign, parentheses or a list around it keeps the
    // id. For a run parameter in kind 8 or 10, sum 39 becomes 71.
    const ASTNode* argument = callNode->right.node;
    if (!argument || argument->kind != Reference || !argument->left.symbol ||
        argument->left.symbol->stype != RunParameterSymbol)
        return functionId;
    return functionId + kSingleStatisticsOffset;
}

bool ModelRangeParameters(const ASTNode* node, double& from, double& to, double& count)
{
    if (!node || node->kind != ModelRange || !node->left.node)
        return false;
    // The left child is a node holding both bounds, from on its left and to on its right; the
    // count hangs on the right of the ModelRange. A missing bound or count reads as 0.
    const ASTNode* range = node->left.node;
    from = range->left.node ? ConstantValue(range->left.node) : 0.0;
    to = range->right.node ? ConstantValue(range->right.node) : 0.0;
    count = node->right.node ? ConstantValue(node->right.node) : 0.0;
    return true;
}

bool ModelRangeParameters(const ASTNode* node, double& from, double& to, int& count)
{
    double steps = 0.0;
    if (!ModelRangeParameters(node, from, to, steps))
        return false;
    count = static_cast<int>(steps);
    return true;
}

double ConstantValue(const ASTNode* node)
{
    double sign = 1.0;
    while (node) {
        // Checked before the kind, so a folded node of any kind answers from its cache, and the
        // signs above it still apply: a minus over a folded 6 gives -6.
        if (node->status == Folded)
            return sign * node->cache.value;
        switch (node->kind) {
        case Number:
            return sign * node->left.number;
        case Reference:
            return node->left.symbol ? sign * node->left.symbol->value : 0.0;
        case Infinity:
            return sign * (node->left.byte < 0 ? -std::numeric_limits<double>::infinity()
                                               : std::numeric_limits<double>::infinity());
        case UnaryMinus:
            sign = -sign;
            node = node->left.node;
            break;
        case Parentheses:
        case UnaryPlus:
            node = node->left.node;
            break;
        // Other kinds give 0, which a caller cannot tell from a constant 0.
        default:
            return 0.0;
        }
    }
    return 0.0;
}

bool RewriteNegCalls(ASTNode* root)
{
    // The root itself is not replaced, since a rewrite needs a parent whose slot can change.
    if (!root || root->kind == Reference)
        return false;
    return RewriteNegChildren(root);
}

// With detach false, only the statuses change and the references keep their symbol. Answers
// whether the symbol was found.
bool DetachSymbol(ASTNode* root, const CalcSymbol* symbol, int status, bool detach)
{
    if (!symbol)
        return false;
    return DetachWalk(root, symbol, status, detach);
}

void UnbindTransforms(ASTNode* root)
{
    for (ASTNode* node = root; node; node = RightChild(node)) {
        if (node->kind == TransformCall) {
            // The binding is fetched before left is overwritten, and its symbol is read before
            // Destroy deletes it. The arguments stayed on the right all along, so the loop goes on
            // to transforms nested in them.
            TransformBinding* binding = node->left.binding;
            node->kind = FunctionCall;
            node->left.symbol = binding ? binding->functionSymbol : nullptr;
            TransformBinding::Destroy(binding);
        }
        if (LeftIsNode(node))
            UnbindTransforms(node->left.node);
    }
}
