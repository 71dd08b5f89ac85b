#pragma once

#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"

// Walks and rewrites of a syntax tree that the parser, the checker, the
// expressions and the printers share. All accept a null tree. Walks recurse
// into left children and loop along right ones, so argument lists and
// right-grouped products cost no stack.

// Pre-order: appends each node of the kind once, does not descend into a
// node of stopKind; true when the list is not empty afterwards.
bool CollectNodesOfKind(ASTNode* root, int kind, int stopKind, ASTNodeList& list);
// The symbols of all references that have one, once each, in walk order.
void CollectReferencedSymbols(const ASTNode* root, CalcSymbolVector& symbols);
// References to measurement, run-parameter and trial-parameter symbols, and
// transform calls that are not pointwise (not walked below).
void CollectDataReferences(ASTNode* root, ASTNodeList& nodes);

// In a trial-parameter expression (kinds 8 and 10) min .. sum over a single
// run-parameter reference become singleMin .. singleSum; otherwise the id
// comes back unchanged.
int RemapStatisticsFunction(const ASTNode* callNode, int functionId, int expressionKind);

// For a ModelRange whose range exists: the constant values of both ends and
// of the count (0 without one).
bool ModelRangeParameters(const ASTNode* node, double& from, double& to, double& count);
bool ModelRangeParameters(const ASTNode* node, double& from, double& to, int& count);

// The folded cache, or the value of a literal, a reference's symbol, signs
// and parentheses over them; infinity for an Infinity; 0 for anything else.
double ConstantValue(const ASTNode* node);

// Replaces the calls of neg (below the root) by negations; an implicit
// product gets parentheses around the negation. True when one was replaced.
bool RewriteNegCalls(ASTNode* root);

// Gives every reference to the symbol the status; with detach set the
// reference forgets the symbol and shows its name instead. Nodes above a
// matched reference go back to StatusNone. True when one matched.
bool DetachSymbol(ASTNode* root, const CalcSymbol* symbol, int status, bool detach);

// Every TransformCall becomes a FunctionCall of its binding's function
// symbol again; the bindings are destroyed.
void UnbindTransforms(ASTNode* root);
