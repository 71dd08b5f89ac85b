#pragma once

#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtCore/QtGlobal>

#include "data/calculator/tree/ASTNode.h"

struct CalcSymbol;
class ZCalcFunctionBaseTransform;
namespace ZCalcParserLib {
class ICheckerQuestions;
}

// The binding of a transform call to the transform objects that compute it,
// owned by its TransformCall node: the prototype made from the function id
// and the constant arguments, and one clone per run for the kinds that keep
// state per run. A binding is used by one evaluation at a time.
struct TransformBinding {
    CalcSymbol* functionSymbol = nullptr;      // not owned
    ASTNode* dataArgument = nullptr;           // not owned: stays in the argument chain
    ASTNode* independentArgument = nullptr;    // not owned
    ZCalcFunctionBaseTransform* transform = nullptr;  // the prototype, owned
    QMap<QUuid, ZCalcFunctionBaseTransform*> instances;  // per-run clones, owned
    QUuid internalExpressionId;
    quint32 bindingFlags = 0;
    int expressionKind = 0;

    // The binding of a FunctionCall node: the transform its function id and
    // constant arguments make, if any. Other kinds give an empty binding.
    static TransformBinding* Create(int expressionKind, ASTNode* node);
    // Releases the binding with what it owns; null is allowed.
    static void Destroy(TransformBinding* binding);
    // Deletes every per-run clone.
    void ReleaseInstances();
    // The prototype for the null run and the kinds shared by all runs; else
    // the run's clone, made on first use. Inline: asked for every row; the
    // last run's answer is remembered, so rows of one run neither ask the
    // transform nor order run ids.
    ZCalcFunctionBaseTransform* SelectInstance(const QUuid& runId)
    {
        if (selectedInstance && runId == selectedRun)
            return selectedInstance;
        return SelectAndRemember(runId);
    }
    // Whether the run's instance must be fed again from restartRow.
    bool GetRestartRow(const QUuid& runId, int row, int& restartRow);
    // Whether the call is computed value by value; true without a transform.
    bool IsPointwise() const;
    // The function symbol's id (-2 without one), name ("" without) and
    // language (0 without).
    int FunctionId() const;
    const char* FunctionName() const;
    quint16 LanguageId() const;
    // The data-source symbol of the internal expression the call was moved
    // into, as the column symbols find it by EUID; null while the call was
    // not moved, and without symbols to ask.
    CalcSymbol* InternalExpressionSymbol(ZCalcParserLib::ICheckerQuestions* sources) const;
    // The factory: makes the transform and sets the argument nodes. False
    // when the argument count, a constant or the id makes none.
    bool BuildTransform(int functionId, const ASTNodeList& arguments);

private:
    ZCalcFunctionBaseTransform* SelectAndRemember(const QUuid& runId);

    // The last answer of SelectInstance and its run; null after the
    // transform or the instances changed.
    QUuid selectedRun;
    ZCalcFunctionBaseTransform* selectedInstance = nullptr;
};

// The number a constant argument stands for: literals as written (no degree
// conversion), a referenced symbol's value, signs and parentheses over them.
bool ConstantArgument(const ASTNode* node, double& value);
// The arguments of a call in order, flattening ArgumentList chains.
void CollectArguments(ASTNode* node, ASTNodeList& arguments);
// Calls visit with each argument of an argument chain in order, without
// allocating; a list standing on the left is flattened into the order.
template <typename Visit>
void ForEachArgument(ASTNode* node, Visit&& visit)
{
    while (node && node->kind == ArgumentList) {
        ForEachArgument(node->left.node, visit);
        node = node->right.node;
    }
    if (node)
        visit(node);
}
// Binds each FunctionCall of the list that gets a transform: the node
// becomes a TransformCall holding its binding. Returns how many were bound.
int BindTransforms(int expressionKind, const ASTNodeList& nodes);
