#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcInternalExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/manager/CalcManagerFixture.h"
#include "data/calculator/parser/ICalculationParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"

namespace CalculatorTest {
namespace {

// Formulas removed and workbooks closed the ways a user does it: every end
// must leave the process running and touch nothing that is gone (these run
// clean under the address and vptr sanitizers).
class CalcManagerTeardownTest : public CalcManagerTest {
protected:
    void SetUp() override
    {
        CalcManagerTest::SetUp();
        // A column with a data set, so that calculated columns over it have
        // bundles listening to their inputs.
        auto* column = new ZUserEnteredDataMeasurement(QUuid::createUuid(), 2, 2, false);
        repository->AddDataSource(column->GetDataSourceInterface());
        column->SetLongName(QStringLiteral("U"));
        QUuid dataSet;
        ASSERT_NE(column->CreateNextDataSet(dataSet, QString()), nullptr);
    }

    int Store(const QString& text)
    {
        ZCalcParserLib::ICalculationParser* parser = manager->GetCalculationParser();
        parser->Reset();
        const int stored = parser->ParseAndStore(text, ZCalcManager::ScopeWorkbook, -1, false, QUuid(), nullptr);
        parser->Reset();
        return stored;
    }
    ZCalcScopeContainer& Workbook() { return *manager->GetScopeContainer(ZCalcManager::ScopeWorkbook); }
    bool Remove(int row)
    {
        return manager->RemoveExpressionByAccess(Workbook().GetExpressionAccess(row), false);
    }
    // The internal columns of the formula in the row; empty when it has none.
    QList<QUuid> InternalColumnsOf(int row)
    {
        QList<QUuid> columns;
        const ZCalcExpression* formula = Workbook().GetRow(row)->GetExpression();
        for (const ZCalcInternalExpression* internal : formula->GetInternalExpressions())
            columns.append(internal->GetTargetId());
        return columns;
    }
};

TEST_F(CalcManagerTeardownTest, AFormulaWithInternalColumnsGoesWithThemWhenRemovedOrClosed)
{
    for (const QString& end : {QStringLiteral("remove"), QStringLiteral("reset"), QStringLiteral("destroy")}) {
        const int row = Store(QStringLiteral("w = [U] + smooth(5, [U])"));
        ASSERT_GE(row, 0) << end.toStdString();
        const QList<QUuid> internals = InternalColumnsOf(row);
        ASSERT_EQ(internals.size(), 1) << end.toStdString();
        ASSERT_NE(repository->GetDataSource(internals.front()), nullptr) << end.toStdString();
        if (end == QLatin1String("remove"))
            EXPECT_TRUE(Remove(row));
        else if (end == QLatin1String("reset"))
            manager->Reset();
        else
            ZCalcManager::Destroy();
        EXPECT_EQ(repository->GetDataSource(internals.front()), nullptr) << end.toStdString();
    }
}

TEST_F(CalcManagerTeardownTest, ANameDeletedTypedAgainAndDeletedOutlivesNothingItPointsTo)
{
    for (const bool destroy : {false, true}) {
        for (int round = 0; round < 2; ++round) {
            const int row = Store(QStringLiteral("x = 2 + 3"));
            ASSERT_GE(row, 0) << round;
            ASSERT_TRUE(Remove(row)) << round;
        }
        if (destroy)
            ZCalcManager::Destroy();
        else
            manager->Reset();
    }
}

}  // namespace
}  // namespace CalculatorTest
