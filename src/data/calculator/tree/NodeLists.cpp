#include "data/calculator/tree/NodeLists.h"

int CountOfKind(const ASTNodeList& list, int kind)
{
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [kind](const ASTNode* node) { return node && node->kind == kind; }));
}

void ReleaseNodes(ASTNodeList& list)
{
    for (ASTNode* node : list)
        FreeNodePayload(node);
    list.clear();
}

void ReleaseList(ASTNodeList& list)
{
    ASTNodeList().swap(list);
}
