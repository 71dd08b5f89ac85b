/*
 * Exercises the wrapper that holds an expression for a scope, caches its printed text and raises
 * events when it changes, is removed or morphs. Most tests build an expression with Analysed or
 * Parse and pass it on with release(), so the wrapper takes it over from the unique_ptr. Those
 * that need a bound column use ScopedWithTarget, and the last one lets the container create the
 * wrapper. The print counter shows whether a text came from the cache, and ChangeLog turns events
 * into lines that can be compared in order.
 */
#include <gtest/gtest.h>

#include "core/events/ZEventHandlerHost.h"
#include "data/calculator/expressions/ExpressionFixture.h"
#include "data/calculator/expressions/ZCalcScopedExpression.h"
#include "data/calculator/scopes/ZCalcScopeContainer.h"

namespace CalculatorTest {
namespace {

using ZCalculationSupport::ICalculationExpression;
using ZCalculationSupport::ZExpressionChangedEventArgs;
using ZCalcParserLib::ICalculationExpressionAccess;

// Writes one line per event into a shared list, so the order across the three events is checked
// along with their values. The numbers follow the argument order: "changed 0 0 1" means change 0,
// no recalculation, from a transaction.
struct ChangeLog : ZEventHandlerHost {
    void OnChanged(ICalculationExpression&, ZExpressionChangedEventArgs& args)
    {
        lines << QStringLiteral("changed %1 %2 %3").arg(args.change).arg(int(args.needsRecalculation)).arg(int(args.fromTransaction));
    }
    void OnRemoved(ICalculationExpressionAccess&, ZCalcParserLib::ZExpressionRemovedEventArgs& args)
    {
        lines << QStringLiteral("removed %1 %2").arg(args.scopeId).arg(int(args.targetKept));
    }
    void OnMorphed(ICalculationExpressionAccess&, ZCalcParserLib::ZExpressionMorphedEventArgs& args)
    {
        lines << QStringLiteral("morphed %1").arg(int(args.transactionKind3));
        newTarget = args.newTarget;
    }
    // Events are recorded from this call on, so a test attaches the log after setting up the
    // wrapper.
    void Watch(ZCalcScopedExpression& scoped)
    {
        scoped.ExpressionChanged.AddHandler(
            ZTwoArgDelegate<ChangeLog, ChangeLog, ICalculationExpression&, ZExpressionChangedEventArgs&>(
                this, &ChangeLog::OnChanged));
        scoped.ExpressionRemoved.AddHandler(
            ZTwoArgDelegate<ChangeLog, ChangeLog, ICalculationExpressionAccess&,
                            ZCalcParserLib::ZExpressionRemovedEventArgs&>(this, &ChangeLog::OnRemoved));
        scoped.ExpressionMorphed.AddHandler(
            ZTwoArgDelegate<ChangeLog, ChangeLog, ICalculationExpressionAccess&,
                            ZCalcParserLib::ZExpressionMorphedEventArgs&>(this, &ChangeLog::OnMorphed));
    }
    QStringList lines;
    // Set by the morph event alone and null until then.
    QUuid newTarget;
};

using ScopedExpressionTest = ExpressionTest;

// With neither container nor expression the wrapper still answers every question asked here:
// validity and both evaluations give 3, and the index is -1000000.
TEST(ScopedExpressionDefaults, WithoutAnExpressionObjectEveryAnswerIsTheDefault)
{
    ZCalcScopedExpression scoped(nullptr, nullptr);
    ZDataValue results[2];
    ZDataValue result;
    const QVector<ZDataValue> fixed{ZDataValue(1.0)};
    EXPECT_FALSE(scoped.IsValid(true));
    EXPECT_FALSE(scoped.IsValid(false));
    EXPECT_EQ(scoped.GetValidity(), 3);
    EXPECT_EQ(scoped.GetIndependentVariableType(), 10);
    EXPECT_EQ(scoped.EvaluateRow(QUuid(), 0, nullptr, &fixed, false, results, nullptr), 3);
    EXPECT_EQ(scoped.EvaluateAt(ZDataValue(1.0), result), 3);
    EXPECT_EQ(scoped.GetIndex(), -1000000);
    EXPECT_EQ(scoped.GetUserCount(), 0);
    EXPECT_EQ(scoped.GetKind(), 0);
    EXPECT_TRUE(scoped.GetText(0x8).isEmpty());
    EXPECT_TRUE(scoped.GetTargetEUID().isNull());
    int scope = 0;
    EXPECT_EQ(scoped.GetPosition(scope), -1);
    // Both flags start as true to show that the call clears them even when it returns false.
    bool withoutStep = true;
    bool unbounded = true;
    EXPECT_FALSE(scoped.GetRangeForm(withoutStep, unbounded));
    EXPECT_FALSE(withoutStep || unbounded);
    QString description;
    EXPECT_FALSE(scoped.DescribeTargetBundle(description));
    // The user count belongs to the wrapper, so it works without an expression.
    scoped.AddUser();
    EXPECT_EQ(scoped.GetUserCount(), 1);
}

// The print count rises only when text is really produced, so an unchanged count means the cache
// answered.
TEST_F(ScopedExpressionTest, PlainTextIsCachedPerEuidAndPlainNameChoice)
{
    auto scoped = std::make_unique<ZCalcScopedExpression>(Container(), Analysed("[Voltage] * 2").release());
    const QString names = scoped->GetText(0x8);
    EXPECT_EQ(scoped->GetPrintCount(), 1);
    EXPECT_EQ(scoped->GetText(0x8), names);
    EXPECT_EQ(scoped->GetPrintCount(), 1) << "the second request reads the cache";
    // Bit 0x10 asks for EUIDs in place of names. That form has its own cache entry, so it does not
    // push out the name form, as the later request for 0x8 shows.
    const QString euids = scoped->GetText(0x8 | 0x10);
    EXPECT_EQ(scoped->GetPrintCount(), 2);
    EXPECT_NE(euids, names) << "the EUID form is cached on its own";
    EXPECT_TRUE(euids.contains(voltage->GetEUID().toString(QUuid::WithoutBraces), Qt::CaseInsensitive) ||
                euids.contains(voltage->GetEUID().toString(), Qt::CaseInsensitive))
        << euids.toStdString();
    EXPECT_EQ(scoped->GetText(0x8), names);
    EXPECT_EQ(scoped->GetPrintCount(), 2);
    // Bit 0x4 without 0x1 prints afresh and raises the count from 2 to 3.
    scoped->GetText(0x8 | 0x4);
    EXPECT_EQ(scoped->GetPrintCount(), 3) << "labelled references are never cached";
    scoped->InvalidateTexts();
    EXPECT_EQ(scoped->GetText(0x8), names);
    EXPECT_EQ(scoped->GetPrintCount(), 4);
    // With 0x1 added the text is cached although 0x4 is set: the first request makes the count 5
    // and the second leaves it there.
    const QString markup = scoped->GetText(0x1 | 0x4 | 0x8);
    EXPECT_EQ(scoped->GetText(0x1 | 0x4 | 0x8), markup);
    EXPECT_EQ(scoped->GetPrintCount(), 5);
}

TEST_F(ScopedExpressionTest, PlainMathMLBypassesTheCache)
{
    auto scoped = std::make_unique<ZCalcScopedExpression>(Container(), Analysed("[Voltage] * 2").release());
    // Flag 0x4000 neither reads nor fills the cache, so two requests make two prints. The first
    // request without it is therefore a third print, and only the one after that is free.
    const QString plain = scoped->GetMathML(0x4000);
    scoped->GetMathML(0x4000);
    EXPECT_EQ(scoped->GetPrintCount(), 2);
    const QString cached = scoped->GetMathML(0);
    EXPECT_EQ(scoped->GetPrintCount(), 3) << "the plain prints left the cache empty";
    EXPECT_EQ(scoped->GetMathML(0), cached);
    EXPECT_EQ(scoped->GetPrintCount(), 3);
    EXPECT_FALSE(plain.isEmpty());
}

TEST_F(ScopedExpressionTest, TargetNameQuotesOnlyNamesThatNeedIt)
{
    // The space in the name is what makes the quotes necessary.
    auto assigned = std::make_unique<ZCalcScopedExpression>(Container(), Analysed("\"my value\" = 3").release());
    ASSERT_TRUE(assigned->HasTree());
    EXPECT_EQ(assigned->GetTargetName(true), QStringLiteral("\"my value\""));
    EXPECT_EQ(assigned->GetTargetName(false), QStringLiteral("my value"));
    auto plain = std::make_unique<ZCalcScopedExpression>(Container(), Analysed("2 + 5").release());
    // A formula without an assignment has no target name, so its printed text is returned, with or
    // without quoting.
    EXPECT_EQ(plain->GetTargetName(true), plain->GetText(0));
    EXPECT_EQ(plain->GetTargetName(false), plain->GetText(0));
}

// Even widths go up to the next odd number, 4 to 5 and 6 to 7, and 2000000 is cut to 999999. An
// odd width in range is left alone and reported as unchanged.
TEST_F(ScopedExpressionTest, SmoothingWidthsBecomeOddAndInRange)
{
    struct Case {
        const char* text;
        double width;
        bool changed;
        const char* literal;
    };
    const Case cases[] = {{"smooth(4, [Voltage])", 5, true, "5"},
                          {"smooth(6, [Voltage])", 7, true, "7"},
                          {"smooth(2000000, [Voltage])", 999999, true, "999999"},
                          {"smooth(7, [Voltage])", 7, false, "7"}};
    for (const Case& c : cases) {
        auto scoped = std::make_unique<ZCalcScopedExpression>(Container(), Parse(c.text).release());
        ASSERT_TRUE(scoped->HasTree()) << c.text;
        EXPECT_EQ(scoped->NormaliseSmoothingWidths(), c.changed) << c.text;
        // Walks from the call at the root through its argument list to the first argument, the
        // width.
        const ASTNode* width = scoped->GetExpression()->GetRoot()->right.node->left.node;
        EXPECT_DOUBLE_EQ(width->left.number, c.width) << c.text;
        // The number node may also carry its literal text. Where it does, the text has to match
        // the new number, or the formula would print the old width.
        if (width->right.text) {
            EXPECT_STREQ(width->right.text, c.literal) << c.text;
        }
    }
}

// An independent variable given by a plain name lacks the argument that names the new column. The
// call adds it by numbering the source name from 2 upwards until it is free.
TEST_F(ScopedExpressionTest, MissingIndependentArgumentsGetANewNumberedName)
{
    auto scoped =
        std::make_unique<ZCalcScopedExpression>(Container(), Parse("derivative([Voltage], Position)").release());
    ASSERT_TRUE(scoped->HasTree());
    QStringList sources;
    QStringList created;
    ASSERT_TRUE(scoped->AddMissingIndependentArguments(sources, created));
    EXPECT_EQ(sources, QStringList{QStringLiteral("Position")});
    EXPECT_EQ(created, QStringList{QStringLiteral("Position2")});
    // The two written arguments plus the added Position2 make three, which is why a second pass
    // finds nothing to do.
    EXPECT_EQ(CountCallArguments(scoped->GetExpression()->GetRoot()), 3);
    EXPECT_FALSE(scoped->AddMissingIndependentArguments(sources, created)) << "the call is complete now";

    auto second = std::make_unique<ZCalcScopedExpression>(Container(), Parse("integral(Position)").release());
    ASSERT_TRUE(second->HasTree());
    // Emptied so that a name left from the first formula cannot appear in the comparison.
    created.clear();
    ASSERT_TRUE(second->AddMissingIndependentArguments(sources, created));
    EXPECT_EQ(created, QStringList{QStringLiteral("Position3")}) << "Position2 exists already";
}

TEST_F(ScopedExpressionTest, RemovingTheObjectDeletesOrKeepsTheTargetAsAsked)
{
    auto dropped = ScopedWithTarget("[Voltage] * 2", true);
    // Read before the removal, because the wrapper can no longer name its target afterwards.
    const QUuid droppedTarget = dropped->GetTargetEUID();
    ChangeLog log;
    log.Watch(*dropped);
    dropped->RemoveExpressionObject(false, false);
    EXPECT_EQ(repository->GetDataSource(droppedTarget), nullptr);
    // The line reads scope 1, target not kept.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("removed 1 0")});
    EXPECT_EQ(dropped->GetValidity(), 3);

    auto kept = ScopedWithTarget("[Voltage] * 3", true);
    const QUuid keptTarget = kept->GetTargetEUID();
    kept->RemoveExpressionObject(true, true);
    RecordingCalculationColumn* column = Recording(keptTarget);
    ASSERT_NE(column, nullptr);
    // A kept column is first given a value and then detached from its expression, in that order,
    // and ends up with no expression.
    EXPECT_EQ(column->calls, (QStringList{QStringLiteral("set 10"), QStringLiteral("cleared")}));
    EXPECT_EQ(column->GetExpression(), nullptr);
}

TEST_F(ScopedExpressionTest, ReplacingRaisesReplacedAndMorphingNamesTheNewTarget)
{
    auto scoped = ScopedWithTarget("[Voltage] * 2", true);
    ChangeLog log;
    log.Watch(*scoped);
    std::unique_ptr<ZCalcExpression> next = Analysed("[Voltage] * 4");
    next->CreateTarget(false);
    next->RefreshTargetEUID();
    const QUuid nextTarget = next->GetTargetId();
    // After the replacement the wrapper answers with the new target, so the old id has to be saved
    // first.
    const QUuid oldTarget = scoped->GetTargetEUID();
    // The replaced expression would otherwise take its column with it, and the check on the old
    // target below would fail.
    scoped->GetExpression()->ForgetTarget();
    EXPECT_EQ(scoped->ReplaceExpression(next.release(), true), nullptr) << "no assignment";
    scoped->RaiseMorphed(oldTarget, 3);
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("changed 0 0 1"), QStringLiteral("morphed 1")}));
    EXPECT_EQ(log.newTarget, nextTarget);
    EXPECT_NE(repository->GetDataSource(oldTarget), nullptr) << "the container forgot the old target first";
    bool valueChanged = false;
    // The formula has no angle function, so switching to degrees changes nothing that matters and
    // the log stays at two lines.
    EXPECT_FALSE(scoped->ApplySettings({true, false, false}, false, valueChanged));
    EXPECT_EQ(log.lines.size(), 2) << "no change, no event";
}

// One stored character serves two purposes, and the code decides which. Under code 7 its value is
// read as a function id, here 0x31 or 49; under 5, 6 and 16 the request is refused.
TEST_F(ScopedExpressionTest, FailingFunctionIdIsReadOnlyForCallCodes)
{
    auto scoped = std::make_unique<ZCalcScopedExpression>(Container(), Analysed("2 + 5").release());
    int id = -1;
    for (int code : {5, 6, 16}) {
        scoped->SetUnknownCharacter(code, u'\x31');
        EXPECT_FALSE(scoped->GetFailingFunctionId(id)) << code;
    }
    scoped->SetUnknownCharacter(7, u'\x31');
    ASSERT_TRUE(scoped->GetFailingFunctionId(id));
    EXPECT_EQ(id, 0x31);
    EXPECT_EQ(scoped->GetUnknownCharacter(), QChar(0x31));
}

TEST_F(ScopedExpressionTest, LiveUpdatesReachTheContainer)
{
    int row = -1;
    // SetExpression takes over the expression and writes the row it used into row, which GetRow
    // needs next.
    ASSERT_EQ(Container()->SetExpression(-1, Analysed("v2 = [Voltage] * 2").release(), false, QUuid(), nullptr, row),
              0);
    ZCalcScopedExpression* scoped = Container()->GetRow(row);
    // The flag is kept per input: turning it on for voltage leaves current off, and turning it off
    // again is seen by the container at once.
    scoped->SetLiveUpdate(voltage->GetEUID(), true);
    EXPECT_TRUE(Container()->IsLiveUpdateInput(voltage->GetEUID(), true));
    EXPECT_FALSE(Container()->IsLiveUpdateInput(current->GetEUID(), true));
    scoped->SetLiveUpdate(voltage->GetEUID(), false);
    EXPECT_FALSE(Container()->IsLiveUpdateInput(voltage->GetEUID(), true));
}

}  // namespace
}  // namespace CalculatorTest
