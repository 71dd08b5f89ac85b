#pragma once

#include <QtCore/QString>

class AstTreeSink;

namespace ZCalcParserLib {

// Debug views of the parser service.
class ICalculationParserTester {
public:
    virtual ~ICalculationParserTester() = default;
    // The tree of the current expression (index < 0) or of the stored one at
    // that row of the level; false when there is none.
    virtual bool FillTreeView(AstTreeSink& view, int level, int index) = 0;
    // The target column of the current expression (index < 0) or of the
    // stored one at that row of the level appends the description of its
    // first bundle to text; false when there is no such expression.
    virtual bool DescribeTargetBundle(QString& text, int level, int index) = 0;
    virtual bool HasScope(int level) const = 0;
    // Parses run to their end before returning.
    virtual bool IsBusy() const = 0;
    // Lists the column symbols on the formula debug output: with count 0
    // the symbol table, otherwise every mapped and deleted column symbol.
    virtual void ListDataSourceSymbols(int count) = 0;
};

}  // namespace ZCalcParserLib
