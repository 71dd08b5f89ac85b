/*
 * Gives each expression test a parser wired to a scope set, a checker and two columns, and turns
 * text into expressions that stay usable after the parser moves on. Text passes through Parse,
 * then Analysed, then ScopedWithTarget, each building on the one before. The function that makes
 * computed columns is set outside the fixture object, so SetUp installs it and TearDown takes it
 * away again.
 */
#include "data/calculator/expressions/ExpressionFixture.h"

#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/RecordingCalculatedColumns.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/values/DataSourceTypes.h"

namespace CalculatorTest {
namespace {

ZData::IDataSource* MakeRecordingColumn(int sourceType, const QString& name)
{
    auto* column = new RecordingCalculationColumn(sourceType);
    column->SetLongName(name);
    return column;
}

ZData::IDataSource* MakeRealCalculatedColumn(int sourceType, const QString& name)
{
    ZData::IDataSource* column = nullptr;
    // Other source types fall back to the recording column, which returns early because it already
    // has its name.
    if (sourceType == ZDataSourceType::Calculation)
        column = (new RecordingCalculation)->GetDataSourceInterface();
    else if (sourceType == ZDataSourceType::ModelRange)
        column = (new RecordingModelRange)->GetDataSourceInterface();
    else
        return MakeRecordingColumn(sourceType, name);
    column->SetLongName(name);
    return column;
}

}  // namespace

void RecordingCalculationColumn::SetExpression(ZCalculationSupport::ICalculationExpression* expression, bool rebuild,
                                               bool keepEdited)
{
    m_expression = expression;
    // The two flags are logged as adjacent digits: rebuild true with keepEdited false gives "set
    // 10". A null expression logs "cleared" whatever the flags are.
    calls << (expression ? QStringLiteral("set %1%2").arg(int(rebuild)).arg(int(keepEdited))
                         : QStringLiteral("cleared"));
}

void ExpressionTest::SetUp()
{
    RepositoryTest::SetUp();
    ZCalcParserLib::SetComputedSourceMaker(&MakeRecordingColumn);
    voltage = AddOfType(1000, QStringLiteral("Voltage"));
    current = AddOfType(1000, QStringLiteral("Current"));
    parser = std::make_unique<ZCalcParser>(table, checker, printer);
    scopes = std::make_unique<CalcScopeSet>(parser.get(), repository);
    scopes->GetOrCreateContainer(2, 0);
    m_container = scopes->GetOrCreateContainer(1, 0);
    checker.SetQuestions(scopes.get());
    parser->SetScopeSet(scopes.get());
    parser->RegisterFunctions();
    parser->SetFunctionDisabled(63, true);
    parser->SetCurrentScope(1);
}

void ExpressionTest::TearDown()
{
    // The parser and the scope set hold raw pointers to each other; the parser goes first, while
    // its scopes still exist.
    parser.reset();
    scopes.reset();
    ZCalcParserLib::SetComputedSourceMaker(nullptr);
    RepositoryTest::TearDown();
}

std::unique_ptr<ZCalcExpression> ExpressionTest::Parse(const QByteArray& text)
{
    parser->Reset();
    parser->ParseStatement(text.constData(), 0, false, false);
    const ZCalcExpression* parsed = parser->GetExpression();
    // Text that yields no tree gives null; the Reset at the start of the next call clears up after
    // it.
    if (!parsed || !parsed->GetRoot())
        return nullptr;
    // The tree is copied so that the result does not depend on the parser's own expression, which
    // the Reset below discards.
    auto expression = std::make_unique<ZCalcExpression>(parsed->GetSettings(), DeepCopy(parsed->GetRoot()),
                                                        parsed->GetAnalysis());
    expression->SetCheckQuestions(scopes.get());
    parser->Reset();
    return expression;
}

std::unique_ptr<ZCalcExpression> ExpressionTest::Analysed(const QByteArray& text)
{
    std::unique_ptr<ZCalcExpression> expression = Parse(text);
    if (expression) {
        ZCalcChecker record;
        expression->InitFreshChecker(record);
        expression->Analyse(record, nullptr, nullptr, true);
        expression->RebuildSymbolDependencies();
    }
    return expression;
}

std::unique_ptr<ZCalcScopedExpression> ExpressionTest::ScopedWithTarget(const QByteArray& text, bool attach)
{
    // The text must parse, because the expression is used at once. With attach false the target is
    // created but left unattached.
    auto scoped = std::make_unique<ZCalcScopedExpression>(m_container, Analysed(text).release());
    scoped->GetExpression()->CreateTarget(false);
    scoped->GetExpression()->RefreshTargetEUID();
    if (attach)
        scoped->GetExpression()->AttachToTarget(scoped.get());
    return scoped;
}

void ExpressionTest::MakeRealCalculatedColumns()
{
    // Affects only columns made after this call, and lasts until TearDown.
    ZCalcParserLib::SetComputedSourceMaker(&MakeRealCalculatedColumn);
}

RecordingCalculationColumn* ExpressionTest::Recording(const QUuid& euid) const
{
    // Null if the source found is of another class or there is none.
    return dynamic_cast<RecordingCalculationColumn*>(repository->GetDataSource(euid));
}

}  // namespace CalculatorTest
