#pragma once

#include <QtCore/QByteArray>

#include <ostream>

struct ASTNode;

namespace CalculatorTest {

// A compact one-line picture of a tree for comparisons: Kind(left, right),
// literals as their text, references as their symbol's name (an unresolved
// one as ?text), calls as Call:name(args), an omitted argument as Empty.
QByteArray DumpTree(const ASTNode* node);

}  // namespace CalculatorTest

// Shows byte texts as text in test failures.
inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}
