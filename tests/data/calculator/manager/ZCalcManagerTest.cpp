/*
 * Drives the calculation manager through its life cycle, its scopes and sandboxes, its function
 * names and providers, and the formulas attached to columns. The manager is a singleton that hooks
 * itself into the repository singleton, so the tests that build both by hand create the repository
 * first and destroy it last. The fixture tests work on a ready manager, its repository and a
 * column called Voltage. Most of them run a table of cases through one call and compare the answer
 * as well as the state left behind in the parser, the scope containers or the columns. Small fakes
 * stand in for providers, event listeners and computed columns, and they record what the manager
 * asks of them.
 */
#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <limits>
#include <memory>

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "core/text/ZLocaleSettings.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/expressions/ICalculationTransactionInfo.h"
#include "data/calculator/expressions/ZCalcExpression.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/expressions/ZUserCurveFitExpression.h"
#include "data/calculator/manager/CalcManagerFixture.h"
#include "data/calculator/manager/SourceProvider.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"
#include "data/calculator/tree/ASTNode.h"
#include "data/calculator/tree/CalcRepositoryBridge.h"
#include "data/calculator/tree/CalcScopeSet.h"
#include "data/calculator/tree/ZCalcChecker.h"
#include "data/values/ZDataToken.h"

namespace CalculatorTest {
namespace {

// Matches the function "neg" by id. FunctionIdOf cannot supply it, because a disabled function has
// no symbol in the parser and the lookup would give -1.
constexpr int kNegId = 63;
// The UTF-8 bytes of the Greek letter, written as escapes so that they do not depend on the
// encoding the compiler assumes for the source.
constexpr char kPi[] = "\xCF\x80";

// Reads the id from the parser's live symbol table, so a name answers with its id while it is
// entered and with -1 otherwise. Tests use this instead of fixed ids, and it has to be called
// after the functions are entered.
int FunctionIdOf(ZCalcManager& manager, const char* name)
{
    const CalcSymbol* symbol = manager.GetParser()->FindSymbol(name);
    return symbol ? symbol->ftype : -1;
}

// ---- Creation, initialisation, reset ----

TEST(CalcManagerLifetime, CreatePublishesOnceRegisteredAndDestroyClearsTheRepository)
{
    // Declared first so that it is destroyed last: the locale stays in force until both singletons
    // have been taken down by the explicit calls below.
    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    ZDataRepository::Create();
    ZDataRepository* repository = ZDataRepository::Instance();
    EXPECT_EQ(ZCalcManager::Instance(), nullptr);

    // The repository has to exist by now, since creating the manager also hands its calculation
    // services to the repository, as the comparison of the two pointers checks.
    ZCalcManager::Create();
    ZCalcManager* manager = ZCalcManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(repository->GetCalculationServices(), manager->GetCalculationServices());
    ZCalcManager::Create();
    EXPECT_EQ(ZCalcManager::Instance(), manager) << "a second Create does nothing";

    // Destroying the manager must also clear the pointer the repository holds; otherwise the
    // repository would go on offering services of a deleted object. This is why the manager goes
    // first.
    ZCalcManager::Destroy();
    EXPECT_EQ(ZCalcManager::Instance(), nullptr);
    EXPECT_EQ(repository->GetCalculationServices(), nullptr);
    // With no instance left, a further Destroy must be harmless.
    ZCalcManager::Destroy();
    ZDataRepository::Destroy();
}

TEST(CalcManagerLifetime, FunctionsAreEnteredOnlyByResetWithNegDisabled)
{
    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    ZDataRepository::Create();
    ZCalcManager::Create();
    ZCalcManager* manager = ZCalcManager::Instance();
    EXPECT_EQ(manager->GetParser()->FindSymbol("sin"), nullptr) << "Create leaves the names to Reset";

    // Reset enters the built-in names but leaves out the disabled ones, so "sin" appears and "neg"
    // does not.
    manager->Reset();
    EXPECT_NE(manager->GetParser()->FindSymbol("sin"), nullptr);
    EXPECT_EQ(manager->GetParser()->FindSymbol("neg"), nullptr);
    // Enabling a function enters its name at once; no second Reset is needed before the lookup.
    manager->SetFunctionDisabled(kNegId, false);
    EXPECT_NE(manager->GetParser()->FindSymbol("neg"), nullptr);
    ZCalcManager::Destroy();
    ZDataRepository::Destroy();
}

TEST_F(CalcManagerTest, InitialiseMakesScopesTwoAndOneWithTheConstantsAndStartsInScopeOne)
{
    // Scopes 2 and 1 exist from the start. The other three scope numbers are valid to ask for and
    // answer null, so callers have to check the container they get.
    EXPECT_NE(manager->GetScopeContainer(ZCalcManager::ScopeConstants), nullptr);
    EXPECT_NE(manager->GetScopeContainer(ZCalcManager::ScopeWorkbook), nullptr);
    EXPECT_EQ(manager->GetScopeContainer(ZCalcManager::ScopeInternal), nullptr) << "never in the scope set";
    EXPECT_EQ(manager->GetScopeContainer(ZCalcManager::ScopeCurveFit), nullptr);
    EXPECT_EQ(manager->GetScopeContainer(ZCalcManager::ScopeSandbox), nullptr);
    EXPECT_EQ(manager->GetParser()->GetCurrentScope(), ZCalcManager::ScopeWorkbook);
    EXPECT_FALSE(manager->GetParser()->GetFlagA());
    EXPECT_EQ(manager->GetSandboxTargetScope(), -1);

    const struct {
        const char* name;
        double value;
    } constants[] = {{kPi, 3.141592653589793}, {"e", 2.718281828459045}};
    // Holds copies of the EUIDs, not pointers to symbols, so the old values can still be compared
    // after the reset below. A size of 2 also proves that the two constants do not share one.
    QSet<QUuid> euids;
    for (const auto& constant : constants) {
        const CalcSymbol* symbol = manager->GetScopeContainer(2)->FindSymbol(constant.name);
        ASSERT_NE(symbol, nullptr) << constant.name;
        EXPECT_EQ(symbol->stype, NumberSymbol);
        // Exact equality is intended: the literals in the table must give the very same doubles as
        // the manager's constants.
        EXPECT_EQ(symbol->value, constant.value);
        EXPECT_EQ(symbol->scope, 2);
        EXPECT_FALSE(symbol->euid.isNull());
        euids.insert(symbol->euid);
    }
    EXPECT_EQ(euids.size(), 2);

    manager->Reset();
    // The symbol is looked up afresh, because a pointer obtained before the reset cannot be relied
    // on.
    const CalcSymbol* pi = manager->GetScopeContainer(2)->FindSymbol(kPi);
    ASSERT_NE(pi, nullptr);
    EXPECT_FALSE(euids.contains(pi->euid)) << "each initialisation draws new EUIDs";
}

// Name lookup goes beyond the current scope, while a definition stays in it: "y" is created in
// scope 1, and "e" is read from scope 2 without a copy being made in scope 1.
TEST_F(CalcManagerTest, FormulasOfTheWorkbookReadTheConstants)
{
    ZCalcParser* parser = manager->GetParser();
    parser->Reset();
    parser->Parse(QStringLiteral("y = 2*e + [Voltage]"), 0);
    EXPECT_EQ(parser->GetErrorCode(), 0);
    const CalcSymbol* y = manager->GetScopeContainer(1)->FindSymbol("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->scope, 1);
    EXPECT_EQ(manager->GetScopeContainer(1)->FindSymbol("e"), nullptr) << "e is found in scope 2";
    parser->Reset();
}

// A literal reads as the C library reads it: beyond the range of a double
// it is an infinity, below it 0, and never a 0 for a huge number.
TEST_F(CalcManagerTest, LiteralsOutsideTheRangeOfADoubleReadAsTheCLibraryReadsThem)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Worked cases: 1e400 lies above the largest double, about 1.8e308, so it reads as infinity
    // and 2 times it stays infinity. 1e-400 lies below the smallest denormal, about 4.9e-324, and
    // reads as 0. The last two rows sit exactly on those limits and must survive unchanged. The
    // names skip "e", which is already a constant in scope 2.
    const struct {
        const char* formula;
        double value;
    } cases[] = {{"a = 1e999", infinity},
                 {"b = -1e999", -infinity},
                 {"c = 2 * 1e400", infinity},
                 {"d = 1e-400", 0.0},
                 {"f = 1.7976931348623157e308", std::numeric_limits<double>::max()},
                 {"g = 4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()}};
    ZCalcParser* parser = manager->GetParser();
    auto* workbook = dynamic_cast<ZCalcScopeContainer*>(manager->GetScopeContainer(1));
    ASSERT_NE(workbook, nullptr);
    for (const auto& c : cases) {
        // The answer is the row of the stored formula in the workbook container, and a negative
        // one means that nothing was stored, so it is checked before it is used as an index.
        const int row = parser->ParseAndStore(QString::fromLatin1(c.formula), 1, -1, false, QUuid(), nullptr);
        ASSERT_GE(row, 0) << c.formula;
        const ZCalcScopedExpression* stored = workbook->GetRow(row);
        ASSERT_NE(stored, nullptr) << c.formula;
        // A value means something only for a valid formula, so the validity is checked beside it.
        // Comparing infinities with equality works; a NaN would fail the next check.
        EXPECT_EQ(stored->GetValidity(), 0) << c.formula;
        EXPECT_EQ(stored->GetConstantValue(), c.value) << c.formula;
    }
    parser->Reset();
}

TEST(CalcManagerLocale, DecimalCommaAndSeparatorFlagsFollowTheLocale)
{
    const struct {
        TestSupport::LocaleKind kind;
        bool decimalComma;
    } cases[] = {{TestSupport::LocaleKind::Neutral, false}, {TestSupport::LocaleKind::German, true}};
    for (const auto& c : cases) {
        // Lives for one pass of the loop. Both singletons are created after it and destroyed
        // before it ends, so the next case starts with nothing read under the previous locale.
        TestSupport::TestLocale locale{c.kind};
        ZDataRepository::Create();
        ZCalcManager::Create();
        ZCalcManager* manager = ZCalcManager::Instance();
        EXPECT_EQ(manager->GetParser()->GetDecimalComma(), c.decimalComma);
        // Starts as the opposite of the expected answer, so a call that returns true without
        // writing the flag is caught.
        bool decimalIsComma = !c.decimalComma;
        bool listIsComma = false;
        EXPECT_TRUE(manager->GetSeparatorFlags(decimalIsComma, listIsComma));
        EXPECT_EQ(decimalIsComma, c.decimalComma);
        EXPECT_EQ(listIsComma, ZLocaleSettings::Instance().GetListSeparator() == QLatin1String(","));
        ZCalcManager::Destroy();
        ZDataRepository::Destroy();
    }
}

// ---- Sandboxes ----

TEST_F(CalcManagerTest, SandboxesOpenOnceAndCloseBackToTheSavedScope)
{
    enum Step { Begin1, Begin1Again, Begin3, Cancel, CancelAgain, Commit, Reset };
    // The rows form one sequence, and each starts from the state the previous one left. For
    // example, Begin1 opens a sandbox for scope 1 and moves the parser to scope 5; Begin1Again is
    // refused and leaves that sandbox open; Cancel puts the parser back in scope 1. A target of -1
    // means that no sandbox is open.
    const struct {
        Step step;
        bool answer;
        int targetAfter;
        int parserScopeAfter;
    } steps[] = {
        {Commit, false, -1, 1},      {Begin3, false, -1, 1}, {Begin1, true, 1, 5}, {Begin1Again, false, 1, 5},
        {Cancel, true, -1, 1},       {CancelAgain, false, -1, 1}, {Begin1, true, 1, 5}, {Commit, false, -1, 1},
        {Begin1, true, 1, 5},        {Reset, false, -1, 1},
    };
    QList<QUuid> euids;
    QMap<int, QUuid> origins;
    int index = 0;
    for (const auto& s : steps) {
        bool answer = false;
        switch (s.step) {
        case Begin1:
        case Begin1Again: answer = manager->BeginSandbox(1, false, true); break;
        case Begin3: answer = manager->BeginSandbox(3, false, true); break;
        case Cancel:
        case CancelAgain: answer = manager->CancelSandbox(); break;
        case Commit:
            // The answer of a commit is the merge's; only the closing is checked.
            manager->CommitSandbox(euids, origins);
            // Makes the comparison below pass whatever the commit answers, so the answer column of
            // the Commit rows carries no meaning.
            answer = s.answer;
            break;
        // Reset gives no answer, so the local stays false, as its row says. What counts here is
        // that it closes an open sandbox.
        case Reset: manager->Reset(); break;
        }
        EXPECT_EQ(answer, s.answer) << "step " << index;
        EXPECT_EQ(manager->GetSandboxTargetScope(), s.targetAfter) << "step " << index;
        EXPECT_EQ(manager->GetParser()->GetCurrentScope(), s.parserScopeAfter) << "step " << index;
        // The container of scope 5 must exist exactly as long as a target scope is set; one
        // without the other would be a half-open sandbox.
        EXPECT_EQ(manager->GetScopeContainer(5) != nullptr, s.targetAfter != -1) << "step " << index;
        ++index;
    }
}

TEST_F(CalcManagerTest, ASandboxRestoresTheScopeThatWasCurrentWhenItOpened)
{
    // Differs on purpose from the target scope 1 passed below. If cancelling went back to the
    // target instead of the saved scope, the last check would see 1 and not 2.
    manager->GetParser()->SetCurrentScope(2);
    ASSERT_TRUE(manager->BeginSandbox(1, true, false));
    manager->GetParser()->Reset();
    manager->GetParser()->Parse(QStringLiteral("s = 4"), 0);
    EXPECT_NE(manager->GetScopeContainer(5)->FindSymbol("s"), nullptr) << "the parser works in the sandbox";
    manager->GetParser()->Reset();
    EXPECT_TRUE(manager->CancelSandbox());
    EXPECT_EQ(manager->GetParser()->GetCurrentScope(), 2);
}

// ---- Names ----

TEST_F(CalcManagerTest, IdentifyNameTellsColumnsFromFunctions)
{
    // The answers are 1 for a column, 4 for a function and 0 for neither. A column is recognised
    // only in brackets, so a bare Voltage gives 0, while functions are matched without regard to
    // case, so "SQRT" gives the id of "sqrt". A disabled function such as "neg" counts as unknown.
    const struct {
        const char* name;
        int answer;
        bool voltageEuid;
        const char* function;
    } cases[] = {
        {"[Voltage]", 1, true, nullptr}, {"sin", 4, false, "sin"}, {"SQRT", 4, false, "sqrt"},
        {"Voltage", 0, false, nullptr},  {"neg", 0, false, nullptr}, {"nothing", 0, false, nullptr},
        {"[Missing]", 0, false, nullptr},
    };
    for (const auto& c : cases) {
        // Both outputs start at the values expected for a name that does not match, so a stray
        // write to the wrong output shows up as a mismatch.
        QUuid euid;
        int functionId = -1;
        EXPECT_EQ(manager->IdentifyName(QString::fromUtf8(c.name), euid, functionId), c.answer) << c.name;
        EXPECT_EQ(euid, c.voltageEuid ? voltage->GetEUID() : QUuid()) << c.name;
        EXPECT_EQ(functionId, c.function ? FunctionIdOf(*manager, c.function) : -1) << c.name;
    }
}

TEST_F(CalcManagerTest, SelectLocalizedFunctionPrefersTheLocalesLanguage)
{
    const int sqrtId = FunctionIdOf(*manager, "sqrt");
    const quint16 locale = static_cast<quint16>(ZLocaleSettings::Instance().GetLanguageId());
    // This is the symbol in the parser's own table, not a copy. The loop below rewrites its
    // language, and the manager sees that change.
    CalcSymbol* parsers = manager->GetParser()->FindSymbol("sqrt");
    ASSERT_NE(parsers, nullptr);

    CalcSymbol foreign;
    // Flipping one bit gives a language that differs from the locale's, whichever locale the test
    // runs under.
    foreign.langId = static_cast<quint16>(locale ^ 0x400);
    CalcSymbol local;
    local.langId = locale;

    // The order of preference the rows pin down: the given symbol if it is in the locale's
    // language, then the parser's symbol if that one is, then the given symbol in any language,
    // and the parser's symbol when none was given.
    const struct {
        quint16 tableLanguage;
        CalcSymbol* given;
        CalcSymbol* expected;
        const char* what;
    } cases[] = {
        {locale, &local, &local, "the given symbol is in the locale's language"},
        {locale, &foreign, parsers, "the parser's symbol is"},
        {locale, nullptr, parsers, "no symbol given"},
        {static_cast<quint16>(locale ^ 0x400), &foreign, &foreign, "neither is: the given one stays"},
        {static_cast<quint16>(locale ^ 0x400), nullptr, parsers, "no symbol given, any language"},
    };
    for (const auto& c : cases) {
        parsers->langId = c.tableLanguage;
        EXPECT_EQ(manager->SelectLocalizedFunction(sqrtId, c.given), c.expected) << c.what;
    }
}

// ---- Source providers ----

class FakeProvider final : public SourceProvider {
public:
    // Notes the question before checking the EUID, so the log also shows the providers that were
    // asked and declined. The output is written only on success.
    bool GetSourceType(const QUuid& euid, int& type) override
    {
        asked << QStringLiteral("type");
        if (euid != supplied)
            return false;
        type = sourceType;
        return true;
    }
    bool FindUnit(const QUuid&, const QString&, int&) override { return false; }
    bool FindDataSet(const QUuid&, const QString&, QUuid&) override { return false; }
    bool GetDataGroup(const QUuid&, const QUuid&, int&, int&) override { return false; }
    // Fills both outputs and still answers false, which lets a test tell whether the caller acts
    // on the answer or just takes the values.
    bool GetDataSetInfo(const QUuid&, int& dataSetCount, bool& followsRuns) override
    {
        asked << QStringLiteral("info");
        dataSetCount = 3;
        followsRuns = true;
        return false;
    }
    // Hands out the names even when it reports failure, so a caller that ignored the answer would
    // register them and be noticed.
    bool ListFunctionNames(QList<ProviderFunctionName>& out) override
    {
        out = names;
        return listable;
    }
    bool SuppliesSource(const QUuid& euid) override { return euid == supplied; }

    QList<ProviderFunctionName> names;
    bool listable = true;
    // Drawn anew for each provider, so two fakes never claim the same source.
    QUuid supplied = QUuid::createUuid();
    int sourceType = 1000;
    // The questions in the order they came. Just the type and info queries are logged.
    QStringList asked;
};

TEST_F(CalcManagerTest, ProvidersRegisterTheirFunctionNamesAndCountClashesNegative)
{
    const int sqrtId = FunctionIdOf(*manager, "sqrt");
    const int sinId = FunctionIdOf(*manager, "sin");
    const int cosId = FunctionIdOf(*manager, "cos");
    // The answer is the number of new names, unless names clash, in which case it is the negated
    // number of clashes. In the third row "wave" is new and "sin" is claimed for another id: the
    // result is -1, not 1 - 1 = 0. Repeating a built-in name with its own id is neither new nor a
    // clash.
    const struct {
        QList<ProviderFunctionName> names;
        bool listable;
        int answer;
        const char* what;
    } cases[] = {
        {{{QStringLiteral("root2"), sqrtId, 0x409}, {QStringLiteral("root3"), sqrtId, 0x407}}, true, 2, "two new"},
        {{{QStringLiteral("sin"), sinId, 0x409}}, true, 0, "a built-in name of the same id"},
        {{{QStringLiteral("wave"), sinId, 0x409}, {QStringLiteral("sin"), cosId, 0x409}}, true, -1, "one clash"},
        {{{QStringLiteral("never"), sinId, 0x409}}, false, 0, "a list that fails"},
    };
    // The manager is given plain pointers, so each provider sits in its own allocation. When the
    // vector grows, the owning pointers move and the registered addresses stay the same.
    std::vector<std::unique_ptr<FakeProvider>> providers;
    for (const auto& c : cases) {
        providers.push_back(std::make_unique<FakeProvider>());
        providers.back()->names = c.names;
        providers.back()->listable = c.listable;
        EXPECT_EQ(manager->AddSourceProvider(providers.back().get()), c.answer) << c.what;
    }
    const CalcSymbol* root3 = manager->GetParser()->FindSymbol("root3");
    ASSERT_NE(root3, nullptr);
    EXPECT_EQ(root3->ftype, sqrtId);
    EXPECT_EQ(root3->langId, 0x407);
    // The provider supplies a name, an id and a language; the number of parameters is taken from
    // the function table by the id.
    EXPECT_EQ(root3->parameterCount, manager->GetFunctionTable()->GetArgumentCountOfId(sqrtId));
    EXPECT_EQ(manager->GetParser()->FindSymbol("sin")->ftype, sinId) << "a clash changes nothing";
    // A clash or a failed list does not keep a provider out: all four are registered.
    EXPECT_EQ(manager->GetSourceProviders().size(), 4);
}

TEST_F(CalcManagerTest, ADuplicateOrUnknownProviderChangesNothingAndAnswersNoCount)
{
    FakeProvider provider;
    provider.names = {{QStringLiteral("root2"), FunctionIdOf(*manager, "sqrt"), 0x409}};
    FakeProvider stranger;
    ASSERT_EQ(manager->AddSourceProvider(&provider), 1);

    // The refusal has a value of its own because 0 and negative numbers are real answers of this
    // call: no new names, and a count of clashes.
    EXPECT_EQ(manager->AddSourceProvider(&provider), ZCalcManager::NoProviderChange);
    EXPECT_EQ(manager->GetSourceProviders().size(), 1);
    EXPECT_EQ(manager->RemoveSourceProvider(&stranger), ZCalcManager::NoProviderChange);
    EXPECT_EQ(manager->AddSourceProvider(nullptr), ZCalcManager::NoProviderChange);
    EXPECT_LT(ZCalcManager::NoProviderChange, -FunctionTable::kFunctionCount * 1000)
        << "no count of names, positive or negated, can reach it";

    // Removal answers with the number of names it took out, here the one that was added.
    EXPECT_EQ(manager->RemoveSourceProvider(&provider), 1);
    EXPECT_EQ(manager->GetParser()->FindSymbol("root2"), nullptr);
    EXPECT_TRUE(manager->GetSourceProviders().isEmpty());
}

TEST_F(CalcManagerTest, RemovingAProviderKeepsTheBuiltInNamesItRepeated)
{
    FakeProvider provider;
    const int sinId = FunctionIdOf(*manager, "sin");
    // The provider lists two names but adds one, since "sin" with this id is already there.
    // Removal therefore cannot simply delete every listed name: that would take the built-in "sin"
    // away from all formulas.
    provider.names = {{QStringLiteral("sin"), sinId, 0x409}, {QStringLiteral("wave"), sinId, 0x409}};
    ASSERT_EQ(manager->AddSourceProvider(&provider), 1);
    EXPECT_EQ(manager->RemoveSourceProvider(&provider), 1);
    EXPECT_NE(manager->GetParser()->FindSymbol("sin"), nullptr);
    EXPECT_EQ(manager->GetParser()->FindSymbol("wave"), nullptr);
}

TEST_F(CalcManagerTest, ProvidersStayAcrossResetButTheirNamesMustBeAddedAgain)
{
    FakeProvider provider;
    provider.names = {{QStringLiteral("root2"), FunctionIdOf(*manager, "sqrt"), 0x409}};
    manager->AddSourceProvider(&provider);
    // Reset drops the provider's names from the parser but leaves the list of providers alone, so
    // afterwards a provider can be registered while its names are unknown.
    manager->Reset();
    EXPECT_EQ(manager->GetSourceProviders().size(), 1);
    EXPECT_EQ(manager->GetParser()->FindSymbol("root2"), nullptr);
}

TEST_F(CalcManagerTest, ExternalSourcesAreAskedOfTheProvidersInOrder)
{
    FakeProvider first;
    FakeProvider second;
    // Differs from the default type of the first provider, so the type that comes back tells which
    // of the two answered.
    second.sourceType = 1007;
    manager->AddSourceProvider(&first);
    manager->AddSourceProvider(&second);
    ZCalculationSupport::ICalculationServices* services = repository->GetCalculationServices();
    ASSERT_NE(services, nullptr);

    int type = 0;
    int count = 0;
    bool follows = false;
    // The first provider declines the type, so it is not asked for anything more. The second gives
    // the type and is then asked for the data set count and the run flag.
    EXPECT_TRUE(services->GetExternalSourceInfo(second.supplied, type, count, follows));
    EXPECT_EQ(type, 1007);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(follows);
    EXPECT_EQ(first.asked, QStringList{QStringLiteral("type")});
    EXPECT_EQ(second.asked, (QStringList{QStringLiteral("type"), QStringLiteral("info")}))
        << "the info's own answer is not looked at";

    // An EUID that none of the providers supplies gives false, and a column of the repository does
    // not count as external.
    EXPECT_FALSE(services->GetExternalSourceInfo(QUuid::createUuid(), type, count, follows));
    EXPECT_TRUE(services->IsExternalSource(first.supplied));
    EXPECT_FALSE(services->IsExternalSource(voltage->GetEUID()));
}

// ---- Display texts, records, faces ----

TEST_F(CalcManagerTest, DisplayTextsAreStoredByKey)
{
    // A key without a text reads as an empty string. Setting a key twice keeps the later text, and
    // other keys are not affected.
    EXPECT_EQ(manager->GetDisplayText(0), QString());
    manager->SetDisplayText(1, QStringLiteral("of"));
    manager->SetDisplayText(1, QStringLiteral("from"));
    EXPECT_EQ(manager->GetDisplayText(1), QStringLiteral("from"));
    EXPECT_EQ(manager->GetDisplayText(0), QString());
}

TEST_F(CalcManagerTest, TransactionRecordsCarryTheirKind)
{
    for (int kind : {0, 3, 4}) {
        // The caller owns the record it gets, so it is taken into a unique_ptr at once.
        std::unique_ptr<ZCalcParserLib::ICalculationTransactionInfo> info(manager->CreateTransactionInfo(kind));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetKind(), kind);
    }
}

TEST_F(CalcManagerTest, TheThreeFacesReachEachOther)
{
    ZCalculationSupport::ICalculationServices* services = manager->GetCalculationServices();
    ASSERT_NE(services, nullptr);
    ZCalculationSupport::IUserCurveFitExpressionService* fits = services->GetUserCurveFitExpressionService();
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits, manager->GetUserCurveFitExpressionService());
    // The cast turns the parser into its interface pointer, so that both sides of the comparison
    // have the same type and any base class offset is applied.
    EXPECT_EQ(manager->GetCalculationParser(), static_cast<ZCalcParserLib::ICalculationParser*>(manager->GetParser()));
    EXPECT_NE(manager->GetParserTester(), nullptr);
    EXPECT_EQ(manager->ToExpressionAccess(nullptr), nullptr);
}

TEST_F(CalcManagerTest, CurveFitExpressionsAreMadeAndDeletedByTheService)
{
    ZUserCurveFitExpression* fit = manager->CreateUserCurveFitExpression();
    ASSERT_NE(fit, nullptr);
    EXPECT_NE(manager->ToUserCurveFitExpressionAccess(fit), nullptr);
    ZUserCurveFitExpression* other = manager->CreateUserCurveFitExpression();
    EXPECT_NE(other, fit);
    manager->DeleteUserCurveFitExpression(nullptr);
    manager->DeleteUserCurveFitExpression(fit);
    // Deleting the same pointer twice must be harmless, so the service has to recognise its own
    // expressions by address and ignore one it no longer holds.
    manager->DeleteUserCurveFitExpression(fit);
    // Compared with null and not with the first expression, because a new object may be given the
    // address of a deleted one.
    ZUserCurveFitExpression* third = manager->CreateUserCurveFitExpression();
    EXPECT_NE(third, nullptr);
}

class RestoredListener : public ZEventHandlerHost {
public:
    // Copies the arguments out during the call, because the test looks at them after the event has
    // returned.
    void OnRestored(ZCalcParserLib::ICalculationManager& sender, ZCalcParserLib::ZExpressionRestoredEventArgs& args)
    {
        senders.push_back(&sender);
        expressions.push_back(args.GetExpression());
        euids.push_back(args.GetTargetEUID());
        scopes.push_back(args.GetScope());
    }
    // The four vectors grow together, so one index describes one event in all of them.
    std::vector<ZCalcParserLib::ICalculationManager*> senders;
    std::vector<ZCalcParserLib::ICalculationExpressionAccess*> expressions;
    std::vector<QUuid> euids;
    std::vector<int> scopes;
};

TEST_F(CalcManagerTest, ExpressionRestoredIsRaisedOnlyWithAFormulaAndASubscriber)
{
    ZCalcScopedExpression formula(manager->GetScopeContainer(1), nullptr);
    // Raised while nobody subscribes: this must do nothing, and in particular not fail.
    manager->RaiseExpressionRestored(&formula, 1);

    RestoredListener listener;
    const ZTwoArgDelegate<RestoredListener, RestoredListener, ZCalcParserLib::ICalculationManager&,
                          ZCalcParserLib::ZExpressionRestoredEventArgs&>
        delegate(&listener, &RestoredListener::OnRestored);
    manager->ExpressionRestored.AddHandler(delegate);
    manager->RaiseExpressionRestored(nullptr, 1);
    EXPECT_TRUE(listener.senders.empty());
    // The scope passed here is 5 although the formula belongs to the container of scope 1. The
    // event must carry the caller's scope, not one derived from the formula.
    manager->RaiseExpressionRestored(&formula, 5);
    ASSERT_EQ(listener.senders.size(), 1u);
    EXPECT_EQ(listener.senders[0], manager);
    EXPECT_EQ(listener.expressions[0], &formula);
    EXPECT_EQ(listener.euids[0], formula.GetTargetEUID());
    EXPECT_EQ(listener.scopes[0], 5);
    // The listener is a local of this test, so its handler is taken off before it goes out of
    // scope and the event would be left calling a dead object.
    manager->ExpressionRestored.RemoveHandler(delegate);
}

// ---- Formulas of columns ----

// A computed column of any type holding a formula.
class FormulaColumn final : public TestSupport::TestColumn, public ZData::ICommonCalculationSource {
public:
    FormulaColumn(int sourceType, ZCalculationSupport::ICalculationExpression* expression)
        : TestColumn(sourceType), m_expression(expression)
    {
    }
    bool HasExpression() const override { return true; }
    // Replaces the pointer and ignores both flags. Passing null is how a formula is taken off the
    // column.
    void SetExpression(ZCalculationSupport::ICalculationExpression* expression, bool, bool) override
    {
        m_expression = expression;
    }
    ZCalculationSupport::ICalculationExpression* GetExpression() const override { return m_expression; }
    // Remembers the announced input, so a test can see that the column was told and which EUID it
    // was given.
    void NotifyInputTypeChanging(const QUuid& input, bool) override { m_changingTo = input; }
    void NotifyCalculationChanged() override {}
    void SetCalculationFlag(bool) override {}
    bool GetCalculationFlag() const override { return false; }

    QUuid ChangingTo() const { return m_changingTo; }

private:
    // Not owned. The tests put one formula from the stack on several columns, so deleting it here
    // would be wrong.
    ZCalculationSupport::ICalculationExpression* m_expression;
    // Null until the column is notified, which is what the tests expect of a column that was left
    // alone.
    QUuid m_changingTo;
};

// A formula moved to another column leaves the computed column it was on,
// and the new column takes its name: for the three kinds that carry a
// formula of their own, and for no other.
TEST_F(CalcManagerTest, AFormulaMovedOffAComputedColumnLeavesItAndNamesTheNewColumn)
{
    ZCalcScopedExpression formula(manager->GetScopeContainer(1), nullptr);
    // With type 101 the call answers true, the old column loses its formula and is told the new
    // EUID, and the new column is renamed from "before" to "moved". With type 1016 it answers
    // false and the formula, the notification and the name must all be as they were.
    const struct {
        int type;
        bool handsOver;
    } cases[] = {{101, true}, {1005, true}, {1007, true}, {1016, false}, {1017, false}};
    for (const auto& c : cases) {
        auto* old = new FormulaColumn(c.type, &formula);
        repository->RegisterNewMeasurement(QString::number(c.type), old);
        auto* input = new TestSupport::TestColumn(1001);
        repository->RegisterNewMeasurement(QStringLiteral("before"), input);

        EXPECT_EQ(ZCalcParserLib::ChangeInputKind(old->GetEUID(), input->GetEUID(), QStringLiteral("moved"), true,
                                                  false),
                  c.handsOver)
            << c.type;
        EXPECT_EQ(old->GetExpression(), c.handsOver ? nullptr : &formula) << c.type;
        EXPECT_EQ(old->ChangingTo(), c.handsOver ? input->GetEUID() : QUuid()) << c.type;
        EXPECT_EQ(input->GetLongName(), c.handsOver ? QStringLiteral("moved") : QStringLiteral("before")) << c.type;
    }
}

TEST_F(CalcManagerTest, GetSourceExpressionAnswersForTheComputedColumnTypes)
{
    ZCalcScopedExpression formula(manager->GetScopeContainer(1), nullptr);
    // More types are accepted here than for moving a formula: 1016 and 1017 answer too. Types 1000
    // and 1018 give null although the object does hold a formula, so the source type decides and
    // not the mere presence of the interface.
    const struct {
        int type;
        bool found;
    } cases[] = {{101, true}, {1005, true}, {1007, true}, {1016, true}, {1017, true}, {1000, false}, {1018, false}};
    for (const auto& c : cases) {
        // Registered rather than added: the face's add refuses a cross-run
        // column (the repository makes those itself) and would leave it
        // unregistered and unowned. The registry owns it, or deletes it.
        auto* column = new FormulaColumn(c.type, &formula);
        // Read before registering, because the column may already be deleted afterwards if the
        // registry refuses it.
        const QUuid euid = column->GetEUID();
        repository->RegisterNewMeasurement(QString::number(c.type), column);
        // Without this check, the rows that expect null would also pass for a column that never
        // got into the registry.
        ASSERT_NE(repository->GetDataSource(euid), nullptr) << c.type << " is in the registry";
        EXPECT_EQ(manager->GetSourceExpression(euid), c.found ? &formula : nullptr) << c.type;
    }
    EXPECT_EQ(manager->GetSourceExpression(QUuid::createUuid()), nullptr);
    EXPECT_EQ(manager->GetSourceExpression(voltage->GetEUID()), nullptr);
}

TEST_F(CalcManagerTest, RemovingAFormulaByItsFaceNeedsARowAndAContainer)
{
    EXPECT_FALSE(manager->RemoveExpressionByAccess(nullptr, false));
    // Knows its container but was not stored in one of its rows. Removal must answer false and
    // must not delete it, as it lives on the stack.
    ZCalcScopedExpression unplaced(manager->GetScopeContainer(1), nullptr);
    EXPECT_FALSE(manager->RemoveExpressionByAccess(&unplaced, false));
    EXPECT_EQ(manager->FindDefiningExpression(nullptr), nullptr);
}

// ---- Smoothing formulas ----

TEST_F(CalcManagerTest, SmoothFormulasAreBuiltOverTheSourceSymbol)
{
    // The expected tree is a FunctionCall with the symbol "smooth" on its left and an ArgumentList
    // on its right. The list holds the Number 5 and then the Reference to the column, whose right
    // side is a ReferenceUnit with 3. The null data set adds no further node.
    ZCalcExpression* built = manager->BuildSmoothExpression(5, voltage->GetEUID(), 3, QUuid());
    ASSERT_NE(built, nullptr);
    // The built expression belongs to the caller and is in no container, so it has to be deleted
    // here.
    std::unique_ptr<ZCalcExpression> expression(built);
    const ASTNode* call = expression->GetRoot();
    // The kind is asserted before going deeper, because it tells which member of left and right
    // can be read: a symbol, a node, a number or an integer.
    ASSERT_EQ(call->kind, FunctionCall);
    EXPECT_EQ(call->left.symbol, manager->GetParser()->FindSymbol("smooth"));
    const ASTNode* arguments = call->right.node;
    ASSERT_EQ(arguments->kind, ArgumentList);
    ASSERT_EQ(arguments->left.node->kind, Number);
    EXPECT_EQ(arguments->left.node->left.number, 5.0);
    const ASTNode* reference = arguments->right.node;
    ASSERT_EQ(reference->kind, Reference);
    EXPECT_EQ(reference->left.symbol->euid, voltage->GetEUID());
    ASSERT_EQ(reference->right.node->kind, ReferenceUnit);
    EXPECT_EQ(reference->right.node->left.integer, 3);
    EXPECT_EQ(reference->right.node->right.node, nullptr);

    ZCalcChecker record;
    // The checker has to be prepared by the expression before the analysis uses it. A code of 0
    // shows that the hand-built tree passes the same check as a formula.
    expression->InitFreshChecker(record);
    expression->Analyse(record, nullptr, nullptr, true);
    EXPECT_EQ(expression->GetAnalysis().code, 0u) << "a checkable smoothing formula";
}

TEST_F(CalcManagerTest, SmoothFormulasNeedTheFunctionTheSourceAndItsDataSet)
{
    EXPECT_EQ(manager->BuildSmoothExpression(5, QUuid::createUuid(), -1, QUuid()), nullptr) << "unknown source";
    EXPECT_EQ(manager->BuildSmoothExpression(5, voltage->GetEUID(), -1, QUuid::createUuid()), nullptr)
        << "a data set the source does not have";
    ZDataToken token;
    EXPECT_EQ(manager->AddSmoothedSourceExpression(5, token, QUuid::createUuid()), nullptr) << "null token";
    // The failed call must not leave an empty internal container behind.
    EXPECT_EQ(manager->GetInternalContainer(), nullptr);
    // Both calls must accept null and do nothing, so a caller can pass on the null result of a
    // failed add.
    manager->SetSmoothingPoints(nullptr, 7);
    manager->RemoveSmoothedSourceExpression(nullptr);
}

TEST(CalcManagerSmoothing, WithoutRegisteredFunctionsNoSmoothFormulaIsBuilt)
{
    TestSupport::TestLocale locale{TestSupport::LocaleKind::Neutral};
    ZDataRepository::Create();
    auto* column = new TestSupport::TestColumn(1000);
    column->SetLongName(QStringLiteral("Voltage"));
    ZDataRepository::Instance()->AddDataSource(column);
    // No Reset follows, so "smooth" is not in the parser yet. The column does exist in the
    // repository, which leaves the missing function as the reason for the null result.
    ZCalcManager::Create();
    EXPECT_EQ(ZCalcManager::Instance()->BuildSmoothExpression(5, column->GetEUID(), -1, QUuid()), nullptr);
    ZCalcManager::Destroy();
    ZDataRepository::Destroy();
}

}  // namespace
}  // namespace CalculatorTest
