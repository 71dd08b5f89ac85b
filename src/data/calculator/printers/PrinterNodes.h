#pragma once

struct ASTNode;
struct SymbolDependency;
struct CalcSymbol;

// Questions about nodes that both printer forms ask.

// The function id whose text stands for a binary operator kind: 0 to 3 for
// the four arithmetic kinds (2 also for ImplicitMultiply), 10 for powers,
// 4 to 9 for the comparisons; -1 for other kinds.
int OperatorFunctionId(int kind);
// Whether a sign's operand is written without parentheses.
bool SignOperandStandsAlone(int kind);
// Whether the operand of a binary node (its right one when right is set)
// needs parentheses: written bare in its place it would read back as another
// tree. The grammar groups + - and the comparisons from the left and
// products to the right, takes only a signed primary or a power as divisor,
// joins only signed primaries with '^' (the base unsigned), joins only a
// primary to what an implicit product takes, and lets a sign before a
// product reach over all of it. A missing operand needs none.
bool OperandNeedsParentheses(const ASTNode* node, const ASTNode* operand, bool right);
// Whether the node's bare text begins with a sign: after an operand a sign
// reads as + or -, and a sign cannot follow a sign.
bool StartsWithSign(const ASTNode* node);
bool IsEmptyParameter(const ASTNode* node);
bool IsCallKind(int kind);
// The index-th argument of an ArgumentList chain (the first is the list's
// left operand or the single argument); null past the end.
const ASTNode* ArgumentAt(const ASTNode* chain, int index);
// The parameter list of a defined function, walked until its first empty
// entry: for (link = FirstParameter(f); link; link = NextParameter(link)).
const SymbolDependency* FirstParameter(const CalcSymbol* function);
const SymbolDependency* NextParameter(const SymbolDependency* link);

// The byte ranges of an unparsed text around its error: [0, errorBegin)
// before, [errorBegin, errorEnd) the error part, [errorEnd, length) the rest.
// A column past the end marks the last character, a negative column counts as
// 0 and a length of 0 as 1; the ends are moved to whole characters.
void SplitErrorText(const char* text, int length, int column, int errorLength, int& errorBegin, int& errorEnd);
