#pragma once

#include <QtCore/QtGlobal>

#include <vector>

struct ASTNode;
struct CalcSymbol;
struct TransformBinding;

// The kinds of syntax-tree node; the comment gives what the left and right
// slots hold.
enum ASTNodeKind : int {
    NoNodeKind = 0,         // placeholder for a missing reference record
    Number = 1,             // double value | literal text
    NumberDegrees = 2,      // double value in degrees | literal text
    Reference = 3,          // symbol or null | unit child (with symbol) or name text (without)
    ReferenceUnit = 4,      // int unit id, -1 none | optional DataGroupSelector child
    Add = 5,
    Subtract = 6,
    Multiply = 7,
    Divide = 8,
    ImplicitMultiply = 9,
    AbsoluteValue = 10,     // operand | empty
    UnaryPlus = 11,
    UnaryMinus = 12,
    Power = 13,             // base | exponent
    PowerSuperscript = 14,  // base | exponent Number
    Greater = 15,
    Less = 16,
    NotEqual = 17,
    Equal = 18,
    GreaterOrEqual = 19,
    LessOrEqual = 20,
    FunctionCall = 21,      // built-in function symbol | argument chain or null
    UserFunctionCall = 22,  // symbol | argument chain
    FunctionDefinition = 23,// symbol whose parameter list this node owns | body
    TransformCall = 24,     // owned TransformBinding | argument chain
    ArgumentList = 25,      // argument | rest of the list
    StatementPair = 26,
    Assignment = 27,        // target symbol | expression
    Parentheses = 28,       // operand | empty
    ExpressionString = 29,  // unparsed text | int error column (spacing[3] the error length)
    BadAssignment = 30,     // target symbol | ExpressionString
    ModelRange = 31,        // ValueRange | optional count or step
    ValueRange = 32,        // from | to
    BranchIfThen = 33,
    BranchIfThEl = 34,
    BranchThenElse = 35,
    Infinity = 36,          // sign byte -1, 1 or 0 | literal text
    DataGroupSelector = 37, // int data-group type | int data-group number
    EmptyParameter = 38,
};

enum NodeStatus : int {
    StatusNone = 0,
    Folded = 1,   // cache.value holds the node's value
    Pending = 2,  // depends on a symbol that is not defined yet
    Bound = 3,    // a Reference whose input is bound; cache.inputIndex holds it
    Error = 4,
};

// One slot of a node; which member is live follows from the node's kind.
union ASTSlot {
    ASTNode* node = nullptr;
    double number;
    int integer;
    signed char byte;
    char* text;
    CalcSymbol* symbol;
    TransformBinding* binding;
};

// A syntax-tree node: a plain heap record that owns its children and texts
// but not the symbols it points to.
struct ASTNode {
    int kind = NoNodeKind;
    int status = StatusNone;
    union {
        double value;
        int inputIndex;
    } cache{0.0};
    quint8 spacing[4] = {0, 0, 0, 0};  // source characters skipped before each token
    ASTSlot left;
    ASTSlot right;
};

using ASTNodeList = std::vector<ASTNode*>;

// Which slots hold child nodes. Every walker follows exactly these.
bool KindHasNodeLeft(int kind);
bool KindHasNodeRight(int kind);
bool LeftIsNode(const ASTNode* node);
// Also true for a Reference with a symbol, whose right slot is its optional
// unit child.
bool RightIsNode(const ASTNode* node);
ASTNode* LeftChild(const ASTNode* node);
ASTNode* RightChild(const ASTNode* node);

// A zeroed node of the kind, appended to the list when one is given.
ASTNode* NewNode(int kind, ASTNodeList* list = nullptr);
// Kind, status, cache and slots; the spacing is not copied. Only the operand
// of a unary kind is copied deeply; other children and texts are shared, so
// only one of the two nodes may then be freed deeply.
void CopyNode(ASTNode* destination, const ASTNode* source);
// A new tree with status, cache and spacing cleared; a TransformCall becomes
// a FunctionCall of its binding's function symbol.
ASTNode* DeepCopy(const ASTNode* node);
// Frees what the node owns besides its children, then the node.
void FreeNodePayload(ASTNode* node);
// Frees the whole tree.
void FreeTree(ASTNode* node);
// With deep set, FreeTree; otherwise only the node and its payload.
void FreeNode(ASTNode* node, bool deep);

// f(a, b, c) gives 3; calls without argument 0; other kinds 0.
int CountCallArguments(const ASTNode* node);
// For a FunctionCall: appends each ArgumentList link once and returns the count.
int CollectArgumentLinks(const ASTNode* node, ASTNodeList& links);
