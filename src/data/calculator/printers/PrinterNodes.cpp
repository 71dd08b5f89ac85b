/*
 * Answers the questions a printer has about tree nodes: which operands need parentheses, where the
 * arguments and parameters of a call are, and how a faulty text splits around its error. The
 * parenthesis rules aim at text that parses back into the same tree, so they follow the grouping
 * of the grammar and not just precedence. OperandNeedsParentheses and StartsWithSign call each
 * other, but each round moves down to a left operand, so they end.
 */
#include "data/calculator/printers/PrinterNodes.h"

#include "data/calculator/printers/MarkupText.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"
#include "data/calculator/tree/NodeKindClasses.h"

// Both ways of writing a product share an id, as do both powers; -1 stands for a kind without one.
int OperatorFunctionId(int kind)
{
    switch (kind) {
    case Add: return 0;
    case Subtract: return 1;
    case Multiply:
    case ImplicitMultiply: return 2;
    case Divide: return 3;
    case Less: return 4;
    case Greater: return 5;
    case LessOrEqual: return 6;
    case GreaterOrEqual: return 7;
    case Equal: return 8;
    case NotEqual: return 9;
    case Power:
    case PowerSuperscript: return 10;
    default: return -1;
    }
}

bool SignOperandStandsAlone(int kind)
{
    switch (kind) {
    case Number:
    case NumberDegrees:
    case Reference:
    case Infinity:
    case Multiply:
    case Divide:
    case ImplicitMultiply:
    case Power:
    case PowerSuperscript:
    case Parentheses:
    case FunctionCall: return true;
    default: return false;
    }
}

namespace {

bool IsSignKind(int kind)
{
    return kind == UnaryMinus || kind == UnaryPlus;
}

// + - and the comparisons share one level; kinds without an infix
// precedence never stand bare as an operand either.
bool BindsAsSum(int kind)
{
    return PrecedenceOf(kind) <= PrecedenceOf(Add);
}

bool IsSignedLiteral(const ASTNode* node)
{
    if (node->kind == Infinity)
        return node->left.byte != 0;
    if (!IsNumberLiteralKind(node->kind))
        return false;
    // The literal's own text decides when there is one, so +5 counts as signed although its value
    // is positive. Only a literal without text is judged by its value.
    if (node->right.text)
        return node->right.text[0] == '-' || node->right.text[0] == '+';
    return node->left.number < 0.0;
}

bool IsCallOrName(int kind)
{
    return kind == Reference || IsCallKind(kind);
}

// What the grammar reads as a primary: literals, names, calls, parentheses
// and the superscript power of a literal, a name or a call.
bool IsPrimary(const ASTNode* node)
{
    if (IsLiteralKind(node->kind))
        return !IsSignedLiteral(node);
    if (node->kind == PowerSuperscript) {
        const ASTNode* base = node->left.node;
        return base && (IsCallOrName(base->kind) || (IsNumberLiteralKind(base->kind) && !IsSignedLiteral(base)));
    }
    return IsCallOrName(node->kind) || node->kind == Parentheses || node->kind == AbsoluteValue;
}

// A primary with a sign before it, as the sign's operand is printed: in
// parentheses when it begins with a sign itself or does not stand alone.
bool IsSignedPrimary(const ASTNode* node)
{
    if (IsPrimary(node) || IsSignedLiteral(node))
        return true;
    if (!IsSignKind(node->kind) || !node->left.node)
        return false;
    const ASTNode* operand = node->left.node;
    // The minus of a product a*b fails here: the product would stand bare after the sign, and as
    // an exponent -a*b would lose its b to the outside. The caller then puts parentheses around
    // the whole operand.
    return StartsWithSign(operand) || IsPrimary(operand) ||
           (!SignOperandStandsAlone(operand->kind) && PrecedenceOf(operand->kind) < PrecedenceOf(UnaryMinus));
}

bool NeedsParenthesesAsProductLeft(const ASTNode* operand)
{
    // A product groups to the right and a sign reaches over the product
    // after it; a signed literal is folded back into the same tree.
    return BindsAsSum(operand->kind) || operand->kind == Multiply || operand->kind == ImplicitMultiply ||
           IsSignKind(operand->kind);
}

}  // namespace

bool OperandNeedsParentheses(const ASTNode* node, const ASTNode* operand, bool right)
{
    if (!node || !operand)
        return false;
    // Sums and comparisons group to the left, so an operand of the same level needs parentheses on
    // the right: a-(b+c) keeps them, or the c would be subtracted on its own.
    if (IsBinaryOperatorKind(node->kind) && BindsAsSum(node->kind))
        return right ? BindsAsSum(operand->kind) : PrecedenceOf(operand->kind) < PrecedenceOf(ArgumentList);
    switch (node->kind) {
    case Multiply:
        // As products group to the right, a*(b*c) prints as a*b*c, while (a*b)*c keeps its
        // parentheses.
        return right ? BindsAsSum(operand->kind) : NeedsParenthesesAsProductLeft(operand);
    case Divide:
        return right ? !(IsSignedPrimary(operand) || operand->kind == Power || operand->kind == PowerSuperscript)
                     : NeedsParenthesesAsProductLeft(operand);
    case ImplicitMultiply:
        // With no operator sign between the factors, a right factor that begins with a minus would
        // read as a subtraction, hence a(-b).
        return right ? BindsAsSum(operand->kind) || StartsWithSign(operand)
                     : !IsPrimary(operand) && !IsSignedLiteral(operand);
    case Power:
        // A signed base is not a primary, so (-2)^3 keeps its parentheses, while a signed exponent
        // as in a^-2 goes without.
        return right ? !IsSignedPrimary(operand) : !IsPrimary(operand);
    default:
        return PrecedenceOf(operand->kind) < PrecedenceOf(node->kind);
    }
}

// Tells whether the printed text begins with a sign, so a left operand counts only if it prints
// without parentheses. The literal -2 in -2*a does, but a unary minus on the left of a product is
// parenthesised and the answer is false. The node must not be null.
bool StartsWithSign(const ASTNode* node)
{
    if (IsSignKind(node->kind))
        return true;
    if (IsLiteralKind(node->kind))
        return IsSignedLiteral(node);
    if (!IsBinaryOperatorKind(node->kind))
        return false;
    const ASTNode* left = node->left.node;
    return left && !OperandNeedsParentheses(node, left, false) && StartsWithSign(left);
}

bool IsEmptyParameter(const ASTNode* node)
{
    return node && node->kind == EmptyParameter;
}

bool IsCallKind(int kind)
{
    return kind == FunctionCall || kind == UserFunctionCall || kind == TransformCall;
}

// A chain nests to the right and its last argument is a bare node: for a, b, c index 2 passes two
// ArgumentList nodes and returns c. A single argument is index 0 without a list, and an index past
// the end gives null.
const ASTNode* ArgumentAt(const ASTNode* chain, int index)
{
    for (int at = 0; chain; ++at) {
        if (chain->kind != ArgumentList)
            return at == index ? chain : nullptr;
        if (at == index)
            return chain->left.node;
        chain = chain->right.node;
    }
    return nullptr;
}

namespace {

const SymbolDependency* ParameterOrEnd(const SymbolDependency* link)
{
    // The first link without a named symbol ends the parameters, even if more links follow it.
    return link && link->symbol && link->symbol->name && *link->symbol->name ? link : nullptr;
}

}  // namespace

const SymbolDependency* FirstParameter(const CalcSymbol* function)
{
    return function ? ParameterOrEnd(function->dependencies) : nullptr;
}

const SymbolDependency* NextParameter(const SymbolDependency* link)
{
    return link ? ParameterOrEnd(link->next) : nullptr;
}

// Gives the error part as [errorBegin, errorEnd), never empty and within the text unless the text
// itself is empty. A column past the end marks the last character: length 5 with column 7 becomes
// column 4, length 1.
void SplitErrorText(const char* text, int length, int column, int errorLength, int& errorBegin, int& errorEnd)
{
    if (length <= 0) {
        errorBegin = errorEnd = 0;
        return;
    }
    if (column >= length) {
        column = length - 1;
        errorLength = 1;
    }
    if (column < 0)
        column = 0;
    if (errorLength <= 0)
        errorLength = 1;
    // Byte columns may point into a character; the parts stay valid UTF-8.
    while (column > 0 && !StartsCharacter(text, column))
        --column;
    // Measured from the column after it has moved back. In a₁b, column 2 moves to 1, the end
    // starts at 2 and then grows to 4, so the whole digit is marked.
    int end = column + errorLength >= length ? length : column + errorLength;
    while (end < length && !StartsCharacter(text, end))
        ++end;
    errorBegin = column;
    errorEnd = end;
}
