#pragma once

#include "data/bundles/base/IBundleDescriptionWriter.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

// Turns a bundle's diagnostic tree into plain text: one line per text line
// of a node, indented two spaces per level, a node's index (when it was
// given one of 0 or more) in front as "#index ". Kinds are not shown.
class BundleDescriptionText final : public IBundleDescriptionWriter {
public:
    IBundleDescriptionNode* AddNode(int level, int kind, const QString& text,
                                    IBundleDescriptionNode* parent) override;

    // The nodes in the order they were added.
    QString Text() const;

private:
    class Node final : public IBundleDescriptionNode {
    public:
        Node(int level, const QString& text) : level(level), text(text) {}
        void SetIndex(int value) override
        {
            index = value;
            hasIndex = true;
        }

        int level;
        QString text;
        int index = 0;
        bool hasIndex = false;
    };

    std::vector<std::unique_ptr<Node>> m_nodes;
};
