#pragma once

#include <QtCore/QString>

struct ASTNode;

// One item of a caller's tree view.
class AstTreeItem {
public:
    virtual ~AstTreeItem() = default;
    // 13 marks a node that stands for text the parser could not read.
    virtual void MarkItem(int mark) = 0;
    virtual void SetItemState(int image) = 0;
};

// The tree view that FillTreeViewNodes fills. Images: 0 number, 1 grouping
// or sign, 2 name, 3 function, 4 operator, 5 range, branch or transform,
// 6 degrees number, 7 assignment or text; state images 7 error, 8 folded,
// 9 pending or bound.
class AstTreeSink {
public:
    virtual ~AstTreeSink() = default;
    // A new item under parent (null for the top); null when none was made.
    virtual AstTreeItem* AddItem(int depth, int image, const QString& text, AstTreeItem* parent) = 0;
};

// The text dump of a tree, one report line per node (FormulaDebugOutput.h),
// indented two blanks per level; side -1 marks a left child "L ", 1 a right
// child "R ".
void DumpTree(const ASTNode* node, int depth, int side);

// One item per node under parentItem, children one level deeper; the items
// of unit children, data-group selectors and transform bindings join their
// node's item.
void FillTreeViewNodes(AstTreeSink& sink, const ASTNode* node, int depth, AstTreeItem* parentItem);
