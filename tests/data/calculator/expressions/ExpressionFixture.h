#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/parser/FakeParserScopes.h"
#include "data/calculator/parser/FunctionTable.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcExpressionChecker.h"
#include "data/repository/RepositoryFixture.h"
#include "data/sources/DataSourceTestColumn.h"
#include "support/TestLocale.h"

namespace CalculatorTest {

// A computed column of any computed type that records what the calculator
// attaches to it.
class RecordingCalculationColumn final : public TestSupport::TestColumn,
                                         public ZData::ICommonCalculationSource {
public:
    explicit RecordingCalculationColumn(int sourceType) : TestColumn(sourceType) {}
    ~RecordingCalculationColumn() override { ++destroyed; }

    // Recording columns destroyed so far in the process.
    static inline int destroyed = 0;

    bool HasExpression() const override { return m_expression != nullptr; }

    void SetExpression(ZCalculationSupport::ICalculationExpression* expression, bool rebuild,
                       bool keepEdited) override;
    ZCalculationSupport::ICalculationExpression* GetExpression() const override { return m_expression; }
    void NotifyInputTypeChanging(const QUuid&, bool) override {}
    void NotifyCalculationChanged() override { ++recalculations; }
    void SetCalculationFlag(bool flag) override { m_flag = flag; }
    bool GetCalculationFlag() const override { return m_flag; }

    // "set <rebuild><keepEdited>" or "cleared", in call order.
    QStringList calls;
    int recalculations = 0;

private:
    ZCalculationSupport::ICalculationExpression* m_expression = nullptr;
    bool m_flag = false;
};

// The real repository with the calculated-column maker registered, a
// parser over the real scope set and checker, and columns to read:
// [Voltage] (sensor) and [Current] (sensor). Formulas are parsed and handed
// over as expression objects that the test owns.
class ExpressionTest : public TestSupport::RepositoryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The parsed formula, not analysed again yet; null when it did not parse.
    std::unique_ptr<ZCalcExpression> Parse(const QByteArray& text);
    // Parsed and analysed with preparing, as the container does.
    std::unique_ptr<ZCalcExpression> Analysed(const QByteArray& text);
    // The analysed formula in a row of the level-1 container, with a new
    // target column added; attached to it when attach is set.
    std::unique_ptr<ZCalcScopedExpression> ScopedWithTarget(const QByteArray& text, bool attach);
    // The recording column the repository knows by the EUID; null otherwise.
    RecordingCalculationColumn* Recording(const QUuid& euid) const;
    // From now on formulas make real calculated and model-range columns that
    // record what they are asked (other kinds stay recording columns).
    static void MakeRealCalculatedColumns();
    ZCalcScopeContainer* Container() const { return m_container; }

    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    FunctionTable table;
    ZCalcExpressionChecker checker{table, nullptr};
    FakePrinter printer;
    std::unique_ptr<ZCalcParser> parser;
    std::unique_ptr<CalcScopeSet> scopes;
    TestSupport::TestColumn* voltage = nullptr;
    TestSupport::TestColumn* current = nullptr;

private:
    ZCalcScopeContainer* m_container = nullptr;
};

}  // namespace CalculatorTest
