#pragma once

#include <QtCore/QString>

class QDomElement;
class QDomNode;
struct ASTNode;

namespace ZData {
class IDataParameterControl;
}

// A formula's syntax tree is stored as nested "ASTNode" elements, one per
// node, in the shape it has in memory: literal texts as typed and the
// spacing of every node, so a workbook reopens without parsing formula text
// and prints exactly as it was typed. Columns are stored by name and EUID.

// Appends the element of the node, with its whole subtree, as the last child
// of parent. A null node appends nothing.
void WriteAstNode(QDomNode parent, const ASTNode* node);

// The text a reference keeps when its column is gone, from the reference's
// element: "[name (unit), run]" with the parts it has, the name alone
// without unit and data group, "Unknown" without a name. Run texts come
// from runTexts (none when null); a data group without one reads
// "type:number".
QString BuildReferenceDisplayText(const QDomElement& element, ZData::IDataParameterControl* runTexts);
