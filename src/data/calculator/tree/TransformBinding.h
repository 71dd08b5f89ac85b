#pragma once

#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

struct ASTNode;
struct CalcSymbol;

// The binding of a transform call to the transform objects that compute it,
// owned by its TransformCall node. The syntax tree needs only the function
// symbol and the pointwise question; the transform prototype and its per-run
// clones join the record with the transform framework.
struct TransformBinding {
    CalcSymbol* functionSymbol = nullptr;      // not owned
    ASTNode* dataArgument = nullptr;           // not owned: stays in the argument chain
    ASTNode* independentArgument = nullptr;    // not owned
    QUuid internalExpressionId;
    quint32 bindingFlags = 0;
    int expressionKind = 0;

    // Releases the binding with what it owns; null is allowed.
    static void Destroy(TransformBinding* binding);

    // Whether the call is computed value by value; true while no transform
    // is attached.
    bool IsPointwise() const { return true; }
};
