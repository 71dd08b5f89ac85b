#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QUuid>

class QDomElement;
class ZCalcXmlContext;
struct ASTNode;
struct CalcSymbol;

// Reads stored "ASTNode" elements back into a tree, resolving names through
// the context. What a file cannot give (an unknown "Type", nesting deeper
// than a parse may build, a child of a kind its slot cannot hold) is dropped
// with everything below it; the parent's slot stays empty.
class SyntaxTreeXmlReader {
public:
    explicit SyntaxTreeXmlReader(ZCalcXmlContext& context) : m_context(context) {}

    // The first "ASTNode" child of the element; null when none is readable.
    ASTNode* ReadTree(const QDomElement& element);
    ASTNode* ReadNode(const QDomElement& element, int depth);
    // The symbol a "Name" (with its "EUID") stands for; missing is set when
    // it names a column that is not there.
    CalcSymbol* ResolveSymbolAttribute(const QDomElement& element, bool assignmentTarget, bool& missing);

private:
    void ReadPayload(ASTNode* node, const QDomElement& element, int depth);
    void ReadNumber(ASTNode* node, const QDomElement& element);
    void ReadReference(ASTNode* node, const QDomElement& element, int depth);
    void ReadReferenceUnit(ASTNode* node, const QDomElement& element, int depth);
    void ReadFunctionCall(ASTNode* node, const QDomElement& element, int depth);
    void ReadFunctionDefinition(ASTNode* node, const QDomElement& element, int depth);
    void ReadArgumentList(ASTNode* node, const QDomElement& element, int depth);
    // A child of the element read only when it is of the kind the slot
    // holds; anything else is dropped with a log line.
    ASTNode* ReadChildOfKind(const QDomElement& child, int depth, int kind);
    CalcSymbol* FindFunction(const QDomElement& element) const;
    void MigrateSmoothingWidth(ASTNode* call, int functionId) const;
    void ConvertDecimalSeparator(QByteArray& text) const;
    QUuid EuidOfComputedSource(const QByteArray& name) const;

    ZCalcXmlContext& m_context;
    bool m_depthReported = false;
};
