/*
 * Keeps the nodes as a flat list and lays them out only when the text is asked for, so an index
 * set after the add still shows.
 */
#include "data/calculated/BundleDescriptionText.h"

#include <QtCore/QStringList>

#include <algorithm>

IBundleDescriptionNode* BundleDescriptionText::AddNode(int level, int /*kind*/, const QString& text,
                                                       IBundleDescriptionNode* /*parent*/)
{
    // Each node has its own heap allocation, so the returned pointer survives growth of the
    // vector.
    m_nodes.push_back(std::make_unique<Node>(std::max(level, 0), text));
    return m_nodes.back().get();
}

QString BundleDescriptionText::Text() const
{
    QString out;
    for (const std::unique_ptr<Node>& node : m_nodes) {
        const QString indent(2 * node->level, QLatin1Char(' '));
        const QString first = node->hasIndex && node->index >= 0 ? QStringLiteral("#%1 ").arg(node->index) : QString();
        // With level 1, index 3 and text "a\nb" this yields "  #3 a" and "  b"; an empty text
        // still gives one line.
        const QStringList lines = node->text.split(QLatin1Char('\n'));
        for (int k = 0; k < lines.size(); ++k)
            out += indent + (k == 0 ? first : QString()) + lines.at(k) + QLatin1Char('\n');
    }
    return out;
}
