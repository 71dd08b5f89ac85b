/*
 * Checks a registry of translated function names and the aliases they become in the calculator's
 * parser. The first two tests read a registry directly; the fixture tests fill the process-wide
 * one and switch localized names on and off through the manager. That registry outlives a test, so
 * the fixture empties it afterwards, and the test that expects it empty relies on this.
 */
#include <gtest/gtest.h>

#include "data/calculator/manager/CalcManagerFixture.h"
#include "data/calculator/manager/ZResourceManager.h"
#include "data/calculator/parser/ZCalcParser.h"
#include "data/calculator/tree/CalcSymbol.h"

namespace CalculatorTest {
namespace {

constexpr quint16 kEnglish = 0x409;
constexpr quint16 kGerman = 0x407;
constexpr quint16 kFrench = 0x40C;

TEST(ResourceManager, NamesArePaddedToTheLanguagesWithTheirLastName)
{
    ZResourceManager registry;
    registry.SetLanguages({kEnglish, kGerman, kFrench});
    // Three languages but two names: the last one fills the gap, so French also reads wurzel.
    registry.SetNames(7, {QStringLiteral("sqrt"), QStringLiteral("wurzel")});
    registry.SetNames(8, {});
    registry.AddAlias({7, kFrench, QStringLiteral("racine")});
    // Id 9 has an alias but no names; this adds an alias entry without adding a function, so the
    // function count stays at 2.
    registry.AddAlias({9, kFrench, QStringLiteral("orphan")});
    ASSERT_EQ(registry.GetFunctionCount(), 2);

    // Keyed by id, so the checks do not depend on the order in which the registry hands out its
    // functions.
    QMap<int, QStringList> read;
    for (int i = 0; i < registry.GetFunctionCount(); ++i) {
        QStringList names;
        int id = -1;
        registry.GetNamesAt(i, names, id);
        read.insert(id, names);
    }
    EXPECT_EQ(read.value(7), (QStringList{QStringLiteral("sqrt"), QStringLiteral("wurzel"), QStringLiteral("wurzel")}));
    EXPECT_TRUE(read.contains(8));
    EXPECT_TRUE(read.value(8).isEmpty()) << "an empty list stays empty";

    // Index 2 is one past the last function: the list is emptied while the id keeps its old value.
    QStringList names{QStringLiteral("stale")};
    int id = 42;
    registry.GetNamesAt(2, names, id);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(id, 42);

    QString function;
    quint16 language = 0;
    QString alias;
    EXPECT_TRUE(registry.GetAliasAt(0, function, language, alias));
    EXPECT_EQ(function, QStringLiteral("sqrt"));
    EXPECT_EQ(language, kFrench);
    EXPECT_EQ(alias, QStringLiteral("racine"));
    // Index 1 exists but fails for want of a name, index 2 is past the end. False alone therefore
    // does not mark the end of the aliases.
    EXPECT_FALSE(registry.GetAliasAt(1, function, language, alias)) << "a function without names";
    EXPECT_FALSE(registry.GetAliasAt(2, function, language, alias));
}

TEST(ResourceManager, TheProcessRegistryIsEmpty)
{
    const ZResourceManager& registry = ZResourceManager::Instance();
    EXPECT_TRUE(registry.GetLanguages().isEmpty());
    EXPECT_EQ(registry.GetFunctionCount(), 0);
    EXPECT_EQ(registry.GetAliasCount(), 0);
}

class LocalizedNamesTest : public CalcManagerTest {
protected:
    void TearDown() override
    {
        ZResourceManager::Instance().Clear();
        CalcManagerTest::TearDown();
    }
    // Answers -1 for a name the parser does not find.
    int FunctionId(const char* name) const
    {
        const CalcSymbol* symbol = manager->GetParser()->FindSymbol(name);
        return symbol ? symbol->ftype : -1;
    }
};

TEST_F(LocalizedNamesTest, TheEmptyRegistryChangesNoName)
{
    const int sqrtId = FunctionId("sqrt");
    manager->SetUseLocalizedNames(true, true);
    EXPECT_EQ(FunctionId("sqrt"), sqrtId);
    manager->SetUseLocalizedNames(false, true);
    EXPECT_EQ(FunctionId("sqrt"), sqrtId);
    EXPECT_EQ(FunctionId("wurzel"), -1);
}

TEST_F(LocalizedNamesTest, TranslatedNamesBecomeAliasesAndGoAgain)
{
    const int sqrtId = FunctionId("sqrt");
    manager->GetFunctionTable()->SetLanguageId(kEnglish);
    ZResourceManager& registry = ZResourceManager::Instance();
    registry.SetLanguages({kEnglish, kGerman});
    registry.SetNames(sqrtId, {QStringLiteral("sqrt"), QStringLiteral("wurzel")});
    // French is not among the registry's languages, yet an alias given on its own is still added.
    registry.AddAlias({sqrtId, kFrench, QStringLiteral("racine")});

    manager->SetUseLocalizedNames(true, true);
    EXPECT_EQ(FunctionId("wurzel"), sqrtId);
    EXPECT_EQ(manager->GetParser()->FindSymbol("wurzel")->langId, kGerman);
    EXPECT_EQ(FunctionId("racine"), sqrtId);

    // Switching on twice acts once: a name taken away by hand stays away.
    manager->GetParser()->RemoveFunctionAlias("racine", sqrtId);
    manager->SetUseLocalizedNames(true, true);
    EXPECT_EQ(FunctionId("racine"), -1);

    manager->SetUseLocalizedNames(false, true);
    EXPECT_EQ(FunctionId("wurzel"), -1);
    EXPECT_EQ(FunctionId("sqrt"), sqrtId) << "the table's own name stays";
}

TEST_F(LocalizedNamesTest, ALanguageTheRegistryLacksChangesNothing)
{
    const int sqrtId = FunctionId("sqrt");
    // French is missing from the registry's two languages, so wurzel stays unknown although the id
    // has names.
    manager->GetFunctionTable()->SetLanguageId(kFrench);
    ZResourceManager& registry = ZResourceManager::Instance();
    registry.SetLanguages({kEnglish, kGerman});
    registry.SetNames(sqrtId, {QStringLiteral("sqrt"), QStringLiteral("wurzel")});
    manager->SetUseLocalizedNames(true, false);
    EXPECT_EQ(FunctionId("wurzel"), -1);
}

}  // namespace
}  // namespace CalculatorTest
