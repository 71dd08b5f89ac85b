/*
 * Builds, serves and tears down the process's calculation service. Create runs Initialise, hands
 * the object to the repository and then publishes it. Initialise wires function table, printer,
 * checker, parser and scope set together; Shutdown takes them apart in an order that keeps symbols
 * alive while trees still point to them. Reset runs Shutdown and Initialise on the same object, so
 * a pointer to the manager survives it while pointers to its parser, containers or formulas do
 * not. The lookups turn names, symbols and EUIDs into expressions through that parser and scope
 * set.
 */
#include "data/calculator/manager/ZCalcManager.h"

#include <QtCore/QList>

#include <algorithm>

#include "core/support/ZExperimentUIDManager.h"
#include "core/text/ZLocaleSettings.h"
#include "data/calculated/ICalculationMeasurement.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/expressions/CalculatorFunctions.h"
#include "data/calculator/expressions/ICalculationExpressionAccess.h"
#include "data/calculator/expressions/ZCalcTransactionInfo.h"
#include "data/calculator/expressions/ZUserCurveFitExpression.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/printers/FormulaTextPrinter.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcDataSourceManager.h"
#include "data/calculator/tree/ZCalcExpressionChecker.h"
#include "data/repository/IRepository.h"
#include "data/sources/IDataSource.h"
#include "data/sources/ZDataSource.h"
#include "data/values/DataSourceTypes.h"

namespace {

constexpr int kNegFunctionId = 63;
// Symbol names are passed as UTF-8 char pointers, so π (U+03C0) is spelled as its two bytes CF 80,
// whatever encoding the compiler assumes for the source.
constexpr char kPi[] = "\xCF\x80";
constexpr char kE[] = "e";
constexpr double kPiValue = 3.141592653589793;
constexpr double kEValue = 2.718281828459045;

// Gate for GetSourceExpression: a type not listed here gets null there, even when its class
// implements ICommonCalculationSource.
bool IsComputedSourceType(int type)
{
    switch (type) {
    case ZDataSourceType::ImmediateCalculation:
    case ZDataSourceType::ModelRange:
    case ZDataSourceType::Calculation:
    case ZDataSourceType::RunParameterCalculation:
    case ZDataSourceType::TrialParameterCalculation:
        return true;
    default:
        return false;
    }
}

// Every calculated column of the repository stops its workers.
void StopAllCalculations()
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    if (!repository)
        return;
    // A copy: a stop may raise events whose handlers change the list.
    const QList<ZDataSource*> sources = repository->GetDataSources();
    // The cast gives null for a source without workers and for a null entry, so both are passed
    // over.
    for (ZDataSource* source : sources)
        if (auto* calculation = dynamic_cast<ZData::ICalculationMeasurement*>(source))
            calculation->StopCalculations();
}

}  // namespace

ZCalcManager* ZCalcManager::s_instance = nullptr;

// ---- Process-wide access ----

void ZCalcManager::Create()
{
    if (s_instance)
        return;
    auto* manager = new ZCalcManager();
    manager->Initialise();
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->SetCalculationServices(manager);
    // Published last: until here Instance answers null, also to code called from Initialise or
    // SetCalculationServices.
    s_instance = manager;
}

ZCalcManager* ZCalcManager::Instance()
{
    return s_instance;
}

void ZCalcManager::Destroy()
{
    // s_instance still points to the object while the destructor runs, so code reached from
    // Shutdown can still use Instance. Deleting null does nothing, so a second Destroy has no
    // effect.
    delete s_instance;
    s_instance = nullptr;
}

ZCalcManager::~ZCalcManager()
{
    // The repository drops its services pointer first, so it cannot call into a manager whose
    // parser and scopes are already going.
    if (ZData::IRepository* repository = ZData::IRepository::Instance())
        repository->ClearCalculationServices();
    Shutdown(true);
    // Providers are borrowed: the list is emptied, nothing in it is deleted. Reset does not pass
    // here, so registered providers and display texts outlast it.
    m_providers.clear();
    m_displayTexts.clear();
}

// ---- Life cycle ----

void ZCalcManager::Initialise()
{
    m_localizedNames = false;
    FormulaPrintEnvironment environment = DefaultPrintEnvironment();
    environment.functions = &m_functions;
    m_printer = std::make_unique<FormulaTextPrinter>(environment);
    // The parser needs the checker and the scope set needs the parser, so the checker starts with
    // null questions; the setters below close the circle once the scope set exists.
    m_checker = std::make_unique<ZCalcExpressionChecker>(m_functions, nullptr);
    m_parser = std::make_unique<ZCalcParser>(m_functions, *m_checker, *m_printer);
    m_scopes = std::make_unique<CalcScopeSet>(m_parser.get(), ZData::IRepository::Instance());
    m_checker->SetQuestions(m_scopes.get());
    m_parser->SetScopeSet(m_scopes.get());
    m_printer->SetConfiguration(m_parser.get());
    // The lambda captures this manager, which owns the scope set and so outlives it. It answers
    // null for an expression without the access face.
    if (ZCalcDataSourceManager* sources = m_scopes->GetDataSourceSymbols())
        sources->SetDefinedSymbolOf([this](ZCalculationSupport::ICalculationExpression* expression) {
            ZCalcParserLib::ICalculationExpressionAccess* access = ToExpressionAccess(expression);
            return access ? access->GetTargetSymbol() : nullptr;
        });

    // The separator is read once here and kept by the parser, whereas GetSeparatorFlags asks the
    // locale on every call.
    m_parser->SetDecimalComma(ZLocaleSettings::Instance().GetDecimalSeparator() == QLatin1String(","));
    m_parser->SetFlagA(false);
    // At engine start the function table gets its language before the
    // names are entered, so only a published manager enters them.
    if (s_instance == this) {
        RegisterBuiltInFunctions();
        SetFunctionDisabled(kNegFunctionId, true);
    }

    // Both pointers are borrowed from the scope set, and Shutdown nulls them before that set is
    // destroyed.
    m_constants = m_scopes->GetOrCreateContainer(ScopeConstants, true);
    m_workbook = m_scopes->GetOrCreateContainer(ScopeWorkbook, true);
    DefineConstants(*m_constants);
    m_parser->SetCurrentScope(ScopeWorkbook);

    // Starts with no smoothing container, which AddSmoothedSourceExpression makes on first use,
    // and with -1 as target, which BeginSandbox reads as "none open".
    m_internal.reset();
    m_sandbox = nullptr;
    m_sandboxTarget = -1;
}

void ZCalcManager::Shutdown(bool dropSources)
{
    // Calculation workers evaluate the trees below and read the symbols they
    // point to: none may still run when those go.
    StopAllCalculations();
    if (m_parser)
        m_parser->Reset();
    // The rows go before the symbols their trees point to; a row detaches
    // its formula from its column, which waits for the column's workers.
    m_internal.reset();
    // Curve fits were constructed with references to the parser and the scope set, so they must be
    // destroyed while both exist.
    m_curveFits.clear();
    if (m_scopes) {
        // An open sandbox is dropped without a merge, so its edits are lost. CloseSandbox uses
        // m_scopes and must run before that is reset.
        if (m_sandboxTarget != -1)
            CloseSandbox();
        m_scopes->RemoveContainer(ScopeWorkbook);
        m_scopes->RemoveContainer(ScopeConstants);
        if (dropSources && m_scopes->GetDataSourceSymbols())
            m_scopes->GetDataSourceSymbols()->ResetSymbols();
    }
    m_constants = nullptr;
    m_workbook = nullptr;
    // The parser was constructed on the checker and the printer, so it goes before them.
    m_parser.reset();
    m_scopes.reset();
    m_checker.reset();
    m_printer.reset();
}

void ZCalcManager::Reset()
{
    // Initialise clears the localized-names flag, so a caller who wants those names has to call
    // SetUseLocalizedNames again afterwards.
    Shutdown(true);
    Initialise();
}

void ZCalcManager::DefineConstants(ZCalcScopeContainer& constants)
{
    const struct {
        const char* name;
        double value;
    } definitions[] = {{kPi, kPiValue}, {kE, kEValue}};
    for (const auto& definition : definitions)
        if (CalcSymbol* symbol = constants.FindOrCreateSymbol(definition.name)) {
            // The value sits in the symbol itself, marked as a number; no expression row is made
            // for a constant.
            symbol->stype = NumberSymbol;
            symbol->value = definition.value;
            symbol->euid = ZExperimentUIDManager::Instance().CreateUID();
        }
}

// ---- Parser faces and containers ----

ZCalcParserLib::ICalculationParser* ZCalcManager::GetCalculationParser()
{
    return m_parser.get();
}

ZCalcParserLib::ICalculationParserTester* ZCalcManager::GetParserTester()
{
    return m_parser.get();
}

ZCalcScopeContainer* ZCalcManager::GetScopeContainer(int scope)
{
    return m_scopes ? m_scopes->GetContainer(scope) : nullptr;
}

ZCalcParserLib::ICalculationExpressionAccess* ZCalcManager::FindDefiningExpression(CalcSymbol* symbol)
{
    // The symbol's own scope number selects the container; a null symbol or a scope without a
    // container gives null. viaTree only receives an output that is not used here.
    ZCalcScopeContainer* container = symbol ? GetScopeContainer(symbol->scope) : nullptr;
    bool viaTree = false;
    return container ? container->GetExpressionAccess(container->FindDefinition(symbol, false, viaTree)) : nullptr;
}

ZCalcParserLib::ICalculationExpressionAccess* ZCalcManager::GetSourceExpression(const QUuid& euid)
{
    ZData::IRepository* repository = ZData::IRepository::Instance();
    ZData::IDataSource* source = repository ? repository->GetDataSource(euid) : nullptr;
    if (!source || !IsComputedSourceType(source->GetDataSourceType()))
        return nullptr;
    const auto* calculation = dynamic_cast<const ZData::ICommonCalculationSource*>(source);
    return calculation ? ToExpressionAccess(calculation->GetExpression()) : nullptr;
}

bool ZCalcManager::RemoveExpressionByAccess(ZCalcParserLib::ICalculationExpressionAccess* expression,
                                            bool keepTarget)
{
    if (!expression)
        return false;
    int scope = -1;
    // GetPosition returns the row and fills in the scope. A negative row counts as "stored
    // nowhere" and leads to false.
    const int row = expression->GetPosition(scope);
    ZCalcScopeContainer* container = row >= 0 ? GetScopeContainer(scope) : nullptr;
    return container && container->RemoveExpression(row, keepTarget, nullptr);
}

ZCalcParserLib::ICalculationTransactionInfo* ZCalcManager::CreateTransactionInfo(int kind)
{
    // The manager keeps no pointer to the object, so releasing it falls to the caller.
    return new ZCalcTransactionInfo(kind);
}

// ---- Names ----

int ZCalcManager::IdentifyName(const QString& name, QUuid& euid, int& functionId)
{
    if (!m_parser)
        return 0;
    const QByteArray text = name.toUtf8();
    // Data sources come before functions, so a source named like a function hides it. The extra
    // comparison demands the exact bytes, so a symbol found under another spelling does not count.
    // Result 1 fills euid, 4 fills functionId, and 0 leaves both untouched.
    if (const CalcSymbol* source = m_scopes->FindDataSourceSymbol(text.constData()))
        if (source->name && text == source->name) {
            euid = source->euid;
            return 1;
        }
    if (const CalcSymbol* function = m_parser->FindSymbol(text.constData())) {
        functionId = function->ftype;
        return 4;
    }
    return 0;
}

bool ZCalcManager::GetSeparatorFlags(bool& decimalIsComma, bool& listIsComma)
{
    const ZLocaleSettings& locale = ZLocaleSettings::Instance();
    // The flags are independent: decimal "," with list ";" gives true and false, and a locale may
    // set both.
    decimalIsComma = locale.GetDecimalSeparator() == QLatin1String(",");
    listIsComma = locale.GetListSeparator() == QLatin1String(",");
    return true;
}

CalcSymbol* ZCalcManager::SelectLocalizedFunction(int functionId, CalcSymbol* symbol)
{
    // Prefers a symbol in the locale's language: first the one passed in, then the one under the
    // function table's name. If neither matches, the passed symbol is returned; only when that is
    // null does the table's symbol serve in whatever language it has.
    const int language = ZLocaleSettings::Instance().GetLanguageId();
    if (symbol && symbol->langId == language)
        return symbol;
    const char* name = m_functions.GetNameOfId(functionId);
    CalcSymbol* local = m_parser && name ? m_parser->FindSymbol(name) : nullptr;
    if (local && (local->langId == language || !symbol))
        return local;
    return symbol;
}

void ZCalcManager::RegisterBuiltInFunctions()
{
    if (m_parser)
        m_parser->RegisterFunctions();
}

void ZCalcManager::SetFunctionDisabled(int functionId, bool disabled)
{
    if (m_parser)
        m_parser->SetFunctionDisabled(functionId, disabled);
}

// ---- Faces ----

ZCalcParserLib::ICalculationExpressionAccess* ZCalcManager::ToExpressionAccess(
    ZCalculationSupport::ICalculationExpression* expression)
{
    return dynamic_cast<ZCalcParserLib::ICalculationExpressionAccess*>(expression);
}

ZCalcParserLib::IUserCurveFitExpressionAccess* ZCalcManager::ToUserCurveFitExpressionAccess(
    ZCalculationSupport::IUserCurveFitExpression* expression)
{
    return dynamic_cast<ZCalcParserLib::IUserCurveFitExpressionAccess*>(expression);
}

void ZCalcManager::RaiseExpressionRestored(ZCalcParserLib::ICalculationExpressionAccess* expression, int scope)
{
    // Without handlers the event arguments are not built at all.
    if (!expression || ExpressionRestored.HandlerCount() == 0)
        return;
    ZCalcParserLib::ZExpressionRestoredEventArgs arguments(expression, expression->GetTargetEUID(), scope);
    ExpressionRestored.Raise(*this, arguments);
}

// ---- User curve fits ----

ZUserCurveFitExpression* ZCalcManager::CreateUserCurveFitExpression()
{
    if (!m_parser)
        return nullptr;
    // The vector holds pointers, so its growth does not move the expressions and the returned
    // address stays good until DeleteUserCurveFitExpression or Shutdown.
    m_curveFits.push_back(std::make_unique<ZUserCurveFitExpression>(*m_parser, *m_scopes));
    return m_curveFits.back().get();
}

void ZCalcManager::DeleteUserCurveFitExpression(ZUserCurveFitExpression* expression)
{
    // Compares addresses without dereferencing the argument, so even a pointer to an already
    // deleted formula is merely not found.
    const auto at = std::find_if(m_curveFits.begin(), m_curveFits.end(),
                                 [expression](const auto& owned) { return owned.get() == expression; });
    if (expression && at != m_curveFits.end())
        m_curveFits.erase(at);
}
