#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "data/calculator/tree/ASTNode.h"

// Helpers for the vectors of node and symbol pointers that the walkers fill.

template <typename T>
T* ListAt(const std::vector<T*>& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)];
}

// Appends the pointer unless the list holds it already; true when appended.
template <typename T>
bool AppendUnique(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) != list.end())
        return false;
    list.push_back(item);
    return true;
}

int CountOfKind(const ASTNodeList& list, int kind);
// Frees every node of the list with its own payload, not its children, and
// empties the list: the parser's pool holds every node of a statement.
void ReleaseNodes(ASTNodeList& list);
// Gives back the list's storage.
void ReleaseList(ASTNodeList& list);
