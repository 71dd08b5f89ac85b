#pragma once

#include <QtCore/QUuid>

struct CalcSymbol;

namespace ZCalcParserLib {

// What the semantic checker asks outside the tree: the data-source symbols,
// the repository bridge and the expression that defines a model range. A
// checker without answers treats every source as unknown.
class ICheckerQuestions {
public:
    virtual ~ICheckerQuestions() = default;

    // The data-source type of the column whose EUID the symbol carries; 0
    // when there is none.
    virtual int SourceType(const CalcSymbol* symbol) = 0;
    // The data-source symbol of a column; null when none is mapped.
    virtual CalcSymbol* FindSourceSymbolByEuid(const QUuid& euid) = 0;
    // The column's run data sets (group type 13) and whether it follows the
    // runs; 0 and false for an unknown column.
    virtual int GetRunDataSetCount(const QUuid& euid, bool& tracksRuns) = 0;
    // The range of the formula that defines a model-range symbol: false when
    // no defining formula reports one.
    virtual bool DescribeModelRange(const CalcSymbol* symbol, bool& hasStep, bool& bounded) = 0;
};

}  // namespace ZCalcParserLib
