#pragma once

#include <QtCore/QString>

// A node of a diagnostic tree the caller shows.
class IBundleDescriptionNode {
public:
    virtual void SetIndex(int index) = 0;

protected:
    ~IBundleDescriptionNode() = default;
};

// The tree a bundle describes itself into: each node has a level (0 the
// roots), a kind the writer presents (0 input, 1 bundle or constant, 2 data
// set or bundle set, 3 selection or offset, 4 quick calculation, 5 other
// adapters, 6 unit converter, 7 preview and other links), a text and a
// parent. The writer owns its nodes; AddNode may answer null.
class IBundleDescriptionWriter {
public:
    virtual IBundleDescriptionNode* AddNode(int level, int kind, const QString& text,
                                            IBundleDescriptionNode* parent) = 0;

protected:
    ~IBundleDescriptionWriter() = default;
};
