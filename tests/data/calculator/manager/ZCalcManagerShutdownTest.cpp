#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <algorithm>
#include <vector>

#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculator/manager/CalcManagerFixture.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/parser/ICalculationParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/repository/ZDataRepository.h"
#include "data/values/DataSourceTypes.h"

namespace CalculatorTest {
namespace {

// What the calculator still held when a column was told to stop its
// workers.
struct StopSeen {
    const void* column = nullptr;
    bool formulaAttached = false;
    bool inputSymbolMapped = false;
};

std::vector<StopSeen>* g_stops = nullptr;

// A real calculated column that notes, at every stop, whether its formula
// and the symbol of the column it reads still exist.
class StopWatchingCalculation final : public ZCalculationMeasurement {
public:
    StopWatchingCalculation() : ZCalculationMeasurement(QUuid::createUuid()) {}

    void StopCalculations() override
    {
        ZCalcManager* manager = ZCalcManager::Instance();
        ZCalcParserLib::ICalculationParser* parser = manager ? manager->GetCalculationParser() : nullptr;
        if (g_stops)
            g_stops->push_back({this, GetExpression() != nullptr,
                                parser != nullptr && parser->FindDataSourceSymbol("[Voltage]") != nullptr});
        ZCalculationMeasurement::StopCalculations();
    }
};

ZData::IDataSource* MakeStopWatchingColumn(int sourceType, const QString& name)
{
    ZData::IDataSource* column = sourceType == ZDataSourceType::Calculation
                                     ? (new StopWatchingCalculation)->GetDataSourceInterface()
                                     : ZDataRepository::MakeComputedSource(sourceType, name);
    if (column)
        column->SetLongName(name);
    return column;
}

class CalcManagerShutdownTest : public CalcManagerTest {
protected:
    void SetUp() override
    {
        CalcManagerTest::SetUp();
        g_stops = &stops;
        ZCalcParserLib::SetComputedSourceMaker(&MakeStopWatchingColumn);
    }
    void TearDown() override
    {
        ZCalcParserLib::SetComputedSourceMaker(&ZDataRepository::MakeComputedSource);
        CalcManagerTest::TearDown();
        g_stops = nullptr;
    }

    std::vector<StopSeen> stops;
};

// Workers evaluate the formula's tree and read the symbols it points to, so
// both ends of the manager's formulas, a reset and the destruction, stop
// them while both still exist.
TEST_F(CalcManagerShutdownTest, ColumnsStopTheirWorkersBeforeFormulasAndSymbolsGo)
{
    // The column the stored formula computes; null when it is no watching one.
    const auto storeColumnFormula = [this]() -> const StopWatchingCalculation* {
        ZCalcParserLib::ICalculationParser* parser = manager->GetCalculationParser();
        parser->Reset();
        const int row = parser->ParseAndStore(QStringLiteral("z = [Voltage] + 1"), ZCalcManager::ScopeWorkbook, -1,
                                              false, QUuid(), nullptr);
        parser->Reset();
        ZCalcScopeContainer* workbook = manager->GetScopeContainer(ZCalcManager::ScopeWorkbook);
        return row < 0 ? nullptr
                       : dynamic_cast<StopWatchingCalculation*>(
                             repository->GetDataSource(workbook->GetRow(row)->GetTargetEUID()));
    };
    const struct {
        const char* end;
        void (*run)(ZCalcManager*);
    } ends[] = {{"reset", [](ZCalcManager* m) { m->Reset(); }},
                {"destroy", [](ZCalcManager*) { ZCalcManager::Destroy(); }}};
    for (const auto& end : ends) {
        const StopWatchingCalculation* column = storeColumnFormula();
        ASSERT_NE(column, nullptr) << end.end;
        stops.clear();
        end.run(manager);
        const auto seen = std::find_if(stops.begin(), stops.end(), [column](const StopSeen& stop) {
            return stop.column == column;
        });
        ASSERT_NE(seen, stops.end()) << end.end << ": the column's workers were never stopped";
        EXPECT_TRUE(seen->formulaAttached) << end.end;
        EXPECT_TRUE(seen->inputSymbolMapped) << end.end;
    }
}

}  // namespace
}  // namespace CalculatorTest
