#pragma once

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QLoggingCategory>

#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/parser/FakeParserScopes.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/TreeDump.h"
#include "support/TestLocale.h"

namespace CalculatorTest {

// Turns the formula debug category on while it lives.
class FormulaDebugOn {
public:
    FormulaDebugOn() { QLoggingCategory::setFilterRules(QStringLiteral("kelvane.calculator.formula.debug=true")); }
    ~FormulaDebugOn() { QLoggingCategory::setFilterRules(QString()); }
    FormulaDebugOn(const FormulaDebugOn&) = delete;
    FormulaDebugOn& operator=(const FormulaDebugOn&) = delete;
};

// A parser service as the manager sets it up: functions registered, neg
// disabled, new names at level 1.
class ZCalcParserFixture : public ::testing::Test {
protected:
    ZCalcParserFixture() : parser(table, checker, printer)
    {
        parser.SetScopeSet(&scopes);
        parser.RegisterFunctions();
        parser.SetFunctionDisabled(63, true);
        parser.SetCurrentScope(1);
    }

    const ASTNode* Parse(const QByteArray& text)
    {
        parser.Reset();
        EXPECT_EQ(parser.ParseStatement(text.constData(), 0, false, false), 0);
        return Root();
    }
    const ASTNode* Root() const { return parser.GetExpression() ? parser.GetExpression()->GetRoot() : nullptr; }
    int Code() const { return static_cast<int>(parser.GetExpressionAnalysis().code); }
    // Zero-based begin and end column of the error.
    QPair<int, int> Span() const { return {parser.GetErrorPosition()[1], parser.GetErrorPosition()[3]}; }

    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    FunctionTable table;
    FakeParserScopes scopes;
    FakeChecker checker;
    FakePrinter printer;
    ZCalcParser parser;
};

}  // namespace CalculatorTest
