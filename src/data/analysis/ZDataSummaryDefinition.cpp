/*
 * Keeps the tree of kinds through owning raw pointers, so deleting a node deletes its whole
 * subtree and any pointer into it becomes invalid.
 */
#include "data/analysis/ZDataSummaryDefinition.h"

ZDataSummaryDefinition::~ZDataSummaryDefinition()
{
    // Virtual dispatch no longer reaches derived classes in a destructor; the qualified call makes
    // that plain.
    ZDataSummaryDefinition::Clear();
}

void ZDataSummaryDefinition::Clear()
{
    qDeleteAll(m_children);
    m_children.clear();
}

ZDataSummaryDefinition* ZDataSummaryDefinition::AddChild(ZDataSummaryDefinition* child)
{
    if (child)
        m_children.append(child);
    return child;
}

ZDataSummaryDefinition* ZDataSummaryDefinition::AddChild(qint32 kind)
{
    if (kind < FirstChildKind || kind > LastChildKind)
        return nullptr;
    return AddChild(new ZDataSummaryDefinition(kind));
}

ZDataSummaryDefinition* ZDataSummaryDefinition::InsertChild(int index, qint32 kind)
{
    // Checked before allocating, so a refused call leaves nothing to free.
    if (kind < FirstChildKind || kind > LastChildKind || index < 0 || index >= m_children.size())
        return nullptr;
    auto* child = new ZDataSummaryDefinition(kind);
    m_children.insert(index, child);
    return child;
}

ZDataSummaryDefinition* ZDataSummaryDefinition::GetChild(int index) const
{
    return index >= 0 && index < m_children.size() ? m_children.at(index) : nullptr;
}
