#pragma once

#include "data/calculator/tree/ASTNode.h"
#include "data/values/ZDataValue.h"

// How evaluation folds constant subtrees into their nodes.

inline bool IsFolded(const ASTNode* node)
{
    return node && node->status == Folded;
}

// Folds the value into the node when it reads back from the cache as the
// same value: a cached number is real, so empty and imaginary results are
// computed again. Answers whether it folded.
inline bool FoldNode(ASTNode* node, const ZDataValue& value)
{
    if (!value.IsPresentReal())
        return false;
    node->status = Folded;
    node->cache.value = value.GetStoredValue();
    return true;
}

// The value a folded node stands for.
inline ZDataValue FoldedValue(const ASTNode* node)
{
    return ZDataValue(node->cache.value);
}
