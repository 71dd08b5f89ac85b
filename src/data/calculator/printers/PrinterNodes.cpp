#include "data/calculator/printers/PrinterNodes.h"

#include "data/calculator/printers/MarkupText.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcSymbol.h"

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

bool IsEmptyParameter(const ASTNode* node)
{
    return node && node->kind == EmptyParameter;
}

bool IsCallKind(int kind)
{
    return kind == FunctionCall || kind == UserFunctionCall || kind == TransformCall;
}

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
    int end = column + errorLength >= length ? length : column + errorLength;
    while (end < length && !StartsCharacter(text, end))
        ++end;
    errorBegin = column;
    errorEnd = end;
}
